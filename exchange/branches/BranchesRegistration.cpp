#include "BranchesRegistration.h"

#include "BranchForms.h"
#include "SynchroItemForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterBranchesForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TBranches"), [] { return new TBranches; });
    registry.Register(QStringLiteral("TBranchTestForm"), [] { return new TBranchTestForm; });
    registry.Register(QStringLiteral("TSynchroItemForm"), [] { return new TSynchroItemForm; });
}

/*
 * Maps each window's class name to a function that builds it, so registering creates no window;
 * one is built when its entry is called.
 */
#include "BranchesRegistration.h"

#include "AutoSynchroForm.h"
#include "BrUpdateForm.h"
#include "BranchForms.h"
#include "HestovaGenPrmForm.h"
#include "RemoteRemainForm.h"
#include "SynchroItemForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterBranchesForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TBranches"), [] { return new TBranches; });
    registry.Register(QStringLiteral("TBranchTestForm"), [] { return new TBranchTestForm; });
    registry.Register(QStringLiteral("TSynchroItemForm"), [] { return new TSynchroItemForm; });
    registry.Register(QStringLiteral("TBrUpdateForm"), [] { return new TBrUpdateForm; });
    registry.Register(QStringLiteral("TAutoSynchroForm"), [] { return new TAutoSynchroForm; });
    registry.Register(QStringLiteral("THestovaGenPrmForm"), [] { return new THestovaGenPrmForm; });
    // The stock window reads through the head-office connection module, when this station has one.
    registry.Register(QStringLiteral("TRemoteRemainForm"), [&registry] {
        // The lookup happens when the window is built, not here, so the connection module may be
        // registered later. The captured registry must outlive this entry.
        return new TRemoteRemainForm(registry.IsRegistered(QStringLiteral("THestovaConnectionDM")));
    });
}

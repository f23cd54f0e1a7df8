#include "OutputForms.h"

#include "MailParamForm.h"
#include "ReportListForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterOutputForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReportListForm"), [] { return new TReportListForm; });
    registry.Register(QStringLiteral("TMailPararmFrm"), [] { return new TMailPararmFrm; });
}

void InstallOutputHooks()
{
    TReportListForm::InstallReportListOpener();
}

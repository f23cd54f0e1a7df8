/*
 * Connects this folder's windows to the framework: class names get factories, and the report
 * button gets its opener. The list's factory can return null.
 */
#include "OutputForms.h"

#include "MailParamForm.h"
#include "ReportListForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterOutputForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReportListForm"),
                      []() -> QWidget * { return TReportListForm::CreateGeneralList(); });
    registry.Register(QStringLiteral("TMailPararmFrm"), [] { return new TMailPararmFrm; });
}

void InstallOutputHooks()
{
    TReportListForm::InstallReportListOpener();
}

/*
 * Makes TReportParamsFrm::EditReportParams the default parameter editor of TReportListForm.
 */
#include "ReportFormsRegistration.h"

#include "ReportParamsFrm.h"

#include <framework/output/ReportListForm.h>

void InstallReportFormsHooks()
{
    TReportListForm::DefaultParameterEditor() = &TReportParamsFrm::EditReportParams;
}

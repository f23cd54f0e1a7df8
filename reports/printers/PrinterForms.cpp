/*
 * Registers a factory that makes a new T_PrinterForm per call.
 */
#include "PrinterForms.h"

#include "PrinterForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterReportsForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("T_PrinterForm"), [] { return new T_PrinterForm; });
}

/*
 * Gives the form registry a name and a factory for each window of the head-office link.
 * Registering builds no window: a factory creates a new one at each call and hands its pointer to
 * the caller.
 */
#include "HeadOfficeForms.h"

#include "DailyZForms.h"
#include "HeadOfficeParamForms.h"
#include "HeadOfficePrmForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterHeadOfficeForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("THestPrmForm"), [] { return new THestPrmForm; });
    registry.Register(QStringLiteral("TDailyZForm"), [] { return new TDailyZForm; });
    registry.Register(QStringLiteral("TDailyZ"), [] { return new TDailyZ; });
    registry.Register(QStringLiteral("TSkypeParamForm"), [] { return new TSkypeParamForm; });
    registry.Register(QStringLiteral("TFTPParamForm"), [] { return new TFTPParamForm; });
}

/*
 * Registers the two cloud windows with their factories and installs the handler that shows an
 * answer's headers, as information when it was accepted and as a warning when not.
 */
#include "CloudForms.h"

#include "CloudSalesExportFrm.h"
#include "CloudUploadSalesFrm.h"

#include <partners/cloud/KCloudDM.h>

#include <framework/recordforms/ProjClss.h>

#include <core/ui/Dlgs.h>

void RegisterCloudForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TCloudUploadSalesForm"), [] { return new TCloudUploadSalesForm; });
    registry.Register(QStringLiteral("TCloudSalesExportForm"), [] { return new TCloudSalesExportForm; });
    CloudDebugAnswer() = [](bool accepted, const QString &headers) {
        ShowMessageKind(headers, QString(), accepted ? MessageIcon::Information : MessageIcon::Warning);
    };
}

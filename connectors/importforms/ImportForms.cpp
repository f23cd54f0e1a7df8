/*
 * Makes the ERP and import windows creatable by name and supplies the two jobs of the scheduled
 * ERP update. Each registered name leads to a factory that returns a new form without a parent.
 * The jobs are callbacks that build a form, call its OK handler directly without showing it, and
 * free it afterwards.
 */
#include "ImportForms.h"

#include "ImpAsciiImportFrm.h"
#include "ImpDocImportFrm.h"
#include "ImpImportFontFrm.h"
#include "ImpInsDocsFrm.h"
#include "ImpRefreshItemFrm.h"
#include "ImpRefreshPartyFrm.h"
#include "ImpUpdateFrm.h"

#include <connectors/erp/ErpUpdateRuns.h>

#include <framework/recordforms/ProjClss.h>

#include <QPointer>

void RegisterImportForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TRefreshItemForm"), [] { return new TRefreshItemForm; });
    registry.Register(QStringLiteral("TRefreshCustomerForm"), [] { return new TRefreshCustomerForm; });
    registry.Register(QStringLiteral("TRefreshSupplierForm"), [] { return new TRefreshSupplierForm; });
    registry.Register(QStringLiteral("TRefreshSupplier2Form"), [] { return new TRefreshSupplier2Form; });
    registry.Register(QStringLiteral("TCustomerToRDBForm"), [] { return new TCustomerToRDBForm; });
    registry.Register(QStringLiteral("TUpdateForm"), [] { return new TUpdateForm; });
    registry.Register(QStringLiteral("TUpdate2Form"), [] { return new TUpdate2Form; });
    registry.Register(QStringLiteral("TImportFont"), [] { return new TImportFont; });
    registry.Register(QStringLiteral("TAsciiImportForm"), [] { return new TAsciiImportForm; });
    registry.Register(QStringLiteral("TInsDocs"), [] { return new TInsDocs; });
    registry.Register(QStringLiteral("TDocImport"), [] { return new TDocImport; });

    // The scheduled update creates the refresh window without showing it, runs its
    // OK once and frees it.
    ErpUpdateRuns().RefreshItems = [] {
        // OK may close the form, so deletion on close is turned off and the job frees it itself.
        // Should the form be gone anyway, QPointer is null and the delete does nothing.
        QPointer<TRefreshItemForm> form = new TRefreshItemForm;
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->BtnOKCLick();
        delete form.data();
    };
    // The export of the period, hidden, with the scheduler's dates and boxes.
    ErpUpdateRuns().ExportPeriod = [](const TErpExportRun &run) {
        QPointer<TUpdateForm> form = new TUpdateForm;
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Has to come before OK: it sets the period and options, and Unattended, which makes
        // failures throw.
        form->Apply(run);
        try {
            form->BtnOKClick();
        } catch (...) {
            // Frees the form on failure too, then passes the exception on to whoever started the
            // job.
            delete form.data();
            throw;
        }
        delete form.data();
    };
}

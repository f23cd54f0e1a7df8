/*
 * Registers three windows under their class names, each with a factory that creates a new window
 * per call, and runs the two timer jobs by driving a window that is created, used and destroyed
 * without being shown.
 */
#include "AristaForms.h"

#include "AristaFrm.h"
#include "AristaParamFrm.h"
#include "AristaSaleFrm.h"

#include <partners/zuv/ZuvSalesImport.h>

#include <framework/recordforms/ProjClss.h>

#include <QDateTime>

#include <memory>

void RegisterZuvForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TAristaParamForm"), [] { return new TAristaParamForm; });
    registry.Register(QStringLiteral("TAristaForm"), [] { return new TAristaForm; });
    registry.Register(QStringLiteral("TAristaSaleForm"), [] { return new TAristaSaleForm; });
}

void RunZuvItemsJob(const QDate &day)
{
    // The order matters: ExportItems returns Nothing while the query is closed, so OpenItems has
    // to run first.
    const std::unique_ptr<TAristaForm> form = std::make_unique<TAristaForm>();
    form->OpenItems(day, day);
    form->ExportItems();
}

void RunZuvSalesJob()
{
    const std::unique_ptr<TAristaSaleForm> form = std::make_unique<TAristaSaleForm>();
    form->ShowMessages = false;
    try {
        form->ImportSales();
    } catch (const EZuvFileError &) {
        // No file yet: the next tick looks again.
        throw;
    } catch (const std::exception &error) {
        // Nobody watches the timer: the run's end goes to its log.
        TZuvSalesImport::WriteLog(QString::fromUtf8(error.what()), QDateTime::currentDateTime());
        // Rethrown after logging, so the caller still learns that the run failed.
        throw;
    }
}

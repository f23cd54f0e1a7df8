#include "PeripheralDrivers.h"

#include "CashDrawers.h"
#include "CashMatic.h"
#include "CheckoutScales.h"
#include "CustomerDisplays.h"
#include "Scanners.h"
#include "StoreOrder.h"
#include "VideoOverlay.h"

#include <devices/peripherals/PeripheralRegistry.h>
#include <documents/import/TerminalImport.h>

namespace {

// A handheld document as the import windows take it.
TTerminalOrder ImportOrder(const TSTOREOrder &order)
{
    TTerminalOrder result;
    result.Kind = order.Kind;
    result.Date = order.Date.date();
    result.Text = order.Name;
    result.Lines.reserve(order.GetLineCount());
    for (int i = 0; i < order.GetLineCount(); ++i) {
        const TSTOREOrderLine &line = order.GetLine(i);
        result.Lines.append({line.Barcode, line.Description, line.Quantity, line.Price});
    }
    return result;
}

} // namespace

void RegisterPeripheralDrivers(std::function<void(const QString &text)> showError)
{
    TPeripheralRegistry &registry = PeripheralRegistry();
    RegisterDisplayDrivers(registry, showError);
    RegisterDrawerDrivers(registry, std::move(showError));
    RegisterScannerDrivers(registry);
    RegisterScaleDrivers(registry);
    registry.Monitors[1] = [](T_PointOfSalesDM &) { return std::make_unique<TCleverEyeDataModule>(); };
    registry.CashMachines[1] = [](T_PointOfSalesDM &) { return std::make_unique<TCashMaticDataModule>(); };

    // A missing or unreadable order file gives no documents, which is no error.
    ReadPalmOrderFile() = [](const QString &fileName, QList<TTerminalOrder> &orders, QString &) {
        for (const auto &order : ReadPalmOrderDocuments(fileName))
            orders.append(ImportOrder(*order));
        return true;
    };
}

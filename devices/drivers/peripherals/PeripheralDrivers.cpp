#include "PeripheralDrivers.h"

#include "CashDrawers.h"
#include "CashMatic.h"
#include "CheckoutScales.h"
#include "CustomerDisplays.h"
#include "EDPSNSP.h"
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
    // Whether a card payment whose answer never came was made: the terminal is
    // asked by the payment's reference, and its reply counts only for that
    // reference and amount.
    registry.EftLookup = [](const TEftTransaction &terminal, const QString &reference, double amount) {
        if (terminal.TerminalType != u"1")
            return TEftLookup::Unknown;
        TEDPSNSP provider(terminal.Host, terminal.TimeoutSeconds, terminal.Port);
        const TEftLookup verdict = provider.LookUpTransaction(reference, amount);
        provider.Disconnect();
        return verdict;
    };

    // A missing or unreadable order file gives no documents, which is no error.
    ReadPalmOrderFile() = [](const QString &fileName, QList<TTerminalOrder> &orders, QString &) {
        for (const auto &order : ReadPalmOrderDocuments(fileName))
            orders.append(ImportOrder(*order));
        return true;
    };
}

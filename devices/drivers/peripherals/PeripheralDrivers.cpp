#include "PeripheralDrivers.h"

#include "CashMatic.h"
#include "StoreOrder.h"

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

void RegisterPeripheralDrivers()
{
    // A missing or unreadable order file gives no documents, which is no error.
    ReadPalmOrderFile() = [](const QString &fileName, QList<TTerminalOrder> &orders, QString &) {
        for (const auto &order : ReadPalmOrderDocuments(fileName))
            orders.append(ImportOrder(*order));
        return true;
    };
    PeripheralRegistry().CashMachines[1] = [](T_PointOfSalesDM &) { return std::make_unique<TCashMaticDataModule>(); };
}

#pragma once

#include <devices/holders/TerminalRowDM.h>

#include <QStringList>

#include <memory>

class TFIBDataSet;

namespace fb {
class Transaction;
}

// The holder of a store terminal (TERMINAL kinds 2, 3, 4, 5 and 7: portable
// store terminals, order terminals, shelf labels, network terminals and the
// advertiser screen): the row is read and written as every terminal holder does,
// a failed save of the settings is told, and a sales document a driver delivers
// (a scale terminal's sales) becomes a receipt of this site.
class TStoreTerminalDM final : public TTerminalRowDM
{
    Q_OBJECT
public:
    explicit TStoreTerminalDM(QObject *parent = nullptr);
    ~TStoreTerminalDM() override;

    // Writes the row; a failure is told and the program goes on.
    void SaveParams() override;
    // Stores the document as a receipt (kind 59, series 13) with a line for every
    // line whose barcode begins a current price row (the first in barcode order);
    // lines of unknown barcodes are dropped. All or nothing: a database error
    // stores nothing and is left in LastError.
    void DocumentReceived(const T_DevDocument &document) override;

    // The item list: the price rows valid today (GETPRICE mode 0) with their
    // department and VAT, on the module's own transaction; opened on demand,
    // filtered by the caller (filter 1 over IP.IT_BARCODE).
    TFIBDataSet *ItemFDS;
    // The item list filtered to the barcode holds a row: the barcode has a
    // price row valid today.
    bool HasCurrentPrice(const QString &barcode);

private:
    std::unique_ptr<fb::Transaction> m_transaction;
};

// The module of the first of this computer's enabled store terminals that the
// device registry holds; nullptr when there is none.
TStoreTerminalDM *StationStoreTerminal();

// The barcodes among these whose row in the terminal's item list shows a price
// valid today; a barcode that cannot be read is left out.
QStringList BarcodesPricedToday(TStoreTerminalDM &terminal, const QStringList &barcodes);

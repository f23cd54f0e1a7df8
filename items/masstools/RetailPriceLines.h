#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace fb {
class Transaction;
}

// A line of barcode and price ("barcode price", blank-separated) as the retail
// price change and the terminal price lists read it.
struct TBarcodePriceLine
{
    QString Barcode;
    QString PriceText;
};
TBarcodePriceLine ReadBarcodePriceLine(const QString &line);

// The barcode has a regular price row today (GETPRICE mode 1).
bool HasBasePrice(fb::Transaction &transaction, const QString &barcode);
// The regular price of the barcode today; Null when it has none.
QVariant RegularPrice(fb::Transaction &transaction, const QString &barcode);
// The columns of the barcode's price row in force today (the running offer, else
// the regular row) with its item's; empty when there is none.
QVariantMap PriceRowInForce(fb::Transaction &transaction, const QString &barcode);

// The first regular price row of the barcode valid today or later, as the terminal
// price lists compare it: IT_ID, IT_CODE, IT_BARCODE, IT_DESC, IP_PRICE; empty
// when there is none.
QVariantMap RegularRowForComparison(fb::Transaction &transaction, const QString &barcode);

// The statement that writes a line of the retail price change into the price row
// it was looked up from (:OLD_IP_ID): new price, new version, valid from today,
// update type 2.
QString RetailPriceWriteSql();

// A line of the retail price change ready to write: its price row, new price and
// the valid-from time it was looked up with.
struct TRetailPriceWrite
{
    int IpId = 0;
    double Price = 0;
    QVariant TimeValid1;
};
// Writes every line (new price, new version, valid from today, update type 2)
// in the transaction and commits (retaining); any failure rolls all back
// (retaining) and is thrown on.
void WriteRetailPrices(fb::Transaction &transaction, const QList<TRetailPriceWrite> &lines);

// Colours of the price cells (green, else red): a new retail price at or above
// the regular price; a terminal price below the system's.
bool NewPriceIsGreen(double newPrice, double regularPrice);
bool TerminalPriceIsGreen(double terminalPrice, double systemPrice);

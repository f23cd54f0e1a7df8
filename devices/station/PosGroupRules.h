#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

// The rules of the POS group columns that the group form packs from its
// boxes, without any widget.
namespace PosGroupRules {

// The three informational prints (operator in and out, till lock and unlock,
// drawer opening): a ticked box is a print that is made, a set bit of
// PS_PRINTFLAG one that is not.
int PrintFlagOf(bool operatorInOut, bool tillLock, bool drawerOpen);
void PrintBoxesOf(int flag, bool &operatorInOut, bool &tillLock, bool &drawerOpen);

// Price changes allowed on zero-price items and on marked items: a set bit of
// PS_PRICEFLAG forbids.
int PriceFlagOf(bool zeroPriceAllowed, bool markedAllowed);
void PriceBoxesOf(int flag, bool &zeroPriceAllowed, bool &markedAllowed);

// PS_BARCODECHECK: '1'/'0' for the 13-, 8- and 14-digit checks, in this order;
// a shorter text counts as '0' for the missing ones.
QString BarcodeCheckOf(bool ean13, bool ean8, bool ean14);
void BarcodeChecksOf(const QString &text, bool &ean13, bool &ean8, bool &ean14);

// One transaction type of the list and the document series chosen for it
// (a null or negative series: none).
struct TTransactionSeries
{
    QString Code;
    QVariant SeriesId;
};
// "code=series" CR LF separated, in list order, for the types with a series >= 0.
QString TransactionSeriesText(const QList<TTransactionSeries> &rows);
// The series by type code of a stored text; a value that is not a whole number is left out.
QMap<QString, qint32> ParseTransactionSeries(const QString &text);

// The columns and values a new POS group starts with.
QList<QPair<QString, QVariant>> NewGroupDefaults();

} // namespace PosGroupRules

#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <optional>

// The import and export lines of supplier price lists and offers.

// The separator of the exchange settings: 0 space, 1 tab, 2 ";", 3 ",", 4 the
// first character of other; anything else, or no character, a space.
QChar SupplierSeparator(int code, const QString &other);

// An amount of an import line: every "," and "." taken as the decimal mark; 0
// unless the text is digits with at most one decimal mark.
double SupplierAmount(const QString &text);

// A price-list line: barcode, buying price, selling price, discount percent and
// value.
struct TPriceListLine
{
    QString Barcode;
    double BuyPrice = 0;
    double SalePrice = 0;
    double DiscP = 0;
    double DiscV = 0;
};

// The fields of one trimmed line; nothing when the barcode is empty or 25
// characters or longer. The buying and selling price must be there; a discount
// may be left empty (0). An amount that is not a plain non-negative decimal, or
// one that is missing, throws ERefusedField naming it: a line cut short never
// sets a selling price of 0.
std::optional<TPriceListLine> ReadPriceListLine(const QString &line, QChar separator);

// "%-25.25s %8.3f %8.3f %8.3f %8.3f" with the decimal ",".
QString PriceListExportLine(const QString &barcode, double buyPrice, double salePrice, double discP, double discV);

// An offer line: barcode, start and end date, discount percent and value, comment.
struct TOfferLine
{
    QString Barcode;
    QDate Date1;
    QDate Date2;
    double DiscP = 0;
    double DiscV = 0;
    QString Comment;
};

// The six space-separated fields of one trimmed line (quotes may hold spaces);
// a date that cannot be read (day/month/year, "." and "-" read as "/") is today.
// A discount may be left empty (0); one that is not a plain non-negative decimal
// throws ERefusedField naming it. A line without a barcode reads as empty.
TOfferLine ReadOfferLine(const QString &line, const QDate &today);

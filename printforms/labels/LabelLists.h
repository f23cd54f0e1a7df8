#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <utility>

namespace fb {
class Transaction;
}

// The label lists of the item, card and shelf labels: the lines of their import
// files, their quantities, their selection conditions and the unit price.

// One line of an item or card label file: code, quantity (1 unless the field is
// digits only) and, for items, the price ("," and "." both the decimal mark;
// 0 unless digits with at most one mark).
struct TLabelFileLine
{
    QString Code;
    int Quantity = 1;
    double Price = 0;
};
TLabelFileLine ReadLabelFileLine(const QString &line);

// The price per unit of measure: price x ratio / item ratio (1 when that is 0),
// rounded to the decimals.
double LabelUnitPrice(double price, double volumeRatio, double itemRatio, int decimals);
// The unit's name by IVR_VOL: 1 litre .. 5 metre, else empty.
QString LabelUnitName(int volumeKind);

// The item label source's condition: code and barcode ranges and the price change
// time (the whole last day counts).
QString ItemLabelCondition(const QString &code1, const QString &code2, const QString &barcode1,
                           const QString &barcode2, const QDate &date1, const QDate &date2);
// The card label source's condition: code range and registration date.
QString CardLabelCondition(const QString &code1, const QString &code2, const QDate &date1, const QDate &date2);

// The shelf-label list's selection criteria.
struct TShelfLabelCriteria
{
    QString Code1, Code2;
    QString Barcode1, Barcode2;
    QString SupplierCode1, SupplierCode2;
    QDate Date1, Date2;
    // Null when not given.
    QTime Time1, Time2;
};

// The criteria's condition over the current price rows: code ranges, then the
// price row's change time bounded by dates and times (a missing date is today
// wherever a time is given).
QString ShelfLabelCondition(const TShelfLabelCriteria &criteria, const QDate &today);

// The day an empty date stands for in the price-change statements.
QDate LabelDayZero();
// The bounds of the offers that end: each date a day earlier (an empty date stays day 0).
std::pair<QDate, QDate> EndingOfferDates(const QDate &date1, const QDate &date2);

// A file quantity (either decimal mark) rounded to a whole number, halves to the even one.
int ShelfFileQuantity(const QString &text);
// A handheld quantity in thousandths as whole labels (cut towards zero).
int HandheldLabelQuantity(qint64 thousandths);
// A store-server quantity: 0 when it is not a number with one mark at most, its
// whole part otherwise.
int StoreDocumentQuantity(const QString &text);

// One row of a shelf-label list as it prints.
struct TShelfLabelRow
{
    int ItemPriceId = 0;
    int Quantity = 0;
};

// Prints the rows through the print-form engine in one prepared run: each row
// with a quantity above 0 that many times, one label a call. cancelled is asked
// after each row (the window lets its events through there); progress is told
// the rows done. The engine is released in every case. False when the run did not
// start, a label failed or it was cancelled.
bool PrintShelfLabels(fb::Transaction *transaction, int printerId, int formId, const QList<TShelfLabelRow> &rows,
                      const std::function<bool()> &cancelled, const std::function<void(int)> &progress);

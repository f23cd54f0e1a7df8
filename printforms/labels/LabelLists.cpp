/*
 * Turns label import lines, quantities and selection criteria into the values and SQL conditions
 * the label lists use, and prints shelf labels. The quantity readers for shelf files, handhelds
 * and store documents each make their number whole in their own way, then share WholeQuantity to
 * fit it into an int. The condition builders append to one string that starts empty.
 * PrintShelfLabels drives the form engine through one run, from BeginVFormPrint to the release
 * that ends it.
 */
#include "LabelLists.h"

#include "core/numbers/NumberText.h"
#include "core/numbers/Rounding.h"
#include "core/text/sqlconditions.h"
#include "core/text/textparsers.h"
#include "items/labels/PrintVForm.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {

int WholeQuantity(double value)
{
    // NaN and infinities pass no range check usefully, so they become 0 first; other values are
    // held to int's limits before the cast.
    if (!std::isfinite(value))
        return 0;
    return int(qBound(double(std::numeric_limits<int>::min()), value, double(std::numeric_limits<int>::max())));
}

QString DateTimeText(const QDate &date, const QString &time)
{
    // In Qt formats MM is the month and mm the minutes, so the case matters here.
    return date.toString(QStringLiteral("dd.MM.yy")) + QLatin1Char(' ') + time;
}

// Ends the engine's prepared run however the run ends.
struct TEngineRelease
{
    ~TEngineRelease() { EndVFormPrint(); }
};

} // namespace

TLabelFileLine ReadLabelFileLine(const QString &line)
{
    TLabelFileLine result;
    qsizetype pos = 0;
    QString quantity;
    QString price;
    // The three calls share pos, so their order is the order of the fields in the line.
    NextCsvToken(pos, line, result.Code, QLatin1Char(' '));
    NextCsvToken(pos, line, quantity, QLatin1Char(' '));
    NextCsvToken(pos, line, price, QLatin1Char(' '));
    if (IsNumericText(quantity, false)) {
        const qlonglong value = quantity.toLongLong();
        // A number that does not fit an int, such as 3000000000, counts as one label.
        result.Quantity = value <= std::numeric_limits<int>::max() ? int(value) : 1;
    }
    const QString normalized = NormalizeDecimalSeparator(price);
    if (IsNumericText(normalized, true))
        result.Price = TextToFloat(normalized);
    return result;
}

double LabelUnitPrice(double price, double volumeRatio, double itemRatio, int decimals)
{
    // An item ratio of 0 would divide by zero. Price 1.20 with ratios 1000 and 500 gives 2.40.
    const double ratio = itemRatio == 0 ? 1 : itemRatio;
    return RoundDecimals(decimals, price * volumeRatio / ratio);
}

QString LabelUnitName(int volumeKind)
{
    switch (volumeKind) {
    case 1:
        return QCoreApplication::translate("ItemLabels", "Λίτρο");
    case 2:
        return QCoreApplication::translate("ItemLabels", "Κυβ. Μέτρο");
    case 3:
        return QCoreApplication::translate("ItemLabels", "Κιλό");
    case 4:
        return QCoreApplication::translate("ItemLabels", "Τετρ. Μέτρο");
    case 5:
        return QCoreApplication::translate("ItemLabels", "Μέτρο");
    default:
        return {};
    }
}

QString ItemLabelCondition(const QString &code1, const QString &code2, const QString &barcode1,
                           const QString &barcode2, const QDate &date1, const QDate &date2)
{
    QString condition;
    AddRangeCondition(condition, code1, code2, QStringLiteral("IT.IT_CODE"));
    AddRangeCondition(condition, barcode1, barcode2, QStringLiteral("IP.IT_BARCODE"));
    // The upper bound moves to the next day because the column also holds a time: for 5 March it
    // is 6 March. An invalid date passes unchanged. The query using this condition must define the
    // aliases IT and IP.
    AddDateRangeCondition(condition, QStringLiteral("IP.IP_UPDATETIME"), date1,
                          date2.isValid() ? date2.addDays(1) : date2);
    return condition;
}

QString CardLabelCondition(const QString &code1, const QString &code2, const QDate &date1, const QDate &date2)
{
    QString condition;
    AddRangeCondition(condition, code1, code2, QStringLiteral("CD_CODE"));
    AddDateRangeCondition(condition, QStringLiteral("CD_DATE"), date1, date2.isValid() ? date2.addDays(1) : date2);
    return condition;
}

QString ShelfLabelCondition(const TShelfLabelCriteria &criteria, const QDate &today)
{
    QString condition;
    AddRangeCondition(condition, criteria.Code1, criteria.Code2, QStringLiteral("IT.IT_CODE"));
    AddRangeCondition(condition, criteria.Barcode1, criteria.Barcode2, QStringLiteral("IP.IT_BARCODE"));
    AddRangeCondition(condition, criteria.SupplierCode1, criteria.SupplierCode2, QStringLiteral("IT.IT_SUPCODE"));
    // One given time is enough to bound both ends. Midnight counts as given, since only a default
    // QTime is null.
    const bool times = !criteria.Time1.isNull() || !criteria.Time2.isNull();
    const QString time1 = criteria.Time1.isNull() ? QStringLiteral("00:00:00")
                                                  : criteria.Time1.toString(QStringLiteral("hh:mm:ss"));
    const QString time2 = criteria.Time2.isNull() ? QStringLiteral("23:59:59")
                                                  : criteria.Time2.toString(QStringLiteral("hh:mm:ss"));
    const QDate date1 = criteria.Date1.isValid() ? criteria.Date1 : today;
    const QDate date2 = criteria.Date2.isValid() ? criteria.Date2 : today;
    // With only a first time of 08:00 and today 5 March 2024, the bounds are 05.03.24 08:00:00 and
    // 05.03.24 23:59:59. With only a first date, just the lower bound is added, from 00:00:00;
    // with neither dates nor times, none is.
    if (times || criteria.Date1.isValid())
        AddCondition(condition, QStringLiteral("IP_UPDATETIME>=") + SqlQuoted(DateTimeText(date1, time1)));
    if (times || criteria.Date2.isValid())
        AddCondition(condition, QStringLiteral("IP_UPDATETIME<=") + SqlQuoted(DateTimeText(date2, time2)));
    return condition;
}

// This is day 0 of Delphi's TDateTime.
QDate LabelDayZero() { return QDate(1899, 12, 30); }

std::pair<QDate, QDate> EndingOfferDates(const QDate &date1, const QDate &date2)
{
    // Each date is handled on its own, so one may be day 0 while the other moves back a day.
    return {date1.isValid() ? date1.addDays(-1) : LabelDayZero(), date2.isValid() ? date2.addDays(-1) : LabelDayZero()};
}

// In the default rounding mode nearbyint takes 2.5 to 2 and 3.5 to 4.
int ShelfFileQuantity(const QString &text) { return WholeQuantity(std::nearbyint(TextToFloat(text))); }

// The division is done on integers, so 2999 gives 2 before the value becomes a double.
int HandheldLabelQuantity(qint64 thousandths) { return WholeQuantity(double(thousandths / 1000)); }

int StoreDocumentQuantity(const QString &text)
{
    // The separator is made uniform before the check, so "2,9" is accepted; it gives 2, where
    // rounding would give 3.
    const QString normalized = NormalizeDecimalSeparator(text);
    if (!IsNumericText(normalized, true))
        return 0;
    return WholeQuantity(std::trunc(TextToFloat(normalized)));
}

bool PrintShelfLabels(fb::Transaction *transaction, int printerId, int formId, const QList<TShelfLabelRow> &rows,
                      const std::function<bool()> &cancelled, const std::function<void(int)> &progress)
{
    const QString title = QCoreApplication::translate("ShelfLabels", "Ετικέτα είδους");
    // Declared before the run begins, so EndVFormPrint is called on every return, including a
    // failed start.
    const TEngineRelease release;
    if (!BeginVFormPrint(transaction, 2, printerId, formId, title, true))
        return false;
    int done = 0;
    for (const TShelfLabelRow &row : rows) {
        // A quantity of 0 or less prints nothing, yet the row still counts in progress and still
        // asks cancelled.
        for (int label = 0; label < row.Quantity; ++label) {
            if (!PrintVForm({transaction, 2, row.ItemPriceId, true, title, formId, printerId, 0}))
                return false;
        }
        if (progress)
            progress(++done);
        // Asked after the last row too, so cancelling there returns false although every row was
        // printed.
        if (cancelled && cancelled())
            return false;
    }
    return true;
}

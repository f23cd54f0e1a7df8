/*
 * Compares two item lists by barcode and gives each item a verdict. Text lines become input rows,
 * completed by a database lookup; rows of the same barcode are folded together, and the two lists
 * are then matched through hash tables from barcode to row index. An empty description carries the
 * news from the lookup to the verdict that a barcode is not registered. Numbers are read with the
 * program's decimal separator, a shared setting that must be in place before the lines are read.
 */
#include "ReceiptComparison.h"

#include <documents/import/ImportSettings.h>

#include <core/data/AppInfo.h>
#include <core/data/displayformat.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace receiptcomparison {
namespace {

// A number written with the program's decimal separator.
std::optional<double> ProgramNumber(const QString &text)
{
    const QChar separator = ProgramFormatSettings().decimalSeparator;
    // The sign is taken off for the check alone. The conversion works on the full text, so with a
    // decimal comma "-1,5" is checked as "1,5" and comes out as -1.5.
    QString digits = text;
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits.remove(0, 1);
    if (!IsNumericTextWithSeparator(digits, true, separator))
        return std::nullopt;
    QString plain = text;
    plain.replace(separator, u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Counts a number in units of its last compared decimal, so that binary rounding does not show as
// a difference: 0.1 + 0.2 and 0.3 both give 300 at three decimals, while 1 and 1.001 give 1000 and
// 1001.
qint64 Scaled(double value, int decimals)
{
    return qint64(std::llround(value * std::pow(10.0, decimals)));
}

// Barcodes are ordered as text, not as numbers, so "10" comes before "9".
bool LessBarcode(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace
} // namespace receiptcomparison

QString CompareVerdictText(int type)
{
    switch (type) {
    case CompareVerdict::Same:
        return QCoreApplication::translate("ReceiptComparison", "Η εγγραφή είναι όμοια");
    case CompareVerdict::Differs:
        return QCoreApplication::translate("ReceiptComparison", "Η εγγραφή έχει διαφορές");
    case CompareVerdict::Missing:
        return QCoreApplication::translate("ReceiptComparison", "Η εγγραφή δεν βρέθηκε");
    case CompareVerdict::NotRegistered:
        return QCoreApplication::translate("ReceiptComparison", "Η εγγραφή δεν είναι καταχωρημένη");
    case CompareVerdict::MissingNotRegistered:
        return QCoreApplication::translate("ReceiptComparison", "Η εγγραφή δεν είναι όμοια και καταχωρημένη");
    // An unknown type gives an empty text, not an error.
    default:
        return QString();
    }
}

double TCompareResultRow::Difference() const
{
    return std::fabs(Quantity1.value_or(0) - Quantity2.value_or(0));
}

// Counts a missing side as 0 and does not depend on whether values took part in the verdict, so a
// row judged the same can still show a value difference of 10.
double TCompareResultRow::ValueDifference() const
{
    return std::fabs(Value1.value_or(0) - Value2.value_or(0));
}

QChar CompareTextSeparator()
{
    const bool withSeparator = FlagValue(GetAppInfoValue(QStringLiteral("IMPORT_ITEM"), QStringLiteral("F")));
    // Read in any case: a missing key is stored with this reader's default.
    const int index = GetAppInfoInt(QStringLiteral("DOCSEP"), 0);
    if (!withSeparator)
        return u' ';
    // The index picks the mark, for example 2 gives ";".
    return SeparatorOfSetting(index, GetAppInfoValue(QStringLiteral("DOCSEP_OTHER"), QStringLiteral(" ")));
}

void AddCompareInputLines(fb::Transaction &transaction, QList<TCompareInputRow> &input, const QStringList &lines,
                          const QString &sourceName)
{
    using receiptcomparison::ProgramNumber;
    // One query serves the whole list; the loop sets its parameter and runs it again for each
    // line.
    fb::Query lookup(&transaction,
                     QStringLiteral("SELECT IT.IT_DESC, IP.IP_PRICE, IT.IT_ID, IT.IT_CODE FROM GETPRICE(:BARCODE, 1, 0) G "
                                    "JOIN ITEMPRICE IP ON IP.IP_ID = G.IP_ID JOIN ITEM IT ON IT.IT_ID = IP.IT_ID"));
    for (const QString &raw : lines) {
        const QStringList fields = raw.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        TCompareInputRow row;
        // The barcode is cut before the lookup, so the lookup, the merge and the matching all work
        // with the same key.
        row.Barcode = fields.value(0).left(15);
        const QString quantity = fields.value(1);
        QString value = fields.value(2);
        if (!IsNumericTextWithSeparator(value, true, ProgramFormatSettings().decimalSeparator))
            value = QStringLiteral("0");
        lookup.setParam(QStringLiteral("BARCODE"), row.Barcode);
        lookup.execute();
        // Without a hit the description stays empty, which CompareInputs later reads as an item
        // that is not registered.
        if (lookup.next()) {
            row.Description = lookup.asString(0);
            row.Price = lookup.asDouble(1);
            row.ItemId = int(lookup.asInt64(2));
            row.Code = lookup.asString(3);
        }
        lookup.close();
        const std::optional<double> quantityNumber = ProgramNumber(quantity);
        const std::optional<double> valueNumber = ProgramNumber(value);
        // Both numbers must be readable. A line with a barcode alone has an empty quantity, which
        // is no number, and so ends in the other branch with quantity and value 0.
        if (quantityNumber && valueNumber) {
            row.Quantity = *quantityNumber;
            row.Value = *valueNumber;
            row.Input = sourceName;
        } else {
            // The row keeps only its barcode and description.
            row.Code.clear();
            row.Price = 0;
            row.ItemId = 0;
        }
        input.append(row);
    }
}

void MergeCompareDuplicates(QList<TCompareInputRow> &input)
{
    // The sort must be stable: the row read first then stays first among its duplicates, and it is
    // the one whose value, price and description survive. "K1 2 10" and "K1 3 7" become quantity 5
    // with value 10.
    std::stable_sort(input.begin(), input.end(), [](const TCompareInputRow &a, const TCompareInputRow &b) {
        return receiptcomparison::LessBarcode(a.Barcode, b.Barcode);
    });
    QList<TCompareInputRow> merged;
    merged.reserve(input.size());
    for (const TCompareInputRow &row : std::as_const(input)) {
        // Case counts here, unlike in the sort, so K1 and k1 stay separate rows.
        if (!merged.isEmpty() && merged.constLast().Barcode == row.Barcode)
            merged.last().Quantity += row.Quantity;
        else
            merged.append(row);
    }
    input = merged;
}

// Changes both arguments: on return they are sorted and merged. One pass over the first list
// judges its rows against the second, and another adds what stands in the second list alone.
QList<TCompareResultRow> CompareInputs(QList<TCompareInputRow> &input1, QList<TCompareInputRow> &input2,
                                       bool withValues)
{
    using receiptcomparison::Scaled;
    MergeCompareDuplicates(input1);
    MergeCompareDuplicates(input2);
    QHash<QString, int> second;
    // Inserting replaces an earlier entry, so walking backwards leaves the lowest index for a
    // barcode.
    for (int i = input2.size() - 1; i >= 0; --i)
        second.insert(input2.at(i).Barcode, i);
    QHash<QString, int> first;
    for (int i = input1.size() - 1; i >= 0; --i)
        first.insert(input1.at(i).Barcode, i);

    QList<TCompareResultRow> result;
    const auto fill = [](TCompareResultRow &row, const TCompareInputRow &from) {
        row.Code = from.Code;
        row.Barcode = from.Barcode;
        row.Description = from.Description;
        row.Price = from.Price;
        row.ItemId = from.ItemId;
    };
    for (const TCompareInputRow &a : std::as_const(input1)) {
        TCompareResultRow row;
        fill(row, a);
        // Set even when the quantity is 0, because an unset side means that the list lacks the
        // item.
        row.Quantity1 = a.Quantity;
        row.Value1 = a.Value;
        const auto match = second.constFind(a.Barcode);
        if (match == second.constEnd()) {
            row.Type = a.Description.isEmpty() ? CompareVerdict::MissingNotRegistered : CompareVerdict::Missing;
        } else {
            const TCompareInputRow &b = input2.at(*match);
            row.Quantity2 = b.Quantity;
            row.Value2 = b.Value;
            // Tested before the quantities, so an unknown barcode with 1 on one side and 4 on the
            // other is reported as not registered, not as different.
            if (a.Description.isEmpty())
                row.Type = CompareVerdict::NotRegistered;
            else if (Scaled(a.Quantity, 3) != Scaled(b.Quantity, 3))
                row.Type = CompareVerdict::Differs;
            else if (withValues && Scaled(a.Value, 2) != Scaled(b.Value, 2))
                row.Type = CompareVerdict::Differs;
            else
                row.Type = CompareVerdict::Same;
        }
        result.append(row);
    }
    for (const TCompareInputRow &b : std::as_const(input2)) {
        // Matched barcodes already have their row from the first pass.
        if (first.contains(b.Barcode))
            continue;
        TCompareResultRow row;
        fill(row, b);
        row.Quantity2 = b.Quantity;
        row.Value2 = b.Value;
        row.Type = b.Description.isEmpty() ? CompareVerdict::MissingNotRegistered : CompareVerdict::Missing;
        result.append(row);
    }
    // The second pass appended its rows at the end, so the whole result is sorted once more.
    std::stable_sort(result.begin(), result.end(), [](const TCompareResultRow &a, const TCompareResultRow &b) {
        return receiptcomparison::LessBarcode(a.Barcode, b.Barcode);
    });
    return result;
}

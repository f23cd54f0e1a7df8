#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace fb {
class Transaction;
}

// The goods-receipt comparison: two item lists read from any source, matched by
// barcode, with a verdict per item.

// One row of an input list.
struct TCompareInputRow
{
    QString Code;
    QString Barcode;
    // From the item master; empty when the barcode is not there.
    QString Description;
    double Quantity = 0;
    double Value = 0;
    double Price = 0;
    int ItemId = 0;
    QString Input;
};

// Verdicts (TYPE).
namespace CompareVerdict {
constexpr int Same = 0;
constexpr int Differs = 1;
constexpr int Missing = 2;
constexpr int NotRegistered = 3;
constexpr int MissingNotRegistered = 4;
}

// The verdict texts, by TYPE.
QString CompareVerdictText(int type);

// One result row; an empty side has no quantity and no value.
struct TCompareResultRow
{
    QString Code;
    QString Barcode;
    QString Description;
    std::optional<double> Quantity1;
    std::optional<double> Quantity2;
    std::optional<double> Value1;
    std::optional<double> Value2;
    double Price = 0;
    int ItemId = 0;
    int Type = 0;

    // |quantity 1 - quantity 2|, an empty side counting 0.
    double Difference() const;
    double ValueDifference() const;
};

// The separator of the comparison's text-file input: DOCSEP (read, and created
// when missing, with default 0) when IMPORT_ITEM is on, else a blank.
QChar CompareTextSeparator();

// Adds the lines "barcode quantity value" (blank separated) to the input, each
// completed from the item master through GETPRICE. A value that is not digits
// with at most one decimal separator counts 0; a quantity or value that is no
// number (the program's decimal separator only) leaves the row with its barcode
// and description and quantity 0.
void AddCompareInputLines(fb::Transaction &transaction, QList<TCompareInputRow> &input, const QStringList &lines,
                          const QString &sourceName);

// Sorts by barcode and folds rows of one barcode into the first: quantities
// are added, the first row keeps its value.
void MergeCompareDuplicates(QList<TCompareInputRow> &input);

// Merges both inputs and compares them; the result sorted by barcode.
// Quantities are compared at three decimals (the quantity precision); values
// are compared only when withValues (both inputs are documents), at two decimals.
QList<TCompareResultRow> CompareInputs(QList<TCompareInputRow> &input1, QList<TCompareInputRow> &input2,
                                       bool withValues);

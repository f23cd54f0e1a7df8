#pragma once

#include <QDateTime>
#include <QString>
#include <QList>
#include <QStringList>

#include <functional>

class TWorkbookFile;

namespace fb {
class Transaction;
}

// The chain's mix-and-match offers ("mixmatch.xlsx"): every product row of the
// first sheet becomes one offer with its own item group, valid for 15 days.
namespace OkMixMatch {

// One offer line: the offer columns 2, 7, 8, 9, 10 of the last "g" row and the
// columns 4 and 5 of an "l" row, joined by 0x1E, with the sheet row each of the
// seven values was read from.
struct TOfferLine
{
    QString Text;
    int Rows[8] = {}; // Rows[i]: the row of field i (1 to 7)
};

// The offer lines of the first sheet, rows 4 to the last used row: one per "l"
// row whose column 4 is not empty. An empty cell keeps the text read last in its
// column (the kind, the offer values, the description); the supplier code of
// column 4 is read afresh on every row.
QList<TOfferLine> ReadOfferLines(TWorkbookFile &book);

// The values of one offer line.
struct TOffer
{
    QString SupplierCode;
    QString Description; // whole, as logged
    int Type = 0;        // GF_TYPE
    double Value = 0;    // GF_VAL1
    double Quantity = 0; // GD_QUANT
};

// Reads the line; an offer kind other than "1" or "2" keeps the type, value and
// quantity of previous (the offer line before it). The quantity (column 7) and
// the value the kind uses (column 8, a whole number, for kind 1; column 9 for
// kind 2) are read strictly: one that is empty, negative, not a number or too
// large for its column throws ERefusedField naming the column.
TOffer ParseOfferLine(const QString &line, const TOffer &previous);

// Replaces every offer of the store (GIFTITEM, GIFTDETAIL, GIFT, GIFTGROUP, in
// that order) by the offers of the lines; each offer is committed on its own.
// log gets " " + supplier code + " - " + description per offer, or for a line
// whose value is refused the refusal naming the file, the row and the column
// (the offer is left out and the import goes on). The number of offers stored.
int ReplaceOffers(fb::Transaction &transaction, const QList<TOfferLine> &lines, const QString &fileName,
                  const QDateTime &now, const std::function<void(const QString &)> &log);

// Reads the whole first sheet of the workbook, then replaces the offers. A
// workbook that cannot be read throws EWorkbookError before any offer is touched,
// so the store keeps its offers. The number of offers stored.
int ImportWorkbook(fb::Transaction &transaction, const QString &fileName, const QDateTime &now,
                   const std::function<void(const QString &)> &log);

} // namespace OkMixMatch

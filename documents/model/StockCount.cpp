/*
 * Prepares and values the opening stock count of a period, and computes the book stock that a
 * physical count is compared with. A barcode is resolved to its price row, the present opening
 * figures are read, and the value to add is worked out from both. AddStockOpening passes quantity
 * and value to TTotalRows, which adds them to the row of that key. ReadStockCountLines writes no
 * rows itself; it returns entries and errors. Everything runs on the caller's transaction, and
 * nothing here commits it.
 */
#include "StockCount.h"

#include "TotalRows.h"

#include <core/data/ItemCost.h>
#include <core/data/ReturnSign.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/text/storabletext.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Reads an invalid variant or a null, such as a SUM over no rows, as 0, so an item without
// movements has a stock of 0.
double doubleOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

// Takes the first row GETPRICE gives for the barcode in the given mode. Without a row it returns
// false and leaves found untouched, so ResolveCountBarcode can put its fallback there.
bool readBarcodeRow(fb::Transaction &transaction, const QString &barcode, int mode, TCountedBarcode &found)
{
    fb::Query query(&transaction,
                    QStringLiteral("SELECT G.IP_ID, IP.IT_ID, G.IT_BARCODE, IT.IT_CODE, IT.IT_DESC "
                                   "FROM GETPRICE(:BARCODE, :M, 0) G JOIN ITEMPRICE IP ON IP.IP_ID = G.IP_ID "
                                   "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID"));
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.setParam(QStringLiteral("M"), mode);
    query.execute();
    if (!query.next())
        return false;
    found.IpId = int(query.asInt64(0));
    found.ItId = int(query.asInt64(1));
    found.Barcode = query.asString(2).trimmed();
    found.ItCode = query.asString(3).trimmed();
    found.ItDesc = query.asString(4);
    return true;
}

// The context "StockCount" is part of the key for looking up translations; changing it would leave
// existing translations unfound.
QString translated(const char *text)
{
    return QCoreApplication::translate("StockCount", text);
}

} // namespace

bool ResolveCountBarcode(fb::Transaction &transaction, const QString &barcode, TCountedBarcode &found)
{
    // The limit of 25 equals the width to which TTotalRows casts IT_BARCODE, so a longer code is
    // refused before any query.
    if (barcode.isEmpty() || TextFault(barcode, 25) != TTextFault::None)
        return false;
    // The mode 1 row decides whether the barcode is accepted at all, and the mode 0 row replaces
    // it when there is one. A barcode known to mode 0 alone is therefore refused.
    TCountedBarcode regular;
    if (!readBarcodeRow(transaction, barcode, 1, regular))
        return false;
    if (!readBarcodeRow(transaction, barcode, 0, found))
        found = regular;
    return true;
}

TStockFigures ReadStockOpening(fb::Transaction &transaction, int ipId, int whId, int fpId)
{
    fb::Query query(&transaction, QStringLiteral("SELECT ITL_Q1, ITL_V1 FROM ITEMPTOTAL WHERE IP_ID = :IP_ID "
                                                 "AND ITL_TYPE = 0 AND WH_ID = :WH_ID AND FP_ID = :FP_ID"));
    query.setParam(QStringLiteral("IP_ID"), ipId);
    query.setParam(QStringLiteral("WH_ID"), whId);
    query.setParam(QStringLiteral("FP_ID"), fpId);
    query.execute();
    // A missing row and a row with null figures both come back as 0 and 0; callers can't tell them
    // apart.
    TStockFigures figures;
    if (query.next()) {
        figures.Quant = query.isNull(0) ? 0.0 : query.asDouble(0);
        figures.Value = query.isNull(1) ? 0.0 : query.asDouble(1);
    }
    return figures;
}

void AddStockOpening(TTotalRows &rows, int fpId, int whId, const TCountedBarcode &item, double quant, double value)
{
    // The other amounts stay 0, so the merge leaves those columns' sums as they were. Negative
    // figures reduce the row.
    TItemTotalAmounts amounts;
    amounts.Q1 = quant;
    amounts.V1 = value;
    rows.AddItemRow(trtOpening, fpId, item.IpId, item.ItId, whId, amounts, item.Barcode);
}

double ProposedCountValue(const TStockFigures &present, double quant)
{
    // A row of 10 pieces worth 25 proposes 10 for 4 more pieces. The test avoids dividing by an
    // empty row's quantity.
    return present.Quant != 0 ? present.Value * quant / present.Quant : 0.0;
}

bool ParseStockCountLine(const QString &text, TStockCountLine &line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    line = {};
    line.Barcode = words.at(0);
    // value() gives an empty string for a missing word where at() would be out of range, so a line
    // with just a barcode still parses. Words after the third are ignored.
    line.Quant = TextToFloat(words.value(1));
    line.Price = TextToFloat(words.value(2));
    return true;
}

double ImportedCountValue(const TStockFigures &present, double quant, double price)
{
    // For 10 pieces worth 20 present and 5 imported at 3, the result is 15 x 3 - 20 = 25, so the
    // row ends with 15 pieces worth 45. At price 0 the result is 0 and the row keeps its 20. On a
    // new row, 5 at 3 give 15.
    double q = quant;
    double v = 0;
    if (present.Quant != 0) {
        q = present.Quant + quant;
        if (price != 0)
            v = present.Value;
    }
    return q * price - v;
}

TStockCountImport ReadStockCountLines(fb::Transaction &transaction, int whId, int fpId, const QStringList &textLines)
{
    TStockCountImport import;
    for (const QString &text : textLines) {
        TStockCountLine line;
        // Blank lines are skipped without being reported as errors.
        if (!ParseStockCountLine(text, line))
            continue;
        // Built before the try block so that both failure paths can report the same line; each
        // adds just its own reason.
        TStockCountError error{text.trimmed(), line.Barcode, line.Quant, {}};
        // The try block covers a single line: one that throws goes to Errors, and the loop carries
        // on with the next.
        try {
            TStockCountEntry entry;
            entry.Line = error.Line;
            if (!ResolveCountBarcode(transaction, line.Barcode, entry.Item)) {
                error.Comment = translated("Άγνωστο barcode");
                import.Errors.append(error);
                continue;
            }
            entry.Present = ReadStockOpening(transaction, entry.Item.IpId, whId, fpId);
            entry.Quant = line.Quant;
            entry.Value = ImportedCountValue(entry.Present, line.Quant, line.Price);
            import.Entries.append(entry);
        } catch (const std::exception &) {
            error.Comment = translated("Μη αναμενόμενο σφάλμα");
            import.Errors.append(error);
        }
    }
    return import;
}

QString StockCountErrorText(const QList<TStockCountError> &errors)
{
    // The heading is written even for an empty list. The reason held in Comment isn't part of this
    // text.
    QString text = translated("Δεν βρέθηκαν/αναγνώστηκαν οι εγγραφές:") + QStringLiteral("\r\n");
    for (const TStockCountError &error : errors)
        text += error.Line + QStringLiteral("\r\n");
    return text;
}

int WarehouseCount(fb::Transaction &transaction)
{
    return fb::SelectValue(transaction, QStringLiteral(" SELECT COUNT(W1.WH_ID) AS C FROM WHOUSE W1"), {}).toInt();
}

void DeleteStockOpening(fb::Transaction &transaction, int fpId, int whId)
{
    // The test on ITL_TYPE = 0 keeps the period's movement and closing rows out of the delete.
    fb::Query query(&transaction,
                    QStringLiteral("DELETE FROM ITEMPTOTAL WHERE FP_ID = :FP_ID AND WH_ID = :WHOUSE AND ITL_TYPE = 0"));
    query.setParam(QStringLiteral("FP_ID"), fpId);
    query.setParam(QStringLiteral("WHOUSE"), whId);
    query.execute();
}

void ZeroStockOpeningValues(fb::Transaction &transaction, int fpId, int whId)
{
    // Quantities stay, because ValueStockOpening needs them to compute the new values.
    fb::Query query(&transaction, QStringLiteral("UPDATE ITEMPTOTAL SET ITL_V1 = 0 WHERE FP_ID = :FP_ID "
                                                 "AND WH_ID = :WHOUSE AND ITL_TYPE = 0"));
    query.setParam(QStringLiteral("FP_ID"), fpId);
    query.setParam(QStringLiteral("WHOUSE"), whId);
    query.execute();
}

int ValueStockOpening(fb::Transaction &transaction, int fyId, int fpId, int whId, int costMode)
{
    QList<int> earlierYears;
    {
        // Newest start date first: the cost search below stops at the first year with a cost, so
        // this order decides which year wins.
        fb::Query years(&transaction, QStringLiteral("SELECT FIRST 3 FY_ID FROM FISCALYEAR WHERE FY_ID < :NY_ID "
                                                     "ORDER BY FY_DATE1 DESC"));
        years.setParam(QStringLiteral("NY_ID"), fyId);
        years.execute();
        while (years.next())
            earlierYears.append(int(years.asInt64(0)));
    }
    // Must come before the merges below, which add to ITL_V1. Without it, a second run on 10
    // pieces at cost 2 would leave 40 instead of 20.
    ZeroStockOpeningValues(transaction, fpId, whId);
    struct Row
    {
        TCountedBarcode Item;
        double Quant = 0;
    };
    // All rows are collected before any is written, so the merges don't change ITEMPTOTAL under an
    // open cursor on it.
    QList<Row> rows;
    {
        // The joins to period and year mean that a period belonging to another year than fyId
        // yields no rows.
        fb::Query read(&transaction,
                       QStringLiteral("SELECT IP.IP_ID, ITL.ITL_Q1, IT.IT_ID, IP.IT_BARCODE FROM ITEMPTOTAL ITL "
                                      "JOIN ITEMPRICE IP ON ITL.IP_ID = IP.IP_ID JOIN ITEM IT ON IP.IT_ID = IT.IT_ID "
                                      "JOIN FISCALPERIOD FP ON ITL.FP_ID = FP.FP_ID "
                                      "JOIN FISCALYEAR FY ON FY.FY_ID = FP.FY_ID "
                                      "WHERE ITL.WH_ID = :WHOUSE AND ITL_TYPE = 0 AND FY.FY_ID = :FY_ID "
                                      "AND ITL.FP_ID = :FP_ID"));
        read.setParam(QStringLiteral("WHOUSE"), whId);
        read.setParam(QStringLiteral("FY_ID"), fyId);
        read.setParam(QStringLiteral("FP_ID"), fpId);
        read.execute();
        while (read.next()) {
            Row row;
            row.Item.IpId = int(read.asInt64(0));
            row.Quant = read.isNull(1) ? 0.0 : read.asDouble(1);
            row.Item.ItId = int(read.asInt64(2));
            row.Item.Barcode = read.asString(3).trimmed();
            rows.append(row);
        }
    }
    // One object serves the whole loop, so the merge is prepared once rather than for each row.
    TTotalRows totals(transaction);
    for (const Row &row : std::as_const(rows)) {
        // Costs of 0, 1.5 and 2 from newest to oldest give 1.5. If no year has a cost, it stays 0
        // and so does the row's value.
        double cost = 0;
        for (const int year : std::as_const(earlierYears)) {
            cost = ReadItemCost(transaction, row.Item.ItId, year, costMode);
            if (cost != 0)
                break;
        }
        // Quantity 0 leaves the counted quantity alone; just the value is added to the row that
        // was read.
        AddStockOpening(totals, fpId, whId, row.Item, 0, row.Quant * cost);
    }
    // Rows for which no cost was found are included in this number.
    return int(rows.size());
}

double CurrentBookStock(fb::Transaction &transaction, bool byBarcode, const QString &barcode, int itId, int fyId,
                        int whId)
{
    // Several price rows can share a barcode, so their remainders are summed. Because of the GROUP
    // BY, a barcode without any remainder gives no row rather than a null sum.
    if (byBarcode)
        return doubleOf(fb::SelectValue(
            transaction,
            QStringLiteral("SELECT SUM(IPF.IT_REMAIN) AS REMAIN FROM ITEMPRICE IP "
                           "LEFT OUTER JOIN ITEMPFIN(IP.IP_ID, :FYID, :WHID) IPF ON IP.IP_ID = IPF.IT_ID "
                           "WHERE IP.IT_BARCODE = :BARCODE AND IPF.IT_REMAIN <> 0 GROUP BY IP.IT_BARCODE"),
            {{QStringLiteral("FYID"), fyId}, {QStringLiteral("WHID"), whId}, {QStringLiteral("BARCODE"), barcode}}));
    return doubleOf(fb::SelectValue(transaction, QStringLiteral("SELECT IT_REMAIN FROM ITEMFIN(:ITID, :FYID, :WHID)"),
                                    {{QStringLiteral("ITID"), itId},
                                     {QStringLiteral("FYID"), fyId},
                                     {QStringLiteral("WHID"), whId}}));
}

double BookStockAtDate(fb::Transaction &transaction, bool byBarcode, const QString &barcode, int itId,
                       const QDate &firstDay, const QDate &date, int whId)
{
    // Purchases and inventories count in through their inbound factor, every other
    // kind out through its outbound one, statement rows without a kind (openings) in;
    // a line is signed by its rule over its document's kind (LineSignSql), so a
    // return at the till brings its item back as the totals do.
    const QString statement = byBarcode ? QStringLiteral("ITEMSTATEMENT3(:KEY, :DATE1, :DATE2, :WHID)")
                                        : QStringLiteral("ITEMSTATEMENT2(:KEY, :DATE1, :DATE2, :WHID)");
    // The single arg call fills both %1 markers. A null kind fails the IN test and reaches the
    // inner IIF, where two minus signs cancel and the quantity counts in. With factors and signs
    // of 1, an opening of 10, a purchase of 5 and a sale of 3 give 12; a sign of -1 on the sale
    // would give 18. The outer joins matter, since inner ones would drop the openings.
    return doubleOf(fb::SelectValue(
        transaction,
        QStringLiteral("SELECT SUM(IIF(DK.DK_TYPE IN (1, 11), (IST.IS_Q * DK.DK_ST_IQF * %1), "
                       "-IIF(DK.DK_TYPE IS NULL, -IST.IS_Q, (IST.IS_Q * DK.DK_ST_OQF * %1)))) AS REMAIN "
                       "FROM ")
                .arg(LineSignSql(QStringLiteral("HK"), QStringLiteral("DK")))
            + statement
            + QStringLiteral(" IST LEFT OUTER JOIN ITEMSALE S ON S.IS_ID = IST.IS_ID "
                             "LEFT OUTER JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS "
                             "LEFT OUTER JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND "
                             "LEFT OUTER JOIN DOCKIND DK ON DK.DK_ID = S.IS_KIND"),
        {{QStringLiteral("KEY"), byBarcode ? QVariant(barcode) : QVariant(itId)},
         {QStringLiteral("DATE1"), firstDay},
         {QStringLiteral("DATE2"), date},
         {QStringLiteral("WHID"), whId}}));
}

QString BookStockComment(double stock)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written as 0.3, and 12.5 gets no
    // trailing zeros.
    return translated("Προηγ. Υπόλοιπο Απ.: ") + QString::number(stock, 'g', 15);
}

TCountMovement CountMovement(double counted, double bookStock, double cost)
{
    TCountMovement movement;
    // Counting 8 against a book stock of 10 at cost 2.5 gives a movement of -2 worth -5; a surplus
    // gives positive figures.
    movement.Quant = counted - bookStock;
    movement.Value = cost * movement.Quant;
    movement.Comment = BookStockComment(bookStock);
    return movement;
}

/*
 * Lists the waiting orders of a document series, loads the lines of one, and deletes or reduces it
 * once it has been converted into a sale; it also finds earlier receipts and reads a full copy of
 * one. The reading functions work in the caller's transaction, while DeleteRetailOrder and
 * SettleConvertedOrder open their own on the connection, so their changes are kept whole or not at
 * all. An order is identified by RC_ID together with its position. Settling depends on sequence:
 * PlanRetailOrderRemainder walks the sold lines and the lines from ReadRetailOrderLines side by
 * side.
 */
#include "TRetailOrders.h"

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/TextHelpers.h>

namespace {

// The outer joins keep an order in the list when it has no account, card, seller or DELIVER row.
// The WHERE part is repeated in the count query of TRetailOrderPoller; the two must stay alike, or
// the count no longer speaks for the rows.
const char OrderJoins[] =
    " FROM RECEIPT DOC LEFT OUTER JOIN DOCSERIES DS ON DOC.DS_ID = DS.DS_ID"
    " LEFT OUTER JOIN ACCOUNT ACC ON DOC.ACC_ID = ACC.ACC_ID"
    " LEFT OUTER JOIN CARD CD ON CD.CD_CODE = DOC.RC_CARDNO"
    " LEFT OUTER JOIN SELLER SL ON DOC.SL_ID = SL.SL_ID"
    " LEFT OUTER JOIN DELIVER DLV ON DOC.DLV_ID = DLV.DLV_ID"
    " WHERE DOC.DS_ID = :DS_ID AND DOC.RC_STATE = 1";

// A null column becomes an empty text, and trimming removes the blanks with which Firebird pads
// CHAR columns.
QString Text(const fb::Query &query, int column)
{
    return query.isNull(column) ? QString() : query.asString(column).trimmed();
}

// Numbers are read from numeric or text columns alike.
bool IsText(const fb::Query &query, int column)
{
    return query.column(column).kind == fb::ColumnKind::Text;
}

// Null and text that is no number both give 0, so a caller cannot tell them from a stored 0. Text
// such as " 12 " gives 12; a numeric column is narrowed from 64 to 32 bits.
qint32 Int(const fb::Query &query, int column)
{
    if (query.isNull(column))
        return 0;
    return IsText(query, column) ? query.asString(column).trimmed().toInt() : qint32(query.asInt64(column));
}

double Number(const fb::Query &query, int column)
{
    if (query.isNull(column))
        return 0.0;
    return IsText(query, column) ? query.asString(column).trimmed().toDouble() : query.asDouble(column);
}

// The forms that take a name pass the index on unchecked, so the column has to be in the query's
// select list.
qint32 Int(const fb::Query &query, const char *name)
{
    return Int(query, query.columnIndex(QLatin1String(name)));
}

double Number(const fb::Query &query, const char *name)
{
    return Number(query, query.columnIndex(QLatin1String(name)));
}

QString Text(const fb::Query &query, const char *name)
{
    return Text(query, query.columnIndex(QLatin1String(name)));
}

// Runs work in a transaction of its own on connection, committed at its end or
// rolled back whole; false when the database refused.
bool InOwnTransaction(fb::Connection &connection, const std::function<void(fb::Transaction &)> &work)
{
    fb::Transaction transaction(&connection);
    // Reads see the latest committed version of a row without being held up by another
    // transaction's pending change; a write that meets such a change waits for that transaction to
    // end instead of failing at once.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    transaction.setDefaultAction(fb::Transaction::EndAction::Rollback);
    try {
        fb::TransactionGuard guard(transaction);
        // When work throws, commit is not reached and the default action rolls everything back.
        // Only a DatabaseError becomes false; other exceptions go on to the caller.
        work(transaction);
        guard.commit();
        return true;
    } catch (const fb::DatabaseError &) {
        return false;
    }
}

void DeleteOrderRows(fb::Transaction &transaction, qint32 rcId, qint32 rcPos)
{
    // Payments and lines go before the receipt they belong to. Each table has its own position
    // column, but the parameter is named RC_POS in all three statements, so one loop can bind
    // them.
    const QString statements[] = {
        QStringLiteral("DELETE FROM PAYMENT WHERE RC_ID = :RC_ID AND PT_POS = :RC_POS"),
        QStringLiteral("DELETE FROM ITEMSALE WHERE RC_ID = :RC_ID AND IS_POS = :RC_POS"),
        QStringLiteral("DELETE FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
    };
    for (const QString &sql : statements) {
        fb::Query query(&transaction, sql);
        query.setParam(QStringLiteral("RC_ID"), rcId);
        query.setParam(QStringLiteral("RC_POS"), rcPos);
        query.execute();
    }
}

// Columns are found by name because the two queries that feed this, in ReadRetailOrderLines and
// ReadRetailReceiptCopy, list them in different orders.
TRetailOrderLine ReadLine(const fb::Query &query)
{
    TRetailOrderLine line;
    line.IsId = Int(query, "IS_ID");
    line.Barcode = Text(query, "IT_BARCODE");
    line.Description = Text(query, "IT_DESC2");
    line.Quantity = Number(query, "IS_QUANT");
    line.Value = Number(query, "IS_VALUE");
    line.IpId = Int(query, "IP_ID");
    line.Price = Number(query, "IS_PRICE");
    line.Kind = Int(query, "IS_KIND");
    line.VatCode = Text(query, "VAT_CODE");
    line.VatRate = Number(query, "VAT_DATA");
    line.ItemPrice = Number(query, "IP_PRICE");
    line.Points = Int(query, "IP_POINT");
    line.Department = Int(query, "DP_NO");
    line.StickerPrice = Number(query, "IT_STICKERPRICE");
    line.ItId = Int(query, "IT_ID");
    // The add-ons are taken as raw bytes, neither trimmed nor converted; a null or absent column
    // leaves the field as it was constructed.
    const int addOns = query.columnIndex(QStringLiteral("IS_ADDONS"));
    if (addOns >= 0 && !query.isNull(addOns))
        line.AddOns = query.asBytes(addOns);
    return line;
}

} // namespace

// Poll reads these columns by position, so a column added or moved here changes the indexes there.
// Oldest orders come first, with RC_ID settling equal times.
QString RetailOrdersSql()
{
    return QStringLiteral("SELECT DOC.RC_NO, DOC.RC_DATE, DOC.RC_TIME, DS.DS_CODE, DOC.RC_VALUE, ACC.ACC_NAME, "
                          "DS.DS_DESC, DOC.RC_ID, DOC.RC_POS, SL.SL_CODE, DLV.DLV_CODE, ACC.ACC_ID, DOC.RC_VEHICLE, "
                          "DOC.RC_CARDNO, ACC.ACC_AFM, ACC.ACC_PHONE1, ACC.ACC_PHONE2, ACC.ACC_MOBILE, CD.CD_NAME")
        + QLatin1String(OrderJoins) + QStringLiteral(" ORDER BY DOC.RC_DATE, DOC.RC_TIME, DOC.RC_ID");
}

// Both queries are built on the caller's transaction and reused by every Poll, so the transaction
// has to outlive the poller.
TRetailOrderPoller::TRetailOrderPoller(fb::Transaction &transaction)
    : m_count(std::make_unique<fb::Query>(&transaction, QStringLiteral("SELECT COUNT(*) FROM RECEIPT DOC "
                                                                       "WHERE DOC.DS_ID = :DS_ID AND DOC.RC_STATE = 1")))
    , m_rows(std::make_unique<fb::Query>(&transaction, RetailOrdersSql()))
{
}

TRetailOrderPoller::~TRetailOrderPoller() = default;

TRetailOrderPoll TRetailOrderPoller::Poll(qint32 dsId, qint32 listed)
{
    TRetailOrderPoll poll;
    m_count->close();
    m_count->setParam(QStringLiteral("DS_ID"), dsId);
    m_count->execute();
    // Without a count row the poll goes back with Answered not set, which keeps it apart from an
    // answer of zero orders.
    if (!m_count->next())
        return poll;
    poll.Answered = true;
    poll.Count = Int(*m_count, 0);
    m_count->close();
    // Only the number of orders is compared with what the caller has listed: 3 listed and 4
    // counted reads all rows, 3 and 3 returns with Rows empty and spares the larger query.
    poll.Changed = poll.Count != listed;
    if (!poll.Changed)
        return poll;
    fb::Query &query = *m_rows;
    query.close();
    query.setParam(QStringLiteral("DS_ID"), dsId);
    query.execute();
    while (query.next()) {
        TRetailOrderRow row;
        // Indexes 0 to 18 follow the select list of RetailOrdersSql.
        row.RcNo = Text(query, 0);
        row.RcDate = query.asDate(1);
        row.RcTime = query.asTime(2);
        row.DsCode = Text(query, 3);
        row.RcValue = Number(query, 4);
        row.AccName = Text(query, 5);
        row.DsDesc = Text(query, 6);
        row.RcId = Int(query, 7);
        row.RcPos = Int(query, 8);
        row.SlCode = Text(query, 9);
        row.DlvCode = Text(query, 10);
        row.AccId = Int(query, 11);
        row.Vehicle = Text(query, 12);
        row.CardNo = Text(query, 13);
        row.AccAfm = Text(query, 14);
        row.Phone1 = Text(query, 15);
        row.Phone2 = Text(query, 16);
        row.Mobile = Text(query, 17);
        row.CardName = Text(query, 18);
        poll.Rows.push_back(std::move(row));
    }
    return poll;
}

// One hit among the six texts is enough; the series, the card and the tax number are not searched.
bool RetailOrderMatches(const TRetailOrderRow &order, const QString &pattern)
{
    for (const QString *text : {&order.RcNo, &order.Vehicle, &order.Phone1, &order.Phone2, &order.Mobile, &order.AccName}) {
        if (MatchesWildcard(*text, pattern))
            return true;
    }
    return false;
}

std::vector<TRetailOrderLine> ReadRetailOrderLines(fb::Transaction &transaction, qint32 rcId, qint32 rcPos)
{
    // The sort order matters beyond display, as PlanRetailOrderRemainder pairs lines by sequence.
    // The outer join keeps a line whose ITEMPRICE row is gone; its description is then empty and
    // its ItId 0.
    fb::Query query(&transaction,
                    QStringLiteral("SELECT ISL.IS_ID, ISL.IT_BARCODE, IP.IT_DESC2, ISL.IS_QUANT, ISL.IS_VALUE, ISL.IP_ID, "
                                   "ISL.IS_PRICE, ISL.IS_KIND, ISL.VAT_CODE, IP.IP_PRICE, IP.IP_POINT, IP.DP_NO, "
                                   "IP.IT_STICKERPRICE, IP.IT_ID, ISL.IS_ADDONS, ISL.VAT_DATA FROM ITEMSALE ISL "
                                   "LEFT OUTER JOIN ITEMPRICE IP ON ISL.IP_ID = IP.IP_ID "
                                   "WHERE ISL.RC_ID = :RC_ID AND ISL.IS_POS = :RC_POS ORDER BY ISL.REC_VERSION, ISL.IS_ID"));
    query.setParam(QStringLiteral("RC_ID"), rcId);
    query.setParam(QStringLiteral("RC_POS"), rcPos);
    query.execute();
    std::vector<TRetailOrderLine> lines;
    while (query.next())
        lines.push_back(ReadLine(query));
    return lines;
}

// True means the deletes were committed, even if no row had this key; after false the order is
// still whole.
bool DeleteRetailOrder(fb::Connection &connection, qint32 rcId, qint32 rcPos)
{
    return InOwnTransaction(connection, [&](fb::Transaction &transaction) { DeleteOrderRows(transaction, rcId, rcPos); });
}

TRetailOrderRemainder PlanRetailOrderRemainder(const std::vector<TRetailConvertedLine> &sold,
                                               const std::vector<TRetailOrderLine> &order)
{
    TRetailOrderRemainder plan;
    std::size_t next = 0;
    for (const TRetailConvertedLine &line : sold) {
        if (line.ConvQuantity <= 0.0 || line.Quantity <= 0.0)
            continue;
        // next only moves forward, so each order line is used once, and two lines of the same item
        // are paired in the order they appear.
        while (next < order.size() && order[next].ItId != line.ItId)
            plan.Deleted.push_back(order[next++].IsId);
        // The rest of the order has been put into Deleted by now, so further sold lines have
        // nothing left to match.
        if (next == order.size())
            break;
        // Quantity and value are taken from the sold line as the new contents of the order line;
        // nothing is subtracted here.
        plan.Updated.push_back({order[next++].IsId, line.Quantity, line.Value});
    }
    // The lines after the last one kept were sold whole as well.
    for (; next < order.size(); ++next)
        plan.Deleted.push_back(order[next].IsId);
    return plan;
}

bool SettleConvertedOrder(fb::Connection &connection, qint32 rcId, qint32 rcPos,
                          const std::vector<TRetailConvertedLine> &sold, const std::function<bool()> &askDelete)
{
    // The tests run from left to right, so the question is asked only when there are sold lines,
    // the first has a converted quantity above 0.0001 and a callback was given. Otherwise, or on a
    // yes, the whole order goes. The question comes before any transaction is opened, so none is
    // held while the answer is awaited.
    if (sold.empty() || sold.front().ConvQuantity <= 0.0001 || !askDelete || askDelete())
        return DeleteRetailOrder(connection, rcId, rcPos);
    return InOwnTransaction(connection, [&](fb::Transaction &transaction) {
        // The lines are read in the same transaction that changes them, and the plan is complete
        // before the first delete.
        const TRetailOrderRemainder plan = PlanRetailOrderRemainder(sold, ReadRetailOrderLines(transaction, rcId, rcPos));
        fb::Query remove(&transaction, QStringLiteral("DELETE FROM ITEMSALE WHERE IS_ID = :IS_ID"));
        for (const qint32 id : plan.Deleted) {
            remove.setParam(QStringLiteral("IS_ID"), id);
            remove.execute();
        }
        fb::Query update(&transaction,
                         QStringLiteral("UPDATE ITEMSALE SET IS_QUANT = :Q, IS_VALUE = :V WHERE IS_ID = :IS_ID"));
        for (const TRetailOrderRemainder::Update &line : plan.Updated) {
            update.setParam(QStringLiteral("Q"), line.Quantity);
            update.setParam(QStringLiteral("V"), line.Value);
            update.setParam(QStringLiteral("IS_ID"), line.IsId);
            update.execute();
        }
    });
}

std::vector<TRetailFoundReceipt> FindRetailReceipts(fb::Transaction &transaction, const QString &number,
                                                    const QString &code, const QDate &date)
{
    QString sql = QStringLiteral("SELECT R.RC_DATE, DS.DS_CODE, R.RC_NO, R.RC_POS, R.RC_VALUE, R.RC_TRANSD, R.RC_REFDOC "
                                 "FROM RECEIPT R LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                 "WHERE R.RC_NO = :NO AND R.RC_KIND IN (46, 49) AND R.RC_DATE = :DATE");
    // An empty code searches all series. The marker :CODE is then missing from the statement,
    // which is why the parameter is bound under the same condition below.
    if (!code.isEmpty())
        sql += QStringLiteral(" AND DS.DS_CODE = :CODE");
    fb::Query query(&transaction, sql + QStringLiteral(" ORDER BY R.RC_POS, R.RC_ID"));
    query.setParam(QStringLiteral("NO"), number);
    query.setParam(QStringLiteral("DATE"), date);
    if (!code.isEmpty())
        query.setParam(QStringLiteral("CODE"), code);
    query.execute();
    std::vector<TRetailFoundReceipt> found;
    while (query.next()) {
        TRetailFoundReceipt receipt;
        receipt.RcDate = query.asDate(0);
        receipt.DsCode = Text(query, 1);
        receipt.RcNo = Text(query, 2);
        receipt.RcPos = Int(query, 3);
        receipt.RcValue = Number(query, 4);
        // Anything but "T", null included, counts as not transformed.
        receipt.Transformed = Text(query, 5) == QLatin1String("T");
        receipt.RefDoc = Text(query, 6);
        found.push_back(std::move(receipt));
    }
    return found;
}

// Reads header and lines with one joined query, so the receipt's own columns come back on every
// line row. Returns false when no receipt matches.
bool ReadRetailReceiptCopy(fb::Transaction &transaction, const QString &number, const QString &code, qint32 rcPos,
                           const QDate &date, TRetailReceiptCopy &copy)
{
    fb::Query query(&transaction,
                    QStringLiteral("SELECT R.RC_ID, R.RC_POS, R.RC_NO, R.RC_DATE, R.RC_TIME, R.RC_VALUE, R.ACC_ID, "
                                   "R.RC_CARDNO, DS.DS_CODE, DS.DS_DESC, ACC.ACC_NAME, ACC.ACC_AFM, ITS.IS_ID, "
                                   "ITS.IT_BARCODE, IP.IT_DESC2, ITS.IS_QUANT, ITS.IS_VALUE, ITS.IP_ID, ITS.IS_PRICE, "
                                   "ITS.IS_KIND, ITS.VAT_CODE, ITS.VAT_DATA, IP.IP_PRICE, IP.IP_POINT, IP.DP_NO, "
                                   "IP.IT_STICKERPRICE, IP.IT_ID, ITS.IS_ADDONS, IP.ITT_ID, ITS.IS_DISCP, "
                                   "SL.SL_ID, SL.SL_CODE, SL.SL_DESC "
                                   "FROM RECEIPT R LEFT OUTER JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS "
                                   "LEFT OUTER JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID "
                                   "LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                   "LEFT OUTER JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID "
                                   "LEFT OUTER JOIN SELLER SL ON SL.SL_ID = ITS.SL_ID "
                                   "WHERE R.RC_NO = :NO AND R.RC_KIND IN (46, 49) AND R.RC_DATE = :DATE "
                                   "AND DS.DS_CODE = :CODE AND R.RC_POS = :POS ORDER BY ITS.REC_VERSION, ITS.IS_ID"));
    query.setParam(QStringLiteral("NO"), number);
    query.setParam(QStringLiteral("DATE"), date);
    query.setParam(QStringLiteral("CODE"), code);
    query.setParam(QStringLiteral("POS"), rcPos);
    query.execute();
    // Emptied before reading, so a search without a match does not leave the caller with an
    // earlier receipt's contents.
    copy = TRetailReceiptCopy{};
    bool found = false;
    while (query.next()) {
        // The header is the same on each row of a receipt, so it is taken from the first one only.
        if (!found) {
            found = true;
            copy.RcId = Int(query, "RC_ID");
            copy.RcPos = Int(query, "RC_POS");
            copy.RcNo = Text(query, "RC_NO");
            copy.RcDate = query.asDate(query.columnIndex(QStringLiteral("RC_DATE")));
            copy.RcTime = query.asTime(query.columnIndex(QStringLiteral("RC_TIME")));
            copy.RcValue = Number(query, "RC_VALUE");
            copy.AccId = Int(query, "ACC_ID");
            copy.CardNo = Text(query, "RC_CARDNO");
            copy.DsCode = Text(query, "DS_CODE");
            copy.DsDesc = Text(query, "DS_DESC");
            copy.AccName = Text(query, "ACC_NAME");
            copy.AccAfm = Text(query, "ACC_AFM");
        }
        // A receipt without lines still yields one row from the outer join, with a null IS_ID: the
        // header is filled, Lines stays empty and the result is true.
        if (query.isNull(query.columnIndex(QStringLiteral("IS_ID"))))
            continue;
        TRetailReceiptCopy::Line line;
        line.Sale = ReadLine(query);
        line.ItemTypeId = Int(query, "ITT_ID");
        line.DiscountPercent = Number(query, "IS_DISCP");
        line.SellerId = Int(query, "SL_ID");
        line.SellerCode = Text(query, "SL_CODE");
        line.SellerName = Text(query, "SL_DESC");
        copy.Lines.push_back(std::move(line));
    }
    return found;
}

// Looks for the document by a text in its comment. A database error gives the same false as no
// match, and productionId is written only when one is found.
bool FindProductionDocument(fb::Transaction &transaction, qint32 rcPos, const QDate &date, const QString &code,
                            const QString &number, qint32 &productionId)
{
    try {
        fb::Query query(&transaction, QStringLiteral("SELECT R.RC_ID, R.RC_COMMENT FROM RECEIPT R WHERE R.RC_POS = :RC_POS "
                                                     "AND R.RC_DATE = :DATE AND R.RC_KIND = 180 ORDER BY R.RC_ID"));
        query.setParam(QStringLiteral("RC_POS"), rcPos);
        query.setParam(QStringLiteral("DATE"), date);
        query.execute();
        // Code "AB" and number "123" make "AB123", which may stand anywhere in the comment, in the
        // same letter case. With several matches the lowest RC_ID wins.
        const QString mark = code + number;
        while (query.next()) {
            if (Text(query, 1).contains(mark)) {
                productionId = Int(query, 0);
                query.close();
                return true;
            }
        }
    } catch (const fb::DatabaseError &) {
    }
    return false;
}

/*
 * Turns customer order lines into quantities to purchase. Load fills Orders, Items and the private
 * line list from one query; Merge then reduces Items to one row per item, using the valid flags of
 * Orders. When stock counts, LoadReserved and LoadRemain follow in that order, since LoadRemain
 * carries the reserved quantities up to the group parents. ComputeOrderQuantities comes last and
 * fills oQuant, which WriterItems hands to the order writer together with CustomerLines. Items
 * must stay in sort key order throughout, because both merging and netting depend on it.
 */
#include "SmileOrderConversion.h"
#include "SmileSelection.h"

#include <connectors/odbc/OdbcStatement.h>

#include <core/numbers/Rounding.h>

#include <algorithm>

namespace SmileOrderConversionSql {

// Load reads these columns by position, 0 to 19, so a column added or moved here changes the
// indexes there. The trailing space lets the WHERE text follow directly.
const char *const OrderLines =
    "SELECT si.sSupplier,si.sFileId, si.sStandcost, si.sCode, si.sName, si.sRelCode, si.sUnitOM, si.sUnitsRel, "
    "st.sloQuant, si.sUsrTbl1, si.sFeature1, VAT.FpaId, VAT.Fpadata, so.soFileId, so.soDocum, so.soDate, "
    "so.soStatus, st.sloNum, cu.cCode, cu.cName FROM SalesOrders so LEFT OUTER JOIN SlOrdTrans  st ON "
    "so.soFileId = st.soFileId LEFT OUTER JOIN Customer    cu ON so.cFileId  = cu.cFileId LEFT OUTER JOIN "
    "StockItem   si ON st.sFileId  = si.sFileId LEFT OUTER JOIN VAT            ON si.sVATCode = VAT.FpaCode ";

const char *const ReservedLines =
    "SELECT si.sFileId, si.sRelCode, st.sloQuant\nFROM SalesOrders so LEFT OUTER JOIN SlOrdTrans  st ON "
    "so.soFileId = st.soFileId LEFT OUTER JOIN Customer    cu ON so.cFileId  = cu.cFileId LEFT OUTER JOIN "
    "StockItem   si ON st.sFileId  = si.sFileId ";

// The test on si.sFileId also drops rows where the outer join found no stock item, because NULL <>
// 0 is not true in SQL.
const char *const FirstCondition = "WHERE so.soStatus <> '1' AND si.sFileId <> 0 ";

// The supplier OR-group of the chosen suppliers.
TErpCondition SupplierGroup(const QStringList &suppliers, const QString &crossDocking)
{
    TErpCondition group;
    for (const QString &code : suppliers)
        group.Add(QStringLiteral("si.sSupplier =?"), {code});
    if (!crossDocking.isEmpty())
        group.Add(QStringLiteral("si.sSupplier = ?"), {crossDocking});
    return group;
}

// Cuts longer text and pads shorter text, so that joined fields start at fixed positions and keys
// compare field by field.
QString Fixed(const QString &text, int width)
{
    return text.left(width).leftJustified(width, u' ');
}

double FirstNumber(odbc::Connection &connection, const QString &sql, const QVariantList &values)
{
    odbc::Statement statement(connection);
    statement.ExecDirect(sql, values);
    return statement.Next() ? statement.Value(0).toDouble() : 0;
}

} // namespace SmileOrderConversionSql

using namespace SmileOrderConversionSql;

// The lower bound of 1 matters because ComputeOrderQuantities divides by the lot size: 0.3 rounds
// to 0 and gives 1, while 12 stays 12.
double SmileLotSize(double unitsRel)
{
    const double lot = double(qint64(RoundDecimals(0, unitsRel)));
    return lot < 1 ? 1 : lot;
}

// The key has 34 characters: 15 + 3 + 1 + 15. With equal supplier and section, the flag puts "0"
// (member) ahead of "1" (parent) whatever their codes are; ComputeOrderQuantities needs the
// members first.
QString SmileItemSortKey(const QString &supplier, const QString &rayon, bool parent, const QString &code)
{
    return Fixed(supplier, 15) + Fixed(rayon, 3) + (parent ? u'1' : u'0') + Fixed(code, 15);
}

// Takes the first sales order the database returns, in no set order, as the sample for all, and
// uses its greatest line number. Gives 0 when there are no orders.
int SmileOrderLineCap(odbc::Connection &connection)
{
    odbc::Statement first(connection);
    first.ExecDirect(QStringLiteral("SELECT soFileId FROM SalesOrders so "));
    if (!first.Next())
        return 0;
    const int order = first.Value(0).toInt();
    // Ends the first result before the next statement runs on the same connection, as some ODBC
    // drivers allow only one open cursor.
    first.CloseCursor();
    return int(FirstNumber(connection, QStringLiteral("SELECT MAX(st.sloNum) FROM SlOrdTrans st WHERE st.soFileId = ?"),
                           {order}));
}

TSmileOrderConversion::TSmileOrderConversion(odbc::Connection &connection)
    : m_connection(connection)
{
}

// Replaces the result of an earlier load, except LineCap, which only grows. Each database row adds
// one item row and one customer line, and is added to its order's totals or starts a new order.
bool TSmileOrderConversion::Load(const TSmileOrderCriteria &criteria)
{
    Orders.clear();
    Items.clear();
    m_lines.clear();
    TErpCondition where(QString::fromUtf8(FirstCondition));
    where.AddRange(criteria.customerFrom, criteria.customerTo, QStringLiteral("cu.cCode"));
    where.AddDateRange(QStringLiteral("so.soDate"), criteria.toDate, criteria.fromDate);
    where.AddOrGroup(SupplierGroup(criteria.suppliers, criteria.crossDocking));
    // The order writer puts the purchase order code into sloComm, so a null there means that the
    // line has not been ordered yet.
    if (!criteria.reOrder)
        where.Add(QStringLiteral("st.sloComm is null"));
    where.AddSeries(QStringLiteral("soDocum"), criteria.series);

    odbc::Statement lines(m_connection);
    lines.ExecDirect(QString::fromUtf8(OrderLines) + where.Text(), where.Values());
    while (lines.Next()) {
        const int sloNum = lines.Value(17).toInt();
        const int ordId = lines.Value(13).toInt();
        const double quantity = lines.Value(8).toDouble();
        LineCap = std::max(LineCap, sloNum);
        const auto order = std::find_if(Orders.begin(), Orders.end(),
                                        [ordId](const TSmileCustomerOrder &o) { return o.ordId == ordId; });
        if (order != Orders.end()) {
            order->quant += quantity;
            ++order->lines;
        } else {
            TSmileCustomerOrder added;
            added.ordId = ordId;
            added.cCode = lines.Value(18).toString();
            added.cName = lines.Value(19).toString();
            added.ordCode = lines.Value(14).toString();
            added.ordDate = lines.Value(15).toDate();
            added.quant = quantity;
            added.lines = 1;
            added.status = lines.Value(16).toString();
            // Year first makes the text sort by date: 5 March 2024 becomes "240305", followed by
            // the padded customer and order codes.
            added.sortRec = added.ordDate.toString(QStringLiteral("yyMMdd")) + Fixed(added.cCode, 15)
                            + Fixed(added.ordCode, 15);
            Orders << added;
        }
        TSmileOrderItemRow row;
        row.ordId = ordId;
        row.supplier = lines.Value(0).toString();
        row.sFileId = lines.Value(1).toInt();
        row.cost = lines.Value(2).toDouble();
        row.sCode = lines.Value(3).toString();
        row.sDesc = lines.Value(4).toString();
        row.sRelCode = lines.Value(5).toString();
        row.unit = lines.Value(6).toString();
        row.lotSize = SmileLotSize(lines.Value(7).toDouble());
        row.quant = quantity;
        row.sector = lines.Value(9).toInt();
        row.rayon = lines.Value(10).toString();
        row.fpaId = lines.Value(11).toInt();
        row.fpaData = lines.Value(12).toDouble();
        row.parent = row.sRelCode == row.sCode;
        row.sortRec = SmileItemSortKey(row.supplier, row.rayon, row.parent, row.sCode);
        Items << row;
        // Kept apart from Items because Merge loses the order and line numbers, which the writer
        // needs to mark each customer line.
        m_lines << TSmileCustomerLine{ordId, sloNum, row.sFileId, true};
    }
    std::stable_sort(Orders.begin(), Orders.end(),
                     [](const TSmileCustomerOrder &a, const TSmileCustomerOrder &b) { return a.sortRec < b.sortRec; });
    SortRows();
    return !Items.isEmpty();
}

void TSmileOrderConversion::SortRows()
{
    std::stable_sort(Items.begin(), Items.end(),
                     [](const TSmileOrderItemRow &a, const TSmileOrderItemRow &b) { return a.sortRec < b.sortRec; });
}

// Compares each row only with the last one kept, so it relies on the sort having put the rows of
// an item side by side: quantities 3 and 5 become one row of 8. A merged row keeps the ordId of
// its first row alone, so a later change of the selected orders needs a new Load.
void TSmileOrderConversion::Merge()
{
    QList<TSmileOrderItemRow> kept;
    int previous = 0;
    for (const TSmileOrderItemRow &row : std::as_const(Items)) {
        const auto order = std::find_if(Orders.cbegin(), Orders.cend(),
                                        [&row](const TSmileCustomerOrder &o) { return o.ordId == row.ordId; });
        if (order == Orders.cend() || !order->valid)
            continue;
        if (!kept.isEmpty() && row.sFileId == previous) {
            kept.last().quant += row.quant;
            continue;
        }
        kept << row;
        previous = row.sFileId;
    }
    Items = kept;
}

// The pointer leads into Items and holds only until the list is changed. nullptr when no row has
// the code.
TSmileOrderItemRow *TSmileOrderConversion::ItemByCode(const QString &code)
{
    for (TSmileOrderItemRow &row : Items)
        if (row.sCode == code)
            return &row;
    return nullptr;
}

// Needs the merged rows, as the whole reservation goes to the first row found for an item. Without
// reOrder the sloComm test is the reverse of the one in Load: lines that already carry a purchase
// order code are the reserved ones.
void TSmileOrderConversion::LoadReserved(const TSmileOrderCriteria &criteria)
{
    TErpCondition where(QString::fromUtf8(FirstCondition));
    where.AddDateRange(QStringLiteral("so.soDate"), criteria.reservedTo, criteria.reservedFrom);
    where.AddOrGroup(SupplierGroup(criteria.suppliers, QString()));
    if (!criteria.reOrder)
        where.Add(QStringLiteral("st.sloComm is not null"));
    where.AddSeries(QStringLiteral("soDocum"), criteria.series);
    odbc::Statement reserved(m_connection);
    reserved.ExecDirect(QString::fromUtf8(ReservedLines) + where.Text(), where.Values());
    while (reserved.Next()) {
        const int item = reserved.Value(0).toInt();
        const double quantity = reserved.Value(2).toDouble();
        // An item without a row of its own has no lQuant that LoadRemain could carry up, so its
        // quantity goes straight into the group total of its parent, if that is in the run.
        const auto row = std::find_if(Items.begin(), Items.end(),
                                      [item](const TSmileOrderItemRow &r) { return r.sFileId == item; });
        if (row != Items.end())
            row->lQuant += quantity;
        else if (TSmileOrderItemRow *parent = ItemByCode(reserved.Value(1).toString()))
            parent->tlQuant += quantity;
    }
}

// A parent gets the stock of its whole group, every item sharing its sRelCode, while a member gets
// only its own. The group totals are added to, not set, so a second call on the same rows would
// double them.
void TSmileOrderConversion::LoadRemain()
{
    for (TSmileOrderItemRow &row : Items) {
        if (row.parent)
            row.remain = FirstNumber(m_connection,
                                     QStringLiteral("SELECT SUM(ssQty1),SUM(ssQty2) FROM StockHouses sh, StockItem si "
                                                    "WHERE sh.ssNum = 1 AND si.sFileId = sh.sFileId AND "
                                                    "si.sRelCode = ? "),
                                     {row.sRelCode});
        else
            row.remain = FirstNumber(m_connection,
                                     QStringLiteral("SELECT ssQty1,ssQty2 FROM StockHouses sh WHERE sh.ssNum = 1 AND "
                                                    "sh.sFileId = ? "),
                                     {row.sFileId});
    }
    for (int i = 0; i < Items.size(); ++i) {
        TSmileOrderItemRow &row = Items[i];
        if (row.parent) {
            row.tQuant += row.quant;
            row.tlQuant += row.lQuant;
        } else if (TSmileOrderItemRow *parent = ItemByCode(row.sRelCode)) {
            parent->tQuant += row.quant;
            parent->tlQuant += row.lQuant;
        }
    }
}

// Nets each row against stock, the parent on group totals and a member on its own figures.
// Example: a member wants 10 and has 4, so 6 are ordered; the parent itself wants 5 and has 2. The
// group wants 15 and has 6, raised by the member's 6 to 12, which leaves 3 for the parent.
void TSmileOrderConversion::ComputeOrderQuantities(bool remain)
{
    for (int i = 0; i < Items.size(); ++i) {
        TSmileOrderItemRow &row = Items[i];
        if (row.unit != u"02" && remain) {
            // Reservations above the stock count as no stock, not as negative stock: 4 in stock
            // with 6 reserved gives 0, so the need never exceeds the quantity wanted.
            const double available = std::max(0.0, row.remain - (row.parent ? row.tlQuant : row.lQuant));
            const double need = (row.parent ? row.tQuant : row.quant) - available;
            if (need > 0) {
                row.oQuant = need;
                row.oQuant2 = need / row.lotSize;
                // What the member orders is covered for the group as well. The parent would order
                // it again if its stock were not raised before its own turn.
                if (!row.parent)
                    if (TSmileOrderItemRow *parent = ItemByCode(row.sRelCode))
                        parent->remain += need;
            }
        } else {
            row.oQuant = row.quant;
        }
    }
}

// Rows with nothing to order are passed on too: the writer adds no purchase line for them but
// still marks their customer lines.
QList<TSmileOrderItem> TSmileOrderConversion::WriterItems() const
{
    QList<TSmileOrderItem> items;
    for (const TSmileOrderItemRow &row : Items)
        items << TSmileOrderItem{row.supplier, row.sFileId, row.oQuant, row.cost, row.fpaId, row.fpaData};
    return items;
}

// Works on a copy and reads the valid flags at the time of the call, so the answer follows the
// current selection.
QList<TSmileCustomerLine> TSmileOrderConversion::CustomerLines() const
{
    QList<TSmileCustomerLine> lines = m_lines;
    for (TSmileCustomerLine &line : lines) {
        const auto order = std::find_if(Orders.cbegin(), Orders.cend(),
                                        [&line](const TSmileCustomerOrder &o) { return o.ordId == line.soFileId; });
        line.orderSelected = order != Orders.cend() && order->valid;
    }
    return lines;
}

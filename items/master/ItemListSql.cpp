/*
 * Builds the SQL text of the item list and its look-ups from one table of feature columns, which
 * feeds the select columns, the joins and the span handed to callers. ItemListSelectSQL puts marks
 * around the join words of the price join, and ItemListSqlForFilter later finds the same marks to
 * turn that outer join into an inner one. Nothing here runs a statement; marks left in the text
 * are plain SQL comments, so it stays valid with nothing put in their place.
 */
#include "ItemListSql.h"

#include <QStringList>

namespace {

// The aliases must differ from each other and from the other aliases of the list, because all of
// them are joined in one statement. The order here is the order of the joins.
constexpr TItemFeatureColumn FeatureColumns[] = {
    {"IF1_ID", "IF1", "IF1_CODE", "IF1_DESC", 1},
    {"IF2_ID", "IF2", "IF2_CODE", "IF2_DESC", 2},
    {"IF3_ID", "IF3", "IF3_CODE", "IF3_DESC", 3},
    {"IF4_ID", "IF4", "IF4_CODE", "IF4_DESC", 4},
    {"IF9_ID", "IF9", "IF9_CODE", "IF9_DESC", 9},
    {"IF12_ID", "IF12", "IF12_CODE", "IF12_DESC", 12},
    {"IF13_ID", "IF13", "IF13_CODE", "IF13_DESC", 13},
    {"IF14_ID", "IF14", "IF14_CODE", "IF14_DESC", 14},
    {"IF15_ID", "IF15", "IF15_CODE", "IF15_DESC", 14},
    {"IF21_ID", "IF21", "IF21_CODE", "IF21_DESC", 21},
    {"IF22_ID", "IF22", "IF22_CODE", "IF22_DESC", 22},
    {"IF23_ID", "IF23", "IF23_CODE", "IF23_DESC", 23},
    {"IF24_ID", "IF24", "IF24_CODE", "IF24_DESC", 24},
    {"IT_SCALEID", "IFSCALE", "IF_SCALECODE", "IF_SCALEDESC", 11},
};

const QString JoinStart = QStringLiteral("/*p1*/");
const QString JoinEnd = QStringLiteral("/*p2*/");

} // namespace

QString ItemListSelectSQL()
{
    // The price row and the item's category both have a VAT_CODE, so the second is renamed
    // VT_CODE. The rate comes from a scalar subquery, which may yield one row at most: FIRST 1 by
    // VAT_ID holds that even if a code occurs twice.
    QStringList columns{QStringLiteral("IT.*"),
                        QStringLiteral("IP.IT_BARCODE"),
                        QStringLiteral("IP.IP_PRICE"),
                        QStringLiteral("IP.IP_WHPRICE"),
                        QStringLiteral("IP.IP_POINT"),
                        QStringLiteral("IP.VAT_CODE"),
                        QStringLiteral("VT.VAT_CODE AS VT_CODE"),
                        QStringLiteral("(SELECT FIRST 1 VB.VAT_DATA FROM VAT VB WHERE VB.VAT_CODE = IP.VAT_CODE "
                                       "ORDER BY VB.VAT_ID) AS VT_DATA")};
    QStringList joins;
    for (const TItemFeatureColumn &feature : FeatureColumns) {
        const QString alias = QLatin1String(feature.Alias);
        columns.append(alias + QStringLiteral(".IF_CODE AS ") + QLatin1String(feature.CodeName));
        columns.append(alias + QStringLiteral(".IF_DESC AS ") + QLatin1String(feature.DescName));
        // An outer join keeps items whose feature is null. For IF1 it reads LEFT OUTER JOIN
        // ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID.
        joins.append(QStringLiteral("LEFT OUTER JOIN ITEMFEATURE ") + alias + QStringLiteral(" ON ") + alias
                     + QStringLiteral(".IF_ID = IT.") + QLatin1String(feature.Column));
    }
    columns << QStringLiteral("SUPPLIER.ACC_CODE") << QStringLiteral("SUPPLIER.ACC_NAME")
            << QStringLiteral("FACT.ACC_CODE AS FACT_CODE") << QStringLiteral("FACT.ACC_NAME AS FACT_NAME")
            << QStringLiteral("IVR.IVR_CODE") << QStringLiteral("IVR.IVR_DESC") << QStringLiteral("CPV.CPV_DESC");
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
           + QStringLiteral(" FROM ITEM IT ") + JoinStart + QStringLiteral("LEFT OUTER") + JoinEnd
           + QStringLiteral(" JOIN ITEMPRICE IP ON IT.IT_ID = IP.IT_ID AND IP.IP_ID = "
                            "(SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0)) "
                            "LEFT OUTER JOIN VAT VT ON VT.VAT_ID = IT.VAT_ID ")
           + joins.join(QLatin1Char(' '))
           + QStringLiteral(" LEFT OUTER JOIN ACCOUNT SUPPLIER ON SUPPLIER.ACC_ID = IT.ACC_ID"
                            " LEFT OUTER JOIN ACCOUNT FACT ON FACT.ACC_ID = IT.IT_FACTACCID"
                            " LEFT OUTER JOIN ITEMVOLUMERATIO IVR ON IVR.IVR_ID = IT.IVR_ID"
                            " LEFT OUTER JOIN CPVCODES CPV ON CPV.CPV_CODE = IT.CPV_CODE"
                            " /*FLT1*/ ORDER BY /*ORD1*/ ")
           + ItemListOrder();
}

QString ItemListOrder()
{
    return QStringLiteral("IT.IT_CODE, IP.IT_BARCODE, IT.IT_ID");
}

// The span points at the static table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const TItemFeatureColumn> ItemFeatureColumns()
{
    return FeatureColumns;
}

// The filter mark stands before the IF_TBNO test, so a condition put there must end with AND.
// Without one the whole feature table is listed by code.
QString FeatureLookupSQL(const TItemFeatureColumn &feature)
{
    const QString alias = QLatin1String(feature.Alias);
    return QStringLiteral("SELECT ") + alias + QStringLiteral(".IF_ID AS ") + QLatin1String(feature.Column) + QStringLiteral(", ")
           + alias + QStringLiteral(".IF_CODE AS ") + QLatin1String(feature.CodeName) + QStringLiteral(", ") + alias
           + QStringLiteral(".IF_DESC AS ") + QLatin1String(feature.DescName) + QStringLiteral(" FROM ITEMFEATURE ")
           + alias + QStringLiteral(" WHERE /*FLT1*/ ") + alias + QStringLiteral(".IF_TBNO = ")
           + QString::number(feature.Table) + QStringLiteral(" ORDER BY ") + alias + QStringLiteral(".IF_CODE");
}

QString AccountLookupSQL(const QString &alias, const QString &idName, const QString &codeName, const QString &nameName)
{
    return QStringLiteral("SELECT ") + alias + QStringLiteral(".ACC_ID AS ") + idName + QStringLiteral(", ") + alias
           + QStringLiteral(".ACC_CODE AS ") + codeName + QStringLiteral(", ") + alias + QStringLiteral(".ACC_NAME AS ")
           + nameName + QStringLiteral(" FROM ACCOUNT ") + alias + QStringLiteral(" WHERE /*FLT1*/ ") + alias
           + QStringLiteral(".ACC_TYPE = 1 ORDER BY ") + alias + QStringLiteral(".ACC_CODE");
}

// Empty as long as no item has ID -1. It does not name IT_BARCODE, so the price join stays an
// outer join.
QString ItemListNullFilter()
{
    return QStringLiteral("IT.IT_ID=-1");
}

QString ItemListSqlForFilter(const QString &sql, const QString &condition)
{
    if (!condition.contains(QStringLiteral("IT_BARCODE"), Qt::CaseInsensitive))
        return sql;
    const qsizetype start = sql.indexOf(JoinStart);
    const qsizetype end = sql.indexOf(JoinEnd);
    // A missing end mark gives -1, which is below start, so this test covers both marks.
    if (start < 0 || end < start)
        return sql;
    const qsizetype from = start + JoinStart.size();
    QString result = sql;
    result.remove(from, end - from);
    return result;
}

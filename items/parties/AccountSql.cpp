/*
 * Assembles the statements that read and write ACCOUNT from shared column lists, so that reading,
 * inserting and updating stay in step. WrittenColumns feeds all three; the customer columns are
 * always read, but are written only when the caller passes them as extra columns. Select and
 * Update run each listed column through TAccountHiddenFields, which puts the masking into the SQL.
 * Parameters carry the column names, except for the old key, which is OLD_ACC_ID.
 */
#include "AccountSql.h"

#include "AccountHiddenFields.h"

namespace AccountSql {

const QStringList &WrittenColumns()
{
    // A column added here enters the select, the insert and the update together, so callers of the
    // latter two must then bind a parameter of that name. The list is built once and handed out by
    // reference.
    static const QStringList columns = {
        QStringLiteral("ACC_CODE"),      QStringLiteral("ACC_NAME"),      QStringLiteral("ACC_DNAME"),
        QStringLiteral("ACC_TYPE"),      QStringLiteral("ACC_AFM"),       QStringLiteral("ACC_DOY"),
        QStringLiteral("DOY_ID"),        QStringLiteral("ACC_JOB"),       QStringLiteral("ACC_ADDR1"),
        QStringLiteral("ACC_ADDR1NO"),   QStringLiteral("ACC_ADDR2"),     QStringLiteral("ACC_ZIP"),
        QStringLiteral("ACC_AREA"),      QStringLiteral("ACC_CITY"),      QStringLiteral("CN_CODE"),
        QStringLiteral("ACC_ADDR3"),     QStringLiteral("ACC_ADDR4"),     QStringLiteral("ACC_ZIP1"),
        QStringLiteral("ACC_AREA1"),     QStringLiteral("ACC_PHONE1"),    QStringLiteral("ACC_PHONE2"),
        QStringLiteral("ACC_MOBILE"),    QStringLiteral("ACC_FAX"),       QStringLiteral("ACC_EMAIL"),
        QStringLiteral("ACC_URL"),       QStringLiteral("AF1_ID"),        QStringLiteral("AF2_ID"),
        QStringLiteral("AF3_ID"),        QStringLiteral("AF4_ID"),        QStringLiteral("AF5_ID"),
        QStringLiteral("AF6_ID"),        QStringLiteral("AF7_ID"),        QStringLiteral("AF8_ID"),
        QStringLiteral("ACC_VATFLAG"),   QStringLiteral("ACC_PRICEID"),   QStringLiteral("ACC_DISCP"),
        QStringLiteral("ACC_GLCODE"),    QStringLiteral("ACC_COMMENTS"),  QStringLiteral("PA_ID"),
        QStringLiteral("ACC_BRANCHNO"),  QStringLiteral("ACC_AAHT"),      QStringLiteral("ACC_LATITUDE"),
        QStringLiteral("ACC_LONGITUDE"), QStringLiteral("ACC_MAP"),       QStringLiteral("ACC_HIDEFIELDS"),
        QStringLiteral("ACC_OBLIGED"),
    };
    return columns;
}

const QStringList &CustomerColumns()
{
    static const QStringList columns = {QStringLiteral("ACC_VEHICLE"), QStringLiteral("SL_ID"), QStringLiteral("DLV_ID"),
                                        QStringLiteral("ACC_FLOOR")};
    return columns;
}

namespace {

const QStringList &AccountColumns()
{
    // The lambda runs on the first call only; later calls return the same combined list.
    static const QStringList columns = [] {
        QStringList all = {QStringLiteral("ACC_ID")};
        all += WrittenColumns();
        all += CustomerColumns();
        all += {QStringLiteral("ESHOP_ID"), QStringLiteral("REC_VERSION")};
        return all;
    }();
    return columns;
}

} // namespace

QString Select(const TAccountHiddenFields &hidden, const QString &extraItems, const QString &extraJoins)
{
    QStringList items;
    // ESHOP_ID is skipped although AccountColumns lists it; a caller can still bring it in through
    // extraItems.
    for (const QString &column : AccountColumns())
        if (column != u"ESHOP_ID")
            items.append(hidden.SelectItem(QStringLiteral("ACC.") + column, column, QStringLiteral("ACC")));
    QString joins;
    // Each pass adds one feature under its own alias. For n = 3 it selects AF3.AF_CODE AS AF3_CODE
    // and joins ACCOUNTFEATURE AF3 on AF3.AF_ID = ACC.AF3_ID. The LEFT JOIN keeps accounts that
    // have no such feature.
    for (int n = 1; n <= 8; ++n) {
        const QString alias = QStringLiteral("AF") + QString::number(n);
        items.append(hidden.SelectItem(alias + QStringLiteral(".AF_CODE"), alias + QStringLiteral("_CODE"), QStringLiteral("ACC")));
        items.append(hidden.SelectItem(alias + QStringLiteral(".AF_DESC"), alias + QStringLiteral("_DESC"), QStringLiteral("ACC")));
        joins += QStringLiteral(" LEFT JOIN ACCOUNTFEATURE ") + alias + QStringLiteral(" ON ") + alias +
                 QStringLiteral(".AF_ID = ACC.") + alias + QStringLiteral("_ID");
    }
    items.append(QStringLiteral("CN.CN_NAME, DY.DOY_CODE, DY.DOY_NAME"));
    // The list is joined with commas afterwards, so extraItems must not start or end with one;
    // when empty it is left out, as it would leave a stray comma.
    if (!extraItems.isEmpty())
        items.append(extraItems);
    // extraJoins is appended as it is and needs a leading space. The markers are SQL comments, so
    // the statement also runs with them untouched. Text put at FLT1 has to bring its own WHERE,
    // and text put at ORD1 must end with a comma, because ACC.ACC_CODE follows it.
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ACCOUNT ACC") + joins +
           QStringLiteral(" LEFT JOIN COUNTRY CN ON CN.CN_CODE = ACC.CN_CODE LEFT JOIN DOY DY ON DY.DOY_ID = ACC.DOY_ID") +
           extraJoins + QStringLiteral(" /*FLT1*/ ORDER BY /*ORD1*/ ACC.ACC_CODE");
}

QString Insert(const QStringList &extraColumns)
{
    // One list produces both the column names and the parameters, so their order cannot drift
    // apart: "(ACC_ID, ACC_CODE, ...)" pairs with "(:ACC_ID, :ACC_CODE, ...)". A new row starts
    // with REC_VERSION 0. extraColumns must not repeat a written column, since an insert may name
    // each column once.
    const QStringList columns = QStringList{QStringLiteral("ACC_ID")} + WrittenColumns() + extraColumns;
    return QStringLiteral("INSERT INTO ACCOUNT (") + columns.join(QStringLiteral(", ")) + QStringLiteral(", REC_VERSION) VALUES (:") +
           columns.join(QStringLiteral(", :")) + QStringLiteral(", 0)");
}

QString Update(const TAccountHiddenFields &hidden, const QStringList &extraColumns)
{
    QStringList items;
    // WrittenColumns has no ACC_ID, so the key is used only to find the row, through OLD_ACC_ID.
    for (const QString &column : WrittenColumns() + extraColumns)
        items.append(hidden.UpdateItem(column));
    return QStringLiteral("UPDATE ACCOUNT SET ") + items.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ACC_ID = :OLD_ACC_ID");
}

QString Delete()
{
    return QStringLiteral("DELETE FROM ACCOUNT WHERE ACC_ID = :OLD_ACC_ID");
}

QString Statement()
{
    // ReadAccountStatement runs this text and reads its columns by name, so DOC and DK_TYPE must
    // keep their names. LEFT JOINs keep statement rows that have no document. COALESCE is needed
    // in DOC because concatenating a Null makes the whole text Null; a row without series and
    // number gets an empty text instead.
    return QStringLiteral(
        "SELECT ST.*, DS.DS_CODE, DS.DS_DESC, DK.DK_TYPE, A.ACC_CODE, A.ACC_NAME, "
        "COALESCE(DS.DS_CODE, '') || COALESCE(R.RC_NO, '') AS DOC "
        "FROM ACCOUNTSTATEMENT(:ACC_ID, :FDATE, :LDATE, :FLAG) ST "
        "LEFT JOIN RECEIPT R ON R.RC_POS = ST.RC_POS AND R.RC_ID = ST.RC_ID "
        "LEFT JOIN ACCOUNT A ON A.ACC_ID = ST.ACC_ID "
        "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
        "LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID");
}

} // namespace AccountSql

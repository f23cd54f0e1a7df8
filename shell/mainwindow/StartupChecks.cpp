/*
 * Runs SELECT queries on the main database at start-up and turns what they find into warning
 * boxes, and answers two small questions about a database path and a table name. The checks share
 * DataMod's transaction, so DataMod must exist before they run. The fiscal-year rule works on a
 * plain list, apart from the query that fills it.
 */
#include "StartupChecks.h"

#include <core/data/displayformat.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

namespace {

QString translate(const char *text)
{
    return QCoreApplication::translate("TParentForm", text);
}

// One row is enough: the checks select the faulty rows, so an empty result means nothing to
// report.
bool returnsRow(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    return query.next();
}

// The IS NULL tests are needed beside the <> tests: a comparison with NULL is not true in SQL, so
// a department without a price, item or VAT row would otherwise go unreported.
const QString DepartmentCheck = QStringLiteral(
    "SELECT D.*,VAT.VAT_CODE,IP.VAT_CODE,IT.VAT_ID FROM DEPARTMENT D LEFT OUTER JOIN VAT ON D.VAT_ID = VAT.VAT_ID "
    "LEFT OUTER JOIN ITEMPRICE IP ON IP.IT_BARCODE = D.DP_CODE LEFT OUTER JOIN ITEM IT ON IP.IT_ID = IT.IT_ID "
    "WHERE IT.VAT_ID IS NULL OR IP.VAT_CODE IS NULL OR VAT.VAT_ID IS NULL OR VAT.VAT_ID <> IT.VAT_ID OR "
    "VAT.VAT_CODE <> IP.VAT_CODE ");
const QString DefaultVatCheck = QStringLiteral(
    "select vat_id, dep_defvat, count(*) from department where dep_defvat = 'T' group by vat_id, dep_defvat "
    "having count(*) > 1 ");

} // namespace

QString FiscalYearSequenceWarning(const QList<TFiscalYearSpan> &years)
{
    QDate previousEnd;
    bool first = true;
    for (const TFiscalYearSpan &year : years) {
        // After a year ending 31/12/2022 only 1/1/2023 is accepted; a start on 2/1/2023 gives the
        // warning with 31/12/2022.
        if (!first && year.Date1 != previousEnd.addDays(1))
            return translate("Ο πίνακας των χρήσεων (έτη) χρειάζεται έλεγχο\r\nΑσυνεχείς χρήσεις ") + DateToStr(previousEnd);
        if (year.Date1 > year.Date2)
            return translate("Ο πίνακας των χρήσεων (έτη) χρειάζεται έλεγχο\r\nΛανθασμένη ημερομηνία λήξης ")
                + DateToStr(year.Date2);
        previousEnd = year.Date2;
        first = false;
    }
    return {};
}

void ShowConsistencyWarnings(int fiscalYearId)
{
    if (returnsRow(DepartmentCheck) || returnsRow(DefaultVatCheck))
        ShowMessageKind(translate("Ο πίνακας τμημάτων χρειάζεται έλεγχο\r\n(Βοηθητικά/Παράμετροι/Αποθήκη/Τμήματα)"),
                        QString(), MessageIcon::Warning);
    if (fiscalYearId == 0)
        ShowMessageKind(translate("Προσοχή: Δεν έχει δημιουργηθεί χρήση για την ημερομηνία εισόδου"), QString(), MessageIcon::Warning);
    QList<TFiscalYearSpan> years;
    // The order matters, as FiscalYearSequenceWarning compares neighbours only.
    fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT FY_DATE1,FY_DATE2 FROM FISCALYEAR ORDER BY FY_DATE1"));
    query.execute();
    while (query.next())
        years.append({query.asDate(0), query.asDate(1)});
    const QString warning = FiscalYearSequenceWarning(years);
    if (!warning.isEmpty())
        ShowMessageKind(warning, QString(), MessageIcon::Warning);
}

bool IsDatabasePathLocal(const QString &path, const QStringList &addresses)
{
    const qsizetype colon = path.indexOf(u':');
    if (colon < 0)
        return true;
    // In C:/data the colon is at 1, a drive letter; a leading colon, at 0, is not local.
    if (colon < 2)
        return colon == 1;
    QString host = path.left(colon);
    // From server/3050:/db the host is server.
    const qsizetype port = host.indexOf(u'/');
    if (port >= 0)
        host = host.left(port);
    return host.toUpper() == u"LOCALHOST" || addresses.contains(host);
}

bool DatabaseTableExists(const QString &table)
{
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    query.setParam(QStringLiteral("NAME"), table);
    query.execute();
    return query.next();
}

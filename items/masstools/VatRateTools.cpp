/*
 * Carries a change of VAT rates through the VAT table, the price rows and the document lines, and
 * moves items from one VAT category to another. Both long runs read their rows into memory, match
 * each row to a category of the caller's list by VAT code, write through one reused update and
 * commit at the end. They work from the rates in that list, not from the VAT table at that moment,
 * so its contents decide the result. The item move is separate: a condition and a search statement
 * find the items, and ChangeItemsVat updates them by code.
 */
#include "VatRateTools.h"

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>
#include <core/text/sqlconditions.h>

namespace vatratetools {

// Must be called from inside a catch block: the bare throw passes on the exception being handled,
// and without one it would end the program.
void RollBackAndRethrow(fb::Transaction &transaction)
{
    if (transaction.isActive())
        transaction.rollback();
    throw;
}

// Compares only the first character of the codes, so "1" and "1A" count as the same category. With
// last set the search runs on to the final match, otherwise it stops at the first. The result
// points into the given list and is valid only as long as that list is unchanged; an empty code or
// no match gives nullptr.
const TVatCategory *CategoryOf(const QList<TVatCategory> &categories, const QString &vatCode, bool last)
{
    const QString code = vatCode.left(1);
    if (code.isEmpty())
        return nullptr;
    const TVatCategory *found = nullptr;
    for (const TVatCategory &category : categories) {
        if (category.Code.left(1) != code)
            continue;
        found = &category;
        if (!last)
            break;
    }
    return found;
}

} // namespace vatratetools

QList<TVatCategory> ShownVatCategories(fb::Transaction &transaction)
{
    // The columns are read by position below, so their order must match the fields of
    // TVatCategory.
    fb::Query query(&transaction,
                    QStringLiteral("SELECT FIRST 8 VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2 FROM VAT ORDER BY VAT_ID"));
    query.execute();
    QList<TVatCategory> categories;
    while (query.next())
        categories.append({int(query.asInt64(0)), query.asString(1).trimmed(), query.asDouble(2), query.asDouble(3)});
    return categories;
}

// Exact comparison works because 4, 5.5, 8 and 11 have exact binary values. No new rate is itself
// an old one, so a rate that was already raised stays as it is.
double NewVatRate(double rate)
{
    if (rate == 4)
        return 5;
    if (rate == 5.5)
        return 6.5;
    if (rate == 8)
        return 9;
    if (rate == 11)
        return 13;
    return rate;
}

bool VatRatesToRaise(const QList<TVatCategory> &categories)
{
    for (const TVatCategory &category : categories)
        if (NewVatRate(category.Rate) != category.Rate)
            return true;
    return false;
}

int ReUpdateLineVatRates(fb::Transaction &transaction, const QList<TVatCategory> &categories, const QDate &from,
                         const QDate &to, const TVatProgress &progress)
{
    using namespace vatratetools;
    if (!transaction.isActive())
        transaction.start();
    int written = 0;
    try {
        struct TLine
        {
            qint64 Id;
            QString Code;
            int Flag;
        };
        // The lines are collected first and the reading query is closed by its block before the
        // updates of the same table begin.
        QList<TLine> lines;
        {
            fb::Query read(&transaction,
                           QStringLiteral("SELECT I.IS_ID, I.VAT_CODE, I.VAT_DATA, C.ACC_VATFLAG FROM ITEMSALE I "
                                          "JOIN ACCOUNT C ON C.ACC_ID = I.ACC_ID "
                                          "WHERE I.IS_DATE >= :DATE1 AND I.IS_DATE <= :DATE2"));
            read.setParam(QStringLiteral("DATE1"), from);
            read.setParam(QStringLiteral("DATE2"), to);
            read.execute();
            while (read.next())
                lines.append({read.asInt64(0), read.asString(1).trimmed(), int(read.asInt64(3))});
        }
        fb::Query update(&transaction, QStringLiteral("UPDATE ITEMSALE I SET VAT_DATA = :VATDATA WHERE I.IS_ID = :IS_ID"));
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const TLine &line = lines[n];
            // -1 marks a line to be left alone: no matching category, or an account flag other
            // than 1 and 2. A rate of 0 is a real rate and is written.
            double rate = -1;
            if (const TVatCategory *category = CategoryOf(categories, line.Code, true)) {
                if (line.Flag == 1)
                    rate = category->Rate;
                else if (line.Flag == 2)
                    rate = category->Rate2;
            }
            if (rate >= 0) {
                // This inner catch keeps one refused update from reaching the outer one, which
                // would roll back the whole run. The line is then missing from the returned count
                // but still moves the progress.
                try {
                    update.setParam(QStringLiteral("VATDATA"), rate);
                    update.setParam(QStringLiteral("IS_ID"), line.Id);
                    update.execute();
                    ++written;
                } catch (const std::exception &) {
                    // A line that cannot be written keeps its rate; the run goes on.
                }
            }
            if (progress)
                progress(int(n + 1), int(lines.size()));
        }
        transaction.commit();
    } catch (...) {
        RollBackAndRethrow(transaction);
    }
    // Runs only after a successful commit and outside the try, so a failure here leaves the new
    // line rates in place.
    SetAppInfoValue(QStringLiteral("VATDATASTOREDONITEMSALE"), QStringLiteral("T"));
    return written;
}

// The order of the statements does not matter, because no rate set by one is looked for by another
// on the same column. VAT_DATA and VAT_DATA2 are raised separately, each by its own value.
void ApplyNewVatRates(fb::Transaction &transaction)
{
    for (const char *sql : {"UPDATE VAT SET VAT_DATA =6.5 WHERE VAT_DATA =5.5", "UPDATE VAT SET VAT_DATA =13 WHERE VAT_DATA =11",
                            "UPDATE VAT SET VAT_DATA =5 WHERE VAT_DATA =4", "UPDATE VAT SET VAT_DATA =9 WHERE VAT_DATA =8",
                            "UPDATE VAT SET VAT_DATA2=5 WHERE VAT_DATA2=4", "UPDATE VAT SET VAT_DATA2=9 WHERE VAT_DATA2=8",
                            "UPDATE VAT SET VAT_DATA2=6.5 WHERE VAT_DATA2=5.5",
                            "UPDATE VAT SET VAT_DATA2=13 WHERE VAT_DATA2=11"}) {
        fb::Query query(&transaction, QString::fromLatin1(sql));
        query.execute();
    }
}

// The categories must hold the rates from before the raise. A list read again afterwards finds
// nothing to change, while a second run with the old list would raise the prices twice.
int RepriceForNewVatRates(fb::Transaction &transaction, const QList<TVatCategory> &categories, int currencyDecimals,
                          const TVatProgress &progress)
{
    using namespace vatratetools;
    if (!transaction.isActive())
        transaction.start();
    int written = 0;
    try {
        struct TRow
        {
            qint64 Id;
            double Price;
            QString Code;
        };
        QList<TRow> rows;
        {
            fb::Query read(&transaction, QStringLiteral("SELECT IP.IP_ID, IP.IP_PRICE, V.VAT_DATA, V.VAT_CODE "
                                                        "FROM ITEMPRICE IP JOIN VAT V ON V.VAT_CODE = IP.VAT_CODE"));
            read.execute();
            while (read.next())
                rows.append({read.asInt64(0), read.asDouble(1), read.asString(3).trimmed()});
        }
        fb::Query update(&transaction,
                         QStringLiteral("UPDATE ITEMPRICE IP SET IP.IP_PRICE = :IP_PRICE WHERE IP.IP_ID = :IP_ID"));
        for (qsizetype n = 0; n < rows.size(); ++n) {
            const TRow &row = rows[n];
            const TVatCategory *category = CategoryOf(categories, row.Code, false);
            // Without a category both rates are 0, hence equal, and the price is left alone. Only
            // the normal rate counts for prices; Rate2 is not used.
            const double oldRate = category ? category->Rate : 0;
            const double newRate = category ? NewVatRate(category->Rate) : 0;
            if (oldRate != newRate) {
                // Dividing by the old factor gives the net price, multiplying by the new one the
                // new gross price: 10.55 at 5.5 % is 10 net and becomes 10.65 at 6.5 %.
                update.setParam(QStringLiteral("IP_PRICE"),
                                RoundDecimals(currencyDecimals, row.Price * (1 + newRate / 100) / (1 + oldRate / 100)));
                update.setParam(QStringLiteral("IP_ID"), row.Id);
                update.execute();
                ++written;
            }
            if (progress)
                progress(int(n + 1), int(rows.size()));
        }
        // Shares the transaction with the price updates, so prices and rates become visible to
        // others together.
        ApplyNewVatRates(transaction);
        transaction.commit();
    } catch (...) {
        RollBackAndRethrow(transaction);
    }
    return written;
}

// The aliases IT, IP, DP, VAT and IF1 to IF4 are those of VatChangeSearchSql, so the two must be
// changed together. A department id of 5 adds "5=DP.DP_ID".
QString VatChangeCondition(const TVatChangeFilter &filter)
{
    QString condition;
    AddRangeCondition(condition, filter.Code1, filter.Code2, QStringLiteral("IT.IT_CODE"));
    AddRangeCondition(condition, filter.Barcode1, filter.Barcode2, QStringLiteral("IP.IT_BARCODE"));
    AddRangeCondition(condition, filter.Description, QString(), QStringLiteral("IT.IT_DESC"));
    if (filter.DepartmentId)
        AddCondition(condition, QString::number(*filter.DepartmentId) + QStringLiteral("=DP.DP_ID"));
    if (filter.VatId)
        AddCondition(condition, QString::number(*filter.VatId) + QStringLiteral("=VAT.VAT_ID"));
    // FeatureIds counts from 0 and the aliases from 1: FeatureIds[2] is compared with IF3.IF_ID.
    for (int n = 0; n < 4; ++n)
        if (filter.FeatureIds[n])
            AddCondition(condition,
                         SqlQuoted(QString::number(*filter.FeatureIds[n])) + QStringLiteral("=IF%1.IF_ID").arg(n + 1));
    return condition;
}

// The outer joins keep items that have no department, VAT category or feature, but the inner join
// on ITEMPRICE drops items without price rows. An item with three price rows comes back three
// times.
QString VatChangeSearchSql()
{
    return QStringLiteral(
        "SELECT IP.IT_BARCODE, IT.IT_DESC, IT.IT_CODE, VAT.VAT_CODE, IT.DP_NO, IF1.IF_DESC AS IF_DESC1, "
        "IF2.IF_DESC AS IF_DESC2, IF3.IF_DESC AS IF_DESC3, IF4.IF_DESC AS IF_DESC4 FROM ITEM IT "
        "LEFT OUTER JOIN DEPARTMENT DP ON IT.DP_NO = DP.DP_NO LEFT OUTER JOIN VAT ON IT.VAT_ID = VAT.VAT_ID "
        "LEFT OUTER JOIN ITEMFEATURE IF1 ON IT.IF1_ID = IF1.IF_ID LEFT OUTER JOIN ITEMFEATURE IF2 ON IT.IF2_ID = IF2.IF_ID "
        "LEFT OUTER JOIN ITEMFEATURE IF3 ON IT.IF3_ID = IF3.IF_ID LEFT OUTER JOIN ITEMFEATURE IF4 ON IT.IF4_ID = IF4.IF_ID "
        "JOIN ITEMPRICE IP ON IP.IT_ID = IT.IT_ID /*FLT1*/ /*ORD1*/");
}

// A code that is given twice just gets the same value again, and a code without an item updates
// nothing and raises no error. Price rows are not touched.
void ChangeItemsVat(fb::Transaction &transaction, const QStringList &itemCodes, int vatId)
{
    if (!transaction.isActive())
        transaction.start();
    try {
        fb::Query update(&transaction, QStringLiteral("UPDATE ITEM SET VAT_ID=:VATID WHERE IT_CODE=:CODE"));
        for (const QString &code : itemCodes) {
            update.setParam(QStringLiteral("VATID"), vatId);
            update.setParam(QStringLiteral("CODE"), code);
            update.execute();
        }
        // Retaining keeps the transaction usable after the commit; changes pending from before the
        // call are committed too.
        transaction.commitRetaining();
    } catch (...) {
        if (transaction.isActive())
            transaction.rollbackRetaining();
        throw;
    }
}

/*
 * Reads an account's yearly balance, its running statement and the fiscal periods, and maps a
 * document type to the window that shows it. The readers work in the caller's transaction and
 * return plain values, with defaults when no row comes back. A statement row carries its document
 * key and type, which StatementDocForm and DocumentRecordCondition can turn into a window class, a
 * right id and a condition to open it on.
 */
#include "AccountFinance.h"

#include "AccountSql.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

TAccountFinance ReadAccountFinance(fb::Transaction &transaction, int accId, int fyId)
{
    TAccountFinance finance;
    // The values are read by position below, so the order of this select list and the indexes 0 to
    // 6 must change together. Without a row the figures stay 0.
    fb::Query query(&transaction, QStringLiteral("SELECT ACC_DEBIT0, ACC_CREDIT0, ACC_DEBIT, ACC_CREDIT, ACC_DEBREMAIN, "
                                                 "ACC_CREDREMAIN, ACC_TZIROS FROM ACCOUNTFIN(:ACC_ID, :FY_ID)"));
    query.setParam(QStringLiteral("ACC_ID"), accId);
    query.setParam(QStringLiteral("FY_ID"), fyId);
    query.execute();
    if (query.next()) {
        finance.Debit0 = query.asDouble(0);
        finance.Credit0 = query.asDouble(1);
        finance.Debit = query.asDouble(2);
        finance.Credit = query.asDouble(3);
        finance.DebRemain = query.asDouble(4);
        finance.CredRemain = query.asDouble(5);
        finance.Turnover = query.asDouble(6);
    }
    return finance;
}

QList<TStatementRow> ReadAccountStatement(fb::Transaction &transaction, int accId, const QDate &first,
                                          const QDate &last, int flag)
{
    QList<TStatementRow> rows;
    fb::Query query(&transaction, AccountSql::Statement());
    query.setParam(QStringLiteral("ACC_ID"), accId);
    query.setParam(QStringLiteral("FDATE"), first);
    query.setParam(QStringLiteral("LDATE"), last);
    query.setParam(QStringLiteral("FLAG"), flag);
    query.execute();
    // Columns are read by name here because the statement selects ST.*, whose order is set by the
    // database procedure. DkType stays a QVariant so that a Null from the LEFT JOINs remains
    // distinguishable from a number; StatementDocForm tests for it.
    while (query.next()) {
        TStatementRow row;
        row.RcPos = query.value(QStringLiteral("RC_POS"));
        row.RcId = query.value(QStringLiteral("RC_ID"));
        row.Date = query.value(QStringLiteral("RC_DATE")).toDate();
        row.Kind = query.value(QStringLiteral("RC_KIND")).toInt();
        row.Doc = query.value(QStringLiteral("DOC")).toString();
        row.Desc = query.value(QStringLiteral("RC_DESC")).toString();
        row.DkType = query.value(QStringLiteral("DK_TYPE"));
        row.Debit = query.value(QStringLiteral("ACC_DEBIT")).toDouble();
        row.Credit = query.value(QStringLiteral("ACC_CREDIT")).toDouble();
        row.Remain = query.value(QStringLiteral("ACC_PREMAIN")).toDouble();
        rows.append(row);
    }
    return rows;
}

// Null and unlisted types both give an empty ClassName and RightId 0, so callers should test the
// class name before opening a window.
TStatementDocForm StatementDocForm(const QVariant &dkType)
{
    if (dkType.isNull())
        return {};
    switch (dkType.toInt()) {
    case 1:
        return {QStringLiteral("TPurchaseDocForm"), 50001};
    case 2:
        return {QStringLiteral("TSalesDocForm"), 40001};
    case 3:
        return {QStringLiteral("TReceiptSupplierForm"), 50003};
    case 4:
        return {QStringLiteral("TReceiptCustomerForm"), 40003};
    default:
        return {};
    }
}

QString DocumentRecordCondition(int pos, int id)
{
    // Each arg call fills the lowest remaining marker, so pos must come first: pos 3 and id 120
    // give "DOC.RC_POS = 3 AND DOC.RC_ID = 120". The alias DOC has to exist in the query that
    // receives this text.
    return QStringLiteral("DOC.RC_POS = %1 AND DOC.RC_ID = %2").arg(pos).arg(id);
}

int MaxPeriodNo(fb::Transaction &transaction, int fpType)
{
    // MAX over no rows is Null, which toInt turns into 0.
    return fb::SelectValue(transaction, QStringLiteral("SELECT MAX(FP_NO) AS MaxFpNo FROM FISCALPERIOD WHERE FP_TYPE = :FP_TYPE"),
                           {{QStringLiteral("FP_TYPE"), fpType}})
        .toInt();
}

TPeriodRange FindPeriod(fb::Transaction &transaction, int fpNo, int fpType, const QDate &yearFirst,
                        const QDate &yearLast)
{
    TPeriodRange period;
    // Both ends must lie within the year: for a year from 1 January to 31 December, a period from
    // 15 December to 14 January is rejected by its end date. The descending order matters because
    // only the first row is read, so the latest start wins when several periods share a number.
    fb::Query query(&transaction, QStringLiteral("SELECT FP_ID, FP_DATE1, FP_DATE2, FP_NAME FROM FISCALPERIOD "
                                                 "WHERE FP_NO = :FP_NO AND FP_TYPE = :FP_TYPE AND FP_DATE1 >= :DATE1 "
                                                 "AND FP_DATE2 <= :DATE2 ORDER BY FP_DATE1 DESC"));
    query.setParam(QStringLiteral("FP_NO"), fpNo);
    query.setParam(QStringLiteral("FP_TYPE"), fpType);
    query.setParam(QStringLiteral("DATE1"), yearFirst);
    query.setParam(QStringLiteral("DATE2"), yearLast);
    query.execute();
    if (query.next()) {
        period.Found = true;
        period.FpId = static_cast<int>(query.asInt64(0));
        period.First = query.asDate(1);
        period.Last = query.asDate(2);
        period.Name = query.asString(3);
    }
    return period;
}

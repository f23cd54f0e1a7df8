/*
 * Supplies two report windows over the same receipts, one grouped by day and one plain, and the
 * helpers that insert the rows they print. A test commits rows with AddCashDesk and AddReceipt,
 * calls SetPeriod and then runs the report. The dates wait in the one-row ReportPrmFDS until
 * SetPrmValues turns them into a range on R.RC_DATE. The insert helpers write through the global
 * DataMod, which must exist by then.
 */
#pragma once

#include <reports/forms/PrintBaseForm.h>
#include <reports/forms/PrintForm.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>

#include <QDate>

#include <functional>

// The sales report of the worked example, as a report window over RECEIPT: the
// days of a period with their cash desk and value, grouped by day.
inline const QString SalesReportSql = QStringLiteral(
    "SELECT R.*, CA.CA_DESC, R.RC_VALUE*DK.DK_ST_OVF AS TOT_VALUE\n"
    "FROM RECEIPT R JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
    "WHERE /*FLT1*/ DK.DK_TYPE = 2\n"
    "/*GRP1*/\n"
    "/*ORD1*/\n"
    "/*\nGROUP:RC_DATE,'Σύνολο ημέρας',T,T,F\nORDER:RC_DATE,\nORDER:RC_TIME,\n*/");

inline constexpr int SalesReportType = 42004;

// The one-row parameter data set of both report windows: the two dates of the period.
inline void PrepareDateParameters(TFIBDataSet &parameters)
{
    // Both dates start as NULL, cast to DATE so that the columns have a date type before SetPeriod
    // fills them.
    parameters.SetSelectSQL(QStringLiteral(
        "SELECT D, CAST(NULL AS DATE) AS DATE1, CAST(NULL AS DATE) AS DATE2 FROM DUAL"));
    // Assigns D to itself: the row counts as editable while the dates stay in the data set.
    parameters.SetModifySQL(QStringLiteral("UPDATE DUAL SET D=D WHERE D=:OLD_D"));
}

class TFixtureSalesReport final : public T_PrintForm
{
public:
    TFixtureSalesReport()
    {
        setWindowTitle(QStringLiteral("Πωλήσεις ανά ημερομηνία"));
        setProperty("Tag", SalesReportType);
        PrepareDateParameters(*ReportPrmFDS);
        ReportFDS->SetSelectSQL(SalesReportSql);
        ReportFDS->AddField(QStringLiteral("RC_ID"), ftInteger).SetVisible(false);
        ReportFDS->AddField(QStringLiteral("RC_DATE"), ftDate).SetDisplayLabel(QStringLiteral("Ημερομηνία"));
        ReportFDS->AddField(QStringLiteral("RC_TIME"), ftTime).SetDisplayLabel(QStringLiteral("Ώρα"));
        ReportFDS->AddField(QStringLiteral("CA_DESC"), ftString, 19).SetDisplayLabel(QStringLiteral("Ταμείο"));
        TField &value = ReportFDS->AddField(QStringLiteral("TOT_VALUE"), ftBCD, 3);
        value.SetDisplayLabel(QStringLiteral("Αξία"));
        // Differs from the column in SalesReportSql: it sums and also multiplies by DK.DK_CANC_F,
        // so a change to one expression must be weighed for the other.
        value.SetOrigin(QStringLiteral("SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS TOT_VALUE"));
        ReportFDS->AddField(QStringLiteral("RC_NO"), ftString, 9).SetVisible(false);
    }

    void SetPeriod(const QDate &from, const QDate &to)
    {
        ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).SetValue(from);
        ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).SetValue(to);
    }

    // May stay empty; PrepareReportData tests it first, because calling an empty std::function
    // throws.
    std::function<void()> Preparing;
    // Counts the AfterReport calls, so a test can tell whether and how often a run got that far.
    int AfterReports = 0;

protected:
    void SetPrmValues() override
    {
        AddPrmDateRange(QStringLiteral("R.RC_DATE"), ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate(),
                        ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate());
        SubTitle = QStringLiteral("Χρονική Περίοδος: ") + PrmCondition;
    }
    void PrepareReportData() override
    {
        if (Preparing)
            Preparing();
    }
    void AfterReport() override { ++AfterReports; }
};

// The same receipts in a simple report: the window's own columns, sorted as the user picks.
class TFixtureReceiptList final : public T_PrintBaseForm
{
public:
    // The statement must give RECEIPT the alias R, since the date range is put on R.RC_DATE.
    explicit TFixtureReceiptList(const QString &sql)
    {
        setWindowTitle(QStringLiteral("Παραστατικά"));
        PrepareDateParameters(*ReportPrmFDS);
        ReportFDS->SetSelectSQL(sql);
        ReportFDS->AddField(QStringLiteral("RC_ID"), ftInteger).SetTag(0x20);
        TField &date = ReportFDS->AddField(QStringLiteral("RC_DATE"), ftDate);
        date.SetDisplayLabel(QStringLiteral("Ημερομηνία"));
        date.SetOrigin(QStringLiteral("R.RC_DATE"));
        ReportFDS->AddField(QStringLiteral("RC_NO"), ftString, 9).SetDisplayLabel(QStringLiteral("Αριθμός"));
        ReportFDS->AddField(QStringLiteral("RC_VALUE"), ftBCD, 3).SetTag(0x08);
    }

    void SetPeriod(const QDate &from, const QDate &to)
    {
        ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).SetValue(from);
        ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).SetValue(to);
    }

    // One entry per PrepareReportData call: the select statement as it stood at that moment of the
    // run.
    QStringList RunTexts;

protected:
    void SetPrmValues() override
    {
        AddPrmDateRange(QStringLiteral("R.RC_DATE"), ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate(),
                        ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate());
    }
    void PrepareReportData() override { RunTexts.append(ReportFDS->SelectSQL()); }
};

// Rows on the test's DataMod transaction, committed.
inline void ExecSql(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    // Retaining keeps the transaction open, so the next ExecSql can use it without starting a new
    // one.
    DataMod->IBTransaction.commitRetaining();
}

// A sales receipt of kind 0 at cash desk 1.
inline void AddReceipt(int id, const QDate &date, const QString &time, double value)
{
    // The placeholders are filled in ascending order: id, then three texts in one pass, then the
    // value. For id 7 the receipt number is 'A7'. The value is written with at most six
    // significant digits, so keep test amounts that short.
    ExecSql(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                           "RC_VATFLAG, RC_PRINTED, PA_ID, RC_NO, RC_VALUE, CA_POS) "
                           "VALUES (%1, 1, '%2', '%3', 0, 1, 501, 0, 1, 'F', 1, '%4', %5, 1)")
                .arg(id)
                .arg(date.toString(Qt::ISODate), time, QStringLiteral("A%1").arg(id))
                .arg(value));
}

// Matches the CA_POS 1 of AddReceipt. Without this row the LEFT JOIN still lists the receipts,
// with CA_DESC null.
inline void AddCashDesk()
{
    ExecSql(QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (1, 1, 'Ταμείο 1', 1)"));
}

// Sales by cash desk, date and hour, item sales by hour, and the collections by pay kind.
#include "MemoryReports.h"
#include "PartRegistrations.h"
#include "ReceiptPrintBaseForm.h"
#include "ReceiptPrintForm.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>

#include <QCheckBox>

#include <algorithm>

namespace {

// The joins of the document reports by cash desk and date.
QString DocumentJoins(bool innerKind, const QString &dateColumn)
{
    // The kind's join word goes in through arg() before the month and weekday joins are appended,
    // so a percent sign in those would not be taken for a placeholder. The text needs RECEIPT
    // under the alias R ahead of it, and WHOUSE has to precede BRANCH, which is reached through
    // WH.BR_ID. The callers filter on DK.DK_TYPE = 2, which is not true for a missing kind, so a
    // document without one drops out even with the LEFT JOIN. The other joins written here are
    // LEFT, so a document without a series, customer or seller still counts.
    return QStringLiteral("%1 DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
                          "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
                          "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
                          "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
                          "LEFT JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n"
                          "LEFT JOIN SELLER SLR ON SLR.SL_ID = R.SL_ID\n"
                          "LEFT JOIN WHOUSE WH ON WH.WH_ID = R.WH_ID\n"
                          "LEFT JOIN BRANCH BR ON BR.BR_ID = WH.BR_ID\n")
               .arg(innerKind ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"))
         + MonthJoin(dateColumn) + u'\n' + WeekdayJoin(dateColumn) + u'\n';
}

// Adds the eight net amounts of a document and gives them its sign before summing. Nets of 10 and
// 5 with the other six at 0 and both factors at 1 add 15, and with one factor at -1 they take 15
// away. In SQL one NULL among the eight makes the whole sum NULL, and SUM then skips that
// document. The text carries its own column alias and works in a statement that has both R and DK.
const QString NetValue = QStringLiteral(
    "SUM((R.RC_TOTNV1+R.RC_TOTNV2+R.RC_TOTNV3+R.RC_TOTNV4+R.RC_TOTNV5+R.RC_TOTNV6+R.RC_TOTNV7+R.RC_TOTNV8)"
    "*DK.DK_ST_OVF*DK.DK_CANC_F) AS NET_VALUE");

// The optional document columns shared by the cash-desk and daily windows.
void DeclareDocumentColumns(TDataSet &data, const QString &date, const QString &time)
{
    // Date and time are added one by one because their origin depends on the statement: R for the
    // plain receipts, H when the rows come through HRECEIPT. The fixed origins stand in the table
    // below.
    TField &dateField = data.AddField(QStringLiteral("RC_DATE"), ftDate);
    dateField.SetDisplayLabel(QObject::tr("Ημερομηνία"));
    dateField.SetOrigin(date);
    dateField.SetVisible(false);
    TField &timeField = data.AddField(QStringLiteral("RC_TIME"), ftTime);
    timeField.SetDisplayLabel(QObject::tr("Ωρα"));
    timeField.SetOrigin(time);
    timeField.SetVisible(false);
    // The prefixes in these origins are the aliases set up by DocumentJoins, with DW and FP coming
    // from its weekday and month joins. Renaming an alias there without changing it here leaves a
    // column that the database rejects once it is selected.
    DeclareFields(data, {
        {.Name = "CA_NO", .Type = ftSmallint, .Label = "Θ/Τ", .Origin = "CA.CA_NO", .Visible = false},
        {.Name = "CA_FISCNO", .Size = 25, .Label = "Φορ. Στοιχεία", .Origin = "CA.CA_FISCNO", .Visible = false},
        {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE", .Visible = false},
        {.Name = "RC_NO", .Size = 15, .Label = "Παρ/κό", .Origin = "R.RC_NO", .Visible = false},
        {.Name = "RC_COMMENT", .Size = 39, .Label = "Σχόλιο", .Origin = "R.RC_COMMENT", .Visible = false},
        {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδ.Πελάτη", .Origin = "ACC.ACC_CODE", .Visible = false},
        {.Name = "ACC_NAME", .Size = 39, .Label = "Πελάτης", .Origin = "ACC.ACC_NAME", .Visible = false},
        {.Name = "USER_CODE", .Size = 15, .Label = "Χειρ.", .Origin = "U.USER_CODE", .Visible = false},
        {.Name = "USER_NAME", .Size = 39, .Label = "Χειριστής", .Origin = "U.USER_NAME", .Visible = false},
        {.Name = "SL_CODE", .Size = 5, .Label = "Πωλ", .Origin = "SLR.SL_CODE", .Visible = false},
        {.Name = "SL_DESC", .Size = 29, .Label = "Πωλητής", .Origin = "SLR.SL_DESC", .Visible = false},
        {.Name = "DW_ID", .Type = ftSmallint, .Label = "Ημ.", .Origin = "DW.DW_ID", .Visible = false, .Tag = -1},
        {.Name = "DW_NAME", .Size = 15, .Label = "Ημέρα", .Origin = "DW.DW_NAME", .Visible = false},
        {.Name = "FP_NO", .Type = ftSmallint, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false, .Tag = -1},
        {.Name = "FP_NAME", .Size = 28, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
        {.Name = "BR_CODE", .Size = 5, .Label = "Κ.Υποκ.", .Origin = "BR.BR_CODE", .Visible = false},
        {.Name = "BR_DESC", .Size = 29, .Label = "Υποκατάστημα", .Origin = "BR.BR_DESC", .Visible = false},
    });
}

// Sales by cash desk, with the analysis by day within each desk.
class TReportSalesCash final : public TReceiptPrintForm
{
public:
    // Sets up the same report twice, once over RECEIPT by document date and once through HRECEIPT.
    // Both get the same fields, so a column chosen for one exists in the other.
    TReportSalesCash()
        : TReceiptPrintForm(QStringLiteral("TReportSalesCash"), tr("Πωλήσεις ανά Ταμείο"),
                            CashParam | DaysParam | StatisticalParam)
    {
        DateCbox = Panel->AddCheck(tr("Ανάλυση"), QStringLiteral("DateCbox"));
        // In Qt, clicked comes from the user's action and not from setChecked, so code that sets
        // the box itself must also call DateCboxClick to get the columns regrouped.
        connect(DateCbox, &QCheckBox::clicked, this, &TReportSalesCash::DateCboxClick);
        // Both statements share this ending. The FLT1, GRP1 and ORD1 marks are SQL comments, so
        // the text is valid before anything takes their place, and a filter put at FLT1 has to
        // join up with the condition that follows it. Kinds whose DK_ST_OVF is 0 would add nothing
        // to the value, and leaving them out keeps desks with nothing but such documents from
        // showing as zero rows.
        const QString tail = QStringLiteral(
            "WHERE /*FLT1*/ DK.DK_TYPE = 2 AND DK.DK_ST_OVF<>0 AND R.RC_STATE IN (0)\n/*GRP1*/\n/*ORD1*/\n"
            "/*\nGROUP:CA_DESC,'Σύνολο ταμείου',F,F,F\nCHARTSERIES:TOT_VALUE,BAR,CA_DESC\n*/");
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT R.RC_DATE FROM RECEIPT R\n")
                                + DocumentJoins(true, QStringLiteral("R.RC_DATE")) + tail);
        Declare(*ReportFDS, QStringLiteral("R.RC_DATE"), QStringLiteral("R.RC_TIME"));
        // HRECEIPT is a selectable procedure that takes the period as DATE1 and DATE2 and gives
        // the receipt keys with their own date and time. The receipt is matched by both RC_ID and
        // RC_POS. DocumentJoins gets H.RC_DATE, so that month and weekday follow the same date as
        // the RC_DATE column.
        HReportFDS->SetSelectSQL(QStringLiteral("SELECT H.RC_DATE FROM HRECEIPT(:DATE1, :DATE2) H\n"
                                                "JOIN RECEIPT R ON R.RC_ID = H.RC_ID AND R.RC_POS = H.RC_POS\n")
                                 + DocumentJoins(true, QStringLiteral("H.RC_DATE")) + tail);
        Declare(*HReportFDS, QStringLiteral("H.RC_DATE"), QStringLiteral("H.RC_TIME"));
    }

    // "Ανάλυση": the columns again from the report data set; checked, the desk
    // is group 1 and the date group 2 within it.
    void DateCboxClick()
    {
        // Starting from fresh columns on every click keeps the grouping of an earlier click from
        // lingering. With the box unchecked this is the whole job, and the report is back to its
        // plain form.
        SetReportDataSet(ReportSource());
        if (!DateCbox->isChecked())
            return;
        // From here on the work is done on positions in Columns, not on the columns themselves, so
        // the vector keeps its order and just the display numbers change.
        std::vector<size_t> order = ColumnsByDisplayOrder(Columns);
        // Filled in the order of the names, not in that of Columns, which makes the desk come
        // first, the date second and the total third. A name that has no column adds nothing.
        std::vector<size_t> front;
        for (const char *name : {"CA_DESC", "RC_DATE", "TOT_VALUE"}) {
            for (size_t i = 0; i < Columns.size(); ++i)
                if (Columns[i].FIELDNAME == QLatin1String(name))
                    front.push_back(i);
        }
        // The chosen columns leave their old places before they go in at the front. Without this
        // they would appear twice in the order, and the later pass would overwrite their low
        // numbers with the high ones.
        std::erase_if(order, [&](size_t index) { return std::find(front.begin(), front.end(), index) != front.end(); });
        order.insert(order.begin(), front.begin(), front.end());
        // Display numbers start at 1 and have no gaps. From an order of CA_DESC, WH_CODE, WH_DESC,
        // NET_VALUE, TOT_VALUE, RC_DATE the result is CA_DESC 1, RC_DATE 2, TOT_VALUE 3, WH_CODE
        // 4, WH_DESC 5 and NET_VALUE 6.
        for (size_t position = 0; position < order.size(); ++position)
            Columns[order[position]].AA = int(position) + 1;
        // Group and sort level go together: rows of one desk must follow one another for its total
        // to cover them all. The desk gets a header and a total but no new page.
        if (TReportColumn *desk = FindColumn(Columns, QStringLiteral("CA_DESC"))) {
            desk->GRP1 = 1;
            desk->ORD1 = 1;
            desk->GRPTOTALS = QStringLiteral("T");
            desk->GRPHEADER = QStringLiteral("T");
            desk->GRPNEWPAGE = QStringLiteral("F");
        }
        // The date was declared hidden, so it has to be made visible here as well as grouped. It
        // takes the second sort level, which puts the days in order within a desk, and has no
        // header or total of its own.
        if (TReportColumn *date = FindColumn(Columns, QStringLiteral("RC_DATE"))) {
            date->VISIBLE = true;
            date->GRP1 = 2;
            date->ORD1 = 2;
            date->GRPTOTALS = QStringLiteral("F");
            date->GRPHEADER = QStringLiteral("F");
            date->GRPNEWPAGE = QStringLiteral("F");
        }
    }

    QCheckBox *DateCbox;

private:
    // Called once for each of the two data sets; the date and time origins are the sole difference
    // between them.
    static void Declare(TDataSet &data, const QString &date, const QString &time)
    {
        DeclareFields(data, {
            {.Name = "CA_DESC", .Size = 29, .Label = "Θέση / Ταμείο", .Origin = "CA.CA_DESC"},
            {.Name = "WH_CODE", .Size = 5, .Label = "Α.Χ.", .Origin = "WH.WH_CODE"},
            {.Name = "WH_DESC", .Size = 29, .Label = "Α.Χώρος", .Origin = "WH.WH_DESC"},
        });
        TField &net = data.AddField(QStringLiteral("NET_VALUE"), ftBCD, 2);
        net.SetDisplayLabel(tr("Καθ.Αξία"));
        net.SetOrigin(NetValue);
        net.SetDefaultExpression(QStringLiteral("SUM"));
        // The factors are the same as in NetValue, so gross and net move in the same direction. A
        // sale of 100 with both factors at 1 and a return of 30 with one of them at -1 give 70.
        DeclareFields(data, {{.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Συνολ.Αξία",
                              .Origin = "SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS TOT_VALUE", .Sum = true}});
        DeclareDocumentColumns(data, date, time);
    }
};

// Sales by date.
class TReportSalesDaily final : public TReceiptPrintForm
{
public:
    TReportSalesDaily()
        : TReceiptPrintForm(QStringLiteral("TReportSalesDaily"), tr("Πωλήσεις ανά ημερομηνία"),
                            CashParam | DaysParam | StatisticalParam)
    {
        // The kind is joined with LEFT JOIN here, but the test on DK.DK_TYPE still removes
        // documents without a kind, so the rows match those an inner join would give.
        ReportFDS->SetSelectSQL(
            QStringLiteral("SELECT R.RC_DATE FROM RECEIPT R\n") + DocumentJoins(false, QStringLiteral("R.RC_DATE"))
            + QStringLiteral("WHERE /*FLT1*/ DK.DK_TYPE = 2 AND DK.DK_ST_OVF<>0 AND R.RC_STATE IN (0)\n/*GRP1*/\n"
                             "/*ORD1*/\n/*\nGROUP:RC_DATE,'Σύνολο ημέρας',F,F,F\nORDER:RC_DATE\n"
                             "CHARTSERIES:TOT_VALUE,BAR,RC_DATE\n*/"));
        Declare(*ReportFDS, QStringLiteral("R.RC_DATE"), true);
        // RECEIPT and HRECEIPT both have an RC_DATE here, so the group and order lines name H; the
        // bare name would be ambiguous. The chart line uses the field name of the data set, which
        // has no prefix.
        HReportFDS->SetSelectSQL(
            QStringLiteral("SELECT H.RC_DATE FROM HRECEIPT(:DATE1, :DATE2) H\n"
                           "JOIN RECEIPT R ON R.RC_ID = H.RC_ID AND R.RC_POS = H.RC_POS\n")
            + DocumentJoins(false, QStringLiteral("H.RC_DATE"))
            + QStringLiteral("WHERE /*FLT1*/ DK.DK_TYPE = 2 AND DK.DK_ST_OVF<>0 AND R.RC_STATE IN (0)\n/*GRP1*/\n"
                             "/*ORD1*/\n/*\nGROUP:H.RC_DATE,'Σύνολο ημέρας',F,F,F\nORDER:H.RC_DATE\n"
                             "CHARTSERIES:TOT_VALUE,BAR,RC_DATE\n*/"));
        Declare(*HReportFDS, QStringLiteral("H.RC_DATE"), false);
    }

private:
    // The date comes first and visible, since it is what this report groups by. The flag decides
    // whether the set has a NET_VALUE column: the set over RECEIPT alone has one, the set over
    // HRECEIPT does not, so code that looks the column up must allow for its absence.
    static void Declare(TDataSet &data, const QString &date, bool withNet)
    {
        TField &dateField = data.AddField(QStringLiteral("RC_DATE"), ftDate);
        dateField.SetDisplayLabel(tr("Ημερομηνία"));
        dateField.SetOrigin(date);
        if (withNet) {
            TField &net = data.AddField(QStringLiteral("NET_VALUE"), ftBCD, 2);
            net.SetDisplayLabel(tr("Καθ.Αξία"));
            net.SetOrigin(NetValue);
            net.SetDefaultExpression(QStringLiteral("SUM"));
            DeclareFields(data, {{.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Συνολ.Αξία",
                                  .Origin = "SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS TOT_VALUE", .Sum = true}});
        } else {
            DeclareFields(data, {{.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Συνολ.Αξία",
                                  .Origin = "SUM(R.RC_VALUE*DK.DK_ST_OVF) AS TOT_VALUE", .Sum = true}});
        }
        DeclareFields(data, {
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ωρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE", .Visible = false},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρ/κό", .Origin = "R.RC_NO", .Visible = false},
            {.Name = "RC_COMMENT", .Size = 39, .Label = "Σχόλιο", .Origin = "R.RC_COMMENT", .Visible = false},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδ.Πελάτη", .Origin = "ACC.ACC_CODE", .Visible = false},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Πελάτης", .Origin = "ACC.ACC_NAME", .Visible = false},
            {.Name = "CA_DESC", .Size = 29, .Label = "Θέση / Ταμείο", .Origin = "CA.CA_DESC", .Visible = false},
            {.Name = "WH_DESC", .Size = 29, .Label = "Α.Χώρος", .Origin = "WH.WH_DESC", .Visible = false},
            {.Name = "CA_FISCNO", .Size = 25, .Label = "Φορ. Στοιχεία", .Origin = "CA.CA_FISCNO", .Visible = false},
            {.Name = "USER_NAME", .Size = 39, .Label = "Χειριστής", .Origin = "U.USER_NAME", .Visible = false},
            {.Name = "SL_DESC", .Size = 29, .Label = "Πωλητής", .Origin = "SLR.SL_DESC", .Visible = false},
            {.Name = "DW_ID", .Type = ftSmallint, .Label = "Ημ.", .Origin = "DW.DW_ID", .Visible = false, .Tag = -1},
            {.Name = "DW_NAME", .Size = 15, .Label = "Ημέρα", .Origin = "DW.DW_NAME", .Visible = false},
            {.Name = "FP_NO", .Type = ftSmallint, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false, .Tag = -1},
            {.Name = "FP_NAME", .Size = 28, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
            {.Name = "BR_DESC", .Size = 29, .Label = "Υποκατάστημα", .Origin = "BR.BR_DESC", .Visible = false},
        });
    }
};

// Sales documents summed by the hour of the day.
class TReportSalesHour2 final : public TReceiptPrintBaseForm
{
public:
    // This report works in two steps. ReportFDS reads the documents one by one, PrepareReportData
    // sums them into RepMDS, and the report source is switched to RepMDS for printing.
    TReportSalesHour2()
        : TReceiptPrintBaseForm(QStringLiteral("TReportSalesHour2"), tr("Πωλήσεις ανά ώρα"), CashParam)
        , RepMDS(new TdxMemData(this))
    {
        RepMDS->SetName(QStringLiteral("RepMDS"));
        // The fields have to exist before the table is opened, and they are the ones AddHourBucket
        // fills.
        DeclareHourTable(*RepMDS);
        ReportFDS->SetSelectSQL(SourceSql());
        // These names must equal the column aliases in SourceSql, as PrepareReportData looks the
        // fields up by them.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_HOUR", .Type = ftSmallint},
            {.Name = "RCVALUE", .Type = ftFloat},
            {.Name = "RCNETV", .Type = ftFloat},
            {.Name = "RCVATV", .Type = ftFloat},
            {.Name = "DSCODE", .Size = 5},
        });
    }

    // The source rows: one per sales document.
    static QString SourceSql()
    {
        // No SUM and no GROUP BY here, as the adding up happens in PrepareReportData. EXTRACT
        // turns 14:35 into 14. The kind is reached through the series, so a document without a
        // series has no DK row and the test on DK.DK_TYPE drops it in spite of the LEFT JOIN. The
        // signs are already applied in the three amounts, so the summing step needs no knowledge
        // of returns. CASH is joined for the cash desk condition added in SetPrmValues.
        return QStringLiteral(
            "SELECT EXTRACT (HOUR FROM RC_TIME) AS RC_HOUR, R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F AS RCVALUE,\n"
            "(R.RC_TOTNV1+R.RC_TOTNV2+R.RC_TOTNV3+R.RC_TOTNV4+R.RC_TOTNV5+R.RC_TOTNV6+R.RC_TOTNV7+R.RC_TOTNV8)"
            "*DK.DK_ST_OVF*DK.DK_CANC_F AS RCNETV,\n"
            "(R.RC_TOTFV1+R.RC_TOTFV2+R.RC_TOTFV3+R.RC_TOTFV4+R.RC_TOTFV5+R.RC_TOTFV6+R.RC_TOTFV7+R.RC_TOTFV8)"
            "*DK.DK_ST_OVF*DK.DK_CANC_F AS RCVATV,\n"
            "DS.DS_CODE AS DSCODE\n"
            "FROM RECEIPT R\n"
            "LEFT JOIN CASH CA ON R.RC_POS=CA.CA_POS\n"
            "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "LEFT JOIN DOCKIND DK ON DS.DK_ID = DK.DK_ID\n"
            "WHERE /*FLT1*/ R.RC_STATE IN (0) AND DK.DK_TYPE =2");
    }

    // Holds the hour totals that get printed. It is refilled on each run and is bound to ReportSrc
    // just between PrepareReportData and AfterReport.
    TdxMemData *RepMDS;

protected:
    void SetPrmValues() override
    {
        // Parameters apply to the query, so the source is put back on ReportFDS first, whatever an
        // earlier run left bound.
        ReportSrc->SetDataSet(ReportFDS);
        const QDate from = ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate();
        const QDate to = ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate();
        SubTitle = PeriodSubTitle(from, to);
        // The condition names the alias CA, so the CASH join in SourceSql has to stay even though
        // none of its columns are selected.
        Conventions->AddTypedCashCondition(QStringLiteral("CA.CA_NO"));
        AddPrmDateRange(QStringLiteral("RC_DATE"), from, to);
    }

    // Replaces the documents with their totals by hour. Days are not kept apart: over a week, the
    // sales between 9:00 and 9:59 of all seven days land in the same hour.
    void PrepareReportData() override
    {
        try {
            // The guard lives inside the try block, so it is destroyed before the handler runs and
            // the cursor is restored on failure as well as on success.
            TCursorGuard hourglass;
            // Closing and reopening makes the table start over; otherwise a second run would add
            // its amounts to the totals of the first.
            RepMDS->Close();
            RepMDS->Open();
            // The session parameters have to be set before Open, which runs the query with the
            // values it finds.
            ReportFDS->FillSessionParams(MainState().ComId, GetPCName());
            ReportFDS->Open();
            // The fields are looked up once, after opening, and the references are reused on every
            // row, where they give the values of the current record. This saves four lookups by
            // name per document.
            TField &hour = ReportFDS->FieldByName(QStringLiteral("RC_HOUR"));
            TField &value = ReportFDS->FieldByName(QStringLiteral("RCVALUE"));
            TField &net = ReportFDS->FieldByName(QStringLiteral("RCNETV"));
            TField &vat = ReportFDS->FieldByName(QStringLiteral("RCVATV"));
            // Each document goes to the bucket of its hour. Two documents of hour 9 with signed
            // values of 10 and -4 leave 6 there. Rows may come in whatever order, and the query
            // indeed asks for none.
            for (ReportFDS->First(); !ReportFDS->Eof(); ReportFDS->Next())
                AddHourBucket(*RepMDS, hour.AsInteger(), value.AsFloat(), net.AsFloat(), vat.AsFloat());
            ReportFDS->Close();
        } catch (...) {
            // On failure the query is closed and the source points to it again, so no half-filled
            // table is left to print. The exception goes on to the caller, who learns that there
            // is no report.
            ReportFDS->Close();
            ReportSrc->SetDataSet(ReportFDS);
            throw;
        }
        // Reached after all the rows were summed, so the printing never starts on a partial table.
        ReportSrc->SetDataSet(RepMDS);
    }

    // Undoes the switch made by PrepareReportData, so that between runs the form works with the
    // query.
    void AfterReport() override { ReportSrc->SetDataSet(ReportFDS); }
};

// Item sales by hour band.
class TReportSalesItemHour final : public TReceiptPrintBaseForm
{
public:
    TReportSalesItemHour()
        : TReceiptPrintBaseForm(QStringLiteral("TReportSalesItemHour"), tr("Πωλήσεις ειδών ανά ώρα"),
                                ItemParam | BarcodeParam)
    {
        // Pads the hour to two digits because the band is sorted as text: unpadded, '10' would
        // come before '9'. For 9 the label becomes 09:00 - 09:59, which is 13 characters, the size
        // declared for RC_HOUR.
        const QString hour = QStringLiteral("LPAD(CAST(EXTRACT(HOUR FROM R.RC_TIME) AS VARCHAR(2)), 2, '0')");
        // Two kinds take part in the sign of a line: DK is that of the document and DKK that of
        // the line itself. Both aliases must be joined in the statement below.
        const QString signedQuantity = WithDocumentSigns(QStringLiteral("I.IS_QUANT*DKK.DK_ST_OQF*LINESIGN(DK, DKK)"));
        // The database does the grouping, so no memory table is needed. ITEMS counts lines, not
        // pieces: plus one for a positive quantity, minus one for a negative, nothing for zero.
        // Lines of 2, 3 and -1 give 2 - 1 = 1 for ITEMS and 4 for ISQUANT. GROUP BY 1 and ORDER BY
        // 1 mean the first column, so the hour band has to stay first. The two texts go in through
        // a single arg() call, which does not search the inserted text for further placeholders.
        ReportFDS->SetSelectSQL(
            QStringLiteral("SELECT %1 || ':00 - ' || %1 || ':59' AS RC_HOUR,\n"
                           "cast(SUM(IIF(%2>0, 1, 0)) - SUM(IIF(%2<0, 1, 0)) as Integer) AS ITEMS,\n"
                           "SUM(I.IS_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS ISVALUE,\n"
                           "SUM(%2) AS ISQUANT,\n"
                           "SUM(I.IS_NETVALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS ISNETV\n"
                           "FROM ITEMSALE I\n"
                           "JOIN RECEIPT R ON R.RC_ID = I.RC_ID AND R.RC_POS = I.IS_POS\n"
                           "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
                           "LEFT JOIN DOCKIND DKK ON DKK.DK_ID = I.IS_KIND\n"
                           "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = I.IP_ID\n"
                           "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
                           "WHERE /*FLT1*/ R.RC_STATE IN (0) AND DK.DK_TYPE =2 AND (I.IS_KIND IN (0,1,3) OR "
                           "I.IS_KIND>19)\n"
                           "GROUP BY 1\nORDER BY 1")
                .arg(hour, signedQuantity));
        // The names match the aliases in the SELECT. The amounts are already signed and summed
        // there, so these columns show them as they come.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_HOUR", .Size = 13, .Label = "Ώρα"},
            {.Name = "ITEMS", .Type = ftInteger, .Label = "Πλήθος Πωλήσεων"},
            {.Name = "ISVALUE", .Type = ftFloat, .Label = "Πωλήσεις", .Currency = true},
            {.Name = "ISQUANT", .Type = ftFloat, .Label = "Ποσότητα Πωλήσεων", .Format = "0.q"},
            {.Name = "ISNETV", .Type = ftFloat, .Label = "Πωλήσεις (Τζίρος)", .Currency = true},
        });
    }

protected:
    void SetPrmValues() override
    {
        ReportSrc->SetDataSet(ReportFDS);
        // Codes and barcodes are read as text, which keeps their leading zeros.
        auto text = [this](const char *name) { return ReportPrmFDS->FieldByName(QString::fromLatin1(name)).AsString(); };
        const QDate from = ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate();
        const QDate to = ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate();
        SubTitle = PeriodSubTitle(from, to);
        AddPrmDateRange(QStringLiteral("RC_DATE"), from, to);
        // The ranges use columns of ITEM and ITEMPRICE. Both are joined with LEFT JOIN, so a sale
        // line without an item has NULL there and fails a range condition once one applies.
        AddPrmRange(text("CODE1"), text("CODE2"), QStringLiteral("IT_CODE"));
        AddPrmRange(text("BARCODE1"), text("BARCODE2"), QStringLiteral("IP.IT_BARCODE"));
    }
};

// The collections of a period by pay kind.
class TRCasDetail final : public TReceiptPrintForm
{
public:
    // Builds its own joins rather than using DocumentJoins, because its rows are payments and not
    // documents.
    TRCasDetail()
        : TReceiptPrintForm(QStringLiteral("TRCasDetail"), tr("Ανάλυση εισπράξεων / πληρωμών"),
                            CashParam | StatisticalParam)
    {
        // Joining PAYMENT gives a row per payment: a document paid with 20 in cash and 30 by card
        // appears twice, so a document amount summed here would count double. PAYKIND depends on P
        // and has to come after it.
        const QString joins = QStringLiteral(
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
            "LEFT JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n"
            "LEFT JOIN PAYMENT P ON P.RC_ID = R.RC_ID\n"
            "LEFT JOIN PAYKIND PK ON PK.PK_ID = P.PK_ID\n"
            "LEFT JOIN DELIVER DLV ON DLV.DLV_ID = R.DLV_ID\n"
            "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
            "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n");
        // PAYMODE also hangs on P and BRANCH on WH, which fixes their order. Comparing R.RC_POS
        // with P.PT_POS completes the match on RC_ID, as a receipt is identified by the two
        // together. A document without payments has NULL in both P and PK, so the conditions drop
        // it.
        const QString tail = QStringLiteral(
            "LEFT JOIN PAYMODE PM ON PM.PM_ID = P.PM_ID\n"
            "LEFT JOIN WHOUSE WH ON WH.WH_ID = R.WH_ID\n"
            "LEFT JOIN BRANCH BR ON BR.BR_ID = WH.BR_ID\n"
            "WHERE /*FLT1*/ PK.PK_TYPE = 2 AND R.RC_POS = P.PT_POS AND R.RC_STATE IN (0)\n/*GRP1*/\n/*ORD1*/\n"
            "/*\nGROUP:PK_DESC,'',T,F,F\nCHARTSERIES:TOT_VALUE,BAR,PK_DESC\n*/");
        // Cash paid back on a return counts against the collections, under whichever
        // pay kind it was stored, by the document date and by the statistical one.
        const QString kind = QStringLiteral("LEFT JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n");
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT R.RC_DATE FROM RECEIPT R\n") + joins + kind + tail);
        // The value refers to DK and PK, so the kind join has to be part of both statements. Both
        // sets get the same expression, which keeps their amounts alike while the date differs.
        Declare(*ReportFDS, QStringLiteral("R.RC_DATE"), QStringLiteral("R.RC_TIME"), "P.PT_VALUE*PAYDIRECTION(DK, PK)");
        HReportFDS->SetSelectSQL(QStringLiteral("SELECT H.RC_DATE FROM HRECEIPT(:DATE1, :DATE2) H\n"
                                                "JOIN RECEIPT R ON R.RC_ID = H.RC_ID AND R.RC_POS = H.RC_POS\n")
                                 + joins + kind + tail);
        Declare(*HReportFDS, QStringLiteral("H.RC_DATE"), QStringLiteral("H.RC_TIME"), "P.PT_VALUE*PAYDIRECTION(DK, PK)");
    }

private:
    // The amount's origin comes in as a plain C string because it goes straight into the field
    // table below, and it must stay valid during the call, as the literals passed here do.
    static void Declare(TDataSet &data, const QString &date, const QString &time, const char *value)
    {
        DeclareFields(data, {
            {.Name = "CA_DESC", .Size = 29, .Label = "Θέση / Ταμείο", .Origin = "CA.CA_DESC"},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρ/κό", .Origin = "R.RC_NO"},
            {.Name = "PT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Πληρωτέο", .Origin = value, .Sum = true},
            {.Name = "CA_NO", .Type = ftSmallint, .Label = "Θ/Τ", .Origin = "CA.CA_NO", .Visible = false},
        });
        // Date and time take their origin from the caller, so they are added by hand between the
        // tables, which keeps the fields in the intended order.
        TField &dateField = data.AddField(QStringLiteral("RC_DATE"), ftDate);
        dateField.SetDisplayLabel(tr("Ημερομηνία"));
        dateField.SetOrigin(date);
        dateField.SetVisible(false);
        DeclareFields(data, {
            {.Name = "WH_CODE", .Size = 5, .Label = "Α.Χ.", .Origin = "WH.WH_CODE", .Visible = false},
            {.Name = "WH_DESC", .Size = 29, .Label = "Α.Χώρος", .Origin = "WH.WH_DESC", .Visible = false},
            {.Name = "CA_FISCNO", .Size = 25, .Label = "Φορ. Στοιχεία", .Origin = "CA.CA_FISCNO", .Visible = false},
        });
        TField &timeField = data.AddField(QStringLiteral("RC_TIME"), ftTime);
        timeField.SetDisplayLabel(tr("Ώρα"));
        timeField.SetOrigin(time);
        timeField.SetVisible(false);
        // These fields start hidden. PK_DESC is among them although the statement's GROUP line
        // names it, so it has to stay declared. The columns of P describe the single payment,
        // those of R and ACC its document.
        DeclareFields(data, {
            {.Name = "RC_COMMENT", .Size = 39, .Label = "Σχόλιο", .Origin = "R.RC_COMMENT", .Visible = false},
            {.Name = "USER_NAME", .Size = 39, .Label = "Χειριστής", .Origin = "U.USER_NAME", .Visible = false},
            {.Name = "PK_DESC", .Size = 29, .Label = "Τρόπος Πληρωμής", .Origin = "PK.PK_DESC", .Visible = false,
             .Tag = 33},
            {.Name = "DLV_CODE", .Size = 15, .Label = "Κωδ. Διανομέα", .Origin = "DLV.DLV_CODE", .Visible = false},
            {.Name = "DLV_DESC", .Size = 39, .Label = "Διανομέας", .Origin = "DLV.DLV_DESC", .Visible = false},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Πελ", .Origin = "ACC.ACC_CODE", .Visible = false},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Πελάτης", .Origin = "ACC.ACC_NAME", .Visible = false},
            {.Name = "PT_CARDNO", .Size = 25, .Label = "Αρ. Κάρτας", .Origin = "P.PT_CARDNO", .Visible = false},
            {.Name = "PT_CARDNAME", .Size = 39, .Label = "Επωνυμία Κάρτας", .Origin = "P.PT_CARDNAME",
             .Visible = false},
            {.Name = "PT_CHECKDATE", .Type = ftDate, .Label = "Ημ.λήξης", .Origin = "P.PT_CHECKDATE",
             .Visible = false},
            {.Name = "PT_INSTALMENT", .Type = ftSmallint, .Label = "Δόσεις", .Origin = "P.PT_INSTALMENT",
             .Visible = false},
            {.Name = "PM_DESC", .Size = 29, .Label = "Τύπος πληρωμής", .Origin = "PM.PM_DESC", .Visible = false},
            {.Name = "BR_DESC", .Size = 29, .Label = "Υποκατάστημα", .Origin = "BR.BR_DESC", .Visible = false},
        });
    }
};

} // namespace

// The forms are built when a registered function is called, not at registration, and each call
// makes a new one that the caller receives as a bare pointer. The key repeats the name that the
// form's constructor hands to its base class, so the two should be changed together.
void RegisterSalesTimeReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReportSalesCash"), [] { return new TReportSalesCash; });
    registry.Register(QStringLiteral("TReportSalesDaily"), [] { return new TReportSalesDaily; });
    registry.Register(QStringLiteral("TReportSalesHour2"), [] { return new TReportSalesHour2; });
    registry.Register(QStringLiteral("TReportSalesItemHour"), [] { return new TReportSalesItemHour; });
    registry.Register(QStringLiteral("TRCasDetail"), [] { return new TRCasDetail; });
}

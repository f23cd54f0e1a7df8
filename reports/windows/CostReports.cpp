// The cost of sales with markup and margin, and the markup of purchase invoices.
#include "CostReports.h"

#include "PartRegistrations.h"
#include "ReceiptPrintForm.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>

namespace {

// "Κόστος Πωληθέντων": the sales lines of the cost view of the installation's
// costing method, with profit, markup and margin per item.
class TSalesCost final : public TReceiptPrintForm
{
public:
    // Three data sets carry the same report over three views: ReportFDS reads FINANCIAL1,
    // Report2FDS FINANCIAL2 and Report3FDS FINANCIAL3. Declare gives them the same select and
    // columns apart from the buying price, and FormCreate picks the one to show, so the
    // constructor itself needs no costing mode.
    TSalesCost()
        : TReceiptPrintForm(QStringLiteral("TSalesCost"), tr("Κόστος Πωληθέντων"),
                            ItemParam | BarcodeParam | CashParam)
        , Report2FDS(new TFIBDataSet(this))
        , Report3FDS(new TFIBDataSet(this))
    {
        // The views name the item code, barcode and document position themselves.
        CashColumn = QStringLiteral("CA.CA_NO");
        // The column names must use the aliases of the select in Declare: F is the cost view and
        // CA the cash desk joined by position. Renaming an alias there without changing these
        // strings would leave them naming a table the statement does not have.
        ItemColumn = QStringLiteral("F.IT_CODE");
        BarcodeColumn = QStringLiteral("F.IT_BARCODE");
        DateColumn = QStringLiteral("F.RC_DATE");
        Report2FDS->SetName(QStringLiteral("Report2FDS"));
        Report3FDS->SetName(QStringLiteral("Report3FDS"));
        // The two extra data sets share the window's transaction, so they read within the same
        // transaction as the rest of the form.
        Report2FDS->SetTransaction(IBTransaction1.get());
        Report3FDS->SetTransaction(IBTransaction1.get());
        // Both expressions have to be in place before the Declare calls below, because Declare
        // hands their bytes on as column origins. Markup divides the profit by the cost, margin
        // divides the same profit by the net value.
        m_markup = PercentOfSumSql(QStringLiteral("TOT_COST")).toUtf8();
        m_margin = PercentOfSumSql(QStringLiteral("NETVALUE")).toUtf8();
        Declare(*ReportFDS, "FINANCIAL1", "AVGBUYPRICE", "MέσηTιμή αγοράς");
        Declare(*Report2FDS, "FINANCIAL2", "LASTBUYPRICE", "Tελ.Tιμή αγοράς");
        Declare(*Report3FDS, "FINANCIAL3", "SUGGBUYPRICE", "Πρ.Tιμή αγοράς");
    }

    TFIBDataSet *Report2FDS;
    TFIBDataSet *Report3FDS;

protected:
    // The base form is created first and the data set changed afterwards, so that the choice made
    // here is the one that stays. A cost mode other than 1 or 2 leaves the data set the base form
    // has set.
    void FormCreate() override
    {
        TReceiptPrintForm::FormCreate();
        switch (AppSettings().CostMode) {
        case 1:
            SetReportDataSet(Report2FDS);
            break;
        case 2:
            SetReportDataSet(Report3FDS);
            break;
        default:
            break;
        }
    }

    // The select built in Declare has no year parameter to bind, so the working fiscal year is put
    // into the application info under FiscalYearId before the report data is read.
    void PrepareReportData() override
    {
        SetAppInfoInt(QStringLiteral("FiscalYearId"), WorkingFiscalYearId());
    }

private:
    // Sets the select and the columns of one data set. The view name goes into the FROM clause;
    // costColumn names both the column and its source in the view. A change to the other columns
    // therefore reaches the three costing methods together.
    void Declare(TFIBDataSet &data, const char *view, const char *costColumn, const char *costLabel)
    {
        // The markers are plain SQL comments, so the statement is valid as it stands. FLT1 sits
        // directly after WHERE, so a condition put there must end with its own AND. Lines whose
        // cost or net value is zero, negative or null drop out, which also keeps them out of the
        // percentages. MARKUP and MARGIN are zeros here; their real formulas are the origins
        // declared below.
        data.SetSelectSQL(QStringLiteral(
            "SELECT F.*, IF1.IF_CODE AS IF_CODE, IF1.IF_DESC AS IF_DESC, IF2.IF_CODE AS IF_CODE1, "
            "IF2.IF_DESC AS IF_DESC1, IF3.IF_CODE AS IF_CODE2, IF3.IF_DESC AS IF_DESC2, IF4.IF_CODE AS IF_CODE3, "
            "IF4.IF_DESC AS IF_DESC3, CAST(0 AS NUMERIC(9,3) ) AS MARKUP, CAST(0 AS NUMERIC(9,3) ) AS MARGIN\n"
            "FROM %1 F\n"
            "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = F.IF1_ID\n"
            "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = F.IF2_ID\n"
            "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = F.IF3_ID\n"
            "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = F.IF4_ID\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = F.RC_POS\n"
            "WHERE /*FLT1*/ F.TOT_COST>0 AND F.NETVALUE>0\n/*GRP1*/\n/*ORD1*/")
                              .arg(QLatin1String(view)));
        // The buying price of a group is its highest one, not an average: lines at 2.00 and 2.50
        // show 2.50. The byte array is a named local because the column list takes a bare pointer
        // into it, which must stay valid until DeclareFields returns.
        const QByteArray cost = QStringLiteral("MAX(%1)").arg(QLatin1String(costColumn)).toUtf8();
        // Origins with SUM or MAX are aggregates, the others are plain columns, and SQL wants
        // plain columns beside aggregates to be grouped by. Quantities and amounts carry Sum for
        // the totals; the buying price and the two percentages do not, because adding them up over
        // items would give a meaningless figure.
        DeclareFields(data, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "F.RC_DATE", .Visible = false},
            {.Name = "RC_POS", .Type = ftInteger, .Label = "Ταμείο", .Origin = "F.RC_POS", .Visible = false},
            {.Name = "IT_CODE", .Size = 25, .Label = "Κωδικός", .Origin = "F.IT_CODE"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "Barcode", .Origin = "F.IT_BARCODE", .Visible = false},
            {.Name = "IT_SUPCODE", .Size = 25, .Label = "Κωδικός προμηθευτή", .Origin = "F.IT_SUPCODE",
             .Visible = false},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή", .Origin = "F.IT_DESC"},
            {.Name = "VAT_DATA", .Type = ftBCD, .Size = 2, .Label = "Φ.Π.Α.%", .Origin = "MAX(VAT_DATA)"},
            {.Name = "QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα", .Origin = "SUM(QUANT)", .Sum = true,
             .Format = "0.q"},
            {.Name = costColumn, .Type = ftBCD, .Size = 4, .Label = costLabel, .Origin = cost.constData(),
             .Format = "0.v"},
            {.Name = "TOTVALUE", .Type = ftBCD, .Size = 2, .Label = "Μ. Αξία", .Origin = "SUM(TOTVALUE)", .Sum = true,
             .Format = "0.v"},
            {.Name = "NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Κ. Aξία", .Origin = "SUM(NETVALUE)", .Sum = true,
             .Format = "0.v"},
            {.Name = "TOT_COST", .Type = ftBCD, .Size = 2, .Label = "Κόστος", .Origin = "SUM(TOT_COST)", .Sum = true,
             .Format = "0.v"},
            {.Name = "PROFIT", .Type = ftBCD, .Size = 2, .Label = "Κέρδος", .Origin = "SUM(PROFIT)", .Sum = true,
             .Format = "0.v"},
            {.Name = "MARKUP", .Type = ftBCD, .Size = 2, .Label = "Markup %", .Origin = m_markup.constData(),
             .Tag = -2},
            {.Name = "MARGIN", .Type = ftBCD, .Size = 2, .Label = "Margin %", .Origin = m_margin.constData(),
             .Tag = -2},
            {.Name = "IF_CODE", .Size = 15, .Label = "Κωδικός-1", .Origin = "IF1.IF_CODE", .Visible = false},
            {.Name = "IF_DESC", .Size = 39, .Label = "Κατηγορία-1", .Origin = "IF1.IF_DESC", .Visible = false},
            {.Name = "IF_CODE1", .Size = 15, .Label = "Κωδικός-2", .Origin = "IF2.IF_CODE", .Visible = false},
            {.Name = "IF_DESC1", .Size = 39, .Label = "Κατηγορία-2", .Origin = "IF2.IF_DESC", .Visible = false},
            {.Name = "IF_CODE2", .Size = 15, .Label = "Κωδικός-3", .Origin = "IF3.IF_CODE", .Visible = false},
            {.Name = "IF_DESC2", .Size = 39, .Label = "Κατηγορία-3", .Origin = "IF3.IF_DESC", .Visible = false},
            {.Name = "IF_CODE3", .Size = 15, .Label = "Κωδικός-4", .Origin = "IF4.IF_CODE", .Visible = false},
            {.Name = "IF_DESC3", .Size = 39, .Label = "Κατηγορία-4", .Origin = "IF4.IF_DESC", .Visible = false},
        });
    }

    // The origins of MARKUP and MARGIN point into these two arrays. They are filled once in the
    // constructor and not changed after that; assigning to them later could move the bytes.
    QByteArray m_markup;
    QByteArray m_margin;
};

// "Markup Τιμολογίου": purchase invoice lines against their value at today's
// retail price.
class TPurchCost final : public TReceiptPrintForm
{
public:
    TPurchCost() : TReceiptPrintForm(QStringLiteral("TPurchCost"), tr("Markup Τιμολογίου"), NoParams)
    {
        // This row replaces the parameter select of the form. RC1 and RC2 belong to the document
        // range added to the panel below and are read again by name in SetPrmValues, so the three
        // places must agree.
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "CASH VARCHAR(255)", "DAYS VARCHAR(255)",
                                                "ITCODE1 VARCHAR(25)", "ITCODE2 VARCHAR(25)", "BARCODE1 VARCHAR(25)",
                                                "BARCODE2 VARCHAR(25)", "RC1 VARCHAR(25)", "RC2 VARCHAR(25)"}));
        Panel->AddRange(tr("Παραστατικό"), QStringLiteral("RC1"), QStringLiteral("RC2"));
        // The select list holds just one column because the report's columns come from the origins
        // declared below. The lines are joined to the price row they name through IP_ID; where
        // there is none, the retail price is null and SUM passes over it. The closing block is a
        // comment to the database and holds the preset fields, groups, order and chart series.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT R.RC_DATE FROM ITEMSALE ITS\n"
            "JOIN RECEIPT R ON R.RC_ID = ITS.RC_ID AND R.RC_POS = ITS.IS_POS\n"
            "JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
            "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
            "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
            "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID\n"
            "LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID\n"
            "LEFT JOIN DEPARTMENT DP ON DP.DP_NO = IT.DP_NO\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
            "WHERE /*FLT1*/ DK.DK_TYPE = 1 AND R.RC_STATE = 0 AND DK.DK_ST_IVF<>0\n/*GRP1*/\n/*ORD1*/\n"
            "/*\nFIELD:RC_DATE,'Ημερομηνία',12\nFIELD:GEN_COUNTER,'αα',5\nGROUP:R.RC_DATE,'Σύνολο ημέρας',T,F,T\n"
            "GROUP:IP.IT_BARCODE,'Είδος',F,F,F\nORDER:IP.IT_BARCODE,ASC,\nCHARTSERIES:TOT_QUANT,BAR,RC_DATE\n"
            "CHARTSERIES:TOT_VALUE,BAR,RC_DATE\n*/"));
        // The line quantity takes its sign from two factors of the document kind. With 10 pieces
        // and factors 1 and -1 the line counts as -10, so it offsets an earlier line of 10.
        const QString quantity = QStringLiteral("ITS.IS_QUANT * DK.DK_ST_IQF * DK.DK_CANC_F");
        // The order is fixed, since the columns below pick the texts by index: quantity, retail
        // value, gross profit, net retail value, net profit. For 10 pieces at a retail price of
        // 1.24 with 24% VAT, bought for 8.68 gross and 7.00 net, they give 10, 12.40, 3.72, 10.00
        // and 3.00.
        m_texts = {QStringLiteral("SUM(%1)").arg(quantity).toUtf8(),
                   QStringLiteral("SUM(%1 * IP.IP_PRICE)").arg(quantity).toUtf8(),
                   QStringLiteral("SUM(%1 * IP.IP_PRICE) - SUM(ITS.IS_VALUE * DK.DK_ST_IVF * DK.DK_CANC_F)")
                       .arg(quantity)
                       .toUtf8(),
                   QStringLiteral("SUM(%1 * (IP.IP_PRICE/(1+(V.VAT_DATA/100))))").arg(quantity).toUtf8(),
                   QStringLiteral("SUM(%1 * (IP.IP_PRICE/(1+(V.VAT_DATA/100)))) - "
                                  "SUM(ITS.IS_NETVALUE * DK.DK_ST_IVF * DK.DK_CANC_F)")
                       .arg(quantity)
                       .toUtf8()};
        // Purchase values take the value factor of the document kind, quantities the quantity
        // factor, and both take the cancel factor. The IF1_CODE to IF4_CODE labels are
        // provisional: LabelCategories replaces them where the database has a name.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = "R.RC_DATE", .Format = "dd/mm/yy",
             .Tag = 512},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "ITS.IT_BARCODE"},
            {.Name = "IT_DESC2", .Size = 39, .Label = "Περιγραφή (Barcode)", .Origin = "IP.IT_DESC2"},
            {.Name = "TOT_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα", .Origin = m_texts[0].constData(),
             .Sum = true, .Format = "0.q"},
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία Αγορας",
             .Origin = "SUM(ITS.IS_VALUE * DK.DK_ST_IVF * DK.DK_CANC_F)", .Sum = true, .Format = "0.v", .Tag = 1024},
            {.Name = "OUTVALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία Πώλησης", .Origin = m_texts[1].constData(),
             .Sum = true, .Format = "0.v"},
            {.Name = "PROFIT", .Type = ftBCD, .Size = 2, .Label = "Μ. Κέρδος", .Origin = m_texts[2].constData(),
             .Sum = true, .Format = "0.v"},
            {.Name = "NET_VALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ. Αξία Αγ.",
             .Origin = "SUM(ITS.IS_NETVALUE * DK.DK_ST_IVF * DK.DK_CANC_F)", .Sum = true, .Format = "0.v",
             .Tag = 1024},
            {.Name = "OUTNETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ.Αξία Πώλησης",
             .Origin = m_texts[3].constData(), .Sum = true, .Format = "0.v"},
            {.Name = "NETPROFIT", .Type = ftBCD, .Size = 2, .Label = "Καθ. Κέρδος", .Origin = m_texts[4].constData(),
             .Sum = true, .Format = "0.v"},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ωρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "IT_CODE", .Size = 25, .Label = "Κωδικός", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή", .Origin = "IT.IT_DESC", .Visible = false},
            {.Name = "IS_KIND", .Type = ftSmallint, .Label = "ΚΚ", .Origin = "ITS.IS_KIND", .Visible = false},
            {.Name = "DK_DESC", .Size = 39, .Label = "Αιτιολογία κίνησης", .Origin = "DK.DK_DESC", .Visible = false},
            {.Name = "VAT_CODE", .Size = 5, .Label = "ΦΠΑ", .Origin = "V.VAT_CODE", .Visible = false},
            {.Name = "VAT_DATA", .Type = ftBCD, .Size = 2, .Label = "ΦΠΑ%", .Origin = "MAX(V.VAT_DATA)",
             .Visible = false},
            {.Name = "IF1_CODE", .Size = 15, .Label = "IF1_CODE", .Origin = "IF1.IF_CODE", .Visible = false},
            {.Name = "IF2_CODE", .Size = 15, .Label = "IF2_CODE", .Origin = "IF2.IF_CODE", .Visible = false},
            {.Name = "IF3_CODE", .Size = 15, .Label = "IF3_CODE", .Origin = "IF3.IF_CODE", .Visible = false},
            {.Name = "IF4_CODE", .Size = 15, .Label = "IF4_CODE", .Origin = "IF4.IF_CODE", .Visible = false},
            {.Name = "DP_NO", .Type = ftInteger, .Label = "Τμήμα", .Origin = "IT.DP_NO", .Visible = false},
            {.Name = "RC_NO", .Size = 15, .Label = "Παραστατικό", .Origin = "R.RC_NO", .Visible = false},
            {.Name = "IS_PRICE", .Type = ftBCD, .Size = 4, .Label = "Τιμή Αγοράς", .Origin = "ITS.IS_PRICE",
             .Visible = false},
            {.Name = "IP_PRICE", .Type = ftBCD, .Size = 4, .Label = "Λιανική Τιμή", .Origin = "IP.IP_PRICE",
             .Visible = false},
        });
    }

protected:
    // The captions are set before the base form is created, so its set-up already meets the
    // category names instead of the raw column names.
    void FormCreate() override
    {
        LabelCategories();
        TReceiptPrintForm::FormCreate();
    }

    // The base conditions come first and the document number range is added to them, so the range
    // narrows the result further.
    void SetPrmValues() override
    {
        TReceiptPrintForm::SetPrmValues();
        AddPrmRange(ReportPrmFDS->FieldByName(QStringLiteral("RC1")).AsString(),
                    ReportPrmFDS->FieldByName(QStringLiteral("RC2")).AsString(), QStringLiteral("R.RC_NO"));
    }

private:
    // The category columns carry the names of the category tables.
    void LabelCategories()
    {
        // FormCreate calls this before the base version has run, so the transaction may not be
        // active yet. It is started here if needed and left running for the reads that follow.
        if (!IBTransaction1->isActive())
            IBTransaction1->start();
        fb::Query names(IBTransaction1.get(), QStringLiteral("SELECT IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = 0"));
        names.execute();
        // The code of a row forms the column name: code 1 gives IF1_CODE and its description
        // becomes that column's caption. Trimming removes padding that would spoil the name. A
        // code without a matching column, such as 9, finds no field and is passed over.
        while (names.next())
            if (TField *field = ReportFDS->FindField(u"IF" + names.asString(0).trimmed() + u"_CODE"))
                field->SetDisplayLabel(names.asString(1).trimmed());
    }

    // Holds the bytes behind the five computed origins, so the pointers handed to DeclareFields do
    // not refer to temporaries. The list should not be changed once the columns are declared.
    QList<QByteArray> m_texts;
};

} // namespace

// Both sums are taken before the division, so a group shows its overall percentage and not the
// average of its lines. A profit of 25 on a cost of 100 gives 25.00 as markup, and on a net value
// of 125 it gives 20.00 as margin. With a divisor sum of 0 and a profit of 5, the floor turns a
// division by zero into 50000.00. One arg call fills both places of %1.
QString PercentOfSumSql(const QString &divisor)
{
    return QStringLiteral("ROUND((SUM(PROFIT)/IIF(SUM(%1)<0.01, 0.01, SUM(%1)))*100,2)").arg(divisor);
}

// The two classes are local to this source file, so these factories are the way to reach them from
// outside. A window is built when its factory runs, and the caller receives the pointer.
void RegisterCostReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TSalesCost"), [] { return new TSalesCost; });
    registry.Register(QStringLiteral("TPurchCost"), [] { return new TPurchCost; });
}

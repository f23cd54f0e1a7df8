// The item ranking by quantity, the ranking broken down by colour and the
// sales by a chosen item category.
#include "RankingReports.h"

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
#include <core/data/params.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace {

// "TOP Πωλήσεων ειδών": every item sold in the period, largest quantity first.
class TSalesReportTop final : public TReceiptPrintBaseForm
{
public:
    // CashParam puts the cash edit on the panel and leaves out the item and barcode ranges; the
    // date range comes from the base form in any case. The name passed here is also the key used
    // in RegisterRankingReports.
    TSalesReportTop()
        : TReceiptPrintBaseForm(QStringLiteral("TSalesReportTop"), tr("TOP Πωλήσεων ειδών"), CashParam)
    {
        // The order is part of the statement below, so there is no sorting to choose.
        SortButton->hide();
        // DK is the kind of the receipt and DKK the kind of the sale line. The colour ranking uses
        // DK for the line instead, so an expression cannot be copied between the two as it stands.
        // IT_ID is part of the grouping, so two items with the same code keep separate rows. ORDER
        // BY 3 counts columns: the third is TOT_QUANT, and a column inserted before it would
        // change the ranking.
        ReportFDS->SetSelectSQL(WithDocumentSigns(QStringLiteral(
            "SELECT IT.IT_CODE, IT.IT_DESC,\n"
            "SUM(ITS.IS_QUANT * DKK.DK_ST_OQF * LINESIGN(DK, DKK)) AS TOT_QUANT,\n"
            "SUM(ITS.IS_NETVALUE * DK.DK_ST_OVF * DK.DK_CANC_F) AS TOT_NETVALUE,\n"
            "SUM(ITS.IS_VALUE * DK.DK_ST_OVF * DK.DK_CANC_F) AS TOT_VALUE\n"
            "FROM RECEIPT R\n"
            "LEFT JOIN CASH CA ON R.RC_POS = CA.CA_POS\n"
            "JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS\n"
            "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "JOIN DOCKIND DKK ON DKK.DK_ID = ITS.IS_KIND\n"
            "JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "WHERE /*FLT1*/ DK.DK_TYPE = 2 AND R.RC_STATE IN (0)\n"
            "GROUP BY IT.IT_ID, IT.IT_CODE, IT.IT_DESC\nORDER BY 3 DESC")));
        // The names must match the column names and aliases of the select list above.
        DeclareFields(*ReportFDS, {
            {.Name = "IT_CODE", .Size = 25, .Label = "Κωδικός"},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή"},
            {.Name = "TOT_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα", .Sum = true, .Format = "0.q"},
            {.Name = "TOT_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθαρή αξία", .Sum = true},
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Μικτή αξία", .Sum = true},
        });
    }

protected:
    // The cash condition is the reason for the CA join, which the select list does not use. The
    // join is a left one, so receipts without a matching CASH row still count as long as no
    // condition on CA is added.
    void SetPrmValues() override
    {
        Conventions->AddTypedCashCondition(QStringLiteral("CA.CA_NO"));
        AddPrmDateRange(QStringLiteral("R.RC_DATE"), ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate(),
                        ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate());
    }
};

// "TOP Πωλήσεων ειδών / Χρώμα": the ranking with the colours of each item.
class TReportSalesColorTop final : public TReceiptPrintBaseForm
{
public:
    // Two queries feed one in-memory table: ReportFDS ranks the items, DetailFDS splits a single
    // item by colour, and FillColorTop merges the results into ReportMDS, the table that is
    // printed. The helper objects are created with the form as their owner, so the raw pointers
    // are not deleted here.
    TReportSalesColorTop()
        : TReceiptPrintBaseForm(QStringLiteral("TReportSalesColorTop"), tr("TOP Πωλήσεων ειδών / Χρώμα"), NoParams)
        , DetailFDS(new TFIBDataSet(this))
        , ReportMDS(new TdxMemData(this))
        , BranchFDS(new TFIBDataSet(this))
        , BranchSource(new TDataSource(this))
    {
        // Replaces the parameter row set by the base constructor. DATE1 and DATE2 must stay in it,
        // because the base has already put date edits for these names on the panel. BRANCH is
        // added for the store lookup below.
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "CASH VARCHAR(255)", "DAYS VARCHAR(255)",
                                                "ITCODE1 VARCHAR(25)", "ITCODE2 VARCHAR(25)", "BARCODE1 VARCHAR(25)",
                                                "BARCODE2 VARCHAR(25)", "BRANCH INTEGER"}));
        // The store list is left closed here. Whether it is open later decides if BRANCH is looked
        // at in SetPrmValues.
        BranchFDS->SetName(QStringLiteral("BranchFDS"));
        BranchFDS->SetTag(-1);
        BranchFDS->SetTransaction(IBTransaction1.get());
        BranchFDS->SetSelectSQL(QStringLiteral("SELECT BR_ID, BR_DESC FROM BRANCH ORDER BY BR_ID"));
        BranchSource->SetDataSet(BranchFDS);
        BranchBox = Panel->AddLookup(tr("Κατάστημα"), QStringLiteral("BRANCH"), BranchSource, QStringLiteral("BR_ID"),
                                     QStringLiteral("BR_DESC"));
        AllBranchBox = new QCheckBox(tr("Όλα"), PanelParams);
        AllBranchBox->setObjectName(QStringLiteral("AllBranchBox"));
        AllBranchBox->setChecked(true);
        Panel->AddBeside(AllBranchBox);
        // The clicked signal follows a user's click and not a call of setChecked, so clearing the
        // box from code does not run the handler again.
        connect(AllBranchBox, &QCheckBox::clicked, this, [this] { AllBranchBoxClick(); });
        // However the list comes to be opened, the box is cleared, so it does not show all stores
        // as chosen while the list is active.
        BranchFDS->AfterOpen = [this](TDataSet &) { AllBranchBox->setChecked(false); };

        // Both statements share these joins: the colour query is filtered by the ranking's
        // conditions and so needs the same aliases. BR, for example, is reached only through WH.
        // IP and R must already be joined where this text is inserted. With left joins, and with
        // ACC_TYPE = 1 in the ON clause, an item without supplier, category or store is kept with
        // nulls.
        const QString joins = QStringLiteral(
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = IT.ACC_ID AND ACC.ACC_TYPE = 1\n"
            "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
            "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
            "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
            "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID\n"
            "LEFT JOIN WHOUSE WH ON WH.WH_ID = R.WH_ID\n"
            "LEFT JOIN BRANCH BR ON BR.BR_ID = WH.BR_ID\n");
        // Here DK is the kind of the line and HK the kind of the receipt, so the tests on DK_TYPE
        // and DK_ST_OVF apply to the line. ORDER BY 9 means TOT_QUANT, which follows eight
        // descriptive columns. PrepareReportData keeps this row order, so it is also the item
        // order of the printed table.
        ReportFDS->SetSelectSQL(WithDocumentSigns(QStringLiteral(
            "SELECT IT.IT_ID, IT.IT_CODE, IT.IT_DESC, ACC.ACC_NAME, IF1.IF_CODE AS IF1_CODE, IF2.IF_CODE AS IF2_CODE,\n"
            "IF3.IF_CODE AS IF3_CODE, IF4.IF_CODE AS IF4_CODE,\n"
            "SUM(ITS.IS_QUANT * DK.DK_ST_OQF * LINESIGN(HK, DK)) AS TOT_QUANT,\n"
            "SUM(ITS.IS_VALUE * DK.DK_ST_OVF * LINESIGN(HK, DK)) AS TOT_VALUE\n"
            "FROM RECEIPT R\n"
            "JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS\n"
            "JOIN DOCKIND DK ON DK.DK_ID = ITS.IS_KIND\n"
            "JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND\n"
            "JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n") + joins + QStringLiteral(
            "WHERE /*FLT1*/ DK.DK_TYPE = 2 AND R.RC_STATE IN (0) AND DK.DK_ST_OVF <> 0\n"
            "GROUP BY IT.IT_ID, IT.IT_CODE, IT.IT_DESC, ACC.ACC_NAME, IF1.IF_CODE, IF2.IF_CODE, IF3.IF_CODE, "
            "IF4.IF_CODE\nORDER BY 9 DESC")));
        DeclareFields(*ReportFDS, {
            {.Name = "IT_ID", .Type = ftInteger},
            {.Name = "IT_CODE", .Size = 25, .Label = "Κωδικός"},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή"},
            {.Name = "ACC_NAME", .Size = 50, .Label = "Προμηθευτής"},
            {.Name = "IF1_CODE", .Size = 15},
            {.Name = "IF2_CODE", .Size = 15},
            {.Name = "IF3_CODE", .Size = 15},
            {.Name = "IF4_CODE", .Size = 15},
            {.Name = "TOT_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα"},
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία"},
        });
        DetailFDS->SetName(QStringLiteral("DetailFDS"));
        DetailFDS->SetTag(-1);
        // Filtering is switched on in advance; the condition itself is set in PrepareReportData,
        // once the parameters are known.
        DetailFDS->SetFiltersOn(true);
        DetailFDS->SetTransaction(IBTransaction1.get());
        // Sums and tests repeat those of the ranking, so under the same conditions the colours add
        // up to the item's total, such as 3 red and 2 blue for a total of 5. Lines with a null
        // colour form one group. ORDER BY 2 lists the smallest colour quantity first, the opposite
        // of the item order.
        DetailFDS->SetSelectSQL(WithDocumentSigns(QStringLiteral(
            "SELECT IP.IP_COLOR, SUM(ITS.IS_QUANT * DK.DK_ST_OQF * LINESIGN(HK, DK)) AS TOT_QUANT,\n"
            "SUM(ITS.IS_VALUE * DK.DK_ST_OVF * LINESIGN(HK, DK)) AS TOT_VALUE\n"
            "FROM ITEMSALE ITS\n"
            "JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "JOIN RECEIPT R ON R.RC_ID = ITS.RC_ID AND R.RC_POS = ITS.IS_POS\n"
            "JOIN DOCKIND DK ON DK.DK_ID = ITS.IS_KIND\n"
            "JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND\n") + joins + QStringLiteral(
            "WHERE /*FLT1*/ IP.IT_ID = :IT_ID AND IT.IT_ID = :IT_ID AND DK.DK_TYPE = 2 AND DK.DK_ST_OVF <> 0 "
            "AND R.RC_STATE IN (0)\nGROUP BY IP.IP_COLOR\nORDER BY 2")));
        ReportMDS->SetName(QStringLiteral("ReportMDS"));
        DeclareColorTopTable(*ReportMDS);
    }

    // Closing the list makes SetPrmValues ignore BRANCH, even if a store number is still in the
    // parameter row. Unchecking the box opens the list only if it is not open yet.
    void AllBranchBoxClick()
    {
        if (AllBranchBox->isChecked()) {
            BranchFDS->Close();
        } else if (!BranchFDS->Active()) {
            BranchFDS->Open();
            AllBranchBox->setChecked(false);
        }
    }

    TFIBDataSet *DetailFDS;
    TdxMemData *ReportMDS;
    TFIBDataSet *BranchFDS;
    TDataSource *BranchSource;
    TDBLookupComboBox *BranchBox;
    QCheckBox *AllBranchBox;

protected:
    void FormCreate() override
    {
        // The four category code fields were declared without labels, so they are handled here,
        // before the base class sets up the form.
        LabelItemCategories(*ReportFDS);
        TReceiptPrintBaseForm::FormCreate();
    }

    void SetPrmValues() override
    {
        // A run starts on the ranking query, whatever the source was set to before;
        // PrepareReportData switches to the table later.
        ReportSrc->SetDataSet(ReportFDS);
        const QDate from = ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate();
        const QDate to = ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate();
        // A line counts only if its own date and the date of its receipt are both in the range.
        // For March, a line dated 31 March on a receipt dated 1 April is left out.
        AddPrmDateRange(QStringLiteral("R.RC_DATE"), from, to);
        AddPrmDateRange(QStringLiteral("ITS.IS_DATE"), from, to);
        // With "Όλα" unchecked but no store chosen every store counts.
        const TField &branch = ReportPrmFDS->FieldByName(QStringLiteral("BRANCH"));
        if (BranchFDS->Active() && !branch.IsNull())
            AddPrmCondition(QStringLiteral("BR.BR_ID = ") + QString::number(branch.AsInteger()));
        // Grouping is on the in-memory table and by IT_ID, because the rows after an item's first
        // one carry no code or description.
        SetGroupField(&ReportMDS->FieldByName(QStringLiteral("IT_ID")), 1);
        SetGroupOptions(1, false, QString(), true);
    }

    // The ranking is read completely into a list and closed before the first colour query runs.
    // From then on the list supplies the items and DetailFDS the colours.
    void PrepareReportData() override
    {
        const TCursorGuard hourglass;
        QList<TRankedItem> items;
        try {
            ReportFDS->FillSessionParams(MainState().ComId, GetPCName());
            ReportFDS->Open();
            for (ReportFDS->First(); !ReportFDS->Eof(); ReportFDS->Next())
                items.append({ReportFDS->FieldByName(QStringLiteral("IT_ID")).AsInteger(),
                              ReportFDS->FieldByName(QStringLiteral("IT_CODE")).AsString(),
                              ReportFDS->FieldByName(QStringLiteral("IT_DESC")).AsString(),
                              ReportFDS->FieldByName(QStringLiteral("ACC_NAME")).AsString(),
                              ReportFDS->FieldByName(QStringLiteral("TOT_QUANT")).AsFloat()});
            ReportFDS->Close();
        } catch (...) {
            // The query is closed on failure too, and the exception goes on to the caller before
            // the table is filled from a half-read ranking.
            ReportFDS->Close();
            throw;
        }
        // The conditions are the same for each item, so they are set once; between the colour
        // queries only IT_ID changes.
        DetailFDS->SetFilter(CombinedCondition());
        FillColorTop(*ReportMDS, items, [this](int itId) {
            QList<TColorSales> colours;
            // Closing first makes Open run the query again with the new IT_ID. One such query runs
            // per ranked item.
            DetailFDS->Close();
            DetailFDS->ParamByName(QStringLiteral("IT_ID")).SetValue(itId);
            DetailFDS->Open();
            for (DetailFDS->First(); !DetailFDS->Eof(); DetailFDS->Next())
                colours.append({DetailFDS->FieldByName(QStringLiteral("IP_COLOR")).AsString(),
                                DetailFDS->FieldByName(QStringLiteral("TOT_QUANT")).AsFloat(),
                                DetailFDS->FieldByName(QStringLiteral("TOT_VALUE")).AsFloat()});
            DetailFDS->Close();
            return colours;
        });
        // The source changes over only when the table is filled; AfterReport sets it back to the
        // query.
        ReportSrc->SetDataSet(ReportMDS);
    }

    void AfterReport() override { ReportSrc->SetDataSet(ReportFDS); }
};

// "Πωλήσεων / Κατηγορία Είδους": sales grouped by the item category chosen at run time.
class TReportSalesItemGroup final : public TReceiptPrintForm
{
public:
    TReportSalesItemGroup()
        : TReceiptPrintForm(QStringLiteral("TReportSalesItemGroup"), tr("Πωλήσεων / Κατηγορία Είδους"),
                            ItemParam | BarcodeParam | CashParam | DaysParam)
    {
        // These names must use aliases of the statement below: CA, IT and IP. Their lower case
        // does not matter, as unquoted SQL names ignore case.
        CashColumn = QStringLiteral("CA.CA_NO");
        ItemColumn = QStringLiteral("it.it_code");
        BarcodeColumn = QStringLiteral("ip.it_barcode");
        FeatureGrp = Panel->AddCombo(tr("Κατηγορία Ομαδοποίησης"), QStringLiteral("FeatureGrp"));
        // The position counts, not the text: SetPrmValues turns index 0 to 3 into IF1_ID to
        // IF4_ID. Index 0 matches the join that the statement starts with.
        FeatureGrp->addItems({tr("Κατηγορία 1"), tr("Κατηγορία 2"), tr("Κατηγορία 3"), tr("Κατηγορία 4")});
        FeatureGrp->setCurrentIndex(0);
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IF1.IF_CODE FROM RECEIPT R\n"
            "JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS\n"
            "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "JOIN DOCKIND DKK ON DKK.DK_ID = ITS.IS_KIND\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n") + MonthJoin() + u'\n' + WeekdayJoin() + QStringLiteral(
            "\n/*JN1*/ LEFT OUTER JOIN ITEMFEATURE IF1 ON IT.IF1_ID = IF1.IF_ID /*JN2*/\n"
            "WHERE /*FLT1*/ DK.DK_TYPE = 2 AND R.RC_STATE = 0\n/*GRP1*/\n/*ORD1*/\n"
            "/*\nFIELD:RC_DATE,'Ημερομηνία',12\nFIELD:GEN_COUNTER,'αα',5\nGROUP:R.RC_DATE,'Σύνολο ημέρας',T,F,T\n"
            "GROUP:IF1.IF_CODE,'Κατηγορία',F,F,F\nORDER:IF1.IF_CODE,ASC,\nCHARTSERIES:TOT_QUANT,BAR,IF_CODE\n"
            "CHARTSERIES:TOT_VALUE,BAR,IF_CODE\n*/"));
        // Origin gives the SQL expression behind a field, so it may use only aliases joined above.
        // IF_CODE and IF_DESC refer to IF1 whichever category is chosen. Quantities take DK_ST_OQF
        // from the kind of the line, while values take their factors from the kind of the receipt.
        DeclareFields(*ReportFDS, {
            {.Name = "IF_CODE", .Size = 15, .Label = "Κωδ.Κατ", .Origin = "IF1.IF_CODE"},
            {.Name = "IF_DESC", .Size = 39, .Label = "Κατηγορία", .Origin = "IF1.IF_DESC"},
            {.Name = "TOT_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα",
             .Origin = "SUM(ITS.IS_QUANT*DKK.DK_ST_OQF*LINESIGN(DK, DKK)) AS TOT_QUANT", .Sum = true, .Format = "0.q",
             .Tag = 8},
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία",
             .Origin = "SUM(ITS.IS_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS TOT_VALUE", .Sum = true, .Tag = 1032},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = "R.RC_DATE", .Visible = false,
             .Format = "dd-mm-yy", .Tag = 512},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ωρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "CA_NO", .Type = ftInteger, .Label = "Θ/Τ", .Origin = "CA.CA_NO", .Visible = false},
            {.Name = "CA_DESC", .Size = 29, .Label = "Θέση/Ταμείο", .Origin = "CA.CA_DESC", .Visible = false},
            {.Name = "IT_CODE", .Size = 25, .Label = "Κωδικός", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή", .Origin = "IT.IT_DESC", .Visible = false},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "ITS.IT_BARCODE", .Visible = false},
            {.Name = "IT_DESC2", .Size = 39, .Label = "Περιγραφή (Barcode)", .Origin = "IP.IT_DESC2",
             .Visible = false},
            {.Name = "IS_KIND", .Type = ftSmallint, .Label = "ΚΚ", .Origin = "ITS.IS_KIND", .Visible = false},
            {.Name = "DK_DESC", .Size = 39, .Label = "Αιτιολογία κίνησης", .Origin = "DKK.DK_DESC", .Visible = false},
            {.Name = "IS_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ. Αξία",
             .Origin = "SUM(ITS.IS_NETVALUE*DK.DK_ST_OVF*DK.DK_CANC_F)", .Visible = false, .Sum = true},
            {.Name = "DW_NAME", .Size = 19, .Label = "Ημέρα", .Origin = "DW.DW_NAME", .Visible = false},
            {.Name = "FP_NO", .Type = ftInteger, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false},
            {.Name = "FP_NAME", .Size = 19, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
        });
    }

    QComboBox *FeatureGrp;

protected:
    void SetPrmValues() override
    {
        // The category join follows the choice; the alias stays IF1 and the markers stay for the next run.
        QString sql = ReportFDS->SelectSQL();
        const qsizetype start = sql.indexOf(u"/*JN1*/");
        const qsizetype end = sql.indexOf(u"/*JN2*/");
        if (start >= 0 && end > start)
            sql = sql.left(start)
                  + QStringLiteral("/*JN1*/ LEFT OUTER JOIN ITEMFEATURE IF1 ON IT.IF%1_ID = IF1.IF_ID /*JN2*/")
                        .arg(FeatureGrp->currentIndex() + 1)
                  + sql.mid(end + 7);
        ReportFDS->SetSelectSQL(sql);
        // Called last, so that the base class works with the statement that has the chosen join.
        TReceiptPrintForm::SetPrmValues();
    }
};

} // namespace

// Must run before FillColorTop, which finds the fields by these names.
void DeclareColorTopTable(TdxMemData &table)
{
    // A free function has no tr of its own, so the texts are looked up in the ReportWindows
    // context.
    const auto tr = [](const char *text) { return QCoreApplication::translate("ReportWindows", text); };
    // Not shown, but needed as the group field of the report.
    table.AddField(QStringLiteral("IT_ID"), ftInteger).SetVisible(false);
    table.AddField(QStringLiteral("IT_CODE"), ftString, 25).SetDisplayLabel(tr("Κωδικός"));
    table.AddField(QStringLiteral("IT_DESC"), ftString, 50).SetDisplayLabel(tr("Περιγραφή"));
    // Filled on the first row of an item only, so a sum counts each item once. For 5 sold as 3 red
    // and 2 blue, TOTQUANT holds 5 and then nothing, QUANT holds 3 and 2, and both add up to 5.
    TField &total = table.AddField(QStringLiteral("TOTQUANT"), ftFloat);
    total.SetDisplayLabel(tr("Ποσότητα"));
    total.SetDefaultExpression(QStringLiteral("SUM"));
    table.AddField(QStringLiteral("IP_COLOR"), ftString, 15).SetDisplayLabel(tr("Χρώμα"));
    TField &quant = table.AddField(QStringLiteral("QUANT"), ftFloat);
    quant.SetDisplayLabel(tr("Ποσότητα"));
    quant.SetDefaultExpression(QStringLiteral("SUM"));
    TField &value = table.AddField(QStringLiteral("VALUE"), ftFloat);
    value.SetDisplayLabel(tr("Αξία"));
    value.SetDefaultExpression(QStringLiteral("SUM"));
    value.SetCurrency(true);
    table.AddField(QStringLiteral("ACC_NAME"), ftString, 50).SetDisplayLabel(tr("Προμηθευτής"));
}

// An item's row is opened before its colours are known. The first colour completes that row and
// each further one gets a new row, so two colours give Append, Post, Append, Post. Without colours
// the row stays in dsInsert until the next item, or the end of the loop, posts it. The callback
// runs while a row is open, so it must not move or post the table. An empty item list leaves the
// table open without rows.
void FillColorTop(TdxMemData &table, const QList<TRankedItem> &items,
                  const std::function<QList<TColorSales>(int itId)> &colorsOf)
{
    // Reopening the in-memory table drops the rows of the previous run.
    table.Close();
    table.Open();
    for (const TRankedItem &item : items) {
        // A row still being filled belongs to the previous item, which had no colours.
        if (table.State() == dsInsert)
            table.Post();
        table.Append();
        table.FieldByName(QStringLiteral("IT_ID")).SetValue(item.ItId);
        table.FieldByName(QStringLiteral("IT_CODE")).SetValue(item.Code);
        table.FieldByName(QStringLiteral("IT_DESC")).SetValue(item.Desc);
        table.FieldByName(QStringLiteral("TOTQUANT")).SetValue(item.Quant);
        table.FieldByName(QStringLiteral("ACC_NAME")).SetValue(item.Supplier);
        const QList<TColorSales> colours = colorsOf(item.ItId);
        for (qsizetype i = 0; i < colours.size(); ++i) {
            // Already set on the first row, but an appended row starts blank and would fall
            // outside its item's group without it.
            table.FieldByName(QStringLiteral("IT_ID")).SetValue(item.ItId);
            table.FieldByName(QStringLiteral("IP_COLOR")).SetValue(colours.at(i).Color);
            table.FieldByName(QStringLiteral("QUANT")).SetValue(colours.at(i).Quant);
            table.FieldByName(QStringLiteral("VALUE")).SetValue(colours.at(i).Value);
            table.Post();
            // No row is opened after the last colour; otherwise the dsInsert checks would post a
            // blank one.
            if (i + 1 < colours.size())
                table.Append();
        }
    }
    // The last item has no successor to post its row if it had no colours.
    if (table.State() == dsInsert)
        table.Post();
}

// Each factory builds a new form per call and keeps no pointer to it.
void RegisterRankingReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TSalesReportTop"), [] { return new TSalesReportTop; });
    registry.Register(QStringLiteral("TReportSalesColorTop"), [] { return new TReportSalesColorTop; });
    registry.Register(QStringLiteral("TReportSalesItemGroup"), [] { return new TReportSalesItemGroup; });
}

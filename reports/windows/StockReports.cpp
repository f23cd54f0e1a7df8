// Stock reports: remains by costing mode, reorder and stocktake lists, the
// stock balance sheets and the colour/size matrix of remains.
#include "MemoryReports.h"
#include "PartRegistrations.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <reports/forms/PrintBaseForm.h>
#include <reports/forms/PrintForm.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/settings/AppSettings.h>
#include <core/settings/FiscalYear.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QSignalBlocker>

#include <array>

namespace {

// Makes an extra dataset for a form that needs more than its ready-made ReportFDS. The form is
// passed to the constructor as owner, so callers keep the raw pointer and don't delete it. The
// transaction stays owned by the form; the dataset just gets a pointer to it. The SQL may be empty
// at this point: TReportStockRemain passes an empty string and sets the statement straight
// afterwards.
TFIBDataSet *NewData(TReportFormBase &form, const QString &name, const QString &sql)
{
    auto *data = new TFIBDataSet(&form);
    data->SetName(name);
    data->SetTransaction(form.IBTransaction1.get());
    data->SetSelectSQL(sql);
    return data;
}

// The remains report of one costing mode and view: per item, per barcode, or per item beside one warehouse.
enum class TRemainView { Item, Barcode, Warehouse };

// Puts the statement together from pieces. The select list names just IT_CODE, because the other
// column expressions sit in the Origin of the fields that DeclareRemainFields adds. An alias used
// there has to be joined here under the same mode and view: F2 for modes 1 and 2, WHF for
// Warehouse, IP for Barcode, GW for the two views other than Barcode. Change the two functions
// together.
QString RemainSql(int mode, TRemainView view)
{
    const bool barcode = view == TRemainView::Barcode;
    // The barcode view starts from ITEMPRICE, so an item with three ITEMPRICE rows gives three
    // report rows and an item with none gives no row. The other views start from ITEM. ON 1=1 is
    // enough for the procedures, since their arguments already tie them to the current row, and
    // LEFT JOIN keeps that row when a procedure returns nothing.
    QString sql = QStringLiteral("SELECT IT.IT_CODE FROM ");
    sql += barcode ? QStringLiteral("ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
                                    "LEFT JOIN ITEMPFIN(IP.IP_ID, :FY_ID, -1) ITF ON 1=1\n")
                   : QStringLiteral("ITEM IT\nLEFT JOIN ITEMFIN(IT.IT_ID, :FY_ID, -1) ITF ON 1=1\n");
    // Mode 0 takes both its prices from ITF and needs no second procedure. Mode 1 reads cost and
    // sale price from F2. Mode 2 takes its cost from IT.IT_SUGGCOST but still needs F2 for the
    // sale price, hence the test against 0 and not for mode 1.
    if (mode != 0)
        sql += barcode ? QStringLiteral("LEFT JOIN ITEMPFIN2(IP.IP_ID, :FY_ID) F2 ON 1=1\n")
                       : QStringLiteral("LEFT JOIN ITEMFIN2(IT.IT_ID, :FY_ID) F2 ON 1=1\n");
    // ITEMFIN is joined a second time, with :WHID as third argument in place of -1, so that both
    // remains stand in the same row. This view alone has a :WHID parameter, which is why
    // PrepareReportData looks for it before setting it.
    if (view == TRemainView::Warehouse)
        sql += QStringLiteral("LEFT JOIN ITEMFIN(IT.IT_ID, :FY_ID, :WHID) WHF ON 1=1\n");
    // GW supplies the retail and wholesale price where no ITEMPRICE row is joined. The barcode
    // view reads the two prices from IP itself.
    if (!barcode)
        sql += QStringLiteral("LEFT JOIN GETWHPRICE(IT.IT_ID) GW ON 1=1\n");
    // These are LEFT JOINs so that an item without a supplier, unit, type or feature is still
    // listed. The 1=1 gives WHERE a condition even when no filter is added, and the FLT1, GRP1 and
    // ORD1 marks are SQL comments, so the database skips them if they are left as they stand.
    sql += QStringLiteral("LEFT JOIN ACCOUNT SUP ON SUP.ACC_ID = IT.ACC_ID\n"
                          "LEFT JOIN STOCKUNIT SU ON SU.SU_ID = IT.SU_ID\n"
                          "LEFT JOIN VAT ON VAT.VAT_ID = IT.VAT_ID\n"
                          "LEFT JOIN ITEMGLGROUP IGG ON IGG.IGG_ID = IT.IGG_ID\n"
                          "LEFT JOIN ITEMTYPE ITT ON ITT.ITT_ID = IT.ITT_ID\n"
                          "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
                          "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
                          "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
                          "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID\n"
                          "WHERE /*FLT1*/ 1=1\n/*GRP1*/\n/*ORD1*/\n/*\n");
    // The ORDER line lies inside an SQL comment, so the database doesn't sort by it as written. It
    // has to name a field the view really declares: IT_BARCODE exists in the barcode view alone.
    sql += barcode ? QStringLiteral("ORDER:IT_BARCODE\n*/") : QStringLiteral("ORDER:IT_CODE\n*/");
    return sql;
}

// Adds the columns of one mode and view. Pass the same mode and view as to RemainSql for this
// dataset, otherwise an Origin can refer to an alias that isn't joined. The colors flag matters
// for the barcode view alone, where it shows or hides colour and size.
void DeclareRemainFields(TDataSet &data, int mode, TRemainView view, bool colors)
{
    // The price expression is chosen once and used both for the price column and for the value
    // columns, so the two can't drift apart. In mode 1, for example, BUYCOST becomes
    // ITF.IT_REMAIN*F2.IT_LBUYPRICE, so a remain of 10 at a price of 2.50 gives a cost of 25.
    const QString buy = mode == 0 ? QStringLiteral("ITF.IT_ABUYPRICE")
                      : mode == 1 ? QStringLiteral("F2.IT_LBUYPRICE")
                                  : QStringLiteral("IT.IT_SUGGCOST");
    const QString sale = mode == 0 ? QStringLiteral("ITF.IT_ASALEPRICE") : QStringLiteral("F2.IT_LSALEPRICE");
    const bool barcode = view == TRemainView::Barcode;
    // Sums: the remain and its cost, except the remain of the per-barcode views of modes 1 and 2.
    const bool remainSum = !barcode || mode == 0;
    DeclareFields(data, {
        {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
        {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC"},
    });
    if (barcode)
        DeclareFields(data, {
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "IP.IT_BARCODE"},
            {.Name = "IP_DESC", .Size = 39, .Label = "Περιγραφή BarCode", .Origin = "IP.IT_DESC"},
        });
    TField &remain = data.AddField(QStringLiteral("IT_REMAIN"), ftBCD, 3);
    remain.SetDisplayLabel(QObject::tr("Υπόλοιπο"));
    remain.SetOrigin(QStringLiteral("ITF.IT_REMAIN"));
    remain.SetDisplayFormat(QStringLiteral("0.q"));
    if (remainSum)
        remain.SetDefaultExpression(QStringLiteral("SUM"));
    if (barcode) {
        DeclareFields(data, {
            {.Name = "IP_COLOR", .Size = 7, .Label = "Χρώμα", .Origin = "IP.IP_COLOR"},
            {.Name = "IP_SIZE", .Size = 5, .Label = "Μέγεθος", .Origin = "IP.IP_SIZE"},
        });
        // Colour and size are declared even when the setting is off and are merely hidden, so the
        // set of fields in a barcode dataset doesn't depend on the setting.
        data.FieldByName(QStringLiteral("IP_COLOR")).SetVisible(colors);
        data.FieldByName(QStringLiteral("IP_SIZE")).SetVisible(colors);
    }
    // The three warehouse columns repeat remain, cost and sale value with the WHF remain. Their
    // labels are provisional: WarehouseChanged replaces them with ones that carry the warehouse
    // name, and it finds the fields by the names given here.
    if (view == TRemainView::Warehouse) {
        TField &whRemain = data.AddField(QStringLiteral("IT_REMAIN1"), ftBCD, 3);
        whRemain.SetDisplayLabel(QObject::tr("Υπόλοιπο"));
        whRemain.SetOrigin(QStringLiteral("WHF.IT_REMAIN"));
        whRemain.SetDefaultExpression(QStringLiteral("SUM"));
        TField &cost2 = data.AddField(QStringLiteral("BUYCOST2"), ftFloat);
        cost2.SetDisplayLabel(QObject::tr("Κόστος Υπολοίπου"));
        // The warehouse cost uses the same price as BUYCOST and differs in the quantity alone.
        // With a WHF remain of 4, an ITF remain of 10 and a price of 2.50, BUYCOST2 is 10 and
        // BUYCOST is 25.
        cost2.SetOrigin(QStringLiteral("WHF.IT_REMAIN*") + buy);
        cost2.SetVisible(false);
        TField &sale2 = data.AddField(QStringLiteral("SALEVAL2"), ftFloat);
        sale2.SetDisplayLabel(QObject::tr("Αξία πώλησης"));
        sale2.SetOrigin(QStringLiteral("WHF.IT_REMAIN*") + sale);
        sale2.SetVisible(false);
    }
    TField &cost = data.AddField(QStringLiteral("BUYCOST"), ftFloat);
    cost.SetDisplayLabel(QObject::tr("Κόστος Υπολοίπου"));
    cost.SetOrigin(QStringLiteral("ITF.IT_REMAIN*") + buy);
    cost.SetVisible(false);
    cost.SetDefaultExpression(QStringLiteral("SUM"));
    TField &saleValue = data.AddField(QStringLiteral("SALEVAL"), ftFloat);
    saleValue.SetDisplayLabel(QObject::tr("Αξία πώλησης"));
    saleValue.SetOrigin(QStringLiteral("ITF.IT_REMAIN*") + sale);
    saleValue.SetVisible(false);
    TField &buyPrice = data.AddField(QStringLiteral("BUYPRICE"), ftFloat);
    buyPrice.SetDisplayLabel(QObject::tr("Τιμή Κόστους"));
    buyPrice.SetOrigin(buy);
    buyPrice.SetVisible(false);
    TField &salePrice = data.AddField(QStringLiteral("SALEPRICE"), ftFloat);
    salePrice.SetDisplayLabel(QObject::tr("Μ. Τιμή πώλησης"));
    salePrice.SetOrigin(sale);
    salePrice.SetVisible(false);
    TField &price = data.AddField(QStringLiteral("IP_PRICE"), ftFloat);
    price.SetDisplayLabel(QObject::tr("Τιμή Λιανικής"));
    // The alias follows the join made in RemainSql: GW isn't joined in the barcode view, and IP
    // isn't joined in the others.
    price.SetOrigin(barcode ? QStringLiteral("IP.IP_PRICE") : QStringLiteral("GW.IP_PRICE"));
    price.SetVisible(false);
    TField &wholesale = data.AddField(QStringLiteral("IP_WHPRICE"), ftFloat);
    wholesale.SetDisplayLabel(QObject::tr("Τιμή Χονδρικής"));
    wholesale.SetOrigin(barcode ? QStringLiteral("IP.IP_WHPRICE") : QStringLiteral("GW.IP_WHPRICE"));
    wholesale.SetVisible(false);
    DeclareFields(data, {
        {.Name = "SUP_CODE", .Size = 15, .Label = "Κωδ. Προμηθευτή", .Origin = "SUP.ACC_CODE", .Visible = false},
        {.Name = "SUP_NAME", .Size = 39, .Label = "Προμηθευτής", .Origin = "SUP.ACC_NAME", .Visible = false},
        {.Name = "SU_CODE", .Size = 9, .Label = "Μον.", .Origin = "SU.SU_CODE", .Visible = false},
        {.Name = "VAT_DATA", .Type = ftFloat, .Label = "ΦΠΑ %", .Origin = "VAT.VAT_DATA", .Visible = false},
        {.Name = "IGG_DESC", .Size = 31, .Label = "Λογιστική Ομάδα", .Origin = "IGG.IGG_DESC", .Visible = false},
        {.Name = "IT_INSDATE", .Type = ftDate, .Label = "Ημ/νία Εισαγωγής", .Origin = "IT.IT_INSDATE",
         .Visible = false},
        {.Name = "ITT_DESC", .Size = 29, .Label = "Τύπος", .Origin = "ITT.ITT_DESC", .Visible = false},
        {.Name = "IF1_CODE", .Size = 15, .Label = "Κωδ(1)", .Origin = "IF1.IF_CODE", .Visible = false},
        {.Name = "IF2_CODE", .Size = 15, .Label = "Κωδ(2)", .Origin = "IF2.IF_CODE", .Visible = false},
        {.Name = "IF3_CODE", .Size = 15, .Label = "Κωδ(3)", .Origin = "IF3.IF_CODE", .Visible = false},
        {.Name = "IF4_CODE", .Size = 15, .Label = "Κωδ(4)", .Origin = "IF4.IF_CODE", .Visible = false},
    });
}

// Item remains valued by the costing mode.
class TReportStockRemain final : public T_PrintForm
{
public:
    // Prepares nine datasets up front, three views by three costing modes, so that a change of
    // view later is just a choice among them. The names in the parameter row are shared keys: the
    // panel rows bind to them here and SetPrmValues reads them back through ParamText, so a
    // renamed column has to be renamed in all three places.
    TReportStockRemain()
        : Panel(*this)
    {
        setObjectName(QStringLiteral("TReportStockRemain"));
        setWindowTitle(tr("Υπόλοιπα Αποθήκης"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"ITCODE1 VARCHAR(15)", "ITCODE2 VARCHAR(15)", "SCODE1 VARCHAR(15)",
                                                "SCODE2 VARCHAR(15)", "BARCODE1 VARCHAR(15)",
                                                "BARCODE2 VARCHAR(15)"}));
        CodeEdits = Panel.AddRange(tr("Κωδικός"), QStringLiteral("ITCODE1"), QStringLiteral("ITCODE2"));
        Panel.AddRange(tr("Προμηθευτής"), QStringLiteral("SCODE1"), QStringLiteral("SCODE2"));
        BarcodeEdits = Panel.AddRange(tr("BarCode"), QStringLiteral("BARCODE1"), QStringLiteral("BARCODE2"));
        cboxRemainOn = Panel.AddCheck(tr("Να συμπεριληφθούν μόνο όσα είδη έχουν υπόλοιπο"),
                                      QStringLiteral("cboxRemainOn"));
        cboxRemPerBC = Panel.AddCheck(tr("Εμφάνιση υπολοίπων ανά BarCode"), QStringLiteral("cboxRemPerBC"));
        WhouseCBox = Panel.AddCombo(tr("Απ. Χώρος"), QStringLiteral("WhouseCBox"));
        // A missing setting counts as "F", so colour and size stay hidden unless the value is
        // exactly "T".
        const bool colors = GetAppInfoValue(QStringLiteral("COLOR_ENABLE"), QStringLiteral("F")) == u"T";
        // The rows of this table follow the view and the columns the mode. The row order has to
        // match the views array below and the numbers 0, 1 and 2 that SelectReportDataSet works
        // out.
        const std::array<const char *, 3> names[3] = {{"ReportFDS", "Report2FDS", "Report3FDS"},
                                                      {"ReportBcFDS", "ReportBc2FDS", "ReportBc3FDS"},
                                                      {"ReportWHFDS", "ReportWH2FDS", "ReportWH3FDS"}};
        const TRemainView views[3] = {TRemainView::Item, TRemainView::Barcode, TRemainView::Warehouse};
        for (int view = 0; view < 3; ++view) {
            for (int mode = 0; mode < 3; ++mode) {
                // The form's own ReportFDS serves the item view in mode 0; the other eight
                // datasets are created here. All nine get their SQL and fields from the same two
                // calls, so ReportFDS needs no separate setup.
                TFIBDataSet *data = view == 0 && mode == 0
                                      ? ReportFDS
                                      : NewData(*this, QString::fromLatin1(names[view][mode]), QString());
                data->SetSelectSQL(RemainSql(mode, views[view]));
                DeclareRemainFields(*data, mode, views[view], colors);
                m_data[view][mode] = data;
            }
        }
        // The clicked signal comes from a user's click and not from setChecked. Code that ticks
        // this box has to enable the edits and call SelectReportDataSet itself. Ticking it also
        // locks the warehouse list, since there is no view that is both per barcode and per
        // warehouse.
        connect(cboxRemPerBC, &QCheckBox::clicked, this, [this] {
            const bool perBarcode = cboxRemPerBC->isChecked();
            BarcodeEdits.first->setEnabled(perBarcode);
            BarcodeEdits.second->setEnabled(perBarcode);
            CodeEdits.first->setEnabled(!perBarcode);
            CodeEdits.second->setEnabled(!perBarcode);
            WhouseCBox->setEnabled(!perBarcode);
            SelectReportDataSet();
        });
        // Unlike clicked, currentIndexChanged also fires when code changes the index, which is why
        // FormCreate blocks the signals while it fills the list.
        connect(WhouseCBox, &QComboBox::currentIndexChanged, this, [this](int index) { WarehouseChanged(index); });
    }

    // Chooses the dataset from the costing mode and the two view controls. The mode is read afresh
    // at each call. A mode outside 0 to 2 leaves the present dataset in place and keeps the array
    // index within bounds. The barcode box is tested before the warehouse. With the box clear,
    // warehouse index 2 and mode 1, the choice is m_data[2][1], the dataset named ReportWH2FDS.
    void SelectReportDataSet()
    {
        const int mode = AppSettings().CostMode;
        if (mode < 0 || mode > 2)
            return;
        const int view = cboxRemPerBC->isChecked() ? 1 : WhouseCBox->currentIndex() > 0 ? 2 : 0;
        SetReportDataSet(m_data[view][mode]);
    }

    std::pair<TDBEdit *, TDBEdit *> CodeEdits;
    std::pair<TDBEdit *, TDBEdit *> BarcodeEdits;
    QCheckBox *cboxRemainOn;
    QCheckBox *cboxRemPerBC;
    QComboBox *WhouseCBox;

protected:
    void FormCreate() override
    {
        T_PrintForm::FormCreate();
        BarcodeEdits.first->setEnabled(false);
        BarcodeEdits.second->setEnabled(false);
        // Adding the first entry to an empty combo box moves its index from -1 to 0, which would
        // run WarehouseChanged while the list is still being filled. The blocker lasts until the
        // end of the method, so the last line has to call SelectReportDataSet by hand.
        QSignalBlocker quiet(WhouseCBox);
        // The dash takes index 0 and stands for no warehouse. The tests for an index above 0
        // elsewhere in this class rely on it being first.
        WhouseCBox->addItem(QStringLiteral("-"));
        // Without DataMod the list keeps just the dash, so the warehouse view can't be chosen. The
        // list stores descriptions and no ids, which is why PrepareReportData has to look the id
        // up again.
        if (DataMod) {
            TFIBDataSet list;
            list.SetTransaction(IBTransaction1.get());
            list.SetSelectSQL(QStringLiteral(" SELECT * FROM WHOUSE WH"));
            list.Open();
            for (list.First(); !list.Eof(); list.Next())
                WhouseCBox->addItem(list.FieldByName(QStringLiteral("WH_DESC")).AsString());
            list.Close();
        }
        WhouseCBox->setCurrentIndex(0);
        SelectReportDataSet();
    }

    void SetPrmValues() override
    {
        AddPrmRange(ParamText(*this, "SCODE1"), ParamText(*this, "SCODE2"), QStringLiteral("SUP.ACC_CODE"));
        AddPrmRange(ParamText(*this, "ITCODE1"), ParamText(*this, "ITCODE2"), QStringLiteral("IT.IT_CODE"));
        // The range names IP, an alias that the barcode statements alone join. Adding it in
        // another view would make the SQL invalid.
        if (cboxRemPerBC->isChecked())
            AddPrmRange(ParamText(*this, "BARCODE1"), ParamText(*this, "BARCODE2"), QStringLiteral("IP.IT_BARCODE"));
        // The test is for a remain other than zero, so negative remains are listed too: -2 stays,
        // 0 goes, and a NULL remain goes as well, since a comparison with NULL isn't true. The
        // warehouse view also tests the ITF remain, so an item with 5 there and 0 in the chosen
        // warehouse is still printed.
        if (cboxRemainOn->isChecked())
            AddPrmCondition(QStringLiteral("ITF.IT_REMAIN <> 0"));
    }

    void PrepareReportData() override
    {
        RepFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(WorkingFiscalYearId());
        // An index above 0 alone isn't enough, because the dataset in use may lack :WHID; looking
        // for the parameter first avoids setting one that doesn't exist.
        if (WhouseCBox->currentIndex() > 0 && RepFDS->Params().FindParam(QStringLiteral("WHID"))) {
            QVariant id;
            LookupValue(QStringLiteral("WH_ID"), QStringLiteral("WHOUSE"), QStringLiteral("WH_DESC"),
                        WhouseCBox->currentText(), id);
            // If the description leads to no id, 0 is sent, so the parameter has a number in
            // either case.
            RepFDS->ParamByName(QStringLiteral("WHID")).SetValue(id.isValid() && !id.isNull() ? id.toInt() : 0);
        }
    }

private:
    // Locks the barcode box while a warehouse is chosen, the counterpart of the box locking the
    // list. The labels are changed in the datasets of all three modes, because the mode is read
    // later, in SelectReportDataSet. Going back to the dash leaves the old labels alone, which
    // does no harm to the display as that view is no longer the one selected.
    void WarehouseChanged(int index)
    {
        cboxRemPerBC->setEnabled(index <= 0);
        if (index > 0) {
            const QString name = WhouseCBox->currentText();
            for (TFIBDataSet *data : m_data[2]) {
                data->FieldByName(QStringLiteral("IT_REMAIN1")).SetDisplayLabel(tr("Υπ. ") + name);
                data->FieldByName(QStringLiteral("BUYCOST2")).SetDisplayLabel(tr("Κόστος Υπ. ") + name);
                data->FieldByName(QStringLiteral("SALEVAL2")).SetDisplayLabel(tr("Αξία Πώλ. ") + name);
            }
        }
        SelectReportDataSet();
    }

    TParamPanel Panel;
    // Indexed by view and then by mode. The pointers don't own the datasets, and [0][0] is the
    // form's ReportFDS.
    std::array<std::array<TFIBDataSet *, 3>, 3> m_data{};
};

// The colour/size matrix of remains.
class TColorSizeReportRemain final : public T_PrintBaseForm
{
public:
    // Two datasets take part in the print: ReportFDS reads one row per barcode, period and
    // warehouse total, and ReportMDS holds the matrix built from those rows. SizeDetFDS supplies
    // the size codes of one scale at a time, and BranchFDS feeds the branch list.
    TColorSizeReportRemain()
        : ReportMDS(new TdxMemData(this))
        , SizeDetFDS(new TFIBDataSet(this))
        , BranchFDS(new TFIBDataSet(this))
        , Panel(*this)
    {
        setObjectName(QStringLiteral("TColorSizeReportRemain"));
        setWindowTitle(tr("Υπόλοιπα κατά Χ/Μ"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"ITCODE1 VARCHAR(15)", "ITCODE2 VARCHAR(15)", "ACCCODE1 VARCHAR(15)",
                                                "ACCCODE2 VARCHAR(15)", "BRANCH INTEGER"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("ITCODE1"), QStringLiteral("ITCODE2"));
        Panel.AddRange(tr("Προμηθευτής"), QStringLiteral("ACCCODE1"), QStringLiteral("ACCCODE2"));
        BranchFDS->SetName(QStringLiteral("BranchFDS"));
        BranchFDS->SetTransaction(IBTransaction1.get());
        BranchFDS->SetSelectSQL(QStringLiteral("SELECT BR_ID, BR_DESC FROM BRANCH ORDER BY BR_ID"));
        auto *branches = new TDataSource(this);
        branches->SetDataSet(BranchFDS);
        BranchCompo = Panel.AddLookup(tr("Υποκατάστημα"), QStringLiteral("BRANCH"), branches, QStringLiteral("BR_ID"),
                                      QStringLiteral("BR_DESC"));
        AllBranchBox = new QCheckBox(tr("Όλα"), PanelParams);
        AllBranchBox->setObjectName(QStringLiteral("AllBranchBox"));
        Panel.AddBeside(AllBranchBox);
        // Whether BranchFDS is open records the choice of branch: closed means all branches, open
        // means that the list is in use. SetPrmValues tests this state and not the box.
        connect(AllBranchBox, &QCheckBox::clicked, this, [this] {
            if (AllBranchBox->isChecked())
                BranchFDS->Close();
            else
                BranchFDS->Open();
        });
        // Opening the branch list by any route clears the box, so box and dataset agree.
        // setChecked doesn't emit clicked, so the handler above isn't entered again from here.
        BranchFDS->AfterOpen = [this](TDataSet &) { AllBranchBox->setChecked(false); };
        ReportMDS->SetName(QStringLiteral("ReportMDS"));
        DeclareColorSizeTable(*ReportMDS);
        SizeDetFDS->SetName(QStringLiteral("SizeDetFDS"));
        SizeDetFDS->SetTransaction(IBTransaction1.get());
        // Ordering by SD_ID gives the codes in their stored sequence and not alphabetically, so
        // that L, M and S don't end up in that order by accident of spelling.
        SizeDetFDS->SetSelectSQL(QStringLiteral("SELECT SD_CODE FROM SIZEDETAIL WHERE SZ_ID = :SZ_ID ORDER BY SD_ID"));
        // The select list is written out in full here, so the fields declared below carry no
        // Origin. The ITL_TYPE filter takes in the stocktake rows (0) and the movement rows (1),
        // as a remain needs both. The inner joins drop barcodes without totals, while warehouse
        // and branch are LEFT JOINs. The sort brings the rows of one item and colour together.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IT.IT_CODE, IT.IT_DESC, IP.IP_COLOR, IP.IP_SIZE, IT.SZ_ID, IPT.ITL_Q1, IPT.ITL_Q2\n"
            "FROM ITEMPRICE IP\n"
            "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = IT.ACC_ID\n"
            "LEFT JOIN SIZES SZ ON SZ.SZ_ID = IT.SZ_ID\n"
            "JOIN ITEMPTOTAL IPT ON IPT.IP_ID = IP.IP_ID\n"
            "JOIN FISCALPERIOD FP ON FP.FP_ID = IPT.FP_ID\n"
            "LEFT JOIN WHOUSE WH ON WH.WH_ID = IPT.WH_ID\n"
            "LEFT JOIN BRANCH BR ON BR.BR_ID = WH.BR_ID\n"
            "WHERE /*FLT1*/ FP.FP_TYPE = 1 AND FP.FY_ID = :FY_ID AND IPT.ITL_TYPE IN (0,1)\n"
            "ORDER BY IT.IT_CODE,IP.IP_COLOR"));
        DeclareFields(*ReportFDS, {
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή"},
            {.Name = "IP_COLOR", .Size = 7, .Label = "Χρώμα"},
            {.Name = "IP_SIZE", .Size = 5, .Label = "Μέγεθος"},
            {.Name = "SZ_ID", .Type = ftInteger, .Visible = false},
            {.Name = "ITL_Q1", .Type = ftFloat, .Visible = false},
            {.Name = "ITL_Q2", .Type = ftFloat, .Visible = false},
        });
    }

    TdxMemData *ReportMDS;
    TFIBDataSet *SizeDetFDS;
    TFIBDataSet *BranchFDS;
    TDBLookupComboBox *BranchCompo;
    QCheckBox *AllBranchBox;

protected:
    void FormCreate() override
    {
        T_PrintBaseForm::FormCreate();
        // Starts with all branches. setChecked doesn't emit clicked, so this line neither opens
        // nor closes BranchFDS.
        AllBranchBox->setChecked(true);
    }

    void SetPrmValues() override
    {
        T_PrintBaseForm::SetPrmValues();
        ReportSrc->SetDataSet(ReportFDS);
        ReportFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(WorkingFiscalYearId());
        // Without a chosen branch no branch condition is added.
        const TField &branch = ReportPrmFDS->FieldByName(QStringLiteral("BRANCH"));
        // The branch counts just while its list is open. A BRANCH value left in the parameter row
        // from an earlier choice is therefore ignored once the box for all branches is ticked.
        // With branch 2 the condition reads BR.BR_ID = 2, which also leaves out totals whose
        // warehouse has no branch.
        if (BranchFDS->Active() && !branch.IsNull())
            AddPrmCondition(QStringLiteral("BR.BR_ID = %1").arg(branch.AsInteger()));
        AddPrmRange(ParamText(*this, "ITCODE1"), ParamText(*this, "ITCODE2"), QStringLiteral("IT.IT_CODE"));
        AddPrmRange(ParamText(*this, "ACCCODE1"), ParamText(*this, "ACCCODE2"), QStringLiteral("ACC.ACC_CODE"));
    }

    // Builds the matrix before printing. The memory table is closed, given its size columns and
    // opened again, and then filled from ReportFDS, which must have its session parameters before
    // it opens. The print source moves to ReportMDS after the filling has succeeded.
    void PrepareReportData() override
    {
        // Without the setting, 48 size columns are made. The same number goes to AddSizeColumns
        // and to FillColorSizeMatrix, so that the filling matches the columns that exist.
        const int n = GetAppInfoInt(QStringLiteral("SIZE_NUMBER"), 48);
        try {
            TCursorGuard hourglass;
            ReportMDS->Close();
            AddSizeColumns(*ReportMDS, n);
            ReportFDS->FillSessionParams(MainState().ComId, GetPCName());
            ReportFDS->Open();
            ReportMDS->Open();
            // The callback turns a size scale into its list of codes. SizeDetFDS is closed before
            // the parameter changes, so that the next Open runs the query for the new scale. A
            // scale without details returns an empty list.
            FillColorSizeMatrix(*ReportMDS, n, *ReportFDS, [this](int scale) {
                QStringList codes;
                SizeDetFDS->Close();
                SizeDetFDS->ParamByName(QStringLiteral("SZ_ID")).SetValue(scale);
                SizeDetFDS->Open();
                for (SizeDetFDS->First(); !SizeDetFDS->Eof(); SizeDetFDS->Next())
                    codes.append(SizeDetFDS->FieldByName(QStringLiteral("SD_CODE")).AsString());
                SizeDetFDS->Close();
                return codes;
            });
            ReportFDS->Close();
        } catch (...) {
            // On failure the cursor is open or closed depending on the step that threw, so it is
            // closed here too, the print source is put back on ReportFDS and the exception goes on
            // to the caller. The hourglass has already gone by then, as its guard lives inside the
            // try block.
            ReportFDS->Close();
            ReportSrc->SetDataSet(ReportFDS);
            throw;
        }
        ReportSrc->SetDataSet(ReportMDS);
        // The group field has to come from ReportMDS, the dataset now being printed. It is the
        // size scale, the same key by which the callback fetches the size codes.
        SetGroupField(ReportMDS->FindField(QStringLiteral("SZ_ID")), 1);
        SetGroupOptions(1, false, QString(), true);
    }

    // Undoes the switch made in PrepareReportData, so that the form has its query dataset as
    // source again between prints.
    void AfterReport() override { ReportSrc->SetDataSet(ReportFDS); }

private:
    TParamPanel Panel;
};

// Items below their safety limit.
class TReportStockReorder final : public T_PrintForm
{
public:
    TReportStockReorder()
        : Panel(*this)
    {
        setObjectName(QStringLiteral("TReportStockReorder"));
        setWindowTitle(tr("Κατάσταση Αναπαραγγελίας"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"ITCODE1 VARCHAR(25)", "ITCODE2 VARCHAR(25)"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("ITCODE1"), QStringLiteral("ITCODE2"));
        // The comparison is strict: with a limit of 10, a remain of 9 is listed and a remain of 10
        // isn't. An item whose limit or remain is NULL isn't listed either, because the comparison
        // then isn't true.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IT.IT_CODE FROM ITEM IT\n"
            "LEFT JOIN ITEMFIN(IT.IT_ID, :FY_ID, -1) ITF ON 1=1\n"
            "LEFT JOIN ACCOUNT SUP ON SUP.ACC_ID = IT.ACC_ID\n"
            "WHERE /*FLT1*/ IT_ORDERLIMIT > ITF.IT_REMAIN\n/*GRP1*/\n/*ORD1*/\n/*\nORDER:IT_CODE\n*/"));
        DeclareFields(*ReportFDS, {
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC"},
            {.Name = "IT_REMAIN", .Type = ftFloat, .Label = "Υπόλοιπο", .Origin = "ITF.IT_REMAIN", .Format = "0.q"},
            {.Name = "IT_ORDERLIMIT", .Type = ftFloat, .Label = "Όριο Ασφαλείας", .Origin = "IT.IT_ORDERLIMIT",
             .Format = "0.q"},
            {.Name = "SUP_CODE", .Size = 15, .Label = "Κωδ. Προμηθευτή", .Origin = "SUP.ACC_CODE"},
            {.Name = "SUP_NAME", .Size = 39, .Label = "Προμηθευτής", .Origin = "SUP.ACC_NAME"},
        });
    }

protected:
    void SetPrmValues() override
    {
        AddPrmRange(ParamText(*this, "ITCODE1"), ParamText(*this, "ITCODE2"), QStringLiteral("it.it_code"));
    }
    // The year is needed by the ITEMFIN join, which supplies the remain that is compared with the
    // limit.
    void PrepareReportData() override { RepFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(WorkingFiscalYearId()); }

private:
    TParamPanel Panel;
};

// The stocktake list, with or without the items that have no stocktake.
class TReportStockInventory final : public T_PrintForm
{
public:
    // Keeps two datasets with different starting tables. ReportFDS starts from the stocktake
    // totals per barcode; Report2FDS starts from the items, so that those without a stocktake row
    // can appear. Both use the alias ITT for their totals table, so the quantity and value fields
    // have the same Origin in each.
    TReportStockInventory()
        : Report2FDS(new TFIBDataSet(this))
        , Panel(*this)
    {
        setObjectName(QStringLiteral("TReportStockInventory"));
        setWindowTitle(tr("Κατάσταση Απογραφής"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"ITCODE1 VARCHAR(15)", "ITCODE2 VARCHAR(15)"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("ITCODE1"), QStringLiteral("ITCODE2"));
        InvCbox = Panel.AddCheck(tr("Να περιληφθούν όσα δεν έχουν απογραφή   "), QStringLiteral("InvCbox"));
        // The dataset changes on a user's click, while SetPrmValues reads the state of the box.
        // Setting the box from code would not fire clicked, and the year condition would then no
        // longer belong to the dataset in use.
        connect(InvCbox, &QCheckBox::clicked, this,
                [this] { SetReportDataSet(InvCbox->isChecked() ? Report2FDS : ReportFDS); });
        // ITL_TYPE 0 picks the stocktake rows. :FY_ID serves the ITEMCOST join alone; the year of
        // the stocktake itself is filtered by the condition on FP that SetPrmValues adds.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IT.IT_CODE FROM ITEMPTOTAL ITT\n"
            "JOIN ITEMPRICE IP ON IP.IP_ID = ITT.IP_ID\n"
            "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "JOIN FISCALPERIOD FP ON FP.FP_ID = ITT.FP_ID\n"
            "LEFT JOIN WHOUSE WH ON WH.WH_ID = ITT.WH_ID\n"
            "LEFT JOIN STOCKUNIT SU ON SU.SU_ID = IT.SU_ID\n"
            "LEFT JOIN VAT ON VAT.VAT_ID = IT.VAT_ID\n"
            "LEFT JOIN ITEMCOST(IP.IP_ID, :FY_ID, NULL, NULL, 1, 0) IC ON 1=1\n"
            "WHERE /*FLT1*/ ITT.ITL_TYPE = 0\n/*GRP1*/\n/*ORD1*/\n/*\nORDER:IT_CODE,ASC,\n*/"));
        DeclareFields(*ReportFDS, {
            {.Name = "GEN_COUNTER", .Type = ftInteger, .Label = "α/α"},
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC"},
            {.Name = "ITL_Q1", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα Απογραφής", .Origin = "ITT.ITL_Q1",
             .Sum = true, .Format = "0.q", .Tag = 128},
            {.Name = "ITL_V1", .Type = ftBCD, .Size = 2, .Label = "Αξία Απογραφής", .Origin = "ITT.ITL_V1",
             .Sum = true, .Tag = 128},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "IP.IT_BARCODE", .Visible = false},
            {.Name = "WH_DESC", .Size = 29, .Label = "Α.Χώρος", .Origin = "WH.WH_DESC", .Visible = false},
            {.Name = "SU_CODE", .Size = 9, .Label = "Μον.", .Origin = "SU.SU_CODE", .Visible = false},
            {.Name = "VAT_DATA", .Type = ftFloat, .Label = "ΦΠΑ %", .Origin = "VAT.VAT_DATA", .Visible = false},
            {.Name = "IT_COST", .Type = ftFloat, .Label = "Κόστος", .Origin = "IC.IT_COST", .Visible = false},
        });
        Report2FDS->SetName(QStringLiteral("Report2FDS"));
        Report2FDS->SetTransaction(IBTransaction1.get());
        // The test on ITL_TYPE stands in the ON clause and not in WHERE. In WHERE it would reject
        // the rows whose ITT columns are NULL, and items without a stocktake row would be lost.
        // Warehouse, barcode, VAT and cost aren't joined here, so those columns aren't declared
        // below.
        Report2FDS->SetSelectSQL(QStringLiteral(
            "SELECT IT.IT_CODE FROM ITEM IT\n"
            "LEFT JOIN ITEMTOTAL ITT ON ITT.IT_ID = IT.IT_ID AND ITT.ITL_TYPE = 0\n"
            "LEFT JOIN FISCALPERIOD FP ON FP.FP_ID = ITT.FP_ID\n"
            "LEFT JOIN STOCKUNIT SU ON SU.SU_ID = IT.SU_ID\n"
            "WHERE /*FLT1*/ 1=1\n/*GRP1*/\n/*ORD1*/\n/*\nORDER:IT_CODE,ASC,\n*/"));
        DeclareFields(*Report2FDS, {
            {.Name = "GEN_COUNTER", .Type = ftInteger, .Label = "α/α"},
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC"},
            {.Name = "ITL_Q1", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα Απογραφής", .Origin = "ITT.ITL_Q1",
             .Sum = true, .Format = "0.q", .Tag = 128},
            {.Name = "ITL_V1", .Type = ftBCD, .Size = 2, .Label = "Αξία Απογραφής", .Origin = "ITT.ITL_V1",
             .Sum = true, .Tag = 128},
            {.Name = "SU_CODE", .Size = 9, .Label = "Μον.", .Origin = "SU.SU_CODE", .Visible = false},
        });
    }

    TFIBDataSet *Report2FDS;
    QCheckBox *InvCbox;

protected:
    void SetPrmValues() override
    {
        const QString year = QString::number(WorkingFiscalYearId());
        // For an item without a stocktake row the LEFT JOINs leave FP.FY_ID NULL, and an equality
        // test alone would drop it; the IS NULL branch lets it through. The outer brackets keep
        // the OR together when the condition is joined with others by AND.
        if (InvCbox->isChecked())
            AddPrmCondition(QStringLiteral("((FP.FY_ID=%1) OR (FP.FY_ID IS NULL))").arg(year));
        else
            AddPrmCondition(QStringLiteral("FP.FY_ID=%1").arg(year));
        AddPrmRange(ParamText(*this, "ITCODE1"), ParamText(*this, "ITCODE2"), QStringLiteral("IT.IT_CODE"));
    }
    void PrepareReportData() override
    {
        // Report2FDS has no :FY_ID in its SQL, so the parameter is looked for before it is set.
        if (RepFDS->Params().FindParam(QStringLiteral("FY_ID")))
            RepFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(WorkingFiscalYearId());
    }

private:
    TParamPanel Panel;
};

// The stock balance sheet of a fiscal period.
class TReportStockBalance final : public T_PrintForm
{
public:
    // The balance has one row per item, and its period figures are sub-selects held in the Origin
    // of the fields. The year and period start as :FY_ID and :FP_NO in these texts and are filled
    // in by PrepareReportData.
    TReportStockBalance()
        : Panel(*this)
    {
        setObjectName(QStringLiteral("TReportStockBalance"));
        setWindowTitle(tr("Ισοζύγιο Αποθήκης"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"CODE1 VARCHAR(15)", "CODE2 VARCHAR(15)", "NAME1 VARCHAR(39)",
                                                "YEAR1 INTEGER", "FP_NO INTEGER"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
        Panel.AddEdit(tr("Περιγραφή"), QStringLiteral("NAME1"), 240);
        Picker = std::make_unique<TYearPeriodPicker>(*this, Panel, QStringLiteral("YEAR1"), QStringLiteral("FP_NO"),
                                                     tr("Χρήση / Περίοδος"));
        // Sums over the accounting periods of the year: before, within and up to the period.
        auto total = [](const QString &value, const QString &periods, bool stocktake) {
            return QStringLiteral("(SELECT SUM(T.%1) FROM ITEMPTOTAL T JOIN FISCALPERIOD P ON P.FP_ID = T.FP_ID "
                                  "WHERE T.IT_ID = IT.IT_ID AND P.FP_TYPE = 1 AND P.FY_ID = :FY_ID AND %2)")
                .arg(value, stocktake ? QStringLiteral("(T.ITL_TYPE = 0 OR (T.ITL_TYPE = 1 AND P.FP_NO %1 :FP_NO))")
                                            .arg(periods)
                                      : QStringLiteral("T.ITL_TYPE = 1 AND P.FP_NO %1 :FP_NO").arg(periods));
        };
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IT.IT_CODE FROM ITEM IT\n"
            "LEFT JOIN ITEMFIN(IT.IT_ID, :FY_ID, -1) ITF ON 1=1\n"
            "LEFT JOIN ITEMFINM(IT.IT_ID, :FY_ID, :FP_NO) ITM ON 1=1\n"
            "WHERE /*FLT1*/ 1=1\n/*GRP1*/\n/*ORD1*/\n/*\nORDER:IT_CODE\n*/"));
        DeclareFields(*ReportFDS, {
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC"},
            {.Name = "IT_QUANT0", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα Απογραφής", .Origin = "ITF.IT_QUANT0",
             .Sum = true},
            {.Name = "IT_VALUE0", .Type = ftBCD, .Size = 2, .Label = "Αξία Απογραφής", .Origin = "ITF.IT_VALUE0",
             .Sum = true},
        });
        // Names starting with P run up to the period, B before it and M within it. In period 4
        // that is <= 4, < 4 and = 4. With a stocktake of 10, earlier input of 5 and input of 3 in
        // the period, PINQ is 18, BINQ 5 and MINQ 3. With output of 4 and 2, POUTQ is 6 and
        // PREMAIN is 12. The stocktake enters through PINQ, PINV and PREMAIN. Keep the array size
        // equal to the number of entries: a larger one would add a tuple without a name.
        const std::array<std::tuple<const char *, const char *, QString, bool>, 13> columns{{
            {"PINQ", "Ποσότητα Εισαγ. Προοδ.", total(QStringLiteral("ITL_Q1"), QStringLiteral("<="), true), true},
            {"PINV", "Αξία Εισαγ. Προοδ.", total(QStringLiteral("ITL_V1"), QStringLiteral("<="), true), true},
            {"POUTQ", "Ποσότητα Εξαγ. Προοδ.", total(QStringLiteral("ITL_Q2"), QStringLiteral("<="), false), true},
            {"POUTV", "Αξία Εξαγ. Προοδ.", total(QStringLiteral("ITL_V2"), QStringLiteral("<="), false), true},
            {"PREMAIN", "Υπόλοιπο", total(QStringLiteral("ITL_Q1-T.ITL_Q2"), QStringLiteral("<="), true), true},
            {"BINQ", "Ποσότητα Εισαγ. προηγ Περιόδων", total(QStringLiteral("ITL_Q1"), QStringLiteral("<"), false),
             false},
            {"BINV", "Αξία Εισαγ. προηγ Περιόδων", total(QStringLiteral("ITL_V1"), QStringLiteral("<"), false), false},
            {"BOUTQ", "Ποσότητα Εξαγ. προηγ Περιόδων", total(QStringLiteral("ITL_Q2"), QStringLiteral("<"), false),
             false},
            {"BOUTV", "Αξία Εξαγ. προηγ Περιόδων", total(QStringLiteral("ITL_V2"), QStringLiteral("<"), false), false},
            {"MINQ", "Ποσότητα Εισαγ. Περιόδου", total(QStringLiteral("ITL_Q1"), QStringLiteral("="), false), false},
            {"MINV", "Αξία Εισαγ. Περιόδου", total(QStringLiteral("ITL_V1"), QStringLiteral("="), false), false},
            {"MOUTQ", "Ποσότητα Εξαγ. Περιόδου", total(QStringLiteral("ITL_Q2"), QStringLiteral("="), false), false},
            {"MOUTV", "Αξία Εξαγ. Περιόδου", total(QStringLiteral("ITL_V2"), QStringLiteral("="), false), false},
        }};
        // The thirteen columns have the same type and are all summed; only the five running ones
        // are shown at first. The sub-select goes in as Origin, just like a plain column name.
        for (const auto &[name, label, origin, visible] : columns) {
            TField &field = ReportFDS->AddField(QString::fromLatin1(name), ftBCD, 3);
            field.SetDisplayLabel(tr(label));
            field.SetOrigin(origin);
            field.SetVisible(visible);
            field.SetDefaultExpression(QStringLiteral("SUM"));
        }
        // REMCOST multiplies the remain from ITM, which is asked for the chosen period, by the
        // price from ITF, which is asked for the year alone. Both joins in the SQL above are
        // needed for this one column.
        DeclareFields(*ReportFDS, {
            {.Name = "IT_ABUYPRICE", .Type = ftFloat, .Label = "Τιμή κόστους", .Origin = "ITF.IT_ABUYPRICE",
             .Visible = false, .Format = "0.c"},
            {.Name = "REMCOST", .Type = ftBCD, .Size = 2, .Label = "Κόστος Υπολοίπου",
             .Origin = "ITM.IT_REMAINM*ITF.IT_ABUYPRICE", .Visible = false, .Sum = true},
        });
    }

    std::unique_ptr<TYearPeriodPicker> Picker;

protected:
    void FormCreate() override
    {
        T_PrintForm::FormCreate();
        // The picker is started after the base class has done its own setup, and its year and
        // period are read again in SetPrmValues and PrepareReportData.
        Picker->Start();
    }
    void SetPrmValues() override
    {
        AddPrmRange(ParamText(*this, "CODE1"), ParamText(*this, "CODE2"), QStringLiteral("IT.IT_CODE"));
        AddPrmRange(ParamText(*this, "NAME1"), QString(), QStringLiteral("IT.IT_DESC"));
        SubTitle = Picker->PeriodText() + QStringLiteral("  ") + Picker->YearText();
    }
    // The sub-selects of the select list carry the year and the period: they go in as numbers.
    void PrepareReportData() override
    {
        // The replacement is plain text and reaches each place where the names occur, including
        // the arguments of ITEMFIN and ITEMFINM. For period 3, P.FP_NO <= :FP_NO becomes P.FP_NO
        // <= 3. Don't add a parameter whose name starts with FP_NO or FY_ID, as its first part
        // would be replaced too.
        QString sql = RepFDS->SelectSQL();
        sql.replace(QStringLiteral(":FP_NO"), QString::number(Picker->Period()));
        sql.replace(QStringLiteral(":FY_ID"), QString::number(Picker->Year()));
        RepFDS->SetSelectSQL(sql);
    }

private:
    TParamPanel Panel;
};

// The stock balance by movement kind.
class TReportStockDBalance final : public T_PrintBaseForm
{
public:
    // This report writes its whole select list and grouping by hand, giving one row per movement
    // kind, so the fields below need no Origin. The field names have to match the column aliases
    // IQ, IV, OQ and OV.
    TReportStockDBalance()
        : Panel(*this)
    {
        setObjectName(QStringLiteral("TReportStockDBalance"));
        setWindowTitle(tr("Ισοζύγιο Αποθήκης / Κωδικό Κίνησης"));
        ReportPrmFDS->SetSelectSQL(
            ParamRowSql({"DATE1 DATE", "DATE2 DATE", "ITCODE1 VARCHAR(15)", "ITCODE2 VARCHAR(15)"}));
        Panel.AddDateRange(tr("Ημερομηνία"), QStringLiteral("DATE1"), QStringLiteral("DATE2"));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("ITCODE1"), QStringLiteral("ITCODE2"));
        // DOCKIND is joined twice: IK for the kind of the line and DK for the kind of the
        // document. The factors of IK steer each line into input or output: a quantity of 5 with
        // an input factor of 1, an output factor of 0 and a sign of 1 adds 5 to IQ and 0 to OQ.
        // LINESIGN is given table aliases, which plain SQL can't pass as arguments, so the text
        // goes through WithDocumentSigns first.
        ReportFDS->SetSelectSQL(WithDocumentSigns(QStringLiteral(
            "SELECT I.IS_KIND, IK.DK_DESC,\n"
            "SUM(I.IS_QUANT*IK.DK_ST_IQF*LINESIGN(DK, IK)) AS IQ, SUM(I.IS_NETVALUE*IK.DK_ST_IVF*LINESIGN(DK, IK)) AS IV,\n"
            "SUM(I.IS_QUANT*IK.DK_ST_OQF*LINESIGN(DK, IK)) AS OQ, SUM(I.IS_NETVALUE*IK.DK_ST_OVF*LINESIGN(DK, IK)) AS OV\n"
            "FROM RECEIPT R\n"
            "JOIN ITEMSALE I ON I.RC_ID = R.RC_ID AND I.IS_POS = R.RC_POS\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = I.IP_ID\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN DOCKIND IK ON IK.DK_ID = I.IS_KIND\n"
            "LEFT JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "WHERE /*FLT1*/ R.RC_STATE = 0\n"
            "GROUP BY I.IS_KIND, IK.DK_DESC")));
        DeclareFields(*ReportFDS, {
            {.Name = "IS_KIND", .Type = ftSmallint, .Label = "ΚΚ"},
            {.Name = "DK_DESC", .Size = 29, .Label = "Αιτιολογία"},
            {.Name = "IQ", .Type = ftFloat, .Label = "Ποσότητα Εισαγ.", .Sum = true, .Format = "0.q"},
            {.Name = "IV", .Type = ftFloat, .Label = "Αξία Εισαγ.", .Sum = true, .Currency = true},
            {.Name = "OQ", .Type = ftFloat, .Label = "Ποσότητα Εξαγ.", .Sum = true, .Format = "0.q"},
            {.Name = "OV", .Type = ftFloat, .Label = "Αξία Εξαγ.", .Sum = true, .Currency = true},
        });
    }

protected:
    void FormCreate() override
    {
        T_PrintBaseForm::FormCreate();
        // Offers the whole working fiscal year as the default period. The dates are written after
        // the base FormCreate and go into the parameter row that SetPrmValues reads later.
        const auto [first, last] = WorkingFiscalYearDates();
        ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).SetValue(first);
        ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).SetValue(last);
    }
    void SetPrmValues() override
    {
        T_PrintBaseForm::SetPrmValues();
        const QDate from = ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate();
        const QDate to = ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate();
        // The subtitle and the date condition are made from the same two values, so the printed
        // heading agrees with the filtered data.
        SubTitle = PeriodSubTitle(from, to);
        // RC_DATE, and IT_CODE below, are given without a table alias. That works as long as no
        // other joined table has a column of the same name, so take care when adding a join.
        AddPrmDateRange(QStringLiteral("RC_DATE"), from, to);
        AddPrmRange(ParamText(*this, "ITCODE1"), ParamText(*this, "ITCODE2"), QStringLiteral("IT_CODE"));
    }

private:
    TParamPanel Panel;
};

} // namespace

// The report classes live in an unnamed namespace, so this function is the way to reach them from
// outside. The registered names equal the object names set in the constructors. The lambdas run
// when a form is asked for, so registering builds no form, and a new one is made at each call and
// handed over to the caller.
void RegisterStockReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReportStockRemain"), [] { return new TReportStockRemain; });
    registry.Register(QStringLiteral("TColorSizeReportRemain"), [] { return new TColorSizeReportRemain; });
    registry.Register(QStringLiteral("TReportStockReorder"), [] { return new TReportStockReorder; });
    registry.Register(QStringLiteral("TReportStockInventory"), [] { return new TReportStockInventory; });
    registry.Register(QStringLiteral("TReportStockBalance"), [] { return new TReportStockBalance; });
    registry.Register(QStringLiteral("TReportStockDBalance"), [] { return new TReportStockDBalance; });
}

// Item, price and cost reports.
#include "PartRegistrations.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <reports/forms/PrintBaseForm.h>
#include <reports/forms/PrintForm.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/params.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/settings/MainState.h>

#include <QCheckBox>
#include <QDate>

namespace {

// A list data set of the window's transaction.
TFIBDataSet *ListData(TReportFormBase &form, const char *name, const QString &sql)
{
    // The form is passed as the owner, and its transaction must already exist when this runs. The
    // data set comes back closed: the forms open their lists in FormCreate.
    auto *data = new TFIBDataSet(&form);
    data->SetName(QString::fromLatin1(name));
    data->SetTransaction(form.IBTransaction1.get());
    data->SetSelectSQL(sql);
    return data;
}

// Lookup boxes take a data source and not a data set, so a list made by ListData is wrapped here
// before it goes to the panel.
TDataSource *SourceOf(QObject *owner, TDataSet *data)
{
    auto *source = new TDataSource(owner);
    source->SetDataSet(data);
    return source;
}

// The item columns of the item index: shown description, code, type, VAT, price, supplier code and unit.
void DeclareItemIndexFields(TDataSet &data, bool perBarcode)
{
    // The same column names are declared for both variants, so captions and settings fit either.
    // Without barcodes the prices come from the GW procedure, while points, barcode and price
    // list, which exist per price row, become the constants 0 and ''. The numbers in the names do
    // not follow the aliases throughout: IF5_CODE reads alias IF9, and IF6_CODE to IF9_CODE read
    // IF21 to IF24.
    DeclareFields(data, {
        {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC"},
        {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
        {.Name = "ITT_DESC", .Size = 29, .Label = "Τύπος", .Origin = "ITT.ITT_DESC"},
        {.Name = "VAT_DATA", .Type = ftFloat, .Label = "ΦΠΑ %", .Origin = "VAT.VAT_DATA"},
        {.Name = "IP_PRICE", .Type = ftFloat, .Label = "Τιμή Λιανικής", .Origin = perBarcode ? "IP.IP_PRICE" : "GW.IP_PRICE",
         .Format = "0.p"},
        {.Name = "IT_SUPCODE", .Size = 25, .Label = "Κωδ. Προμηθευτή", .Origin = "IT.IT_SUPCODE"},
        {.Name = "IVR_CODE", .Size = 15, .Label = "Μονάδα Συσχέτισης", .Origin = "IVR.IVR_CODE"},
        {.Name = "IP_WHPRICE", .Type = ftFloat, .Label = "Τιμή Χονδρικής",
         .Origin = perBarcode ? "IP.IP_WHPRICE" : "GW.IP_WHPRICE", .Visible = false, .Format = "0.p"},
        {.Name = "IP_POINT", .Type = ftInteger, .Label = "Πόντοι", .Origin = perBarcode ? "IP.IP_POINT" : "0",
         .Visible = false},
        {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = perBarcode ? "IP.IT_BARCODE" : "''",
         .Visible = false},
        {.Name = "ACC_PRICEID", .Type = ftSmallint, .Label = "Τιμοκατάλογος",
         .Origin = perBarcode ? "IP.ACC_PRICEID" : "0", .Visible = false},
        {.Name = "IT_DESC2", .Size = 39, .Label = "Περιγραφή 2", .Origin = "IT.IT_DESC2", .Visible = false},
        {.Name = "IF1_CODE", .Size = 15, .Label = "Κωδ(1)", .Origin = "IF1.IF_CODE", .Visible = false},
        {.Name = "IF2_CODE", .Size = 15, .Label = "Κωδ(2)", .Origin = "IF2.IF_CODE", .Visible = false},
        {.Name = "IF3_CODE", .Size = 15, .Label = "Κωδ(3)", .Origin = "IF3.IF_CODE", .Visible = false},
        {.Name = "IF4_CODE", .Size = 15, .Label = "Κωδ(4)", .Origin = "IF4.IF_CODE", .Visible = false},
        {.Name = "SCALE_DESC", .Size = 39, .Label = "Κατ. Ζύγισης", .Origin = "SC.IF_DESC", .Visible = false},
        {.Name = "IF13_DESC", .Size = 39, .Label = "Πρόσθετα", .Origin = "IF13.IF_DESC", .Visible = false},
        {.Name = "IF14_DESC", .Size = 39, .Label = "Τμήμα Προετημασίας", .Origin = "IF14.IF_DESC", .Visible = false},
        {.Name = "IF15_DESC", .Size = 39, .Label = "Εν. Τμήμα Προετημασίας", .Origin = "IF15.IF_DESC",
         .Visible = false},
        {.Name = "IF5_CODE", .Size = 15, .Label = "Κωδ(5)", .Origin = "IF9.IF_CODE", .Visible = false},
        {.Name = "IF6_CODE", .Size = 15, .Label = "Κωδ(6)", .Origin = "IF21.IF_CODE", .Visible = false},
        {.Name = "IF7_CODE", .Size = 15, .Label = "Κωδ(7)", .Origin = "IF22.IF_CODE", .Visible = false},
        {.Name = "IF8_CODE", .Size = 15, .Label = "Κωδ(8)", .Origin = "IF23.IF_CODE", .Visible = false},
        {.Name = "IF9_CODE", .Size = 15, .Label = "Κωδ(9)", .Origin = "IF24.IF_CODE", .Visible = false},
        {.Name = "IGG_DESC", .Size = 31, .Label = "Λογιστική Ομάδα", .Origin = "IGG.IGG_DESC", .Visible = false},
        {.Name = "SUP_CODE", .Size = 15, .Label = "Κωδ. Προμ.", .Origin = "SUP.ACC_CODE", .Visible = false},
        {.Name = "SUP_NAME", .Size = 39, .Label = "Προμηθευτής", .Origin = "SUP.ACC_NAME", .Visible = false},
        {.Name = "FAC_NAME", .Size = 39, .Label = "Κατασκευαστής", .Origin = "FAC.ACC_NAME", .Visible = false},
        {.Name = "SU_CODE", .Size = 9, .Label = "Μον. Μέτρησης", .Origin = "SU.SU_CODE", .Visible = false},
        {.Name = "IT_LBUYDATE", .Type = ftDate, .Label = "Τελ. Αγορά", .Origin = "F2.IT_LBUYDATE", .Visible = false},
        {.Name = "IT_LSALEDATE", .Type = ftDate, .Label = "Τελ. Πώληση", .Origin = "F2.IT_LSALEDATE",
         .Visible = false},
    });
}

// Builds the same statement at two levels of detail. Joined to ITEMPRICE, an item with three price
// rows gives three rows, and one with none still gives a row with null prices. In the other
// variant the price comes from a procedure called with the item, so the price rows do not multiply
// it.
QString ItemIndexSql(bool perBarcode)
{
    // Procedures that take the item's id are joined on 1=1, because the argument already ties them
    // to the item; the left join keeps the item when a procedure returns nothing. FY_ID has to be
    // set before either variant is opened. The closing 1=1 gives a filter placed at FLT1 something
    // to be joined to.
    return QStringLiteral("SELECT IT.IT_DESC FROM ITEM IT\n")
         + (perBarcode ? QStringLiteral("LEFT JOIN ITEMPRICE IP ON IP.IT_ID = IT.IT_ID\n")
                       : QStringLiteral("LEFT JOIN GETWHPRICE(IT.IT_ID) GW ON 1=1\n"))
         + QStringLiteral("LEFT JOIN ITEMTYPE ITT ON ITT.ITT_ID = IT.ITT_ID\n"
                          "LEFT JOIN VAT ON VAT.VAT_ID = IT.VAT_ID\n"
                          "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
                          "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
                          "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
                          "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID\n"
                          "LEFT JOIN ITEMFEATURE SC ON SC.IF_ID = IT.IT_SCALEID\n"
                          "LEFT JOIN ITEMFEATURE IF13 ON IF13.IF_ID = IT.IF13_ID\n"
                          "LEFT JOIN ITEMFEATURE IF14 ON IF14.IF_ID = IT.IF14_ID\n"
                          "LEFT JOIN ITEMFEATURE IF15 ON IF15.IF_ID = IT.IF15_ID\n"
                          "LEFT JOIN ITEMFEATURE IF9 ON IF9.IF_ID = IT.IF9_ID\n"
                          "LEFT JOIN ITEMFEATURE IF21 ON IF21.IF_ID = IT.IF21_ID\n"
                          "LEFT JOIN ITEMFEATURE IF22 ON IF22.IF_ID = IT.IF22_ID\n"
                          "LEFT JOIN ITEMFEATURE IF23 ON IF23.IF_ID = IT.IF23_ID\n"
                          "LEFT JOIN ITEMFEATURE IF24 ON IF24.IF_ID = IT.IF24_ID\n"
                          "LEFT JOIN ITEMGLGROUP IGG ON IGG.IGG_ID = IT.IGG_ID\n"
                          "LEFT JOIN ACCOUNT SUP ON SUP.ACC_ID = IT.ACC_ID\n"
                          "LEFT JOIN ACCOUNT FAC ON FAC.ACC_ID = IT.IT_FACTACCID\n"
                          "LEFT JOIN STOCKUNIT SU ON SU.SU_ID = IT.SU_ID\n"
                          "LEFT JOIN ITEMVOLUMERATIO IVR ON IVR.IVR_ID = IT.IVR_ID\n"
                          "LEFT JOIN ITEMFIN2(IT.IT_ID, :FY_ID) F2 ON 1=1\n"
                          "WHERE /*FLT1*/ 1=1\n/*GRP1*/\n/*ORD1*/\n");
}

// The item index, per barcode row or per item.
class TReportItem1Form final : public T_PrintForm
{
public:
    // Builds the panel and both data sets up front, so that switching between them later is just a
    // matter of naming the other one. Lists are opened and start values set later, in FormCreate.
    TReportItem1Form()
        : Report2FDS(new TFIBDataSet(this))
        , Panel(*this)
    {
        setObjectName(QStringLiteral("TReportItem1Form"));
        setWindowTitle(tr("Ευρετήριο Ειδών"));
        // The type parameter is spelled ITTT_ID here, while the key of the type list is ITT_ID.
        // The handlers, TypeChanged and SetPrmValues look the parameters up by these exact names.
        ReportPrmFDS->SetSelectSQL(
            ParamRowSql({"ITTT_ID INTEGER", "ITCODE1 VARCHAR(15)", "ITCODE2 VARCHAR(15)", "IT_SCALEID INTEGER"}));
        TypeList = ListData(*this, "ItemTypeFDS", QStringLiteral("SELECT ITT_ID, ITT_DESC FROM ITEMTYPE ORDER BY ITT_ID"));
        ScaleList = ListData(*this, "ScaleFDS",
                             QStringLiteral("SELECT IF_ID, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = 11 ORDER BY IF_CODE"));
        // The lookup writes the chosen ITT_ID into the parameter ITTT_ID. A null parameter stands
        // for no restriction, which the check box beside it shows.
        TypeBox = Panel.AddLookup(tr("Ειδ. Χαρ/στικό"), QStringLiteral("ITTT_ID"), SourceOf(this, TypeList),
                                  QStringLiteral("ITT_ID"), QStringLiteral("ITT_DESC"));
        ITT_CheckBox = new QCheckBox(tr("Όλα"), PanelParams);
        ITT_CheckBox->setObjectName(QStringLiteral("ITT_CheckBox"));
        Panel.AddBeside(ITT_CheckBox);
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("ITCODE1"), QStringLiteral("ITCODE2"));
        ScaleBox = Panel.AddLookup(tr("Κατ. Ζύγισης"), QStringLiteral("IT_SCALEID"), SourceOf(this, ScaleList),
                                   QStringLiteral("IF_ID"), QStringLiteral("IF_DESC"));
        CheckBox1 = new QCheckBox(tr("Όλες"), PanelParams);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        Panel.AddBeside(CheckBox1);
        CheckBox2 = Panel.AddCheck(tr("Εμφάνιση στοιχείων ανα κωδικό"), QStringLiteral("CheckBox2"));
        ReportFDS->SetSelectSQL(ItemIndexSql(true));
        DeclareItemIndexFields(*ReportFDS, true);
        Report2FDS->SetName(QStringLiteral("Report2FDS"));
        Report2FDS->SetTransaction(IBTransaction1.get());
        Report2FDS->SetSelectSQL(ItemIndexSql(false));
        DeclareItemIndexFields(*Report2FDS, false);
        // The signal is clicked, which Qt does not send for setChecked, so the set-up in
        // FormCreate must choose the first data set itself.
        connect(CheckBox2, &QCheckBox::clicked, this,
                [this] { SetReportDataSet(CheckBox2->isChecked() ? Report2FDS : ReportFDS); });
        // Ticking the box clears the type. Unticking it without a type chosen is undone, since
        // there would be nothing to filter by. Once ticked, the box is disabled; choosing a type
        // in the lookup is what frees it again. With type 3 chosen, a click clears the parameter,
        // locks the box and lets TypeChanged reset the scale category.
        connect(ITT_CheckBox, &QCheckBox::clicked, this, [this] {
            if (ITT_CheckBox->isChecked())
                SetParam("ITTT_ID", QVariant());
            else if (ReportPrmFDS->FieldByName(QStringLiteral("ITTT_ID")).IsNull())
                ITT_CheckBox->setChecked(true);
            ITT_CheckBox->setEnabled(!ITT_CheckBox->isChecked());
            TypeChanged();
        });
        // Works like the type box, but for the scale category: ticked means a null parameter and a
        // locked box. Nothing depends on the scale category, so no further update follows.
        connect(CheckBox1, &QCheckBox::clicked, this, [this] {
            if (CheckBox1->isChecked())
                SetParam("IT_SCALEID", QVariant());
            else if (ReportPrmFDS->FieldByName(QStringLiteral("IT_SCALEID")).IsNull())
                CheckBox1->setChecked(true);
            CheckBox1->setEnabled(!CheckBox1->isChecked());
        });
    }

    // The item index with one price per item; the inherited ReportFDS holds the one per barcode
    // row. Both need the same captions and the same year parameter.
    TFIBDataSet *Report2FDS;
    // TypeList feeds the type lookup and ScaleList the scale lookup below. They are created closed
    // and opened in FormCreate.
    TFIBDataSet *TypeList;
    TFIBDataSet *ScaleList;
    TDBLookupComboBox *TypeBox;
    TDBLookupComboBox *ScaleBox;
    QCheckBox *ITT_CheckBox;
    // CheckBox1 belongs to the scale category and CheckBox2 chooses between the two data sets.
    // Their states also decide in SetPrmValues which conditions are added.
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;

protected:
    // Brings the controls and the parameters to the same starting point: no type, no scale
    // category, both boxes ticked and locked. The change handlers are attached at the end, so the
    // steps before them do not set them off.
    void FormCreate() override
    {
        T_PrintForm::FormCreate();
        TypeList->Open();
        ScaleList->Open();
        ITT_CheckBox->setChecked(true);
        ITT_CheckBox->setEnabled(false);
        CheckBox1->setChecked(true);
        CheckBox1->setEnabled(false);
        // The scale lookup stays closed until a type of 2 is chosen, when TypeChanged opens it.
        ScaleBox->setEnabled(false);
        // Both data sets get the category captions, because the user can switch between them
        // without FormCreate running again.
        LabelItemCategories(*ReportFDS);
        LabelItemCategories(*Report2FDS);
        SetReportDataSet(ReportFDS);
        // Keeps the box in step when the lookup changes the type: a value unticks and frees it,
        // null ticks and locks it. The same handler runs after the box itself has cleared the
        // field, which leads to the same state.
        ReportPrmFDS->FieldByName(QStringLiteral("ITTT_ID")).OnChange = [this](TField &field) {
            ITT_CheckBox->setChecked(field.IsNull());
            ITT_CheckBox->setEnabled(!field.IsNull());
            TypeChanged();
        };
        // The scale box follows its own parameter in the same way, also when TypeChanged clears
        // that parameter.
        ReportPrmFDS->FieldByName(QStringLiteral("IT_SCALEID")).OnChange = [this](TField &field) {
            CheckBox1->setChecked(field.IsNull());
            CheckBox1->setEnabled(!field.IsNull());
        };
    }

    // Binds the year and turns the panel into conditions. The boxes decide whether a parameter
    // counts: a ticked box adds no condition, so its parameter is not read.
    void SetPrmValues() override
    {
        const int year = WorkingFiscalYearId();
        // Both statements contain FY_ID, so both are given the year, whichever of them is shown at
        // the moment.
        ReportFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(year);
        Report2FDS->ParamByName(QStringLiteral("FY_ID")).SetValue(year);
        AddPrmRange(ParamText(*this, "ITCODE1"), ParamText(*this, "ITCODE2"), QStringLiteral("IT.IT_CODE"));
        // The parameter is read as an integer, so a plain number goes into the condition. With
        // type 2 chosen the text is IT.ITT_ID = 2.
        if (!ITT_CheckBox->isChecked())
            AddPrmCondition(QStringLiteral("IT.ITT_ID = %1")
                                .arg(ReportPrmFDS->FieldByName(QStringLiteral("ITTT_ID")).AsInteger()));
        if (!CheckBox1->isChecked())
            AddPrmCondition(QStringLiteral("IT.IT_SCALEID = %1")
                                .arg(ReportPrmFDS->FieldByName(QStringLiteral("IT_SCALEID")).AsInteger()));
    }

private:
    // The scale category only for items of type 2.
    void TypeChanged()
    {
        // A null type counts as no scale item, just like a type other than 2. Changing from 2 to 3
        // closes the lookup, clears the scale category and ticks its box, so that no leftover
        // category goes on filtering a list where it cannot be seen.
        const QVariant type = ReportPrmFDS->FieldByName(QStringLiteral("ITTT_ID")).Value();
        const bool scale = !type.isNull() && type.toInt() == 2;
        ScaleBox->setEnabled(scale);
        if (!scale) {
            // SetParam writes nothing when the value is already null, and then no change handler
            // would run. The box is therefore set directly in the next two lines as well.
            SetParam("IT_SCALEID", QVariant());
            CheckBox1->setChecked(true);
            CheckBox1->setEnabled(false);
        }
    }
    // Writes just a value that differs. The change handlers call back into TypeChanged, which
    // comes here again, so this test keeps a value from being written once more and the handlers
    // from running without need. The name must be a column of the parameter row.
    void SetParam(const char *name, const QVariant &value)
    {
        TField &field = ReportPrmFDS->FieldByName(QString::fromLatin1(name));
        if (field.Value() != value)
            field.SetValue(value);
    }

    // The panel helper gets the form itself, so it is a member built after the base class and used
    // throughout the constructor to add the controls.
    TParamPanel Panel;
};

// The price list of the current prices.
class TReportItem2Form final : public T_PrintBaseForm
{
public:
    // The select names its columns in full here, unlike the item index, where they come from
    // origins. Type, code range and the condition on valid prices are added in SetPrmValues.
    TReportItem2Form()
        : Panel(*this)
    {
        setObjectName(QStringLiteral("TReportItem2Form"));
        setWindowTitle(tr("Τιμοκατάλογος Ειδών"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"ITT_ID INTEGER", "ITCODE1 VARCHAR(15)", "ITCODE2 VARCHAR(15)"}));
        TypeList = ListData(*this, "ItemTypeFDS", QStringLiteral("SELECT ITT_ID, ITT_DESC FROM ITEMTYPE ORDER BY ITT_ID"));
        Panel.AddLookup(tr("Ειδ. Χαρ/στικό"), QStringLiteral("ITT_ID"), SourceOf(this, TypeList),
                        QStringLiteral("ITT_ID"), QStringLiteral("ITT_DESC"));
        AllTypes = new QCheckBox(tr("Όλες"), PanelParams);
        AllTypes->setObjectName(QStringLiteral("ITT_CheckBox"));
        Panel.AddBeside(AllTypes);
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("ITCODE1"), QStringLiteral("ITCODE2"));
        // The rows come from CURRPRICE, and the left joins keep a price even when its VAT, type,
        // unit or category is missing. The condition on RM_ID stands in the join and not in WHERE;
        // moved there, it would drop the rows without such a VATREF entry. The features are joined
        // through IT, so ITEM has to come before them.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IT.IT_CODE, CP.IT_DESC, CP.IT_BARCODE, CP.IP_PRICE, CP.IP_WHPRICE, VAT.VAT_DATA,\n"
            "VR.VR_DATA, ITT.ITT_DESC, SU.SU_CODE, IF1.IF_CODE AS IF1_CODE, IF2.IF_CODE AS IF2_CODE,\n"
            "IF3.IF_CODE AS IF3_CODE, IF4.IF_CODE AS IF4_CODE, IGG.IGG_DESC,\n"
            "CAST('' AS VARCHAR(43)) AS BLANK, IIF(IT.BT_ID = 1, '29', IIF(IT.BT_ID = 2, '21', '')) AS BT_ID\n"
            "FROM CURRPRICE CP\n"
            "LEFT JOIN VAT ON VAT.VAT_CODE = CP.VAT_CODE\n"
            "LEFT JOIN VATREF VR ON VR.VAT_ID = VAT.VAT_ID AND VR.RM_ID = 4\n"
            "LEFT JOIN ITEMTYPE ITT ON ITT.ITT_ID = CP.ITT_ID\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = CP.IT_ID\n"
            "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
            "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
            "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
            "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID\n"
            "LEFT JOIN STOCKUNIT SU ON SU.SU_ID = IT.SU_ID\n"
            "LEFT JOIN ITEMGLGROUP IGG ON IGG.IGG_ID = IT.IGG_ID\n"
            "WHERE /*FLT1*/ 1=1"));
        // No origins are given, so the names must be those the select returns, including the
        // aliases IF1_CODE to IF4_CODE. A column added here also needs a place in the select list
        // above.
        DeclareFields(*ReportFDS, {
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode"},
            {.Name = "IP_PRICE", .Type = ftFloat, .Label = "Τιμή", .Format = "0.p"},
            {.Name = "IP_WHPRICE", .Type = ftFloat, .Label = "Τιμή Χονδρικής", .Visible = false, .Format = "0.p"},
            {.Name = "VAT_DATA", .Type = ftFloat, .Label = "ΦΠΑ %"},
            {.Name = "VR_DATA", .Size = 15, .Label = "ΦΠΑ", .Visible = false},
            {.Name = "ITT_DESC", .Size = 29, .Label = "Τύπος", .Visible = false},
            {.Name = "SU_CODE", .Size = 9, .Label = "Μον.", .Visible = false},
            {.Name = "IF1_CODE", .Size = 15, .Label = "Κωδ(1)", .Visible = false},
            {.Name = "IF2_CODE", .Size = 15, .Label = "Κωδ(2)", .Visible = false},
            {.Name = "IF3_CODE", .Size = 15, .Label = "Κωδ(3)", .Visible = false},
            {.Name = "IF4_CODE", .Size = 15, .Label = "Κωδ(4)", .Visible = false},
            {.Name = "IGG_DESC", .Size = 31, .Label = "Λογιστική Ομάδα", .Visible = false},
            {.Name = "BLANK", .Size = 43, .Label = " ", .Visible = false, .Width = 43},
            {.Name = "BT_ID", .Size = 2, .Label = "Τύπος BarCode", .Visible = false},
        });
    }

    TFIBDataSet *TypeList;
    QCheckBox *AllTypes;

protected:
    // Starts with type 0 instead of with all types, so an untouched panel filters on CP.ITT_ID =
    // 0. Value and box are set before the handlers are attached and so have to be made to agree by
    // hand.
    void FormCreate() override
    {
        T_PrintBaseForm::FormCreate();
        TypeList->Open();
        LabelItemCategories(*ReportFDS);
        ReportPrmFDS->FieldByName(QStringLiteral("ITT_ID")).SetValue(0);
        AllTypes->setChecked(false);
        // Choosing a type unticks and frees the box; a null type ticks and locks it.
        ReportPrmFDS->FieldByName(QStringLiteral("ITT_ID")).OnChange = [this](TField &field) {
            AllTypes->setChecked(field.IsNull());
            AllTypes->setEnabled(!field.IsNull());
        };
        // Ticking clears the type, which also runs the handler above. Unticking without a type is
        // reversed, because no type would be left to filter by. At the end a ticked box is locked,
        // so the way back is to choose a type.
        connect(AllTypes, &QCheckBox::clicked, this, [this] {
            TField &type = ReportPrmFDS->FieldByName(QStringLiteral("ITT_ID"));
            // The null test avoids clearing a field that is already empty. The second branch can
            // be reached when the box was ticked, still enabled, and no type was set.
            if (AllTypes->isChecked() && !type.IsNull())
                type.SetValue(QVariant());
            else if (!AllTypes->isChecked() && type.IsNull())
                AllTypes->setChecked(true);
            AllTypes->setEnabled(!AllTypes->isChecked());
        });
    }

    // The conditions of the base form are kept and three more are joined to them: valid price,
    // type and code range.
    void SetPrmValues() override
    {
        T_PrintBaseForm::SetPrmValues();
        // A price row with an end date is left out, even when that date is still to come; a row
        // with no end date stays.
        AddPrmCondition(QStringLiteral("CP.IP_DATEVALID2 IS NULL"));
        // With the box ticked no condition on the type is added, so price rows without a type are
        // listed too. A comparison with a number would drop those, since null equals nothing in
        // SQL.
        if (!AllTypes->isChecked())
            AddPrmCondition(
                QStringLiteral("CP.ITT_ID = %1").arg(ReportPrmFDS->FieldByName(QStringLiteral("ITT_ID")).AsInteger()));
        AddPrmRange(ParamText(*this, "ITCODE1"), ParamText(*this, "ITCODE2"), QStringLiteral("IT.IT_CODE"));
    }

private:
    TParamPanel Panel;
};

// Items with more than one price row in force.
class TMultipleItemPrices final : public T_PrintBaseForm
{
public:
    // Lists the price rows one by one, together with the validity dates, so that the competing
    // rows of an item can be compared. The type parameter is ITTID in this window.
    TMultipleItemPrices()
        : Panel(*this)
    {
        setObjectName(QStringLiteral("TMultipleItemPrices"));
        setWindowTitle(tr("Πολλαπλές τιμές ειδών"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"CODE1 VARCHAR(15)", "CODE2 VARCHAR(15)", "ITTID INTEGER"}));
        TypeList = ListData(*this, "ItemTypeFDS", QStringLiteral("SELECT ITT_ID, ITT_DESC FROM ITEMTYPE ORDER BY ITT_ID"));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
        Panel.AddLookup(tr("Κατηγορία"), QStringLiteral("ITTID"), SourceOf(this, TypeList), QStringLiteral("ITT_ID"),
                        QStringLiteral("ITT_DESC"));
        AllTypes = new QCheckBox(tr("Όλες"), PanelParams);
        AllTypes->setObjectName(QStringLiteral("AllTypes"));
        Panel.AddBeside(AllTypes);
        // GETPRICE is asked for the barcode of a price row, and the row stays when its own IP_ID
        // is among the answers. The sub-select makes the same test on the rows of the same item
        // and counts them. An item with two barcodes, each with a row that passes, counts 2 and
        // both rows appear; with one such row it counts 1 and is left out. The sort by code keeps
        // the rows of an item together for the group set in SetPrmValues.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IT.IT_CODE, IP.IT_DESC, IP.IT_BARCODE, IP.IP_PRICE, IP.IP_DATEVALID1, IP.IP_DATEVALID2\n"
            "FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "WHERE /*FLT1*/ IP.IP_ID IN (SELECT G.IP_ID FROM GETPRICE(IP.IT_BARCODE,-1,0) G)\n"
            "AND (SELECT COUNT(*) FROM ITEMPRICE P2 WHERE P2.IT_ID = IT.IT_ID\n"
            "     AND P2.IP_ID IN (SELECT G2.IP_ID FROM GETPRICE(P2.IT_BARCODE,-1,0) G2)) > 1\n"
            "ORDER BY IT.IT_CODE"));
        // The names match the select list, as no origins are declared. Both validity dates are
        // shown, and an open end leaves the second one empty.
        DeclareFields(*ReportFDS, {
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode"},
            {.Name = "IP_PRICE", .Type = ftFloat, .Label = "Τιμή", .Format = "0.p"},
            {.Name = "IP_DATEVALID1", .Type = ftDate, .Label = "Από"},
            {.Name = "IP_DATEVALID2", .Type = ftDate, .Label = "Έως"},
        });
    }

    TFIBDataSet *TypeList;
    QCheckBox *AllTypes;

protected:
    // The window starts without a type restriction. Here the box stays enabled in both states,
    // unlike in the price list window.
    void FormCreate() override
    {
        T_PrintBaseForm::FormCreate();
        TypeList->Open();
        AllTypes->setChecked(true);
        // The box follows the parameter, so choosing a type in the lookup unticks it without a
        // click.
        ReportPrmFDS->FieldByName(QStringLiteral("ITTID")).OnChange = [this](TField &field) {
            AllTypes->setChecked(field.IsNull());
        };
        // Ticking the box clears the type. Unticking it with no type chosen is allowed here;
        // SetPrmValues deals with that state by testing the parameter as well.
        connect(AllTypes, &QCheckBox::clicked, this, [this] {
            TField &type = ReportPrmFDS->FieldByName(QStringLiteral("ITTID"));
            if (AllTypes->isChecked() && !type.IsNull())
                type.SetValue(QVariant());
        });
    }

    void SetPrmValues() override
    {
        T_PrintBaseForm::SetPrmValues();
        // The listed rows are price rows: the category of the price row.
        const TField &type = ReportPrmFDS->FieldByName(QStringLiteral("ITTID"));
        // Both tests are needed, because the box can be unticked while the type is still null.
        // Without the second one, a null read as a number would be used as a type.
        if (!AllTypes->isChecked() && !type.IsNull())
            AddPrmCondition(QStringLiteral("IP.ITT_ID = %1").arg(type.AsInteger()));
        // The code range is applied to the item and the type to the price row. Neither changes the
        // count in the sub-select, which looks at the price rows of the item whatever the filter.
        AddPrmRange(ParamText(*this, "CODE1"), ParamText(*this, "CODE2"), QStringLiteral("IT.IT_CODE"));
        // The first group is the item code, so the rows of an item form one block. This relies on
        // the select being sorted by the same code; otherwise an item could break into several
        // groups.
        SetGroupField(ReportFDS->FindField(QStringLiteral("IT_CODE")), 1);
        SetGroupOptions(1, false, QString(), false);
    }

private:
    TParamPanel Panel;
};

// A configurable window with a date range whose upper bound is a date and time column.
class TDateRangePrintForm : public T_PrintForm
{
public:
    // The derived class supplies the column with its table alias, which must occur in its own
    // select. The last argument picks the date the period starts with: the working date when true,
    // the computer's date when false.
    TDateRangePrintForm(const QString &className, const QString &caption, const QString &column, bool workingDate)
        : m_column(column)
        , m_workingDate(workingDate)
        , Panel(*this)
    {
        setObjectName(className);
        setWindowTitle(caption);
        // DATE1 and DATE2 are shared by the panel, the start values in FormCreate and the filter
        // in SetPrmValues. A derived class that replaces this row has to keep both.
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE"}));
        Panel.AddDateRange(tr("Ημερομηνία"), QStringLiteral("DATE1"), QStringLiteral("DATE2"));
    }

protected:
    // Both ends are set to the same day, so the window opens with a period of one day. A derived
    // class that overrides this must call it, or the period starts out empty.
    void FormCreate() override
    {
        T_PrintForm::FormCreate();
        const QDate today = m_workingDate ? GetWorkingDate().date() : QDate::currentDate();
        ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).SetValue(today);
        ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).SetValue(today);
    }

    // The to-date moves one day on, so that the whole of its day is in the period.
    void SetPrmValues() override
    {
        // The filter gets the later date and the subtitle the one the user entered. For 1 to 3
        // March the upper bound becomes 4 March at midnight, so a change on 3 March at 17:30 is
        // included, while the heading still says 3 March.
        const QDate from = ParamDate(*this, "DATE1");
        const QDate to = ParamDate(*this, "DATE2");
        // A missing to-date is passed on as it is, without being moved.
        AddPrmDateRange(m_column, from, to.isValid() ? to.addDays(1) : to);
        SubTitle = PeriodSubTitle(from, to);
    }

    // The column of the period, fixed at construction and used as written in the condition.
    QString m_column;
    bool m_workingDate;
    // Protected and not private, so that derived windows can add their own controls after the date
    // range.
    TParamPanel Panel;
};

// The price changes of a period.
class TReportNewPriceForm final : public TDateRangePrintForm
{
public:
    // The period runs over the time of the price change and starts at the working date. The
    // select, the columns and the list of change kinds are added to what the base class has
    // prepared.
    TReportNewPriceForm()
        : TDateRangePrintForm(QStringLiteral("TReportNewPriceForm"), tr("Αλλαγές τιμών"),
                              QStringLiteral("IP.IP_UPDATETIME"), true)
        , UpdateLDS(new TLookupDataSet({tr("0=Αποθήκη"), tr("1=Ανανέωση ειδών (Import)"), tr("2=Μαζική Αλλαγή Τιμών")},
                                       this))
    {
        BarcodeChk = Panel.AddCheck(tr("Εκτύπωση μόνο του Barcode που μεταβλήθηκε"), QStringLiteral("BarcodeChk"));
        BarcodeChk->hide();
        // The item is joined for its code; through the left join, a price row without an item
        // stays in the list with an empty code. Description, barcode and prices come from the
        // price row itself. The ORDER line in the last comment is no part of the statement the
        // database runs.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IP.IT_BARCODE FROM ITEMPRICE IP LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "WHERE /*FLT1*/ 1=1\n/*GRP1*/\n/*ORD1*/\n/*\nORDER:IP_UPDATETIME\n*/"));
        // IP_UPDATETIME is both a visible column and the column the period filters on, so a reader
        // can check the rows against the heading.
        DeclareFields(*ReportFDS, {
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "IP.IT_BARCODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IP.IT_DESC"},
            {.Name = "IP_PRICE", .Type = ftFloat, .Label = "Τιμή", .Origin = "IP.IP_PRICE", .Format = "0.p"},
            {.Name = "IP_WHPRICE", .Type = ftFloat, .Label = "Τιμή Χονδρικής", .Origin = "IP.IP_WHPRICE",
             .Visible = false, .Format = "0.p"},
            {.Name = "IP_UPDATETIME", .Type = ftDateTime, .Label = "Ημ/νία Αλλαγής", .Origin = "IP.IP_UPDATETIME"},
            {.Name = "IP_UPDATETYPE", .Type = ftInteger, .Label = "Τύπος Αλλαγής", .Origin = "IP.IP_UPDATETYPE"},
        });
    }

    TLookupDataSet *UpdateLDS;
    QCheckBox *BarcodeChk;

protected:
    // The base version comes first, as it sets the dates; the list of change kinds is opened after
    // it.
    void FormCreate() override
    {
        TDateRangePrintForm::FormCreate();
        UpdateLDS->Open();
    }
};

// The items entered in a period.
class TReportNewItemForm final : public TDateRangePrintForm
{
public:
    // The period runs over the entry date of the item and starts at the computer's date, not at
    // the working date, because of the false passed to the base class.
    TReportNewItemForm()
        : TDateRangePrintForm(QStringLiteral("TReportNewItemForm"), tr("Νέα Είδη"), QStringLiteral("IT.IT_INSDATE"),
                              false)
    {
        // Categories, VAT and supplier are left joins, so a new item that has not been given them
        // yet still appears, with those columns empty. One item gives one row, as no price rows
        // are joined.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IT.IT_CODE FROM ITEM IT\n"
            "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
            "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
            "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
            "LEFT JOIN VAT ON VAT.VAT_ID = IT.VAT_ID\n"
            "LEFT JOIN ACCOUNT SUP ON SUP.ACC_ID = IT.ACC_ID\n"
            "WHERE /*FLT1*/ 1=1\n/*GRP1*/\n/*ORD1*/\n/*\nORDER:IT.IT_INSDATE\n*/"));
        // Origins use the aliases of the joins above, so an alias and its column have to be
        // changed together.
        DeclareFields(*ReportFDS, {
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC"},
            {.Name = "IF1_CODE", .Size = 15, .Label = "Sector", .Origin = "IF1.IF_CODE"},
            {.Name = "IF2_CODE", .Size = 15, .Label = "Rayon", .Origin = "IF2.IF_CODE"},
            {.Name = "IF3_CODE", .Size = 15, .Label = "Family", .Origin = "IF3.IF_CODE"},
            {.Name = "VAT_DATA", .Type = ftFloat, .Label = "ΦΠΑ %", .Origin = "VAT.VAT_DATA"},
            {.Name = "SUP_NAME", .Size = 39, .Label = "Προμηθευτής", .Origin = "SUP.ACC_NAME"},
            {.Name = "IT_INSDATE", .Type = ftDate, .Label = "Ημ/νία Εισαγωγής", .Origin = "IT.IT_INSDATE"},
        });
    }
};

// A configurable window with one code range and the working year.
class TCodeRangePrintForm : public T_PrintForm
{
public:
    // The derived class names the column its code range applies to: the item code in one window,
    // the code of the product in the other.
    TCodeRangePrintForm(const QString &className, const QString &caption, const QString &column)
        : m_column(column)
        , Panel(*this)
    {
        setObjectName(className);
        setWindowTitle(caption);
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"CODE1 VARCHAR(25)", "CODE2 VARCHAR(25)", "NAME1 VARCHAR(39)"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
    }

protected:
    // A derived class that does not override this filters by the code range alone.
    void SetPrmValues() override
    {
        AddPrmRange(ParamText(*this, "CODE1"), ParamText(*this, "CODE2"), m_column);
    }
    void PrepareReportData() override
    {
        // Not every derived statement has a year: the metric price list has none, the product cost
        // has one. The lookup is therefore tested first, and the year is read anew at each run.
        if (RepFDS->Params().FindParam(QStringLiteral("FY_ID")))
            RepFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(WorkingFiscalYearId());
    }

    QString m_column;
    TParamPanel Panel;
};

// The price per measure unit of the volume ratio.
class TReportMetricPriceList final : public TCodeRangePrintForm
{
public:
    // The unit price is not calculated in the database. The statement delivers the price and both
    // ratios, and PrepareReportData fills in the result row by row.
    TReportMetricPriceList()
        : TCodeRangePrintForm(QStringLiteral("TReportMetricPriceList"),
                              tr("Τιμοκατάλογος βάσει Αγορανομικής Μον. Συσχέτισης"), QStringLiteral("IT.IT_CODE"))
    {
        // The inner join to ITEMPRICE gives one row per price row and leaves out items that have
        // no price. The unit shown is that of the volume ratio, reached through IVR_VOL, not the
        // stock unit of the item.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IT.IT_CODE FROM ITEM IT\n"
            "JOIN ITEMPRICE IP ON IP.IT_ID = IT.IT_ID\n"
            "LEFT JOIN ITEMVOLUMERATIO IVR ON IVR.IVR_ID = IT.IVR_ID\n"
            "LEFT JOIN STOCKUNIT SU ON SU.SU_ID = IVR.IVR_VOL\n"
            "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
            "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
            "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
            "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID\n"
            "WHERE /*FLT1*/ 1=1\n/*GRP1*/\n/*ORD1*/\n"));
        // MMPRICE begins as a zero cast to double precision, so the data set has a column of the
        // right type to write into. IVR_RATIO and IT_IVRATIO are hidden, yet the calculation needs
        // them; without them the unit price stays 0.
        DeclareFields(*ReportFDS, {
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IP.IT_DESC"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "IP.IT_BARCODE"},
            {.Name = "IP_PRICE", .Type = ftFloat, .Label = "Τιμή", .Origin = "IP.IP_PRICE", .Format = "0.p"},
            {.Name = "SU_CODE", .Size = 9, .Label = "ΜΜ", .Origin = "SU.SU_CODE"},
            {.Name = "MMPRICE", .Type = ftFloat, .Label = "Τιμή ΜΜ", .Origin = "CAST(0 AS DOUBLE PRECISION)",
             .Format = "0.p"},
            {.Name = "IVR_RATIO", .Type = ftFloat, .Label = "Συσχέτιση", .Origin = "IVR.IVR_RATIO", .Visible = false,
             .Tag = 128},
            {.Name = "IT_IVRATIO", .Type = ftFloat, .Label = "Αναλογία", .Origin = "IT.IT_IVRATIO", .Visible = false,
             .Tag = 128},
            {.Name = "IF1_CODE", .Size = 15, .Label = "Κωδ(1)", .Origin = "IF1.IF_CODE", .Visible = false},
            {.Name = "IF1_DESC", .Size = 39, .Label = "Κατηγορία 1", .Origin = "IF1.IF_DESC", .Visible = false},
            {.Name = "IF2_CODE", .Size = 15, .Label = "Κωδ(2)", .Origin = "IF2.IF_CODE", .Visible = false},
            {.Name = "IF2_DESC", .Size = 39, .Label = "Κατηγορία 2", .Origin = "IF2.IF_DESC", .Visible = false},
            {.Name = "IF3_CODE", .Size = 15, .Label = "Κωδ(3)", .Origin = "IF3.IF_CODE", .Visible = false},
            {.Name = "IF3_DESC", .Size = 39, .Label = "Κατηγορία 3", .Origin = "IF3.IF_DESC", .Visible = false},
            {.Name = "IF4_CODE", .Size = 15, .Label = "Κωδ(4)", .Origin = "IF4.IF_CODE", .Visible = false},
            {.Name = "IF4_DESC", .Size = 39, .Label = "Κατηγορία 4", .Origin = "IF4.IF_DESC", .Visible = false},
        });
    }

protected:
    // The base version has to run before the data set is opened, as it supplies the year where the
    // statement asks for one. After that the rows are there and can be given their unit price.
    void PrepareReportData() override
    {
        TCodeRangePrintForm::PrepareReportData();
        RepFDS->Open();
        // FindField is used so that a column absent from the current report does not stop it. If
        // one of the four is missing, the loop is skipped and the rows keep what the query
        // returned.
        TField *price = RepFDS->FindField(QStringLiteral("IP_PRICE"));
        TField *ratio = RepFDS->FindField(QStringLiteral("IVR_RATIO"));
        TField *itemRatio = RepFDS->FindField(QStringLiteral("IT_IVRATIO"));
        TField *metric = RepFDS->FindField(QStringLiteral("MMPRICE"));
        if (!price || !ratio || !itemRatio || !metric)
            return;
        for (RepFDS->First(); !RepFDS->Eof(); RepFDS->Next()) {
            // An item ratio of 0 is replaced by 1, which avoids dividing by zero and leaves price
            // times ratio. A price of 2.50 with a ratio of 1000 and an item ratio of 500 gives
            // 2.50 * 1000 / 500 = 5.00; with an item ratio of 0 it gives 2500.00.
            const double divisor = itemRatio->AsFloat() == 0 ? 1.0 : itemRatio->AsFloat();
            RepFDS->Edit();
            metric->SetValue(price->AsFloat() * ratio->AsFloat() / divisor);
            RepFDS->Post();
        }
        // The loop ends behind the last row, so the data set is put back to the first one for
        // whoever reads it next.
        RepFDS->First();
    }
};

// The cost of products from their components.
class TRepItCostForm final : public TCodeRangePrintForm
{
public:
    // A product is listed with one row per component. Component cost and value are worked out per
    // row, while the product totals are sub-selects that repeat on the rows of the same product.
    TRepItCostForm()
        : TCodeRangePrintForm(QStringLiteral("TRepItCostForm"), tr("Κόστος Προϊόντων"), QStringLiteral("PR.IT_CODE"))
    {
        // The product totals are sub-selects of the select list, rebuilt from the columns: the year goes in as a number.
        const QString year = QString::number(WorkingFiscalYearId());
        // ITEM is joined twice: PR is the product and CO the component. ITEMFIN is called with the
        // component and joined on 1=1, because its argument already makes the link. This FY_ID is
        // a true parameter, bound in PrepareReportData of the base class, unlike the year inside
        // the sub-selects.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT PR.IT_CODE FROM ITEMCOMPONENT IC\n"
            "JOIN ITEM PR ON PR.IT_ID = IC.IT_ID\n"
            "JOIN ITEM CO ON CO.IT_ID = IC.IT_ID2\n"
            "LEFT JOIN ITEMFIN(CO.IT_ID, :FY_ID, -1) F ON 1=1\n"
            "WHERE /*FLT1*/ 1=1\n/*GRP1*/\n/*ORD1*/\n"
            "/*\nGROUP:PROION_CODE,'Κωδικός Προϊόντος',T,T,F\nORDER:PROION_CODE,ASC\n*/"));
        // Adds up buying price times quantity over the components of the product. Two of a part at
        // 1.50 and three of another at 0.40 make 3.00 + 1.20 = 4.20. The text $FY_ID$ stands in
        // for the year until the end of the constructor. A component without a buying price adds
        // nothing, as SUM skips null.
        const QString totalCost = QStringLiteral(
            "(SELECT SUM(F2.IT_ABUYPRICE*C2.IC_QUANT) FROM ITEMCOMPONENT C2 LEFT JOIN ITEMFIN(C2.IT_ID2, $FY_ID$, -1) F2 "
            "ON 1=1 WHERE C2.IT_ID = PR.IT_ID)");
        // A component is valued at the price in force of its price rows (GETPRICE mode 0),
        // never at every price row it ever had.
        const auto materialPrice = [](const QString &component) {
            // Where several price rows yield a price, the one with the lowest IP_ID is taken, so
            // the result is a single value as a sub-select in an expression requires. The argument
            // is a column of the surrounding query, which ties the price to the component at hand.
            return QStringLiteral("(SELECT FIRST 1 G.IP_PRICE FROM ITEMPRICE P JOIN GETPRICE(P.IT_BARCODE, 0, 0) G "
                                  "ON 1=1 WHERE P.IT_ID = %1 ORDER BY P.IP_ID)")
                .arg(component);
        };
        // The inner text is complete before it is inserted: its own %1 has already become
        // C3.IT_ID2, and it then fills the %1 of the outer sum. The alias C3 differs from those of
        // the main statement, so the sum runs over the whole product and not just the current
        // component.
        const QString totalValue =
            QStringLiteral("(SELECT SUM(%1*C3.IC_QUANT) FROM ITEMCOMPONENT C3 WHERE C3.IT_ID = PR.IT_ID)")
                .arg(materialPrice(QStringLiteral("C3.IT_ID2")));
        // The same price rule applied to the component of the current row, so that the row values
        // and the product total are based on the same prices.
        const QString materialValue = materialPrice(QStringLiteral("CO.IT_ID")) + QStringLiteral("*IC.IC_QUANT");
        // MATVALUE, TOTALCOST and TOTALVAL are declared without an origin and receive it just
        // below, as their texts are put together at run time. The totals carry no Sum, since they
        // repeat on each component row and adding them would count a product several times.
        DeclareFields(*ReportFDS, {
            {.Name = "PROION_CODE", .Size = 15, .Label = "Κωδικός Προϊόντος", .Origin = "PR.IT_CODE"},
            {.Name = "PROION_DESC", .Size = 39, .Label = "Προϊόν", .Origin = "PR.IT_DESC"},
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδ. Υλικού", .Origin = "CO.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Υλικό", .Origin = "CO.IT_DESC"},
            {.Name = "IC_QUANT", .Type = ftFloat, .Label = "Ποσότητα", .Origin = "IC.IC_QUANT", .Format = "0.q"},
            {.Name = "COMPCOST", .Type = ftFloat, .Label = "Κόστος", .Origin = "F.IT_ABUYPRICE*IC.IC_QUANT",
             .Format = "0.c"},
            {.Name = "MATVALUE", .Type = ftFloat, .Label = "Αξία Υλικού"},
            {.Name = "IT_REMAIN", .Type = ftFloat, .Label = "Υπόλοιπο", .Origin = "F.IT_REMAIN", .Visible = false,
             .Format = "0.q"},
            {.Name = "TOTALCOST", .Type = ftFloat, .Label = "Κόστος Προϊόντος", .Visible = false},
            {.Name = "TOTALVAL", .Type = ftFloat, .Label = "Αξία Προϊόντος", .Visible = false},
        });
        // The fields must exist before their origins can be set, so this comes after
        // DeclareFields. It also has to come before the replacement of the year below, as the cost
        // text still contains $FY_ID$.
        ReportFDS->FieldByName(QStringLiteral("TOTALCOST")).SetOrigin(totalCost);
        ReportFDS->FieldByName(QStringLiteral("TOTALVAL")).SetOrigin(totalValue);
        ReportFDS->FieldByName(QStringLiteral("MATVALUE")).SetOrigin(materialValue);
        // The replacement is made in the statement and again in the origins, so the year is a
        // number wherever the text is taken from. Origins without the mark come back unchanged.
        ReportFDS->SetSelectSQL(ReportFDS->SelectSQL().replace(QStringLiteral("$FY_ID$"), year));
        for (TField *field : ReportFDS->Fields())
            field->SetOrigin(field->Origin().replace(QStringLiteral("$FY_ID$"), year));
    }
};

// Price rows whose VAT disagrees with the item's or the department's.
class TReportItemVAT final : public T_PrintForm
{
public:
    // Shows the VAT code of the price row, of the item and of the department next to each other,
    // so that the one that differs stands out.
    TReportItemVAT()
        : Panel(*this)
    {
        setObjectName(QStringLiteral("TReportItemVAT"));
        setWindowTitle(tr("Λανθασμένα ΦΠΑ Αποθήκης"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"CODE1 VARCHAR(15)", "CODE2 VARCHAR(15)", "NAME1 VARCHAR(39)"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
        Panel.AddEdit(tr("Περιγραφή"), QStringLiteral("NAME1"), 240);
        // A row is listed when a VAT entry is missing on the item or price side, when the two
        // differ, or when the department has a VAT that differs from the price row's. A department
        // without VAT is no reason by itself. The missing ones need tests of their own, since
        // comparing null with <> is not true. The brackets around the OR chain make a filter
        // placed before it apply to the whole chain.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IT.IT_CODE FROM ITEMPRICE IP\n"
            "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN VAT V1 ON V1.VAT_ID = IT.VAT_ID\n"
            "LEFT JOIN VAT V2 ON V2.VAT_CODE = IP.VAT_CODE\n"
            "LEFT JOIN DEPARTMENT DP ON DP.DP_NO = IP.DP_NO\n"
            "LEFT JOIN VAT V3 ON V3.VAT_ID = DP.VAT_ID\n"
            "WHERE /*FLT1*/ (IT.VAT_ID IS NULL OR IP.VAT_CODE IS NULL OR V1.VAT_ID IS NULL OR V2.VAT_ID IS NULL\n"
            "  OR V1.VAT_ID <> V2.VAT_ID OR (DP.VAT_ID IS NOT NULL AND DP.VAT_ID <> V2.VAT_ID))\n"
            "/*GRP1*/\n/*ORD1*/\n/*\nORDER:IT_CODE\n*/"));
        // The three codes come from three joins to the same VAT table: V1 through the item, V2
        // through the price row and V3 through the department. The price row's code is read
        // directly, so it also shows when V2 finds no match.
        DeclareFields(*ReportFDS, {
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "IP.IT_BARCODE"},
            {.Name = "IP_VAT", .Size = 1, .Label = "ΦΠΑ Τιμής", .Origin = "IP.VAT_CODE"},
            {.Name = "IT_VAT", .Size = 1, .Label = "ΦΠΑ Είδους", .Origin = "V1.VAT_CODE"},
            {.Name = "DP_VAT", .Size = 1, .Label = "ΦΠΑ Τμήματος", .Origin = "V3.VAT_CODE"},
        });
    }

protected:
    // The code range has two ends. The description is a single text, handed over as the lower end
    // with an empty upper one.
    void SetPrmValues() override
    {
        AddPrmRange(ParamText(*this, "CODE1"), ParamText(*this, "CODE2"), QStringLiteral("IT.IT_CODE"));
        AddPrmRange(ParamText(*this, "NAME1"), QString(), QStringLiteral("IT.IT_DESC"));
    }

private:
    TParamPanel Panel;
};

// Barcodes scanned at the stations that no item holds.
class TReportStock1 final : public T_PrintForm
{
public:
    // The panel offers a start date; DATE2 is in the parameter row but has no control here. One
    // row stands for one scan, so a barcode scanned five times has five rows, brought together by
    // the group on PI_BARCODE.
    TReportStock1()
        : Panel(*this)
    {
        setObjectName(QStringLiteral("TReportStock1"));
        setWindowTitle(tr("Άγνωστα Είδη"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE"}));
        Panel.AddDate(tr("Ημερομηνία από"), QStringLiteral("DATE1"));
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT PI.PI_BARCODE FROM POSITEMUNKNOWN PI\n"
            "WHERE /*FLT1*/ 1=1\n/*GRP1*/\n/*ORD1*/\n/*\nGROUP:PI_BARCODE,'',F,F,F\n*/"));
        // Date and time of the scan are separate columns, which is why the period can be compared
        // with PI_DATE directly.
        DeclareFields(*ReportFDS, {
            {.Name = "PI_BARCODE", .Size = 15, .Label = "BarCode", .Origin = "PI.PI_BARCODE"},
            {.Name = "PI_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "PI.PI_DATE"},
            {.Name = "PI_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "PI.PI_TIME"},
            {.Name = "PI_POS", .Type = ftSmallint, .Label = "POS", .Origin = "PI.PI_POS"},
            {.Name = "PI_OPERATOR", .Type = ftSmallint, .Label = "Χειριστής", .Origin = "PI.PI_OPERATOR"},
        });
    }

protected:
    // The base form is created first, then the start date is set to the working date.
    void FormCreate() override
    {
        T_PrintForm::FormCreate();
        ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).SetValue(GetWorkingDate().date());
    }
    // The to-date is used as it is, without the extra day of TDateRangePrintForm: the column holds
    // a date without a time, so a scan late in the day still carries that day's date. Subtitle and
    // filter therefore use the same two values.
    void SetPrmValues() override
    {
        const QDate from = ParamDate(*this, "DATE1");
        const QDate to = ParamDate(*this, "DATE2");
        SubTitle = PeriodSubTitle(from, to);
        AddPrmDateRange(QStringLiteral("PI.PI_DATE"), from, to);
    }

private:
    TParamPanel Panel;
};

} // namespace

// The windows are local to this source file and leave it through these factories. The key is the
// same text as the object name set in the window's constructor, so a renamed class has to be
// changed in both places. Nothing is built here; a window, and with it the year fixed in the
// TRepItCostForm constructor, comes into being when its factory is called.
void RegisterItemReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReportItem1Form"), [] { return new TReportItem1Form; });
    registry.Register(QStringLiteral("TReportItem2Form"), [] { return new TReportItem2Form; });
    registry.Register(QStringLiteral("TMultipleItemPrices"), [] { return new TMultipleItemPrices; });
    registry.Register(QStringLiteral("TReportNewPriceForm"), [] { return new TReportNewPriceForm; });
    registry.Register(QStringLiteral("TReportNewItemForm"), [] { return new TReportNewItemForm; });
    registry.Register(QStringLiteral("TReportMetricPriceList"), [] { return new TReportMetricPriceList; });
    registry.Register(QStringLiteral("TRepItCostForm"), [] { return new TRepItCostForm; });
    registry.Register(QStringLiteral("TReportItemVAT"), [] { return new TReportItemVAT; });
    registry.Register(QStringLiteral("TReportStock1"), [] { return new TReportStock1; });
}

/*
 * Edits the rows of DOCSERIES in a master grid beside ten tabs, and offers a second, small window
 * for two reference columns. Edits, picks and grids are bound to columns, but the check boxes are
 * not: LoadParams spreads DS_FLAG, RS_FLAG and the T/F columns over them, and SaveParams gathers
 * them back. A click goes through BoxClicked, which marks the form modified and calls
 * UpdateStates; a changed kind or print mode gets there through SeriesFieldChanged. The
 * constructor builds the pages in an order that matters, and FormCreate opens the lists they look
 * up.
 */
#include "DocSeriesForm.h"

#include <documents/model/DocumentModel.h>
#include <framework/printing/printers/PrinterPath.h>
#include <framework/recordforms/TableStatements.h>

#include <framework/recordforms/AuxForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbcheckbox.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Reads the literal as Latin-1, so a statement passed here has to stay plain ASCII; a Greek word
// in it would come out as broken characters. Captions go through tr or fromUtf8 instead.
QString Sql(const char *text)
{
    return QLatin1String(text);
}

// The columns of DOCSERIES the window stores, beside the key.
const QStringList &SeriesColumns()
{
    // The write statements are made from this list, so a column edited by a control or a box has
    // to stand here for its change to be stored. Of the kind only DK_ID is listed, the series' own
    // link; the other DK_ columns are joined from DOCKIND and are not this table's to write. The
    // list is made at the first call and shared after that.
    static const QStringList columns = {
        QStringLiteral("DS_CODE"), QStringLiteral("DS_DESC"), QStringLiteral("DK_ID"), QStringLiteral("DS_NUMBER"),
        QStringLiteral("DS_AUTO"), QStringLiteral("DS2_ID"), QStringLiteral("DS3_ID"), QStringLiteral("DS_FLAG"),
        QStringLiteral("RS_FLAG"), QStringLiteral("DS_PRINTMODE"), QStringLiteral("PR_ID"), QStringLiteral("VF_ID"),
        QStringLiteral("DS_SENDMODE"), QStringLiteral("DS_ACCCODE"), QStringLiteral("PA_ID"), QStringLiteral("SD_ID"),
        QStringLiteral("PM_ID"), QStringLiteral("PM2_ID"), QStringLiteral("TR_ID"), QStringLiteral("WH_ID"),
        QStringLiteral("WH2_ID"), QStringLiteral("DS_REFCODE"), QStringLiteral("DS_REFKIND"),
        QStringLiteral("DS_FISCALTYPE"), QStringLiteral("DS_AFM"), QStringLiteral("DS_KEPYO"), QStringLiteral("DS_FPA"),
        QStringLiteral("DS_GACCFLAG"), QStringLiteral("DS_GLDAILY"), QStringLiteral("DS_GLDAILY2"),
        QStringLiteral("DS_DOCUNIQUE"), QStringLiteral("DS_CALCDISCP"), QStringLiteral("DS_SHOWACC2"),
        QStringLiteral("DS_RECALC"), QStringLiteral("DS_CODETOAFM"), QStringLiteral("DS_SUPPDISCP"),
        QStringLiteral("DS_SELFPRICE"), QStringLiteral("DS_GLCODE"), QStringLiteral("DS_GLTRCODE"),
        QStringLiteral("DS_GLMASK"), QStringLiteral("DS_GLACC"), QStringLiteral("DS_GLDESC"),
        QStringLiteral("DS_GLTRPRT1"), QStringLiteral("DS_GLTRPRT2"), QStringLiteral("DS_GLTRPRT3"),
        QStringLiteral("DS_GLTRPRT4"), QStringLiteral("DS_GLVATPRT1"), QStringLiteral("DS_GLVATPRT2"),
        QStringLiteral("DS_GLVATPRT3"), QStringLiteral("DS_GLVATPRT4"), QStringLiteral("INV_CODE"),
        QStringLiteral("CLS_CODE"), QStringLiteral("CLT_CODE"), QStringLiteral("CLT_CODE1"), QStringLiteral("VEX_CODE"),
        QStringLiteral("DS_CURRENCY"), QStringLiteral("DS_BRANCHNO"), QStringLiteral("DS_B2G"),
        QStringLiteral("DS_PDFAUTOOPEN"), QStringLiteral("DS_DELIVERYNOTE"), QStringLiteral("DS_PRINTCODE"),
        QStringLiteral("DS_TRANS_TYPE")};
    return columns;
}

// The eight default line prices; one at most is chosen.
constexpr int PriceBits[] = {8, 9, 15, 19, 20, 21, 22, 23};

// The fiscal document types: code and, where the official name is known here, name.
struct TFiscalType
{
    // The key in both fiscal pick lists, and the number that goes into DS_FISCALTYPE.
    int Code;
    // UTF-8 text, hence fromUtf8 where it is read. An empty name leaves the name pick blank while
    // the code pick still shows the number.
    const char *Name;
};
// Both pick lists follow this order. A code has to appear once only, or two lines would share one
// key.
constexpr TFiscalType FiscalTypes[] = {
    {40, ""},   {54, ""},   {56, ""},   {58, ""},   {60, ""},   {62, ""},   {63, ""},   {65, ""},   {137, ""},
    {138, ""},  {139, ""},  {145, ""},  {147, ""},  {158, "ΔΕΛΤΙΟ ΑΠΟΣΤΟΛΗΣ"},       {159, ""},  {160, ""},
    {161, "ΤΙΜΟΛΟΓΙΟ (Πώληση Αγαθών)"}, {162, ""},  {163, ""},  {165, ""},  {168, ""},
    {169, "ΠΙΣΤΩΤΙΚΟ ΤΙΜΟΛΟΓΙΟ"},       {173, "ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ ΠΩΛΗΣΗΣ"},  {174, ""},  {175, ""},
    {176, ""},  {177, ""},  {178, ""},  {179, ""},  {180, ""},  {181, ""},  {182, ""},  {183, ""},  {188, ""},
    {190, ""},  {191, ""},  {192, ""},  {193, ""},  {194, ""},  {195, ""},  {196, ""},  {197, ""},  {199, ""},
    {200, ""},  {209, ""},  {210, ""},  {211, ""},  {212, ""},  {213, ""},  {215, ""},  {217, ""},  {218, ""},
    {219, ""},  {221, "ΤΙΜΟΛΟΓΙΟ - ΔΕΛΤΙΟ ΑΠΟΣΤΟΛΗΣ"},           {222, ""},  {223, ""},  {224, ""},  {225, ""},
    {226, ""},  {227, ""},  {228, ""},  {229, ""},  {231, ""},  {232, ""},  {233, ""},  {234, ""},  {235, ""},
    {236, ""},  {237, ""},  {238, ""},  {239, ""},  {240, ""},  {242, ""},  {245, ""},  {246, ""},  {247, ""},
    {251, ""},  {252, ""},  {253, ""},  {254, ""},  {257, ""},  {258, ""},  {259, ""},  {260, ""},  {267, ""},
    {268, ""},  {270, "ΤΙΜΟΛΟΓΙΟ ΑΓΟΡΑΣ"},  {272, ""},  {279, ""},  {295, ""},  {298, ""},  {299, ""},  {301, ""},
    {302, ""},  {303, ""},  {304, ""},  {306, ""},  {307, ""},  {308, ""},  {310, ""},  {313, ""},  {316, ""},
    {317, ""},  {328, ""},  {329, ""},  {500, "ΔΙΑΦΟΡΑ ΒΙΒΛΙΑ"}, {501, "ΛΟΙΠΑ ΣΤΟΙΧΕΙΑ"}, {502, "ΑΝΤΙΤΥΠΟ"}};

// "Ναι (Με Ερώτηση) " .. "Όχι": print and send modes.
QStringList ModeLines()
{
    // The number before the equals sign is the stored value, the text is what the clerk sees. The
    // same four lines serve the print mode, the send mode and the mode of a parallel print row.
    // The numbers must stay as they are: stored rows hold them, UpdateStates tests for 4, and a
    // new series starts with print mode 1 and send mode 4.
    return {QStringLiteral("1=") + TDocSeriesForm::tr("Ναι (Με Ερώτηση) "),
            QStringLiteral("2=") + TDocSeriesForm::tr("Όχι (Με Ερώτηση)"), QStringLiteral("3=") + TDocSeriesForm::tr("Ναι"),
            QStringLiteral("4=") + TDocSeriesForm::tr("Όχι")};
}

// A stored "T"/"F" column as a box.
bool IsTrue(const TField *field)
{
    // A missing column, or a text other than a capital T, counts as unticked.
    return field && field->AsString() == u"T";
}

} // namespace

// Tells whether the box of a bit is ticked for a stored flag word. Bit 8 gives way: when the
// LastPurchasePrice flag is set as well, box 8 stays unticked, so the price page does not open
// with both choices. A word of 256, bit 8 alone, ticks box 8; a word of 32 ticks box 5.
bool SeriesFlagBoxTicked(int flags, int bit)
{
    if ((flags & (1 << bit)) == 0)
        return false;
    // Bits other than 8 are shown just as stored. Since SaveParams reads the boxes, a bit 8
    // suppressed here is also gone from the word at the next save.
    return bit != 8 || (flags & SeriesFlag::LastPurchasePrice) == 0;
}

// Sets up the data sets first, then the pages that bind to them, and the handlers last. The lookup
// lists are only described here; FormCreate opens them.
TDocSeriesForm::TDocSeriesForm(QWidget *parent)
    : T_DualParamForm(parent)
    , m_lists(*this, IBTransaction())
{
    setObjectName(QStringLiteral("DocSeriesForm"));
    setWindowTitle(tr("Σειρές Παραστατικών"));

    SeriesFDS = new TFIBDataSet(this);
    SeriesFDS->setObjectName(QStringLiteral("SeriesFDS"));
    // The left join keeps a series in the list even when its DK_ID finds no kind. The type and
    // sign columns come along with each row, so ShowKind reads them from the current record
    // without another query.
    SeriesFDS->SetSelectSQL(Sql("SELECT DS.*, DK.DK_DESC, DK.DK_TYPE, DK.DK_AC_DF, DK.DK_AC_CF, DK.DK_ST_IQF, "
                                "DK.DK_ST_IVF, DK.DK_ST_OQF, DK.DK_ST_OVF, DK.DK_ST_NVIF, DK.DK_ST_NVOF, DK.DK_CANC_F "
                                "FROM DOCSERIES DS LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID /*FLT1*/ "
                                "ORDER BY /*ORD1*/ DK.DK_TYPE, DS.DS_CODE"));
    SetTableStatements(*SeriesFDS, QStringLiteral("DOCSERIES"), QStringLiteral("DS_ID"), SeriesColumns(),
                       QStringLiteral("DOCSERIES_SEQ"));
    // The series' next number moves with every document and receipt numbered on it, at any
    // station or till: the window writes it only when the clerk changed it here.
    SeriesFDS->SetWrittenWhenChanged({QStringLiteral("DS_NUMBER")});
    // Re-reading one row repeats the join of the list above. Read from DOCSERIES alone, the row
    // would lack DK_TYPE and the sign columns by which ShowKind chooses tabs and ticks boxes. A
    // kind column added to one statement belongs in the other too.
    SeriesFDS->SetRefreshSQL(Sql("SELECT DS.*, DK.DK_DESC, DK.DK_TYPE, DK.DK_AC_DF, DK.DK_AC_CF, DK.DK_ST_IQF, "
                                 "DK.DK_ST_IVF, DK.DK_ST_OQF, DK.DK_ST_OVF, DK.DK_ST_NVIF, DK.DK_ST_NVOF, DK.DK_CANC_F "
                                 "FROM DOCSERIES DS LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID WHERE DS.DS_ID = :DS_ID"));
    SeriesFDS->AddField(QStringLiteral("DS_ID"), ftInteger).SetVisible(false);
    // DS_CODE and DK_ID are the required fields of a series. DataTableNewRecord fills neither, so
    // the clerk has to give both before a new row can be stored.
    SeriesFDS->AddField(QStringLiteral("DS_CODE"), ftString, 7).SetRequired(true);
    SeriesFDS->AddField(QStringLiteral("DS_DESC"), ftString, 41);
    SeriesFDS->AddField(QStringLiteral("DK_ID"), ftInteger).SetRequired(true);
    SeriesFDS->AddField(QStringLiteral("DK_TYPE"), ftSmallint);
    // Six digits are for display only: 42 reads 000042, while the stored value stays an integer.
    SeriesFDS->AddField(QStringLiteral("DS_NUMBER"), ftInteger).SetDisplayFormat(QStringLiteral("000000"));
    for (const QString &name : {QStringLiteral("DS2_ID"), QStringLiteral("DS3_ID"), QStringLiteral("DS_FLAG"),
                                QStringLiteral("RS_FLAG"), QStringLiteral("DS_PRINTMODE"), QStringLiteral("DS_SENDMODE"),
                                QStringLiteral("WH_ID"), QStringLiteral("DS_BRANCHNO")})
        SeriesFDS->AddField(name, ftInteger);
    for (const QString &name : {QStringLiteral("DS_AUTO"), QStringLiteral("DS_CURRENCY")})
        SeriesFDS->AddField(name, ftString, name == u"DS_AUTO" ? 1 : 5);
    SeriesFDS->Loaded();
    MasterSource().SetDataSet(SeriesFDS);
    MasterGrid->SetColumns({{QStringLiteral("DS_CODE"), tr("Σειρά"), 70, true},
                            {QStringLiteral("DS_DESC"), tr("Περιγραφή"), 180, true},
                            {QStringLiteral("DK_TYPE"), tr("Τ"), 24, true},
                            {QStringLiteral("DS_NUMBER"), tr("Αρίθμηση"), 70, true}});

    // Kinds 1 to 20 are not offered; 0 and those above 20 are. The cast is not checked at run time
    // and relies on the list helper handing back a TFIBDataSet for a query.
    KindFDS = static_cast<TFIBDataSet *>(
        List(QStringLiteral("KindFDS"),
             Sql("SELECT DK_ID, DK_DESC, DK_TYPE FROM DOCKIND WHERE DK_ID = 0 OR DK_ID > 20 ORDER BY DK_TYPE, DK_ID")));

    PrintFDS = new TFIBDataSet(this);
    PrintFDS->setObjectName(QStringLiteral("PrintFDS"));
    // Holds the parallel prints of one series. The DS_ID parameter is taken from the row the
    // master stands on, through the data source set a few lines below.
    PrintFDS->SetSelectSQL(Sql("SELECT * FROM DOCSERIESPRINT WHERE DS_ID = :DS_ID ORDER BY DSP_NO"));
    PrintFDS->SetInsertSQL(Sql("INSERT INTO DOCSERIESPRINT (DSP_NO, DSP_DESC, DS_ID, PR_ID, VF_ID, DSP_PRINTMODE, "
                               "DSP_COPIES) VALUES (:DSP_NO, :DSP_DESC, :DS_ID, :PR_ID, :VF_ID, :DSP_PRINTMODE, "
                               ":DSP_COPIES)"));
    // The OLD_ parameters find the row as it was read, so DSP_NO itself can be edited: changing 2
    // to 5 updates the row that still holds 2. DS_ID is missing from the SET part, so a print row
    // stays with its series.
    PrintFDS->SetModifySQL(Sql("UPDATE DOCSERIESPRINT SET DSP_NO = :DSP_NO, DSP_DESC = :DSP_DESC, PR_ID = :PR_ID, "
                               "VF_ID = :VF_ID, DSP_PRINTMODE = :DSP_PRINTMODE, DSP_COPIES = :DSP_COPIES "
                               "WHERE DSP_NO = :OLD_DSP_NO AND DS_ID = :OLD_DS_ID"));
    PrintFDS->SetDeleteSQL(Sql("DELETE FROM DOCSERIESPRINT WHERE DSP_NO = :OLD_DSP_NO AND DS_ID = :OLD_DS_ID"));
    PrintFDS->SetDataSource(&MasterSource());
    PrintSource = new TDataSource(this);
    PrintSource->setObjectName(QStringLiteral("PrintSource"));
    PrintSource->SetDataSet(PrintFDS);

    Pages = new QTabWidget(PanData);
    Pages->setObjectName(QStringLiteral("Pages"));
    // The main page has to be built before the print page, because BuildPrintPage takes its
    // printer and form lists from PrinterBox and VFormBox, which are made here. KindFDS in turn
    // has to exist before this call, as the kind picks bind to it.
    Pages->addTab(BuildMainPage(), tr("Παράμετροι"));
    Pages->addTab(BuildSpecialPage(), tr("Ειδικές"));
    Pages->addTab(BuildRestrictionPage(), tr("Περιορισμοί"));
    Pages->addTab(BuildPaymentPage(), tr("Πληρωμή / Διακίνηση"));
    // ShowKind finds this tab and the price tab by their page pointers, so changing the order of
    // the tabs does not disturb it.
    PageExpenses = BuildExpensePage();
    Pages->addTab(PageExpenses, tr("Διαχείριση Εξόδων"));
    Pages->addTab(BuildPrintPage(), tr("Παράλληλες Εκτυπώσεις"));
    PagePrice = BuildPricePage();
    Pages->addTab(PagePrice, tr("Επιλογή Τιμής "));
    Pages->addTab(BuildTaxPage(), tr("Ηλεκτρονικά Βιβλία ΑΑΔΕ"));
    Pages->addTab(BuildLedgerPage(), tr("Σύνδεση Λογιστικής"));
    PageKind = BuildKindPage();
    Pages->addTab(PageKind, tr("Χαρακτηριστικά"));
    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);

    TFormAction &action = FormAction();
    // The handler the base has set is copied before it is replaced, and runs first: its defaults
    // are kept, and those of the series win where both set a field. The comparison with SeriesFDS
    // keeps the series defaults off a row of another data set.
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        if (&row == SeriesFDS)
            DataTableNewRecord(row);
    };
    // The series every document form falls back on stays.
    action.BeforeDelete = [this](bool &result) {
        // Setting result to false refuses the deletion of DS_ID 0. For another row, or with a
        // closed or empty list, result is left as it came, so an earlier refusal stands.
        if (SeriesFDS->Active() && !SeriesFDS->IsEmpty()
            && SeriesFDS->FieldByName(QStringLiteral("DS_ID")).AsInteger() == 0)
            result = false;
    };
    // Without a field there is no column to judge, so only changes of a single column are passed
    // on to SeriesFieldChanged.
    connect(&MasterSource(), &TDataSource::recordChanged, this, [this](TField *field) {
        if (field)
            SeriesFieldChanged(field->FieldName());
    });
    // A new parallel print joins the series the master stands on and starts with mode 1 and one
    // copy. DSP_NO is left to the clerk, who has to fill it because the field is required.
    PrintFDS->OnNewRecord = [this](TDataSet &row) {
        row.FieldByName(QStringLiteral("DS_ID")).SetValue(SeriesFDS->FieldByName(QStringLiteral("DS_ID")).Value());
        row.FieldByName(QStringLiteral("DSP_PRINTMODE")).SetAsInteger(1);
        row.FieldByName(QStringLiteral("DSP_COPIES")).SetAsInteger(1);
    };
}

TDocSeriesForm::~TDocSeriesForm() = default;

// Describes a query list under a name and gives back its data set, which FormCreate later opens
// together with the others. A list therefore has to be asked for while the pages are built. The
// table argument is given for printers and print forms, whose tables may not exist yet.
TDataSet *TDocSeriesForm::List(const QString &name, const QString &sql, const QString &table)
{
    return m_lists.Query(name, sql, table);
}

// Makes a list from lines of the form key=text instead of a query. Picks read it through the
// columns Key and Value, so those two names are used wherever such a list is bound.
TDataSet *TDocSeriesForm::FixedList(const QString &name, const QStringList &lines)
{
    return m_lists.Fixed(name, lines);
}

// Each call makes a new source owned by the form, even for the same list. Where two picks show two
// columns of one list, the caller makes one source and gives it to both.
TDataSource *TDocSeriesForm::SourceOf(TDataSet *list)
{
    auto *source = new TDataSource(this);
    source->SetDataSet(list);
    return source;
}

// Makes the box of one DS_FLAG bit and enters it in FlagBoxes, the map that LoadParams and
// SaveParams walk through; a box outside the map would be neither filled nor stored. A bit can
// have one box only, since a second insert under the same key replaces the first.
QCheckBox *TDocSeriesForm::FlagBox(int bit, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QStringLiteral("Flag%1").arg(bit));
    FlagBoxes.insert(bit, box);
    // The clicked signal is used, not toggled: setChecked does not raise it, so filling the boxes
    // from a row does not mark the form as modified.
    connect(box, &QCheckBox::clicked, this, &TDocSeriesForm::BoxClicked);
    return box;
}

// Makes the box of a T/F column, with the column name as its key in TextBoxes. SaveParams writes
// the field of that name, so the column has to exist in SeriesFDS, and also stand in SeriesColumns
// to reach the table.
QCheckBox *TDocSeriesForm::TextBox(const QString &column, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QStringLiteral("Box") + column);
    TextBoxes.insert(column, box);
    connect(box, &QCheckBox::clicked, this, &TDocSeriesForm::BoxClicked);
    return box;
}

// Besides the layout, this leaves controls in members for later use: NumberEdit and the two
// partner picks are switched by UpdateStates, PrinterBox and VFormBox both there and as lookup
// sources of the print page, and the side label is filled by ShowKind.
QWidget *TDocSeriesForm::BuildMainPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    TDataSource &source = MasterSource();
    form->addRow(tr("Περιγραφή"), BoundEdit(source, QStringLiteral("DS_DESC"), page));
    form->addRow(tr("Σειρά"), BoundEdit(source, QStringLiteral("DS_CODE"), page));
    auto *kindRow = new QHBoxLayout;
    // One source feeds two picks on the same DK_ID, the first showing the number and the second
    // the description. A choice in either changes the same column and so reaches
    // SeriesFieldChanged.
    TDataSource *kinds = SourceOf(KindFDS);
    kindRow->addWidget(BoundPick(source, QStringLiteral("DK_ID"), kinds, QStringLiteral("DK_ID"),
                                 QStringLiteral("DK_ID"), page));
    kindRow->addWidget(BoundPick(source, QStringLiteral("DK_ID"), kinds, QStringLiteral("DK_ID"),
                                 QStringLiteral("DK_DESC"), page),
                       1);
    m_side = new QLabel(page);
    m_side->setObjectName(QStringLiteral("LblSide"));
    kindRow->addWidget(m_side);
    form->addRow(tr("Κίνηση"), kindRow);

    auto *numbering = new QGroupBox(tr("Αρίθμηση"), page);
    auto *numberGrid = new QGridLayout(numbering);
    NumberEdit = BoundEdit(source, QStringLiteral("DS_NUMBER"), numbering);
    NumberEdit->setMaximumWidth(110);
    numberGrid->addWidget(NumberEdit, 0, 0);
    numberGrid->addWidget(TextBox(QStringLiteral("DS_AUTO"), tr("Αυτόματη"), numbering), 0, 1);
    numberGrid->addWidget(FlagBox(0, tr("Κοινή (Ενιαία με άλλη σειρά)"), numbering), 0, 2);
    // Only series with automatic numbering are offered as partners. Both partner picks write
    // DS2_ID, one by code and one by description.
    TDataSource *partners = SourceOf(List(
        QStringLiteral("PartnerFDS"), Sql("SELECT DS_ID, DS_CODE, DS_DESC FROM DOCSERIES WHERE DS_AUTO = 'T' ORDER BY DS_CODE")));
    PartnerCode = BoundPick(source, QStringLiteral("DS2_ID"), partners, QStringLiteral("DS_ID"), QStringLiteral("DS_CODE"),
                            numbering);
    PartnerName = BoundPick(source, QStringLiteral("DS2_ID"), partners, QStringLiteral("DS_ID"), QStringLiteral("DS_DESC"),
                            numbering);
    PartnerCode->setMaximumWidth(110);
    numberGrid->addWidget(PartnerCode, 1, 0);
    numberGrid->addWidget(PartnerName, 1, 1, 1, 2);
    numberGrid->setColumnStretch(2, 1);
    form->addRow(numbering);

    auto *printing = new QGroupBox(tr("Εκτύπωση"), page);
    auto *printForm = new QFormLayout(printing);
    PrinterBox = BoundPick(source, QStringLiteral("PR_ID"),
                           SourceOf(List(QStringLiteral("PrinterFDS"), Sql("SELECT PR_ID, PR_DESC FROM PRINTER ORDER BY PR_DESC"),
                                         QStringLiteral("PRINTER"))),
                           QStringLiteral("PR_ID"), QStringLiteral("PR_DESC"), printing);
    VFormBox = BoundPick(source, QStringLiteral("VF_ID"),
                         SourceOf(List(QStringLiteral("VFormFDS"),
                                       Sql("SELECT VF_ID, VF_DESC FROM VFORM WHERE DK_ID = 1 ORDER BY VF_DESC"),
                                       QStringLiteral("VFORM"))),
                         QStringLiteral("VF_ID"), QStringLiteral("VF_DESC"), printing);
    printForm->addRow(tr("Εκτυπωτής"), PrinterBox);
    printForm->addRow(tr("Φόρμα"), VFormBox);
    printForm->addRow(tr("Εκτύπωση"), BoundPick(source, QStringLiteral("DS_PRINTMODE"),
                                                SourceOf(FixedList(QStringLiteral("PrintModeLDS"), ModeLines())),
                                                QStringLiteral("Key"), QStringLiteral("Value"), printing));
    form->addRow(printing);

    QStringList codes;
    QStringList names;
    // Each type gives one line to each list, both with the code as key. 161 becomes "161=161" in
    // the first and its number with the invoice title in the second; 40 has no name and becomes
    // "40=". The name is added after arg has run, so a percent sign in it would not be taken as a
    // placeholder.
    for (const TFiscalType &type : FiscalTypes) {
        codes << QStringLiteral("%1=%1").arg(type.Code);
        names << QStringLiteral("%1=").arg(type.Code) + QString::fromUtf8(type.Name);
    }
    auto *fiscal = new QHBoxLayout;
    fiscal->addWidget(BoundPick(source, QStringLiteral("DS_FISCALTYPE"), SourceOf(FixedList(QStringLiteral("FiscalCodeLDS"), codes)),
                                QStringLiteral("Key"), QStringLiteral("Value"), page));
    fiscal->addWidget(BoundPick(source, QStringLiteral("DS_FISCALTYPE"), SourceOf(FixedList(QStringLiteral("FiscalNameLDS"), names)),
                                QStringLiteral("Key"), QStringLiteral("Value"), page),
                      1);
    form->addRow(tr("Είδος Παρ/κού"), fiscal);
    form->addRow(TextBox(QStringLiteral("DS_AFM"), tr("Συμμετοχή ΑΦΜ στη γραμμή Φορ. Πεδίων"), page));
    return page;
}

// Flag bits and T/F columns are mixed in one grid with a running row number. The place on screen
// comes from the order of the arrays, the place in DS_FLAG from the bit number beside each
// caption, so lines can be moved without changing what stored series mean, but their numbers can
// not.
QWidget *TDocSeriesForm::BuildSpecialPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    form->addRow(tr("Προτειν. Κωδικός"), BoundEdit(MasterSource(), QStringLiteral("DS_ACCCODE"), page));
    // Offers series whose kind has type 1, the same type for which ShowKind enables the pick.
    // COALESCE is needed because joining text with Null gives Null in SQL: a series A without a
    // description would otherwise have no name at all in the list.
    auto *companion = BoundPick(
        MasterSource(), QStringLiteral("DS3_ID"),
        SourceOf(List(QStringLiteral("CompanionFDS"),
                      Sql("SELECT DS.DS_ID, DS.DS_CODE || ' ' || COALESCE(DS.DS_DESC, '') AS DS_NAME FROM DOCSERIES DS "
                          "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID WHERE DK.DK_TYPE = 1 ORDER BY DS.DS_CODE"))),
        QStringLiteral("DS_ID"), QStringLiteral("DS_NAME"), page);
    m_companion = companion;
    form->addRow(tr("Ταυτόχρονη δημιουργία σειράς"), companion);
    layout->addLayout(form);
    const std::pair<int, const char *> flags[] = {
        {1, "Ποσότητα σε 2η μονάδα μέτρησης"},
        {25, "Ποσότητα σε 3η μονάδα μέτρησης"},
        {26, "Ποσότητα σε 4η μονάδα μέτρησης"},
        {2, "Διαχείριση Χρώματος / Μεγέθους"},
        {3, "Συγκεντρωτική / κωδικό απεικόνιση"},
        {7, "Συγκεντρωτική / κωδικό εκτύπωση παραστατικού"},
        {4, "Αυτόματη αλλαγή γραμμής μετά την επιλογή είδους"},
        {5, "Υπολογισμός ποσότητας από αξία (πρατήρια καυσίμων)"},
        {10, "Διαχείριση είδους με Συνοπτική Περιγραφή"},
        {11, "Εμφάνιση Σχολίου στην Γραμμή Παραστατικών"},
        {12, "Εμφάνιση Σχετ. Παρ/κού στην Γραμμή Παραστατικών"},
        {13, "Εμφάνιση Σχολίου Πελάτη κατα την Επιλογή"},
        {14, "Εμφάνιση μηνύματος λανθασμένης ημερομηνίας"}};
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &[bit, caption] : flags) {
        grid->addWidget(FlagBox(bit, tr(caption), page), row++, 0);
    }
    // Held in a member so that ShowKind can show it for types 1 and 2 only. The boxes in the array
    // below need no such handle.
    m_uniqueBox = TextBox(QStringLiteral("DS_DOCUNIQUE"), tr("Έλεγχος μοναδικότητας παραστατικού (Σειρά, Αριθμός, Λογ/σμός)"), page);
    const std::pair<const char *, const char *> texts[] = {
        {"DS_CALCDISCP", "Υπολογισμος ποσοστιαίας έκπτωσης"},
        {"DS_SHOWACC2", "Εμφάνιση εμπορικού αντιπροσώπου"},
        {"DS_RECALC", "Υπολογισμός τιμών πώλησης (Δελτία παραλαβής)"},
        {"DS_CODETOAFM", "Αντικατάσταση κωδικού εμπορικού αντιπροσώπου με Α.Φ.Μ."}};
    grid->addWidget(m_uniqueBox, row++, 0);
    for (const auto &[column, caption] : texts)
        grid->addWidget(TextBox(QLatin1String(column), tr(caption), page), row++, 0);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

QWidget *TDocSeriesForm::BuildRestrictionPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // The place of a caption in this array is its bit in RS_FLAG: the first is bit 0, the eleventh
    // bit 10. A new restriction goes at the end, because one put in between would shift the
    // meaning of the bits after it in series already stored.
    const char *captions[] = {"Απαγορεύεται η αλλαγή στην τιμή του είδους",
                              "Απαγορεύεται η αλλαγή στο ποσοστό έκπτωσης του είδους",
                              "Απαγορεύεται η αλλαγή στην αξία του είδους",
                              "Απαγορεύεται η αλλαγή στην ποσότητα του είδους",
                              "Απαγορεύεται αλλαγή στο ποσοστό έκπτωσης του παρ/κού",
                              "Απαγορεύεται αλλαγή στην αξία έκπτωσης του παρ/κού",
                              "Απαγορεύεται αλλαγή στο πληρωτέο του παρ/κού",
                              "Απαγορεύεται αλλαγή στην ημερομηνία του παρ/κού",
                              "Απαγορεύεται αλλαγή στο Ταμείο",
                              "Απαγορεύεται αλλαγή στο χειριστή",
                              "Απαγορεύεται αλλαγή στην ανάλυση ΦΠΑ"};
    for (int bit = 0; bit < int(std::size(captions)); ++bit) {
        auto *box = new QCheckBox(tr(captions[bit]), page);
        box->setObjectName(QStringLiteral("Restriction%1").arg(bit));
        RestrictionBoxes.insert(bit, box);
        // These boxes have their own map and their own word, but share the click handler with the
        // flag and T/F boxes.
        connect(box, &QCheckBox::clicked, this, &TDocSeriesForm::BoxClicked);
        layout->addWidget(box);
    }
    layout->addStretch(1);
    return page;
}

QWidget *TDocSeriesForm::BuildPaymentPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    TDataSource &source = MasterSource();
    form->addRow(tr("Τρόπος είσπραξης / πληρωμής"),
                 BoundPick(source, QStringLiteral("PA_ID"),
                           SourceOf(List(QStringLiteral("PayTypeFDS"),
                                         Sql("SELECT PA_ID, PA_CODE || ' ' || COALESCE(PA_DESC, '') AS PA_NAME FROM PAYTYPE "
                                             "ORDER BY PA_ID"))),
                           QStringLiteral("PA_ID"), QStringLiteral("PA_NAME"), page));
    form->addRow(tr("Συμψηφισμός Προκαταβολής"),
                 BoundPick(source, QStringLiteral("PM_ID"),
                           SourceOf(List(QStringLiteral("AdvanceModeFDS"),
                                         Sql("SELECT PM_ID, PM_DESC FROM PAYMODE WHERE PK_ID = 46 ORDER BY PM_CODE"))),
                           QStringLiteral("PM_ID"), QStringLiteral("PM_DESC"), page));
    // The bit behind StrictPayment of the payment window's owner, by which that window refuses an
    // over-payment.
    form->addRow(FlagBox(6, tr("Αυστηρή είσπραξη (Συν.πληρωμής = Πληρωτέο)"), page));
    // The warehouse and the destination warehouse each get a list of their own, so the two picks
    // do not share one current row.
    TDataSource *warehouses = SourceOf(List(QStringLiteral("WhouseFDS"),
                                            Sql("SELECT WH_ID, WH_CODE || ' ' || WH_DESC AS WH_NAME FROM WHOUSE ORDER BY WH_CODE")));
    TDataSource *warehouses2 = SourceOf(List(QStringLiteral("Whouse2FDS"),
                                             Sql("SELECT WH_ID, WH_CODE || ' ' || WH_DESC AS WH_NAME FROM WHOUSE ORDER BY WH_CODE")));
    // Puts a pick and the box that makes its relation strict in one row, which keeps caption,
    // column and bit together at each call. It catches the locals by reference and is used only
    // inside this method, while they still exist.
    const auto strict = [&](const QString &caption, QWidget *pick, int bit) {
        auto *row = new QHBoxLayout;
        row->addWidget(pick, 1);
        row->addWidget(FlagBox(bit, tr("Αυστηρή σχέση"), page));
        form->addRow(caption, row);
    };
    strict(tr("Αποθήκη"),
           BoundPick(source, QStringLiteral("WH_ID"), warehouses, QStringLiteral("WH_ID"), QStringLiteral("WH_NAME"), page),
           16);
    strict(tr("Σκοπός Διακίνησης"),
           BoundPick(source, QStringLiteral("TR_ID"),
                     SourceOf(List(QStringLiteral("TransportFDS"),
                                   Sql("SELECT TR_ID, TR_CODE || ' ' || COALESCE(TR_DESC, '') AS TR_NAME FROM TRANSPORT "
                                       "ORDER BY TR_CODE"))),
                     QStringLiteral("TR_ID"), QStringLiteral("TR_NAME"), page),
           17);
    // Fills WH2_ID of the series from the WH_ID key of the second list; the names differ because
    // both warehouse columns point to the same table.
    strict(tr("Αποθήκη Προορισμού"),
           BoundPick(source, QStringLiteral("WH2_ID"), warehouses2, QStringLiteral("WH_ID"), QStringLiteral("WH_NAME"), page),
           18);
    strict(tr("Τρόπος Αποστολής"),
           BoundPick(source, QStringLiteral("SD_ID"),
                     SourceOf(List(QStringLiteral("SendTypeFDS"),
                                   Sql("SELECT SD_ID, SD_CODE || ' ' || COALESCE(SD_DESC, '') AS SD_NAME FROM SENDTYPE "
                                       "ORDER BY SD_CODE"))),
                     QStringLiteral("SD_ID"), QStringLiteral("SD_NAME"), page),
           24);
    return page;
}

QWidget *TDocSeriesForm::BuildExpensePage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    // The query renames PM_ID to PM2_ID, so the key of the list bears the name of the series
    // column it fills. BETWEEN includes both ends: modes of kinds 20 and 29 are offered too.
    form->addRow(tr("Τρόπος Πληρωμής"),
                 BoundPick(MasterSource(), QStringLiteral("PM2_ID"),
                           SourceOf(List(QStringLiteral("ExpenseModeFDS"),
                                         Sql("SELECT PM_ID AS PM2_ID, PM_DESC FROM PAYMODE WHERE PK_ID BETWEEN 20 AND 29 "
                                             "ORDER BY PM_CODE"))),
                           QStringLiteral("PM2_ID"), QStringLiteral("PM_DESC"), page));
    form->addRow(TextBox(QStringLiteral("DS_FPA"), tr("Εμφάνιση Ανάλυσης ΦΠΑ"), page));
    return page;
}

// Declares the fields of PrintFDS and the grid that edits them. PR_ID, VF_ID and DSP_PRINTMODE are
// stored but hidden; the clerk works with PR_DESC, VF_DESC and DSP_MODE, lookup fields tied to
// those keys. The lookup fields appear in no insert or update statement, so what is saved is the
// key, not the text.
QWidget *TDocSeriesForm::BuildPrintPage()
{
    auto *page = new QWidget;
    PrintFDS->AddField(QStringLiteral("DSP_NO"), ftInteger).SetRequired(true);
    PrintFDS->AddField(QStringLiteral("DSP_DESC"), ftString, 31);
    PrintFDS->AddField(QStringLiteral("DS_ID"), ftInteger).SetVisible(false);
    PrintFDS->AddField(QStringLiteral("PR_ID"), ftInteger).SetVisible(false);
    PrintFDS->AddField(QStringLiteral("VF_ID"), ftInteger).SetVisible(false);
    PrintFDS->AddField(QStringLiteral("DSP_PRINTMODE"), ftSmallint).SetVisible(false);
    PrintFDS->AddField(QStringLiteral("DSP_COPIES"), ftSmallint);
    // Uses the very data set of the printer pick on the main page, so the printers are read once
    // for both. PrinterBox has to exist by now, and VFormBox likewise for the field after this
    // one.
    PrintFDS->AddLookupField(QStringLiteral("PR_DESC"), ftString, 29, QStringLiteral("PR_ID"),
                             PrinterBox->ListSource()->DataSet(), QStringLiteral("PR_ID"), QStringLiteral("PR_DESC"));
    PrintFDS->AddLookupField(QStringLiteral("VF_DESC"), ftString, 40, QStringLiteral("VF_ID"),
                             VFormBox->ListSource()->DataSet(), QStringLiteral("VF_ID"), QStringLiteral("VF_DESC"));
    PrintFDS->AddLookupField(QStringLiteral("DSP_MODE"), ftString, 20, QStringLiteral("DSP_PRINTMODE"),
                             FixedList(QStringLiteral("PrintRowModeLDS"), ModeLines()), QStringLiteral("Key"),
                             QStringLiteral("Value"));
    PrintFDS->Loaded();
    PrintGrid = new TDBGrid(page);
    PrintGrid->setObjectName(QStringLiteral("PrintGrid"));
    PrintGrid->SetDataSource(PrintSource);
    PrintGrid->SetReadOnly(false);
    PrintGrid->SetColumns({{QStringLiteral("DSP_NO"), tr("α/α"), 40, true},
                           {QStringLiteral("DSP_DESC"), tr("Περιγραφή"), 150, true},
                           {QStringLiteral("PR_DESC"), tr("Εκτυπωτής"), 120, true},
                           {QStringLiteral("VF_DESC"), tr("Φόρμα"), 120, true},
                           {QStringLiteral("DSP_MODE"), tr("Εκτύπωση"), 110, true},
                           {QStringLiteral("DSP_COPIES"), tr("Αντίτυπα"), 60, true}});
    PrintGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(PrintGrid);
    QAction *remove = menu->addAction(tr("Διαγραφή"));
    connect(remove, &QAction::triggered, this, [this] {
        // Nothing is done on a closed or empty set. SetModified has to be called by hand, because
        // removing a print row changes no column or box of the series itself.
        if (PrintFDS->Active() && !PrintFDS->IsEmpty()) {
            PrintFDS->Delete();
            SetModified(true);
        }
    });
    connect(PrintGrid, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &at) { menu->popup(PrintGrid->viewport()->mapToGlobal(at)); });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(PrintGrid);
    return page;
}

QWidget *TDocSeriesForm::BuildPricePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // These bits and those in PriceBits have to be the same set. PriceBoxTicked looks up each bit
    // of PriceBits in FlagBoxes and uses the box without a test, so a bit without a box would end
    // in a null pointer.
    const std::pair<int, const char *> prices[] = {
        {8, "Χονδρική Τιμή Πώλησης"},
        {9, "Τελευταία Τιμή Αγοράς"},
        {19, "Τελευταία Τιμή Αγοράς (προ έκπτωσης)"},
        {15, "Πρότυπη Τιμή Κόστους"},
        {20, "Αποφορολογημένη Λιανική Tιμή Πώλησης"},
        {21, "Ενδεικτική Tιμή Λιανικής (με ενσωματωμένο ΦΠΑ)"},
        {22, "Λιανική Tιμή Πώλησης (με ενσωματωμένο ΦΠΑ)"},
        {23, "Λιανική Tιμή Πώλησης (χωρίς ενσωματωμένο ΦΠΑ)"}};
    for (const auto &[bit, caption] : prices) {
        QCheckBox *box = FlagBox(bit, tr(caption), page);
        // FlagBox has connected BoxClicked already, and Qt runs slots in the order of connection,
        // so the form is in edit state before the other prices are unticked. Unticking a box calls
        // nothing further: a series may have no default price.
        connect(box, &QCheckBox::clicked, this, [this, bit](bool ticked) {
            if (ticked)
                PriceBoxTicked(bit);
        });
        layout->addWidget(box);
    }
    // Built here for each series, but ShowKind shows it only for type 1.
    m_supplierDiscount = TextBox(QStringLiteral("DS_SUPPDISCP"), tr("Έκπτωση τιμοκαταλόγου Προμηθευτή"), page);
    layout->addWidget(m_supplierDiscount);
    layout->addStretch(1);
    return page;
}

QWidget *TDocSeriesForm::BuildTaxPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    TDataSource &source = MasterSource();
    // Shortens the picks that are fed by a query. Those with fixed lines, the send mode and the
    // transmission type, are bound without it, as their lists come from FixedList.
    const auto pick = [&](const QString &field, const char *list, const QString &sql, const QString &key,
                          const QString &text) {
        return BoundPick(source, field, SourceOf(List(QLatin1String(list), sql)), key, text, page);
    };
    // The codes are text but are sorted as numbers, so 2.1 comes before 11.1, where text order
    // would put 11.1 first. For this each INV_CODE has to read as a number.
    form->addRow(tr("Τύπος Παραστατικού"),
                 pick(QStringLiteral("INV_CODE"), "InvoiceTypeFDS",
                      Sql("SELECT INV_CODE, INV_CODE || ' ' || COALESCE(INV_NAME, '') AS INV_NAME FROM MYDATA_INVOICETYPES "
                          "ORDER BY CAST(INV_CODE AS NUMERIC(9,2))"),
                      QStringLiteral("INV_CODE"), QStringLiteral("INV_NAME")));
    form->addRow(tr("Κατηγορία Χαρακτηρισμού"),
                 pick(QStringLiteral("CLS_CODE"), "ClassCategoryFDS",
                      Sql("SELECT CLS_CODE, CLS_CODE || ' ' || COALESCE(CLS_NAME, '') AS CLS_NAME, CLS_TYPE "
                          "FROM MYDATA_CLASSIFICATIONCATEGORY ORDER BY CLS_CODE"),
                      QStringLiteral("CLS_CODE"), QStringLiteral("CLS_NAME")));
    form->addRow(tr("Τύπος Χαρακτηρισμού"),
                 pick(QStringLiteral("CLT_CODE"), "ClassTypeFDS",
                      Sql("SELECT CLT_CODE, CLT_CODE || ' ' || COALESCE(CLT_NAME, '') AS CLT_NAME, CLT_TYPE "
                          "FROM MYDATA_CLASSIFICATIONTYPE ORDER BY CLT_CODE"),
                      QStringLiteral("CLT_CODE"), QStringLiteral("CLT_NAME")));
    // The VAT types are in the same table as the other classification types and are told apart by
    // the prefix VAT. The alias CLT_CODE1 gives the key the name of the series column it fills.
    form->addRow(tr("Τύπος Χαρακτηρισμού ΦΠΑ"),
                 pick(QStringLiteral("CLT_CODE1"), "ClassVatTypeFDS",
                      Sql("SELECT CLT_CODE AS CLT_CODE1, CLT_CODE || ' ' || COALESCE(CLT_NAME, '') AS CLT_NAME, CLT_TYPE "
                          "FROM MYDATA_CLASSIFICATIONTYPE WHERE CLT_CODE STARTING WITH 'VAT' ORDER BY CLT_CODE"),
                      QStringLiteral("CLT_CODE1"), QStringLiteral("CLT_NAME")));
    form->addRow(tr("Νόμισμα"), BoundEdit(source, QStringLiteral("DS_CURRENCY"), page));
    form->addRow(tr("Αποστολή"), BoundPick(source, QStringLiteral("DS_SENDMODE"),
                                           SourceOf(FixedList(QStringLiteral("SendModeLDS"), ModeLines())),
                                           QStringLiteral("Key"), QStringLiteral("Value"), page));
    form->addRow(tr("Εξαίρεση ΦΠΑ"),
                 pick(QStringLiteral("VEX_CODE"), "VatExemptionFDS",
                      Sql("SELECT VEX_CODE, VEX_CODE || ' ' || COALESCE(VEX_NAME, '') AS VEX_NAME FROM MYDATA_VATEXEMPTION "
                          "ORDER BY VEX_CODE"),
                      QStringLiteral("VEX_CODE"), QStringLiteral("VEX_NAME")));
    form->addRow(TextBox(QStringLiteral("DS_SELFPRICE"), tr("Αυτοπαράδοση"), page));
    form->addRow(tr("Αρ. Εγκατάστασης"), BoundEdit(source, QStringLiteral("DS_BRANCHNO"), page));
    form->addRow(TextBox(QStringLiteral("DS_DELIVERYNOTE"), tr("Δελτίο διακίνησης"), page));
    form->addRow(TextBox(QStringLiteral("DS_B2G"), tr("Δημόσιες Συμβάσεις - B2G"), page));
    form->addRow(tr("Προφίλ Εκτυπωσης"), BoundEdit(source, QStringLiteral("DS_PRINTCODE"), page));
    form->addRow(TextBox(QStringLiteral("DS_PDFAUTOOPEN"), tr("Αυτόματα άνοιγμα"), page));
    // The stored keys are 0, 1 and 5, so the position of a line in the list is not its value.
    form->addRow(tr("Τύπος μετάδοσης"),
                 BoundPick(source, QStringLiteral("DS_TRANS_TYPE"),
                           SourceOf(FixedList(QStringLiteral("TransTypeLDS"),
                                              {QStringLiteral("0=") + tr("Αποστολή τιμολογίου PDF στον Πάροχο"),
                                               QStringLiteral("1=") + tr("Δημιουργία αρχείου τιμολογίου PDF από τον Πάροχο"),
                                               QStringLiteral("5=") + tr("Δημιουργία υπογραφής από τον Παρόχο χωρίς τιμολόγιο")})),
                           QStringLiteral("Key"), QStringLiteral("Value"), page));
    return page;
}

QWidget *TDocSeriesForm::BuildLedgerPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    TDataSource &source = MasterSource();
    grid->addWidget(new QLabel(tr("Μορφή Λογ/σμού κιν."), page), 0, 0);
    grid->addWidget(new QLabel(tr("Μορφή Λογ/σμού ΦΠΑ"), page), 0, 1);
    // Part n of both account masks is bound by name and placed in grid row n, under the headings
    // in row 0: part 3 puts DS_GLTRPRT3 on the left and DS_GLVATPRT3 on the right of row 3.
    for (int part = 1; part <= 4; ++part) {
        grid->addWidget(BoundEdit(source, QStringLiteral("DS_GLTRPRT%1").arg(part), page), part, 0);
        grid->addWidget(BoundEdit(source, QStringLiteral("DS_GLVATPRT%1").arg(part), page), part, 1);
    }
    layout->addLayout(grid);
    auto *form = new QFormLayout;
    form->addRow(tr("Λογαριασμός σειράς"), BoundEdit(source, QStringLiteral("DS_GLCODE"), page));
    form->addRow(tr("Κωδικός άρθρου"), BoundEdit(source, QStringLiteral("DS_GLTRCODE"), page));
    form->addRow(tr("Μορφή παραστατικού"), BoundEdit(source, QStringLiteral("DS_GLMASK"), page));
    form->addRow(TextBox(QStringLiteral("DS_KEPYO"), tr("ΚΕΠΥΟ"), page));
    layout->addLayout(form);
    auto *daily = new QGroupBox(tr("Συγκετρωτικές ημέρας"), page);
    auto *dailyForm = new QFormLayout(daily);
    // The two summary boxes exclude each other, but unlike radio buttons both can be off, so the
    // work is done by DailyBoxTicked and only when a box is ticked.
    QCheckBox *perParty = TextBox(QStringLiteral("DS_GLDAILY"), tr("ανά Συναλλασσόμενο"), daily);
    QCheckBox *perSeries = TextBox(QStringLiteral("DS_GLDAILY2"), tr("ανά Σειρά"), daily);
    // Connected after the BoxClicked that TextBox has set. Entering the edit state sets the
    // enabled states of controls, so the state DailyBoxTicked gives the description edit has to
    // come after it to hold.
    connect(perParty, &QCheckBox::clicked, this, [this](bool ticked) {
        if (ticked)
            DailyBoxTicked(true);
    });
    connect(perSeries, &QCheckBox::clicked, this, [this](bool ticked) {
        if (ticked)
            DailyBoxTicked(false);
    });
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(perParty);
    boxes->addWidget(perSeries);
    dailyForm->addRow(boxes);
    auto *account = new QHBoxLayout;
    account->addWidget(BoundEdit(source, QStringLiteral("DS_GLACC"), daily), 1);
    QCheckBox *strict = TextBox(QStringLiteral("DS_GACCFLAG"), tr("Αυστηρή σχέση"), daily);
    // While the summary is per series the relation stays strict.
    connect(strict, &QCheckBox::clicked, this, [this, strict](bool ticked) {
        // Putting the tick back with setChecked raises no click, so this handler is not entered
        // again.
        if (!ticked && TextBoxes.value(QStringLiteral("DS_GLDAILY2"))->isChecked())
            strict->setChecked(true);
    });
    account->addWidget(strict);
    dailyForm->addRow(tr("Λογαριασμός"), account);
    // DailyBoxTicked switches this edit. It is made after the boxes that call it, which is in
    // time: a click or LoadParams can come only once the pages are built.
    m_altDescription = BoundEdit(source, QStringLiteral("DS_GLDESC"), daily);
    dailyForm->addRow(tr("Περιγραφή"), m_altDescription);
    layout->addWidget(daily);
    auto *help = new QLabel(tr("A = Λογαριασμός σειράς, B = Κατηγορία είδους, C = Κωδικός κίνησης, D = Κωδικός ΦΠΑ, "
                               "E = Τρόπος πληρωμής, F = Πωλητής, G = Αποθήκη, H = Τρόπος αποστολής, "
                               "J = Τρόπος είσπραξης / πληρωμής, K = Ταμείο. Μορφή: [γράμμα,αρχή,μήκος], π.χ. [A,1,2]. "
                               "Παραστατικό: S = Σειρά, N = Αριθμός."),
                            page);
    help->setWordWrap(true);
    layout->addWidget(help);
    layout->addStretch(1);
    return page;
}

// Shows what the chosen kind does to accounts and stock. The boxes are for reading only: they are
// disabled, ShowKind fills them from the joined DK_ columns, and they go into m_kindBoxes, not
// into the maps that SaveParams writes from.
QWidget *TDocSeriesForm::BuildKindPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    const auto group = [&](QGroupBox *box, const std::vector<std::pair<const char *, const char *>> &factors) {
        auto *grid = new QGridLayout(box);
        int row = 0;
        for (const auto &[field, caption] : factors) {
            grid->addWidget(new QLabel(tr(caption), box), row, 0);
            for (int sign = 0; sign < 2; ++sign) {
                auto *check = new QCheckBox(sign == 0 ? tr("Θετικά") : tr("Αρνητικά"), box);
                // The object name carries the column and the sign, as in DK_AC_DF+ and DK_AC_DF-.
                // ShowKind takes it apart again to find the field and the direction, so this form
                // of the name and that code have to change together.
                check->setObjectName(QLatin1String(field) + (sign == 0 ? u'+' : u'-'));
                check->setEnabled(false);
                m_kindBoxes.append(check);
                grid->addWidget(check, row, 1 + sign);
            }
            ++row;
        }
        layout->addWidget(box);
    };
    // Has no title yet, because it depends on the kind: ShowKind writes the supplier, the customer
    // or another account there.
    m_accountGroup = new QGroupBox(page);
    group(m_accountGroup, {{"DK_AC_DF", "Επηρεάζει την Χρέωση"}, {"DK_AC_CF", "Επηρεάζει την Πίστωση"}});
    m_stockGroup = new QGroupBox(tr(" Αποθήκη "), page);
    group(m_stockGroup, {{"DK_ST_IQF", "Επηρεάζει την Ποσότητα Εισαγωγών"},
                         {"DK_ST_IVF", "Επηρεάζει την Αξία Εισαγωγών"},
                         {"DK_ST_OQF", "Επηρεάζει την Ποσότητα Εξαγωγών"},
                         {"DK_ST_OVF", "Επηρεάζει την Αξία Εξαγωγών"},
                         {"DK_ST_NVIF", "Επηρεάζει την Ποσότ. Εκκρεμών Δ.Παραλαβής"},
                         {"DK_ST_NVOF", "Επηρεάζει την Ποσότ. Εκκρεμών Δ.Αποστολής"}});
    auto *cancelling = new QCheckBox(tr("Ακυρωτικό Παραστατικό"), page);
    // Named by its column without a sign at the end, so ShowKind uses the whole name as the field
    // name.
    cancelling->setObjectName(QStringLiteral("DK_CANC_F"));
    cancelling->setEnabled(false);
    m_kindBoxes.append(cancelling);
    layout->addWidget(cancelling);
    layout->addStretch(1);
    return page;
}

// Reads the defaults of a new series once and keeps them in members for DataTableNewRecord, so a
// warehouse or printer added while the window is open is not proposed until it is opened again.
// The base runs last, when the defaults and lookup lists are in place.
void TDocSeriesForm::FormCreate()
{
    // Among several local warehouses the lowest WH_ID is taken. With none the empty value turns
    // into 0, which DataTableNewRecord stores as Null.
    m_localWarehouse = fb::SelectValue(IBTransaction(),
                                       QStringLiteral("SELECT FIRST 1 WH_ID FROM WHOUSE WHERE WH_LOCAL = 'T' ORDER BY WH_ID"))
                           .toInt();
    // A new series prints through the PDF writer when the site has it (a new site
    // has), so that a document prints before any printer is set up. It names no
    // form: a series without one prints with the delivered form of its kind (the
    // receipt, the payment receipt or the invoice form).
    m_pdfPrinter = fb::SelectValue(IBTransaction(),
                                   QStringLiteral("SELECT FIRST 1 PR_ID FROM PRINTER WHERE PR_PATH = :PATH ORDER BY PR_ID"),
                                   {{QStringLiteral("PATH"), PdfPrinterName()}});
    // The printers and print forms come with their subsystems; until their tables
    // exist their lists stay empty.
    m_lists.OpenAll();
    T_DualParamForm::FormCreate();
}

// Called through OnDefaultValues for a new row of SeriesFDS, after the base's own defaults. Print
// mode 1 is a yes with a question, send mode 4 a plain no. Numbering starts automatic, from 0 and
// without a partner series. The code and the kind are left for the clerk.
void TDocSeriesForm::DataTableNewRecord(TDataSet &row)
{
    const auto set = [&row](const char *field, const QVariant &value) { row.FieldByName(QLatin1String(field)).SetValue(value); };
    set("DS_NUMBER", 0);
    set("DS_PRINTMODE", 1);
    set("DS_SENDMODE", 4);
    set("DS_AUTO", QStringLiteral("T"));
    set("DS_CURRENCY", QStringLiteral("EUR"));
    set("DS2_ID", QVariant());
    set("WH_ID", m_localWarehouse > 0 ? QVariant(m_localWarehouse) : QVariant());
    // Without a PDF printer PR_ID is not touched, so a value set by the base's defaults would
    // remain.
    if (m_pdfPrinter.isValid() && !m_pdfPrinter.isNull())
        set("PR_ID", m_pdfPrinter);
    set("DS_FLAG", SeriesFlag::NewSeriesDefault);
    set("RS_FLAG", 0);
    set("DS_BRANCHNO", 0);
}

// Spreads the current row over the boxes. The order counts: first each box is ticked from its
// column, then the daily pair is settled, and UpdateStates comes last because it reads the boxes.
// A DS_FLAG of 65, which is 64 + 1, ticks boxes 6 and 0.
void TDocSeriesForm::LoadParams()
{
    // Read once for the whole loop. Each box goes through SeriesFlagBoxTicked instead of a plain
    // bit test because of the special case of bit 8.
    const int flags = SeriesFDS->FieldByName(QStringLiteral("DS_FLAG")).AsInteger();
    for (auto it = FlagBoxes.cbegin(); it != FlagBoxes.cend(); ++it)
        it.value()->setChecked(SeriesFlagBoxTicked(flags, it.key()));
    const int restrictions = SeriesFDS->FieldByName(QStringLiteral("RS_FLAG")).AsInteger();
    for (auto it = RestrictionBoxes.cbegin(); it != RestrictionBoxes.cend(); ++it)
        it.value()->setChecked((restrictions & (1 << it.key())) != 0);
    // FindField gives null for a column the set does not have, and IsTrue turns that into an
    // unticked box.
    for (auto it = TextBoxes.cbegin(); it != TextBoxes.cend(); ++it)
        it.value()->setChecked(IsTrue(SeriesFDS->FindField(it.key())));
    // If both columns hold T, the per-party summary wins and the other box is unticked. A
    // per-series summary ticks the strict relation as well, even when its column holds F; the next
    // save then stores T.
    if (TextBoxes.value(QStringLiteral("DS_GLDAILY"))->isChecked())
        DailyBoxTicked(true);
    else if (TextBoxes.value(QStringLiteral("DS_GLDAILY2"))->isChecked())
        DailyBoxTicked(false);
    UpdateStates();
}

// Gathers the boxes back into the row, whether they are enabled, disabled or hidden. Both words
// are built from zero, so a bit without a box is lost at the next save: DS_FLAG has boxes for bits
// 0 to 26 and RS_FLAG for 0 to 10, and a new flag needs a box too. Boxes 0 and 6 alone give 1 + 64
// = 65.
void TDocSeriesForm::SaveParams()
{
    int flags = 0;
    for (auto it = FlagBoxes.cbegin(); it != FlagBoxes.cend(); ++it)
        if (it.value()->isChecked())
            flags |= 1 << it.key();
    int restrictions = 0;
    for (auto it = RestrictionBoxes.cbegin(); it != RestrictionBoxes.cend(); ++it)
        if (it.value()->isChecked())
            restrictions |= 1 << it.key();
    SeriesFDS->FieldByName(QStringLiteral("DS_FLAG")).SetAsInteger(flags);
    SeriesFDS->FieldByName(QStringLiteral("RS_FLAG")).SetAsInteger(restrictions);
    // Each column gets T or F, so one that was Null holds F after the first save.
    for (auto it = TextBoxes.cbegin(); it != TextBoxes.cend(); ++it)
        SeriesFDS->FieldByName(it.key()).SetAsString(it.value()->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    // The partner is cleared only when both boxes are off; with either one ticked the stored
    // DS2_ID stays.
    if (!TextBoxes.value(QStringLiteral("DS_AUTO"))->isChecked() && !FlagBoxes.value(0)->isChecked())
        SeriesFDS->FieldByName(QStringLiteral("DS2_ID")).Clear();
}

// The common slot of the flag, restriction and T/F boxes. While a row is being loaded the boxes
// follow the data, so nothing is marked as changed. The boxes write no column at this point: their
// state waits for SaveParams.
void TDocSeriesForm::BoxClicked()
{
    if (Loading())
        return;
    // The edit state comes first: entering it sets the controls' own enabled states.
    SetModified(true);
    UpdateStates();
}

// Keeps the default price single by unticking the other seven boxes. As setChecked raises no
// click, their handlers do not run and can not undo the new choice. Moving from box 8 to box 9
// thus changes the price part of DS_FLAG from 256 to 512.
void TDocSeriesForm::PriceBoxTicked(int bit)
{
    for (const int other : PriceBits)
        if (other != bit)
            FlagBoxes.value(other)->setChecked(false);
}

// The argument tells which box has just been ticked: true for per party, false for per series. The
// other one is unticked, and the description edit is open only for the per-series summary, which
// also forces the strict relation. Both the clicks and LoadParams come here, so a loaded row
// follows the same rules as a typed one.
void TDocSeriesForm::DailyBoxTicked(bool perParty)
{
    TextBoxes.value(perParty ? QStringLiteral("DS_GLDAILY2") : QStringLiteral("DS_GLDAILY"))->setChecked(false);
    m_altDescription->setEnabled(!perParty);
    if (!perParty)
        TextBoxes.value(QStringLiteral("DS_GACCFLAG"))->setChecked(true);
}

// Works out from the boxes and the current row what can be edited. It changes enabled states and
// visibility, not the stored choices: a box disabled here keeps its tick and is saved with it. It
// uses controls from several tabs, so it can run only after the pages are built.
void TDocSeriesForm::UpdateStates()
{
    const bool automatic = TextBoxes.value(QStringLiteral("DS_AUTO"))->isChecked();
    NumberEdit->setEnabled(automatic);
    const bool shared = FlagBoxes.value(0)->isChecked();
    // A partner can be chosen only when the number is both shared and automatic; one box alone
    // leaves the two picks closed.
    PartnerCode->setEnabled(shared && automatic);
    PartnerName->setEnabled(shared && automatic);
    // Mode 4 is the plain no, for which neither printer nor form is needed. Mode 2 keeps both
    // open, since its no is followed by a question. With a closed set the picks stay open, and the
    // field is not read.
    const bool noPrint = SeriesFDS->Active() && SeriesFDS->FieldByName(QStringLiteral("DS_PRINTMODE")).AsInteger() == 4;
    PrinterBox->setEnabled(!noPrint);
    VFormBox->setEnabled(!noPrint);
    // Bit 2 stands for colours and sizes. The per-code summaries on screen and in print, bits 3
    // and 7, can be changed only while it is ticked.
    const bool colours = FlagBoxes.value(2)->isChecked();
    FlagBoxes.value(3)->setEnabled(colours);
    FlagBoxes.value(7)->setEnabled(colours);
    ShowKind();
}

// Fits tabs, labels and kind boxes to the type of the kind. Type 2, sales, gets the price tab, the
// customer title and the stock group, but no expense tab and no companion pick. Type 7 gets the
// expense tab and the expense account without stock. With a closed set the type is 0, which hides
// those tabs and groups.
void TDocSeriesForm::ShowKind()
{
    const int type = SeriesFDS->Active() ? SeriesFDS->FieldByName(QStringLiteral("DK_TYPE")).AsInteger() : 0;
    // A hidden tab keeps its page and controls, so SaveParams still reads the boxes on it.
    Pages->setTabVisible(Pages->indexOf(PagePrice), type == 1 || type == 2 || type == 9 || type == 11);
    Pages->setTabVisible(Pages->indexOf(PageExpenses), type == 7);
    m_uniqueBox->setVisible(type == 1 || type == 2);
    m_supplierDiscount->setVisible(type == 1);
    m_companion->setEnabled(type == 1);
    // Indexed by type, hence the empty entry for 0. The range test in the next statement keeps
    // types above 4 from reading past the end.
    const char *sides[] = {"", "Αγορές", "Πωλήσεις", "Πληρωμές", "Εισπράξεις"};
    m_side->setText(type >= 1 && type <= 4 ? tr(sides[type]) : QString());
    // Twelve entries for types 0 to 11. The test below has to match this length, and a new type
    // needs an entry here as well as a place in the visibility rules.
    const char *accounts[] = {"", "Προμηθευτής", "Πελάτης", "Προμηθευτής", "Πελάτης", "", "", "Λογ/σμός Εξόδων",
                              "Λογ/σμός Εσόδων", "Λογαριασμός", "", ""};
    m_accountGroup->setTitle(type >= 0 && type <= 11 ? tr(accounts[type]) : QString());
    m_accountGroup->setVisible((type >= 1 && type <= 4) || (type >= 7 && type <= 9) || type == 11);
    m_stockGroup->setVisible(type == 1 || type == 2 || type == 9 || type == 11);
    for (QCheckBox *box : std::as_const(m_kindBoxes)) {
        QString name = box->objectName();
        // The last character tells the direction: DK_ST_IQF- is split into the minus sign and the
        // column DK_ST_IQF. The cancelling box ends in F, so its name is left whole.
        const QChar sign = name.back();
        if (sign == u'+' || sign == u'-')
            name.chop(1);
        const TField *field = SeriesFDS->Active() ? SeriesFDS->FindField(name) : nullptr;
        const int factor = field ? field->AsInteger() : 0;
        // A factor of 1 ticks the plus box and -1 the minus box of the same column. With 0, or
        // without the column, both stay unticked.
        box->setChecked(sign == u'+' ? factor > 0 : factor < 0);
    }
}

// Follows two columns, the kind and the print mode, and lets the others pass. While a row is
// loading nothing is done here, as LoadParams calls UpdateStates itself at its end.
void TDocSeriesForm::SeriesFieldChanged(const QString &field)
{
    if (Loading())
        return;
    if (field == u"DK_ID") {
        // The joined kind columns follow the chosen kind at once, unsaved.
        const int kind = SeriesFDS->FieldByName(QStringLiteral("DK_ID")).AsInteger();
        fb::Query read(&IBTransaction(), Sql("SELECT * FROM DOCKIND WHERE DK_ID = :DK_ID"));
        read.setParam(QStringLiteral("DK_ID"), kind);
        read.execute();
        const bool found = read.next();
        // A kind that is not found sets all ten to Null, so no type or sign of the former kind
        // stays on screen. The names written here match neither branch of this method, so a change
        // notice for them leads to no second round. A kind column that ShowKind comes to use has
        // to be added to this list.
        for (const char *name : {"DK_TYPE", "DK_AC_DF", "DK_AC_CF", "DK_ST_IQF", "DK_ST_IVF", "DK_ST_OQF", "DK_ST_OVF",
                                 "DK_ST_NVIF", "DK_ST_NVOF", "DK_CANC_F"})
            if (TField *target = SeriesFDS->FindField(QLatin1String(name)))
                target->SetValue(found ? read.value(QLatin1String(name)) : QVariant());
        // Has to follow the copying, because ShowKind reads the new DK_TYPE from the row.
        UpdateStates();
    } else if (field == u"DS_PRINTMODE") {
        // Opens or closes the printer and form picks as soon as mode 4 is left or chosen, before
        // the row is saved.
        UpdateStates();
    }
}

// The outside program's codes of every series; nothing else is changed here.
class TDocSeriesRefForm final : public T_AuxForm
{
public:
    // Sets the inherited grid up over the same table as the main window, but for two columns only.
    // The key is hidden, the code and description are read-only, and just DS_REFCODE and
    // DS_REFKIND can be typed.
    TDocSeriesRefForm()
    {
        setObjectName(QStringLiteral("DocSeriesRefForm"));
        setWindowTitle(tr("Αντιστοίχιση Σειρών Παραστατικών"));
        DataTable->SetSelectSQL(
            Sql("SELECT DS_ID, DS_CODE, DS_DESC, DS_REFCODE, DS_REFKIND FROM DOCSERIES ORDER BY /*ORD1*/ DS_CODE"));
        // Naming two columns keeps the rest of the row out of the update, so an edit here does not
        // write back an old DS_NUMBER or DS_FLAG. No sequence is given, as this window inserts
        // nothing.
        SetTableStatements(*DataTable, QStringLiteral("DOCSERIES"), QStringLiteral("DS_ID"),
                           {QStringLiteral("DS_REFCODE"), QStringLiteral("DS_REFKIND")}, QString(), false);
        DataTable->AddField(QStringLiteral("DS_ID"), ftInteger).SetVisible(false);
        DataTable->AddField(QStringLiteral("DS_CODE"), ftString, 7).SetReadOnly(true);
        DataTable->AddField(QStringLiteral("DS_DESC"), ftString, 41).SetReadOnly(true);
        DataTable->AddField(QStringLiteral("DS_REFCODE"), ftString, 5);
        DataTable->AddField(QStringLiteral("DS_REFKIND"), ftInteger);
        DataTable->Loaded();
        MasterGrid->SetColumns({{QStringLiteral("DS_CODE"), tr("Σειρά"), 70, true},
                                {QStringLiteral("DS_DESC"), tr("Περιγραφή"), 220, true},
                                {QStringLiteral("DS_REFCODE"), tr("Σειρά-2"), 70, true},
                                {QStringLiteral("DS_REFKIND"), tr("Κωδ.Κίνησης"), 90, true}});
        // Rows are only renamed here: no new rows, no deletions.
        for (QAction *item : {RecNew, RecDel, MenuDelete, MenuInsert})
            item->setVisible(false);
        ToolNew->hide();
        ToolDelete->hide();
        // Hiding the buttons only takes them out of sight. These two handlers refuse the action
        // itself, so an insertion or deletion started by another route through it is stopped as
        // well.
        FormAction().OnInsert = [](bool &result) { result = false; };
        FormAction().BeforeDelete = [](bool &result) { result = false; };
    }
};

// Ties each window to the name by which the registry is asked for it; the texts have to match the
// names used by the callers. Each call of a factory makes a new window without a parent, so
// nothing here owns it.
void RegisterDocSeriesForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TDocSeriesForm"), [] { return new TDocSeriesForm; });
    registry.Register(QStringLiteral("TDocSeriesRefForm"), [] { return new TDocSeriesRefForm; });
}

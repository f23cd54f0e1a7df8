/*
 * Edits bonus rules as a master record with detail lists that follow it. The constructor sets up
 * the datasets, then the bound controls, then the tab pages; FormCreate opens the pick lists and
 * loads the category captions. From then on, a change or move of the master record runs ShowRule,
 * which reads the fields and decides which controls and pages are seen. Clicks on the unbound
 * check boxes go the other way, through EditRule into the record, and m_showing keeps the two
 * directions apart. File and terminal imports are all turned into text lines and end in
 * ImportLines, which appends them one row at a time.
 */
#include "BonusForm.h"

#include "GiftForms.h"
#include "PosSetupControls.h"
#include "PromotionControls.h"

#include <documents/import/TerminalImport.h>
#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbmemo.h>
#include <core/db/fbquery.h>

#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Column names are plain ASCII, so the Latin-1 view converts them without loss.
QString Name(const char *text)
{
    return QLatin1String(text);
}

// A BONUSITEM list of one type: the item lists show only barcodes with a current
// price; a stored barcode is never changed (a row is replaced by delete and add).
void BonusItemList(TFIBDataSet &dataSet, int type, TDataSource &master)
{
    // A category row holds its feature id in BI_FID and has no barcode to price, so this select
    // needs no join. For the item types, the left joins would keep every row, but the test on
    // P.IP_ID then drops those without a price; such rows stay in the table and are just not
    // listed. With type 1, %1 becomes BI.BI_TYPE = 1.
    if (type == TBonusForm::Categories)
        dataSet.SetSelectSQL(QStringLiteral("SELECT BI.BI_ID, BI.BN_ID, BI.BI_TYPE, BI.BI_BARCODE, BI.BI_FID "
                                            "FROM BONUSITEM BI WHERE BI.BN_ID = :BN_ID AND BI.BI_TYPE = 3 "
                                            "ORDER BY BI.BI_ID"));
    else
        dataSet.SetSelectSQL(QStringLiteral("SELECT BI.BI_ID, BI.BN_ID, BI.BI_TYPE, BI.BI_BARCODE, BI.BI_FID, IP.IT_DESC, "
                                            "P.IP_PRICE FROM BONUSITEM BI LEFT JOIN GETPRICE(BI.BI_BARCODE, 0, 0) P ON 1 = 1 "
                                            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = P.IP_ID WHERE BI.BN_ID = :BN_ID AND "
                                            "BI.BI_TYPE = %1 AND P.IP_ID IS NOT NULL ORDER BY BI.BI_ID")
                                 .arg(type));
    // BI_TYPE is written into the statement as a constant, so rows appended to a list get the
    // list's own type without setting the field. The key is drawn from BONUSITEM_SEQ by the server
    // during the insert.
    dataSet.SetInsertSQL(QStringLiteral("INSERT INTO BONUSITEM (BI_ID, BN_ID, BI_TYPE, BI_BARCODE, BI_FID, REC_VERSION) "
                                        "VALUES (GEN_ID(BONUSITEM_SEQ, 1), :BN_ID, %1, :BI_BARCODE, :BI_FID, 0)")
                             .arg(type));
    // A category row may be pointed at another category in place. For item rows the update sets
    // just BN_ID, so an edited barcode would not reach the table.
    dataSet.SetModifySQL(type == TBonusForm::Categories
                             ? QStringLiteral("UPDATE BONUSITEM SET BI_FID = :BI_FID WHERE BI_ID = :OLD_BI_ID")
                             : QStringLiteral("UPDATE BONUSITEM SET BN_ID = :BN_ID WHERE BI_ID = :OLD_BI_ID"));
    dataSet.SetDeleteSQL(QStringLiteral("DELETE FROM BONUSITEM WHERE BI_ID = :OLD_BI_ID"));
    dataSet.AddField(QStringLiteral("BI_ID"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("BN_ID"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("BI_TYPE"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("BI_BARCODE"), ftString, 25);
    dataSet.AddField(QStringLiteral("BI_FID"), ftInteger).SetVisible(false);
    // Description and price come from the joins and are no columns of BONUSITEM, hence read-only
    // and absent from the insert and update above. A category list does not select them, so it
    // must not declare them either.
    if (type != TBonusForm::Categories) {
        dataSet.AddField(QStringLiteral("IT_DESC"), ftString, 39).SetReadOnly(true);
        dataSet.AddField(QStringLiteral("IP_PRICE"), ftFloat).SetReadOnly(true);
        dataSet.FieldByName(QStringLiteral("IP_PRICE")).SetDisplayFormat(QStringLiteral("0.00"));
    }
    // The select's :BN_ID parameter is named after the master's key field; this link ties the list
    // to the rule that is current in the master.
    dataSet.SetDataSource(&master);
}

} // namespace

// The labels, the summary and the exclusion box are created here because ShowRule needs them by
// pointer to hide or fill them. The two file pickers are replaceable functions; the import chooser
// is fetched anew at each call, not once at construction.
TBonusForm::TBonusForm(QWidget *parent)
    : T_DualParamForm(parent)
    , BonusFDS(new TFIBDataSet(this))
    , BonusItem1FDS(new TFIBDataSet(this))
    , BonusItem2FDS(new TFIBDataSet(this))
    , GroupItemFDS(new TFIBDataSet(this))
    , BonusDataFDS(new TFIBDataSet(this))
    , LblSummary(new QLabel(PanData))
    , LblValue(new QLabel(tr("Αξία"), PanData))
    , LblData(new QLabel(tr("Δεδομένα"), PanData))
    , LblOperator(new QLabel(tr("Τελεστής"), PanData))
    , ChkException(new QCheckBox(tr("Εξαιρέσεις Ειδών"), PanData))
    , PickImportFile([](QWidget *owner) { return ImportFileChooser()(owner); })
    , PickExportFile(&ChooseExportFile)
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    setObjectName(QStringLiteral("BonusForm"));
    setWindowTitle(tr("Αυτοτελείς Παροχές"));
    BonusFDS->setObjectName(QStringLiteral("BonusFDS"));
    // The alias BN has to stay, because the null filter below refers to BN.BN_ID. The FLT1 and
    // ORD1 marks are SQL comments, so the statement also runs as it stands, with the latest end
    // date first.
    BonusFDS->SetSelectSQL(QStringLiteral("SELECT BN.* FROM BONUS BN /*FLT1*/ ORDER BY /*ORD1*/ BN.BN_DATE2 DESC"));
    // This list names every field declared below except the key BN_ID. A new BONUS column has to
    // be added in both places, or it would be shown without being saved, or saved without a field
    // behind it.
    SetTableStatements(*BonusFDS, QStringLiteral("BONUS"), QStringLiteral("BN_ID"),
                       {Name("BN_CODE"), Name("BN_DESC"), Name("BN_DATE1"), Name("BN_DATE2"), Name("BN_TYPE"),
                        Name("BN_MODE"), Name("BN_VALUE"), Name("BN_DATA"), Name("BN_COMMENT"), Name("BN_EXCEPTION"),
                        Name("VAT_ID"), Name("ITT_ID"), Name("IF1_ID"), Name("IF2_ID"), Name("IF3_ID"), Name("IF4_ID"),
                        Name("BN_TIME1"), Name("BN_TIME2"), Name("BN_DAYS"), Name("BN_ITEMS"), Name("BN_OPERATOR")},
                       QStringLiteral("BONUS_SEQ"));
    BonusFDS->SetNullFilter(QStringLiteral("BN.BN_ID = -1"));
    BonusFDS->AddField(QStringLiteral("BN_ID"), ftInteger).SetVisible(false);
    BonusFDS->AddField(QStringLiteral("BN_CODE"), ftString, 5).SetRequired(true);
    BonusFDS->FieldByName(QStringLiteral("BN_CODE")).SetDisplayLabel(tr("Κωδικός"));
    BonusFDS->AddField(QStringLiteral("BN_DESC"), ftString, 39).SetRequired(true);
    BonusFDS->FieldByName(QStringLiteral("BN_DESC")).SetDisplayLabel(tr("Προσφορά"));
    BonusFDS->AddField(QStringLiteral("BN_DATE1"), ftDate);
    BonusFDS->AddField(QStringLiteral("BN_DATE2"), ftDate);
    BonusFDS->AddField(QStringLiteral("BN_TYPE"), ftInteger).SetRequired(true);
    BonusFDS->FieldByName(QStringLiteral("BN_TYPE")).SetDisplayLabel(tr("Τύπος"));
    BonusFDS->AddField(QStringLiteral("BN_MODE"), ftInteger).SetRequired(true);
    BonusFDS->FieldByName(QStringLiteral("BN_MODE")).SetDisplayLabel(tr("Λογική"));
    BonusFDS->AddField(QStringLiteral("BN_VALUE"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    BonusFDS->AddField(QStringLiteral("BN_DATA"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    BonusFDS->AddField(QStringLiteral("BN_COMMENT"), ftMemo);
    BonusFDS->AddField(QStringLiteral("BN_EXCEPTION"), ftString, 1).SetVisible(false);
    // These integers are hidden as raw numbers; the user sees them through pick lists that show
    // the matching text.
    for (const char *key : {"VAT_ID", "ITT_ID", "IF1_ID", "IF2_ID", "IF3_ID", "IF4_ID", "BN_OPERATOR"})
        BonusFDS->AddField(Name(key), ftInteger).SetVisible(false);
    BonusFDS->AddField(QStringLiteral("BN_TIME1"), ftTime);
    BonusFDS->AddField(QStringLiteral("BN_TIME2"), ftTime);
    // One character for each weekday number, so seven is the full week. BonusDayNumbers and
    // BonusDaysText translate between this text and the boxes.
    BonusFDS->AddField(QStringLiteral("BN_DAYS"), ftString, 7).SetVisible(false);
    BonusFDS->AddField(QStringLiteral("BN_ITEMS"), ftString, 1).SetVisible(false);
    BonusFDS->Loaded();
    MasterSource().SetDataSet(BonusFDS);
    MasterGrid->SetColumns({{QStringLiteral("BN_CODE"), tr("Κωδικός"), 60, true},
                            {QStringLiteral("BN_DESC"), tr("Προσφορά"), 220, true}});
    GreyRulesNotValidToday(*MasterGrid, *BonusFDS, QStringLiteral("BN_DATE1"), QStringLiteral("BN_DATE2"));

    // The details share this one source, so they all follow the same current rule.
    TDataSource &source = MasterSource();
    BonusItemList(*BonusItem1FDS, ExcludedItems, source);
    BonusItem1FDS->setObjectName(QStringLiteral("BonusItem1FDS"));
    BonusItem1FDS->Loaded();
    BonusItemList(*BonusItem2FDS, CategoryItems, source);
    BonusItem2FDS->setObjectName(QStringLiteral("BonusItem2FDS"));
    BonusItem2FDS->Loaded();
    // One list covers all four category tables because BI_FID can point into any of them. It has
    // to exist before the two lookup fields below, which take it as their source.
    m_categories = m_lists->Query(QStringLiteral("CategoryFDS"),
                                  QStringLiteral("SELECT IF_ID, IF_TBNO, IF_CODE, IF_DESC FROM ITEMFEATURE "
                                                 "WHERE IF_TBNO IN (1, 2, 3, 4) ORDER BY IF_TBNO, IF_CODE"));
    BonusItemList(*GroupItemFDS, Categories, source);
    GroupItemFDS->setObjectName(QStringLiteral("GroupItemFDS"));
    // The table number follows from the chosen category, so it is read-only. The choice is made
    // through CAT_DESC: picking a description stores its IF_ID in BI_FID, and this field then
    // shows that category's IF_TBNO.
    GroupItemFDS->AddLookupField(QStringLiteral("CAT_TBNO"), ftInteger, 0, QStringLiteral("BI_FID"), m_categories,
                                 QStringLiteral("IF_ID"), QStringLiteral("IF_TBNO"))
        .SetReadOnly(true);
    GroupItemFDS->AddLookupField(QStringLiteral("CAT_DESC"), ftString, 51, QStringLiteral("BI_FID"), m_categories,
                                 QStringLiteral("IF_ID"), QStringLiteral("IF_DESC"));
    GroupItemFDS->Loaded();

    TDataSet *cardModes = m_lists->Query(QStringLiteral("CardModeFDS"),
                                         QStringLiteral("SELECT CM_ID, CM_DESC FROM CARDMODE ORDER BY CM_DESC"));
    BonusDataFDS->setObjectName(QStringLiteral("BonusDataFDS"));
    BonusDataFDS->SetSelectSQL(QStringLiteral("SELECT BD_ID, BN_ID, CM_ID, BD_DATA FROM BONUSDATA WHERE BN_ID = :BN_ID "
                                              "ORDER BY BD_ID"));
    SetTableStatements(*BonusDataFDS, QStringLiteral("BONUSDATA"), QStringLiteral("BD_ID"),
                       {Name("BN_ID"), Name("CM_ID"), Name("BD_DATA")});
    BonusDataFDS->SetRefreshSQL(QString());
    // Set after SetTableStatements so that this insert is the one that stays. It draws BD_ID from
    // BONUSDATA_SEQ itself, as the call above was given no sequence name.
    BonusDataFDS->SetInsertSQL(QStringLiteral("INSERT INTO BONUSDATA (BD_ID, BN_ID, CM_ID, BD_DATA) "
                                              "VALUES (GEN_ID(BONUSDATA_SEQ, 1), :BN_ID, :CM_ID, :BD_DATA)"));
    BonusDataFDS->AddField(QStringLiteral("BD_ID"), ftInteger).SetVisible(false);
    BonusDataFDS->AddField(QStringLiteral("BN_ID"), ftInteger).SetVisible(false);
    // Required but hidden: the user fills it by picking a card category in the CM_DESC lookup
    // column.
    BonusDataFDS->AddField(QStringLiteral("CM_ID"), ftInteger).SetRequired(true);
    BonusDataFDS->FieldByName(QStringLiteral("CM_ID")).SetVisible(false);
    BonusDataFDS->AddField(QStringLiteral("BD_DATA"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    BonusDataFDS->AddLookupField(QStringLiteral("CM_DESC"), ftString, 39, QStringLiteral("CM_ID"), cardModes,
                                 QStringLiteral("CM_ID"), QStringLiteral("CM_DESC"));
    BonusDataFDS->SetDataSource(&source);
    BonusDataFDS->Loaded();

    // Each entry is the stored key, an equals sign and the caption. The order is that of display,
    // not of the keys. Key 0 is a real type (money discount), so "no type" needs another number;
    // ShowRule uses -1.
    TDataSource *types = ListSourceOf(
        this, m_lists->Fixed(QStringLiteral("TypeLDS"),
                             {QStringLiteral("1=") + tr("Συλλογή Πόντων (1)"), QStringLiteral("2=") + tr("Συλλογή Πόντων (2)"),
                              QStringLiteral("0=") + tr("Χρηματική 'Εκπτωση"), QStringLiteral("9=") + tr("Ποσοστιαία Έκπτωση"),
                              QStringLiteral("8=") + tr("Έκδοση Κουπονιού Δώρου")}));
    TDataSource *modes = ListSourceOf(
        this, m_lists->Fixed(QStringLiteral("ModeLDS"),
                             {QStringLiteral("1=") + tr("Πόντοι/έκπτωση ανά είδος"),
                              QStringLiteral("2=") + tr("Πόντοι/έκπτωση ανά απόδειξη"),
                              QStringLiteral("3=") + tr("Πόντοι/έκπτωση ανά χρηματικό ποσό "),
                              QStringLiteral("4=") + tr("Πόντοι/έκπτωση ανά ημερομηνία γέννησης μέλους "),
                              QStringLiteral("5=") + tr("Πόντοι/έκπτωση ανά κατηγορία είδους"),
                              QStringLiteral("6=") + tr("Πόντοι/έκπτωση ανά χρονική περίοδο"),
                              QStringLiteral("7=") + tr("Πόντοι/έκπτωση ανά επίσκεψη")}));
    // The caption of key 1 contains an equals sign itself, so the key ends at the first one in the
    // text.
    TDataSource *operators = ListSourceOf(
        this, m_lists->Fixed(QStringLiteral("OperatorLDS"),
                             {QStringLiteral("1=") + tr(" =   (ίσο)"), QStringLiteral("2=") + tr(" >   (μεγαλύτερο)"),
                              QStringLiteral("3=") + tr(" <   (μικρότερο)"), QStringLiteral("4=") + tr(" ανά")}));

    // These three are kept as members, unlike the other edits, because ShowRule hides and shows
    // them together with their labels.
    EdValue = BoundEdit(source, QStringLiteral("BN_VALUE"), PanData);
    EdData = BoundEdit(source, QStringLiteral("BN_DATA"), PanData);
    CbOperator = BoundPick(source, QStringLiteral("BN_OPERATOR"), operators, QStringLiteral("Key"),
                           QStringLiteral("Value"), PanData);
    CbOperator->setObjectName(QStringLiteral("CbOperator"));
    ChkException->setObjectName(QStringLiteral("ChkException"));
    SummaryLabel(*LblSummary);
    auto *comment = BoundControl<TDBMemo>(source, QStringLiteral("BN_COMMENT"), PanData);
    comment->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    comment->setMinimumHeight(70);
    QHBoxLayout *dates = DateRangeRow(source, QStringLiteral("BN_DATE1"), QStringLiteral("BN_DATE2"), PanData);
    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), BoundEdit(source, QStringLiteral("BN_CODE"), PanData));
    form->addRow(tr("Προσφορά"), BoundEdit(source, QStringLiteral("BN_DESC"), PanData));
    form->addRow(tr("Διάρκεια"), dates);
    form->addRow(tr("Λογική"), BoundPick(source, QStringLiteral("BN_MODE"), modes, QStringLiteral("Key"),
                                          QStringLiteral("Value"), PanData));
    form->addRow(tr("Τύπος"), BoundPick(source, QStringLiteral("BN_TYPE"), types, QStringLiteral("Key"),
                                         QStringLiteral("Value"), PanData));
    form->addRow(LblValue, EdValue);
    form->addRow(LblOperator, CbOperator);
    form->addRow(LblData, EdData);
    // Not bound to the record: ShowRule ticks it from BN_EXCEPTION and ExceptionBoxClick writes it
    // back.
    form->addRow(QString(), ChkException);
    form->addRow(tr("Τύπος / Λογική"), LblSummary);
    form->addRow(tr("Κείμενο"), comment);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);

    // The exception page must be built before the category page, because BuildCategoryPage also
    // attaches the popup menu and the double click to GridItems1, which is created here.
    PageException = BuildExceptionPage(source);
    PagePeriod = BuildPeriodPage(source);
    PageCategories = BuildCategoryPage();
    PageCards = BuildCardPage();
    MainPgCtrl->addTab(PageException, tr("Εξαιρέσεις Ειδών"));
    MainPgCtrl->addTab(PagePeriod, tr("Περιοδικότητα"));
    MainPgCtrl->addTab(PageCategories, tr("Κατηγορίες Ειδών"));
    MainPgCtrl->addTab(PageCards, tr("Κατηγορίες Καρτών"));

    // Uses clicked and not toggled: setChecked in ShowRule does not emit clicked, so merely
    // showing a record never writes to it.
    connect(ChkException, &QCheckBox::clicked, this, &TBonusForm::ExceptionBoxClick);
    // Both a changed record and a move to another one refresh the form, so the visible fields and
    // pages always match the current mode and type.
    connect(&source, &TDataSource::recordChanged, this, [this] { ShowRule(); });
    connect(&source, &TDataSource::dataSetScrolled, this, [this] { ShowRule(); });
    // A new rule starts as type 1 (points) and mode 1 (per item) with data 1, no value, no
    // exclusions and all seven weekdays. Without the day text the rule would begin with every
    // weekday box empty.
    OnNewRowOf(FormAction(), BonusFDS, [](TDataSet &row) {
        row.FieldByName(QStringLiteral("BN_TYPE")).SetAsInteger(1);
        row.FieldByName(QStringLiteral("BN_MODE")).SetAsInteger(1);
        row.FieldByName(QStringLiteral("BN_DATA")).SetAsFloat(1);
        row.FieldByName(QStringLiteral("BN_VALUE")).Clear();
        row.FieldByName(QStringLiteral("BN_EXCEPTION")).SetAsString(QStringLiteral("F"));
        row.FieldByName(QStringLiteral("BN_DAYS")).SetAsString(QStringLiteral("1234567"));
        row.FieldByName(QStringLiteral("BN_ITEMS")).SetAsString(QStringLiteral("F"));
    });
    resize(760, 520);
}

// Defined here and not in the header, because the unique_ptr to TFormLists needs the complete type
// to delete it, and the header only declares that class.
TBonusForm::~TBonusForm() = default;

// Builds the page of exclusions: picks for VAT, item type and the four category tables, stored in
// the rule itself, above the grid of single excluded items, stored as BONUSITEM rows. It also
// fills CategoryLabels, which FormCreate relies on.
QWidget *TBonusForm::BuildExceptionPage(TDataSource &source)
{
    auto *page = new QWidget;
    TDataSource *vats = ListSourceOf(this, m_lists->Query(QStringLiteral("VatFDS"),
                                                         QStringLiteral("SELECT VAT_ID, VAT_CODE FROM VAT WHERE VAT_ID > 0 "
                                                                        "ORDER BY VAT_CODE")));
    TDataSource *itemTypes = ListSourceOf(
        this, m_lists->Query(QStringLiteral("ItemTypeFDS"), QStringLiteral("SELECT ITT_ID, ITT_DESC FROM ITEMTYPE ORDER BY ITT_ID")));
    auto *form = new QFormLayout;
    form->addRow(tr("ΦΠΑ"), BoundPick(source, QStringLiteral("VAT_ID"), vats, QStringLiteral("VAT_ID"),
                                       QStringLiteral("VAT_CODE"), page));
    form->addRow(tr("Τύπος είδους"), BoundPick(source, QStringLiteral("ITT_ID"), itemTypes, QStringLiteral("ITT_ID"),
                                                QStringLiteral("ITT_DESC"), page));
    // The table number ties the parts together: for 2 the list is Feature2FDS, it selects IF_TBNO
    // = 2, and the pick writes IF2_ID. Labels are appended in the same order, so table 2 has index
    // 1.
    for (int table = 1; table <= 4; ++table) {
        TDataSource *features = ListSourceOf(
            this, m_lists->Query(QStringLiteral("Feature%1FDS").arg(table),
                                 QStringLiteral("SELECT IF_ID, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = %1 ORDER BY IF_CODE")
                                     .arg(table)));
        auto *label = new QLabel(tr("Κατηγορία %1").arg(table), page);
        CategoryLabels.append(label);
        form->addRow(label, BoundPick(source, QStringLiteral("IF%1_ID").arg(table), features, QStringLiteral("IF_ID"),
                                      QStringLiteral("IF_DESC"), page));
    }
    GridItems1 = new TDBGrid(page);
    GridItems1->setObjectName(QStringLiteral("GridItems1"));
    auto *itemSource = new TDataSource(this);
    itemSource->SetDataSet(BonusItem1FDS);
    GridItems1->SetDataSource(itemSource);
    GridItems1->SetColumns({{QStringLiteral("BI_BARCODE"), tr("Barcode"), 120, true},
                            {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 220, true},
                            {QStringLiteral("IP_PRICE"), tr("Τιμή"), 70, true}});
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(GridItems1, 1);
    return page;
}

// Builds the weekday boxes and the time range. The boxes are created in number order and placed in
// a second pass, so their index in DayBoxes does not depend on where they appear.
QWidget *TBonusForm::BuildPeriodPage(TDataSource &source)
{
    auto *page = new QWidget;
    auto *days = new QGroupBox(tr("Ημέρες"), page);
    auto *dayLayout = new QVBoxLayout(days);
    const QStringList names = {tr("Κυριακή"), tr("Δευτέρα"), tr("Τρίτη"), tr("Τετάρτη"),
                               tr("Πέμπτη"), tr("Παρασκευή"), tr("Σάββατο")};
    // Day 1 is Sunday and day 7 Saturday, matching the names list. DayBoxes therefore holds day n
    // at index n - 1, which ShowRule and DayBoxClick depend on.
    for (int day = 1; day <= 7; ++day) {
        auto *box = new QCheckBox(names.at(day - 1), days);
        box->setObjectName(QStringLiteral("ChkDay%1").arg(day));
        box->setProperty("Tag", day);
        DayBoxes.append(box);
        connect(box, &QCheckBox::clicked, this, &TBonusForm::DayBoxClick);
    }
    // Changes the display order only. The numbers must lie between 1 and 7, as each is used as an
    // index after subtracting 1.
    for (const int day : BonusDayBoxOrder())
        dayLayout->addWidget(DayBoxes.at(day - 1));
    auto *times = new QHBoxLayout;
    times->addWidget(new QLabel(tr("Χρονική Διάρκεια"), page));
    times->addWidget(BoundEdit(source, QStringLiteral("BN_TIME1"), page));
    times->addWidget(new QLabel(tr("έως"), page));
    times->addWidget(BoundEdit(source, QStringLiteral("BN_TIME2"), page));
    times->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(days);
    layout->addLayout(times);
    layout->addStretch(1);
    return page;
}

// Builds the grids for the categories and items of a category rule. It also gives both item grids
// their menus, so GridItems1 must already exist when it is called.
QWidget *TBonusForm::BuildCategoryPage()
{
    auto *page = new QWidget;
    GridGroups = new TDBGrid(page);
    GridGroups->setObjectName(QStringLiteral("GridGroups"));
    auto *groupSource = new TDataSource(this);
    groupSource->SetDataSet(GroupItemFDS);
    GridGroups->SetDataSource(groupSource);
    GridGroups->SetColumns({{QStringLiteral("CAT_TBNO"), tr("ΚΚ"), 36, true},
                            {QStringLiteral("CAT_DESC"), tr("Κατηγορία"), 240, true}});
    GridItems2 = new TDBGrid(page);
    GridItems2->setObjectName(QStringLiteral("GridItems2"));
    auto *itemSource = new TDataSource(this);
    itemSource->SetDataSet(BonusItem2FDS);
    GridItems2->SetDataSource(itemSource);
    GridItems2->SetColumns({{QStringLiteral("BI_BARCODE"), tr("Barcode"), 120, true},
                            {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 220, true},
                            {QStringLiteral("IP_PRICE"), tr("Τιμή"), 70, true}});
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(GridGroups, 1);
    layout->addWidget(GridItems2, 1);

    // Shared by the two item grids. The entries capture the list number by value, so they stay
    // valid after this function has returned; the grid reference is used during setup only.
    const auto listMenu = [this](TDBGrid &grid, int list) {
        GridMenu(grid, *this,
                 {{tr("Νέα γραμμή"), [this, list] { NewLineClick(list); }},
                  {tr("Διαγραφή γραμμής"), [this, list] { DeleteLineClick(list); }},
                  {tr("Εισαγωγή από αρχείο"), [this, list] { ImportFileClick(list); }},
                  {tr("Εξαγωγή σε αρχείο"), [this, list] { ExportFileClick(list); }},
                  {tr("Εισαγωγή απο Φορ. Τερματικό"), [this, list] { ImportTerminalClick(list); }},
                  {tr("Εισαγωγή απο Φορ. Τερματικό (Store)"), [this, list] { ImportStoreClick(list); }}});
        // An empty or closed list has no current barcode to read, so the double click does nothing
        // there.
        connect(&grid, &QAbstractItemView::doubleClicked, this, [this, list] {
            TFIBDataSet *items = ListOf(list);
            if (items->Active() && !items->IsEmpty())
                OpenItemOfBarcode(items->FieldByName(QStringLiteral("BI_BARCODE")).AsString());
        });
    };
    listMenu(*GridItems1, ExcludedItems);
    listMenu(*GridItems2, CategoryItems);
    // The category grid gets no import or export entries: its rows hold feature ids, not barcodes,
    // and ImportLines refuses this list.
    GridMenu(*GridGroups, *this,
             {{tr("Νέα γραμμή"), [this] { NewLineClick(Categories); }},
              {tr("Διαγραφή γραμμής"), [this] { DeleteLineClick(Categories); }}});
    return page;
}

QWidget *TBonusForm::BuildCardPage()
{
    auto *page = new QWidget;
    GridCards = new TDBGrid(page);
    GridCards->setObjectName(QStringLiteral("GridCards"));
    auto *cardSource = new TDataSource(this);
    cardSource->SetDataSet(BonusDataFDS);
    GridCards->SetDataSource(cardSource);
    GridCards->SetColumns({{QStringLiteral("CM_DESC"), tr("Κατηγορία Κάρτας"), 220, true},
                           {QStringLiteral("BD_DATA"), tr("Δεδομένα"), 80, true}});
    GridMenu(*GridCards, *this, {{tr("Διαγραφή εγγραφής"), [this] { DeleteCardValueClick(); }}});
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(GridCards, 1);
    return page;
}

// Opens the lists, replaces the default category captions, then lets the base class do its part.
// ShowRule runs last so that the form reflects whatever row is current by then, or the empty
// state.
void TBonusForm::FormCreate()
{
    m_lists->OpenAll();
    // Rows of table 0 name the category tables themselves: IF_CODE is the table number and IF_DESC
    // its caption. A row with code 2 and text "Colour" renames the second label.
    fb::Query names(&IBTransaction(), QStringLiteral("SELECT IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = 0 "
                                                     "AND IF_CODE IN ('1', '2', '3', '4')"));
    names.execute();
    while (names.next()) {
        const int table = names.asString(0).trimmed().toInt();
        // toInt gives 0 for text that is no number, which the range test rejects before it can
        // become index -1. A blank description leaves the default caption with the table number in
        // place.
        if (table >= 1 && table <= 4 && !names.asString(1).trimmed().isEmpty())
            CategoryLabels.at(table - 1)->setText(names.asString(1).trimmed());
    }
    T_DualParamForm::FormCreate();
    ShowRule();
}

// Tells whether the fields of a rule may be read or written. A record still being inserted counts
// as a row even when the dataset reports itself empty, so the first rule of an empty table can be
// filled in.
bool TBonusForm::HasRow() const
{
    return BonusFDS->Active() && (BonusFDS->State() == dsInsert || !BonusFDS->IsEmpty());
}

// Maps a list tag to its dataset. Any tag other than 1 or 2 yields the category list, so callers
// never get a null pointer.
TFIBDataSet *TBonusForm::ListOf(int list) const
{
    switch (list) {
    case ExcludedItems: return BonusItem1FDS;
    case CategoryItems: return BonusItem2FDS;
    default: return GroupItemFDS;
    }
}

// Hides the tab without removing it, so the page keeps its place and can be shown again. indexOf
// gives -1 for a page that is not in the tab control, and the call is then ignored.
void TBonusForm::SetPageVisible(QWidget *page, bool visible)
{
    const int index = MainPgCtrl->indexOf(page);
    if (index >= 0)
        MainPgCtrl->setTabVisible(index, visible);
}

void TBonusForm::ShowRule()
{
    // Setting the controls below may raise signals that lead back here; the flag ends such a
    // nested run at once.
    if (m_showing)
        return;
    m_showing = true;
    const bool row = HasRow();
    // Without a row, mode 0 and type -1 stand for "none": the modes run from 1 to 7, and type 0 is
    // already taken by the money discount.
    const int mode = row ? BonusFDS->FieldByName(QStringLiteral("BN_MODE")).AsInteger() : 0;
    const int type = row ? BonusFDS->FieldByName(QStringLiteral("BN_TYPE")).AsInteger() : -1;
    // Must come before BonusVisibility, which is given the state of this box. In the other order,
    // the pages would follow the exclusion setting of the record shown before.
    ChkException->setChecked(row && BonusFDS->FieldByName(QStringLiteral("BN_EXCEPTION")).AsString() == u"T");
    const TBonusVisibility shown = BonusVisibility(mode, type, ChkException->isChecked());
    LblValue->setVisible(shown.Value);
    EdValue->setVisible(shown.Value);
    LblData->setVisible(shown.Data);
    EdData->setVisible(shown.Data);
    LblOperator->setVisible(shown.Operator);
    CbOperator->setVisible(shown.Operator);
    ChkException->setVisible(shown.ExceptionBox);
    SetPageVisible(PageException, shown.ExceptionPage);
    SetPageVisible(PagePeriod, shown.PeriodPage);
    SetPageVisible(PageCategories, shown.CategoryPage);
    SetPageVisible(PageCards, shown.CardPage);
    LblSummary->setText(row ? BonusSummary(mode, type, BonusFDS->FieldByName(QStringLiteral("BN_OPERATOR")).AsInteger(),
                                           BonusFDS->FieldByName(QStringLiteral("BN_VALUE")).AsFloat(),
                                           BonusFDS->FieldByName(QStringLiteral("BN_DATA")).AsFloat(),
                                           BonusFDS->FieldByName(QStringLiteral("BN_DESC")).AsString())
                            : QString());
    // A stored text of 1234567 ticks all seven boxes. With no row the set is empty, which clears
    // the ticks left by the previous record.
    const QSet<int> days = row ? BonusDayNumbers(BonusFDS->FieldByName(QStringLiteral("BN_DAYS")).AsString()) : QSet<int>();
    for (int day = 1; day <= 7; ++day)
        DayBoxes.at(day - 1)->setChecked(days.contains(day));
    m_showing = false;
}

void TBonusForm::LoadParams()
{
    ShowRule();
}

// Nothing is collected here: bound controls work on the record directly, and the check boxes write
// their fields when clicked.
void TBonusForm::SaveParams()
{
}

// Prepares the rule for a write from an unbound control. Edit is called from browse state only, so
// a record already being edited or inserted carries on as it is. SetModified tells the form that
// there is something to save.
void TBonusForm::EditRule()
{
    if (BonusFDS->State() == dsBrowse)
        BonusFDS->Edit();
    SetModified(true);
}

// Rebuilds the whole day text from all seven boxes instead of patching one character, so the field
// cannot drift from what is ticked.
void TBonusForm::DayBoxClick()
{
    if (!HasRow() || m_showing)
        return;
    // The ticks are gathered before EditRule, because a signal raised there may run ShowRule,
    // which sets the boxes back to the stored days. With Sunday and Saturday ticked the set is 1
    // and 7.
    QSet<int> ticked;
    for (int day = 1; day <= 7; ++day)
        if (DayBoxes.at(day - 1)->isChecked())
            ticked.insert(day);
    EditRule();
    BonusFDS->FieldByName(QStringLiteral("BN_DAYS")).SetAsString(BonusDaysText(ticked));
}

void TBonusForm::ExceptionBoxClick()
{
    if (!HasRow() || m_showing)
        return;
    // Read before EditRule for the same reason: a refresh in between would restore the old tick
    // and the click would be lost.
    const bool on = ChkException->isChecked();
    EditRule();
    BonusFDS->FieldByName(QStringLiteral("BN_EXCEPTION")).SetAsString(on ? QStringLiteral("T") : QStringLiteral("F"));
}

// A line belongs to a rule, so nothing is appended without a current rule or while the list is
// closed.
void TBonusForm::NewLineClick(int list)
{
    if (HasRow() && ListOf(list)->Active())
        ListOf(list)->Append();
}

// Removes the current row of the list; a closed or empty list has none and is left alone.
void TBonusForm::DeleteLineClick(int list)
{
    TFIBDataSet *rows = ListOf(list);
    if (rows->Active() && !rows->IsEmpty())
        rows->Delete();
}

void TBonusForm::DeleteCardValueClick()
{
    if (BonusDataFDS->Active() && !BonusDataFDS->IsEmpty())
        BonusDataFDS->Delete();
}

// Common end of the file, terminal and store imports. It gives 0 without a rule, for a closed list
// and for the category list, whose rows are not keyed by barcode.
int TBonusForm::ImportLines(int list, const QStringList &lines)
{
    TFIBDataSet *rows = ListOf(list);
    if (!HasRow() || list == Categories || !rows->Active())
        return 0;
    // A row the user had begun but not posted is dropped, so the import starts from a settled list
    // and does not mix with that entry.
    if (rows->State() == dsInsert || rows->State() == dsEdit)
        rows->Cancel();
    // The callback adds one row per accepted barcode. Its first argument is not needed, since a
    // list row stores nothing but the barcode.
    return ImportBarcodeLines(
        IBTransaction(), lines,
        [rows](const QString &, const QString &barcode) {
            rows->Append();
            try {
                rows->FieldByName(QStringLiteral("BI_BARCODE")).SetAsString(barcode);
                // Posted one by one, so a failure concerns the current barcode and not the rows
                // posted before it.
                rows->Post();
            } catch (...) {
                // Takes back the half-made row so that the list does not stay in insert state,
                // then passes the error on to the import routine.
                rows->Cancel();
                throw;
            }
        },
        this);
}

// The picked name goes straight to ReadBarcodeFile; if that reports failure, the list stays
// untouched.
void TBonusForm::ImportFileClick(int list)
{
    QStringList lines;
    if (ReadBarcodeFile(PickImportFile(this), lines))
        ImportLines(list, lines);
}

// The proposed name carries the rule's description: for "Summer" it is "Εξαιρέσεις Ειδών
// (Summer).txt". An empty name from the picker means that nothing is written.
void TBonusForm::ExportFileClick(int list)
{
    const QString fileName = PickExportFile(
        this, tr("Εξαιρέσεις Ειδών (") + BonusFDS->FieldByName(QStringLiteral("BN_DESC")).AsString() + u").txt");
    if (!fileName.isEmpty())
        ExportBarcodeList(*ListOf(list), QStringLiteral("BI_BARCODE"), fileName);
}

void TBonusForm::ImportTerminalClick(int list)
{
    QStringList lines;
    const bool got = TerminalDocumentLines(
        this,
        [](const TTerminalOrderLine &line, int) {
            // Gives each line the barcode left-aligned in 15 places, a space, and the quantity
            // right-aligned in 8 with two decimals. A value of 12500 thousandths becomes 1250
            // hundredths, then 12.5, and is written as 12.50. A barcode longer than 15 characters
            // is not cut but pushes the quantity to the right.
            return QStringLiteral("%1 %2").arg(line.Barcode.trimmed(), -15).arg(double(line.Thousandths / 10) / 100.0, 8, 'f', 2);
        },
        lines);
    if (got)
        ImportLines(list, lines);
}

// Same path as the terminal import, except that StoreDocumentLines delivers finished lines and
// needs no formatter.
void TBonusForm::ImportStoreClick(int list)
{
    QStringList lines;
    if (StoreDocumentLines(this, lines))
        ImportLines(list, lines);
}

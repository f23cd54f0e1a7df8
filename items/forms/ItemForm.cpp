/*
 * Builds the item record form: its tab pages, their data-bound controls, and the commands on the
 * barcode grid. The constructor declares the data, builds the pages and connects events;
 * FormCreate later reads the stored options that change captions, defaults and the optional colour
 * page, and then runs the base class's step. Controls connect to handlers of the same class, and
 * most pages share MasterSource(), while the price, offer and customer price grids have sources of
 * their own. RegisterItemForms makes the form available under its class name.
 */
#include "ItemForm.h"

#include <items/master/CustomerPriceCalc.h>
#include "ItemFormControls.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dbmemo.h>
#include <core/data/AppInfo.h>
#include <core/settings/AppSettings.h>

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each row pairs a field with its caption, and the rows appear in this order. Captions are only
// marked for translation here, in the TItemForm context.
constexpr TFieldEditDef FirstPageEdits[] = {
    {"IT_CODE", QT_TRANSLATE_NOOP("TItemForm", "Κωδικός")},
    {"IT_DESC", QT_TRANSLATE_NOOP("TItemForm", "Περιγραφή")},
    {"IT_DESC2", QT_TRANSLATE_NOOP("TItemForm", "Συν.Περιγ/φή")},
};

// Kept apart from the first table because BuildFirstPageChoices adds its own rows to the same
// layout between the two.
constexpr TFieldEditDef FirstPageTailEdits[] = {
    {"IT_ORDERLIMIT", QT_TRANSLATE_NOOP("TItemForm", "Όριο Ασφαλείας")},
    {"IT_STOCKPOS", QT_TRANSLATE_NOOP("TItemForm", "Θέση Ράφι")},
};

constexpr TFieldEditDef SecondPageEdits[] = {
    {"IT_LOTSIZE", QT_TRANSLATE_NOOP("TItemForm", "Σχέση Μονάδων")},
    {"IT_SUPPRICE", QT_TRANSLATE_NOOP("TItemForm", "Τιμή Συμ/νίας")},
    {"IT_NETCOST", QT_TRANSLATE_NOOP("TItemForm", "Αρχική Τιμή")},
    {"IT_MARKDOWN", "Markdown %"},
    {"IT_MARKUP2", "Markup %"},
};

// Placed below the barcode grid on the prices tab, not on a tab of their own.
constexpr TFieldEditDef PricePageEdits[] = {
    {"IT_MARKUP", QT_TRANSLATE_NOOP("TItemForm", "Markup % Λιανικής")},
    {"IT_SUGGPRICE", QT_TRANSLATE_NOOP("TItemForm", "Ενδεικτική τιμή Λιανικής")},
    {"IT_WHMARKUP", QT_TRANSLATE_NOOP("TItemForm", "Markup % Χονδρικής")},
    {"IT_SUGGCOST", QT_TRANSLATE_NOOP("TItemForm", "Πρότυπη τιμή κόστους")},
    {"IT_SUGGDATE", QT_TRANSLATE_NOOP("TItemForm", "Ημ/νία Ενδεικτικής")},
};

// Fallbacks for the three free-text captions; FormCreate indexes them from 0 to 2, so the array
// must keep at least three entries.
const QString TextCaptionDefaults[] = {QStringLiteral("Ελ. Κείμενο 1"), QStringLiteral("Ελ. Κείμενο 2"),
                                       QStringLiteral("Ελ. Κείμενο 3")};

} // namespace

// The order matters: BuildRecordPages passes the current values of the source pointers to the
// grids, so those sources must exist by then. ConnectEvents follows once the controls are there.
TItemForm::TItemForm(QWidget *parent)
    : T_GenDbForm(parent)
{
    setObjectName(QStringLiteral("ItemForm"));
    setWindowTitle(tr("Είδη Αποθήκης"));
    SetTag(10001);
    DeclareItem();
    DeclareLookups();
    DeclarePriceSets();
    BuildRecordPages();
    ConnectEvents();
}

TItemForm::~TItemForm() = default;

// Builds the pages in the order in which their tabs appear. The first tab already exists and is
// only renamed; the rest are added by this method and by the Build methods it calls.
void TItemForm::BuildRecordPages()
{
    // Takes a span, so one helper serves field tables of different lengths and binds all of them
    // to the item record.
    auto editPage = [this](QWidget *page, QFormLayout *form, std::span<const TFieldEditDef> defs) {
        AddFieldEdits(page, form, MasterSource(), defs);
    };
    auto box = [](QWidget *page, const QString &caption, const char *name) {
        auto *check = new QCheckBox(caption, page);
        check->setObjectName(QLatin1String(name));
        return check;
    };

    MainPgCtrl->setTabText(0, tr("Σταθερά"));
    auto *first = new QFormLayout;
    // One layout receives three groups in turn: the leading edits, the choices, then the tail
    // edits. Swapping the calls changes the order on screen.
    editPage(PanData, first, FirstPageEdits);
    BuildFirstPageChoices(first);
    editPage(PanData, first, FirstPageTailEdits);
    auto *boxes = new QVBoxLayout;
    ActiveBox = box(PanData, tr("Ενεργό "), "ActiveBox");
    AvailableBox = box(PanData, tr("Διαθέσιμο "), "AvailableBox");
    PieceItemBox = box(PanData, tr("Τεμαχιακό Είδος"), "PieceItemBox");
    CommonPriceBox = box(PanData, tr("Ενιαία τιμή σε όλα τα BarCode"), "CommonPriceBox");
    StickerModeBox = box(PanData, tr("Ποσοστιαία διαχείριση έκπτωσης"), "StickerModeBox");
    LocalBox = box(PanData, tr("Τοπικό "), "LocalBox");
    EShopBox = box(PanData, tr("Ηλεκτρονικό Κατάστημα"), "EShopBox");
    for (QCheckBox *check : {ActiveBox, AvailableBox, CommonPriceBox, StickerModeBox, LocalBox, EShopBox})
        boxes->addWidget(check);
    auto preview = [this](const char *name) {
        auto *label = new QLabel(PanData);
        label->setObjectName(QLatin1String(name));
        label->setFixedSize(96, 72);
        label->setFrameShape(QFrame::Panel);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    PicturePreview = preview("PicturePreview");
    IconPreview = preview("IconPreview");
    boxes->addWidget(PicturePreview);
    boxes->addWidget(IconPreview);
    boxes->addStretch();
    auto *firstRow = new QHBoxLayout(PanData);
    firstRow->addLayout(first, 1);
    firstRow->addLayout(boxes);

    BuildFeaturePages();

    // Creates a tab holding one grid. The grid comes back through the reference parameter, so the
    // member passed in is set as soon as the call returns.
    auto gridPage = [this](TDataSource *source, const QString &caption, const char *name, TDBGrid *&grid) {
        auto *page = new QWidget(MainPgCtrl);
        page->setObjectName(QLatin1String(name));
        grid = new TDBGrid(page);
        grid->SetDataSource(source);
        // With this policy the right-click menu is made of the actions added to the grid, so the
        // addAction calls further down are all that ItemPriceGrid needs for its menu.
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(grid);
        MainPgCtrl->addTab(page, caption);
        return page;
    };
    TabPrices = gridPage(ItemPriceSource, tr("BarCode-Τιμές"), "TabPrices", ItemPriceGrid);
    // A barcode row is typed as the rows of any data-entry grid: Down on the last row and Tab
    // past its last cell start the next one, the cursor in its barcode.
    ItemPriceGrid->AppendRows = true;
    auto *markups = new QFormLayout;
    editPage(TabPrices, markups, PricePageEdits);
    // layout() returns the general QLayout type. The cast holds because gridPage gave this page a
    // QVBoxLayout; changing the layout type there would break it here.
    static_cast<QVBoxLayout *>(TabPrices->layout())->addLayout(markups);
    TabOffers = gridPage(ItemPrice2Source, tr("Προσφορές"), "TabOffers", ItemPrice2Grid);
    TabComments = new QWidget(MainPgCtrl);
    TabComments->setObjectName(QStringLiteral("TabComments"));
    auto *comments = new TDBMemo(TabComments);
    comments->setObjectName(QStringLiteral("IT_COMMENTSMemo"));
    comments->SetDataSource(&MasterSource());
    comments->SetDataField(QStringLiteral("IT_COMMENTS"));
    (new QVBoxLayout(TabComments))->addWidget(comments);
    MainPgCtrl->addTab(TabComments, tr("Λοιπά"));
    TabCustomerPrices = gridPage(CustomerPriceSource, tr("Ειδ.Τιμές Πελατών"), "TabCustomerPrices",
                                 CustomerPriceGrid);
    // Columns are fixed here for this grid; the two price grids get none in this method.
    CustomerPriceGrid->SetColumns({{QStringLiteral("IT_BARCODE"), QStringLiteral("BarCode"), 110, true},
                                   {QStringLiteral("ACC_PRICEID"), QStringLiteral("T"), 30, true},
                                   {QStringLiteral("CP_DESC"), tr("Τιμοκατάλογος"), 120, true},
                                   {QStringLiteral("IP_CDISC"), tr("Εκπτ. %"), 60, true},
                                   {QStringLiteral("IP_PRICE"), tr("Λιαν.Τιμή"), 75, true},
                                   {QStringLiteral("IP_WHPRICE"), tr("Χονδ.Τιμή"), 75, true},
                                   {QStringLiteral("IP_POINT"), tr("Πόντοι"), 50, true},
                                   {QStringLiteral("IP_DATEVALID1"), tr("Έναρξη"), 80, true},
                                   {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 160, true},
                                   {QStringLiteral("IT_DESC2"), tr("Συν.Περιγ/φή"), 160, true},
                                   {QStringLiteral("ITT_ID"), tr("Είδος"), 45, true},
                                   {QStringLiteral("IT_FIXQUANT"), tr("Ποσότητα Συσκευασίας"), 70, true}});

    TabData2 = new QWidget(MainPgCtrl);
    TabData2->setObjectName(QStringLiteral("TabData2"));
    auto *second = new QFormLayout(TabData2);
    editPage(TabData2, second, SecondPageEdits);
    LogisticBox = box(TabData2, QStringLiteral("Logistic Flag"), "LogisticBox");
    second->addRow(LogisticBox);
    // Added on its own and not through SecondPageEdits because the form keeps a pointer to this
    // edit and gives it a separate name.
    LotSize2Edit = AddFieldEdit(TabData2, second, MasterSource(), QStringLiteral("IT_LOTSIZE2"), QStringLiteral("LotSize"));
    MainPgCtrl->addTab(TabData2, tr("Στοιχεία-2"));

    BuildDevicePage();
    BuildTaxPage();

    CommonPriceCmd = new QAction(tr("Ενιαία τιμή με το barcode"), this);
    CorrectBarcodeCmd = new QAction(tr("Διόρθωση"), this);
    PrintBarcodeCmd = new QAction(tr("Εκτύπωση Barcode"), this);
    BarcodeCutCmd = new QAction(tr("Αποκοπή"), this);
    BarcodeCopyCmd = new QAction(tr("Αντιγραφή"), this);
    BarcodePasteCmd = new QAction(tr("Επικόλληση"), this);
    // This list sets the order of the menu entries, which differs from the order of creation: the
    // correction command comes last.
    for (QAction *action : {CommonPriceCmd, PrintBarcodeCmd, BarcodeCutCmd, BarcodeCopyCmd, BarcodePasteCmd,
                            CorrectBarcodeCmd})
        ItemPriceGrid->addAction(action);
    connect(BarcodeCutCmd, &QAction::triggered, this, [this] { BarcodeCut(); });
    connect(BarcodeCopyCmd, &QAction::triggered, this, [this] { BarcodeCopy(); });
    connect(BarcodePasteCmd, &QAction::triggered, this, [this] { BarcodePaste(); });
    connect(CommonPriceCmd, &QAction::triggered, this, [this] { CommonPriceClick(); });
    connect(CorrectBarcodeCmd, &QAction::triggered, this, [this] { CorrectBarcodeClick(); });
    connect(PrintBarcodeCmd, &QAction::triggered, this, [this] { GoPrint(); });
    // The tool button may be absent; printing then remains reachable through the grid's menu
    // command.
    if (ToolPrintButton) {
        ToolPrintButton->setToolTip(tr("Εκτύπωση Φόρμας-Ετικέτας  (Ctrl-P)"));
        connect(ToolPrintButton, &QAbstractButton::clicked, this, [this] { GoPrint(); });
    }

    // clicked, unlike toggled, is not emitted by setChecked, so ticking a box from code does not
    // run CheckBoxClick as if the user had changed it.
    for (QCheckBox *check : {ActiveBox, AvailableBox, PieceItemBox, CommonPriceBox, StickerModeBox, LocalBox, EShopBox})
        connect(check, &QCheckBox::clicked, this, [this, check] { CheckBoxClick(check); });
    connect(LogisticBox, &QCheckBox::clicked, this, [this] { LogisticBoxClick(); });
    connect(MainPgCtrl, &QTabWidget::currentChanged, this, [this](int index) { RecordPageChanged(index); });
    BuildSidePages();
}

// Applies the stored options. They are read before the base class's FormCreate, so whatever that
// step triggers finds the defaults and flags in place; the lookup lists are opened after it.
void TItemForm::FormCreate()
{
    // Index 0 stands for text 1: it reads ITEM_CAPTION1, falls back to TextCaptionDefaults[0], and
    // sets the label of IT_TEXT1 and of TextLbl1.
    for (int i = 0; i < 3; ++i) {
        const QString caption = GetAppInfoValue(QStringLiteral("ITEM_CAPTION%1").arg(i + 1), TextCaptionDefaults[i]);
        ItemFDS->FieldByName(QStringLiteral("IT_TEXT%1").arg(i + 1)).SetDisplayLabel(caption);
        // The field's display label is set in any case; the label on the page only if one with
        // that name exists.
        if (auto *label = findChild<QLabel *>(QStringLiteral("TextLbl%1").arg(i + 1)))
            label->setText(caption);
    }
    LocalBox->setVisible(AppSettings().SynchroLocalItems);
    // Removes blanks anywhere in the code, not just at its ends, so " 1 3 " becomes "13".
    DefaultVatCode = GetAppInfoValue(QStringLiteral("DEFAULT_VATCODE"), QString()).remove(QLatin1Char(' '));
    DefaultGlGroup = GetAppInfoInt(QStringLiteral("DEFAULT_GLCODE"), 0);
    DefaultStockUnit = GetAppInfoInt(QStringLiteral("STOCK_UNIT_ID"), 0);
    // Exactly "T" switches the option on. A missing entry gives "F", and any other text, a
    // lower-case "t" included, also counts as off.
    BarcodeVatMode = GetAppInfoValue(QStringLiteral("BARCODE_PER_FPA"), QStringLiteral("F")) == QStringLiteral("T");
    MarkPriceCopies();
    ColourEnabled = GetAppInfoValue(QStringLiteral("COLOR_ENABLE"), QStringLiteral("F")) == QStringLiteral("T");
    // The page is built here and not with the others because the option is known only now; when it
    // is off, the page's controls are not created by this call.
    if (ColourEnabled)
        BuildColourPage();
    LoadFeatureCaptions();
    // Starts the record of the last page with the one now showing, before the base class's step
    // runs.
    m_lastPage = MainPgCtrl->currentWidget();
    T_GenDbForm::FormCreate();
    OpenLookupLists();
    SetReportKind(1);
}

void TItemForm::FormShow()
{
    // The client size is set before the base class's FormShow, so that step already works with
    // this size.
    SetClientSize(QSize(700, 435));
    T_GenDbForm::FormShow();
}

// Stores a factory under the form's class name. Each call of the lambda makes a new form without a
// parent, so whoever asks for one has to see to its lifetime.
void RegisterItemForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TItemForm"), [] { return new TItemForm; });
}

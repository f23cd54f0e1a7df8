#include "ItemForm.h"

#include "CustomerPriceCalc.h"

#include <shell/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/AppInfo.h>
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

// One edit of the record pages: its field and the caption of its label.
struct TEditDef
{
    const char *Field;
    const char *Caption;
};

constexpr TEditDef FirstPageEdits[] = {
    {"IT_CODE", QT_TRANSLATE_NOOP("TItemForm", "Κωδικός")},
    {"IT_DESC", QT_TRANSLATE_NOOP("TItemForm", "Περιγραφή")},
    {"IT_DESC2", QT_TRANSLATE_NOOP("TItemForm", "Συν.Περιγ/φή")},
    {"ITT_ID", QT_TRANSLATE_NOOP("TItemForm", "Είδος")},
    {"VAT_ID", QT_TRANSLATE_NOOP("TItemForm", "ΦΠΑ")},
    {"DP_NO", QT_TRANSLATE_NOOP("TItemForm", "Τμήμα (Φορ.)")},
    {"SU_ID", QT_TRANSLATE_NOOP("TItemForm", "Μονάδα Μέτρησης 1")},
    {"IT_SUPCODE", QT_TRANSLATE_NOOP("TItemForm", "Κωδ/ση Προμ")},
    {"IT_MARKUP", QT_TRANSLATE_NOOP("TItemForm", "Markup % Λιανικής")},
    {"IT_SUGGPRICE", QT_TRANSLATE_NOOP("TItemForm", "Ενδεικτική τιμή Λιανικής")},
    {"IT_SUGGCOST", QT_TRANSLATE_NOOP("TItemForm", "Πρότυπη τιμή κόστους")},
    {"IT_ORDERLIMIT", QT_TRANSLATE_NOOP("TItemForm", "Όριο Ασφαλείας")},
    {"IT_STOCKPOS", QT_TRANSLATE_NOOP("TItemForm", "Θέση Ράφι")},
    {"IT_MARKETING", "Brand Name"},
};

constexpr TEditDef SecondPageEdits[] = {
    {"IT_LOTSIZE", QT_TRANSLATE_NOOP("TItemForm", "Σχέση Μονάδων")},
    {"IT_SUPPRICE", QT_TRANSLATE_NOOP("TItemForm", "Τιμή Συμ/νίας")},
    {"IT_NETCOST", QT_TRANSLATE_NOOP("TItemForm", "Αρχική Τιμή")},
    {"IT_MARKDOWN", "Markdown %"},
    {"IT_MARKUP2", "Markup %"},
    {"IT_LINKCODE", QT_TRANSLATE_NOOP("TItemForm", "Κωδικός συσκευασίας")},
    {"IT_LINKCODEQUANT", QT_TRANSLATE_NOOP("TItemForm", "Ποσότητα συσκευασίας")},
    {"IT_FIXQUANT", QT_TRANSLATE_NOOP("TItemForm", "Δοτή ποσότητα")},
    {"IT_STICKERPRICE", QT_TRANSLATE_NOOP("TItemForm", "Αυτόματη Έκπτωση")},
    {"IT_LOTNO", QT_TRANSLATE_NOOP("TItemForm", "Παρτίδα")},
    {"IT_ORIGIN", QT_TRANSLATE_NOOP("TItemForm", "Προέλευση")},
    {"IT_VARIETY", QT_TRANSLATE_NOOP("TItemForm", "Ποικιλία")},
};

constexpr TEditDef ScalePageEdits[] = {
    {"IT_WGTM", QT_TRANSLATE_NOOP("TItemForm", "Μνήμη (PLU)")},
    {"IT_SCALEDAYS", QT_TRANSLATE_NOOP("TItemForm", "Διάρκεια (ημέρες)")},
    {"IT_SCALELABEL", QT_TRANSLATE_NOOP("TItemForm", "Αρ. Ετικέτας")},
    {"BT_ID", "BarCode"},
};

const QString TextCaptionDefaults[] = {QStringLiteral("Ελ. Κείμενο 1"), QStringLiteral("Ελ. Κείμενο 2"),
                                       QStringLiteral("Ελ. Κείμενο 3")};

} // namespace

TItemForm::TItemForm(QWidget *parent)
    : T_GenDbForm(parent)
{
    setObjectName(QStringLiteral("ItemForm"));
    setWindowTitle(tr("Είδη Αποθήκης"));
    SetTag(10001);
    DeclareItem();
    DeclarePriceSets();
    BuildRecordPages();
    ConnectEvents();
}

TItemForm::~TItemForm() = default;

void TItemForm::BuildRecordPages()
{
    auto edit = [this](QWidget *page, QFormLayout *form, const char *fieldName, const QString &caption) {
        auto *control = new TDBEdit(page);
        control->setObjectName(QLatin1String(fieldName) + QStringLiteral("Edit"));
        control->SetDataSource(&MasterSource());
        control->SetDataField(QLatin1String(fieldName));
        form->addRow(caption, control);
        return control;
    };
    auto editPage = [&](QWidget *page, const auto &defs) {
        auto *form = new QFormLayout;
        for (const TEditDef &def : defs)
            edit(page, form, def.Field, tr(def.Caption));
        return form;
    };
    auto box = [](QWidget *page, const QString &caption, const char *name) {
        auto *check = new QCheckBox(caption, page);
        check->setObjectName(QLatin1String(name));
        return check;
    };

    auto *first = editPage(PanData, FirstPageEdits);
    BarcodeEdit = edit(PanData, first, "IT_BARCODE", QStringLiteral("BarCode"));
    OriginLbl = new QLabel(PanData);
    first->addRow(tr("Χώρα Προέλ/σης"), OriginLbl);
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(TextCaptionDefaults[i], PanData);
        label->setObjectName(QStringLiteral("TextLbl%1").arg(i + 1));
        auto *control = new TDBEdit(PanData);
        control->SetDataSource(&MasterSource());
        control->SetDataField(QStringLiteral("IT_TEXT%1").arg(i + 1));
        first->addRow(label, control);
    }
    auto *boxes = new QVBoxLayout;
    ActiveBox = box(PanData, tr("Ενεργό "), "ActiveBox");
    AvailableBox = box(PanData, tr("Διαθέσιμο "), "AvailableBox");
    PieceItemBox = box(PanData, tr("Τεμαχιακό Είδος"), "PieceItemBox");
    CommonPriceBox = box(PanData, tr("Ενιαία τιμή σε όλα τα BarCode"), "CommonPriceBox");
    StickerModeBox = box(PanData, tr("Ποσοστιαία διαχείριση έκπτωσης"), "StickerModeBox");
    LocalBox = box(PanData, tr("Τοπικό "), "LocalBox");
    EShopBox = box(PanData, tr("Ηλεκτρονικό Κατάστημα"), "EShopBox");
    for (QCheckBox *check : {ActiveBox, AvailableBox, PieceItemBox, CommonPriceBox, StickerModeBox, LocalBox, EShopBox})
        boxes->addWidget(check);
    boxes->addStretch();
    auto *firstRow = new QHBoxLayout(PanData);
    firstRow->addLayout(first, 1);
    firstRow->addLayout(boxes);

    TabData2 = new QWidget(MainPgCtrl);
    TabData2->setObjectName(QStringLiteral("TabData2"));
    auto *second = editPage(TabData2, SecondPageEdits);
    LogisticBox = box(TabData2, QStringLiteral("Logistic Flag"), "LogisticBox");
    second->addRow(LogisticBox);
    LotSize2Edit = edit(TabData2, second, "IT_LOTSIZE2", QStringLiteral("LotSize"));
    TabData2->setLayout(second);
    MainPgCtrl->addTab(TabData2, tr("Στοιχεία 2"));

    TabScale = new QWidget(MainPgCtrl);
    TabScale->setObjectName(QStringLiteral("TabScale"));
    TabScale->setLayout(editPage(TabScale, ScalePageEdits));
    MainPgCtrl->addTab(TabScale, tr("Ζυγαριά"));

    TabTax = new QWidget(MainPgCtrl);
    TabTax->setObjectName(QStringLiteral("TabTax"));
    auto *tax = new QFormLayout(TabTax);
    VexCodeEdit = edit(TabTax, tax, "VEX_CODE", tr("Κατηγορία εξαίρεσης ΦΠΑ"));
    TaxTypeEdit = edit(TabTax, tax, "IT_TAXTYPE", tr("Είδος φόρου"));
    HpcCodeEdit = edit(TabTax, tax, "HPC_CODE", tr("Παρακρατούμενος Φόρος"));
    FctCodeEdit = edit(TabTax, tax, "FCT_CODE", tr("Τέλη"));
    TpcCodeEdit = edit(TabTax, tax, "TPC_CODE", tr("Λοιποί Φόροι"));
    SpcCodeEdit = edit(TabTax, tax, "SPC_CODE", tr("Χαρτόσημο"));
    edit(TabTax, tax, "CLS_CODE", tr("Κατηγορία χαρακτηρισμού"));
    edit(TabTax, tax, "CLT_CODE", tr("Τύπος χαρακτηρισμού"));
    edit(TabTax, tax, "CPV_CODE", QStringLiteral("CPV"));
    MainPgCtrl->addTab(TabTax, tr("Ψηφιακή πλατφόρμα"));

    auto gridPage = [this](TDataSource *source, const QString &caption, const char *name, TDBGrid *&grid) {
        auto *page = new QWidget(MainPgCtrl);
        page->setObjectName(QLatin1String(name));
        grid = new TDBGrid(page);
        grid->SetDataSource(source);
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(grid);
        MainPgCtrl->addTab(page, caption);
        return page;
    };
    TabPrices = gridPage(ItemPriceSource, tr("BarCode-Τιμές"), "TabPrices", ItemPriceGrid);
    TabOffers = gridPage(ItemPrice2Source, tr("Προσφορές"), "TabOffers", ItemPrice2Grid);
    TabCustomerPrices = gridPage(CustomerPriceSource, tr("Ειδ.Τιμές Πελατών"), "TabCustomerPrices",
                                 CustomerPriceGrid);

    CommonPriceCmd = new QAction(tr("Ενιαία τιμή με το barcode"), this);
    CorrectBarcodeCmd = new QAction(tr("Διόρθωση"), this);
    PrintBarcodeCmd = new QAction(tr("Εκτύπωση Barcode"), this);
    for (QAction *action : {CommonPriceCmd, CorrectBarcodeCmd, PrintBarcodeCmd})
        ItemPriceGrid->addAction(action);
    connect(CommonPriceCmd, &QAction::triggered, this, [this] { CommonPriceClick(); });
    connect(CorrectBarcodeCmd, &QAction::triggered, this, [this] { CorrectBarcodeClick(); });
    connect(PrintBarcodeCmd, &QAction::triggered, this, [this] { GoPrint(); });
    if (ToolPrintButton) {
        ToolPrintButton->setToolTip(tr("Εκτύπωση Φόρμας-Ετικέτας  (Ctrl-P)"));
        connect(ToolPrintButton, &QAbstractButton::clicked, this, [this] { GoPrint(); });
    }

    for (QCheckBox *check : {ActiveBox, AvailableBox, PieceItemBox, CommonPriceBox, StickerModeBox, LocalBox, EShopBox})
        connect(check, &QCheckBox::clicked, this, [this, check] { CheckBoxClick(check); });
    connect(LogisticBox, &QCheckBox::clicked, this, [this] { LogisticBoxClick(); });
    connect(MainPgCtrl, &QTabWidget::currentChanged, this, [this](int index) { RecordPageChanged(index); });
}

void TItemForm::FormCreate()
{
    for (int i = 0; i < 3; ++i) {
        const QString caption = GetAppInfoValue(QStringLiteral("ITEM_CAPTION%1").arg(i + 1), TextCaptionDefaults[i]);
        ItemFDS->FieldByName(QStringLiteral("IT_TEXT%1").arg(i + 1)).SetDisplayLabel(caption);
        if (auto *label = findChild<QLabel *>(QStringLiteral("TextLbl%1").arg(i + 1)))
            label->setText(caption);
    }
    LocalBox->setVisible(AppSettings().SynchroLocalItems);
    DefaultVatCode = GetAppInfoValue(QStringLiteral("DEFAULT_VATCODE"), QString()).remove(QLatin1Char(' '));
    DefaultGlGroup = GetAppInfoInt(QStringLiteral("DEFAULT_GLCODE"), 0);
    DefaultStockUnit = GetAppInfoInt(QStringLiteral("STOCK_UNIT_ID"), 0);
    BarcodeVatMode = GetAppInfoValue(QStringLiteral("BARCODE_PER_FPA"), QStringLiteral("F")) == QStringLiteral("T");
    ColourEnabled = GetAppInfoValue(QStringLiteral("COLOR_ENABLE"), QStringLiteral("F")) == QStringLiteral("T");
    if (ColourEnabled)
        BuildColourPage();
    m_lastPage = MainPgCtrl->currentWidget();
    T_GenDbForm::FormCreate();
    SetReportKind(1);
}

void TItemForm::FormShow()
{
    resize(700, 435);
    T_GenDbForm::FormShow();
}

void RegisterItemForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TItemForm"), [] { return new TItemForm; });
}

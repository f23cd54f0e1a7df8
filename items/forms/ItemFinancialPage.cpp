/*
 * Shows one item's stock, value and price figures and opens the detail lists behind them. The
 * constructor makes six closed views, declares their numeric fields and lays out read-only edits
 * over them without opening any view. PageShown closes the views, refreshes the formats and loads
 * the current item's figures; ItemChanged drops them, and OpenWarehouseAnalysis reloads them
 * itself when they are missing. The warehouse, barcode and supplier lists read the page's own
 * views through ShowList, while last purchases and branch stock use separate dialogs.
 * m_warehouseButton ties the warehouse list to the rule that greys its rows.
 */
#include "ItemFinancialPage.h"

#include "BranchStockDriver.h"

#include <items/master/ItemStockValue.h>
#include <items/parties/PostingNotes.h>
#include <framework/recordforms/MarkedCellDelegate.h>
#include "PurchaseLastPrice.h"

#include <framework/recordforms/ListForm.h>

#include <core/data/datasource.h>
#include <core/data/displayformat.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/forms/FormOptions.h>
#include <core/ui/CursorGuard.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

// The three name lists are split by display format: SetFinFormats gives these QuantFormat, the
// values PriceFormat and the averages CostFormat. A column added to one of them is both declared
// and formatted, in ItemFinFDS and in WhouseFDS alike.
const char *const QuantityFields[] = {"IT_QUANT0", "IT_INQUANT", "IT_OUTQUANT", "IT_NVINQUANT", "IT_NVOUTQUANT",
                                      "IT_REMAIN"};
const char *const ValueFields[] = {"IT_VALUE0", "IT_INVALUE", "IT_OUTVALUE"};
const char *const AveragePriceFields[] = {"IT_ABUYPRICE", "IT_ASALEPRICE"};

// A figure column of the per-warehouse list and whether it decides the grey rows.
struct TWarehouseFigure
{
    // A column of WhouseFDS; it serves as the list column and as the field WarehouseRowGrey tests,
    // so a name the view lacks breaks both uses.
    const char *Field;
    // Source text only, marked for translation in the TItemFinancialPage context;
    // OpenWarehouseAnalysis passes it to tr() when the list opens.
    const char *Title;
    // False for a figure that is listed but must not keep a row from going grey.
    bool DecidesGrey;
};

// The figures each of the seven "..." buttons shows. A row is grey when the
// deciding figures are all 0: both figures of a two-figure list, the one figure
// of the stock list, the stock of the stock-value list.
const std::array<QList<TWarehouseFigure>, 7> &WarehouseFigures()
{
    // Entry 0 belongs to button 1 and entry 6 to button 7, so the order here must match the rows
    // in which BuildLayout places WhouseBtns. The table is built on the first call and shared
    // afterwards, which is why handing out a reference is enough.
    static const std::array<QList<TWarehouseFigure>, 7> figures{{
        {{"IT_QUANT0", QT_TRANSLATE_NOOP("TItemFinancialPage", "Ποσότητα"), true},
         {"IT_VALUE0", QT_TRANSLATE_NOOP("TItemFinancialPage", "Αξία"), true}},
        {{"IT_INQUANT", QT_TRANSLATE_NOOP("TItemFinancialPage", "Ποσότητα"), true},
         {"IT_INVALUE", QT_TRANSLATE_NOOP("TItemFinancialPage", "Αξία"), true}},
        {{"IT_OUTQUANT", QT_TRANSLATE_NOOP("TItemFinancialPage", "Ποσότητα"), true},
         {"IT_OUTVALUE", QT_TRANSLATE_NOOP("TItemFinancialPage", "Αξία"), true}},
        {{"IT_REMAIN", QT_TRANSLATE_NOOP("TItemFinancialPage", "Υπόλοιπο"), true}},
        {{"IT_ABUYPRICE", QT_TRANSLATE_NOOP("TItemFinancialPage", "Αγορά"), true},
         {"IT_ASALEPRICE", QT_TRANSLATE_NOOP("TItemFinancialPage", "Μέση Τιμή"), true}},
        {{"IT_NVINQUANT", QT_TRANSLATE_NOOP("TItemFinancialPage", "Εισαγωγές χωρίς Αξία"), true},
         {"IT_NVOUTQUANT", QT_TRANSLATE_NOOP("TItemFinancialPage", "Ανοικτά Δ.Αποστολής"), true}},
        {{"IT_REMAIN", QT_TRANSLATE_NOOP("TItemFinancialPage", "Υπόλοιπο"), true},
         {"REMAINVALUE", QT_TRANSLATE_NOOP("TItemFinancialPage", "Kόστος Υπολοίπου"), false},
         {"REMAINVALUE2", QT_TRANSLATE_NOOP("TItemFinancialPage", "Αξία Υπολοίπου"), false}},
    }};
    return figures;
}

// The ITEMFIN columns, declared so that they carry the display formats.
void AddFinFields(TDataSet &dataSet)
{
    for (const char *name : QuantityFields)
        dataSet.AddField(QLatin1String(name), ftFloat);
    for (const char *name : ValueFields)
        dataSet.AddField(QLatin1String(name), ftFloat);
    for (const char *name : AveragePriceFields)
        dataSet.AddField(QLatin1String(name), ftFloat);
}

// Looks each field up by name, so AddFinFields must have run on the same dataset first; the
// dataset itself may still be closed.
void SetFinFormats(TDataSet &dataSet)
{
    const TAppSettings &settings = AppSettings();
    for (const char *name : QuantityFields)
        dataSet.FieldByName(QLatin1String(name)).SetDisplayFormat(settings.QuantFormat);
    for (const char *name : ValueFields)
        dataSet.FieldByName(QLatin1String(name)).SetDisplayFormat(settings.PriceFormat);
    for (const char *name : AveragePriceFields)
        dataSet.FieldByName(QLatin1String(name)).SetDisplayFormat(settings.CostFormat);
}

// Reads a figure from the current row and gives 0 when the dataset is closed or has no rows, so
// callers can compute values without first checking that a query found something.
double FloatOf(const TDataSet &dataSet, const char *name)
{
    return dataSet.Active() && !dataSet.IsEmpty() ? dataSet.FieldByName(QLatin1String(name)).AsFloat() : 0.0;
}

} // namespace

// The base class is built first, so NewView can already use Context() while the views are
// initialised. The SQL is only stored here; parameters are set just before each Open. In WhouseFDS
// and BarcodeRemainFDS the LEFT JOIN on 1 = 1 keeps a warehouse or barcode row even when the
// procedure returns nothing for it. HAVING then removes barcodes whose total is 0 or null, but
// keeps negative stock.
TItemFinancialPage::TItemFinancialPage(const TItemSideContext &context, QWidget *parent)
    : TItemSidePage(context, parent)
    , ItemFinFDS(NewView("ItemFinFDS", QStringLiteral("SELECT * FROM ITEMFIN(:IT_ID, :FY_ID, -1)")))
    , ItemFin2FDS(NewView("ItemFin2FDS", QStringLiteral("SELECT * FROM ITEMFIN2(:IT_ID, :FY_ID)")))
    , PriceListFDS(NewView("PriceListFDS",
          QStringLiteral("SELECT PL.PL_CODE, PL.PL_NAME, PL.PL_DATE1, PL.PL_DATE2, A.ACC_NAME, PLD.PLD_BUYPRICE, "
                         "PLD.PLD_SALEPRICE, PLD.PLD_DISCP, PLD.PLD_DISCV, PLD.PLD_UPDDATE "
                         "FROM PRICELISTDATA PLD "
                         "JOIN PRICELIST PL ON PL.PL_ID = PLD.PL_ID "
                         "LEFT JOIN ACCOUNT A ON A.ACC_ID = PL.ACC_ID "
                         "WHERE PLD.IT_BARCODE = :IT_BARCODE AND PL.PL_ACTIVE = 'T' "
                         "AND PL.PL_DATE1 <= :TODAY AND PL.PL_DATE2 >= :TODAY "
                         "ORDER BY PLD.PLD_UPDDATE DESC")))
    , OfferFDS(NewView("OfferFDS",
          QStringLiteral("SELECT A.ACC_NAME, D.DSC_DATE1, D.DSC_DATE2, D.DSC_DISCP, D.DSC_DISCV, D.DSC_COMMENT, "
                         "D.DSC_UPDDATE "
                         "FROM DISCOUNT D "
                         "LEFT JOIN ACCOUNT A ON A.ACC_ID = D.ACC_ID "
                         "WHERE D.IT_BARCODE = :IT_BARCODE AND D.DSC_ACTIVE = 'T' "
                         "AND ((D.DSC_DATE1 <= :TODAY AND D.DSC_DATE2 >= :TODAY) OR D.DSC_DATE1 > :TODAY) "
                         "ORDER BY D.DSC_UPDDATE DESC")))
    , WhouseFDS(NewView("WhouseFDS",
          QStringLiteral("SELECT B.BR_CODE, B.BR_DESC, W.WH_ID, W.WH_CODE, W.WH_DESC, F.* "
                         "FROM WHOUSE W "
                         "JOIN BRANCH B ON B.BR_ID = W.BR_ID "
                         "LEFT JOIN ITEMFIN(:IT_ID, :FY_ID, W.WH_ID) F ON 1 = 1 "
                         "ORDER BY B.BR_CODE, W.WH_CODE")))
    , BarcodeRemainFDS(NewView("BarcodeRemainFDS",
          QStringLiteral("SELECT IP.IT_BARCODE, IP.IT_DESC, SUM(F.IT_REMAIN) AS IT_REMAIN "
                         "FROM ITEMPRICE IP "
                         "LEFT JOIN ITEMPFIN(IP.IP_ID, :FY_ID, -1) F ON 1 = 1 "
                         "WHERE IP.IT_ID = :IT_ID "
                         "GROUP BY IP.IT_BARCODE, IP.IT_DESC "
                         "HAVING SUM(F.IT_REMAIN) <> 0 "
                         "ORDER BY IP.IT_BARCODE")))
    , m_itemSource(new TDataSource(this))
    , m_finSource(new TDataSource(this))
    , m_fin2Source(new TDataSource(this))
    , m_priceListSource(new TDataSource(this))
    , m_offerSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("ItemFinancialPage"));
    m_itemSource->SetDataSet(context.Item);
    m_finSource->SetDataSet(ItemFinFDS);
    m_fin2Source->SetDataSet(ItemFin2FDS);
    m_priceListSource->SetDataSet(PriceListFDS);
    m_offerSource->SetDataSet(OfferFDS);

    // Fields are declared while the views are closed, because ApplyFormats at the end of this
    // constructor looks them up by name before any query has run.
    AddFinFields(*ItemFinFDS);
    AddFinFields(*WhouseFDS);
    for (const char *name : {"IT_LBUYPRICE", "IT_LSALEPRICE"})
        ItemFin2FDS->AddField(QLatin1String(name), ftFloat);
    for (const char *name : {"PLD_BUYPRICE", "PLD_SALEPRICE", "PLD_DISCP", "PLD_DISCV"})
        PriceListFDS->AddField(QLatin1String(name), ftFloat);
    for (const char *name : {"DSC_DISCP", "DSC_DISCV"})
        OfferFDS->AddField(QLatin1String(name), ftFloat);
    BarcodeRemainFDS->AddField(QStringLiteral("IT_REMAIN"), ftFloat);
    // Calculated fields: the SELECT does not return them, and the OnCalcFields handler below fills
    // them for each row.
    WhouseFDS->AddField(QStringLiteral("REMAINVALUE"), ftFloat, 0, fkCalculated);
    WhouseFDS->AddField(QStringLiteral("REMAINVALUE2"), ftFloat, 0, fkCalculated);
    // Values one warehouse row with that warehouse's own stock and average prices, but with the
    // last prices and suggested cost of the item as a whole. ItemFin2FDS must therefore be open
    // before WhouseFDS, or the last prices count as 0.
    WhouseFDS->OnCalcFields = [this](TDataSet &row) {
        TItemPriceFigures figures;
        figures.AvgBuyPrice = row.FieldByName(QStringLiteral("IT_ABUYPRICE")).AsFloat();
        figures.AvgSalePrice = row.FieldByName(QStringLiteral("IT_ASALEPRICE")).AsFloat();
        figures.LastBuyPrice = FloatOf(*ItemFin2FDS, "IT_LBUYPRICE");
        figures.LastSalePrice = FloatOf(*ItemFin2FDS, "IT_LSALEPRICE");
        // Captured through this, so the cost is read from the item dataset at the time of the
        // calculation and not when the handler was installed.
        figures.SuggCost = SuggestedCost();
        const double stock = row.FieldByName(QStringLiteral("IT_REMAIN")).AsFloat();
        const int costMode = AppSettings().CostMode;
        row.FieldByName(QStringLiteral("REMAINVALUE")).SetAsFloat(RemainCostValue(stock, costMode, figures));
        row.FieldByName(QStringLiteral("REMAINVALUE2")).SetAsFloat(RemainSaleValue(stock, costMode, figures));
    };
    BuildLayout();
    ApplyFormats();
}

TItemFinancialPage::~TItemFinancialPage() = default;

// Makes a closed view owned by the page through its Qt parent, so the page's destructor has
// nothing to delete by hand.
TFIBDataSet *TItemFinancialPage::NewView(const char *name, const QString &sql)
{
    auto *view = new TFIBDataSet(this);
    view->setObjectName(QLatin1String(name));
    // The view joins the item's transaction, so it reads in the same transaction as the item
    // record. Without an item, or when the item has no transaction at this moment, the view is
    // left as constructed.
    if (Context().Item && Context().Item->Transaction())
        view->SetTransaction(Context().Item->Transaction());
    view->SetSelectSQL(sql);
    return view;
}

// Makes a read-only edit over one field. The name passed along is the field with "Ed" in front, so
// IT_REMAIN gives EdIT_REMAIN.
TDBEdit *TItemFinancialPage::NewEdit(TDataSource *source, const char *field)
{
    auto *edit = new TDBEdit(this, source, QLatin1String(field), QStringLiteral("Ed") + QLatin1String(field));
    edit->SetReadOnly(true);
    // Tab passes over these edits, yet a click still focuses one so that its text can be selected
    // and copied.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

// Fills the grid from top to bottom with line as the running row: captions in column 0, figures in
// columns 1 and 2, buttons in column 3. The last addWidget of a row usually carries line++, so a
// widget added to a row has to go before that call.
void TItemFinancialPage::BuildLayout()
{
    auto *grid = new QGridLayout(this);
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    auto dots = [this](const QString &name) {
        auto *button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(name);
        button->setFixedWidth(24);
        return button;
    };
    // The buttons are made ahead of the rows that take them. Button i lies at index i - 1 of
    // WhouseBtns, and the lambda copies i, so each click passes its own number from 1 to 7.
    for (int i = 1; i <= 7; ++i) {
        QPushButton *button = dots(QStringLiteral("WhouseBtn%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { OpenWarehouseAnalysis(i); });
        WhouseBtns.append(button);
    }

    // The note is asked for once, while the page is built; PageShown does not read it again. An
    // empty note hides the label.
    PostingNoteLbl = label(StockPostingNote());
    PostingNoteLbl->setObjectName(QStringLiteral("PostingNoteLbl"));
    PostingNoteLbl->setWordWrap(true);
    PostingNoteLbl->setVisible(!PostingNoteLbl->text().isEmpty());
    grid->addWidget(PostingNoteLbl, 0, 0, 1, 5);
    grid->addWidget(label(tr("Ποσότητα")), 1, 1);
    grid->addWidget(label(tr("Αξία")), 1, 2);
    const struct
    {
        const char *caption;
        const char *quantity;
        const char *value;
    } rows[] = {{QT_TR_NOOP("Απογραφή"), "IT_QUANT0", "IT_VALUE0"},
                {QT_TR_NOOP("Εισαγωγές Χρήσης"), "IT_INQUANT", "IT_INVALUE"},
                {QT_TR_NOOP("Εξαγωγές Χρήσης"), "IT_OUTQUANT", "IT_OUTVALUE"}};
    // Rows 0 and 1 hold the note and the headings. The loop below relies on this start: line - 2
    // runs 0, 1, 2 and picks buttons 1, 2 and 3. Adding a row above means changing both numbers
    // together.
    int line = 2;
    for (const auto &row : rows) {
        grid->addWidget(label(tr(row.caption)), line, 0);
        grid->addWidget(NewEdit(m_finSource, row.quantity), line, 1);
        grid->addWidget(NewEdit(m_finSource, row.value), line, 2);
        grid->addWidget(WhouseBtns.at(line - 2), line, 3);
        ++line;
    }
    QLabel *remainLabel = label(tr("Υπόλοιπο"));
    TDBEdit *remain = NewEdit(m_finSource, "IT_REMAIN");
    // The element type is spelled out because a label and an edit are different pointer types,
    // from which no common list type can be deduced.
    for (QWidget *bold : std::initializer_list<QWidget *>{remainLabel, remain}) {
        QFont font = bold->font();
        font.setBold(true);
        bold->setFont(font);
    }
    AnalysisBtn = new QPushButton(tr("Ανάλυση"), this);
    AnalysisBtn->setObjectName(QStringLiteral("AnalysisBtn"));
    connect(AnalysisBtn, &QPushButton::clicked, this, [this] { OpenBarcodeAnalysis(); });
    grid->addWidget(remainLabel, line, 0);
    grid->addWidget(remain, line, 1);
    grid->addWidget(AnalysisBtn, line, 2);
    // Index 3 is button 4, the stock list. The old value of line is used for the cell, and the
    // increment moves on to the next row.
    grid->addWidget(WhouseBtns.at(3), line++, 3);

    grid->addWidget(label(tr("Αγορά")), line, 1);
    grid->addWidget(label(tr("Πώληση")), line++, 2);
    grid->addWidget(label(tr("Μέση Τιμή")), line, 0);
    grid->addWidget(NewEdit(m_finSource, "IT_ABUYPRICE"), line, 1);
    grid->addWidget(NewEdit(m_finSource, "IT_ASALEPRICE"), line, 2);
    grid->addWidget(WhouseBtns.at(4), line++, 3);
    QLabel *lastPrice = label(tr("Τελευταία Τιμή"));
    QLabel *lastDate = label(tr("Τελευταία Κίνηση"));
    // A QLabel has no clicked signal, so the page watches both labels through its own eventFilter,
    // which opens the last purchases.
    for (QLabel *clickable : {lastPrice, lastDate}) {
        clickable->setProperty(ClickActionProperty, true);
        clickable->setCursor(Qt::PointingHandCursor);
        clickable->installEventFilter(this);
    }
    // eventFilter recognises the two labels by these pointers; a further clickable label needs its
    // own comparison there.
    m_lastPriceLabel = lastPrice;
    m_lastDateLabel = lastDate;
    LastPriceBtn = dots(QStringLiteral("LastPriceBtn"));
    connect(LastPriceBtn, &QPushButton::clicked, this, [this] { OpenLastPurchases(); });
    grid->addWidget(lastPrice, line, 0);
    grid->addWidget(NewEdit(m_fin2Source, "IT_LBUYPRICE"), line, 1);
    grid->addWidget(NewEdit(m_fin2Source, "IT_LSALEPRICE"), line, 2);
    BrRemainBtn = new QPushButton(tr("Α/Χ Καταστημάτων"), this);
    BrRemainBtn->setObjectName(QStringLiteral("BrRemainBtn"));
    BrRemainBtn->setToolTip(tr("Σύνολα Α/Χ Καταστημάτων"));
    connect(BrRemainBtn, &QPushButton::clicked, this, [this] { OpenBranchStock(); });
    grid->addWidget(LastPriceBtn, line++, 3);
    grid->addWidget(lastDate, line, 0);
    grid->addWidget(NewEdit(m_fin2Source, "IT_LBUYDATE"), line, 1);
    grid->addWidget(NewEdit(m_fin2Source, "IT_LSALEDATE"), line++, 2);

    grid->addWidget(label(tr("Εισαγωγές χωρίς Αξία")), line, 1);
    grid->addWidget(label(tr("Ανοικτά Δ.Αποστολής")), line++, 2);
    grid->addWidget(label(tr("Χωρίς Αξία")), line, 0);
    grid->addWidget(NewEdit(m_finSource, "IT_NVINQUANT"), line, 1);
    grid->addWidget(NewEdit(m_finSource, "IT_NVOUTQUANT"), line, 2);
    grid->addWidget(WhouseBtns.at(5), line++, 3);

    // Plain edits, not data-bound ones, because no field of the bound views holds these totals:
    // LoadFigures computes them and writes the text, and CloseViews clears it.
    EdRemainValue = new QLineEdit(this);
    EdRemainValue->setObjectName(QStringLiteral("EdRemainValue"));
    EdRemainValue2 = new QLineEdit(this);
    EdRemainValue2->setObjectName(QStringLiteral("EdRemainValue2"));
    for (QLineEdit *edit : {EdRemainValue, EdRemainValue2}) {
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
    }
    grid->addWidget(label(tr("Kόστος/Αξία Υπολοίπου")), line, 0);
    grid->addWidget(EdRemainValue, line, 1);
    grid->addWidget(EdRemainValue2, line, 2);
    grid->addWidget(WhouseBtns.at(6), line++, 3);

    grid->addWidget(label(tr("Ημ/νία Καταχώρησης")), line, 0);
    grid->addWidget(NewEdit(m_itemSource, "IT_INSDATE"), line, 1);
    // The branches' stock sits in the free cell beside the dates, so no column is added for it alone.
    grid->addWidget(BrRemainBtn, line++, 2);
    grid->addWidget(label(tr("Τελευταία Μεταβολή")), line, 0);
    grid->addWidget(NewEdit(m_itemSource, "REC_DATE"), line++, 1);

    PriceListBtn = dots(QStringLiteral("PriceListBtn"));
    connect(PriceListBtn, &QPushButton::clicked, this, [this] { OpenSupplierPriceList(); });
    grid->addWidget(label(tr("Τιμοκατάλογος Προμηθευτή")), line, 0);
    // A single edit over a view that may hold several rows. It shows the current one, which after
    // opening is the first, and the view's descending order makes that the row updated last.
    grid->addWidget(NewEdit(m_priceListSource, "PL_NAME"), line, 1, 1, 2);
    grid->addWidget(PriceListBtn, line++, 3);
    OfferBtn = dots(QStringLiteral("OfferBtn"));
    connect(OfferBtn, &QPushButton::clicked, this, [this] { OpenSupplierOffers(); });
    grid->addWidget(label(tr("Προσφορές Προμηθευτή")), line, 0);
    grid->addWidget(NewEdit(m_offerSource, "ACC_NAME"), line, 1, 1, 2);
    grid->addWidget(OfferBtn, line++, 3);
    // After the last increment line is the first unused row. It takes the spare height and column
    // 4 the spare width, which keeps the figures together at the top left.
    grid->setRowStretch(line, 1);
    grid->setColumnStretch(4, 1);
}

// Runs in the constructor and again on each PageShown, so number formats changed in the settings
// reach the page the next time it is shown.
void TItemFinancialPage::ApplyFormats()
{
    const TAppSettings &settings = AppSettings();
    SetFinFormats(*ItemFinFDS);
    SetFinFormats(*WhouseFDS);
    for (const char *name : {"REMAINVALUE", "REMAINVALUE2"})
        WhouseFDS->FieldByName(QLatin1String(name)).SetDisplayFormat(settings.PriceFormat);
    for (const char *name : {"IT_LBUYPRICE", "IT_LSALEPRICE"})
        ItemFin2FDS->FieldByName(QLatin1String(name)).SetDisplayFormat(settings.CostFormat);
    for (const char *name : {"PLD_BUYPRICE", "PLD_SALEPRICE", "PLD_DISCV"})
        PriceListFDS->FieldByName(QLatin1String(name)).SetDisplayFormat(settings.PriceFormat);
    OfferFDS->FieldByName(QStringLiteral("DSC_DISCV")).SetDisplayFormat(settings.PriceFormat);
    // The percent sign and the blank are added to the format, not to the value: a DiscFormat of
    // 0.00 becomes "0.00% ". The stored discount stays a plain number.
    const QString discount = settings.DiscFormat + QStringLiteral("% ");
    PriceListFDS->FieldByName(QStringLiteral("PLD_DISCP")).SetDisplayFormat(discount);
    OfferFDS->FieldByName(QStringLiteral("DSC_DISCP")).SetDisplayFormat(discount);
    BarcodeRemainFDS->FieldByName(QStringLiteral("IT_REMAIN")).SetDisplayFormat(settings.QuantFormat);
}

// Reads the cost from the item dataset itself, not from a view of this page; it is 0 without an
// item or an item row.
double TItemFinancialPage::SuggestedCost() const
{
    const TFIBDataSet *item = Context().Item;
    return item ? FloatOf(*item, "IT_SUGGCOST") : 0.0;
}

// Brings the page back to its unloaded state. The totals and m_warehouseButton are reset with the
// views, so RemainValue() cannot report the previous item and WarehouseRowGrey answers false until
// a warehouse list is loaded again.
void TItemFinancialPage::CloseViews()
{
    for (TFIBDataSet *view : {ItemFinFDS, ItemFin2FDS, PriceListFDS, OfferFDS, WhouseFDS, BarcodeRemainFDS})
        view->Close();
    m_remainValue = 0;
    m_remainValue2 = 0;
    m_warehouseButton = 0;
    EdRemainValue->clear();
    EdRemainValue2->clear();
}

// Drops the figures without loading new ones, so moving from item to item runs none of this page's
// queries. The next PageShown or OpenWarehouseAnalysis loads them.
void TItemFinancialPage::ItemChanged()
{
    CloseViews();
}

void TItemFinancialPage::PageShown()
{
    // A named object, so the cursor guard lasts until the function returns and covers the queries;
    // an unnamed temporary would end on this line.
    const TCursorGuard hourglass;
    // Closing comes first so that an item without an id leaves the page blank instead of showing
    // the figures loaded before.
    CloseViews();
    ApplyFormats();
    LoadFigures();
}

// Expects the views to be closed, as PageShown leaves them. Opens both figure views, then works
// out the stock's cost and sale value from them.
void TItemFinancialPage::LoadFigures()
{
    const QVariant itemId = ItemId();
    // A record without an id has nothing to look up: the views stay closed, both totals remain 0
    // and their edits stay empty.
    if (itemId.isNull())
        return;
    for (TFIBDataSet *view : {ItemFin2FDS, ItemFinFDS}) {
        view->ParamByName(QStringLiteral("IT_ID")).SetValue(itemId);
        view->ParamByName(QStringLiteral("FY_ID")).SetValue(FiscalYearId());
        view->Open();
    }
    // The same calculation as for a warehouse row, but with the averages and stock from
    // ItemFinFDS. As each warehouse row uses its own averages, the rows of the list need not add
    // up to these two totals.
    TItemPriceFigures figures;
    figures.AvgBuyPrice = FloatOf(*ItemFinFDS, "IT_ABUYPRICE");
    figures.AvgSalePrice = FloatOf(*ItemFinFDS, "IT_ASALEPRICE");
    figures.LastBuyPrice = FloatOf(*ItemFin2FDS, "IT_LBUYPRICE");
    figures.LastSalePrice = FloatOf(*ItemFin2FDS, "IT_LSALEPRICE");
    figures.SuggCost = SuggestedCost();
    const double stock = FloatOf(*ItemFinFDS, "IT_REMAIN");
    const int costMode = AppSettings().CostMode;
    m_remainValue = RemainCostValue(stock, costMode, figures);
    m_remainValue2 = RemainSaleValue(stock, costMode, figures);
    // Only the text is formatted; m_remainValue and m_remainValue2 keep the unrounded results that
    // RemainValue() and RemainValue2() return.
    EdRemainValue->setText(FormatFloat(AppSettings().PriceFormat, m_remainValue));
    EdRemainValue2->setText(FormatFloat(AppSettings().PriceFormat, m_remainValue2));
    LoadSupplierRows();
}

// Runs both supplier queries for the current barcode. Called with the figures and again before
// either supplier list opens, so it must cope with views that are already open.
void TItemFinancialPage::LoadSupplierRows()
{
    const QString barcode = CurrentBarcode();
    // The program's working date decides which rows are valid, not the computer's clock.
    const QDate today = GetWorkingDate().date();
    for (TFIBDataSet *view : {PriceListFDS, OfferFDS}) {
        // An open view would keep the rows of the old parameters, so it is closed before the new
        // ones are set.
        view->Close();
        view->ParamByName(QStringLiteral("IT_BARCODE")).SetValue(barcode);
        // Both ends of a period count: with TODAY at 31 March, a list dated 1 to 31 March is still
        // found. An offer starting on 1 April is found as well, because the offer query also
        // accepts later start dates; a price list starting that day is not.
        view->ParamByName(QStringLiteral("TODAY")).SetValue(today);
        view->Open();
    }
}

// Loads the warehouse view for the item and shows it with the columns of the given button. The
// result is true once the list has been shown, whatever it contained.
bool TItemFinancialPage::OpenWarehouseAnalysis(int button)
{
    const QVariant itemId = ItemId();
    if (itemId.isNull() || button < 1 || button > 7)
        return false;
    // A closed ItemFin2FDS means the figures are not loaded, and the calculated columns need its
    // last prices. This has to come before WhouseFDS opens, since PageShown closes all the views
    // and resets m_warehouseButton.
    if (!ItemFin2FDS->Active())
        PageShown();
    WhouseFDS->Close();
    WhouseFDS->ParamByName(QStringLiteral("IT_ID")).SetValue(itemId);
    WhouseFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(FiscalYearId());
    WhouseFDS->Open();
    // Set after a possible PageShown, which would put it back to 0, and before ShowList, whose
    // grey rule reads it while painting.
    m_warehouseButton = button;
    QList<TDataSetModel::TColumn> columns{{QStringLiteral("BR_CODE"), tr("Κωδ.Κατ/τος"), 80, true},
                                          {QStringLiteral("BR_DESC"), tr("Κατάστημα"), 160, true},
                                          {QStringLiteral("WH_CODE"), tr("Α/Χ"), 60, true},
                                          {QStringLiteral("WH_DESC"), tr("Αποθ. Χώρος"), 140, true}};
    // Adds the button's own figures after the four fixed columns. Button 7 takes entry 6, so its
    // list ends with the stock, its cost and its value, seven columns in all.
    for (const TWarehouseFigure &figure : WarehouseFigures().at(static_cast<size_t>(button - 1)))
        columns.append({QLatin1String(figure.Field), tr(figure.Title), 90, true});
    ShowList(tr("Ανάλυση ανά Αποθηκευτικό Χώρο"), WhouseFDS, columns,
        [this](int row) { return WarehouseRowGrey(row); });
    return true;
}

// Tests the deciding figures of the list last loaded and stops at the first that is not 0. With
// button 1, quantity 0 and value 12.5 leave the row normal, while 0 and 0 turn it grey. With
// button 7 a stock of 0 is enough, whatever the two value columns show.
bool TItemFinancialPage::WarehouseRowGrey(int row) const
{
    // Answers false, so normal drawing, when no list is loaded or the row lies outside it; the
    // range check keeps ValueAt from being asked for a record that is not there.
    if (m_warehouseButton < 1 || !WhouseFDS->Active() || row < 0 || row >= WhouseFDS->RecordCount())
        return false;
    for (const TWarehouseFigure &figure : WarehouseFigures().at(static_cast<size_t>(m_warehouseButton - 1))) {
        if (figure.DecidesGrey
            && WhouseFDS->ValueAt(row, WhouseFDS->FieldByName(QLatin1String(figure.Field))).toDouble() != 0)
            return false;
    }
    return true;
}

// Shows the stock per barcode. Unlike the supplier lists, it opens even when the query returns no
// rows.
bool TItemFinancialPage::OpenBarcodeAnalysis()
{
    const QVariant itemId = ItemId();
    if (itemId.isNull())
        return false;
    BarcodeRemainFDS->Close();
    BarcodeRemainFDS->ParamByName(QStringLiteral("IT_ID")).SetValue(itemId);
    BarcodeRemainFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(FiscalYearId());
    BarcodeRemainFDS->Open();
    ShowList(tr("Ανάλυση Υπολοίπου ανά Barcode"), BarcodeRemainFDS,
        {{QStringLiteral("IT_BARCODE"), tr("Barcode"), 120, true},
         {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 220, true},
         {QStringLiteral("IT_REMAIN"), tr("Υπόλοιπο"), 90, true}});
    return true;
}

// Reached from the "..." button and from a click on either label. The form lives on the stack and
// is filled from the item source before it runs, so it is gone when this returns.
bool TItemFinancialPage::OpenLastPurchases()
{
    if (ItemId().isNull())
        return false;
    TPurchaceLastPriceForm form(this);
    form.Fill(m_itemSource);
    form.exec();
    return true;
}

// Works on the current row of the item's price dataset and not on the item id, so moving to
// another barcode row changes what the dialog is given.
bool TItemFinancialPage::OpenBranchStock()
{
    TFIBDataSet *prices = Context().Prices;
    // BranchStockDialog() returns a callable that may be unset, so it is tested before the call
    // further down. The dataset must be open and have a row before IP_ID can be read.
    if (!BranchStockDialog() || !prices || !prices->Active() || prices->IsEmpty())
        return false;
    const QVariant priceRow = prices->FieldByName(QStringLiteral("IP_ID")).Value();
    // A barcode row without an id would otherwise turn into 0 through toInt() and be passed on as
    // if it were a real key.
    if (priceRow.isNull())
        return false;
    BranchStockDialog()(this, priceRow.toInt(), FiscalYearId());
    return true;
}

bool TItemFinancialPage::OpenSupplierPriceList()
{
    return ShowSupplierRows(tr("Τιμοκατάλογος Προμηθευτή"), PriceListFDS,
        {{QStringLiteral("PL_CODE"), tr("Κωδικός"), 80, true},
         {QStringLiteral("PL_NAME"), tr("Τιμοκατάλογος"), 160, true},
         {QStringLiteral("PL_DATE1"), tr("Από"), 75, true},
         {QStringLiteral("PL_DATE2"), tr("Έως"), 75, true},
         {QStringLiteral("ACC_NAME"), tr("Προμηθευτής"), 160, true},
         {QStringLiteral("PLD_BUYPRICE"), tr("Τιμή Αγοράς"), 80, true},
         {QStringLiteral("PLD_SALEPRICE"), tr("Τιμή Πώλησης"), 80, true},
         {QStringLiteral("PLD_DISCP"), tr("Έκπτ. %"), 70, true},
         {QStringLiteral("PLD_DISCV"), tr("Έκπτωση"), 70, true},
         {QStringLiteral("PLD_UPDDATE"), tr("Ενημέρωση"), 75, true}});
}

bool TItemFinancialPage::OpenSupplierOffers()
{
    return ShowSupplierRows(tr("Προσφορές Προμηθευτή"), OfferFDS,
        {{QStringLiteral("ACC_NAME"), tr("Προμηθευτής"), 160, true},
         {QStringLiteral("DSC_DATE1"), tr("Από"), 75, true},
         {QStringLiteral("DSC_DATE2"), tr("Έως"), 75, true},
         {QStringLiteral("DSC_DISCP"), tr("Έκπτ. %"), 70, true},
         {QStringLiteral("DSC_DISCV"), tr("Έκπτωση"), 70, true},
         {QStringLiteral("DSC_COMMENT"), tr("Σχόλια"), 200, true},
         {QStringLiteral("DSC_UPDDATE"), tr("Ενημέρωση"), 75, true}});
}

// Common path of the price list and the offers. It reloads first, because the barcode or the
// working date may have changed since the page was shown; the reload also refreshes the two
// supplier edits on the page.
bool TItemFinancialPage::ShowSupplierRows(
    const QString &title, TFIBDataSet *rows, const QList<TDataSetModel::TColumn> &columns)
{
    if (ItemId().isNull())
        return false;
    LoadSupplierRows();
    // Tested after the reload, so the answer holds for the barcode in use now; with no rows, no
    // list opens and the caller gets false.
    if (rows->IsEmpty())
        return false;
    ShowList(title, rows, columns);
    return true;
}

// Runs a list form over a view of the page. The form is local and the view stays open afterwards,
// until the next reload or CloseViews.
void TItemFinancialPage::ShowList(const QString &title, TDataSet *dataSet,
    const QList<TDataSetModel::TColumn> &columns, std::function<bool(int)> grey)
{
    T_ListForm list(this);
    list.setWindowTitle(title);
    list.SrcList->SetDataSet(dataSet);
    list.GrdList->SetColumns(columns);
    // Without a grey rule the grid keeps its own delegate, as in the barcode and supplier lists.
    if (grey) {
        // The new delegate receives the grid's existing one to build on. The rule is copied into
        // the lambda and gets the grid's row number, so it relies on grid row n showing record n
        // of the dataset.
        list.GrdList->setItemDelegate(new TMarkedCellDelegate(list.GrdList->itemDelegate(),
            [grey](const QModelIndex &index) { return grey(index.row()); }, QColor(0x80, 0x80, 0x80), list.GrdList));
    }
    list.exec();
}

// Turns a mouse release on either label into the last-purchases form. Returning true ends the
// handling of that event; everything else goes on to the base class.
bool TItemFinancialPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_lastPriceLabel || watched == m_lastDateLabel)) {
        OpenLastPurchases();
        return true;
    }
    return TItemSidePage::eventFilter(watched, event);
}

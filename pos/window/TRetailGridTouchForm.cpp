/*
 * Extends the grid sales window with touch keys in three areas (keypad, control page, item menu),
 * an add-on screen and an orders list. A key click finds its row in m_keys and queues that row's
 * command; requests come back through GridRequest, which handles some itself and passes most on to
 * the base form. m_menus holds the page and menu shown, and a change of either rebuilds only its
 * own area. Sizes derive from m_scaleX and m_scaleY, so TakeWindowFactors has to run before areas
 * are sized or keys built. m_addOnLine ties the add-on screen to one engine line, -1 meaning none.
 */
#include "TRetailGridTouchForm.h"

#include "RetailDialogs.h"
#include "TRetailAddOnScreen.h"
#include "TRetailDBRequests.h"
#include "TRetailGridRules.h"
#include "TRetailLineData.h"
#include "TRetailOrdersPanel.h"
#include <pos/services/TRetailReceiptStore.h>

#include <pos/engine/T_Retail.h>
#include <pos/setup/TouchKeyButton.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/ColorNumber.h>
#include <framework/recordforms/FDBGrid.h>

#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>
#include <utility>

#include <algorithm>

using R = RetailRequest;

// The dark rounded background the keys of an area stand on.
class TTouchKeyShape final : public QWidget
{
public:
    // The corner is a percentage of the shorter side, not a number of pixels, so the shape keeps
    // its look when the window is scaled.
    TTouchKeyShape(int cornerPercent, QWidget *parent)
        : QWidget(parent), m_corner(cornerPercent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel on each side keeps the smoothed edge inside the widget. A shape of 251 by
        // 251 pixels thus paints 250 by 250, and 8 percent gives a radius of 20.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = std::min(area.width(), area.height()) * m_corner / 100.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorFromNumber(ShapeColor));
        painter.drawRoundedRect(area, radius, radius);
    }

private:
    static constexpr int ShapeColor = 4210752;
    int m_corner;
};

namespace {

// Shows every event of the watched widget to a callback (the widget's resizes,
// its focus).
class TEventWatcher final : public QObject
{
public:
    // The watched widget becomes the parent and deletes the watcher with itself, which is why
    // callers create one without keeping the pointer.
    TEventWatcher(QWidget *watched, std::function<void(QEvent *)> seen)
        : QObject(watched), m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Runs before the widget handles the event itself; the false below lets the event go on to
        // it.
        m_seen(event);
        return false;
    }

private:
    std::function<void(QEvent *)> m_seen;
};

// A focus change inside the window, not one a dialog or another window caused.
bool FocusLeftInside(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    // The cast is valid only because the type was checked above.
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Origins of the first cell in each area.
constexpr int OriginAB = 6;
constexpr int OriginC = 4;
constexpr int DisplayForeground = 4227072;
constexpr int DisplayBackground = 14745568;
// The item menu while the add-on screen holds the item column.
constexpr qint32 NoItemMenu = -9999;

QString DisplayStyle()
{
    return QStringLiteral("color:%1; background:%2;")
        .arg(ColorFromNumber(DisplayForeground).name(), ColorFromNumber(DisplayBackground).name());
}

// Answers 0 without the database module and when the query yields no value.
qint32 DefaultMenuOfStation()
{
    if (!DataMod)
        return 0;
    const QVariant menu = fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT RC_MENU FROM RETAILCLIENT"));
    return menu.isValid() ? menu.toInt() : 0;
}

} // namespace

// Builds the panels from the outside in, then places them, connects the orders list and fills the
// keys last. The scale is taken before any of this because sizing the areas and building the keys
// depend on it.
TRetailGridTouchForm::TRetailGridTouchForm(QWidget *parent)
    : TRetailGridForm(parent)
{
    setObjectName(QStringLiteral("TRetailGridTouchForm"));
    // The database layer sizes its list choosers for the touch window.
    SetTouchWindow(true);
    // The hook is optional; without it UserFontSetting keeps the value it already has.
    if (RetailServiceHooks().UserFontSetting)
        UserFontSetting = RetailServiceHooks().UserFontSetting();
    TakeWindowFactors();

    m_groupKey = new QGroupBox(tr(" Πλήκτρα Δεδομένων"), this);
    m_groupKey->setObjectName(QStringLiteral("GroupKey"));
    QFont groupFont(QStringLiteral("Arial"));
    groupFont.setBold(true);
    m_groupKey->setFont(groupFont);
    auto *groupLayout = new QHBoxLayout(m_groupKey);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    groupLayout->setSpacing(4);

    m_panelKeyLeft = new QWidget(m_groupKey);
    m_panelKeyLeft->setObjectName(QStringLiteral("PanelKeyLeft"));
    auto *leftLayout = new QVBoxLayout(m_panelKeyLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    m_panelDisplay = new QWidget(m_panelKeyLeft);
    m_panelDisplay->setObjectName(QStringLiteral("PanelDisplay"));
    m_panelDisplay->setStyleSheet(DisplayStyle());
    m_panelDisplay->setAutoFillBackground(true);
    auto *displayLayout = new QVBoxLayout(m_panelDisplay);
    displayLayout->setContentsMargins(4, 0, 4, 0);
    displayLayout->setSpacing(0);
    QFont displayFont(QStringLiteral("Courier New"));
    displayFont.setPixelSize(20);
    displayFont.setBold(true);
    m_dispL1 = new QLabel(m_panelDisplay);
    m_dispL2 = new QLabel(m_panelDisplay);
    m_dispL1->setObjectName(QStringLiteral("DispL1"));
    m_dispL2->setObjectName(QStringLiteral("DispL2"));
    for (QLabel *line : {m_dispL1, m_dispL2}) {
        line->setFont(displayFont);
        line->setStyleSheet(DisplayStyle());
        displayLayout->addWidget(line);
    }
    leftLayout->addWidget(m_panelDisplay, 1);
    m_shapeA = new TTouchKeyShape(8, m_panelKeyLeft);
    m_shapeA->setObjectName(QStringLiteral("PanelKeyA"));
    leftLayout->addWidget(m_shapeA, 0);
    groupLayout->addWidget(m_panelKeyLeft, 0);
    m_shapeB = new TTouchKeyShape(8, m_groupKey);
    m_shapeB->setObjectName(QStringLiteral("PanelKeyB"));
    groupLayout->addWidget(m_shapeB, 1);

    m_panelRight = new QWidget(this);
    m_panelRight->setObjectName(QStringLiteral("PanelRight"));
    auto *rightLayout = new QVBoxLayout(m_panelRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollBoxItem = new QScrollArea(m_panelRight);
    m_scrollBoxItem->setObjectName(QStringLiteral("ScrollBoxItem"));
    m_scrollBoxItem->setFrameShape(QFrame::NoFrame);
    // A touched key keeps the focus where it is (the orders list while an order is looked at).
    m_scrollBoxItem->setFocusPolicy(Qt::NoFocus);
    m_scrollBoxItem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBoxItem->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The shape fills the view while it is small enough; the minimum size that BuildArea and
    // ShowAddOnScreen give it makes the area scroll once the content is taller.
    m_scrollBoxItem->setWidgetResizable(true);
    m_shapeC = new TTouchKeyShape(3, m_scrollBoxItem);
    m_shapeC->setObjectName(QStringLiteral("ShapeC"));
    m_scrollBoxItem->setWidget(m_shapeC);
    rightLayout->addWidget(m_scrollBoxItem);

    m_orderArea = new QWidget(this);
    m_orderArea->setObjectName(QStringLiteral("OrderArea"));
    // No taller than the orders list it shows: nothing while the list is hidden.
    m_orderArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *orderLayout = new QVBoxLayout(m_orderArea);
    orderLayout->setContentsMargins(0, 0, 0, 0);
    // Without the database module there is no orders list and m_orders is not set, so its uses
    // elsewhere test the pointer first.
    if (DataMod) {
        m_orders = new TRetailOrdersPanel(Transaction(), DataMod->IBase, m_orderArea);
        m_orders->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // The orders list takes a third of the sales panel's height.
        new TEventWatcher(PanelSales, [this](QEvent *event) {
            if (event->type() == QEvent::Resize)
                m_orders->GridOrder->setFixedHeight(std::max(0, PanelSales->height() / 3));
        });
        orderLayout->addWidget(m_orders);
    }

    // Moves the panels created above into the base form's layouts, so they must all exist by now.
    PlaceTouchPanels();
    // The payment grid beside the payment totals is narrow: its titles take two lines.
    QHeaderView *paymentTitles = GridPayments()->horizontalHeader();
    paymentTitles->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Room for two lines of text and a margin: a line spacing of 15 gives 38 pixels.
    paymentTitles->setMinimumHeight(2 * paymentTitles->fontMetrics().lineSpacing() + 8);

    // The lines of an order or a found receipt, shown in the sales grid's place.
    m_orderLineMDS = new QStandardItemModel(this);
    m_orderLineMDS->setObjectName(QStringLiteral("OrderLineMDS"));
    m_orderLinesView = new QTableView(PanelSales);
    m_orderLinesView->setObjectName(QStringLiteral("OrderLinesView"));
    m_orderLinesView->setModel(m_orderLineMDS);
    m_orderLinesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_orderLinesView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_orderLinesView->setFocusPolicy(Qt::NoFocus);
    m_orderLinesView->verticalHeader()->hide();
    m_orderLinesView->hide();
    if (auto *sales = qobject_cast<QBoxLayout *>(PanelSales->layout())) {
        // The view goes directly behind the sales grid so that one can take the other's place; if
        // the grid is not in this layout, the view becomes its first entry.
        const int index = sales->indexOf(GridSales());
        sales->insertWidget(index >= 0 ? index + 1 : 0, m_orderLinesView, 1);
    }
    if (m_orders) {
        connect(m_orders, &TRetailOrdersPanel::OrderEntered, this, &TRetailGridTouchForm::EnterOrderView);
        connect(m_orders, &TRetailOrdersPanel::CurrentOrderChanged, this, &TRetailGridTouchForm::ShowCurrentOrder);
        // Leaving the orders list closes only the view of an order. A found receipt stays until
        // the header loses the focus or a request ends the view.
        connect(m_orders, &TRetailOrdersPanel::OrderLeft, this, [this] {
            if (m_orderView == TOrderView::Order)
                LeaveOrderView();
        });
    }
    // A found receipt is looked at while the header has the focus.
    PanelHeader2->setFocusPolicy(Qt::ClickFocus);
    new TEventWatcher(PanelHeader2, [this](QEvent *event) {
        if (m_orderView == TOrderView::FoundReceipt && FocusLeftInside(event))
            LeaveOrderView();
    });

    m_menus = TTouchMenuState(DefaultMenuOfStation());
    // Must come after the menu state is set, since the control page and the item menu to lay out
    // are read from it.
    BuildTouchKeys(AllParts);
}

TRetailGridTouchForm::~TRetailGridTouchForm()
{
    // Without a series the orders are never polled again, whatever the engine
    // asks while the device disconnects.
    if (m_orders)
        m_orders->SetSeries(-1);
    StopTimers();
}

// Answers true only when a usable factor has changed, so callers can skip a rebuild. A width of
// 1024 gives 1. At 800 the smaller of 0.781 and 738 / 962 applies, about 0.767; at 2048 it is 2,
// because the other bound is then larger.
bool TRetailGridTouchForm::TakeWindowFactors()
{
    // Side by side the keypad and control keys (9 cells of 60 and 42 more) and
    // the item column (4 cells of 100, its scroll bar of 22 and 10 more) take
    // 962 scaled pixels and 54 fixed ones, with 8 left for the rounding of the
    // cells: a window narrower than its design narrows the keys with it.
    const double x = std::min(width() / 1024.0, (width() - 62) / 962.0);
    const double y = height() / 768.0;
    // Comparing the doubles exactly is enough: the same window size gives the same factors again.
    if (x <= 0 || y <= 0 || (x == m_scaleX && y == m_scaleY))
        return false;
    m_scaleX = x;
    m_scaleY = y;
    return true;
}

void TRetailGridTouchForm::resizeEvent(QResizeEvent *event)
{
    TRetailGridForm::resizeEvent(event);
    // A resize can arrive before the key group exists, and the factors are then left alone. With
    // unchanged factors the present keys are kept.
    if (!m_groupKey || !TakeWindowFactors())
        return;
    SizeAreas();
    BuildArea(TTouchArea::Keypad);
    BuildArea(TTouchArea::Control);
    // The add-on selection keeps the item column until it is left.
    if (m_menus.Menu() != NoItemMenu)
        BuildArea(TTouchArea::Items);
}

void TRetailGridTouchForm::FitSalesColumns()
{
    // The base form sets its widths first; the squeeze below then takes back what is too much. The
    // order of the list is the order in which columns give way, so the description shrinks before
    // the barcode.
    TRetailGridForm::FitSalesColumns();
    // Each column that gives width keeps room for a text of this length; the
    // amounts, which give last, for their own title too.
    SqueezeColumnsUpTo(GridSales(), QStringLiteral("IS_VALUE"),
        { { "IT_DESC2", QString(14, u'Ε'), true }, { "IT_BARCODE", QString(13, u'0'), true },
            { "aa", QStringLiteral("000"), true }, { "IS_QUANT2", QStringLiteral("0,000"), true },
            { "IS_QUANT", QStringLiteral("000,000"), true }, { "IP_PRICE", QStringLiteral("0.000,00"), true },
            { "IS_VALUE", QStringLiteral("0.000,00"), true } });
}

void TRetailGridTouchForm::FitPaymentColumns()
{
    TRetailGridForm::FitPaymentColumns();
    // The value collected in each row stays in view beside the payment panel's
    // totals: the rate and the pay mode's name give width first; the titles,
    // written on two lines, keep their longest word.
    SqueezeColumnsUpTo(GridPayments(), QStringLiteral("PT_VALUE"),
        { { "CUR_BALANCE", QStringLiteral("0,00"), true }, { "PM_DESC", QString(9, u'Ε'), true },
            { "aa", QStringLiteral("00"), true }, { "PM_CODE", QStringLiteral("00"), true },
            { "PT_CURRVALUE", QStringLiteral("0.000,00"), true }, { "PT_VALUE", QStringLiteral("0.000,00"), true } });
}

// Narrows the listed columns in turn until everything up to lastField fits the view, or until each
// has shrunk to its least room. In that second case part of the last column can stay out of view.
void TRetailGridTouchForm::SqueezeColumnsUpTo(
    TFDBGrid *grid, const QString &lastField, std::initializer_list<TColumnGiver> givers)
{
    // Nothing is done without the last column or while the grid's panel is hidden within this
    // window.
    const int lastColumn = GridFieldColumn(grid, lastField);
    if (lastColumn < 0 || !grid->parentWidget() || !grid->parentWidget()->isVisibleTo(this))
        return;
    // The room the columns have once the lines outgrow the grid and its vertical
    // scroll bar shows, so that a further line does not push the last column out.
    const QScrollBar *bar = grid->verticalScrollBar();
    // A scroll bar already on screen has narrowed the viewport, so adding its width again would
    // count it twice.
    const int barWidth = bar->isVisible() || grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                             ? 0
                             : grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    // Starts as the scroll bar's width minus the view and grows by each visible column. A view of
    // 500, a bar of 17 and columns of 560 leave 77 pixels too many.
    int excess = barWidth - grid->viewport()->width();
    for (int column = 0; column <= lastColumn; ++column) {
        if (!grid->isColumnHidden(column))
            excess += grid->columnWidth(column);
    }
    const QFontMetrics metrics = grid->fontMetrics();
    for (const TColumnGiver &giver : givers) {
        const int column = GridFieldColumn(grid, QLatin1String(giver.Field));
        if (excess <= 0)
            break;
        // Columns beyond the last one were not counted in the excess, and hidden ones take no
        // room, so narrowing either would gain nothing.
        if (column < 0 || column > lastColumn || grid->isColumnHidden(column))
            continue;
        const int room = std::max(metrics.horizontalAdvance(giver.Least),
            giver.KeepsTitle ? TitleRoom(*grid, column) : 0);
        // Ten pixels are left beside the text. With 77 to lose, a column of 200 that needs 120
        // gives 70, and the next giver is asked for the other 7.
        const int give = std::min(excess, grid->columnWidth(column) - room - 10);
        if (give <= 0)
            continue;
        grid->setColumnWidth(column, grid->columnWidth(column) - give);
        excess -= give;
    }
}

// Measures in bold, the wider form, so the room found still suffices when the column becomes the
// current one. With wrapped titles the longest word decides; otherwise the whole title has to fit
// on one line.
int TRetailGridTouchForm::TitleRoom(const TFDBGrid &grid, int column)
{
    const QHeaderView *header = grid.horizontalHeader();
    const QString title = grid.model()->headerData(column, Qt::Horizontal).toString();
    // The current column's title is drawn bold.
    QFont font = header->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    if (!(header->defaultAlignment() & Qt::TextWordWrap))
        return metrics.horizontalAdvance(title);
    int widest = 0;
    for (const QString &word : title.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

void TRetailGridTouchForm::FitKeyGroup()
{
    // The caption and the display lines take what their fonts need: the group
    // grows with them rather than cut the keypad's last row.
    const int designed = 6 * CellSize(TTouchArea::Control).height() + 15 + m_groupKey->fontMetrics().height();
    m_groupKey->setFixedHeight(std::max(designed, m_groupKey->minimumSizeHint().height()));
}

// The size of one grid cell, rounded once here, so that the keys of an area share the same steps
// and line up. At a width factor of 0.767 a keypad cell of 60 becomes 46 pixels wide.
QSize TRetailGridTouchForm::CellSize(TTouchArea area) const
{
    switch (area) {
    case TTouchArea::Keypad: return {RoundHalfEven(60 * m_scaleX), RoundHalfEven(60 * m_scaleY)};
    case TTouchArea::Control: return {RoundHalfEven(60 * m_scaleX), RoundHalfEven(50 * m_scaleY)};
    default: return {RoundHalfEven(100 * m_scaleX), RoundHalfEven(96 * m_scaleY)};
    }
}

// Needs current scale factors. It sets only the containers; existing keys keep their old size
// until their area is built again.
void TRetailGridTouchForm::SizeAreas()
{
    const QSize a = CellSize(TTouchArea::Keypad);
    const QSize b = CellSize(TTouchArea::Control);
    const QSize c = CellSize(TTouchArea::Items);
    // Four cells and 11 pixels for the borders: 251 at scale 1. The keys start at OriginAB and are
    // a pixel smaller than their cells.
    m_shapeA->setFixedSize(4 * a.width() + 11, 4 * a.height() + 11);
    m_panelKeyLeft->setFixedWidth(4 * a.width() + 11);
    m_shapeB->setMinimumSize(5 * b.width() + 2 * OriginAB, 6 * b.height() + 2 * OriginAB);
    FitKeyGroup();
    PanelStatic->setMinimumWidth(4 * a.width() + 5 * b.width() + 42);
    const int barWidth = RoundHalfEven(22 * m_scaleX);
    m_scrollBoxItem->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: %1px; }").arg(barWidth));
    // At scale 1 this is 400 + 8 + 22 + 2 = 432. With the 582 of the left panel and the gap of 2
    // in PlaceTouchPanels the row takes 1016 pixels, which fits a window of 1024.
    m_panelRight->setFixedWidth(4 * c.width() + 2 * OriginC + barWidth + 2);
}

// The parts are bits that can be combined. Reload sizes the areas and reads the keys again, but
// buttons are replaced only for the areas whose own bit is set too.
void TRetailGridTouchForm::BuildTouchKeys(int parts)
{
    if (parts & Reload) {
        SizeAreas();
        // Emptied before the database is tested, so that without one no keys from an earlier load
        // remain.
        m_keys.clear();
        if (DataMod) {
            int dropped = 0;
            m_keys = LoadTouchKeys(Transaction(), GetWorkingDate().date(), &dropped);
            // One message for each picture the loader reported as dropped.
            for (int i = 0; i < dropped; ++i)
                RetailShowMessage(nullptr, tr("Πρόβλημα στην ανάγνωση του εικονιδίου"), QString(), MessageIcon::Error);
        }
    }
    if (parts & PartA)
        BuildArea(TTouchArea::Keypad);
    if (parts & PartB)
        BuildArea(TTouchArea::Control);
    if (parts & PartC)
        BuildArea(TTouchArea::Items);
}

// Returns a copy of the list, but the buttons in it belong to the area: the pointers end with the
// next ClearArea or BuildArea of that area.
QList<TTouchKeyButton *> TRetailGridTouchForm::KeysOf(TTouchArea area) const
{
    switch (area) {
    case TTouchArea::Keypad: return m_keysA;
    case TTouchArea::Control: return m_keysB;
    case TTouchArea::Items: return m_keysC;
    default: return {};
    }
}

void TRetailGridTouchForm::ClearArea(TTouchArea area)
{
    QList<TTouchKeyButton *> &keys = area == TTouchArea::Keypad ? m_keysA : area == TTouchArea::Control ? m_keysB : m_keysC;
    while (!keys.isEmpty()) {
        TTouchKeyButton *key = keys.takeLast();
        // Cut off from the window first, so that nothing the button still emits while it is
        // deleted reaches ButtonClick.
        key->disconnect(this);
        delete key;
    }
}

// Replaces all buttons of one area from m_keys and the current page or menu. The shape stays
// hidden meanwhile, so the half-built state is not painted.
void TRetailGridTouchForm::BuildArea(TTouchArea area)
{
    TTouchKeyShape *shape = area == TTouchArea::Keypad ? m_shapeA : area == TTouchArea::Control ? m_shapeB : m_shapeC;
    shape->hide();
    ClearArea(area);
    // The add-on screen shares the shape with the item keys and has to give way when they return.
    if (area == TTouchArea::Items && m_addOns)
        m_addOns->hide();
    std::vector<TTouchKeyCell> cells;
    switch (area) {
    case TTouchArea::Keypad: cells = LayoutKeypad(m_keys); break;
    case TTouchArea::Control: cells = LayoutControlPage(m_keys, m_menus.Page()); break;
    default: cells = LayoutItemMenu(m_keys, m_menus.Menu()); break;
    }
    QList<TTouchKeyButton *> &keys = area == TTouchArea::Keypad ? m_keysA : area == TTouchArea::Control ? m_keysB : m_keysC;
    int bottom = 0;
    for (const TTouchKeyCell &cell : cells) {
        TTouchKeyButton *key = MakeKey(shape, cell, area);
        keys << key;
        bottom = std::max(bottom, key->geometry().bottom());
    }
    if (area == TTouchArea::Items) {
        const QSize c = CellSize(TTouchArea::Items);
        // QRect::bottom is the last pixel inside the key, hence the extra 1. At scale 1 a key in
        // the second row spans 100 to 194, and the shape becomes at least 199 high.
        m_shapeC->setMinimumSize(4 * c.width() + 2 * OriginC, bottom + OriginC + 1);
    }
    shape->show();
}

// The new key is a child of the area's shape; BuildArea also lists it, so that ClearArea can
// delete it.
TTouchKeyButton *TRetailGridTouchForm::MakeKey(QWidget *parent, const TTouchKeyCell &cell, TTouchArea area)
{
    const QSize size = CellSize(area);
    const int origin = area == TTouchArea::Items ? OriginC : OriginAB;
    auto *key = new TTouchKeyButton(parent);
    key->SetDistinctPress(true);
    key->setText(cell.Key.Desc);
    key->SetKeyColor(cell.Key.Color);
    key->SetFontColor(cell.Key.FontColor);
    QFont font(area == TTouchArea::Control ? QStringLiteral("Arial") : QStringLiteral("Tahoma"));
    font.setBold(true);
    // The font follows the width factor only. Qt refuses point sizes of 0 or less, so at least 1
    // is used.
    font.setPointSize(std::max(1, RoundHalfEven(cell.Key.FontSize * m_scaleX)));
    key->setFont(font);
    if (area == TTouchArea::Control) {
        key->SetArrows(true);
        if (cell.RowSpan == 2 && cell.ColumnSpan == 2)
            key->SetCornerPercent(15);
    } else if (area == TTouchArea::Items) {
        key->SetPictureAbove(true);
        key->SetCornerPercent(15);
        key->SetPicture(TouchIconImage(cell.Key.Icon));
    }
    // One pixel is left free between neighbours: on the keypad at scale 1, column 2 and row 1 give
    // position 126, 66 and a size of 59 by 59.
    key->setGeometry(origin + cell.Column * size.width(), origin + cell.Row * size.height(),
                     cell.ColumnSpan * size.width() - 1, cell.RowSpan * size.height() - 1);
    // Copied for the click handler, because the cell belongs to a list that is gone once BuildArea
    // returns.
    const int tag = cell.Key.No;
    key->setProperty("Tag", tag);
    connect(key, &QAbstractButton::clicked, this, [this, tag] { ButtonClick(tag); });
    key->show();
    return key;
}

void TRetailGridTouchForm::ButtonClick(int tag)
{
    // A free-standing window in its normal state is brought back to the screen's corner with a key
    // press; maximized, full-screen or embedded ones are not moved.
    if (pos() != QPoint(0, 0) && isWindow() && windowState() == Qt::WindowNoState)
        move(0, 0);
    // The tag's range tells where the key belongs: above 200 to the current menu, 31 to 200 to the
    // current control page, up to 30 to level 0. Tag 205 with menu 3 open is looked up as level 3,
    // number 205. A key that is not found does nothing.
    const qint32 level = tag > 200 ? m_menus.Menu() : tag > 30 ? m_menus.Page() : 0;
    if (const TTouchKeyRow *row = FindTouchKey(m_keys, level, tag))
        QueueCommand(row->Data);
}

// Choosing the menu already shown keeps its buttons. While the add-on screen is open the menu is
// NoItemMenu, so a real menu differs from it and is built.
void TRetailGridTouchForm::SelectItemMenu(qint32 menu)
{
    if (menu == m_menus.Menu())
        return;
    m_menus.SelectMenu(menu);
    BuildArea(TTouchArea::Items);
}

void TRetailGridTouchForm::SelectControlPage(qint32 page)
{
    if (page == m_menus.Page())
        return;
    m_menus.SelectPage(page);
    BuildArea(TTouchArea::Control);
}

// Expects m_menus to be changed already and the copy from before the change, so callers take that
// copy first. Only an area whose number differs is rebuilt.
void TRetailGridTouchForm::ApplyMenuState(const TTouchMenuState &before)
{
    if (m_menus.Menu() != before.Menu())
        BuildArea(TTouchArea::Items);
    if (m_menus.Page() != before.Page())
        BuildArea(TTouchArea::Control);
}

void TRetailGridTouchForm::ResetKeys()
{
    const TTouchMenuState before = m_menus;
    m_menus.Reset();
    ApplyMenuState(before);
    // The focus goes back to the sales grid only while its panel is on screen, so a reset during
    // payment does not take it away.
    if (PanelSales->isVisible() && !GridSales()->hasFocus())
        GridSales()->setFocus();
}

// Cases that return answer for themselves. The others do their part and then pass the request to
// the base form, whose answer wins unless it is 0: Menu gives 1 when the base gives 0, and a
// search without an orders list gives -1.
qint32 TRetailGridTouchForm::GridRequest(const QString &text, RetailRequest code)
{
    qint32 own = 0;
    switch (code) {
    case R::StatePushed:
    case R::StatePopped:
        // This window opens no price-check window.
        return 1;
    case R::Function:
        // The special-functions list is not offered here.
        return 0;
    case R::Cancel:
        LeaveOrderView();
        ResetKeys();
        break;
    case R::ReceiptRefreshed:
        ResetKeys();
        break;
    case R::ClearReceiptViews:
        LeaveOrderView();
        m_addOnLine = -1;
        // An order or a receipt issued again belongs to its own sale only.
        m_rememberedOrder = {};
        Store().TransferRcId = 0;
        ResetKeys();
        // The base form gets a Cancel here and, after the break, the original request as well.
        TRetailGridForm::GridRequest(text, R::Cancel);
        break;
    case R::TransformOrder:
        own = TakeOverOrder();
        break;
    case R::ConvertOrder:
        own = ConvertOrder();
        break;
    case R::TransformReceipt:
        own = IssueReceiptAgain();
        break;
    case R::LineCommitted: {
        // The base form handles the committed line first; the sold quantities of an order are
        // converted only afterwards.
        const qint32 lower = TRetailGridForm::GridRequest(text, code);
        if (Engine().Session.ConvertsOrder())
            ConvertSoldQuantities();
        return lower;
    }
    case R::SaveReceipt:
        return SaveReceiptAndSettleOrder(text);
    case R::EnterHook:
        return WriteAddOns(text);
    case R::Menu: {
        const TTouchMenuState before = m_menus;
        m_menus.MenuCommand(Engine().TypedKeys());
        ApplyMenuState(before);
        // The typed number was the command's: it leaves the cell it was typed in.
        DropTypedCell();
        KeyEscape();
        own = 1;
        break;
    }
    case R::Control: {
        const TTouchMenuState before = m_menus;
        m_menus.ControlCommand(Engine().TypedKeys());
        ApplyMenuState(before);
        // The typed number was the command's: it leaves the cell it was typed in.
        DropTypedCell();
        KeyEscape();
        own = 1;
        break;
    }
    case R::StatusPanels: {
        // The orders poll starts once the station's set-up is shown.
        const qint32 lower = TRetailGridForm::GridRequest(text, code);
        if (lower == 1 && m_orders) {
            m_orders->SetSeries(Station().SecondSeriesId);
            m_orders->SetPolling(true);
        }
        return lower;
    }
    case R::SearchOrder:
        own = m_orders ? m_orders->Search(text) : -1;
        break;
    case R::DeleteOrder:
        // Only while the orders list has the focus.
        if (m_orders && m_orders->GridOrder->hasFocus()) {
            m_orders->DeleteCurrent();
            own = 1;
        }
        break;
    case R::AddOns:
        own = ShowAddOnScreen();
        break;
    case R::Back: {
        const TTouchMenuState before = m_menus;
        m_menus.Back();
        ApplyMenuState(before);
        own = 1;
        break;
    }
    default:
        break;
    }
    const qint32 lower = TRetailGridForm::GridRequest(text, code);
    return lower != 0 ? lower : own;
}

void TRetailGridTouchForm::ShowDisplayLine(qint32 n, const QString &text)
{
    TRetailGridForm::ShowDisplayLine(n, text);
    QLabel *line = n == 1 ? m_dispL1 : m_dispL2;
    // Only the last 20 characters are shown: a text of 24 loses its first four. Any n other than 1
    // goes to the second line.
    line->setText(text.right(20));
}

// The sizes come from the heights of the window and the key group, adjusted by UserFontSetting.
void TRetailGridTouchForm::ApplyTouchFonts()
{
    const TTouchFontSize size = TouchFontSize(height(), m_groupKey->height());
    m_salesFontSize = TouchPanelFontSize(size, UserFontSetting);
    SetConfiguredFontSize(m_salesFontSize);
}

// Replaces the item keys with the add-ons of the line under the cursor and makes it the screen's
// line in m_addOnLine. Answers 0 only without the database module; a row with no engine line is
// shown too, with m_addOnLine at -1.
qint32 TRetailGridTouchForm::ShowAddOnScreen()
{
    if (!DataMod)
        return 0;
    if (!m_addOns) {
        // Created on first use and kept; its records are read only this once.
        m_addOns = new TRetailAddOnScreen(m_shapeC);
        m_addOns->SetRecords(LoadAddOnRecords(Transaction()));
    }
    m_addOns->SetScale(m_scaleX, m_scaleY, width());
    // No item menu is shown now: the next menu chosen builds the item keys again.
    ClearArea(TTouchArea::Items);
    m_menus.SelectMenu(NoItemMenu);
    // The line under the sales grid's cursor; its add-ons are the engine line's.
    TdxMemData &sales = Lines().SalesMDS();
    const QString barcode = sales.FieldByName(QStringLiteral("IT_BARCODE")).AsString();
    const qint32 kind = sales.FieldByName(QStringLiteral("IS_KIND")).AsInteger();
    QByteArray addOns = sales.FieldByName(QStringLiteral("IS_ADDONS")).AsBytes();
    const TField &aa = sales.FieldByName(QStringLiteral("aa"));
    const qint32 n = aa.IsNull() ? 0 : aa.AsInteger();
    T_Retail &engine = Engine();
    m_addOnLine = n > 0 && std::size_t(n) <= engine.Receipt.Lines().size() ? n - 1 : -1;
    if (m_addOnLine >= 0) {
        // The engine's line takes the place of the bytes read from the grid row.
        addOns = engine.Receipt.Lines()[std::size_t(m_addOnLine)].addOns;
        engine.Lines.SetLineAddOnLists(std::size_t(m_addOnLine), std::nullopt, std::nullopt);
    }
    m_addOns->ClearPendingChanges();
    m_addOns->ShowLine(AddOnGroupOfBarcode(Transaction(), barcode), kind, addOns, m_addOnLine >= 0 && !barcode.isEmpty());
    // The choices just shown are copied to the engine at once, so its lists match the screen
    // before the user touches anything.
    StoreAddOnChoices();
    const QSize size = m_addOns->sizeHint();
    m_shapeC->setMinimumHeight(size.height());
    // No layout places this screen, so its size is set by hand: at least as wide as the shape, and
    // as tall as it asks for.
    m_addOns->setGeometry(0, 0, std::max(size.width(), m_shapeC->width()), size.height());
    m_addOns->show();
    return 1;
}

void TRetailGridTouchForm::StoreAddOnChoices()
{
    T_Retail &engine = Engine();
    // The receipt can have changed since the screen was opened, so the stored index is checked
    // again before use.
    if (!m_addOns || m_addOnLine < 0 || std::size_t(m_addOnLine) >= engine.Receipt.Lines().size())
        return;
    const auto copy = [](const std::vector<TAddOnRecord> &records) {
        QList<TLineAddOn> list;
        for (const TAddOnRecord &record : records)
            list.append({record.Id, record.TableNo, record.Code, record.Description, record.Chosen});
        return list;
    };
    engine.Lines.SetLineAddOnLists(std::size_t(m_addOnLine), copy(m_addOns->Lists().Extras),
                                     copy(m_addOns->Lists().Removals));
}

// When the add-on screen has a valid line, the request is made for that line instead of wherever
// the cursor is now. Otherwise it goes to the base form unchanged.
qint32 TRetailGridTouchForm::WriteAddOns(const QString &text)
{
    const bool screenLine = m_addOns && m_addOnLine >= 0 && std::size_t(m_addOnLine) < Engine().Receipt.Lines().size();
    if (!screenLine)
        return TRetailGridForm::GridRequest(text, R::EnterHook);
    // Must precede the request, so that the engine's line already carries the user's latest
    // choices.
    StoreAddOnChoices();
    TRetailDBRequests &requests = Requests();
    requests.KeptLineIndex = m_addOnLine;
    // Switched on for this one request only; later requests use their usual line again.
    requests.UseKeptLine = true;
    const qint32 answer = TRetailGridForm::GridRequest(text, R::EnterHook);
    requests.UseKeptLine = false;
    m_addOns->ClearPendingChanges();
    return answer;
}

// Hangs on the scroll event, so it leaves at once unless the add-on selection is active and the
// lines are not just being written.
void TRetailGridTouchForm::SalesLineMoved()
{
    if (!m_addOns || m_askingAddOns || Engine().State() != RetailState::AddOns || Lines().Writing())
        return;
    const TField &aa = Lines().SalesMDS().FieldByName(QStringLiteral("aa"));
    const qint32 n = aa.IsNull() ? 0 : aa.AsInteger();
    // A scroll that ends on the line already shown must not reset its pending changes.
    if (n - 1 == m_addOnLine)
        return;
    // Guards against re-entry: the question and the new screen can cause further scrolling, which
    // would call this method again.
    m_askingAddOns = true;
    if (m_addOns->PendingChanges()) {
        T_RMessage question;
        question.Text = tr("Να καταχωρηθούν οι μεταβολές");
        question.MsgKind = 1;
        // Still writes to the line that was left, because m_addOnLine changes only in
        // ShowAddOnScreen further down. Asking after that call would store the changes on the
        // wrong line.
        if (Engine().Confirm(question))
            WriteAddOns(QString());
    }
    // Changes the user declined are dropped here and do not carry over to the next line.
    m_addOns->ClearPendingChanges();
    ShowAddOnScreen();
    m_askingAddOns = false;
}

void TRetailGridTouchForm::OrdersPolling(qint32 mode)
{
    if (m_orders)
        m_orders->SetPolling(mode != 0);
}

// The series code travels in the record between the look-up and the show.
qint32 TRetailGridTouchForm::FindOrder(const QString &number, QByteArray &record)
{
    QString code = QString::fromUtf8(record);
    const qint32 found = FindReceiptByNumber(number, code);
    record = code.toUtf8();
    return found;
}

qint32 TRetailGridTouchForm::LoadOrder(const QString &number, QByteArray &record)
{
    // The record is only read here; it holds the series code that FindOrder put into it.
    return ShowFoundReceipt(number, QString::fromUtf8(record));
}

void TRetailGridTouchForm::EngineStarted()
{
    TRetailGridForm::EngineStarted();
    // The orders list asks its questions through the engine, like the rest of the sale.
    if (m_orders)
        m_orders->Confirm = [this](const QString &text, const QString &line1, const QString &line2) {
            T_RMessage question;
            question.Text = text;
            question.Line1 = line1;
            question.Line2 = line2;
            question.MsgKind = 1;
            return Engine().Confirm(question);
        };
    // In the add-on selection a move to another line shows that line's add-ons.
    TDataSet &sales = Lines().SalesMDS();
    // The earlier handler is captured before the assignment replaces it and is called first, so
    // what was attached to the scroll event keeps working.
    sales.AfterScroll = [this, next = sales.AfterScroll](TDataSet &dataSet) {
        if (next)
            next(dataSet);
        SalesLineMoved();
    };
}

void TRetailGridTouchForm::ShowRetailState(RetailState old)
{
    TRetailGridForm::ShowRetailState(old);
    if (m_orders)
        m_orders->SetEngineState(static_cast<qint32>(Engine().State()));
}

QString TRetailGridTouchForm::LineKindName(SaleLineKind kind) const
{
    return kind == SaleLineKind::GiftDiscount ? tr("Έκπτωση (M & M)") : TRetailGridForm::LineKindName(kind);
}

// Puts the key group under PanelStatic, the item column at its right and the orders list under the
// sales grid. A layout of another kind than expected is skipped without an error.
void TRetailGridTouchForm::PlaceTouchPanels()
{
    if (auto *panel = qobject_cast<QBoxLayout *>(PanelStatic->layout()))
        panel->addWidget(m_groupKey, 0);
    // PanelStatic (in its scroll area) keeps the left, the item column the right.
    QWidget *left = PanelStatic;
    // Climbs towards the window and keeps the outermost scroll area around PanelStatic, since that
    // is what the main layout contains. Without one PanelStatic itself is moved.
    for (QWidget *up = PanelStatic->parentWidget(); up && up != this; up = up->parentWidget()) {
        if (qobject_cast<QScrollArea *>(up))
            left = up;
    }
    const int index = MainLayout()->indexOf(left);
    // The row takes the exact place of the removed widget, so the panels above and below keep
    // their order. If the widget is not in the main layout, the item column stays unplaced.
    if (index >= 0) {
        MainLayout()->removeWidget(left);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        row->addWidget(left, 1);
        row->addWidget(m_panelRight, 0);
        MainLayout()->insertLayout(index, row, 1);
    }
    if (auto *sales = qobject_cast<QBoxLayout *>(PanelSales->layout()))
        sales->addWidget(m_orderArea, 0);
    // The two labels above the keypad show the display lines in this window.
    PanelDisplay2->hide();
}

void TRetailGridTouchForm::showEvent(QShowEvent *event)
{
    // Set before the base form handles the event, so that it finds the configured font size in
    // place.
    ApplyTouchFonts();
    TRetailGridForm::showEvent(event);
    QFont display = m_dispL1->font();
    // Replaces the 20-pixel font of the constructor by one that follows the window: a factor of
    // 0.767 turns 15 points into 12.
    display.setPointSize(std::max(1, RoundHalfEven(15 * m_scaleX)));
    for (QLabel *line : {m_dispL1, m_dispL2})
        line->setFont(display);
    // Repeated because the labels' new font can change the height the key group needs.
    FitKeyGroup();
    for (QLabel *label : {LabelDocNo, LabelTrNo, LabelCname, LabelDeliver})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}


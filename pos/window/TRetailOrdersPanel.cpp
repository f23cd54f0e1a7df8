/*
 * Shows the open orders of one document series as a strip above a read-only list, and keeps that
 * list current with a one-second timer. Each tick tells the poller how many rows are held; a
 * different count replaces m_orders, refills the item model and then lets the engine's state
 * decide whether the strip shows. Row n of the model stands for m_orders[n], so every change has
 * to reach both, and Current() and the delete find the order by row number. A series has to be set
 * before polling can start. Focus and row changes go out as signals for the host.
 */
#include "TRetailOrdersPanel.h"

#include "TRetailGridRules.h"

#include <core/db/fberror.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The visible columns of the list: caption and width in characters (0 stretches).
struct TOrderColumn
{
    // Holds the untranslated source text: QT_TRANSLATE_NOOP only marks it for the translation
    // tools, so it has to go through tr() or translate() with the context TRetailOrdersPanel
    // before it is shown.
    const char *Caption;
    int Chars;
};

// The order here is the order of the cells in FillModel. The constructor stretches the last
// section whatever its width says, so the entry with 0 has to stay last.
const TOrderColumn OrderColumns[] = {
    {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Ημερομηνία"), 10}, {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Ώρα"), 8},
    {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Σειρά"), 7},       {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Παραστατικό"), 9},
    {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Πληρωτέο"), 12},   {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Πελάτης"), 0},
};

// Same order as the cells built in FillOrderLineModel; the barcode has to stay at index 1, where
// the add-ons are attached.
const TOrderColumn LineColumns[] = {
    {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "αα"), 4},        {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Κωδικός / Barcode"), 25},
    {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Περιγραφή"), 0}, {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Ποσότητα"), 9},
    {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Τιμή"), 9},      {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Αξία"), 10},
    {QT_TRANSLATE_NOOP("TRetailOrdersPanel", "Φ"), 2},
};

// Amounts and quantities with the decimal mark of the till's grids.
QString Amount(double value, int decimals)
{
    return GridAmount(decimals, value);
}

// The new item has no owner until appendRow hands it to a model, which then deletes it.
QStandardItem *PanelCell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(alignment);
    return item;
}

constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

// The label is created inside PanelOrder, so PanelOrder must stay declared before LabelOrder in
// the class: members are initialised in declaration order. Transaction and connection are kept as
// references and must outlive the panel.
TRetailOrdersPanel::TRetailOrdersPanel(fb::Transaction &transaction, fb::Connection &connection, QWidget *parent)
    : QWidget(parent)
    , PanelOrder(new QFrame(this))
    , LabelOrder(new QLabel(tr(" Εκκρεμή Παραστατικά "), PanelOrder))
    , GridOrder(new QTableView(this))
    , OrderMDS(new QStandardItemModel(this))
    , TimerOrders(new QTimer(this))
    , m_transaction(transaction)
    , m_connection(connection)
    , m_poller(transaction)
{
    setObjectName(QStringLiteral("OrdersPanel"));
    PanelOrder->setObjectName(QStringLiteral("PanelOrder"));
    GridOrder->setObjectName(QStringLiteral("GridOrder"));
    OrderMDS->setObjectName(QStringLiteral("OrderMDS"));
    TimerOrders->setObjectName(QStringLiteral("TimerOrders"));

    auto *strip = new QVBoxLayout(PanelOrder);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    auto *rule = new QFrame(PanelOrder);
    rule->setFrameShape(QFrame::HLine);
    strip->addWidget(rule);
    LabelOrder->setStyleSheet(QStringLiteral("QLabel { color: white; background: #0000C0; font-weight: bold; }"));
    strip->addWidget(LabelOrder);

    QStringList captions;
    for (const TOrderColumn &column : OrderColumns)
        captions << tr(column.Caption);
    OrderMDS->setHorizontalHeaderLabels(captions);
    GridOrder->setModel(OrderMDS);
    GridOrder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridOrder->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridOrder->setSelectionMode(QAbstractItemView::SingleSelection);
    GridOrder->verticalHeader()->hide();
    GridOrder->verticalHeader()->setDefaultSectionSize(GridOrder->fontMetrics().height() + 6);
    // Colours of the list: a pale yellow field under a blue header.
    GridOrder->setStyleSheet(QStringLiteral("QTableView { background: #F0FFFF; } "
                                            "QHeaderView::section { background: #C07F00; color: white; }"));
    // Wide enough for the column's characters and its caption in the header's bold font.
    const int charWidth = GridOrder->fontMetrics().horizontalAdvance(u'0');
    QFont headerFont = GridOrder->horizontalHeader()->font();
    headerFont.setBold(true);
    const QFontMetrics headerMetrics(headerFont);
    for (int i = 0; i < int(std::size(OrderColumns)); ++i) {
        // With a digit 7 pixels wide the date column asks for 10 * 7 + 12 = 82 pixels; a bold
        // caption of 70 pixels would need 70 + 20 = 90 and win.
        if (OrderColumns[i].Chars > 0)
            GridOrder->setColumnWidth(i, std::max(OrderColumns[i].Chars * charWidth + 12,
                                                  headerMetrics.horizontalAdvance(captions.at(i)) + 20));
    }
    GridOrder->horizontalHeader()->setSectionResizeMode(int(std::size(OrderColumns)) - 1, QHeaderView::Stretch);
    GridOrder->setMinimumHeight(GridOrder->verticalHeader()->defaultSectionSize() * 4);
    GridOrder->installEventFilter(this);
    // Has to come after setModel, which creates the selection model that is connected here.
    connect(GridOrder->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // Refilling moves the cursor too, so only moves made while the list has the focus are
        // passed on. During a delete the cursor moves while the model still holds a row that
        // m_orders has already lost; a listener calling Current() would then get the wrong order.
        if (!m_deleting && GridOrder->hasFocus())
            Q_EMIT CurrentOrderChanged();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelOrder);
    layout->addWidget(GridOrder, 1);
    PanelOrder->hide();
    GridOrder->hide();

    TimerOrders->setInterval(1000);
    connect(TimerOrders, &QTimer::timeout, this, &TRetailOrdersPanel::Poll);
}

TRetailOrdersPanel::~TRetailOrdersPanel() = default;

void TRetailOrdersPanel::SetSeries(qint32 dsId)
{
    // Storing a series does not start the timer, SetPolling does. A negative one stops it, since
    // each tick would return from Poll at once.
    m_series = dsId;
    if (m_series < 0)
        TimerOrders->stop();
}

void TRetailOrdersPanel::SetPolling(bool on)
{
    // There is nothing to stop here either: the timer starts out stopped, and SetSeries stops it
    // for a negative series.
    if (m_series < 0)
        return;
    if (on)
        TimerOrders->start();
    else
        TimerOrders->stop();
}

bool TRetailOrdersPanel::Polling() const
{
    return TimerOrders->isActive();
}

void TRetailOrdersPanel::SetEngineState(qint32 state)
{
    m_state = state;
    UpdateVisibility();
}

void TRetailOrdersPanel::Poll()
{
    if (m_series < 0)
        return;
    TRetailOrderPoll poll;
    try {
        // A list of the same length stays as it is.
        poll = m_poller.Poll(m_series, qint32(m_orders.size()));
    } catch (const fb::DatabaseError &) {
        // The strip keeps its visibility as well, and the running timer tries again at the next
        // tick.
        return;
    }
    // Only the widgets are hidden; m_orders is kept, so a later answered poll with the same count
    // can show the same rows without reading them.
    if (!poll.Answered) {
        PanelOrder->hide();
        GridOrder->hide();
        return;
    }
    // With 3 orders listed and 3 counted, Changed is false and Rows is empty; rebuilding then
    // would wipe the list.
    if (poll.Changed)
        Rebuild(std::move(poll.Rows));
    // Runs without a change as well, so that a strip hidden by an unanswered poll comes back.
    UpdateVisibility();
}

void TRetailOrdersPanel::Rebuild(std::vector<TRetailOrderRow> rows)
{
    // A hidden list cannot keep the focus, so the refill moves the cursor without announcing a
    // current order. Poll shows both again through UpdateVisibility.
    PanelOrder->hide();
    GridOrder->hide();
    m_orders = std::move(rows);
    FillModel();
}

void TRetailOrdersPanel::FillModel()
{
    // Removing the rows instead of clearing the model keeps the captions set in the constructor.
    OrderMDS->removeRows(0, OrderMDS->rowCount());
    for (const TRetailOrderRow &order : m_orders) {
        OrderMDS->appendRow({ PanelCell(QLocale::c().toString(order.RcDate, QStringLiteral("dd/MM/yyyy"))),
            PanelCell(order.RcTime.toString(QStringLiteral("HH:mm:ss"))), PanelCell(order.DsCode),
            PanelCell(order.RcNo), PanelCell(Amount(order.RcValue, 2), Right), PanelCell(order.AccName) });
    }
    // The cursor starts on the first order, the same one Current() falls back to.
    if (!m_orders.empty())
        GridOrder->setCurrentIndex(OrderMDS->index(0, 0));
}

void TRetailOrdersPanel::UpdateVisibility()
{
    if (m_state == 16)
        return;
    // States 4, 5 and 9 hide the strip: 4 and 5 fail both comparisons, while 9 passes the second
    // and is taken out again.
    const bool shown = !m_orders.empty() && (m_state <= 3 || m_state >= 6) && m_state != 9;
    PanelOrder->setVisible(shown);
    GridOrder->setVisible(shown);
}

qint32 TRetailOrdersPanel::Search(const QString &pattern)
{
    // A disabled list gives up the focus, so the refill sends no CurrentOrderChanged.
    GridOrder->setEnabled(false);
    // The orders are erased from m_orders itself, not just from view. If 2 of 5 match, the next
    // poll compares 5 with 2 and reloads all, so the result stays only while the timer is stopped.
    std::erase_if(m_orders, [&pattern](const TRetailOrderRow &order) { return !RetailOrderMatches(order, pattern); });
    FillModel();
    GridOrder->setEnabled(true);
    if (!m_orders.empty())
        return 1;
    if (m_series >= 0)
        TimerOrders->start();
    ShowMessageKind(tr("Δεν βρέθηκαν εγγραφές"), QString(), MessageIcon::Warning);
    return -1;
}

const TRetailOrderRow *TRetailOrdersPanel::Current() const
{
    const int row = GridOrder->currentIndex().row();
    // Without a valid row the first order is taken. The pointer leads into m_orders and is good
    // only until the next rebuild, search or delete.
    if (row < 0 || row >= int(m_orders.size()))
        return m_orders.empty() ? nullptr : &m_orders.front();
    return &m_orders[std::size_t(row)];
}

std::vector<TRetailOrderLine> TRetailOrdersPanel::CurrentLines() const
{
    const TRetailOrderRow *order = Current();
    if (!order)
        return {};
    try {
        return ReadRetailOrderLines(m_transaction, order->RcId, order->RcPos);
    } catch (const fb::DatabaseError &) {
        // The caller cannot tell a failed read from an order without lines.
        return {};
    }
}

bool TRetailOrdersPanel::DeleteCurrent()
{
    const TRetailOrderRow *order = Current();
    if (!order)
        return false;
    const QString text = tr("Να διαγραφεί η παραγγελία");
    // A Confirm set by the host replaces the message box, whose default answer is No.
    const bool yes = Confirm ? Confirm(text, tr("ΝΑ ΔΙΑΓΡΑΦΕΙ Η "), tr("ΠΑΡΑΓΓΕΛΙΑ;"))
                             : AskQuestion(text, QString(), mrNo) == mrYes;
    if (!yes)
        return false;
    m_deleting = true;
    const bool deleted = DeleteRetailOrder(m_connection, order->RcId, order->RcPos);
    if (deleted) {
        // The row is worked out before the erase, which makes the pointer invalid. Taking it out
        // of both lists keeps the count in step: with 5 listed and one deleted, the next poll
        // compares 4 with 4 and does not rebuild.
        const int row = int(order - m_orders.data());
        m_orders.erase(m_orders.begin() + row);
        OrderMDS->removeRow(row);
    }
    m_deleting = false;
    if (!deleted)
        ShowMessageKind(tr("Η παραγγελία δεν διαγράφηκε"), QString(), MessageIcon::Error);
    return deleted;
}

bool TRetailOrdersPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog or another window taking the focus for a while neither leaves nor enters the list.
    const auto windowChange = [event] {
        // The cast holds only for focus events; both conditions below test the type first, and &&
        // keeps that order.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    };
    if (watched == GridOrder && event->type() == QEvent::FocusIn && !windowChange())
        Q_EMIT OrderEntered();
    else if (watched == GridOrder && event->type() == QEvent::FocusOut && !windowChange())
        Q_EMIT OrderLeft();
    // The event is passed on, not consumed, so the grid still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

void FillOrderLineModel(QStandardItemModel &model, const std::vector<TRetailOrderLine> &lines)
{
    // Drops the headers and columns the caller's model had, which is why the captions are set
    // again on every call.
    model.clear();
    QStringList captions;
    for (const TOrderColumn &column : LineColumns)
        captions << QCoreApplication::translate("TRetailOrdersPanel", column.Caption);
    model.setHorizontalHeaderLabels(captions);
    int n = 0;
    for (const TRetailOrderLine &line : lines) {
        QList<QStandardItem *> row { PanelCell(QString::number(++n), Right), PanelCell(line.Barcode),
            PanelCell(line.Description), PanelCell(Amount(line.Quantity, 3), Right),
            PanelCell(Amount(line.Price, 2), Right), PanelCell(Amount(line.Value, 2), Right),
            PanelCell(line.VatCode) };
        // No column shows the add-ons; they travel in the user role of the barcode cell, where the
        // host can read them back.
        row[1]->setData(line.AddOns, Qt::UserRole);
        model.appendRow(row);
    }
}

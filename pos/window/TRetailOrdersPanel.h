#pragma once

#include "TRetailOrders.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace fb {
class Connection;
class Transaction;
} // namespace fb

// The pending orders strip of the touch sales window: the strip PanelOrder with
// its label, the read-only list GridOrder over OrderMDS and the poll TimerOrders
// (1,000 ms, stopped at start). The host places the panel under its sales grid,
// gives it the station's second retail series (RETAIL_DOCSERIES2; -1 never
// polls), starts the poll after the station set-up and tells it the engine's
// state. It looks at an order while the list has the focus (OrderEntered, then
// CurrentOrderChanged at each move, OrderLeft when the focus goes) and answers
// the order requests: Search (93), DeleteCurrent (100); Current() and
// CurrentLines() give the order to take over (96) or convert (97).
//
// transaction is the window's transaction (read committed), on which the poll
// and the lines are read; connection the database on which a delete runs in a
// transaction of its own.
class TRetailOrdersPanel final : public QWidget
{
    Q_OBJECT
public:
    TRetailOrdersPanel(fb::Transaction &transaction, fb::Connection &connection, QWidget *parent = nullptr);
    ~TRetailOrdersPanel() override;

    // The series polled; below 0 no poll ever runs.
    void SetSeries(qint32 dsId);
    qint32 Series() const { return m_series; }
    // Starts (on) or stops the poll; on has no effect without a series.
    void SetPolling(bool on);
    bool Polling() const;
    // The engine's state: the strip shows only in states up to 3 and from 6 on
    // (not 9); state 16 leaves it as it is.
    void SetEngineState(qint32 state);

    // One tick: reads the open orders and rebuilds the list when their number
    // changed. A database error leaves the list as it was.
    void Poll();
    // Keeps the orders whose number, vehicle, phones or customer name match
    // pattern ("*" any run). None left: warns "Δεν βρέθηκαν εγγραφές", starts the
    // poll again (the next tick brings the full list back) and answers -1; else 1.
    qint32 Search(const QString &pattern);
    // Deletes the order under the cursor after the question; false when there
    // was none, the answer was No or the database refused (then said so and the
    // order left whole).
    bool DeleteCurrent();

    const std::vector<TRetailOrderRow> &Orders() const { return m_orders; }
    // The order under the cursor; nullptr when the list is empty.
    const TRetailOrderRow *Current() const;
    // Its lines in their order; none when there is no order or on a database error.
    std::vector<TRetailOrderLine> CurrentLines() const;

    // Asks the delete question (text, first and second display line); true for
    // Yes. Empty: a message box.
    std::function<bool(const QString &text, const QString &line1, const QString &line2)> Confirm;

    QWidget *PanelOrder;
    QLabel *LabelOrder;
    QTableView *GridOrder;
    QStandardItemModel *OrderMDS;
    QTimer *TimerOrders;

Q_SIGNALS:
    void OrderEntered();
    void CurrentOrderChanged();
    void OrderLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Rebuild(std::vector<TRetailOrderRow> rows);
    void FillModel();
    void UpdateVisibility();

    fb::Transaction &m_transaction;
    fb::Connection &m_connection;
    TRetailOrderPoller m_poller;
    qint32 m_series = -1;
    qint32 m_state = 0;
    bool m_deleting = false;
    std::vector<TRetailOrderRow> m_orders;
};

// Fills model with the order-line columns (αα, code, description, quantity,
// price, value, VAT, add-ons hidden in the item data) of lines: the view the
// host's sales grid shows while an order or a found receipt is looked at.
void FillOrderLineModel(QStandardItemModel &model, const std::vector<TRetailOrderLine> &lines);

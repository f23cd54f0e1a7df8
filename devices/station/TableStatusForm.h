#pragma once

#include <core/forms/BForm.h>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QPushButton;
class QTimer;
class QWidget;

// The open restaurant tables as the waiter module of the main window holds
// them: each with its bills, each bill with its orders of 125-byte order lines.
struct TWaiterBill
{
    int Status = 0;
    QList<QList<QByteArray>> Orders;
};

struct TWaiterTable
{
    int Number = 0;
    int Status = 0;
    QList<TWaiterBill> Bills;
};

// What the table window reads of the waiter module (subsystem 11).
class TWaiterTableSource
{
public:
    virtual ~TWaiterTableSource() = default;
    virtual QList<TWaiterTable> OpenTables() const = 0;
    // The module calls notify when its tables change; an empty function removes it.
    virtual void SetTablesChanged(std::function<void()> notify) = 0;
};

// The running waiter module; filled by the waiter server while it runs. Until
// it is built the table window shows green tables and does nothing else.
std::function<TWaiterTableSource *()> &RunningWaiterModule();

// The fields of an order line the window reads.
struct TWaiterOrderLine
{
    qint32 PriceId = 0;
    // The price in hundredths and the quantity in thousandths.
    qint32 Price = 0;
    qint32 Quantity = 0;
    QString Description;
};
TWaiterOrderLine ReadWaiterOrderLine(const QByteArray &line);

// "Κατάσταση Τραπεζιών": tables 1 to 100 as buttons, 25 per page, coloured by
// their status every 5 seconds and whenever the waiter module reports a
// change; a click shows the table's bills.
class TWTableStatuslFrm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TWTableStatuslFrm(QWidget *parent = nullptr);
    ~TWTableStatuslFrm() override;

    int Page() const { return m_page; }
    void NextClick();
    void PrevClick();
    // The button of a table on the page shown; nullptr when it is not there.
    QPushButton *TableButton(int number) const;
    void RefreshTableStatus();
    // The bill text of a table as the dialog shows it: (text, style 1 to 4) lines.
    QList<QPair<QString, int>> TableBillLines(int number, bool &unknownItem);
    void ShowTableBill(int number);

    QPushButton *BtnNext;
    QPushButton *BtnPrev;
    QTimer *Timer;
    // Shows the bill dialog; exec() unless replaced.
    std::function<void(QWidget &dialog)> ExecBillDialog;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPage();
    QSet<qint32> knownPriceIds(const QList<TWaiterTable> &tables) const;

    TWaiterTableSource *m_module = nullptr;
    QWidget *m_area;
    int m_page = 0;
    bool m_busy = false;
};

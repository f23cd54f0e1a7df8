#pragma once

#include <devices/links/FNBRemoteModuleDM.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class T_TCPConnectionDM;

namespace fb {
class Connection;
class Transaction;
}

// One print of a posted document: the receipt or a series copy (no feature), or
// a kitchen ticket of the lines whose item has FeatureId in FeatureField.
struct TWaiterPrint
{
    fb::Transaction *Transaction = nullptr;
    int RecordId = 0;
    QString Title;
    int FormId = 0;
    int PrinterId = 0;
    int Position = 0;
    int FeatureId = 0;
    QString FeatureField;
};

// What the program lends the widget-free server: its database, station, printing,
// error box and notices.
struct TWaiterServerHooks
{
    fb::Connection *Database = nullptr;
    int StationNumber = 0;
    // True when printed (PrintVForm, or PrintVFormForFeature with a feature).
    std::function<bool(const TWaiterPrint &print)> Print;
    // The error box of a server that cannot start listening.
    std::function<void(const QString &text)> ErrorBox;
    // Why an order could not be prepared for posting (the waiter is told as well).
    // The server runs unattended: this must not wait for a person.
    std::function<void(const QString &text)> PostingError;
    // A terminal or waiter came or went.
    std::function<void(const QString &text, bool connected)> Notice;
    // The code of the operator logged in at the server (the kitchen field choice).
    std::function<QString()> CurrentUserCode;
    // The clock of the posted documents' dates and times.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
};

// The order line fields the server reads from the handheld's 125-byte record.
struct TWaiterLine
{
    qint32 PriceId = 0;
    qint32 Quantity = 0; // thousandths
    QList<qint32> Added;
    QList<qint32> Removed;
    QString Text;
};
TWaiterLine ReadWaiterLine(const QByteArray &line);

// "R" + |1,000,000,000 - station| + the receipt id as eight digits.
QString WaiterReceiptBarcode(int station, int rcId);

// The server of the wireless waiter handhelds: serves the menu, add-on and user
// files, tells who comes and goes, and posts every new order as a numbered
// sales document (RECEIPT, ITEMSALE, PAYMENT) with its prints.
class TWaiterServerDM final : public T_FNBRemoteModuleDM
{
    Q_OBJECT
public:
    explicit TWaiterServerDM(TWaiterServerHooks hooks, QObject *parent = nullptr);
    ~TWaiterServerDM() override;

    // Creates the transport and listens on the port; a port in use shows the
    // box and leaves the server without a listening socket.
    bool Start(int port);
    T_TCPConnectionDM &Transport() { return *m_transport; }

    // Posts order orderIndex of bill billIndex of the table for the waiter;
    // true when the document was stored (whatever the prints did).
    bool PostOrder(int table, int billIndex, int orderIndex, int waiter);

private:
    void SendWaiter(int waiter, const QString &text);
    void Notify(TUserConnection *connection, bool connected, bool isUser);
    void PrintPosted(fb::Transaction &transaction, int rcId, int series, bool noPrint, int waiter);

    TWaiterServerHooks m_hooks;
    std::unique_ptr<T_TCPConnectionDM> m_transport;
};

// Reads WIRELESS_WAITER_PORT, starts the server owned by owner and keeps it as
// the running one until it is destroyed; false when it does not listen.
bool StartWaiterServer(QObject *owner, TWaiterServerHooks hooks);
// The running server; null when none.
TWaiterServerDM *RunningWaiterServer();

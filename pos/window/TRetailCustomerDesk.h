#pragma once

#include <pos/engine/RetailCodes.h>

#include <QByteArray>
#include <QPointer>
#include <QString>

class T_Retail;
class TCallerForm;
class TRetailDBForm;
struct TCustomerDetailsRec;
struct TRetailCustomer;

// The sales window's customers, cards and calls and its unknown items: the
// customer card of a phone order or a caller (request 88), the incoming-call
// strip (the host's CallerId, request 91 hides it), today's call list
// (request 111), the loyalty-card search (the host's FindCard) and the new item for an
// unknown barcode (request 81).
class TRetailCustomerDesk final
{
public:
    explicit TRetailCustomerDesk(TRetailDBForm &form);
    ~TRetailCustomerDesk();

    // The desk's requests (81, 88, 91, 111); 0 for any other.
    qint32 Request(const QString &text, RetailRequest code);

    // The customer card for the phone (the receipt's customer without one):
    // stores a changed card and makes the customer the receipt's. Always 1.
    qint32 EditCustomer(const QString &phone);
    // An incoming call on line 1 or 2: shown, logged and, with no sale under
    // way, the caller's customer card. Always true.
    bool ShowCallerId(const QString &number, qint32 line);
    qint32 HideCallerWindow();
    // Today's calls in the list chooser. -1.
    qint32 ShowCallHistory();
    // The loyalty card of the typed text: 1 chosen, 2 none, 0 chooser
    // cancelled, 3 database error; the card record filled for 1.
    qint32 FindCard(QByteArray &card);
    // The new item for an unknown barcode, added to the receipt on Yes. -1.
    qint32 CreateItem(const QString &barcode);

    TCallerForm *CallerWindow() const;
    // The number of the last call that set no customer yet; " " withheld.
    QString PendingCaller() const { return m_pendingCaller; }

private:
    // The customer becomes the receipt's; withTaxId also its tax id.
    void TakeCustomer(qint32 id, const QString &name, const QString &taxId, bool withTaxId);
    // The engine's customer details record cleared and refilled from the card.
    static void FillCustomerDetails(TCustomerDetailsRec &details, qint32 id, const TRetailCustomer &customer);
    // A command text run by the engine from inside one of its commands.
    void RunNestedMacro(const QString &text);
    bool Confirm(const QString &text);
    void Warn(const QString &text);
    void PlaceCallerWindow();

    TRetailDBForm &m_form;
    QPointer<TCallerForm> m_caller;
    QString m_pendingCaller;
    bool m_editing = false;
};

#pragma once

#include "TRetailRequestLayer.h"

#include "RetailRecords.h"

#include <QDateTime>
#include <QString>

#include <functional>

class T_PointOfSalesDM;
struct TFiscAccRec;

// The base layer of the sales window's request chain: the answers every sales
// window shares. Device requests go to the station's driver; what only a window
// can do (keys into its focused control, its display, message box, beep, closing)
// goes through the hooks, which the window assigns.
class TRetailBaseRequests : public TRetailRequestLayer
{
public:
    TRetailBaseRequests(T_Retail &engine, T_PointOfSalesDM *driver);

    // Requests 0 to 8: the key (a Qt::Key) typed into the window's focused control.
    std::function<void(int key)> OnWindowKey;
    // Request 19: the two lines of the window's display.
    std::function<void(const QString &line1, const QString &line2)> OnShowDisplay;
    // Requests 20 and 21: one line of the window's display.
    std::function<void(qint32 line, const QString &text)> OnShowDisplayLine;
    // Request 23: the modal message box; returns when it is closed.
    std::function<void(const T_RMessage &message)> OnShowMessage;
    std::function<void(qint32 frequency, qint32 milliseconds)> OnBeep;
    // Request 26: pending window events are processed.
    std::function<void()> OnProcessEvents;
    // Request 56: the status panels are filled.
    std::function<void()> OnStatusPanels;
    // Request 59: the window closes.
    std::function<void()> OnCloseWindow;
    // A failed receipt request drops the keys still queued.
    std::function<void()> OnClearInputQueue;
    // Every request, handled or not: the clock display stops.
    std::function<void()> OnRequestSeen;
    // Request 40 for an invoice: the customer of the receipt header's code.
    std::function<bool(TFiscAccRec &account)> OnInvoiceCustomer;
    // Request 43 through a card terminal: the terminal form is shown while the
    // driver waits for the terminal (busy), then hidden.
    std::function<void(bool busy, double amount)> OnCardTerminal;
    // Request 90: the window clears its own text.
    std::function<void()> OnClearOwnText;

    // The user setting "Αντιμετάθεση TAB - ENTER".
    bool SwapTabEnter = false;

    // The device's receipt number as the receipt keeps it: leading zeros removed,
    // then '0' in front up to 6 characters; an all-zero number stays empty.
    static QString NormaliseReceiptNo(const QString &number);
    static double ToDayNumber(const QDateTime &dateTime);
    static QDateTime FromDayNumber(double days);

protected:
    qint32 HandleRequest(const QString &text, quint8 code) override;

private:
    qint32 DeviceAnswer(const QString &text, quint8 code);
    qint32 SendSaleLine();
    qint32 SendPaymentLine();
    qint32 OpenReceipt();
    qint32 Result(bool ok, bool clearQueue = false);
    bool NoDevice() const;

    T_Retail &m_engine;
    T_PointOfSalesDM *m_driver;
};

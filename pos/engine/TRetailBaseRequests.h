#pragma once

#include "TRetailRequestLayer.h"

#include <QDateTime>
#include <QString>

class T_PointOfSalesDM;
class T_Retail;
class TPosCardTerminal;
class TPosDisplayAndDrawer;
class TPosReceiptPrinter;
class TPosReportsAndJournal;
class TPosScale;
class TRetailWindow;
struct TCardTerminalRequest;
struct TFiscCmdRec;
struct TFiscPayRec;
struct TPayLineRec;
struct TSalesRec;

// The base layer of the sales window's request chain: the answers every sales
// window shares. Device requests go to the station's driver; what only a window
// can do (keys into its focused control, its display, message box, beep, closing)
// goes to the window. The driver is held by the faces the requests use.
class TRetailBaseRequests : public TRetailRequestLayer
{
public:
    TRetailBaseRequests(T_Retail &engine, T_PointOfSalesDM *driver, TRetailWindow &window);

    // The user setting "Αντιμετάθεση TAB - ENTER".
    bool SwapTabEnter = false;
    // Receipt events go to the driver's monitor output (a receipt monitor is attached).
    bool MonitorOn = false;

    // The device's receipt number as the receipt keeps it: leading zeros removed,
    // then '0' in front up to 6 characters; an all-zero number stays empty.
    static QString NormaliseReceiptNo(const QString &number);
    static double ToDayNumber(const QDateTime &dateTime);
    static QDateTime FromDayNumber(double days);

    // The device's faces the requests use, for the window's own answers to the same
    // device (a coupon, printed lines, the displays, the card batch); null without a device.
    TPosReceiptPrinter *Printer() const { return m_printer; }
    TPosCardTerminal *CardTerminal() const { return m_cardTerminal; }
    TPosDisplayAndDrawer *Displays() const { return m_displays; }

protected:
    qint32 HandleRequest(const QString &text, RetailRequest code, const TRetailRequestLine *line) override;

private:
    qint32 DeviceAnswer(const QString &text, RetailRequest code, const TRetailRequestLine *line);
    qint32 SendSaleLine(const TSalesRec *line);
    // The payment line to the device with the card texts printed beside it (none: empty).
    qint32 SendPaymentLine(const TPayLineRec *payment, const TCardTerminalRequest *card);
    qint32 OpenReceipt();
    // A card payment (sale) or a transaction of type 9 on the terminal of the
    // line's card request, its reply filled into the line's reply record; a
    // request without a card request or its terminal answers 1 untouched.
    qint32 CardTransaction(const QString &amount, bool sale, const TRetailRequestLine *line);
    // Whether the card payment of the reference was made, as the terminal of the
    // card request tells: 1 made, 2 not made, 0 it cannot tell.
    // Whether the terminal of the line's card request made the line's payment of the reference: 1 yes, 2 no, 0 not known.
    qint32 CardPaymentTaken(const QString &reference, const TRetailRequestLine *line);
    qint32 Result(bool ok, bool clearQueue = false);
    // A receipt event for the sales monitor after a device request succeeded;
    // its failures are ignored.
    void MonitorEvent(qint32 eventCode, const TFiscCmdRec &line, const TFiscPayRec &payment);
    bool NoDevice() const;

    T_Retail &m_engine;
    // All null without a device.
    TPosReceiptPrinter *m_printer;
    TPosCardTerminal *m_cardTerminal;
    TPosDisplayAndDrawer *m_displays;
    TPosReportsAndJournal *m_reports;
    TPosScale *m_scale;
    TRetailWindow &m_window;
};

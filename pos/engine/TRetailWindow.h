#pragma once

#include <QString>
#include <QtGlobal>

struct T_RMessage;

// What only the sales window can do for the base layer of its request chain:
// keys into its focused control, its display, message box, beep, events and
// closing. The window implements it; every operation does nothing by default.
class TRetailWindow
{
public:
    virtual ~TRetailWindow() = default;

    // Requests Enter to Down: the key (a Qt::Key) typed into the focused control.
    virtual void TypeKey(int) { }
    // ShowDisplay: the two lines of the window's display.
    virtual void ShowDisplay(const QString &, const QString &) { }
    // ShowDisplayLine1 and ShowDisplayLine2: one line (1 or 2) of the display.
    virtual void ShowDisplayLine(qint32, const QString &) { }
    // ShowMessageBox: the modal message box; returns when it is closed.
    virtual void ShowMessageBox(const T_RMessage &) { }
    // Beep: frequency in Hz and duration in milliseconds.
    virtual void Beep(qint32, qint32) { }
    // StatePopped: pending window events are processed.
    virtual void ProcessEvents() { }
    // StatusPanels: the status panels are filled; false when the till cannot start
    // (the window has said why).
    virtual bool FillStatusPanels() { return true; }
    virtual void CloseWindow() { }
    // A failed receipt request drops the keys still queued.
    virtual void ClearInputQueue() { }
    // Every request, handled or not: the clock display stops.
    virtual void RequestSeen() { }
    // SendPaymentLine through a card terminal: the terminal form is shown with the
    // amount while the driver waits for the terminal (busy), then hidden.
    virtual void CardTerminal(bool, double) { }
    // CardPayment: the text of the window's card terminal given to the terminal.
    virtual QString CardTerminalText() const { return {}; }
    // ClearOwnText: the window clears its own text.
    virtual void ClearOwnText() { }
};

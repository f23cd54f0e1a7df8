#pragma once

#include "RetailCodes.h"
#include "RetailRecords.h"
#include "TRetailHost.h"

#include <QString>

// What a part of the engine that runs the cashier's commands needs of the
// engine that conducts them: the typed keys and the input mode, the window and
// its requests, the cashier's questions and prompts, the state stack and the
// receipt's start. The engine implements it; each part's own face adds what
// that part alone needs.
class TRetailConductorServices
{
public:
    // The keys typed before the command, as key codes.
    virtual const QString &TypedKeys() const = 0;
    // The typed keys dropped, the window told of the clear and the echo redrawn.
    virtual void ClearInput() = 0;
    // The typed keys dropped without a word to the window but the changed input.
    virtual void ForgetInput() = 0;
    // What the next typed keys mean (0 a command's data, 6 a payment, 10 and 11 an operator's code and password).
    virtual void SetInputMode(quint8 mode) = 0;

    // The host the engine asks (the latest dialog, else the window), and whether it answers call.
    virtual TRetailHost &Window() const = 0;
    virtual bool WindowAnswers(RetailHostCall call) const = 0;
    // A numbered request to the window; its answer, 0 when no layer takes it.
    virtual qint32 AskWindow(RetailRequest code, const QString &text = {}) = 0;

    // The cashier told: a message box of text, and the display's two lines.
    virtual void TellCashier(const QString &text, const QString &line1, const QString &line2, quint8 kind) = 0;
    // Yes or no from the cashier.
    virtual bool CashierConfirms(const T_RMessage &question) = 0;
    // A line of text asked of the cashier; false when the cashier cancels.
    virtual bool AskText(const QString &text, const QString &caption, const QString &line2, qint32 kind,
                         QString &answer) = 0;
    // The operator's and the customer's display.
    virtual void Prompt(const QString &text, const QString &line1, const QString &line2, bool toCustomers,
                        bool keep) = 0;

    // The state stack: a dialog's state entered over the current one and left
    // again, and a move to another state (false when the state refuses it).
    virtual void EnterState(RetailState state) = 0;
    virtual void LeaveState() = 0;
    virtual bool MoveToState(RetailState state) = 0;
    // A fresh receipt, its header from the current transaction type.
    virtual void StartNewReceipt() = 0;

    // The print-out's width in characters.
    virtual qint32 LineWidth() const = 0;

protected:
    ~TRetailConductorServices() = default;
};

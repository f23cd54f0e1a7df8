#pragma once

#include "RetailCodes.h"
#include "RetailRecords.h"
#include "TRetailHost.h"

#include <QString>

struct TPosTableEntry;

// What a part of the engine that runs the cashier's commands needs of the
// engine that conducts them: the typed keys and the input mode, the window and
// its requests, the cashier's questions and prompts, the receipt shown again,
// the state stack, the receipt's start, the print width, the currency's
// decimals and the station's code tables. The engine implements it; each part's own face adds what
// that part alone needs.
class TRetailConductorServices
{
public:
    // The keys typed before the command, as key codes.
    virtual const QString &TypedKeys() const = 0;
    // The typed keys dropped, the window told of the clear and the echo redrawn.
    virtual void FlushInput() = 0;
    // The typed keys dropped without a word to the window but the changed input.
    virtual void ForgetInput() = 0;
    // Keys typed in the cashier's place, the window told of the changed input.
    virtual void SetInputText(const QString &keys) = 0;
    // What the next typed keys mean (0 a command's data, 6 a payment, 10 and 11 an operator's code and password).
    virtual quint8 CurrentInputMode() const = 0;
    virtual void SetInputMode(quint8 mode) = 0;

    // The host the engine asks (the latest dialog, else the window), and whether it answers call.
    virtual TRetailHost &Host() const = 0;
    virtual bool HostAnswers(RetailHostCall call) const = 0;
    // A numbered request to the window; its answer, 0 when no layer takes it.
    virtual qint32 Request(RetailRequest code, const QString &text = {}) = 0;
    // A request to the window while the engine counts as answering one of its own.
    virtual qint32 AskWindowInCallback(RetailRequest code) = 0;

    // The cashier told: a message box of text, and the display's two lines.
    virtual void TellCashier(const QString &text, const QString &line1, const QString &line2, quint8 kind) = 0;
    // Yes or no from the cashier.
    virtual bool Confirm(const T_RMessage &question) = 0;
    // A question with a kind of answer other than yes or no (2: yes, no or cancel).
    virtual bool Ask(const T_RMessage &question, qint32 kind) = 0;
    // A line of text asked of the cashier; false when the cashier cancels.
    virtual bool AskText(const QString &text, const QString &caption, const QString &line2, qint32 kind,
                         QString &answer) = 0;
    // A line of text asked of the cashier in a dialog of the engine's; false when cancelled.
    virtual bool AskInput(const T_RMessage &message, QString &answer, qint32 kind) = 0;
    // The operator's and the customer's display.
    virtual void ShowPrompt(const QString &text, const QString &line1, const QString &line2, bool toCustomers,
                            bool keep) = 0;
    // The prompt of the state the till stands in.
    virtual void ShowStatePrompt() = 0;
    // The receipt's lines and header shown again, and one changed sale line.
    virtual void RefreshReceipt() = 0;
    virtual void ShowSaleLine(const TSaleLine &line) = 0;

    // The state stack: a dialog's state entered over the current one and left
    // again, and a move to another state (false when the state refuses it).
    virtual void PushState(RetailState state) = 0;
    virtual void PopState() = 0;
    virtual bool SetState(RetailState state) = 0;
    // A fresh receipt, its header from the current transaction type.
    virtual void ResetReceipt() = 0;

    // The print-out's width in characters, and the currency's decimals.
    virtual qint32 LineWidth() const = 0;
    virtual qint32 CurrencyDecimals() const = 0;
    // The entry of the station's code tables with id, and the entry of code in
    // table number of type; null when there is none.
    virtual const TPosTableEntry *CodeTableEntry(qint32 id) const = 0;
    virtual const TPosTableEntry *FindTableEntry(qint32 type, qint32 number, const QString &code) const = 0;

protected:
    ~TRetailConductorServices() = default;
};

#pragma once

#include "RetailCodes.h"
#include "RetailLists.h"
#include "RetailRecords.h"
#include "TRetailHost.h"
#include "TRetailFiscal.h"
#include "TRetailJournal.h"
#include "TRetailLineEntry.h"
#include "TRetailLoyalty.h"
#include "TRetailPayments.h"
#include "TRetailReceipt.h"
#include "TRetailSession.h"
#include "TRetailStationSettings.h"
#include "TRetailTotals.h"

#include "core/formula/FormulaEvaluator.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <memory>
#include <vector>

// The sales engine of the point of sale: state, open receipt, operator, key table
// and rights. It runs no SQL, opens no window and talks to no device; everything
// outside its memory goes through its host (TRetailHost) and the numbered requests
// the host answers (RetailRequest).
class T_Retail final : private TRetailFiscalServices, private TRetailJournalServices, private TRetailSessionServices,
                       private TRetailPaymentsServices, private TRetailLoyaltyServices,
                       private TRetailLineEntryServices
{
public:
    T_Retail();
    ~T_Retail();
    T_Retail(const T_Retail &) = delete;
    T_Retail &operator=(const T_Retail &) = delete;

    // The window the engine runs in, null when none is attached; the engine does
    // not own it. A dialog's overlay stands in front of it while it is open.
    void SetHost(TRetailHost *host) { m_window = host; }
    // The host the engine asks: the latest overlay, else the window, else a host
    // that answers nothing.
    TRetailHost &Host() const override;
    bool HostAnswers(RetailHostCall call) const override { return Host().Answers(call); }

    // The station's settings, read by the engine and its parts.
    const TRetailStationSettings &Settings() const { return m_settings; }
    // The station set-up's access: it alone fills the settings.
    TRetailStationSettings &SetupSettings() { return m_settings; }

    // State, dispatch and input.
    RetailState State() const { return Receipt.State(); }
    // The special functions: the till's state they are for (its own, under the function list
    // or a dialog standing in front of it), whether the list offers one there (its status
    // digits and the state its command runs in), and why it cannot run there, in words
    // (empty when it can).
    RetailState FunctionsState() const;
    bool FunctionOffered(const TRetailRight &function) const;
    QString FunctionRefusal(const TRetailRight &function) const;
    bool SetState(RetailState newState) override;
    void ExecuteKeyMacro(qint32 key, const QString &text, bool echo);
    void ExecuteCommand(const QString &name);
    bool CheckRight(qint32 right);
    void PlayMacro(const QString &text);
    bool FindVatSlot(const QString &text, qint32 &index) const override;
    void SetInputText(const QString &text) override;
    bool Confirm(const T_RMessage &message) override;
    bool Ask(const T_RMessage &message, qint32 kind) override;
    // Sends request code to the window; 0 when no host answers requests.
    qint32 Request(RetailRequest code, const QString &text = {}) override;
    // Sends a request that carries a sale line (SendSaleLine).
    qint32 Request(RetailRequest code, const TSalesRec &line);

    // Prompts, messages and the state stack.
    void ShowMessage(const T_RMessage &message) override;
    void ShowPrompt(const QString &text, const QString &line1, const QString &line2, bool toCustomers,
                    bool keep) override;
    void ShowDisplayLine(qint32 n, const QString &text) override;
    void EchoInput();
    void ShowSaleLine(const TSaleLine &line) override;
    void ShowPaymentLine(const TPayLineRec &line) override;
    void ShowSubtotal() override;
    void StepGift(qint32 step);
    void ShowChange();
    void PushState(RetailState state) override;
    void PopState() override;
    void CenterText(QString &text, QChar fill) const override;
    QString AmountText(double value) const override;

    // Receipt totals.
    void RecalcSaleLine(qint32 n) override;
    void RecalcReceiptTotals();
    bool CheckReceiptLines(T_RMessage &message);

    // Start-up, device requests and the receipt life cycle.
    bool Start();
    void Recover();
    void ResetReceipt() override;
    bool BeginNewLine() override;
    void RefreshReceipt() override;
    bool SendBatchedLines();
    bool CompleteReceipt() override;
    bool CloseReceipt() override;
    void VoidReceipt() override;
    bool PrintGiftList();

    TRetailReceipt Receipt;
    // The line entry: item, quantity, price, void and discount commands, the line
    // being entered, the station's line settings.
    TRetailLineEntry Lines{*this, m_settings, Receipt, Journal, Session, Payments, Loyalty};
    // The recovery journal, and the requests to the fiscal device.
    TRetailJournal Journal{*this, Receipt, Fiscal, Payments};
    TRetailFiscal Fiscal{*this};
    // The operator's session, the receipt's transaction type, customer and orders, the reports.
    TRetailSession Session{*this, Receipt, Fiscal, Journal, Payments};

    // Pay modes and the station's payment settings.
    TRetailPayments Payments{*this, Receipt, Fiscal, Journal, Session};

    // Promotions valid today and the station's loyalty settings.
    TRetailLoyalty Loyalty{*this, Receipt, Lines, Journal, Payments};

    // The receipt's recalled document (series code and number), RC_REFDOC of the receipt.
    const QString &ReferenceDocument() const { return m_referenceDocument; }
    void SetReferenceDocument(const QString &document) { m_referenceDocument = document; }

    // The input line's sub-state (1 a new sale line, 10 the clerk, 11 the password).
    quint8 CurrentInputMode() const override { return InputMode; }
    void SetInputMode(quint8 mode) override { InputMode = mode; }
    // Set while the engine is inside a callback that may re-enter it, or while the
    // window writes the line datasets for it: the datasets then take the rows as they come.
    bool InsideCallback() const { return InCallback; }
    void SetInsideCallback(bool inside) { InCallback = inside; }
    // The key runner's guard: a key or command text is running, a key's own code is replayed.
    bool RunningMacro() const { return MacroRunning; }
    bool ReplayingKeyCode() const { return KeyCodeReplay; }
    // Runs a key text inside the command under way, as its own nested run.
    void ExecuteNestedKeyMacro(const QString &text);

    // The till's state as the windows and the tests read it; the engine alone changes it.
    // The cashier's input line (the key codes typed since the last command), and its echo
    // on the display ('*' for each key of a password).
    const QString &TypedKeys() const override { return InputText; }
    const QString &InputEchoText() const { return InputEcho; }
    // Calculator input, started with the '=' key.
    bool InCalculatorMode() const { return CalcMode; }
    // The display's two lines as last shown, and the copy they are restored from.
    const T_RMessage &DisplayMessage() const { return DisplayMsg; }
    const T_RMessage &SavedDisplayMessage() const { return SavedDisplayMsg; }
    // No operator is logged in, or the receipt was cleared.
    bool WithoutReceipt() const { return NoReceipt; }
    // The recovery journal is being replayed at start.
    bool InRecovery() const { return Recovering; }
    // The journal was left with the till locked.
    bool RecoveredLocked() const { return LockedAtRecovery; }
    // The gift list's entry shown while gift codes are browsed, and the function list's; -1 after CANCEL.
    qint32 GiftListIndex() const { return GiftIndex; }
    // The receipt's comment lines (the loyalty points' text), and its flags.
    const QString &ReceiptComment() const { return CommentText; }
    quint32 ReceiptFlagBits() const { return ReceiptFlags; }
    // Training receipts: the device prints them as such and none is fiscal.
    bool InTraining() const override { return TrainingMode; }
    // The add-on screen is choosing the extras of the line.
    bool SelectingAddOns() const { return AddOnsSelecting; }
    // The number of pushed states, 0 to 10.
    quint8 PushedStates() const { return StateDepth; }
    // The phone order form is open.
    bool PhoneCallOpen() const { return PhoneCallActive; }

private:
    friend class TRetailHostOverlay;
    // The tests' plant of a state the engine would reach only through a run.
    friend class TRetailTestAccess;
    QString InputText;
    // Text a handler leaves to become the input text again once the current command has finished.
    QString PendingInput;
    QString InputEcho;
    bool CalcMode = false;
    T_RMessage DisplayMsg;
    T_RMessage SavedDisplayMsg;
    bool NoReceipt = true;
    bool Recovering = false;
    bool LockedAtRecovery = false;
    qint32 GiftIndex = -1;
    QString CommentText;
    quint32 ReceiptFlags = 0;
    bool TrainingMode = false;
    bool AddOnsSelecting = false;
    quint8 StateDepth = 0;
    bool PhoneCallActive = false;

    TRetailHost *m_window = nullptr;
    quint8 InputMode = 0;
    bool KeyCodeReplay = false;
    bool MacroRunning = false;
    // The right of the special function being played, approved already (0: none).
    qint32 m_approvedRight = 0;
    bool InCallback = false;
    QString m_referenceDocument;
    TRetailStationSettings m_settings;
    // The receipt's totals and its lines' computation, memoised.
    TRetailTotals m_totals;

    qint32 SendRequest(RetailRequest code, const QString &text, const TRetailRequestLine *line) override;
    // Reached by the parts only through their faces, or by the engine alone.
    struct CommandEntry;
    // Whether the command named name may run: its states and right; refused, the
    // cashier is told in words why.
    bool CheckCommandAllowed(const CommandEntry &command, const QString &name);
    void ProcessKey(qint32 code);
    void FlushInput() override;
    void CloseCommand();
    FormulaValue MacroVariable(qint32 variableId) const;
    void NotifyStateChange();
    void RestorePrompt();
    void ShowStatePrompt() override;
    void UnwindStates();
    bool SaleLineExists(qint32) const { return true; }
    // The receipt's checks and totals while a sale line is checked and
    // committed: the totals of the leading committed lines are taken as kept.
    bool CheckReceiptTrustingCommitted(T_RMessage &message) override;
    void ComputeTotalsTrustingCommitted() override;
    bool InitDevice();
    bool OpenDeviceReceipt() override;
    const TPosTableEntry *FindTableEntry(qint32 type, qint32 number, const QString &code = {}) const override;
    qint32 CountTableEntries(qint32 type, qint32 number) const;
    // Input keys and the function list.
    bool CalculateTypedFormula() override;
    void FunctionCommand() override;
    void StepFunction(qint32 step);
    bool AskInput(const T_RMessage &message, QString &answer, qint32 kind) override;
    void ReplayKeys(const QString &text) override;
    void CancelCommand() override;
    // The command refused in this state: "(100 + state)", and why when a reason is given.
    void RefuseInState(const QString &reason = QString()) override;
    void TellCashier(const QString &text, const QString &line1, const QString &line2, quint8 kind) override;
    bool PrintTotal() override;
    bool StoreReceipt(bool must);
    // Request 58: the window's answer (1 stored, 0 stored and removed again since
    // its print failed, below 0 not stored).
    qint32 FinishStore(bool must);
    // The receipt the device has closed (state 8) stored; false when the database
    // refused it: it stays in state 8 with its journal (StoreRefused) and is
    // stored again at the cashier's next key, or at the next start.
    bool StoreClosedReceipt();
    // The store's refusal for the cashier: the engine's words, the window's reason.
    QString StoreRefusalText(const QString &text);
    void PrintBanner(const QString &text) override;
    bool AskText(const QString &text, const QString &caption, const QString &line2, qint32 kind,
                 QString &answer) override;
    // The fiscal requests' face.
    void DeviceError(qint32 &error, QString &text) override;
    void LogDeviceError(const QString &text) override;
    ReceiptFiscalMode FiscalMode() const override { return Receipt.FiscalMode(); }
    // The journal's face.
    bool RecoveredReceiptStored() override;
    void ReceiptRecovered() override;
    void CloseTill() override;
    qint32 CurrencyDecimals() const override { return m_settings.CurrencyDecimals; }
    bool LoadUserSecrets(qint32 userId, QString &key, QString &salt) override;
    // The face of the parts that run the cashier's commands.
    void ForgetInput() override { SetInputText(QString()); }
    qint32 AskWindowInCallback(RetailRequest code) override;
    qint32 LineWidth() const override { return m_settings.LineWidth; }
    const TPosTableEntry *CodeTableEntry(qint32 id) const override;
    // The operator's session's face.
    void KeepLockedAtRecovery(bool locked) override { LockedAtRecovery = locked; }
    quint32 BannerOptions() const override { return m_settings.BannerOptions; }
    qint32 PosNo() const override { return m_settings.PosNo; }
    qint32 TakeLoyaltyCard() override { return Loyalty.LoyaltyCardCommand(false); }
    // The payments' face.
    bool ZeroTotalForbidden() const override { return m_settings.ZeroTotalForbidden; }
    QString StoreCashMovement() override;
    // The loyalty's face.
    void ShowToCustomer(const QString &line1, const QString &line2) override;
    void SetReceiptComment(const QString &text) override { CommentText = text; }
    void RestartGiftList() override { GiftIndex = -1; }
    // The line entry's face.
    void DropTypedKeys() override { InputText.clear(); }
    void ShowFirstDisplayLine(const QString &text) override;
    void EndAddOnsSelection() override { AddOnsSelecting = false; }
    void UnwindBeforeNextKey() override { UnwindRequested = true; }
    void KeepStatesAtNextKey() override { UnwindBlocked = true; }
    // The overlays in the order they came, the latest last.
    std::vector<TRetailHostOverlay *> m_overlays;

    struct StackEntry
    {
        RetailState state = RetailState::Unknown;
        quint8 inputMode = 0;
        QString line1;
        QString input;
    };
    static const CommandEntry *FindCommand(const QString &name);
    // The state mask of a command name (0: any state); false for a name that is no command.
    static bool FindCommandMask(const QString &name, quint32 &mask);
    // The gate's refusal in this state: the receipt refreshed or the payment left first.
    void RefuseCommandInState(const QString &reason = {});

    void RunData();
    void RunClear();
    void RunUpDown(bool up);
    void RunDrawer();
    void RunWithExternal(RetailRequest request, bool withInput);
    void RefusedMessage(const QString &text, const QString &line1);
    // The gate's refusal of a right nobody approved.
    void RefuseRight();
    // TillIdle while the till is closed or free, TillBusy in every other state.
    void SendTillActivity();
    bool RightGranted(qint32 right);
    void ShowLastSaleLine();
    void ShowLastPaymentLine();
    bool AskVoidAfterDeviceError(bool &voided);
    void FinishCompletion(bool byPayment);
    // Ends or keeps the receipt recovered in state 3, 4 or 5 by how it ended
    // and whether the device still has a receipt open.
    void ResolveRecoveredReceipt(bool deviceOpen);
    // Ends a recovered receipt whose end (paid, or closed in cash) the journal
    // holds: every line and payment reached the device before it, so at most the
    // device's closing is sent, never the receipt again; then it is stored.
    // False when the device does not close it.
    bool FinishJournaledEnd(bool deviceOpen);
    // The receipt's end goes to the journal before the store or the device hear
    // of it (what the store's check of a recovered receipt relies on): the end
    // kind is written, or put back and the cashier told why the receipt waits.
    bool JournalReceiptEnd(ReceiptEndKind kind);
    // The journal takes a commit now; else the cashier is told that the receipt
    // waits, and nothing is sent to the device.
    bool JournalTakesTheEnd();


    T_RMessage Msg;
    bool UnwindRequested = false;
    bool UnwindBlocked = false;
    bool SavedRunning = false;
    bool ReceiptSaved = false;
    // The database refused the receipt the device closed: it waits in state 8.
    bool StoreRefused = false;
    bool Resetting = false;
    // The gift list or the subtotal promotions printed a slip for this receipt,
    // so the paper is cut when the receipt ends.
    bool SlipPrinted = false;
    std::array<StackEntry, 10> m_stack{};
    bool m_abort = false;
    bool m_shift = false;
    bool m_echo = true;
    std::unique_ptr<FormulaEvaluator> m_evaluator;
};


// The one engine of the process: empty until the first sales window creates it.
T_Retail *RetailEngine();
// The engine, created when there is none yet.
T_Retail &CreateRetailEngine();
// Frees the engine when its window is destroyed; the global is empty again.
void FreeRetailEngine();

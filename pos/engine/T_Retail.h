#pragma once

#include "RetailCodes.h"
#include "RetailLists.h"
#include "RetailRecords.h"
#include "TRetailHost.h"
#include "TRetailClosing.h"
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
                       private TRetailLineEntryServices, private TRetailClosingServices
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
    void ShowChange() override;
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
    bool SendBatchedLines() override;
    bool PrintGiftList() override;

    TRetailReceipt Receipt;
    // The line entry: item, quantity, price, void and discount commands, the line
    // being entered, the station's line settings.
    TRetailLineEntry Lines{*this, m_settings, Receipt, Journal, Session, Payments, Loyalty, Closing};
    // The recovery journal, and the requests to the fiscal device.
    TRetailJournal Journal{*this, Receipt, Fiscal, Payments};
    TRetailFiscal Fiscal{*this};
    // The operator's session, the receipt's transaction type, customer and orders, the reports.
    TRetailSession Session{*this, Receipt, Fiscal, Journal, Payments};

    // Pay modes and the station's payment settings.
    TRetailPayments Payments{*this, Receipt, Fiscal, Journal, Session, Closing};

    // Promotions valid today and the station's loyalty settings.
    TRetailLoyalty Loyalty{*this, Receipt, Lines, Journal, Payments};

    // The receipt's closing: its completion, void and store, the retry of a refused
    // store, a till movement's store, its number, date and document kind.
    TRetailClosing Closing{*this, m_settings, Receipt, Fiscal, Journal, Session, Payments, Loyalty};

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
    // Runs a key text inside the command under way, as its own nested run.
    void ExecuteNestedKeyMacro(const QString &text);

    // The till's state as the windows read it; the engine alone changes it (the tests read
    // the rest of it through their access, testsupport/retailaccess.h).
    // The cashier's input line (the key codes typed since the last command).
    const QString &TypedKeys() const override { return InputText; }
    // The display's two lines as last shown.
    const T_RMessage &DisplayMessage() const { return DisplayMsg; }
    // The journal was left with the till locked.
    bool RecoveredLocked() const { return LockedAtRecovery; }
    // The receipt's comment lines (the loyalty points' text).
    const QString &ReceiptComment() const { return CommentText; }
    // Training receipts: the device prints them as such and none is fiscal.
    bool InTraining() const override { return TrainingMode; }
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
    // The empty line the free till opened for what was typed, dropped before a command of the free till alone.
    void DropEmptyLine();
    bool RightGranted(qint32 right);
    void ShowLastSaleLine();
    void ShowLastPaymentLine();
    bool AskVoidAfterDeviceError(bool &voided);
    // Ends or keeps the receipt recovered in state 3, 4 or 5 by how it ended
    // and whether the device still has a receipt open.
    void ResolveRecoveredReceipt(bool deviceOpen);
    // Ends a recovered receipt whose end (paid, or closed in cash) the journal
    // holds: every line and payment reached the device before it, so at most the
    // device's closing is sent, never the receipt again; then it is stored.
    // False when the device does not close it.
    bool FinishJournaledEnd(bool deviceOpen) override;


    T_RMessage Msg;
    bool UnwindRequested = false;
    bool UnwindBlocked = false;
    bool SavedRunning = false;
    bool Resetting = false;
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

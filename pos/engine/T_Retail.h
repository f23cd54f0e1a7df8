#pragma once

#include "RetailCodes.h"
#include "RetailLists.h"
#include "RetailRecords.h"
#include "TRetailHost.h"
#include "TRetailJournalState.h"
#include "TRetailLoyalty.h"
#include "TRetailPayments.h"
#include "TRetailReceipt.h"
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

// One POS function with its rights, as the station set-up loads it.
struct TRetailRight
{
    qint32 FnId = 0;
    QString FnCode;
    QString Description;
    qint32 FnMode = 0;
    QString FnStatus;
    std::array<quint8, 3> Denied{}; // user groups 1, 2 and 3: 1 = the right is denied
    QString FnData;
};

// One key of the key table: command code (negative: dead key; 0: the key itself;
// positive: replayed as that code), the loader's value and the key's macro.
struct TRetailKey
{
    qint32 Command = 0;
    qint32 LoaderValue = 0;
    bool HasMacro = false;
    QString Macro;
};

// A POS transaction type as the receipt reset copies it into the receipt header.
struct TRetailTransType
{
    qint32 Id = 0;
    QString Name;
    ReceiptFiscalMode FiscalMode = ReceiptFiscalMode::Immediate;
    qint32 Series = 0;
    qint32 ReceiptKind = 0;
    quint8 CheckAfm = 0;
    quint8 Fiscal = 0; // the document-kind byte that sets the driver's receipt mode
    quint8 Packing = 0;
    quint8 EnableInvoice = 0;
    quint8 ShowDiscounts = 0;
    quint8 Print = 0;
    qint32 ReqCode = 0;
    qint32 DocKind = 0; // document kind of the series
    QString InvoiceCode = {}; // the platform invoice type (INV_CODE) of the type's own series
};

#pragma pack(push, 1)
// The customer look-up's record: the search text in, the customer's id and name out.
struct TCustomerSearch
{
    ShortString<20> Text;
    qint32 Id;
    ShortString<39> Name;
};

// The customer details of the receipt (491 bytes): filled when the cashier takes
// a customer from the customer card, cleared for every new receipt.
struct TCustomerDetailsRec
{
    qint32 Id;
    ShortString<15> TaxId;
    ShortString<39> Name;
    ShortString<39> SecondName;
    double DiscountPercent;
    ShortString<15> Code;
    ShortString<50> Address1;
    ShortString<50> Address2;
    ShortString<7> PostCode;
    ShortString<19> Area;
    ShortString<15> Phone1;
    ShortString<15> Phone2;
    ShortString<29> Occupation;
    ShortString<19> TaxOffice;
    ShortString<5> Floor;
    ShortString<50> City;
    ShortString<5> StreetNo;
    char unused399[92];
};
static_assert(sizeof(TCustomerDetailsRec) == 491);
#pragma pack(pop)

// One barcode pattern of the station: codes that start with Prefix carry a
// weight (kind 1) or a price (kind 2) in characters 8 to 12, times Factor, or
// are a discount coupon (3) or a loyalty card (4).
struct TBarcodePattern
{
    QString Prefix;
    qint32 Kind = 0;
    double Factor = 1.0;
};

// One entry of the station's code tables (coupons of the receipt total, transaction texts).
struct TPosTableEntry
{
    qint32 Id = 0;
    qint32 TableNo = 0;
    qint32 Type = 0;
    QString Code;
    QString Description;
};

// A bonus rule valid today, as the automatic actions after a sold item read it.
struct TRetailBonusRule
{
    QString Weekdays;           // digits 1 (Monday) to 7 of the days it runs
    QTime From;                 // both null or both midnight: the whole day
    QTime To;
    BonusMode Kind = BonusMode::None; // ItemPoints: every item; ListedItems: the items it lists
    QList<qint32> Families;     // family ids of its items
    QStringList Codes;          // item codes of its items
    BonusReward RewardType = BonusReward::Amount; // Amount per unit, Percent of the line, Coupon notice
    double Value = 0.0;
    double CategoryValue = -1.0; // value for the card's category; below 0 none
    QString Text;
};

// The sales engine of the point of sale: state, open receipt, operator, key table
// and rights. It runs no SQL, opens no window and talks to no device; everything
// outside its memory goes through its host (TRetailHost) and the numbered requests
// the host answers (RetailRequest).
class T_Retail final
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
    TRetailHost &Host() const;
    bool HostAnswers(RetailHostCall call) const { return Host().Answers(call); }

    // State, dispatch and input.
    RetailState State() const { return Receipt.Status.State; }
    bool SetState(RetailState newState);
    void ExecuteKeyMacro(qint32 key, const QString &text, bool echo);
    void ExecuteCommand(const QString &name);
    bool CheckCommandAllowed(qint32 right, quint32 mask);
    bool CheckRight(qint32 right);
    void ProcessKey(qint32 code);
    void PlayMacro(const QString &text);
    bool FindVatSlot(const QString &text, qint32 &index) const;
    void SetInputText(const QString &text);
    void FlushInput();
    void CloseCommand();
    bool Confirm(const T_RMessage &message);
    bool Ask(const T_RMessage &message, qint32 kind);
    FormulaValue MacroVariable(qint32 variableId) const;
    void NotifyStateChange();
    // Sends request code to the window; 0 when no host answers requests.
    qint32 Request(RetailRequest code, const QString &text = {});
    // Sends a request that carries a sale line (SendSaleLine).
    qint32 Request(RetailRequest code, const TSalesRec &line);

    // Prompts, messages and the state stack.
    void ShowMessage(const T_RMessage &message);
    void ShowPrompt(const QString &text, const QString &line1, const QString &line2, bool toCustomers, bool keep);
    void RestorePrompt();
    void ShowDisplayLine(qint32 n, const QString &text);
    void EchoInput();
    void ShowStatePrompt();
    void ShowSaleLine(const TSaleLine &line);
    void ShowPaymentLine(const TPayLineRec &line);
    void ShowSubtotal();
    void StepGift(qint32 step);
    void ShowChange();
    void PushState(RetailState state);
    void PopState();
    void UnwindStates();
    void CenterText(QString &text, QChar fill) const;
    void PrintBanner(const QString &text);
    QString FormatAmount(double value) const;
    void Notify(const QString &text, const QString &line1, const QString &line2, quint8 kind);
    bool InputDialog(const T_RMessage &message, QString &answer, qint32 kind);
    bool AskLine(const QString &text, const QString &caption, const QString &line2, qint32 kind, QString &answer);

    // Receipt totals.
    void RecalcSaleLine(qint32 n);
    void RecalcReceiptTotals();
    bool CheckReceiptLines(T_RMessage &message);
    bool SaleLineExists(qint32) const { return true; }

    // Recovery journal.
    // Commits the state record and, for a sale line or payment, the line numbered
    // index (from 0): a new record at the end when position is below 0, else a
    // record that takes the place of the one at position. The commit is one write
    // (or, for a new or lagging journal, one renamed file). False when the journal
    // could not be written; the cashier has been told.
    bool WriteJournal(JournalRecord type, qint32 index, qint32 position);
    // Writes the whole journal anew from the receipt in memory, in one renamed file.
    bool RewriteJournal();
    // True when the journal holds the receipt in memory, written again whole if a
    // write failed before; false, with the cashier told why, when it still cannot
    // be written: no sale line or payment is taken then.
    bool JournalReady();
    // Journal first, device second: the sale line or payment numbered index is
    // written to the journal as committed before request asks the device for it,
    // so that after a kill the journal holds everything the device may have; a
    // refusal puts the journal back as it was. The commit then rewrites the
    // record in place (TakeJournaledPosition).
    bool JournalThenSend(JournalRecord type, qint32 index, RetailRequest request);
    // Where the record written ahead for the line or payment numbered index is,
    // forgotten once taken; -1 when none was written.
    qint32 TakeJournaledPosition(JournalRecord type, qint32 index);
    // The state a committed sale line or payment leads to: a receipt's first line
    // opens its sales, a payment ends its subtotal.
    RetailState StateAfterCommit(JournalRecord type) const;
    // Writes the commit of the sale line or payment numbered index at position,
    // with the state record of the state it leads to: a kill before the state
    // changes must not recover a paid receipt at its subtotal, nor a receipt's
    // first line under a free receipt that the next customer's would take over.
    void WriteCommitted(JournalRecord type, qint32 index, qint32 position);
    bool ReadJournal();
    void DeleteJournal();
    // The add-on texts of the committed lines, kept beside the journal (its line
    // record has no room for them) and rewritten whenever one changes.
    void WriteJournalAddOns();
    QString AddOnsJournalPath() const;
    // Puts the operator's password key and salt back into the receipt's state record after recovery.
    bool ReloadOperatorSecrets();

    // Start-up, device requests and the receipt life cycle.
    bool Start();
    bool InitDevice();
    void Recover();
    bool DeviceRequest(RetailRequest code, const QString &text = {});
    bool DeviceRequest(RetailRequest code, const TSalesRec &line);
    // A request that carries the payment line it prints (SendPaymentLine).
    bool DeviceRequest(RetailRequest code, const TPayLineRec &payment);
    bool FiscalRequest(RetailRequest code);
    bool FiscalRequest(RetailRequest code, const TSalesRec &line);
    bool FiscalRequest(RetailRequest code, const TPayLineRec &payment);
    bool OpenDeviceReceipt();
    bool PrintTotal();
    void ResetReceipt();
    bool BeginNewLine();
    void RefreshReceipt();
    bool SendBatchedLines();
    bool CompleteReceipt();
    bool CloseReceipt();
    void VoidReceipt();
    bool StoreReceipt(bool must);
    bool FinishStore(bool must);
    void UseGiftVouchers();
    bool BeginSession(const std::array<char, 135> &record);
    const TPosTableEntry *FindTableEntry(qint32 type, qint32 number, const QString &code = {}) const;
    qint32 CountTableEntries(qint32 type, qint32 number) const;
    bool CommitLine(bool force);
    void ApplySeller(const QString &text);
    void RecallByBarcode(const QString &text);
    qint32 FindLoyaltyCard(const QString &code);
    qint32 LookupCardInfo(const QString &code);
    bool PrintGiftList();
    void PrintCouponRetry(const QString &text, const QString &title);
    void RepriceLines();
    void OfferNewItem(const QString &code);

    // Sale lines. "Line n" is 1-based; 0 names the last line.
    qint32 SellCode(const QString &code, qint32 n);
    qint32 DetectBarcodeKind(const QString &code, qint32 &pattern) const;
    bool CheckSaleLine();
    bool CommitSaleLine();
    bool DropOpenSaleLine();
    bool UpdateSaleLine(qint32 n, const TSalesRec &backup);
    bool SetCurrentSaleLine(qint32 n);
    void SellComponents(qint32 n);
    void BuildGiftLinks(TSaleLine &line);
    void VoidSaleLine(qint32 n, double quantity);
    void ReleaseGiftsOfLine(qint32 index);
    void QueueDiscount(const QString &code, double value);
    void QueuePresent(const QString &code);
    void QueueGiftDiscount(const QString &code, double value);
    bool IsItemInGiftGroup(const TSaleLine &line, qint32 groupId) const;
    qint32 RemainingQuantity(const TSaleLine &line, double x) const;
    bool CanDropSaleLine() const { return true; }
    QString BuildCouponText(const QString &title, const QString &text1, const QString &text2, double value) const;

    // Item commands.
    void RunItemCode();
    void RunQuantity(bool weight);
    void RunQuantity2();
    void RunPrice();
    void RunRefund();
    void RunVoid();
    void RunVoidReceipt();
    void RunVerifyPrice();
    void RunEnter();

    // Discounts.
    void ApplyDiscount(qint32 mode);
    qint32 FindDiscountTarget(const QString &code, bool percent, double value) const;
    bool DiscountFits(const TSalesRec &line, bool percent, double value) const;

    // Operators.
    void OperatorDialog();
    void UnlockDialog();
    void LogoutCommand();
    void LockCommand();
    bool PasswordMatches(const QString &typed) const;
    // The text of the dialog's step: the typed keys, or at the password step the
    // dialog's own password text when a log-in dialog gives one.
    QString TypedInput(const QString &keys) const;

    // Customer, transaction type, seller, courier and orders.
    void TransactionCommand(qint32 flag);
    void CustomerCommand();
    void SellerCommand();
    void ItemSellerCommand();
    void DeliverCommand();
    void VehicleCommand();
    void SearchOrderCommand();
    void RecallCommand();

    // Device reports and the cash report print-out.
    void XReportCommand();
    void ZReportCommand();
    void ClerkReportCommand();
    void DailyReportCommand();
    void PrintCashCommand();
    void AddCashReportHeader(const QString &title, TStrList &lines);
    QString PadReportLine(const QString &text, QChar fill) const;

    // Input keys and the function list.
    bool RunCalculator();
    void FunctionCommand();
    void StepFunction(qint32 step);

    TRetailReceipt Receipt;
    std::array<char, 135> LoginRecord{};
    QString InputText;
    quint8 InputMode = 0;
    QString PendingInput;
    QString InputEcho;
    bool CalcMode = false;
    T_RMessage Msg;
    T_RMessage DisplayMsg;
    T_RMessage SavedDisplayMsg;
    bool UnwindRequested = false;
    bool UnwindBlocked = false;
    bool SavedRunning = false;
    bool KeyCodeReplay = false;
    bool MacroRunning = false;
    bool NoReceipt = true;
    bool Recovering = false;
    bool LockedAtRecovery = false;
    qint32 GiftIndex = -1;
    qint32 PosNo = 0;
    qint32 LineWidth = 30;
    quint32 BannerOptions = 0;
    qint32 CurrencyDecimals = 2;
    QString JournalPath;
    std::array<TRetailKey, 256> KeyTable{};
    std::array<TVatSlot, 9> VatTable{};
    std::vector<TRetailRight> Rights;
    std::vector<TRetailTransType> TransTypes;
    QString EftText1;
    QString EftText2;
    QString FooterText;
    QString CommentText;
    quint32 DefaultReceiptFlags = 0;
    quint32 ReceiptFlags = 0;
    qint32 DrawerOpenWhen = 0; // 1 before the device closes the receipt, 2 after
    QString BarcodeCheck;
    bool TrainingMode = false;
    bool ReceiptSaved = false;
    bool Resetting = false;
    bool InCallback = false;
    bool AddOnsSelecting = false;
    std::array<bool, 3> TransFlags{};
    // The gift list or the subtotal promotions printed a slip for this receipt,
    // so the paper is cut when the receipt ends.
    bool SlipPrinted = false;
    // Gift group of the gift being applied; -1 none.
    qint32 CurrentGiftGroup = -1;
    quint8 StateDepth = 0;

    // Station settings of the sale lines, discounts and till functions; the
    // station set-up fills them.
    double LineQuantityLimit = 0.0;  // 0: none
    double LineValueLimit = 0.0;     // 0: none
    bool ZeroValueForbidden = false;
    qint32 PriceFlags = 0;           // bit 0: an item without a price is not asked for one
    qint32 SafetyLimitMode = 0;      // 0 off, 1 refuse, 2 warn, 3 ask
    bool ComponentsPopup = false;
    bool ComponentsCommitOn = false;   // lines with components are committed apart
    bool ComponentsCommitSecond = false; // ... as kind 2 in place of kind 1
    qint32 SecondTransaction = -1;
    quint32 DeviceOptions = 0;
    bool ZeroTotalForbidden = false;
    bool BackToSubtotal = false;
    bool AskSplitDiscount = false;
    bool BeepAfterLine = false;
    QString StoreCode;
    std::vector<TBarcodePattern> BarcodePatterns;
    std::vector<TPosTableEntry> PosTables;
    std::vector<TRetailBonusRule> BonusRules;
    // Pay modes and the station's payment settings.
    TRetailPayments Payments{*this};
    qint32 TransDocKind = 0;        // document kind of the current transaction's series

    // Promotions valid today and the station's loyalty settings.
    TRetailLoyalty Loyalty{*this};

    // Operators.
    bool OperatorXReport = false;   // the clerk report at log-out
    bool AutoDailyReport = false;   // the daily cash report kind 9 at log-out
    bool AutoReportRunning = false;
    RetailState StateBeforeLock = RetailState::Unknown;
    bool DialogNew = false;

    // Customer, courier and vehicle of the receipt.
    qint32 CustomerId = 0;
    qint32 RetailCustomerId = 0;    // the station's default customer
    QString CustomerName;
    TCustomerDetailsRec CustomerDetails{};
    QString CourierCode;
    QString CourierName;
    QString Vehicle;
    bool PhoneCallActive = false;   // set while the phone order form is open
    QString TransCustomer;          // the customer text asked for a transaction type
    QString ReferenceDocument;      // the recalled document (series code and number), RC_REFDOC of the receipt
    bool ReceiptTransformed = false;

    // Work values of the sale lines and discounts.
    bool LineCommitMode = false;
    qint32 LineCommitKind = 0;
    bool DiscountInProgress = false;
    bool RepricingGuard = false;
    bool RecallAsCopy = false;
    bool GiftsSuspended = false;
    bool GiftsOff = false;         // set while a command adds lines by itself
    qint32 CurrentGiftType = 0;    // rule type of the gift being applied
    double FreeGiftQuantity = 0.0;
    qint32 CardResult = 0;
    QString LastCheckedCode;       // the item of the last price check
    std::array<double, 8> GrossBeforeLine{}; // gross per VAT slot before the line being checked
    bool GridWindow = false;       // the grid sales window is active
    // The window answered the last commit with "not complete yet" (request 68):
    // the line stays open for the columns still to be typed.
    bool LineHeldByWindow = false;

private:
    friend class TRetailHostOverlay;
    TRetailHost *m_window = nullptr;
    // The overlays in the order they came, the latest last.
    std::vector<TRetailHostOverlay *> m_overlays;

    struct StackEntry
    {
        RetailState state = RetailState::Unknown;
        quint8 inputMode = 0;
        QString line1;
        QString input;
    };
    struct CommandEntry;
    static const CommandEntry *FindCommand(const QString &name);

    void RunCancel();
    void RunData();
    void RunClear();
    void RunUpDown(bool up);
    void RunDrawer();
    void RunWithExternal(RetailRequest request, bool withInput);
    qint32 SendRequest(RetailRequest code, const QString &text, const TRetailRequestLine *line);
    bool SendDeviceRequest(RetailRequest code, const QString &text, const TRetailRequestLine *line);
    // Whether the receipt's fiscal mode sends the request to the device at all.
    bool FiscalModeSends(RetailRequest code) const;
    void RefusedMessage(const QString &text, const QString &line1);
    // The command refused in this state: "(100 + state)", and why when a reason is given.
    void RefuseInState(const QString &reason = QString());
    // TillIdle while the till is closed or free, TillBusy in every other state.
    void SendTillActivity();
    bool RightGranted(qint32 right);
    void ShowLastSaleLine();
    void ShowLastPaymentLine();
    bool AskVoidAfterDeviceError(bool &voided);
    qint32 LookupItem(const QString &typed, TItemRec &item, qint32 &kind, double &weight, double &value);
    // One look-up round of a code: a scale or price code by its item part, any
    // other code exactly and, in the first round, by its 12- or 13-character forms.
    qint32 FindByCode(const QString &code, qint32 kind, qint32 attempt, TItemRec &item);
    // The code of the next round of a failed look-up; false when there is none.
    static bool NextRetryCode(QString &code, qint32 attempt);
    void FillSaleLine(qint32 n, const TItemRec &item, qint32 kind, double weight, double value);
    bool AskLinePrice(TSaleLine &line);
    void VoidOneLine(qint32 n, double quantity);
    void ReplayMacro(const QString &text);
    void AfterItemSold(qint32 n);
    void FinishGiftLine(qint32 n);
    void LeaveSubtotalForLine();
    void CheckPrice(const QString &code);
    void FinishCompletion(bool markVouchers);
    // Ends or keeps the receipt recovered in state 3, 4 or 5 by how it ended
    // and whether the device still has a receipt open.
    void ResolveRecoveredReceipt(bool deviceOpen);
    void CompleteLogin();
    void Unlock();
    bool TakeTransaction(const TRetailTransType &type);
    bool LookupCustomer(const QString &text, qint32 &customer, QString &name, bool takeDefault);

    // The receipt's totals and its lines' computation, memoised.
    TRetailTotals m_totals;
    // The journal's own state: behind the receipt or not, the record written
    // ahead of its device request, the add-ons beside it.
    TRetailJournalState m_journal;
    // A journal write failed: the cashier is told the first time.
    void JournalWriteFailed(const QString &error);

    std::array<StackEntry, 10> m_stack{};
    bool m_abort = false;
    bool m_shift = false;
    bool m_echo = true;
    std::unique_ptr<FormulaEvaluator> m_evaluator;
};

// The kind of a typed or swiped card text: 3 a short magnetic track (";" first,
// "=" seventh, ten characters), 1 another text holding ";" and "=", 0 any other.
quint8 ClassifyCardText(const QString &text);
// A Greek tax number: nine digits whose last is the check digit of the first eight.
bool IsValidTaxNumber(const QString &text);

// The one engine of the process: empty until the first sales window creates it.
T_Retail *RetailEngine();
// The engine, created when there is none yet.
T_Retail &CreateRetailEngine();
// Frees the engine when its window is destroyed; the global is empty again.
void FreeRetailEngine();

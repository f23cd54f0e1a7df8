#pragma once

#include "RetailRecords.h"
#include "TRetailConductorServices.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

class TRetailClosing;
class TRetailJournal;
class TRetailLoyalty;
class TRetailPayments;
class TRetailReceipt;
class TRetailSession;
struct TRetailStationSettings;

// One barcode pattern of the station: codes that start with Prefix carry a
// weight (kind 1) or a price (kind 2) in characters 8 to 12, times Factor, or
// are a discount coupon (3) or a loyalty card (4).
struct TBarcodePattern
{
    QString Prefix;
    qint32 Kind = 0;
    double Factor = 1.0;
};

// What the cashier typed into a sale line's row in the window.
struct TSaleLineEdit
{
    QString Code;        // IT_BARCODE
    QString Description; // IT_DESC2
    double Quantity = 0.0;
    double Price = 0.0;
    double Value = 0.0;
    qint32 PriceId = 0;
    qint32 ItemId = 0;
};

// The station's settings of the sale lines and discounts, as the station set-up
// loads them.
struct TRetailLineSettings
{
    double LineQuantityLimit = 0.0;  // 0: none
    double LineValueLimit = 0.0;     // 0: none
    bool ZeroValueForbidden = false;
    qint32 PriceFlags = 0;           // bit 0: an item without a price is not asked for one
    qint32 SafetyLimitMode = 0;      // 0 off, 1 refuse, 2 warn, 3 ask
    bool ComponentsPopup = false;
    bool ComponentsCommitOn = false;   // lines with components are committed apart
    bool ComponentsCommitSecond = false; // ... as kind 2 in place of kind 1
    bool BackToSubtotal = false;
    bool AskSplitDiscount = false;
    bool BeepAfterLine = false;
    QString BarcodeCheck;
    std::vector<TBarcodePattern> BarcodePatterns;
};

// What the line entry needs of the engine besides what every part that runs the
// cashier's commands needs and the station's settings, the receipt, the journal,
// the session, the payments and the loyalty it is built with: the typed keys
// dropped or replayed, the command cancelled or refused, the message box and the
// display's first line, the receipt's next line, its lines' computation and
// checks, the device's receipt opened or voided, the calculator and the function
// list its ENTER runs, and how the dialog states end after a command. The engine
// implements it.
class TRetailLineEntryServices : public TRetailConductorServices
{
public:
    // The typed keys dropped without a word to the window, before keys are replayed.
    virtual void DropTypedKeys() = 0;
    // Keys and commands replayed as if typed, while the current command runs.
    virtual void ReplayKeys(const QString &keys) = 0;
    // The command under way cancelled: the input dropped and the state's prompt back.
    virtual void CancelCommand() = 0;
    // The command refused in this state, the input dropped; reason says why, when given.
    virtual void RefuseInState(const QString &reason = {}) = 0;
    // A message box of message.
    virtual void ShowMessage(const T_RMessage &message) = 0;
    // The display's first line shows text, which the echo of the typed keys and the state stack keep.
    virtual void ShowFirstDisplayLine(const QString &text) = 0;
    // A fresh line at the receipt's end once its last line is committed; false when none opens.
    virtual bool BeginNewLine() = 0;
    // Line n (1-based) computed again.
    virtual void RecalcSaleLine(qint32 n) = 0;
    // The receipt's checks and totals while a sale line is checked and
    // committed: the totals of the leading committed lines are taken as kept.
    virtual bool CheckReceiptTrustingCommitted(T_RMessage &message) = 0;
    virtual void ComputeTotalsTrustingCommitted() = 0;
    // The device's receipt opened for the first line; false when the device refuses.
    virtual bool OpenDeviceReceipt() = 0;
    // The VAT table's slot of a VAT letter; false when there is none.
    virtual bool FindVatSlot(const QString &text, qint32 &index) const = 0;
    // The typed formula ("=...") computed; false when the typed keys hold none.
    virtual bool CalculateTypedFormula() = 0;
    // The function list's command: the list browsed or the function chosen run.
    virtual void FunctionCommand() = 0;
    // The cashier is no longer choosing add-ons.
    virtual void EndAddOnsSelection() = 0;
    // Before the next key the dialog states are left, or they stay until the next cancel.
    virtual void UnwindBeforeNextKey() = 0;
    virtual void KeepStatesAtNextKey() = 0;

protected:
    ~TRetailLineEntryServices() = default;
};

// The line entry of the till: the item, quantity, price, refund, void and
// discount commands, the look-up of a typed or scanned code, the check and
// commit of the line being entered, the voids of committed lines and the
// lines a command adds by itself. It owns the station's line settings (the set-up
// fills them) and its own working values; it reaches the engine only through its
// face and the station's settings, the receipt, the journal, the session, the
// payments and the loyalty it is built with.
class TRetailLineEntry
{
public:
    TRetailLineEntry(TRetailLineEntryServices &engine, const TRetailStationSettings &settings,
                     TRetailReceipt &receipt, TRetailJournal &journal, TRetailSession &session,
                     TRetailPayments &payments, TRetailLoyalty &loyalty, TRetailClosing &closing)
        : m_engine(engine)
        , m_settings(settings)
        , m_receipt(receipt)
        , m_journal(journal)
        , m_session(session)
        , m_payments(payments)
        , m_loyalty(loyalty)
        , m_closing(closing)
    {
    }
    TRetailLineEntry(const TRetailLineEntry &) = delete;
    TRetailLineEntry &operator=(const TRetailLineEntry &) = delete;

    // The item commands of the key table.
    void RunItemCode();
    void RunQuantity(bool weight);
    void RunQuantity2();
    void RunPrice();
    void RunRefund();
    void RunVoid();
    void RunVoidReceipt();
    void RunVerifyPrice();
    void RunEnter();
    // The discount commands; mode is the command's discount mode.
    void ApplyDiscount(qint32 mode);

    // The line being entered. "Line n" is 1-based; 0 names the last line.
    // Commits the line being entered after its checks and the window's consent
    // (force skips the consent); false when it is not committed now: refused,
    // held by the window, or its components going first.
    bool CommitLine(bool force);
    bool CommitSaleLine();
    bool DropOpenSaleLine();
    bool UpdateSaleLine(qint32 n, const TSalesRec &backup);
    // Line n (1 to the number of lines) takes what the cashier typed into its
    // row, computed again and told to the window; refused, it stays as it was
    // and false is returned.
    bool ChangeSaleLine(qint32 n, const TSaleLineEdit &edit);
    bool SetCurrentSaleLine(qint32 n);
    // The line being entered takes a record or a whole line from elsewhere (a waiting
    // receipt's line, an order's, a recalled document's), for the line entry to check and
    // commit; nothing when no line is being entered.
    void FillEnteredLine(const TSalesRec &record);
    void FillEnteredLine(const TSaleLine &line);
    // The receipt's open line (its last, not committed yet) takes a record from elsewhere,
    // wherever the receipt stands; nothing when its last line is committed.
    void FillOpenLine(const TSalesRec &record);
    // The line at index (from 0) keeps the window's add-ons as ITEMSALE.IS_ADDONS keeps
    // them, and the journal's add-ons are written again.
    void KeepLineAddOns(std::size_t index, const QByteArray &addOns);
    // The add-on screen's lists of extras and removals of the line at index.
    void SetLineAddOnLists(std::size_t index, std::optional<QList<TLineAddOn>> extras,
                           std::optional<QList<TLineAddOn>> removals);
    // The seller of line n (1-based); a committed line is journaled again with it.
    void ApplyLineSeller(qint32 n, qint32 id, const QString &code, const QString &name);
    // The part of the line's signed quantity taken off the rows of an order sold piece by piece.
    void MarkConverted(std::size_t index, double quantity);
    // A discount or gift discount of value on the item of code, replayed as typed
    // keys into the line being entered.
    void QueueDiscount(const QString &code, double value);
    void QueueGiftDiscount(const QString &code, double value);
    // The sign of what is left of the line once x more of it is taken.
    qint32 RemainingQuantity(const TSaleLine &line, double x) const;
    // Takes each line's checked void and discount figures into the line and tells
    // the window of the lines that changed.
    void RepriceLines();
    // Whether a discount command is under way: a discount the promotions give
    // then does not start the customer's discount again.
    bool DiscountUnderWay() const { return DiscountInProgress; }
    // The discount of mode on the typed amount, as under way when underWay;
    // whether one was under way before is kept.
    void ApplyDiscountUnderWay(qint32 mode, bool underWay);
    // No discount command is under way any more.
    void EndDiscount() { DiscountInProgress = false; }

    // The station's line settings, read by the engine and the windows.
    const TRetailLineSettings &LineSettings() const { return m_lineSettings; }
    // The station set-up's access: it alone fills them.
    TRetailLineSettings &SetupLineSettings() { return m_lineSettings; }

    // Whether the components of a line are being sold now, each as a line of its own.
    bool SellingComponents() const { return LineCommitMode; }
    // The item of the last price check is forgotten (the cashier cancelled).
    void ForgetCheckedItem() { LastCheckedCode.clear(); }
    // The grid sales window runs the till: a code typed over a subtotal goes to it too.
    void SetGridWindow(bool active) { GridWindow = active; }

private:
    TRetailLineEntryServices &m_engine;
    const TRetailStationSettings &m_settings;
    TRetailReceipt &m_receipt;
    TRetailJournal &m_journal;
    TRetailSession &m_session;
    TRetailPayments &m_payments;
    TRetailLoyalty &m_loyalty;
    // The receipt voided at the cashier's command.
    TRetailClosing &m_closing;
    TRetailLineSettings m_lineSettings;

    qint32 SellCode(const QString &code, qint32 n);
    qint32 DetectBarcodeKind(const QString &code, qint32 &pattern) const;
    qint32 LookupItem(const QString &typed, TItemRec &item, qint32 &kind, double &weight, double &value);
    // One look-up round of a code: a scale or price code by its item part, any
    // other code exactly and, in the first round, by its 12- or 13-character forms.
    qint32 FindByCode(const QString &code, qint32 kind, qint32 attempt, TItemRec &item);
    // The code of the next round of a failed look-up; false when there is none.
    static bool NextRetryCode(QString &code, qint32 attempt);
    void FillSaleLine(qint32 n, const TItemRec &item, qint32 kind, double weight, double value);
    bool AskLinePrice(TSaleLine &line);
    bool CheckSaleLine();
    bool CanDropSaleLine() const { return true; }
    void SellComponents(qint32 n);
    void BuildGiftLinks(TSaleLine &line);
    void VoidOneLine(qint32 n, double quantity);
    void VoidSaleLine(qint32 n, double quantity);
    void ReleaseGiftsOfLine(qint32 index);
    void QueuePresent(const QString &code);
    bool IsItemInGiftGroup(const TSaleLine &line, qint32 groupId) const;
    QString BuildCouponText(const QString &title, const QString &text1, const QString &text2, double value) const;
    void PrintCouponRetry(const QString &text, const QString &title);
    void AfterItemSold(qint32 n);
    void FinishGiftLine(qint32 n);
    void LeaveSubtotalForLine();
    void CheckPrice(const QString &code);
    void OfferNewItem(const QString &code);
    qint32 FindDiscountTarget(const QString &code, bool percent, double value) const;
    bool DiscountFits(const TSalesRec &line, bool percent, double value) const;

    qint32 LineCommitKind = 0;
    bool RepricingGuard = false;
    std::array<double, 8> GrossBeforeLine{}; // gross per VAT slot before the line being checked
    // The window answered the last commit with "not complete yet" (request 68):
    // the line stays open for the columns still to be typed.
    bool LineHeldByWindow = false;
    bool DiscountInProgress = false; // a discount command is under way
    bool LineCommitMode = false;     // the components of a line are being sold
    QString LastCheckedCode;         // the item of the last price check
    bool GridWindow = false;         // the grid sales window is active
    bool GiftsSuspended = false;     // committed lines are not taken as gifts
    bool GiftsOff = false;           // set while a command adds lines by itself
};

#pragma once

#include "T_RetailForm.h"
#include "TRetailFollowUp.h"
#include "TRetailStationSetup.h"

#include <functional>
#include <memory>

class TRetailItemFinder;
class TRetailPlatformCheck;
class TRetailLineData;
class TRetailReceiptStore;
class TStrList;
class TRetailCustomerDesk;
struct TItemRec;
class TRetailDBRequests;
struct TReportLine;

namespace fb {
class Transaction;
}

// What the sales window asks of subsystems that fill it later: the provider's
// electronic payment request and the cloud upload of a stored receipt. Empty
// until filled; then the payment request answers false and says so, and the
// upload does nothing.
struct TRetailServiceHooks
{
    // Fills the provider answer texts; true when the provider accepted.
    std::function<bool(const QStringList &request, QString &text1, QString &text2)> ProviderRequestPayment;
    std::function<void(qint32 rcId, qint32 site)> UploadReceiptToCloud;
    // The main window's font setting for the sales windows (the station's font
    // size plus 1; 0 or less: none). The program fills it; empty means none.
    std::function<int()> UserFontSetting;
};
TRetailServiceHooks &RetailServiceHooks();

// The layer of the sales window that talks to the database: loads the station's
// set-up into the engine, looks items up, shows the sale and payment lines and
// stores every finished receipt. Its queries run on a transaction of its own.
class TRetailDBForm : public T_RetailForm
{
    Q_OBJECT
public:
    explicit TRetailDBForm(QWidget *parent = nullptr);
    ~TRetailDBForm() override;

    fb::Transaction &Transaction() const { return *m_transaction; }
    const TRetailStationValues &Station() const { return m_values; }
    TRetailReceiptStore &Store() const { return *m_store; }
    // The sale and payment lines (SalesMDS, PaymentsMDS) the grids show.
    TRetailLineData &Lines() const { return *m_lines; }
    QString ProviderKey() const { return m_providerKey; }

    // The engine's item look-up (the list chooser when several items match).
    qint32 FindItem(const QString &code, qint32 mode, TItemRec &item) override;
    TGiftVoucherCheck CheckGiftVoucher(const QString &code, double amount) override;
    void ReleaseGiftVoucher(qint32 id) override;
    bool GiftVoucherHeld(qint32 id) override;
    void KeepGiftVouchers(const QList<qint32> &kept) override;
    bool RequestPayment(double amount, QString &signature, QString &clearText) override;
    // The operator's cash-drawer checks of today and the item stock of the working fiscal year.
    qint32 GetCashState(qint32 kind) override;
    double GetCashTotal();
    // The rest of what the engine asks of a window with a database.
    bool Answers(RetailHostCall call) const override;
    double GetCashTotal(qint32) override { return GetCashTotal(); }
    bool SaleLineChanged(qint32 &line) override;
    bool PaymentLineChanged(qint32 &line) override;
    bool CashReport(T_RMessage &, TStrList &lines, qint32 kind) override { return CashReportLines(lines, kind); }
    bool CheckCardLastUse(const QString &code, qint32 days) override;
    bool GetItemAttributes(const QString &barcode, qint32 rule) override;
    void CallerId(const QString &number, qint32 line) override;
    qint32 FindCard(QByteArray &card) override;
    double GetItemStock(qint32 itemId) override;
    bool CashAboveLimit(qint32 limit);
    // The card terminal's reference: the next ECR_RF_NO, taken before each card transaction.
    QString CardTerminalText() const override { return m_eftReference; }
    // Today's drawer moves of the kind (all of them for kind 4) added to lines.
    bool CashReportLines(TStrList &lines, qint32 kind);
    // 1 a receipt, 2 unknown, 3 a receipt is under way, 4 another kind of document.
    qint32 FindReceiptByBarcode(const QString &barcode) override;
    // The device's number of a receipt opening, when its series holds it already.
    QString TakenReceiptNumber() override;
    // Why the last request 57 or 58 did not store the receipt, in words.
    QString StoreRefusal() override;
    // Why the receipt as it stands could not be sent to the tax platform (TRetailPlatformCheck).
    QString PlatformRefusal(bool closing) override;
    // How long a statement of the window waits for a row another station holds
    // locked before it gives up (a store then tries again, then keeps the receipt
    // in the journal): the till never hangs behind another station. Set before
    // the window starts.
    void SetLockWait(int seconds);
    // "yyyy-mm-ddThh:nn:ssZ" without a time-zone conversion.
    static QString FormatIsoUtc(const QDateTime &dateTime);
    // Requests 92, 101, 103, 104, 109 and the bonus exclusions (after the engine started).
    TRetailDBRequests &Requests() const { return *m_requests; }
    // Customers, cards, calls and unknown items (requests 81, 88, 91, 111).
    TRetailCustomerDesk &CustomerDesk() const { return *m_desk; }
    void SetCustomerPriceList(qint32 id) { m_customerPriceList = id; }
    // The customer and card a waiting document hands to the next receipt.
    TRetailFollowUp &FollowUp() { return m_followUp; }
    const TRetailFollowUp &FollowUp() const { return m_followUp; }
    // The touch window marks itself; the list choosers are sized by it.
    void SetTouchWindow(bool touch) { m_touchWindow = touch; }
    bool TouchWindow() const { return m_touchWindow; }
    // The font size of the list choosers: two below the main panel's, in the
    // touch window two below the window's own.
    int ChooserFontSize() const;
    // Shows rows under titles in the list chooser: the chosen row, -1 when none.
    int ChooseFromList(const QStringList &titles, const QList<QStringList> &rows);
    // Shows the X or Z report that a station without a fiscal device keeps itself
    // (the report preview unless replaced).
    std::function<void(const QString &caption, const QList<TReportLine> &lines)> ShowStationReport;

protected:
    TRetailRequestLayer &TopLayer() override { return m_dbLayer; }
    void EngineStarted() override;
    void DriverEvent(qint32 kind, TRequestData &data) override;
    // Closing: the daily report of kind 9 when the station prints it and log-out
    // did not, then the log-in mark is cleared.
    void closeEvent(QCloseEvent *event) override;
    qint32 DBRequest(const QString &text, RetailRequest code);
    // The font size of the window's main panel (the window's own here).
    virtual int MainPanelFontSize() const;
    // Drops, at once, what a line grid's open cell holds as typed: the engine took
    // those keys for a command, and a window opened now would store them in the
    // cell's row (none here).
    virtual void DropTypedCell() {}

private:
    qint32 ShowStationInfo();
    // Once per window: a warning when no cash desk (CASH) has this station's POS number.
    void TellWhenNoCashDesk();
    bool FillStatusPanels() override;
    // Whether the transaction type a new receipt starts with (the station's default, else code 1) exists.
    bool HasReceiptTransactionType();
    qint32 TakeEftReference();
    // A card payment's reference taken before the terminal is asked (the engine
    // journals it), answered as a number; the payment's request then keeps it.
    qint32 TakeCardReference();
    // The list chooser: the index of the chosen text, -1 when cancelled.
    int ChooseRow(const QStringList &texts);
    // The customer search of the engine's record: 1 found (id and name filled), 2 none, 3 error.
    qint32 SelectRecord(QByteArray &record) override;
    // The receipt's courier and seller by code (the seller chosen from the active ones without one).
    qint32 SelectCourier(const QString &code);
    qint32 SelectSeller(const QString &code);
    // Shows the cashier why the store refused the receipt's number, if it did; answer passes through.
    qint32 TellNumberRefusal(qint32 answer);
    // The device's number of the receipt, found taken, is never given again: the
    // station's count without a device moves past it (a fiscal device keeps the
    // number of a receipt it voids by itself).
    void SpendDeviceNumber();
    // Request 58: the receipt stored, and the cashier told of a voucher another payment took meanwhile.
    qint32 SaveReceipt();
    // The daily cash report of the kind the request's text names (1 to 10; 255 for any other).
    qint32 PrintDailyReport(const QString &kind);
    // Requests 49 and 50 on a station without a fiscal device: its day totals from
    // the receipts it stored, a Z report stored as its ZREPORT row; 0 elsewhere.
    qint32 StationDayReport(const QString &text, bool zReport);
    qint32 LoginByUserCode(const QString &code);
    qint32 LoginByUserId(qint32 userId) override;
    // Request 13's work: the operator the condition on :KEY finds, when he may log in.
    qint32 TakeOperator(const QString &condition, const QVariant &key);
    qint32 MarkOperatorLoggedIn();
    qint32 ClearReceiptViews();
    void TakeRecoveredCustomer();
    // The new receipt's customer: the default customer's tax id, then the
    // waiting document's customer, card and second transaction type.
    void PrepareReceiptCustomer();
    // SelectRecord with a search text: its answer, id the customer found.
    qint32 SelectCustomerByText(const QString &text, qint32 &id);
    bool PrintReceiptDocument();
    void AfterStored();
    void ShowStatusText(const QString &text);

    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<TRetailReceiptStore> m_store;
    std::unique_ptr<TRetailDBRequests> m_requests;
    bool m_closeReportDone = false;
    bool m_noCashDeskTold = false;
    std::unique_ptr<TRetailItemFinder> m_finder;
    std::unique_ptr<TRetailPlatformCheck> m_platform;
    std::unique_ptr<TRetailCustomerDesk> m_desk;
    TRetailFunctionLayer m_dbLayer;
    TRetailStationValues m_values;
    TRetailLineData *m_lines;
    QString m_providerKey;
    QString m_eftReference;
    bool m_eftReferenceTaken = false; // taken for the card payment to come
    qint32 m_customerPriceList = 0;
    TRetailFollowUp m_followUp;
    bool m_touchWindow = false;
};

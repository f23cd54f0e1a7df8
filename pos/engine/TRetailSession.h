#pragma once

#include "RetailCodes.h"
#include "RetailLists.h"
#include "RetailRecords.h"
#include "TRetailConductorServices.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

#pragma pack(push, 1)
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

#pragma pack(push, 1)
// The customer look-up's record: the search text in, the customer's id and name out.
struct TCustomerSearch
{
    ShortString<20> Text;
    qint32 Id;
    ShortString<39> Name;
};
#pragma pack(pop)

class TRetailFiscal;
class TRetailJournal;
class TRetailPayments;
class TRetailReceipt;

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

// What the operator's session needs of the engine besides what every part
// that runs commands needs. The engine implements it.
class TRetailSessionServices : public TRetailConductorServices
{
public:
    // Line n of the operator's display.
    virtual void ShowDisplayLine(qint32 n, const QString &text) = 0;
    // A banner line on the device's paper.
    virtual void PrintBanner(const QString &text) = 0;
    // text centred in the print-out's width, filled with fill.
    virtual void CenterText(QString &text, QChar fill) const = 0;
    // Whether the till stays locked when its receipt is read back after a stop.
    virtual void KeepLockedAtRecovery(bool locked) = 0;
    // Receipts printed for training are not fiscal.
    virtual bool InTraining() const = 0;
    // The station's banner rules (1 no log-in and log-out banner, 2 no lock banner) and its till number.
    virtual quint32 BannerOptions() const = 0;
    virtual qint32 PosNo() const = 0;
    // The loyalty card asked of the cashier for a transaction type that needs
    // one: 0 none, 1 found, 2 refused, 3 taken unchecked.
    virtual qint32 TakeLoyaltyCard() = 0;

protected:
    ~TRetailSessionServices() = default;
};

// The operator's session at the till: log-in, log-out, lock and unlock with the
// operator's password; the receipt's transaction type, customer, seller,
// courier, vehicle and the orders recalled into it; the device's and the till's
// reports.
class TRetailSession
{
public:
    TRetailSession(TRetailSessionServices &engine, TRetailReceipt &receipt, TRetailFiscal &fiscal,
                   TRetailJournal &journal, const TRetailPayments &payments)
        : m_engine(engine)
        , m_receipt(receipt)
        , m_fiscal(fiscal)
        , m_journal(journal)
        , m_payments(payments)
    {
    }
    TRetailSession(const TRetailSession &) = delete;
    TRetailSession &operator=(const TRetailSession &) = delete;

    // Operators.
    void OperatorDialog();
    void UnlockDialog();
    void LogoutCommand();
    void LockCommand();
    bool BeginSession(const std::array<char, 135> &record);

    // Customer, transaction type, seller, courier and orders.
    void TransactionCommand(qint32 flag);
    void CustomerCommand();
    void SellerCommand();
    void ItemSellerCommand();
    void DeliverCommand();
    void VehicleCommand();
    void SearchOrderCommand();
    void RecallCommand();
    // The seller of a typed or scanned code ("S" first), and the receipt of a scanned receipt barcode.
    void ApplySeller(const QString &text);
    void RecallByBarcode(const QString &text);

    // Device reports and the cash report print-out.
    void XReportCommand();
    void ZReportCommand();
    void ClerkReportCommand();
    void DailyReportCommand();
    void PrintCashCommand();
    void AddCashReportHeader(const QString &title, TStrList &lines);

    // The operator the log-in dialog found, as the first bytes of a state record;
    // its last byte is set once the password is verified. The window's answer to
    // the log-in by code fills it.
    const std::array<char, 135> &LoginRecord() const { return m_loginRecord; }
    void TakeLoginRecord(const std::array<char, 135> &record) { m_loginRecord = record; }
    // The station's reports at log-out: the clerk report, the daily cash report kind 9.
    void SetLogoutReports(bool clerkReport, bool dailyReport);
    bool DailyReportAtLogout() const { return m_autoDailyReport; }
    // Whether the daily report the log-out asked for is still being made.
    bool DailyReportRunning() const { return m_autoReportRunning; }
    void SetDailyReportRunning(bool running) { m_autoReportRunning = running; }
    // The state the till was locked in; Unknown when it is not locked.
    RetailState StateBeforeLock() const { return m_stateBeforeLock; }

    // The station's transaction types (the set-up fills them).
    const std::vector<TRetailTransType> &TransTypes() const { return m_transTypes; }
    void SetTransTypes(std::vector<TRetailTransType> types) { m_transTypes = std::move(types); }
    void AddTransType(const TRetailTransType &type) { m_transTypes.push_back(type); }
    // The order conversions the next transaction type taken runs: transform an
    // order, convert an order, transform a receipt.
    const std::array<bool, 3> &OrderConversions() const { return m_transFlags; }
    void SetOrderConversions(const std::array<bool, 3> &flags) { m_transFlags = flags; }
    void ClearOrderConversions() { m_transFlags = {}; }
    bool ConvertsOrder() const { return m_transFlags[1]; }
    // The receipt taken over from an order is being transformed.
    void MarkReceiptTransformed(bool transformed) { m_receiptTransformed = transformed; }
    // The receipt is recalled as a copy.
    bool RecallingAsCopy() const { return m_recallAsCopy; }
    // The document kind of the current transaction's series.
    qint32 TransactionDocKind() const { return m_transDocKind; }
    // The customer text asked for a transaction type.
    const QString &TransactionCustomer() const { return m_transCustomer; }
    void SetTransactionCustomer(const QString &text) { m_transCustomer = text; }

    // The receipt's customer (kept in the receipt's header, so the journal keeps
    // it), courier and vehicle.
    qint32 CustomerId() const;
    const QString &CustomerName() const { return m_customerName; }
    const TCustomerDetailsRec &CustomerDetails() const { return m_customerDetails; }
    void TakeCustomer(qint32 id);
    void TakeCustomer(qint32 id, const QString &name);
    void NameCustomer(const QString &name) { m_customerName = name; }
    void TakeCustomerDetails(const TCustomerDetailsRec &details) { m_customerDetails = details; }
    void ClearCustomerDetails();
    // The customer's tax number and discount percent in the receipt's header, as the
    // window's customer look-up found them.
    void SetCustomerTaxId(const QString &taxId);
    void SetCustomerDiscount(double percent);
    // The transaction type's code in the receipt's header, as the window chose it.
    void SetReceiptTransactionType(qint32 type);
    // The receipt's seller, code and name side by side in its header.
    void SetReceiptSeller(const QString &code, const QString &name);
    // A till movement is stored to the cash-desk account of its series.
    void ChargeToAccount(qint32 account) { TakeCustomer(account); }
    // The station's default customer, every new receipt's.
    qint32 DefaultCustomerId() const { return m_retailCustomerId; }
    void SetDefaultCustomer(qint32 id) { m_retailCustomerId = id; }
    const QString &CourierCode() const { return m_courierCode; }
    const QString &CourierName() const { return m_courierName; }
    void TakeCourier(const QString &code, const QString &name);
    const QString &Vehicle() const { return m_vehicle; }
    void TakeVehicle(const QString &vehicle) { m_vehicle = vehicle; }
    // A new receipt: the default customer, no courier or vehicle.
    void StartReceipt();
    void SetTransactionDocKind(qint32 kind) { m_transDocKind = kind; }

private:
    bool PasswordMatches(const QString &typed) const;
    // The text of the dialog's step: the typed keys, or at the password step the
    // dialog's own password text when a log-in dialog gives one.
    QString TypedInput(const QString &keys) const;
    QString PadReportLine(const QString &text, QChar fill) const;
    void CompleteLogin();
    void Unlock();
    bool TakeTransaction(const TRetailTransType &type);
    bool LookupCustomer(const QString &text, qint32 &customer, QString &name, bool takeDefault);

    TRetailSessionServices &m_engine;
    TRetailReceipt &m_receipt;
    TRetailFiscal &m_fiscal;
    TRetailJournal &m_journal;
    const TRetailPayments &m_payments;
    bool DialogNew = false;

    std::array<char, 135> m_loginRecord{};
    bool m_operatorXReport = false;
    bool m_autoDailyReport = false;
    bool m_autoReportRunning = false;
    RetailState m_stateBeforeLock = RetailState::Unknown;
    std::vector<TRetailTransType> m_transTypes;
    std::array<bool, 3> m_transFlags{};
    bool m_receiptTransformed = false;
    bool m_recallAsCopy = false;
    qint32 m_transDocKind = 0;
    QString m_transCustomer;
    qint32 m_retailCustomerId = 0;
    QString m_customerName;
    TCustomerDetailsRec m_customerDetails{};
    QString m_courierCode;
    QString m_courierName;
    QString m_vehicle;
};

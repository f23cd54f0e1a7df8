#pragma once

#include "RetailCodes.h"
#include "RetailLists.h"
#include "RetailRecords.h"

#include <QString>

#include <array>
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

class T_Retail;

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

// The operator's session at the till: log-in, log-out, lock and unlock with the
// operator's password; the receipt's transaction type, customer, seller,
// courier, vehicle and the orders recalled into it; the device's and the till's
// reports.
class TRetailSession
{
public:
    explicit TRetailSession(T_Retail &engine)
        : m_engine(engine)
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
    // its last byte is set once the password is verified.
    std::array<char, 135> LoginRecord{};
    bool OperatorXReport = false;   // the clerk report at log-out
    bool AutoDailyReport = false;   // the daily cash report kind 9 at log-out
    bool AutoReportRunning = false;
    RetailState StateBeforeLock = RetailState::Unknown;
    // The station's transaction types, and the order conversions the next one taken runs.
    std::vector<TRetailTransType> TransTypes;
    std::array<bool, 3> TransFlags{};
    bool ReceiptTransformed = false;
    bool RecallAsCopy = false;      // the receipt is recalled as a copy
    qint32 TransDocKind = 0;        // document kind of the current transaction's series
    QString TransCustomer;          // the customer text asked for a transaction type

    // Customer, courier and vehicle of the receipt.
    qint32 CustomerId = 0;
    qint32 RetailCustomerId = 0;    // the station's default customer
    QString CustomerName;
    TCustomerDetailsRec CustomerDetails{};
    QString CourierCode;
    QString CourierName;
    QString Vehicle;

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

    T_Retail &m_engine;
    bool DialogNew = false;
};

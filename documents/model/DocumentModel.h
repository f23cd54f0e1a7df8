#pragma once

#include <core/data/ReturnSign.h>

#include <QString>

// The document model: one RECEIPT header keyed by (RC_ID, RC_POS), its lines in
// ITEMSALE and its payments in PAYMENT. A document's series (DOCSERIES) fixes its
// kind (DOCKIND), whose factors decide what it does to stock and balances.

// DK_TYPE: the document type a form works on.
enum class TDocType : int {
    Purchases = 1,
    Sales = 2,
    SupplierPayments = 3,
    CustomerReceipts = 4,
    ShiftDocuments = 5,
    ShiftReceipts = 6,
    Expenses = 7,
    Incomes = 8,
    Production = 9,
    LoyaltyPoints = 10,
    Stock = 11,
};

// ACC_TYPE of the parties of a document type; 0 when the type has none.
int PartyTypeOf(TDocType type);
// PK_TYPE of the payment kinds of a document type; 0 when the type has none.
int PayKindTypeOf(TDocType type);

// RC_STATE.
enum TDocState : int {
    rsFinal = 0,            // posted: lines, header and payments
    rsOpen = 1,             // pending
    rsInvoiced = 2,         // pending, already converted: valid, its header posted
    rsStruckOut = 3,
    rsTemporary = 4,        // waiting to be made final
    rsImported = 5,         // from an ERP database
    rsStockDocument = 6,    // posted: lines only
};

// Which parts of a document of that state move the totals.
inline bool StatePostsLines(int state) { return state == rsFinal || state == rsStockDocument; }
// A converted pending document stays a valid document: its header owes the party,
// its payments were taken over by the document made from it.
inline bool StatePostsAccount(int state) { return state == rsFinal || state == rsInvoiced; }
inline bool StatePostsPayments(int state) { return state == rsFinal; }

// DS_FLAG bits of a series.
namespace SeriesFlag {
constexpr int SharedCounter = 1 << 0;      // numbers with the counter of DS2_ID
constexpr int SecondUnit = 1 << 1;
constexpr int ColourSize = 1 << 2;
constexpr int GroupedView = 1 << 3;
constexpr int AutoNewLine = 1 << 4;
constexpr int QuantityFromValue = 1 << 5;
constexpr int StrictPayment = 1 << 6;
constexpr int GroupedPrint = 1 << 7;
constexpr int WholesalePrice = 1 << 8;
constexpr int LastPurchasePrice = 1 << 9;
constexpr int ShortDescription = 1 << 10;
constexpr int LineComment = 1 << 11;
constexpr int LineRefDoc = 1 << 12;
constexpr int PartyComment = 1 << 13;
constexpr int WrongDateMessage = 1 << 14;
constexpr int StandardCost = 1 << 15;
constexpr int StrictWarehouse = 1 << 16;
constexpr int StrictTransport = 1 << 17;
constexpr int StrictWarehouse2 = 1 << 18;
constexpr int LastPurchasePriceGross = 1 << 19;
constexpr int RetailNet = 1 << 20;
constexpr int SuggestedRetail = 1 << 21;
constexpr int RetailWithVat = 1 << 22;
constexpr int RetailWithoutVat = 1 << 23;
constexpr int StrictSendType = 1 << 24;
constexpr int ThirdUnit = 1 << 25;
constexpr int FourthUnit = 1 << 26;
// What a new series starts with: colour and size handling, strict warehouse and
// strict second warehouse.
constexpr int NewSeriesDefault = ColourSize | StrictWarehouse | StrictWarehouse2;
} // namespace SeriesFlag

// DK_ID of the till's retail receipt, "Απόδειξη Λιανικής (Ταμειακή)": the one kind
// of the till's own (0 to 7) that a series may have.
constexpr int TillReceiptKind = 0;
// The kinds of retail receipts as an SQL list: the till's, the retail sale and its
// return, the services receipt, and their cancellations.
inline constexpr char RetailReceiptKindList[] = "0, 46, 47, 49, 146, 147, 149";

// The posting factors of one DOCKIND row; a kind without a row reads as all zero.
struct TDocKind
{
    int Id = 0;
    int Type = 0;          // DK_TYPE
    int AccountDebit = 0;  // DK_AC_DF
    int AccountCredit = 0; // DK_AC_CF
    int ValueIn = 0;       // DK_ST_IVF
    int ValueOut = 0;      // DK_ST_OVF
    int QuantIn = 0;       // DK_ST_IQF
    int QuantOut = 0;      // DK_ST_OQF
    int NoValueIn = 0;     // DK_ST_NVIF
    int NoValueOut = 0;    // DK_ST_NVOF
    int Sign = 0;          // DK_CANC_F: 1 normal, -1 cancelling, 0 posts nothing
};

// The factors of one PAYKIND row; a kind without a row reads as all zero.
struct TPayKind
{
    int Id = 0;
    int Type = 0;          // PK_TYPE
    int AccountDebit = 0;  // PK_AC_DF
    int AccountCredit = 0; // PK_AC_CF
};

// A kind that gives back what a sale or a purchase takes: none of its factors is
// positive and one is negative (the returns and credit notes, their cancellations;
// the pay kind of cash paid back).
bool IsReturningKind(const TDocKind &kind);
bool IsReturningKind(const TPayKind &kind);
// The sign a line or payment of a document takes beyond its kind's factors and
// the document's DK_CANC_F: -1 when the document's kind gives back and the line's
// or payment's own kind does not (a return of the till, whose lines carry the
// till's sale kinds and whose cash paid back the cash pay kind), else 1. A line or
// payment whose own kind gives back already keeps its sign.
int ReturnSign(const TDocKind &document, const TDocKind &line);
int ReturnSign(const TDocKind &document, const TPayKind &payment);
// The same in SQL for the readers that work on rows: core/data/ReturnSign.h.

// A document number as automatically numbered series store it: at least six
// digits with leading zeros, never cut ("000042", "1234567").
QString FormatDocNumber(qint64 number);

#pragma once

#include "RetailCodes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>

static_assert(std::endian::native == std::endian::little, "the journal records are little-endian");

// The kinds of record in the recovery journal; each record is its kind and its
// size as 32-bit integers, then its bytes. The state record comes first, a
// sale line's gift links right after the line.
enum class JournalRecord : qint32 {
    Status = 0,    // TStatusRec
    SaleLine = 1,  // TSalesRec
    Payment = 2,   // TPayLineRec
    GiftLinks = 3, // the size counts TGiftLink records
};

// A length byte followed by N characters of code page 1253, as the journal keeps texts.
template <int N>
struct ShortString
{
    quint8 length;
    char chars[N];

    QString text() const;
    void setText(const QString &value);
};

#pragma pack(push, 1)

// The receipt header with its totals (391 bytes).
struct TReceiptRec
{
    quint8 Stored; // set once the window has started the receipt's row
    quint8 VoidMark;
    ShortString<9> ReceiptNo; // the device's receipt number, '0'-padded to 6 digits
    double unusedSlot0;
    double GrossByVat[8];
    double NetByVat[8];
    double Total;
    double ReceiptDate; // days since 30 Dec 1899 with the time as fraction
    qint32 Points;
    double ItemCount;
    double Paid;
    double SubtotalDiscount;
    qint32 SaleCount;
    qint32 PaymentCount;
    qint32 TransSeries;
    qint32 ReceiptKind;
    // The receipt's customer (ACC_ID): the journal keeps it, so that a receipt
    // read back after a stop is stored under the customer it was sold to.
    qint32 CustomerId;
    qint32 TransType;
    ShortString<29> TransName;
    quint8 CheckAfm;
    quint8 Fiscal;
    quint8 Packing;
    quint8 EnableInvoice;
    quint8 ShowDiscounts;
    quint8 Print;
    qint32 ReqCode;
    char TransCustomer[9];
    ShortString<20> TransCustomerAfm;
    char unused286[4];
    double CustomerDiscount;
    // In the journal's state records: the sale lines and payments the journal
    // holds with the commit that record closes; not kept in memory.
    qint32 JournalLines;
    qint32 JournalPayments;
    char unused306[31];
    char Seller[46];
    quint32 TransTextSlot;
    char unused387[4];
};

// When the receipt's requests reach the fiscal device (a transaction type's
// setting; the state record keeps the byte).
enum class ReceiptFiscalMode : quint8 {
    Immediate = 0,         // every request as it comes
    AtClosing = 1,         // the lines, the total and the payments together when the receipt closes
    PaymentsAtClosing = 2, // the payments wait for the receipt's closing
    NoDevice = 3,          // the receipt never reaches a device
};

// The modes whose device requests wait, some or all, for the receipt's closing.
inline bool WaitsForClosing(ReceiptFiscalMode mode)
{
    return mode == ReceiptFiscalMode::AtClosing || mode == ReceiptFiscalMode::PaymentsAtClosing;
}

// How the receipt of the state record ended; the state record keeps the byte.
enum class ReceiptEndKind : quint8 {
    Open = 0,
    Finished = 1,     // closed on the device after its payments
    ClosedInCash = 2, // closed on the device in cash
    Voided = 3,
};

// The engine state record the journal starts with (707 bytes). The first 135
// bytes are the log-in record: USER_ID, USER_CODE, USER_NAME, USER_KEY,
// USER_SALT, UG_ID, USER_NO, USER_PANEL and a last byte.
struct TStatusRec
{
    qint32 UserId;
    ShortString<5> ClerkCode;
    ShortString<29> ClerkName;
    ShortString<64> UserKey;
    ShortString<16> UserSalt;
    qint32 UserLevel;
    qint32 ClerkNo;
    qint32 UserPanel;
    quint8 LoginLast;
    char Customer[173];
    TReceiptRec Receipt;
    RetailState State;
    ReceiptFiscalMode FiscalMode;
    quint8 DeviceReceiptOpen;
    quint8 unused702;
    ReceiptEndKind EndKind;
    char unused704[3];
};

// What a sale line is. The values are the ones the journal and ITEMSALE.IS_KIND
// keep. A discount typed before its line is pending (below 0) until it finds
// the line it applies to; voiding a discount line adds 10 to its kind.
enum class SaleLineKind : qint32 {
    PendingGiftDiscount = -5,
    PendingPresent = -4,
    PendingSticker = -3,
    PendingCoupon = -2,
    PendingDiscount = -1,
    Sale = 0,
    Void = 1,
    Discount = 2,
    Refund = 3,
    Markup = 4, // never entered at the till; rows stored elsewhere may carry it
    Coupon = 5,
    TotalDiscount = 6, // a discount on the receipt's total
    Sticker = 7,
    Present = 8,
    GiftDiscount = 9, // mix and match
    VoidedDiscount = 12,
    VoidedCoupon = 15,
    VoidedSticker = 17,
    VoidedPresent = 18,
    VoidedGiftDiscount = 19,
};

// One sale line (510 bytes).
struct TSalesRec
{
    quint8 Committed;
    qint32 PriceId;
    qint32 ItemId;
    qint32 ItemType;
    SaleLineKind Kind;
    ShortString<25> Code;
    ShortString<25> Text1;
    ShortString<39> Description;
    ShortString<25> Text2;
    char VatCode;
    double VatRate;
    ShortString<5> VexCode;
    ShortString<5> FctCode;
    quint8 Department;
    qint32 GiftGroupId;
    double StickerPrice;
    quint8 StickerMode;
    qint32 Features[9];
    double Quantity;
    double Price;
    double Value;
    double Amount;
    double NetDiscount;
    double NetAmount;
    double ShownDiscountPercent;
    double DiscountPercent;
    double DiscountAmount;
    char unused278[8];
    qint32 PointsPerUnit;
    qint32 Points;
    double SignedQuantity;
    double VoidedQuantity;
    char unused310[8];
    double VoidingQuantity;
    double VoidCheck;
    double DiscountedValue;
    double DiscountCheck;
    qint32 VoidOf;
    qint32 DiscountOf;
    quint8 IsPercent;
    ShortString<20> CouponCode;
    qint32 CouponItemId;
    qint32 JournalPos;
    quint8 IsGiftLine;
    quint32 GiftLinksSlot;
    quint32 Text5Slot;
    char unused397[8];
    quint32 ColorSlot;
    quint32 SizeSlot;
    qint32 SellerId;         // the line's own seller (ITEMSELLER); 0 none
    ShortString<5> SellerCode;
    ShortString<23> SellerName;
    quint32 ComponentsSlot;
    quint8 unused451;
    double OrderLimit;
    double SecondQuantity;
    ShortString<15> Text3;
    ShortString<25> Text4;
};

// The loyalty card of the receipt as the card look-up fills it (173 bytes).
struct TCardRec
{
    ShortString<15> CardNo;
    qint32 CardMode;       // 1: the receipt shows the points before and after
    double Points;         // collection 1 before this receipt
    double Points2;        // collection 2 before this receipt
    double Earned[2];      // earned in this receipt, collections 1 and 2
    double Spent[2];       // spent on a present in this receipt
    double Birthdays[4];   // days since 30 Dec 1899; 0 none
    qint32 Category;       // card category; 0 none
    quint8 CategoryOff;    // set: the category values of the rules are not used
    qint32 Visits;
    double LastUse;        // days since 30 Dec 1899 with the time as fraction
    qint32 CategoryColor;  // the colour of the card category
    ShortString<39> HolderName;
    char rest[173 - 161];
};

// A sale line's link to a gift rule (21 bytes).
struct TGiftLink
{
    qint32 RuleId;
    qint32 GroupId;
    double Quantity;
    quint8 Used;
    qint32 LineIndex;
};

// One payment line (639 bytes).
struct TPayLineRec
{
    quint8 Committed;
    double Amount;
    double CurrencyAmount;
    double Value;
    double Rate;
    qint32 PmId;
    qint32 PmCode;
    ShortString<29> Name;
    qint32 DeviceNo;
    qint32 VoidKind;
    qint32 RequestKind;
    quint8 DefaultNames;
    qint32 PmFlag;
    qint32 CarrierId;
    qint32 PayKind;
    ShortString<19> CardNo;
    ShortString<19> CardName;
    ShortString<10> CardExpiry;
    ShortString<100> TransactionInfo;
    ShortString<50> TerminalInfo;
    ShortString<150> PrvSignature;
    ShortString<150> PrvTransactionId;
    ShortString<15> PrvTerminalId;
    qint32 VoucherId; // the accepted gift voucher bar code; 0 = none
    // The card terminal's reference of the payment's request (ECR_RF_NO); 0 none.
    qint32 CardReference;
    // While the answer of the card terminal or cash machine that was asked for
    // the payment is due: when it was asked, seconds since 1970 (UTC); 0 once
    // the answer is in (or nothing was asked).
    quint32 AskedAt;
    qint32 JournalPos;
    quint8 EnablePos;
    qint32 EftTerminal; // 1 or 2: the payment goes through that card terminal
    quint8 Preloaded;
};

#pragma pack(pop)

// A request to the card terminal of a payment: the terminal, 1 or 2 (any other
// value: none), and the payment provider's two texts of the card payment under
// way, which go to the terminal with a card payment (CardPayment,
// CardType9Transaction) and to the device with the payment line (SendPaymentLine).
struct TCardTerminalRequest
{
    qint32 Terminal = 0;
    QString Text1;
    QString Text2;
};

// The card terminal's reply to a card payment (CardPayment, CardType9Transaction),
// as the request layer fills it from the driver, until the engine copies it into
// the payment line it was for.
struct TCardTerminalReply
{
    QString CardNo; // the first six digits of the card
    QString TransactionInfo;
    QString TerminalInfo;
    QString ProviderTransactionId;
    QString Signature;
    QString ProviderTerminalId;
    // The terminal was asked and no answer came: whether it charged is not known.
    bool NoReply = false;

    void CopyTo(TPayLineRec &line) const
    {
        line.CardNo.setText(CardNo.left(19));
        line.TerminalInfo.setText(TerminalInfo);
        line.TransactionInfo.setText(TransactionInfo);
        line.PrvSignature.setText(Signature);
        line.PrvTransactionId.setText(ProviderTransactionId);
        line.PrvTerminalId.setText(ProviderTerminalId);
    }
};

// What a request carries down the window's request layers besides its text: the
// sale line SendSaleLine sends, the payment line SendPaymentLine sends, and for
// the card terminal's requests (and SendPaymentLine's texts) the card request,
// with the reply a card payment fills. What a request does not carry is null;
// most requests carry nothing (a null pointer in the line's place).
struct TRetailRequestLine
{
    const TSalesRec *sale = nullptr;
    const TPayLineRec *payment = nullptr;
    const TCardTerminalRequest *card = nullptr;
    TCardTerminalReply *reply = nullptr;
};

static_assert(sizeof(TReceiptRec) == 391);
static_assert(offsetof(TReceiptRec, Total) == 148);
static_assert(offsetof(TReceiptRec, ReceiptDate) == 156);
static_assert(offsetof(TReceiptRec, TransName) == 216);
static_assert(offsetof(TReceiptRec, TransCustomerAfm) == 265);
static_assert(offsetof(TReceiptRec, JournalLines) == 298);
static_assert(offsetof(TReceiptRec, Seller) == 337);
static_assert(sizeof(TStatusRec) == 707);
static_assert(offsetof(TStatusRec, UserLevel) == 122);
static_assert(offsetof(TStatusRec, ClerkNo) == 126);
static_assert(offsetof(TStatusRec, Receipt) == 308);
static_assert(offsetof(TStatusRec, State) == 699);
static_assert(offsetof(TStatusRec, EndKind) == 703);
static_assert(sizeof(SaleLineKind) == sizeof(qint32));
static_assert(sizeof(TSalesRec) == 510);
static_assert(offsetof(TSalesRec, VatCode) == 135);
static_assert(offsetof(TSalesRec, Features) == 170);
static_assert(offsetof(TSalesRec, Quantity) == 206);
static_assert(offsetof(TSalesRec, PointsPerUnit) == 286);
static_assert(offsetof(TSalesRec, VoidingQuantity) == 318);
static_assert(offsetof(TSalesRec, JournalPos) == 384);
static_assert(offsetof(TSalesRec, SellerId) == 413);
static_assert(offsetof(TSalesRec, ComponentsSlot) == 447);
static_assert(offsetof(TSalesRec, Text3) == 468);
static_assert(sizeof(TGiftLink) == 21);
static_assert(sizeof(TCardRec) == 173);
static_assert(offsetof(TCardRec, Visits) == 105);
static_assert(offsetof(TCardRec, HolderName) == 121);
static_assert(sizeof(TPayLineRec) == 639);
static_assert(offsetof(TPayLineRec, CardNo) == 96);
static_assert(offsetof(TPayLineRec, CardExpiry) == 136);
static_assert(offsetof(TPayLineRec, TerminalInfo) == 248);
static_assert(offsetof(TPayLineRec, PrvTerminalId) == 601);
static_assert(offsetof(TPayLineRec, VoucherId) == 617);
static_assert(offsetof(TPayLineRec, CardReference) == 621);
static_assert(offsetof(TPayLineRec, AskedAt) == 625);
static_assert(offsetof(TPayLineRec, JournalPos) == 629);
static_assert(offsetof(TPayLineRec, EftTerminal) == 634);

// One component (material) of an item: its code and the quantity per unit.
struct TLineComponent
{
    QString Code;
    double Quantity = 0.0;
};

// The item record the window fills when the engine looks an item up.
struct TItemRec
{
    qint32 PriceId = 0;
    qint32 ItemId = 0;
    QString Barcode;
    QString Text1;
    QString Description;
    QString Text2;
    double Price = 0.0;
    QChar VatCode;
    double VatRate = 0.0;
    qint32 Points = 0;
    quint8 Department = 0;
    qint32 ItemType = 0;
    QString LinkCode;
    double LinkQuantity = 0.0;
    double StickerPrice = 0.0;
    quint8 StickerMode = 0;
    double FixQuantity = 0.0;
    double CatalogueDiscount = 0.0;
    QString Color;
    QString Size;
    QList<TLineComponent> Components;
    std::array<qint32, 9> Features{};
    double OrderLimit = 0.0;
    qint32 GiftGroupId = 0;
    QString VexCode;
    QString FctCode;
    QString Text3;
    QString Text4;
};

// The computed state of a sale line as its last computation left it: while the
// record still holds exactly these values, computing it again gives them again.
struct TLineMemo
{
    // The record's amounts from Quantity to SignedQuantity, byte for byte.
    static constexpr std::size_t First = offsetof(TSalesRec, Quantity);
    static constexpr std::size_t Size = offsetof(TSalesRec, VoidedQuantity) - First;

    quint64 Epoch = 0; // 0: never computed
    quint64 Stamp = 0; // the line's place in the engine's totals of committed lines; 0 none
    SaleLineKind Kind = SaleLineKind::Sale;
    char VatCode = 0;
    bool SlotFound = false;
    qint32 Slot = 0;
    std::array<char, Size> Amounts{};
};

// An add-on of a sale line (a food-and-beverage extra or removal): the feature
// row, its table and code, its caption and whether it is chosen on the line.
struct TLineAddOn
{
    qint32 Id = 0;
    qint32 TableNo = 0;
    QString Code;
    QString Description;
    bool Chosen = false;
};

// A sale line of the open receipt: the record plus what it owns in memory.
struct TSaleLine
{
    TSalesRec rec{};
    TLineMemo memo;
    QList<TGiftLink> giftLinks;
    QString text5;
    QString color;
    QString size;
    QList<TLineComponent> components;
    // The chosen add-ons as ITEMSALE.IS_ADDONS keeps them, and the line's lists
    // of extras and removals (absent until the add-on screen builds them).
    QByteArray addOns;
    std::optional<QList<TLineAddOn>> addOnExtras;
    std::optional<QList<TLineAddOn>> addOnRemovals;
    // The part of the line's signed quantity already taken off the rows of an
    // order being sold piece by piece (a converting transaction).
    double convertedQuantity = 0.0;
};

// The engine's message: box text, two display lines of at most 20 characters, kind
// (0 information, 1 question or warning, 2 error).
struct T_RMessage
{
    QString Text;
    QString Line1;
    QString Line2;
    quint8 MsgKind = 0;

    bool operator==(const T_RMessage &) const = default;
};

// Line kinds of the item discounts: discount, coupon, sticker, present, gift discount.
inline bool IsItemDiscountKind(SaleLineKind kind)
{
    using K = SaleLineKind;
    return kind == K::Discount || kind == K::Coupon || kind == K::Sticker || kind == K::Present
        || kind == K::GiftDiscount;
}

// An item discount line that has been voided.
inline bool IsVoidedDiscountKind(SaleLineKind kind)
{
    return IsItemDiscountKind(SaleLineKind(qint32(kind) - 10));
}

// A discount typed before the line it applies to.
inline bool IsPendingDiscountKind(SaleLineKind kind)
{
    return kind >= SaleLineKind::PendingGiftDiscount && kind <= SaleLineKind::PendingDiscount;
}

// The kind a voiding line takes for the line it voids: a sale becomes a void
// and an item discount its voided kind; the others stay as they are.
inline SaleLineKind VoidingKind(SaleLineKind kind)
{
    if (kind == SaleLineKind::Sale)
        return SaleLineKind::Void;
    return IsItemDiscountKind(kind) ? SaleLineKind(qint32(kind) + 10) : kind;
}

// The VAT letter of a sale line as text (the character 0 for none), and back.
QString VatCodeText(char code);
char VatCodeByte(QChar letter);

template <typename T>
void ClearRecord(T &record)
{
    std::memset(static_cast<void *>(&record), 0, sizeof(T));
}

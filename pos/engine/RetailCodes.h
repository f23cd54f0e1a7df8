#pragma once

#include <QtGlobal>

// The numbered codes the sales engine shares with its windows. The numbers are
// fixed: the recovery journal stores the state byte, stored key macros and key
// tables hold the key codes, and every sales window layer answers the requests
// by number.

// The requests the engine sends to its window through its host (TRetailHost::Command).
// The answer is above 0 for success; 0 also means that no window layer handles the request.
enum class RetailRequest : quint8 {
    Enter = 0,              // DATA, ENTER: the input is accepted
    Tab = 1,
    Cancel = 2,             // CANCEL and leaving the payment entry: the Escape key
    Clear = 3,              // CLEAR and refused commands: the input is dropped
    Backspace = 4,
    Left = 5,
    Right = 6,
    Up = 7,
    Down = 8,
    InputChanged = 9,       // text: the new input line
    Logout = 10,
    LoginData = 11,
    UnlockPassword = 12,
    LoginByUserCode = 13,
    Quantity = 14,
    ReadScale = 15,         // the scale's weight becomes the input
    Price = 16,
    ItemCode = 17,
    ShowDisplay = 19,       // both lines of DisplayMsg on the window's display
    ShowDisplayLine1 = 20,  // text: line 1 of the window's display
    ShowDisplayLine2 = 21,  // text: line 2 of the window's display
    ShowCustomerDisplays = 22,
    ShowMessageBox = 23,    // DisplayMsg as a modal message box
    StatePushed = 25,
    StatePopped = 26,       // the window processes its pending events
    Beep = 27,              // text "1000": the long low beep
    Function = 28,
    RecoveryKept = 29,      // the journal's receipt goes on
    RecoveredReceiptStored = 30, // above 0: the journal's receipt is stored already and is dropped
    InputEnabled = 31,
    InputDisabled = 32,
    // Device requests: DeviceRequest reports their failure.
    NextReceiptNo = 33,
    LastReceiptNo = 34,
    RefreshDeviceState = 35,
    SelectClerk = 36,
    FooterLines = 37,
    CommentLines = 38,
    ConnectDevice = 39,
    OpenDeviceReceipt = 40,
    SendSaleLine = 41,      // the sale line that comes with the request
    PrintTotal = 42,
    SendPaymentLine = 43,   // the payment line numbered PaymentCount
    CloseCollection = 45,
    FinishDeviceReceipt = 46,
    CutPaper = 47,
    VoidDeviceReceipt = 48,
    ZReport = 49,
    XReport = 50,           // text: the report number, or empty
    ClerkReport = 51,       // text: the clerk number, or empty
    DailyReports = 52,
    OpenDrawer = 53,
    JournalFeed = 54,
    PaperFeed = 55,
    StatusPanels = 56,
    StoreReceipt = 57,      // the window starts the receipt's row
    SaveReceipt = 58,       // the window stores the receipt with its lines and payments
    CloseWindow = 59,
    CloseReceiptInCash = 60,
    Subtotal = 61,
    DocumentMode = 62,      // the driver's document mode from the receipt
    ClearReceiptViews = 63,
    LineCommitted = 65,
    NewLineOpened = 66,
    ReceiptRefreshed = 67,
    MayCommitLine = 68,
    PaymentsChanged = 69,
    PaymentLeft = 70,
    LeavingPayment = 71,
    MayCommitPayment = 72,
    DeviceReceiptOpen = 73, // above 0: the device holds an open receipt
    HeaderChanged = 74,
    TransactionChanged = 75,
    TotalsChanged = 76,
    TillIdle = 77,          // states 1 and 2, after a state change or CANCEL
    TillBusy = 78,          // the other states, and every typed key
    Connect = 79,
    Disconnect = 80,
    UnknownItem = 81,       // text: the item code the operator may add
    StationOnLine = 82,
    ShutdownBegin = 83,
    ShutdownSoftZ = 84,
    ShutdownZReport = 85,
    Menu = 86,
    Control = 87,
    PhoneCall = 88,         // text: the input
    SpareHook = 89,
    ClearOwnText = 90,
    HideCallerWindow = 91,
    SearchItem = 92,
    SearchOrder = 93,
    Deliver = 94,
    Seller = 95,            // text: the seller's code; below 0 unknown
    TransformOrder = 96,
    ConvertOrder = 97,
    TransformReceipt = 98,
    LogDeviceError = 99,    // text: the "FISCAL ERROR" line
    DeleteOrder = 100,
    EnterHook = 101,
    AddOns = 102,
    ItemSeller = 103,
    CouponPrint = 104,
    WaitingLine = 105,
    MaterialLine = 106,
    EditMaterials = 107,
    DeleteMaterials = 108,
    RecallReceipt = 109,
    Back = 110,
    CallHistory = 111,
    CardPayment = 112,      // text: the amount
    CardType9Transaction = 113,
    // Numbers of this program beyond the protocol's:
    TakeCardReference = 114, // the reference of the next card payment, taken before the terminal is asked; the answer is it (above 0)
    CardPaymentTaken = 115,  // text: a card payment's reference; 1 the terminal made it, 2 it did not, 0 it cannot tell
};

// The engine's state, the byte the recovery journal keeps. States 23 to 31 are
// not used; a state above 31 fails every state test of the command gate.
enum class RetailState : quint8 {
    Unknown = 0,       // created, not started
    Closed = 1,        // till closed, no operator
    Free = 2,          // operator logged in, no receipt
    Sales = 3,         // sale lines being entered
    Subtotal = 4,
    Payment = 5,
    Voiding = 6,
    Stored = 7,        // receipt stored, being finished
    DeviceClosed = 8,  // device receipt closed, being stored
    Change = 9,        // receipt finished, change shown
    Function = 10,     // function list
    GetUser = 11,      // clerk selection or password entry
    Authorize = 12,    // pushed while a right is being approved
    Headers = 13,
    VerifyPrice = 14,
    Locked = 15,
    External = 16,     // pushed while a message box or an outside dialog is shown
    Transaction = 17,  // transaction type selection
    DayClosing = 18,
    GiftCode = 19,     // gift code selection
    OrderSelect = 20,
    GetUnlock = 21,    // unlock password entry
    AddOns = 22,       // add-ons and variations of a line
};

// Key codes with a meaning of their own to the engine: the editing keys run
// commands, shift marks the next key, and the numeric keypad's decimal point
// becomes the comma while amounts are typed. The key table and stored macros
// hold these codes.
namespace RetailKey {
constexpr qint32 Backspace = 8;
constexpr qint32 Tab = 9;
constexpr qint32 Enter = 13;
constexpr qint32 Shift = 16;
constexpr qint32 Escape = 27;
constexpr qint32 Left = 37;
constexpr qint32 Up = 38;
constexpr qint32 Right = 39;
constexpr qint32 Down = 40;
constexpr qint32 KeypadDecimal = 110;
constexpr qint32 Equals = 187;
constexpr qint32 Comma = 188;
} // namespace RetailKey

// The pay kinds (PAYKIND.PK_ID) the till tells apart, as PAYMENT.PK_ID, the pay
// modes and the journal's payment record hold them.
namespace RetailPayKind {
constexpr qint32 Cash = 41;
constexpr qint32 Card = 42;
constexpr qint32 FirstOther = 43; // the other kinds, 43 to 46
constexpr qint32 LastOther = 46;
} // namespace RetailPayKind

// The device's payment number a pay kind prints under when its pay mode names
// none (the driver then prints its own names): cash 1, card 2, the first other
// kind 3, the rest of the other kinds 4; 0 for a kind the till does not know.
constexpr qint32 DefaultDevicePayment(qint32 payKind)
{
    if (payKind == RetailPayKind::Cash)
        return 1;
    if (payKind == RetailPayKind::Card)
        return 2;
    if (payKind == RetailPayKind::FirstOther)
        return 3;
    if (payKind > RetailPayKind::FirstOther && payKind <= RetailPayKind::LastOther)
        return 4;
    return 0;
}

// The card terminals a card payment may go through (a pay mode's and a payment
// line's EftTerminal); any other value means none.
namespace RetailEftTerminal {
constexpr qint32 None = 0;
constexpr qint32 First = 1;
constexpr qint32 Second = 2;
} // namespace RetailEftTerminal

constexpr bool IsEftTerminal(qint32 terminal)
{
    return terminal == RetailEftTerminal::First || terminal == RetailEftTerminal::Second;
}

// The device's receipt rules (the driver's capabilities, T_Retail::DeviceOptions).
namespace RetailDeviceOption {
constexpr quint32 VoidsCoupons = 1;        // coupons and credit notes can be cancelled
constexpr quint32 VoidsCouponsAtEnd = 2;   // ... at the end of the receipt, not with the item's discount
constexpr quint32 DiscountAnywhere = 4;    // an item discount anywhere in the receipt, not only right after the item
constexpr quint32 SeveralDiscounts = 8;    // an item may take several discounts
constexpr quint32 VoidAnywhere = 32;       // an item void anywhere in the receipt, not only right after the item
} // namespace RetailDeviceOption

// The data a pay mode asks for its payment (TPayModeRec::RequestKind, PM_REQUEST).
namespace RetailPayRequest {
constexpr qint32 None = 0;
constexpr qint32 CreditCard = 1;
constexpr qint32 CustomerData = 2;
constexpr qint32 CreditCoupon = 3;
} // namespace RetailPayRequest

// The pay mode's flag bits (TPayModeRec::Flag, TPayLineRec::PmFlag).
namespace RetailPayModeFlag {
constexpr qint32 GivesChange = 1; // may be over-tendered and gives change
} // namespace RetailPayModeFlag

// The document kind of a transaction whose card payments register a collection.
constexpr qint32 RetailCollectionDocKind = 43;

// When the till opens the cash drawer at a receipt's end (T_Retail::DrawerOpenWhen).
namespace RetailDrawerOpen {
constexpr qint32 Never = 0;
constexpr qint32 BeforeDeviceCloses = 1;
constexpr qint32 AfterDeviceCloses = 2;
} // namespace RetailDrawerOpen

// The till's cash movements (a cash series' kind, the CASHFUNCTION argument and
// the kind the cash report is printed with).
namespace RetailCashMove {
constexpr qint32 Opening = 1;
constexpr qint32 Deposit = 2;
constexpr qint32 Withdrawal = 3;
constexpr qint32 Closing = 4;
constexpr qint32 ClosingWithReport = 5; // the window's cash report asked for the X report and the log-out
} // namespace RetailCashMove

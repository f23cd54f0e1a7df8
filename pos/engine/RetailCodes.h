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

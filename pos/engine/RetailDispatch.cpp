/*
 * Carries a key press or a stored macro to the part of the engine that does the work.
 * ExecuteKeyMacro evaluates a macro as a formula and plays the resulting text, or passes on a
 * single key code. Bracketed names in that text and control keys become commands, while other keys
 * gather in InputText. ExecuteCommand looks the name up in one table, has the till's state and the
 * operator's right checked, and calls the handler, which reads InputText before it is cleared. A
 * refusal because of the state raises m_abort, which holds back the remaining commands of a macro.
 */
#include "T_Retail.h"

#include "RetailConvert.h"
#include "RetailTexts.h"

#include <QCoreApplication>

#include <utility>

#include <cmath>

// Named, not anonymous: T_Retail::CommandEntry below holds a Handler, and a member of an
// anonymous type draws a warning once this file is compiled in a unity batch.
namespace retail_dispatch {

// A new value needs a row in FindCommand's table and a case in ExecuteCommand's switch. Nothing is
// for a name that is known and checked like the others but does no work.
enum class Handler : quint8 {
    None, // carried out by the handlers of the sale, payment and session commands
    Data,
    Enter,
    Cancel,
    Clear,
    Up,
    Down,
    Left,
    Right,
    Tab,
    Back,
    Backspace,
    Beep,
    Drawer,
    Close,
    Forward,
    ForwardJournal,
    Connect,
    Disconnect,
    Delete,
    Menu,
    Control,
    PhoneCall,
    CallHistory,
    Present,
    Cash,
    AddOn,
    Nothing,
    ItemCode,
    Discount,
    Quantity,
    Weight,
    Quantity2,
    Price,
    Refund,
    Void,
    VoidReceipt,
    VerifyPrice,
    CashFunction,
    DayClosing,
    Card,
    Subtotal,
    Function,
    XReport,
    ZReport,
    ClerkReport,
    DailyReport,
    Transaction,
    ItemSeller,
    Login,
    Logout,
    Lock,
    Unlock,
    CloseReceipt,
    LoyaltyCard,
    LoyaltyCardInfo,
    PrintCash,
    Receipt,
    Deliver,
    Seller,
    Vehicle,
    Customer,
    Materials,
    SearchItem,
    SearchOrder,
    CouponPrint,
    ResendAll,
    PrePay,
    Payment,
};

} // namespace retail_dispatch

using retail_dispatch::Handler;

// One row of the command table: the right a command asks for, the states it runs in and the
// handler that carries it out.
struct T_Retail::CommandEntry
{
    // In upper case, since the lookup is case-sensitive and PlayMacro raises names to upper case
    // first.
    const char16_t *name;
    // The FnId that RightGranted looks up among the rights; 0 asks for none.
    qint32 right;
    // Bit n allows state number n: 0x18 is 8 + 16, so states 3 and 4. Zero sets no limit.
    quint32 mask;
    Handler handler;
    qint32 argument = 0; // the discount mode, cash function or day-closing step
};

namespace {

using H = Handler;
using S = RetailState;

// Such a command also opens a line on a free till, see CheckCommandAllowed.
constexpr quint32 anyState = 0;

} // namespace


// Maps a name to its row, or to null when it is unknown. An alias is replaced first; then the last
// three rows match by prefix and the others only as a whole. The rows are static, so the pointer
// stays valid after the call.
const T_Retail::CommandEntry *T_Retail::FindCommand(const QString &name)
{
    // The three prefix rows must stay at the end, because the loops below find them by counting
    // back from there. One more row after them would make PREPAY, match only as a whole name and
    // the new row by prefix.
    static const CommandEntry table[] = {
        {u"DATA", 0, 0x3FFFFF, H::Data},
        {u"ENTER", 0, anyState, H::Enter},
        {u"CANCEL", 0, anyState, H::Cancel},
        {u"CLEAR", 0, anyState, H::Clear},
        {u"UP", 0, anyState, H::Up},
        {u"DOWN", 0, anyState, H::Down},
        {u"LEFT", 0, anyState, H::Left},
        {u"RIGHT", 0, anyState, H::Right},
        {u"TAB", 0, anyState, H::Tab},
        {u"BACK", 0, anyState, H::Back},
        {u"BACKSPACE", 0, anyState, H::Backspace},
        {u"ITEMCODE", 0, 0x8401C, H::ItemCode},
        {u"PLU", 0, 0x8401C, H::ItemCode},
        {u"COUPON", 14, 0x18, H::Discount, 1},
        {u"DISCOUNT", 13, 0x18, H::Discount, 2},
        {u"DISCOUNT%", 20, 0x18, H::Discount, 3},
        {u"STICKER", 0, 0x18, H::Discount, 4},
        {u"PRESENT", 20, 0x18, H::Present, 5},
        {u"GIFTDISCOUNT", 0, 0x18, H::Discount, 6},
        {u"ITEMCOUPON", 14, 0x18, H::Discount, 11},
        {u"ITEMDISCOUNT", 13, 0x18, H::Discount, 12},
        {u"ITEMDISCOUNT%", 20, 0x18, H::Discount, 13},
        {u"TOTALCOUPON", 0, 0x18, H::Discount, 21},
        {u"TOTALDISCOUNT", 28, 0x18, H::Discount, 22},
        {u"TOTALDISCOUNT%", 27, 0x18, H::Discount, 23},
        {u"QUANTITY", 0, 0x1C, H::Quantity},
        {u"QUANTITY2", 0, 0x1C, H::Quantity2},
        {u"WEIGHT", 0, 0x1C, H::Weight},
        {u"BEEP", 0, anyState, H::Beep},
        {u"PRICE", 25, 0x1C, H::Price},
        {u"REFUND", 12, 0x18, H::Refund},
        {u"VOID", 5, 0x38, H::Void},
        {u"CASH", 0, 0x234, H::Cash},
        {u"CARD", 0, 0x30, H::Card},
        {u"SUBTOTAL", 0, 0x38, H::Subtotal},
        {u"FUNCTION", 0, 0xC843E, H::Function},
        {u"X-REPORT", 7, 0x4, H::XReport},
        {u"Z-REPORT", 8, 0x4, H::ZReport},
        {u"CLERK-REPORT", 45, 0x4, H::ClerkReport},
        {u"DAILY-REPORT", 46, 0x4, H::DailyReport},
        {u"TRANSACTION", 0, 0x2000C, H::Transaction},
        {u"TRANSFORM", 0, 0x100000, H::Transaction, 1},
        {u"CONVERT", 0, 0x100000, H::Transaction, 2},
        {u"DELETE", 0, 0x100000, H::Delete},
        {u"ADDON", 0, 0x8, H::AddOn},
        {u"ITEMSELLER", 0, 0x8, H::ItemSeller},
        {u"DRAWER", 0, 0x34, H::Drawer},
        {u"CLERK", 0, 0x802, H::Login},
        {u"LOGIN", 0, 0x2, H::Login},
        {u"LOGOUT", 0, 0x4, H::Logout},
        {u"LOCK", 3, 0x3C, H::Lock},
        {u"UNLOCK", 4, 0x48000, H::Unlock},
        {u"CLOSE", 0, 0x2, H::Close},
        {u"VERIFYPRICE", 21, 0x403E, H::VerifyPrice},
        {u"VOIDRECEIPT", 6, 0x801BC, H::VoidReceipt},
        {u"FORWARD", 0, 0x3C, H::Forward},
        {u"FORWARDJOURNAL", 0, 0x3C, H::ForwardJournal},
        {u"CLOSERECEIPT", 18, 0x1BC, H::CloseReceipt},
        {u"LOYALTYCARD", 0, 0x1001C, H::LoyaltyCard},
        {u"LOYALTYCARD_INFO", 0, 0x1001C, H::LoyaltyCardInfo},
        {u"CONNECT", 24, anyState, H::Connect},
        {u"DISCONNECT", 23, anyState, H::Disconnect},
        // The cash moves carry the rights of their special functions 41 to 44, which
        // the POS rights window lets a supervisor deny.
        {u"CASHOPEN", 41, 0x4, H::CashFunction, 1},
        {u"CASHIN", 42, 0x4, H::CashFunction, 2},
        {u"CASHOUT", 43, 0x204, H::CashFunction, 3},
        {u"CASHCLOSE", 44, 0x4, H::CashFunction, 4},
        {u"PRINTCASH", 0, 0x4, H::PrintCash},
        {u"RECEIPT", 0, 0x4, H::Receipt},
        {u"SHUTDOWN_BEGIN", 0, anyState, H::DayClosing, 1},
        {u"SHUTDOWN_SOFTZ", 0, anyState, H::DayClosing, 2},
        {u"SHUTDOWN_END", 0, anyState, H::DayClosing, 3},
        {u"SHUTDOWN_ABORT", 0, anyState, H::DayClosing, 4},
        {u"MENU", 0, anyState, H::Menu},
        {u"CONTROL", 0, anyState, H::Control},
        {u"PHONECALL", 0, anyState, H::PhoneCall},
        {u"CALLHISTORY", 0, anyState, H::CallHistory},
        {u"DELIVER", 0, 0x3C, H::Deliver},
        {u"SELLER", 0, 0x3C, H::Seller},
        {u"VEHICLE", 0, 0x3C, H::Vehicle},
        {u"CUSTOMER", 0, anyState, H::Customer},
        {u"MATERIALS", 0, anyState, H::Materials},
        {u"SEARCH_ITEM", 0, 0xC, H::SearchItem},
        {u"SEARCHORDER", 0, 0x3C, H::SearchOrder},
        {u"COUPONPRINT", 0, 0x38, H::CouponPrint},
        {u"RESENDALL", 0, 0x4, H::ResendAll},
        {u"PREPAY,", 0, 0x4, H::PrePay},
        {u"PAYMENT", 0, 0x230, H::Payment},
        {u"DEPARTMENT", 0, anyState, H::Nothing},
    };
    // Spaced names of the key help table, kept by stored macros.
    static const std::pair<const char16_t *, const char16_t *> aliases[] = {
        {u"ITEM CODE", u"ITEMCODE"},       {u"VOID RECEIPT", u"VOIDRECEIPT"}, {u"CLOSE RECEIPT", u"CLOSERECEIPT"},
        {u"VERIFY PRICE", u"VERIFYPRICE"}, {u"SEARCH ORDER", u"SEARCHORDER"}, {u"PHONE CALL", u"PHONECALL"},
        {u"CALL HISTORY", u"CALLHISTORY"}, {u"OPEN", u"CASHOPEN"},
        // The built-in special functions' commands, as the functions' window writes them.
        {u"LOYALTY CARD", u"LOYALTYCARD"}, {u"TOTAL DISCOUNT%", u"TOTALDISCOUNT%"},
        {u"TOTAL DISCOUNT", u"TOTALDISCOUNT"}, {u"CASH OPEN", u"CASHOPEN"}, {u"CASH IN", u"CASHIN"},
        {u"CASH OUT", u"CASHOUT"}, {u"CASH CLOSE", u"CASHCLOSE"},
    };
    QString key = name;
    // One replacement at most, so an alias has to lead to a table name, not to another alias.
    for (const auto &[alias, command] : aliases) {
        if (key == QStringView(alias)) {
            key = QString::fromUtf16(command);
            break;
        }
    }
    const std::size_t prefixStart = std::size(table) - 3;
    for (std::size_t i = 0; i < prefixStart; ++i) {
        if (key == QStringView(table[i].name))
            return &table[i];
    }
    // PAYMENT2 finds the PAYMENT row; the handler is given the full name and reads the rest
    // itself.
    for (std::size_t i = prefixStart; i < std::size(table); ++i) {
        if (key.startsWith(QStringView(table[i].name)))
            return &table[i];
    }
    return nullptr;
}

// Gives the states of a command without running it or asking for its right. Aliases and prefixes
// work as in FindCommand; for an unknown name mask keeps its value.
bool T_Retail::FindCommandMask(const QString &name, quint32 &mask)
{
    const CommandEntry *command = FindCommand(name);
    if (!command)
        return false;
    mask = command->mask;
    return true;
}

// Runs the given text or, when it is empty, what the key table holds for the key: a macro, another
// key code or the key itself.
void T_Retail::ExecuteKeyMacro(qint32 key, const QString &text, bool echo)
{
    // An unwinding of the states that was asked for earlier is done before anything new starts,
    // unless it is still blocked.
    if (UnwindRequested && !UnwindBlocked)
        UnwindStates();
    // A macro cannot be started from within another one. KeyCodeReplay lets the call through while
    // a plain key code is being replayed, since no macro text is being played then.
    if (MacroRunning && !KeyCodeReplay) {
        RefusedMessage(QCoreApplication::translate("T_Retail", "H εντολή δεν μπορεί να εκτελεστεί (1009)"),
                       QCoreApplication::translate("T_Retail", "ΛΑΝΘΑΣΜΕΝΗ ΕΝΤΟΛΗ"));
        return;
    }
    // Lowers the running mark and puts the echo setting back on each way out, including the early
    // return for a key that is switched off. It has to be built before m_echo changes below, as it
    // saves the value it finds.
    struct Guard
    {
        bool &flag;
        bool &echoFlag;
        bool savedEcho;
        ~Guard()
        {
            flag = false;
            echoFlag = savedEcho;
        }
    } guard{MacroRunning, m_echo, m_echo};
    MacroRunning = true;
    m_echo = echo;

    QString macro;
    qint32 code = 0;
    if (!text.isEmpty()) {
        macro = text;
    } else {
        // The mask keeps the index within 0 to 255, so the table must have 256 entries; key 0x141
        // reads entry 0x41. A negative Command switches the key off. Without a macro, zero keeps
        // the key's own code and a positive value replaces it.
        const TRetailKey &entry = Settings().KeyTable[std::size_t(key & 0xFF)];
        if (entry.Command < 0)
            return;
        if (entry.HasMacro)
            macro = entry.Macro;
        else
            code = entry.Command != 0 ? entry.Command : key;
    }

    // The names become numbered references, which the evaluator passes to the callback below for
    // MacroVariable to answer.
    macro.replace(QStringLiteral("%STATUS"), QStringLiteral("&1"), Qt::CaseInsensitive);
    macro.replace(QStringLiteral("%DATA"), QStringLiteral("&2"), Qt::CaseInsensitive);
    macro.replace(QStringLiteral("%FIELD"), QStringLiteral("&3"), Qt::CaseInsensitive);
    // The part before #IF is played first, so the condition is worked out on the till as that part
    // left it. Only the # is dropped: [SUBTOTAL]#IF(...) plays [SUBTOTAL] and then evaluates
    // IF(...).
    const qsizetype ifAt = macro.indexOf(QStringLiteral("#IF"));
    if (ifAt >= 0) {
        PlayMacro(macro.left(ifAt));
        macro = macro.mid(ifAt + 1);
    }

    QString result;
    if (!macro.isEmpty()) {
        const FormulaReferenceCallback reference = [this](int number, int, const QString &, FormulaValue &value,
                                                          int &, int &) { value = MacroVariable(number); };
        FormulaValue value;
        FormulaError error;
        int context = 0;
        bool ok = m_evaluator->evaluate(macro, 0, value, error, context, {}, reference);
        // Text that is no formula is evaluated again in quotes, so that it comes out as itself.
        // Carriage returns at its end are taken off first, and the value is reset because the
        // failed try may have touched it.
        if (!ok) {
            QString quoted = macro;
            while (quoted.endsWith(u'\r'))
                quoted.chop(1);
            value = FormulaValue();
            ok = m_evaluator->evaluate(u'\'' + quoted + u'\'', 0, value, error, context, {}, reference);
        }
        if (ok) {
            if (value.kind == FormulaValue::Number || value.kind == FormulaValue::Integer) {
                const double number = value.kind == FormulaValue::Integer ? value.integer : value.number;
                // A number becomes typed digits, whole unless input is pending: 12.5 gives 13
                // without pending input and 12.50 with it.
                const int decimals = PendingInput.isEmpty() ? 0 : 2;
                result = QString::number(RoundToDigits(decimals, number), 'f', decimals);
            } else {
                result = value.text;
            }
        }
    }
    result = result.trimmed();
    // A plain key arrives here with its code. A macro that came to nothing does too, but with code
    // 0, which ProcessKey ignores.
    if (result.isEmpty()) {
        KeyCodeReplay = true;
        ProcessKey(code);
        KeyCodeReplay = false;
    } else {
        PlayMacro(result);
    }
}

// Plays the text from left to right: a name in brackets runs as a command, other characters are
// typed. 12[QUANTITY]5[ITEMCODE] types 12, runs QUANTITY, types 5 and runs ITEMCODE.
void T_Retail::PlayMacro(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == u'[') {
            const qsizetype close = text.indexOf(u']', i + 1);
            // Without a closing bracket close is -1 and the opening one is typed like any
            // character; so are brackets with nothing but blanks between them.
            if (close > i) {
                const QString name = text.mid(i + 1, close - i - 1).trimmed();
                if (!name.isEmpty()) {
                    i = close + 1;
                    // After a refusal the commands that follow are passed over, as they count on a
                    // state the till did not reach.
                    if (!m_abort)
                        ExecuteCommand(name.toUpper());
                    continue;
                }
            }
        }
        for (const QChar c : TextToKeyCodes(text.mid(i, 1)))
            ProcessKey(c.unicode());
        ++i;
    }
    // The refusal ends with the text being played.
    m_abort = false;
}

// Takes one key code. Control keys run a command and leave the input to it; the other keys join
// InputText and go on to the host.
void T_Retail::ProcessKey(qint32 code)
{
    if (code == 0)
        return;
    // The order counts: a till showing change first becomes free, and the free till then gets the
    // line that the key is typed for.
    if (Receipt.State() == S::Change)
        SetState(S::Free);
    if (Receipt.State() == S::Free)
        BeginNewLine();
    // Shift holds for the one key typed next; any other key ends it, and so does a
    // key the engine never sees (a character a dialog keeps as typed, then its Enter).
    const bool shifted = code != RetailKey::Shift && std::exchange(m_shift, false);
    switch (code) {
    case RetailKey::Backspace: ExecuteCommand(QStringLiteral("BACKSPACE")); return;
    case RetailKey::Tab: ExecuteCommand(QStringLiteral("TAB")); return;
    case RetailKey::Enter: ExecuteCommand(QStringLiteral("ENTER")); return;
    case RetailKey::Escape: ExecuteCommand(QStringLiteral("CANCEL")); return;
    case RetailKey::Left: ExecuteCommand(QStringLiteral("LEFT")); return;
    case RetailKey::Up: ExecuteCommand(QStringLiteral("UP")); return;
    case RetailKey::Right: ExecuteCommand(QStringLiteral("RIGHT")); return;
    case RetailKey::Down: ExecuteCommand(QStringLiteral("DOWN")); return;
    case RetailKey::Shift: m_shift = true; return;
    default: break;
    }
    // When the host does not take keys, the input stays unchanged as well.
    if (!HostAnswers(RetailHostCall::SendKeys))
        return;
    if ((Receipt.State() == S::Subtotal || Receipt.State() == S::Payment) && code == RetailKey::KeypadDecimal)
        code = RetailKey::Comma;
    // Shift is stored as a code of its own ahead of the key, so one keystroke can fill two places
    // in InputText. BACKSPACE in ExecuteCommand relies on this order.
    QString typed;
    if (shifted)
        typed.append(QChar(RetailKey::Shift));
    typed.append(QChar(code));
    SetInputText(InputText + typed);
    if (m_echo)
        EchoInput();
    Request(RetailRequest::TillBusy);
    // An equals sign starts calculation mode; CancelCommand and RunClear end it.
    if (Receipt.State() != S::External && code == RetailKey::Equals) {
        CalcMode = true;
        ShowDisplayLine(1, QCoreApplication::translate("T_Retail", "ΥΠΟΛΟΓΙΣΜΟΣ :"));
    }
    Host().SendKeys(typed);
}

// Runs one command by name with InputText as its argument. An unknown name acts like CANCEL.
void T_Retail::ExecuteCommand(const QString &rawName)
{
    m_shift = false;
    QString name = rawName;
    while (name.endsWith(u' '))
        name.chop(1);
    const CommandEntry *command = FindCommand(name);
    // This test and the next come before the command is even known to exist, and both return ahead
    // of the clearing at the end, so the method itself leaves InputText alone.
    if (Closing.StoreRefused() && Receipt.State() == S::DeviceClosed) {
        // A receipt the device closed and the database refused is stored before
        // the command runs: every command key tries again (typed keys only join the input).
        Closing.FinishCompletion(Receipt.EndKind() == ReceiptEndKind::Finished);
        return;
    }
    if (Receipt.State() == S::DeviceClosed && !Journal.ProvenWhole() && !Recovering) {
        // A receipt the device closed, read back around damage: stored as it was
        // read only when the cashier says so; until then it waits, and so does
        // every command key.
        if (Journal.MayStoreAsRead())
            Closing.FinishCompletion(Receipt.EndKind() == ReceiptEndKind::Finished);
        return;
    }
    if (!command)
        CancelCommand();
    else if (command->handler == H::Refund && Receipt.State() == S::Free)
        // A refund turns a line of the receipt under way; with nothing sold yet the
        // bare number would not tell the cashier what to do instead.
        RefuseInState(QCoreApplication::translate(
            "T_Retail", "Η επιστροφή γίνεται σε απόδειξη που έχει ήδη είδος.\r\nΓια επιστροφή χωρίς αγορά επιλέξτε "
                        "τον τύπο συναλλαγής της επιστροφής (Point Of Sales / Τύποι Συναλλαγής)."));
    else if (CheckCommandAllowed(*command, name)) {
        // State, right and first line are settled by now. The handlers read the typed keys from
        // InputText, which is why it is emptied only after the switch.
        switch (command->handler) {
        case H::Data: RunData(); break;
        case H::Enter: Lines.RunEnter(); break;
        case H::Cancel: CancelCommand(); break;
        case H::Clear: RunClear(); break;
        case H::Up: RunUpDown(true); break;
        case H::Down: RunUpDown(false); break;
        case H::Left: Request(RetailRequest::Left, InputText); break;
        case H::Right: Request(RetailRequest::Right, InputText); break;
        case H::Tab: Request(RetailRequest::Tab, InputText); break;
        case H::Back: Request(RetailRequest::Back); break;
        case H::Backspace:
            if (!InputText.isEmpty()) {
                InputText.chop(1);
                // A Shift left at the end belonged to the key just removed; if it stayed, it would
                // apply to the next key typed.
                if (InputText.endsWith(QChar(RetailKey::Shift)))
                    InputText.chop(1);
                Request(RetailRequest::InputChanged, InputText);
                EchoInput();
            }
            Request(RetailRequest::Backspace, InputText);
            break;
        case H::Beep: Request(RetailRequest::Beep, InputText); break;
        case H::Drawer: RunDrawer(); break;
        case H::Close: CloseCommand(); break;
        case H::Forward: Request(RetailRequest::PaperFeed); break;
        case H::ForwardJournal: Request(RetailRequest::JournalFeed); break;
        case H::Connect: Request(RetailRequest::Connect); break;
        case H::Disconnect: Request(RetailRequest::Disconnect); break;
        case H::Delete:
            Request(RetailRequest::DeleteOrder);
            Host().OrdersPolling(1);
            break;
        case H::Menu: Request(RetailRequest::Menu); break;
        case H::Control: Request(RetailRequest::Control); break;
        case H::PhoneCall:
            // The flag is up only while the request runs.
            PhoneCallActive = true;
            RunWithExternal(RetailRequest::PhoneCall, true);
            PhoneCallActive = false;
            break;
        case H::CallHistory: RunWithExternal(RetailRequest::CallHistory, false); break;
        case H::Present:
            // The discount of a present is the whole line.
            SetInputText(TextToKeyCodes(QStringLiteral("100")));
            // The argument is 5, a mode that ApplyDiscount marks as a percent, so the 100 put into
            // the input means 100 percent.
            Lines.ApplyDiscount(command->argument);
            break;
        case H::ItemCode: Lines.RunItemCode(); break;
        case H::Discount: Lines.ApplyDiscount(command->argument); break;
        case H::Quantity: Lines.RunQuantity(false); break;
        case H::Weight: Lines.RunQuantity(true); break;
        case H::Quantity2: Lines.RunQuantity2(); break;
        case H::Price: Lines.RunPrice(); break;
        case H::Refund: Lines.RunRefund(); break;
        case H::Void: Lines.RunVoid(); break;
        case H::VoidReceipt: Lines.RunVoidReceipt(); break;
        case H::VerifyPrice: Lines.RunVerifyPrice(); break;
        case H::CashFunction: Payments.CashFunction(command->argument); break;
        case H::DayClosing: Payments.DayClosing(command->argument); break;
        case H::Cash:
            // Cash is taken at the subtotal or during payment. In the other states the mask lets
            // through, the key is refused if something was typed and ignored if not.
            if (Receipt.State() == S::Subtotal || Receipt.State() == S::Payment)
                Payments.Pay(-1);
            else if (!InputText.isEmpty())
                RefuseInState();
            break;
        case H::Card: Payments.Pay(-2); break;
        case H::Payment: Payments.PaymentCommand(name); break;
        case H::PrePay: Payments.PrePay(name); break;
        case H::CloseReceipt: Payments.CloseReceiptCommand(); break;
        case H::Subtotal: Loyalty.SubtotalCommand(); break;
        case H::Function: FunctionCommand(); break;
        case H::XReport: Session.XReportCommand(); break;
        case H::ZReport: Session.ZReportCommand(); break;
        case H::ClerkReport: Session.ClerkReportCommand(); break;
        case H::DailyReport: Session.DailyReportCommand(); break;
        case H::PrintCash: Session.PrintCashCommand(); break;
        case H::Transaction: Session.TransactionCommand(command->argument); break;
        case H::ItemSeller: Session.ItemSellerCommand(); break;
        case H::Login: Session.OperatorDialog(); break;
        case H::Logout: Session.LogoutCommand(); break;
        case H::Lock: Session.LockCommand(); break;
        case H::Unlock: Session.UnlockDialog(); break;
        case H::LoyaltyCard: Loyalty.LoyaltyCardCommand(false); break;
        case H::LoyaltyCardInfo: Loyalty.LoyaltyCardCommand(true); break;
        case H::Receipt: Session.RecallCommand(); break;
        case H::Deliver: Session.DeliverCommand(); break;
        case H::Seller: Session.SellerCommand(); break;
        case H::Vehicle: Session.VehicleCommand(); break;
        case H::Customer: Session.CustomerCommand(); break;
        case H::SearchOrder: Session.SearchOrderCommand(); break;
        case H::SearchItem: {
            const QString input = InputText;
            PushState(S::External);
            Request(RetailRequest::SearchItem, input);
            PopState();
            SetInputText(QString());
            break;
        }
        case H::Materials:
            // Without input the request names the current sale by its count.
            Request(RetailRequest::EditMaterials,
                InputText.isEmpty() ? QString::number(Receipt.Header().SaleCount) : InputText);
            break;
        case H::CouponPrint:
            Request(RetailRequest::CouponPrint);
            SetInputText(QString());
            break;
        case H::ResendAll:
            {
                qint32 terminal = 1;
                // Input that is no whole number, or none at all, means terminal 1. It is set again
                // because the failed parse may have written to it.
                if (!ParseKeysInteger(InputText, terminal))
                    terminal = 1;
                Host().CloseEftBatch(terminal);
            }
            break;
        case H::AddOn:
            // Flag and state are set before the request, so that an answer of 0 can be undone by
            // CancelCommand: its AddOns branch lowers the flag and returns to Sales.
            AddOnsSelecting = true;
            SetState(S::AddOns);
            if (Request(RetailRequest::AddOns) == 0)
                CancelCommand();
            break;
        case H::Nothing:
        case H::None: break;
        }
    }
    // Also done after a refused or unknown command, so that old digits do not run into the next
    // entry. BACKSPACE alone keeps what is left.
    if (name != u"BACKSPACE")
        SetInputText(QString());
    // Input set aside for the next command takes the place of the cleared one, and is used once.
    if (!PendingInput.isEmpty()) {
        SetInputText(PendingInput);
        PendingInput.clear();
    }
}

// The line the free till opened for what is typed next, while it holds no item (only the
// typed text, which the command takes or drops): gone from the window and the receipt; the
// next key typed opens another.
void T_Retail::DropEmptyLine()
{
    const TSaleLine *line = Receipt.CurrentLine();
    // A committed line, or one that already has a price record, is kept; with no current line
    // there is nothing to do.
    if (!line || line->rec.Committed || line->rec.PriceId != 0)
        return;
    SetInsideCallback(true);
    Request(RetailRequest::ReceiptRefreshed);
    SetInsideCallback(false);
    Receipt.DropOpenLine({});
    // The totals are worked out again only after the line has left the receipt.
    RecalcReceiptTotals();
}

// Decides whether the command may run, and tells the cashier if not. When the state fits, it also
// readies the till, ending the display of change and opening or dropping the first line, so it is
// more than a plain test.
bool T_Retail::CheckCommandAllowed(const CommandEntry &command, const QString &name)
{
    const qint32 right = command.right;
    const quint32 mask = command.mask;
    const quint8 state = quint8(Receipt.State());
    // A state above 31 has no bit, and shifting by it would be undefined, so it runs only commands
    // with mask 0. With mask 0x18 state 3 passes, as 0x18 & 8 is not zero, and state 5 fails, as
    // 0x18 & 32 is.
    const bool stateOk = mask == 0 || (state <= 31 && (mask & (1u << state)) != 0);
    if (stateOk) {
        bool answer = true;
        if (right != 0 && !CheckRight(right)) {
            RefuseRight();
            answer = false;
        }
        // Done even when the right was refused. Change turns into Free first, so that the next
        // test covers it as well.
        if (Receipt.State() == S::Change)
            SetState(S::Free);
        if (Receipt.State() == S::Free) {
            // A receipt's command opens the first line; a command of the free till alone (a report,
            // a cash movement, the log-out) leaves no empty line behind the window it shows.
            if (mask == 0 || (mask & (1u << quint8(S::Sales))) != 0)
                BeginNewLine();
            else
                DropEmptyLine();
        }
        return answer;
    }
    // While an outside request holds the till, a command that does not fit is dropped without a
    // message.
    if (Receipt.State() == S::External)
        return false;
    // The number alone tells the cashier nothing: what the till is doing, and for a
    // payment key pressed while items are still being sold, what comes first.
    const bool payment = command.handler == H::Cash || command.handler == H::Card || command.handler == H::Payment;
    RefuseCommandInState(payment && Receipt.State() == S::Sales
            ? QCoreApplication::translate("T_Retail", "Η πληρωμή γίνεται μετά το μερικό σύνολο: πατήστε πρώτα το "
                                                      "πλήκτρο του μερικού συνόλου.")
            : QCoreApplication::translate("T_Retail", "Η εντολή %1 δεν εκτελείται τώρα: %2.")
                  .arg(name, RetailTexts::StateInWords(Receipt.State())));
    return false;
}

void T_Retail::RefuseRight()
{
    RefusedMessage(QCoreApplication::translate("T_Retail", "Δεν υπάρχει εγκρίση για αυτή την εντολή"),
                   QCoreApplication::translate("T_Retail", "ΑΔΥΝΑΤΗ ΕΓΚΡΙΣΗ"));
}

// Puts the till in order before the message: a sale is redrawn and a payment is left. The caller
// has built the reason beforehand, so it still describes the state in which the key was pressed.
void T_Retail::RefuseCommandInState(const QString &reason)
{
    if (Receipt.State() == S::Sales)
        RefreshReceipt();
    else if (Receipt.State() == S::Payment)
        Payments.LeavePayment();
    RefuseInState(reason);
}

void T_Retail::RefuseInState(const QString &reason)
{
    // The number shown is 100 plus the state, so state 3 reads 103. It is taken now, after a
    // payment may have been left.
    QString text = QCoreApplication::translate("T_Retail", "H εντολή δεν μπορεί να εκτελεστεί (%1)")
                       .arg(100 + quint8(Receipt.State()));
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    RefusedMessage(text, QCoreApplication::translate("T_Retail", "ΛΑΝΘΑΣΜΕΝΗ ΕΝΤΟΛΗ"));
    FlushInput();
    // PlayMacro reads this and skips the commands still to come.
    m_abort = true;
}

void T_Retail::RefusedMessage(const QString &text, const QString &line1)
{
    TellCashier(text, line1, QString(), 1);
}

// The till stands in Authorize for the whole check, even when no approval turns out to be needed,
// and PopState takes it back before the caller goes on.
bool T_Retail::CheckRight(qint32 right)
{
    PushState(S::Authorize);
    const bool answer = RightGranted(right);
    PopState();
    return answer;
}

// Tries the operator's own group first and asks for an approver only when that fails.
bool T_Retail::RightGranted(qint32 right)
{
    const TRetailRight *record = nullptr;
    for (const TRetailRight &r : Settings().Rights) {
        if (r.FnId == right) {
            record = &r;
            break;
        }
    }
    // A right without a row is open to everybody, and so is the one already approved in
    // m_approvedRight.
    if (!record || record->FnId == m_approvedRight)
        return true;
    // Level 0 is the supervisors' group: every right is theirs. Every other
    // group follows its own rights rows, the groups above 3 too; a level below 0
    // means no operator is known.
    const auto granted = [record](qint32 level) { return level == 0 || (level >= 1 && !record->DeniedTo(level)); };
    if (granted(Receipt.StatusRecord().UserLevel))
        return true;
    // The operator's group lacks the right (or the operator has no known group):
    // a supervisor, or an operator of a group that holds it, may approve.
    qint32 approver = -1;
    // The approver has to pass the same test as the operator. If the host names nobody, approver
    // keeps -1, and granted(-1) is false.
    if (!Host().Authorize(approver))
        return false;
    return granted(approver);
}

bool T_Retail::FindVatSlot(const QString &text, qint32 &index) const
{
    return FindVatSlotIn(Settings().VatTable, text, index);
}

// Takes one step back, and how far depends on the state: from the subtotal to the sale, out of a
// payment, out of a dialog state. It also serves unknown commands, CLEAR with nothing typed and an
// add-on request answered with 0.
void T_Retail::CancelCommand()
{
    CalcMode = false;
    if (Receipt.State() != S::External)
        RestorePrompt();
    SetInputText(QString());
    switch (Receipt.State()) {
    case S::Free:
    case S::Sales:
        RefreshReceipt();
        Host().OrdersPolling(1);
        break;
    case S::Subtotal:
        SetState(S::Sales);
        break;
    case S::Payment:
        Payments.LeavePayment();
        break;
    case S::Transaction:
        // The conversions chosen for orders are dropped before the state that they belong to is
        // left.
        Session.ClearOrderConversions();
        UnwindStates();
        break;
    case S::Function:
    case S::GetUser:
    case S::Authorize:
    case S::VerifyPrice:
    case S::GetUnlock:
        UnwindStates();
        break;
    case S::GiftCode:
        // No state is left here: the index goes back to -1 and StepGift moves one forward from
        // there, so the choice of gifts starts over.
        RefreshReceipt();
        GiftIndex = -1;
        StepGift(1);
        break;
    case S::AddOns:
        AddOnsSelecting = false;
        SetState(S::Sales);
        RefreshReceipt();
        break;
    default:
        // States without a case of their own leave the cancelling to the receiver of the request.
        Request(RetailRequest::Cancel);
        break;
    }
    Lines.ForgetCheckedItem();
    SendTillActivity();
}

// DATA ends an entry, and the state decides who gets it. The states with a dialog or command of
// their own pass it on and return; the others send the input out as an Enter request.
void T_Retail::RunData()
{
    switch (Receipt.State()) {
    case S::Closed:
        // A closed till needs something typed before it asks for the operator; without it the
        // general request below is made.
        if (InputText.isEmpty())
            break;
        Session.OperatorDialog();
        return;
    case S::GetUser: Session.OperatorDialog(); return;
    case S::Function: FunctionCommand(); return;
    case S::VerifyPrice: Lines.RunVerifyPrice(); return;
    case S::Transaction: Session.TransactionCommand(0); return;
    case S::GetUnlock: Session.UnlockDialog(); return;
    default: break;
    }
    Request(RetailRequest::Enter, InputText);
    SetInputText(QString());
    EchoInput();
}

// The first press clears the typed input, and a press with nothing typed cancels.
void T_Retail::RunClear()
{
    CalcMode = false;
    if (InputText.isEmpty()) {
        CancelCommand();
        return;
    }
    Request(RetailRequest::Clear, InputText);
    SetInputText(QString());
    EchoInput();
}

// Gift and function choices are stepped by the engine itself, with -1 for up and 1 for down; in
// other states the key becomes a request.
void T_Retail::RunUpDown(bool up)
{
    if (Receipt.State() == S::GiftCode) {
        StepGift(up ? -1 : 1);
        return;
    }
    if (Receipt.State() == S::Function) {
        StepFunction(up ? -1 : 1);
        return;
    }
    Request(up ? RetailRequest::Up : RetailRequest::Down, InputText);
}

void T_Retail::RunDrawer()
{
    Request(RetailRequest::OpenDrawer);
    // The bit with value 4 in BannerOptions, when set, suppresses this banner.
    if ((Settings().BannerOptions & 4) == 0)
        PrintBanner(QCoreApplication::translate("T_Retail", "ΑΝΟΙΓΜΑ ΣΥΡΤΑΡΙΟΥ"));
}

// Runs a request with the till in External, so that CheckCommandAllowed silently turns down
// commands whose mask leaves that state out. Push and pop must stay paired around the request.
void T_Retail::RunWithExternal(RetailRequest request, bool withInput)
{
    // Copied before the state changes, so the request gets what was typed even if InputText is
    // altered meanwhile.
    const QString input = InputText;
    PushState(S::External);
    Request(request, withInput ? input : QString());
    PopState();
}

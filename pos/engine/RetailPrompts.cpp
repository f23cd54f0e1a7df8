/*
 * Turns the till's state into text for the cashier's and customers' displays, and brackets
 * messages and questions with a small stack of states. ShowStatePrompt chooses a prompt from the
 * receipt's state; the sale, payment, subtotal and change methods build their two lines and hand
 * them to ShowPrompt, which puts them in DisplayMsg and requests the display. PushState sets aside
 * state, input mode, first display line and typed input, and PopState brings them back, so the two
 * must be called as a pair. SavedDisplayMsg holds the last prompt shown with keep set, for
 * RestorePrompt.
 */
#include "T_Retail.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>

using RetailTexts::tr;

namespace {

using S = RetailState;

} // namespace

QString T_Retail::AmountText(double value) const
{
    return FormatNumber(7, Settings().CurrencyDecimals, value);
}

void T_Retail::ShowMessage(const T_RMessage &message)
{
    // The push comes before DisplayMsg is overwritten, because it saves the old first line that
    // PopState shows again. A running macro also stands still until the pop.
    PushState(S::External);
    DisplayMsg = message;
    InputEcho.clear();
    Request(RetailRequest::Beep);
    Request(RetailRequest::ShowMessageBox);
    PopState();
}

void T_Retail::ShowPrompt(const QString &text, const QString &line1, const QString &line2, bool toCustomers,
                          bool keep)
{
    SetMessage(text, line1, line2, 0, DisplayMsg);
    Request(RetailRequest::ShowDisplay);
    if (toCustomers)
        Request(RetailRequest::ShowCustomerDisplays);
    // Passing prompts, such as the operator questions, leave keep unset, so RestorePrompt still
    // returns to the prompt before them.
    if (keep)
        SavedDisplayMsg = DisplayMsg;
    InputEcho.clear();
}

void T_Retail::RestorePrompt()
{
    DisplayMsg = SavedDisplayMsg;
    Request(RetailRequest::ShowDisplay);
}

void T_Retail::ShowDisplayLine(qint32 n, const QString &text)
{
    if (n == 1)
        Request(RetailRequest::ShowDisplayLine1, text);
    else if (n == 2)
        Request(RetailRequest::ShowDisplayLine2, text);
}

void T_Retail::EchoInput()
{
    InputEcho = KeyCodesToText(InputText);
    // Mode 11 is the password question of ShowStatePrompt: the echo keeps its length but shows
    // stars, so four characters appear as ****.
    if (InputMode == 11)
        InputEcho = QString(InputEcho.size(), u'*');
    if (!CalcMode)
        ShowDisplayLine(1, DisplayMsg.Line1);
    ShowDisplayLine(2, InputEcho);
}

// States without a case, and GetUser in an input mode other than 10 or 11, leave the display as it
// is.
void T_Retail::ShowStatePrompt()
{
    switch (Receipt.State()) {
    case S::Unknown:
        ShowPrompt(QString(), QString(), QString(), true, true);
        break;
    case S::Closed:
        ShowPrompt(tr("Ταμείο Κλειστό"), tr("ΤΑΜΕΙΟ ΚΛΕΙΣΤΟ"), QString(), true, true);
        break;
    case S::Free:
        ShowPrompt(tr("Ελεύθερο Ταμείο"), tr("ΕΛΕΥΘΕΡΟ ΤΑΜΕΙΟ"), QString(), true, true);
        Host().ScreenDisplayLine(0, QString(), 0, 0, 0.0, 0, 0, QString());
        break;
    case S::Sales:
        ShowLastSaleLine();
        break;
    case S::Subtotal:
        ShowSubtotal();
        break;
    case S::Payment:
        ShowLastPaymentLine();
        break;
    case S::Change:
        ShowChange();
        break;
    case S::Function:
        // While a gift is selected, the last kept prompt returns instead of the general one;
        // StepGift keeps the gift's name that way.
        if (GiftIndex > 0)
            RestorePrompt();
        else
            ShowPrompt(tr("Ειδικές εργασίες"), tr("ΕΙΔΙΚΕΣ ΕΡΓΑΣΙΕΣ"), QString(), false, true);
        break;
    case S::GetUser:
        if (InputMode == 10)
            ShowPrompt(tr("Επιλογή Χειριστή"), tr("ΧΕΙΡΙΣΤΗΣ ?"), QString(), false, false);
        else if (InputMode == 11)
            ShowPrompt(tr("Κλειδί Χειριστή"), tr("ΚΩΔΙΚΟΣ (PASSWORD) ?"), QString(), false, false);
        break;
    case S::VerifyPrice:
        ShowPrompt(tr("Έλεγχος τιμής είδους"), tr("ΕΛΕΓΧΟΣ ΤΙΜΗΣ"), QString(), false, true);
        break;
    case S::Locked:
        ShowPrompt(tr("ΚΛΕΙΔΩΜΕΝΟ ΤΑΜΕΙΟ"), tr("ΚΛΕΙΔΩΜΕΝΟ ΤΑΜΕΙΟ"), QString(), true, true);
        break;
    case S::GiftCode:
        ShowPrompt(tr("Κωδικός Δώρου"), tr("ΚΩΔΙΚΟΣ ΔΩΡΟΥ"), QString(), true, true);
        // Runs after the general prompt, so a gift that is found replaces it and the general text
        // stays when none is.
        StepGift(1);
        break;
    case S::AddOns:
        ShowPrompt(tr("Πρόσθετα/Παραλλαγές"), tr("ΠΡΟΣΘΕΤΑ/ΠΑΡΑΛΛΑΓΕΣ"), QString(), false, true);
        break;
    default:
        break;
    }
}

// Walks back from the newest line. An uncommitted plain sale is passed over, a committed line is
// shown in full, and an uncommitted line of another kind gives just its label. The subtotal
// appears only when the receipt has no lines at all.
void T_Retail::ShowLastSaleLine()
{
    for (auto it = Receipt.Lines().rbegin(); it != Receipt.Lines().rend(); ++it) {
        const TSaleLine &line = *it;
        if (line.rec.Committed) {
            ShowSaleLine(line);
            return;
        }
        if (line.rec.Kind != SaleLineKind::Sale) {
            using K = SaleLineKind;
            QString label;
            switch (line.rec.Kind) {
            case K::Void: label = tr("ΑΚΥΡΩΣΗ"); break;
            case K::Discount: label = tr("ΕΚΠΤΩΣΗ"); break;
            case K::Refund: label = tr("ΕΠΙΣΤΡΟΦΗ"); break;
            case K::Coupon: label = tr("ΕΚΠΤΩΣΗ-ΚΟΥΠΟΝΙ"); break;
            case K::Sticker: label = tr("ΕΚΠΤΩΣΗ-STICKER"); break;
            case K::Present: label = tr("ΕΚΠΤΩΣΗ-ΔΩΡΟ"); break;
            case K::GiftDiscount: label = tr("ΕΚΠΤΩΣΗ-M&M"); break;
            default:
                if (IsPendingDiscountKind(line.rec.Kind))
                    label = tr("ΚΩΔΙΚΟΣ ΕΙΔΟΥΣ:");
                break;
            }
            if (!label.isEmpty())
                ShowDisplayLine(1, label);
            return;
        }
    }
    if (Receipt.Lines().empty())
        ShowSubtotal();
}

void T_Retail::ShowSaleLine(const TSaleLine &line)
{
    const double q = line.rec.Quantity;
    double p = line.rec.Price;
    const double v = line.rec.Value;
    const double unit = std::pow(10.0, -Settings().CurrencyDecimals);
    // The stored price is shown unless quantity times price misses the value by more than one
    // smallest currency unit; then the price is worked out from the value. With two decimals, 3 x
    // 1.00 against a value of 2.50 is off by 0.50, so 0.83 is shown. The 1e-9 keeps floating-point
    // noise from tipping a difference of exactly one unit.
    if ((p != 0.0 && std::fabs(RoundToDigits(Settings().CurrencyDecimals, q * p) - v) > unit + 1e-9) || (p == 0.0 && q != 0.0))
        p = q != 0.0 ? v / q : 0.0;
    QString line2;
    if (SignWithTolerance(v) == 0) {
        line2 = line.rec.Description.text().left(13).leftJustified(20, u' ');
    } else if (std::fabs(q - 1.0) < 0.0001) {
        line2 = FormatNumber(20, Settings().CurrencyDecimals, v);
    } else if (std::fabs(q - std::round(q)) > 0.0001) {
        // Fractional quantities get three decimals. The widths and separators add up to a
        // 20-character line: 6+1+5+1+7 here, 3+2+7+1+7 for whole quantities below.
        line2 = FormatNumber(6, 3, q) + u'x' + FormatNumber(5, Settings().CurrencyDecimals, p) + u'=' + AmountText(v);
    } else {
        line2 = FormatNumber(3, 0, q) + QStringLiteral(" x") + AmountText(p) + u'=' + AmountText(v);
    }
    QString label;
    switch (line.rec.Kind) {
    case SaleLineKind::Discount: label = tr("ΕΚΠΤΩΣΗ"); break;
    case SaleLineKind::Coupon: label = tr("ΚΟΥΠΟΝΙ"); break;
    case SaleLineKind::Sticker: label = tr("STICKER"); break;
    case SaleLineKind::Present: label = tr("ΔΩΡΟ   "); break;
    case SaleLineKind::GiftDiscount: label = tr("MIX&MATCH"); break;
    default: break;
    }
    // For discount kinds the label and amount replace whatever quantity line was built above.
    if (!label.isEmpty())
        line2 = label + u':' + AmountText(v);
    ShowPrompt(line.rec.Description.text(), line.rec.Description.text(), line2, true, true);
}

void T_Retail::ShowLastPaymentLine()
{
    for (auto it = Receipt.Payments().rbegin(); it != Receipt.Payments().rend(); ++it) {
        // Skips trailing payment lines that are still blank: no payment id, not committed and no
        // amount. If all are blank, the display stays unchanged.
        if (it->PmId != 0 || it->Committed || SignWithTolerance(it->Amount) != 0) {
            ShowPaymentLine(*it);
            return;
        }
    }
}

void T_Retail::ShowPaymentLine(const TPayLineRec &line)
{
    // A rate of 0 counts as no rate and 1 as the home currency; any other rate shows the currency
    // amount first.
    const bool foreign = SignWithTolerance(line.Rate) != 0 && SignWithTolerance(line.Rate - 1.0) != 0;
    const QString line1 =
        line.Name.text().left(12).leftJustified(12, u' ') + u':' + AmountText(foreign ? line.CurrencyAmount : line.Amount);
    QString line2;
    // A committed payment shows what is still due, or an empty second line once the total is
    // covered. Before that, a card's name takes precedence over the euro amount of a foreign
    // payment.
    if (line.Committed) {
        const double remainder = Receipt.Header().Total - Receipt.Header().Paid;
        if (SignWithTolerance(remainder) > 0)
            line2 = tr("ΥΠΟΛΟΙΠΟ    :") + AmountText(remainder);
    } else if (line.PayKind == RetailPayKind::Card) {
        line2 = line.CardName.text();
    } else if (foreign) {
        line2 = tr("ΕΥΡΩ        :") + AmountText(line.Amount);
    }
    ShowPrompt(line1, line1, line2, true, true);
}

// Moves the selection to the next gift of the group in progress that the host can find, wrapping
// at both ends: with 3 gifts, index 2 and step 1 lead to 0. GiftIndex changes only when such a
// gift is found.
void T_Retail::StepGift(qint32 step)
{
    const qint32 count = Loyalty.Promotions().GiftItems.Count();
    if (count == 0 || step == 0)
        return;
    const qint32 start = GiftIndex;
    qint32 index = start;
    // The count bounds the search because GiftIndex is -1 after ResetReceipt, and the wrapped
    // index then never equals start.
    for (qint32 visited = 0; visited < count; ++visited) {
        index += step;
        if (index < 0)
            index = count - 1;
        else if (index >= count)
            index = 0;
        if (index == start)
            return;
        const TGiftItemRec *item = Loyalty.Promotions().GiftItems.Item(index);
        if (item->GroupId != Loyalty.GiftGroupInProgress())
            continue;
        TItemRec found;
        if (Host().FindItem(item->Code.text(), 1, found) != 1)
            continue;
        GiftIndex = index;
        ShowPrompt(found.Description, tr("ΚΩΔΙΚΟΣ ΔΩΡΟΥ"), found.Description, false, true);
        return;
    }
}

void T_Retail::ShowSubtotal()
{
    const TReceiptRec &r = Receipt.Header();
    const QString line1 = tr("ΜΕΡ.ΣΥΝΟΛΟ  :") + AmountText(r.Total);
    const QString line2 = SignWithTolerance(r.Paid) != 0 ? tr("ΕΙΣΠΡΑΞΗ    :") + AmountText(r.Paid) : QString();
    ShowPrompt(line1, line1, line2, true, true);
}

void T_Retail::ShowChange()
{
    const TReceiptRec &r = Receipt.Header();
    const QString line1 = tr("ΕΙΣΠΡΑΞΗ    :") + AmountText(r.Paid);
    // Change is paid less total: 20.00 paid on 17.50 gives 2.50. An exact payment leaves the line
    // empty.
    const QString line2 =
        SignWithTolerance(r.Paid - r.Total) > 0 ? tr("ΡΕΣΤΑ       :") + AmountText(r.Paid - r.Total) : QString();
    ShowPrompt(line1, line1, line2, true, true);
    Request(RetailRequest::TotalsChanged);
}

void T_Retail::PushState(RetailState state)
{
    SavedRunning = MacroRunning;
    MacroRunning = false;
    if (StateDepth >= m_stack.size())
        return;
    StackEntry &entry = m_stack[StateDepth++];
    entry.state = Receipt.State();
    entry.inputMode = InputMode;
    // Line and input are kept up to 20 characters each; the second display line is not saved, so a
    // pop shows it blank.
    entry.line1 = DisplayMsg.Line1.left(20);
    entry.input = InputText.left(20);
    // Cleared after the copy, so the pushed state starts with no typed input.
    InputText.clear();
    SetState(state);
    Request(RetailRequest::StatePushed);
}

void T_Retail::PopState()
{
    if (StateDepth > 0) {
        // Copied out of the stack, not referenced, so the entry stays intact if a call below
        // pushes a state into the same slot.
        const StackEntry entry = m_stack[--StateDepth];
        Request(RetailRequest::StatePopped);
        InputMode = entry.inputMode;
        InputText = entry.input;
        // Shown without keep, so SavedDisplayMsg still holds the prompt from before the push.
        if (!entry.line1.isEmpty())
            ShowPrompt(entry.line1, entry.line1, QString(), false, false);
        SetState(entry.state);
    }
    MacroRunning = SavedRunning;
}

// Pops every level, ending in the state saved by the oldest push. Unlike PopState it leaves
// MacroRunning as it is.
void T_Retail::UnwindStates()
{
    UnwindRequested = false;
    UnwindBlocked = false;
    while (StateDepth > 0) {
        const StackEntry entry = m_stack[--StateDepth];
        Request(RetailRequest::StatePopped);
        InputMode = entry.inputMode;
        InputText = entry.input;
        Host().ScreenDisplayLine(-2, QString(), 0, 0, 0.0, 0, 0, QString());
        if (!entry.line1.isEmpty())
            ShowPrompt(entry.line1, entry.line1, QString(), false, false);
        SetState(entry.state);
    }
}

void T_Retail::CenterText(QString &text, QChar fill) const
{
    text = text.left(Settings().LineWidth);
    const qsizetype missing = Settings().LineWidth - text.size();
    // An odd remainder goes to the right: 7 characters in a width of 40 leave 33, split 16 and 17.
    // Cutting the text first keeps the remainder from going negative.
    const qsizetype left = missing / 2;
    text = QString(left, fill) + text + QString(missing - left, fill);
}

void T_Retail::PrintBanner(const QString &text)
{
    if (Receipt.DeviceReceiptOpen())
        return;
    TStrList lines;
    QString title = u' ' + text + u' ';
    CenterText(title, u'*');
    lines.Add(title);
    lines.Add(Receipt.StatusRecord().ClerkName.text());
    lines.Add(tr("ΧΕΙΡΙΣΤΗΣ:") + PadInteger(4, Receipt.StatusRecord().ClerkNo) + QStringLiteral("   POS: ") + PadInteger(-5, Settings().PosNo));
    lines.Add(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    Host().PrintLines(lines);
}

bool T_Retail::AskText(const QString &text, const QString &caption, const QString &line2, qint32 kind, QString &answer)
{
    T_RMessage message;
    SetMessage(text, caption, line2, 0, message);
    // The question starts with an empty answer, which is also what the caller gets when the host
    // takes no text input.
    answer.clear();
    return AskInput(message, answer, kind);
}

bool T_Retail::AskInput(const T_RMessage &message, QString &answer, qint32 kind)
{
    // Asked before the push, so a refusal leaves state, input and display untouched.
    if (!HostAnswers(RetailHostCall::InputText))
        return false;
    PushState(S::External);
    const bool ok = Host().InputText(message, answer, kind);
    PopState();
    return ok;
}

void T_Retail::ReplayKeys(const QString &text)
{
    // The earlier value is put back rather than false, so a replay started within another does not
    // end the outer one's mode.
    const bool saved = KeyCodeReplay;
    KeyCodeReplay = true;
    PlayMacro(text);
    KeyCodeReplay = saved;
}

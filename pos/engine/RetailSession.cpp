/*
 * Runs the operator side of a till: log-in, log-out, lock and unlock, then the commands that
 * attach a customer, transaction type, seller, courier, vehicle or recalled order to the receipt,
 * and the report commands. A command reads the typed keys from the engine, often asks for
 * confirmation, and works through engine requests or host calls, whose results come back as return
 * codes, member fields or receipt data. Both password dialogs are re-entered with the engine's
 * input mode as their step, 10 for the operator code and 11 for the password, while m_loginRecord
 * carries the candidate operator between calls. The candidate reaches the receipt only through
 * CompleteLogin and BeginSession.
 */
#include "TRetailSession.h"

#include "TRetailFiscal.h"
#include "TRetailJournal.h"
#include "TRetailPayments.h"
#include "TRetailReceipt.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/security/FailedLogins.h"
#include "core/security/SLib.h"
#include "core/text/codepages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <cstring>

using RetailTexts::tr;

namespace {

using S = RetailState;

// Must equal the size of the array that BeginSession takes and of m_loginRecord. The last byte,
// index 134, holds the verified mark.
constexpr std::size_t loginSize = 135;

// The log-in record read as the operator part of a state record.
TStatusRec LoginView(const std::array<char, loginSize> &record)
{
    // The whole record is cleared first, so the fields beyond the 135 copied bytes read as empty.
    // The copy is raw, so the leading fields of TStatusRec must keep the layout of the log-in
    // record.
    TStatusRec status;
    ClearRecord(status);
    std::memcpy(static_cast<void *>(&status), record.data(), loginSize);
    return status;
}

// Writes only byte 134. The dialogs clear it after a code lookup and set it once the password has
// matched.
void SetVerified(std::array<char, loginSize> &record, bool verified)
{
    record[loginSize - 1] = verified ? 1 : 0;
}

// Two texts compared in a time that does not depend on where they differ.
bool SameInConstantTime(const QString &a, const QString &b)
{
    // A length mismatch answers at once; the constant time applies to texts of equal length.
    if (a.size() != b.size())
        return false;
    // Differing bits pile up by OR and are never cleared: 'a' (0x61) against 'c' (0x63) leaves
    // 0x02, and later equal characters cannot bring it back to 0.
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= char16_t(a.at(i).unicode() ^ b.at(i).unicode());
    return difference == 0;
}

} // namespace

// ---- Operators ----

bool TRetailSession::PasswordMatches(const QString &typed) const
{
    // Checks against the operator now in m_loginRecord, so a dialog must have filled that record
    // before it calls this.
    const TStatusRec login = LoginView(m_loginRecord);
    // Each failure of the operator makes the next try wait longer (the back
    // office's count: the same operator's tries there count too).
    const QStringList keys{OperatorLoginKey(login.UserId)};
    // The wait comes before the digest is worked out, so a correct password is held back as long
    // as a wrong one after earlier failures.
    LoginWait()(FailedLogins().WaitBefore(keys));
    const QString stored = DecodeUserKey(login.UserKey.text());
    // The salt is appended after the typed text; a stored key made in the other order would not
    // match.
    const QString digest = HashSHA256Hex(typed + login.UserSalt.text());
    // An empty digest counts as a mismatch, so it cannot equal an empty stored key. It is then
    // recorded as a failed try.
    const bool matches = !digest.isEmpty() && SameInConstantTime(digest, stored);
    if (matches)
        FailedLogins().Succeeded(keys);
    else
        FailedLogins().Failed(keys);
    return matches;
}

// Gives the text a dialog step should work on. Only the password step (mode 11) may take it from
// the host, and only when the host answers that call; otherwise the typed keys are used.
QString TRetailSession::TypedInput(const QString &keys) const
{
    if (m_engine.CurrentInputMode() != 11 || !m_engine.HostAnswers(RetailHostCall::PasswordText))
        return keys;
    return m_engine.Host().PasswordText();
}

// One pass of the log-in dialog, called again for each input. A pass first consumes what was
// typed, then moves the input mode to the next step and shows its prompt.
void TRetailSession::OperatorDialog()
{
    const QString keys = KeyCodesToText(m_engine.TypedKeys());
    // Only the pass that opens the dialog pushes the state, so a later PopState returns to the
    // state before it.
    if (m_receipt.State() != S::GetUser) {
        m_engine.PushState(S::GetUser);
        // With nothing typed, mode 11 is set just so that the step change below turns it into 10
        // and asks for the operator. With keys present, mode 10 makes them count as the operator
        // code in this same pass.
        m_engine.SetInputMode(keys.isEmpty() ? 11 : 10);
        DialogNew = true;
    }
    const QString typed = TypedInput(keys);
    if (!typed.isEmpty()) {
        if (m_engine.CurrentInputMode() == 10) {
            const std::array<char, loginSize> kept = m_loginRecord;
            // Emptied before the lookup so that a ClerkName still empty afterwards means the code
            // was not found.
            m_loginRecord.fill(0);
            m_receipt.ForgetLogin(loginSize, {});
            m_engine.Request(RetailRequest::LoginByUserCode, typed);
            // Finding an operator by code proves nothing about the password, so the mark is
            // cleared whatever the lookup left in that byte.
            SetVerified(m_loginRecord, false);
            if (LoginView(m_loginRecord).ClerkName.length == 0) {
                m_engine.FlushInput();
                // The earlier candidate returns and the pass ends before the mode changes, so the
                // next input is again read as an operator code.
                m_loginRecord = kept;
                return;
            }
        } else if (m_engine.CurrentInputMode() == 11) {
            if (!PasswordMatches(typed)) {
                m_engine.FlushInput();
                // The cashier learns why the till stays closed; the dialog asks again.
                m_engine.TellCashier(tr("Λάθος κωδικός χειριστή"), tr("ΛΑΘΟΣ ΚΩΔΙΚΟΣ"), tr("ΧΕΙΡΙΣΤΗ"), 2);
                m_engine.ShowPrompt(tr("Κλειδί Χειριστή"), tr("ΚΩΔΙΚΟΣ (PASSWORD) ?"), QString(), false,
                                    false);
                return;
            }
            // The dialog's state comes off before CompleteLogin, which pushes and pops a state of
            // its own and may end in Free.
            m_engine.PopState();
            SetVerified(m_loginRecord, true);
            CompleteLogin();
        }
    }
    // Chooses the next step: no operator known asks for a code, LoginLast in the receipt's status
    // record ends input with mode 0, and otherwise modes 10 and 11 alternate.
    if (LoginView(m_loginRecord).ClerkName.length == 0) {
        m_engine.SetInputMode(10);
        m_engine.ShowPrompt(tr("Επιλογή Χειριστή"), tr("ΧΕΙΡΙΣΤΗΣ ?"), QString(), false, false);
    } else if (m_receipt.StatusRecord().LoginLast) {
        m_engine.SetInputMode(0);
    } else if (m_engine.CurrentInputMode() == 10) {
        m_engine.SetInputMode(11);
        // The password prompt appears here only after a code typed in a later pass. In the opening
        // pass DialogNew is still set and the request below goes out instead, so UnlockPassword is
        // not sent twice.
        if (m_receipt.State() == S::GetUser && !typed.isEmpty() && !DialogNew) {
            m_engine.ShowPrompt(tr("Κλειδί Χειριστή"), tr("ΚΩΔΙΚΟΣ (PASSWORD) ?"), QString(), false, false);
            m_engine.Request(RetailRequest::UnlockPassword);
        }
    } else if (m_engine.CurrentInputMode() == 11) {
        m_engine.SetInputMode(10);
        m_engine.ShowPrompt(tr("Επιλογή Χειριστή"), tr("ΧΕΙΡΙΣΤΗΣ ?"), QString(), false, false);
    }
    if (DialogNew) {
        DialogNew = false;
        m_engine.Request(RetailRequest::UnlockPassword);
    }
}

// Has the log-in confirmed while the till is in the External state. The answer 1 starts the
// session and -1 is reported to the cashier; other answers leave things as they are without a
// message.
void TRetailSession::CompleteLogin()
{
    m_engine.PushState(S::External);
    const qint32 answer = m_engine.Request(RetailRequest::LoginData);
    m_engine.PopState();
    if (answer == -1)
        m_engine.TellCashier(tr("Δεν μπορεί να γίνει είσοδος του χειριστή"), tr("ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΓΙΝΕΙ"), tr("ΕΙΣΟΔΟΣ ΤΟΥ ΧΕΙΡΙΣΤΗ"), 2);
    else if (answer == 1)
        BeginSession(m_loginRecord);
}

// Turns a log-in record into a running session. The payment check comes first, so a refusal
// returns false with the receipt and the state untouched.
bool TRetailSession::BeginSession(const std::array<char, 135> &record)
{
    if (!m_payments.FindPayMode(-1)) {
        m_engine.TellCashier(tr("Δεν βρέθηκε προτεινόμενος κωδικός πληρωμής μετρητών"), tr("ΑΝΥΠΑΡΚΤΟΣ ΤΡΟΠΟΣ"),
            tr("ΠΛΗΡΩΜΗΣ ΜΕΤΡΗΤΩΝ"), 2);
        return false;
    }
    // The operator must be in the receipt before the till becomes Free and the banner is printed.
    m_receipt.TakeLoginBytes(record.data(), record.size(), {});
    m_engine.SetState(S::Free);
    // Bit 1 of the banner options suppresses the log-in and log-out banners, bit 2 those of lock
    // and unlock. An option value of 3 prints none of the four.
    if (!(m_engine.BannerOptions() & 1)) {
        const bool online = m_engine.Request(RetailRequest::StationOnLine) == 1;
        m_engine.PrintBanner(tr("ΣΥΝΔΕΣΗ ") + (online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE")));
    }
    return true;
}

// Ends the session after a confirmation. The reports run while the operator's data can still be
// read from the receipt; closing the till and deleting the journal come last.
void TRetailSession::LogoutCommand()
{
    T_RMessage question;
    SetMessage(tr("Αποσύνδεση χειριστή;"), tr("ΑΠΟΣΥΝΔΕΣΗ ΧΕΙΡΙΣΤΗ;"), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    m_engine.Request(RetailRequest::Logout);
    // The ONLINE or OFFLINE text is fixed here, before the reports run, although the banner is
    // printed after them.
    const QString banner =
        tr("ΑΠΟΣΥΝΔΕΣΗ ") + (m_engine.Request(RetailRequest::StationOnLine) == 1 ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
    if (m_operatorXReport)
        m_fiscal.DeviceRequest(RetailRequest::ClerkReport, QString::number(m_receipt.StatusRecord().ClerkNo));
    if (m_autoDailyReport) {
        m_autoReportRunning = true;
        // Kind 9 has the title at index 8 in DailyReportCommand's list.
        m_engine.Request(RetailRequest::DailyReports, QStringLiteral("9"));
    }
    if (!(m_engine.BannerOptions() & 1))
        m_engine.PrintBanner(banner);
    m_engine.SetState(S::Closed);
    m_journal.DeleteJournal();
}

void TRetailSession::LockCommand()
{
    T_RMessage question;
    SetMessage(tr("Να κλειδωθεί το ταμείο;"), tr("ΚΛΕΙΔΩΜΑ ΤΑΜΕΙΟΥ;"), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    // Must be read before the state becomes Locked, since Unlock returns the till to this value.
    m_stateBeforeLock = m_receipt.State();
    m_engine.SetState(S::Locked);
    if (!(m_engine.BannerOptions() & 2))
        m_engine.PrintBanner(tr("ΑΣΦΑΛΙΣΗ ΤΑΜΕΙΟΥ"));
    // Keeps the lock across a recovery; Unlock switches it off again.
    m_engine.KeepLockedAtRecovery(true);
}

// One pass of the unlock dialog. Unlike the log-in dialog it starts from the operator already
// logged in, so the password can be given straight away without a code.
void TRetailSession::UnlockDialog()
{
    const QString keys = KeyCodesToText(m_engine.TypedKeys());
    if (m_receipt.State() != S::GetUnlock) {
        m_engine.PushState(S::GetUnlock);
        // The start modes are the reverse of those in OperatorDialog. With nothing typed, mode 10
        // turns into 11 below and the password is asked for; with keys present they are tried at
        // once as the password.
        m_engine.SetInputMode(keys.isEmpty() ? 10 : 11);
        // Makes the session's operator the candidate, so PasswordMatches checks the typed password
        // against that operator until another code is entered.
        std::memcpy(m_loginRecord.data(), static_cast<const void *>(&m_receipt.StatusRecord()), loginSize);
        DialogNew = true;
    }
    const QString typed = TypedInput(keys);
    // An unknown code or a wrong password only clears the input: the dialog keeps its step.
    bool refused = false;
    if (!typed.isEmpty()) {
        if (m_engine.CurrentInputMode() == 10) {
            const std::array<char, loginSize> kept = m_loginRecord;
            m_loginRecord.fill(0);
            m_engine.Request(RetailRequest::LoginByUserCode, typed);
            SetVerified(m_loginRecord, false);
            if (LoginView(m_loginRecord).ClerkName.length == 0) {
                // After an unknown code the previous candidate is valid again, so its password can
                // still be asked for.
                m_loginRecord = kept;
                refused = true;
            }
        } else if (m_engine.CurrentInputMode() == 11) {
            if (!PasswordMatches(typed)) {
                refused = true;
            } else {
                // The dialog's state is removed before Unlock. If Unlock refuses the operator, the
                // till therefore stays in the state that lay under the dialog.
                m_engine.PopState();
                SetVerified(m_loginRecord, true);
                // The return below skips the reset at the end of the method, so the flag is
                // cleared here.
                DialogNew = false;
                Unlock();
                return;
            }
        }
    }
    if (refused)
        m_engine.FlushInput();
    else
        m_engine.SetInputMode(m_engine.CurrentInputMode() == 10 ? 11 : 10);
    if (m_engine.CurrentInputMode() == 11)
        m_engine.ShowPrompt(tr("Κλειδί Χειριστή"), tr("ΚΩΔΙΚΟΣ (PASSWORD) ?"), QString(), false, false);
    else
        m_engine.ShowPrompt(tr("Επιλογή Χειριστή"), tr("ΧΕΙΡΙΣΤΗΣ ?"), QString(), false, false);
    if (DialogNew) {
        DialogNew = false;
        m_engine.Request(RetailRequest::UnlockPassword, m_receipt.StatusRecord().ClerkCode.text());
    }
}

// Decides whether the verified candidate may open the till and which state it returns to. Nothing
// here passes the candidate to the receipt, so the session's operator is not replaced.
void TRetailSession::Unlock()
{
    const TStatusRec login = LoginView(m_loginRecord);
    // Level 1 matters only for someone else's lock: the operator who is logged in may unlock at
    // that level, and a different operator needs another level.
    if (login.ClerkCode.text() != m_receipt.StatusRecord().ClerkCode.text() && login.UserLevel == 1) {
        SetVerified(m_loginRecord, false);
        m_engine.TellCashier(tr("Ή απασφάλιση του ταμείου δεν είναι δυνατή"), tr("ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΓΙΝΕΙ"), tr("ΑΠΑΣΦ/ΣΗ ΤΟΥ ΤΑΜΕΙΟΥ"), 2);
        return;
    }
    m_engine.KeepLockedAtRecovery(false);
    RetailState back = m_stateBeforeLock;
    if (back == S::Unknown || back == S::Locked) {
        // Locked when the receipt was recovered: the lines say where it stood.
        back = m_receipt.Lines().empty() || !m_receipt.Lines().front().rec.Committed ? S::Free : S::Sales;
    }
    // Cleared after use, so an old state cannot be taken for the one before a later lock. A till
    // locked in Payment goes back to Payment once.
    m_stateBeforeLock = S::Unknown;
    m_engine.SetState(back);
    if (!(m_engine.BannerOptions() & 2))
        m_engine.PrintBanner(tr("ΑΠΑΣΦΑΛΙΣΗ ΤΑΜΕΙΟΥ"));
}

// ---- Customer, transaction type, seller, courier and orders ----

void TRetailSession::SetLogoutReports(bool clerkReport, bool dailyReport)
{
    // Both switches are read only by LogoutCommand: one for the operator's own report, the other
    // for the daily report.
    m_operatorXReport = clerkReport;
    m_autoDailyReport = dailyReport;
}

qint32 TRetailSession::CustomerId() const
{
    return m_receipt.Header().CustomerId;
}

void TRetailSession::SetCustomerTaxId(const QString &taxId)
{
    m_receipt.SetCustomerTaxId(taxId, {});
}

void TRetailSession::SetCustomerDiscount(double percent)
{
    m_receipt.SetCustomerDiscount(percent, {});
}

void TRetailSession::SetReceiptTransactionType(qint32 type)
{
    m_receipt.SetTransactionType(type, {});
}

void TRetailSession::SetReceiptSeller(const QString &code, const QString &name)
{
    m_receipt.SetSeller(code, name, {});
}

void TRetailSession::TakeCustomer(qint32 id)
{
    // An unchanged id writes nothing to the journal.
    if (id == CustomerId())
        return;
    m_receipt.SetCustomerId(id, {});
    // A customer chosen while the receipt is open reaches the journal at once: a
    // stop before the next line or payment keeps it.
    switch (m_receipt.State()) {
    case S::Sales:
    case S::Subtotal:
    case S::Payment: m_journal.WriteJournal(JournalRecord::Status, -1, -1); break;
    default: break;
    }
}

void TRetailSession::TakeCustomer(qint32 id, const QString &name)
{
    TakeCustomer(id);
    // The name is stored even when the id was unchanged. Card holders and unknown callers share
    // the retail customer's id and differ only by this name.
    m_customerName = name;
}

void TRetailSession::ClearCustomerDetails()
{
    ClearRecord(m_customerDetails);
}

void TRetailSession::TakeCourier(const QString &code, const QString &name)
{
    m_courierCode = code;
    m_courierName = name;
}

void TRetailSession::StartReceipt()
{
    // Goes to the receipt directly rather than through TakeCustomer, so resetting the customer
    // writes no journal record.
    m_receipt.SetCustomerId(m_retailCustomerId, {});
    m_customerName.clear();
    m_courierCode.clear();
    m_courierName.clear();
    m_vehicle.clear();
}

// Works in two calls: without typed keys it shows the prompt and returns, and the next call reads
// the number. m_transFlags keeps the pending order action between the two.
void TRetailSession::TransactionCommand(qint32 flag)
{
    // Taking an order over starts a receipt of its own: a sale already under way
    // keeps its lines and takes no order.
    if (flag != 0 && !m_receipt.SaleHasLines()) {
        m_engine.ResetReceipt();
        if (flag == 1)
            m_transFlags[m_receiptTransformed ? 2 : 0] = true;
        else
            m_transFlags[1] = true;
    }
    const QString typed = KeyCodesToText(m_engine.TypedKeys());
    if (typed.isEmpty()) {
        // The state is pushed only once, so repeated empty input does not stack it and the single
        // PopState below is enough.
        if (m_receipt.State() != S::Transaction)
            m_engine.PushState(S::Transaction);
        m_engine.ShowPrompt(tr("ΤΥΠΟΣ ΣΥΝΑΛΛΑΓΗΣ;"), tr("ΤΥΠΟΣ ΣΥΝΑΛΛΑΓΗΣ;"), QString(), false, false);
        return;
    }
    qint32 code = -1;
    // Text that is not a number is looked up as -1 and so normally ends in the unknown type
    // message.
    if (!ParseInteger(typed, code))
        code = -1;
    // The state must come off before the test below, which needs the receipt's own state and not
    // Transaction.
    if (m_receipt.State() == S::Transaction)
        m_engine.PopState();
    // The typed number was the command's, whatever comes of it: it leaves the cell it was typed in.
    m_engine.FlushInput();
    const TRetailTransType *type = nullptr;
    for (const TRetailTransType &t : m_transTypes) {
        if (t.Id == code) {
            type = &t;
            break;
        }
    }
    bool accepted = false;
    if (!type) {
        m_engine.TellCashier(tr("Άγνωστος τύπος συναλλαγής"), tr("ΑΓΝΩΣΤΟΣ ΤΥΠΟΣ"), tr("ΣΥΝΑΛΛΑΓΗΣ"), 2);
        m_transFlags = {};
    } else {
        // A copy, so the choice no longer depends on m_transTypes staying unchanged during the
        // question and the requests that follow.
        const TRetailTransType chosen = *type;
        const auto printsAtEnd = [](ReceiptFiscalMode mode) {
            return mode == ReceiptFiscalMode::AtClosing || mode == ReceiptFiscalMode::NoDevice;
        };
        const bool printAtEnd = printsAtEnd(m_receipt.FiscalMode());
        // A free till accepts any listed type. With a receipt under way both the present and the
        // chosen mode must be AtClosing or NoDevice: AtClosing to NoDevice passes in Sales, while
        // a change from or to another mode is refused.
        const bool possible = m_receipt.State() == S::Free
            || (printAtEnd
                && (chosen.FiscalMode == ReceiptFiscalMode::AtClosing
                    || chosen.FiscalMode == ReceiptFiscalMode::NoDevice));
        if (!possible) {
            m_engine.TellCashier(tr("Άδυνατη μετατροπή σε ") + chosen.Name, tr("ΑΔΥΝΑΤΗ ΜΕΤΑΤΡΟΠΗ"), tr("ΣΥΝΑΛΛΑΓΗΣ"), 2);
        } else {
            T_RMessage question;
            SetMessage(tr("Συναλλαγή: ") + chosen.Name + u';', chosen.Name + u';', QString(), 1, question);
            if (m_engine.Confirm(question))
                accepted = TakeTransaction(chosen);
        }
    }
    // The mark outlives this command only when the type was taken.
    if (!accepted)
        m_receiptTransformed = false;
    // Reached after refusals as well as after success, but not when the method returned at the
    // prompt. SearchOrderCommand makes the same call with 0.
    m_engine.Host().OrdersPolling(1);
}

// Collects what the type asks for, then applies it. The refusals all return before
// TakeTransactionType, so the receipt keeps its old type then.
bool TRetailSession::TakeTransaction(const TRetailTransType &type)
{
    // Stays -1 when the type brings no customer, and the receipt then keeps the one it has.
    qint32 customer = -1;
    QString name;
    QString text;
    switch (type.ReqCode) {
    case 3: {
        m_engine.ForgetInput();
        const qint32 result = m_engine.TakeLoyaltyCard();
        if (result == 0 || result == 2)
            return false;
        const TCardRec card = m_receipt.CardCustomer();
        // A card found names its holder; one taken unchecked (offline) only has its number.
        name = result == 1 ? card.HolderName.text() : card.CardNo.text();
        // The sale is booked on the retail customer, and the card contributes only the displayed
        // name.
        customer = m_retailCustomerId;
        break;
    }
    case 1:
    case 2: {
        if (!m_engine.HostAnswers(RetailHostCall::GetTransactionData))
            return false;
        m_engine.PushState(S::External);
        qint32 kind = type.ReqCode;
        const bool ok = m_engine.Host().GetTransactionData(kind);
        m_engine.PopState();
        if (!ok)
            return false;
        // Both kinds need the host's data, but only kind 1 goes on to look up a customer, from
        // m_transCustomer.
        if (type.ReqCode == 1) {
            text = m_transCustomer;
            if (!LookupCustomer(text, customer, name, true))
                return false;
        }
        break;
    }
    default:
        break;
    }
    m_transDocKind = type.DocKind;
    m_receipt.TakeTransactionType(type, m_engine.InTraining(), {});
    m_engine.Request(RetailRequest::TransactionChanged);
    if (customer < 0) {
        m_engine.ShowStatePrompt();
    } else {
        TakeCustomer(customer, name);
        m_engine.ShowPrompt(name, tr("ΠΕΛΑΤΗΣ:") + text, name, true, true);
    }
    m_engine.ForgetInput();
    // The pending order actions run after the type and customer are in the receipt, and
    // HeaderChanged follows them so that it reports the final header.
    if (m_transFlags[0])
        m_engine.Request(RetailRequest::TransformOrder);
    if (m_transFlags[1])
        m_engine.Request(RetailRequest::ConvertOrder);
    if (m_transFlags[2])
        m_engine.Request(RetailRequest::TransformReceipt);
    m_engine.Request(RetailRequest::HeaderChanged);
    return true;
}

// Writes customer and name only when it returns true. With takeDefault an unknown or unconfirmed
// customer falls back to the retail customer; TakeTransaction asks for that, CustomerCommand does
// not.
bool TRetailSession::LookupCustomer(const QString &text, qint32 &customer, QString &name, bool takeDefault)
{
    TCustomerSearch search;
    ClearRecord(search);
    // The search field gets at most 15 characters; the questions and the phone call request below
    // use the full text.
    search.Text.setText(text.left(15));
    QByteArray bytes(reinterpret_cast<const char *>(&search), sizeof search);
    const qint32 result = m_engine.Host().SelectRecord(bytes);
    // The host answers in the same bytes. The smaller of the two sizes is copied, so a shorter
    // answer leaves the remaining fields as they were and a longer one cannot run past the record.
    std::memcpy(static_cast<void *>(&search), bytes.constData(), std::min<std::size_t>(sizeof search, std::size_t(bytes.size())));
    if (result == 1) {
        customer = search.Id;
        name = search.Name.text();
        return true;
    }
    if (result == 2) {
        T_RMessage question;
        SetMessage(tr("ΑΓΝΩΣΤΟΣ ΠΕΛΑΤΗΣ\r\nΕισαγωγή πελάτη; "), tr("ΑΓΝΩΣΤΟΣ ΠΕΛΑΤΗΣ"), QString(), 1, question);
        // Agreeing to enter a new customer hands over to the PhoneCall request and still returns
        // false, because no customer has been chosen at this point.
        if (m_engine.Ask(question, 2)) {
            m_engine.Request(RetailRequest::PhoneCall, text);
            return false;
        }
        if (!takeDefault)
            return false;
        customer = m_retailCustomerId;
        name = tr("ΑΓΝΩΣΤΟΣ ΠΕΛΑΤΗΣ");
        return true;
    }
    if (result == 3) {
        T_RMessage question;
        SetMessage(tr("Πρόβλημα στην επιβεβαίωση των στοιχείων του πελάτη ") + text
                + tr("\r\nΕίναι σωστά τα στοιχεία;"),
            tr("ΕΠΙΒΕΒΑΙΩΣΗ ΠΕΛΑΤΗ;"), text, 1, question);
        if (!m_engine.Confirm(question)) {
            // Rejecting the details also drops the pending order actions, so they cannot run with
            // a later transaction type.
            m_transFlags = {};
            return false;
        }
        if (!takeDefault)
            return false;
        customer = m_retailCustomerId;
        name = text;
        return true;
    }
    return false;
}

void TRetailSession::CustomerCommand()
{
    QString text = KeyCodesToText(m_engine.TypedKeys());
    // Typed keys are used without a dialog. A cancelled dialog leaves the text empty, which skips
    // the lookup but still clears the input at the end.
    if (text.isEmpty()
        && !m_engine.AskText(tr("Αναζήτηση με όνομα, τηλέφωνο, ΑΦΜ και διεύθυνση"), tr("Συναλλαγή"), tr("Στοιχεία Πελάτη:"), 7,
            text))
        text.clear();
    if (!text.isEmpty()) {
        qint32 customer = -1;
        QString name;
        if (LookupCustomer(text, customer, name, false)) {
            TakeCustomer(customer, name);
            m_engine.ShowPrompt(name, tr("ΠΕΛΑΤΗΣ:") + text, name, true, true);
            m_engine.Request(RetailRequest::HeaderChanged);
        }
    }
    m_engine.ForgetInput();
}

void TRetailSession::SellerCommand()
{
    T_RMessage question;
    SetMessage(tr("Επιβεβαίωση εισαγωγής πωλητή; "), QString(), QString(), 1, question);
    if (m_engine.Confirm(question))
        ApplySeller(KeyCodesToText(m_engine.TypedKeys()));
    m_engine.ForgetInput();
}

void TRetailSession::ApplySeller(const QString &text)
{
    QString code = text;
    // Drops one leading S in either case: "S12" is looked up as "12", and "12" stays as it is.
    if (code.startsWith(u'S') || code.startsWith(u's'))
        code.remove(0, 1);
    if (m_engine.Request(RetailRequest::Seller, code) < 0) {
        m_engine.TellCashier(tr("Άγνωστος πωλητής"), tr("ΑΓΝΩΣΤΟΣ ΠΩΛΗΤΗΣ"), QString(), 1);
    } else {
        ShortString<5> sellerCode;
        ShortString<39> sellerName;
        // The header's Seller field holds the code and the name back to back, so the name starts
        // sizeof sellerCode bytes in. The prompt shows what the header now holds, not the typed
        // text.
        std::memcpy(static_cast<void *>(&sellerCode), m_receipt.Header().Seller, sizeof sellerCode);
        std::memcpy(static_cast<void *>(&sellerName), m_receipt.Header().Seller + sizeof sellerCode, sizeof sellerName);
        m_engine.ShowPrompt(QString(), tr("ΠΩΛΗΤΗΣ:") + sellerCode.text(), sellerName.text(), true, false);
        m_engine.Request(RetailRequest::HeaderChanged);
    }
    m_engine.RefreshReceipt();
}

void TRetailSession::ItemSellerCommand()
{
    T_RMessage question;
    SetMessage(tr("Επιβεβαίωση εισαγωγής πωλητή είδους; "), QString(), QString(), 1, question);
    // The request goes out only after a yes, and only then can the unknown seller message appear.
    // The header and receipt are refreshed in either case.
    if (m_engine.Confirm(question) && m_engine.Request(RetailRequest::ItemSeller, KeyCodesToText(m_engine.TypedKeys())) < 0)
        m_engine.TellCashier(tr("Άγνωστος πωλητής"), tr("ΑΓΝΩΣΤΟΣ ΠΩΛΗΤΗΣ"), QString(), 1);
    m_engine.Request(RetailRequest::HeaderChanged);
    m_engine.RefreshReceipt();
}

void TRetailSession::DeliverCommand()
{
    const QString code = KeyCodesToText(m_engine.TypedKeys());
    // Asks only when a different courier is already set; a first courier, the same code or an
    // empty entry goes straight to the request.
    if (!code.isEmpty() && !m_courierCode.isEmpty() && code != m_courierCode) {
        T_RMessage question;
        SetMessage(tr("Επιβεβαίωση αλλαγής διανομέα; "), QString(), QString(), 1, question);
        if (!m_engine.Confirm(question)) {
            m_engine.RefreshReceipt();
            return;
        }
    }
    if (m_engine.Request(RetailRequest::Deliver, code) < 0)
        m_engine.TellCashier(tr("Άγνωστος διανομέας"), tr("ΑΓΝΩΣΤΟΣ ΔΙΑΝΟΜΕΑΣ"), QString(), 1);
    else
        m_engine.ShowPrompt(m_courierName, tr("ΔΙΑΝΟΜΕΑΣ:") + m_courierCode, m_courierName, true, false);
    m_engine.Request(RetailRequest::HeaderChanged);
    m_engine.RefreshReceipt();
}

void TRetailSession::VehicleCommand()
{
    QString text = KeyCodesToText(m_engine.TypedKeys());
    if (text.isEmpty() && !m_engine.AskText(tr("Μεταφορικο μέσο"), tr("Μεταφορικο μέσο"), tr("ΜΕΤΑΦΟΡΙΚΟ ΜΕΣΟ:"), 6, text))
        text.clear();
    // Keeps at most 15 characters. A cancelled dialog gives an empty text and so clears the
    // vehicle.
    m_vehicle = text.left(15);
    m_engine.ShowDisplayLine(1, tr("ΜΕΤΑΦΟΡΙΚΟ ΜΕΣΟ:") + m_vehicle);
    m_engine.Request(RetailRequest::HeaderChanged);
    m_engine.RefreshReceipt();
}

void TRetailSession::SearchOrderCommand()
{
    // Saved before the search so that a failed one can put the till back where it was.
    const RetailState kept = m_receipt.State();
    QString text = KeyCodesToText(m_engine.TypedKeys());
    if (text.isEmpty()
        && !m_engine.AskText(tr("Αναζήτηση με όνομα, τηλέφωνο, αρ. παραγγελίας\r\nκαι μ. μέσο."), tr("Αναζήτηση παραγγελίας"),
            tr("Παραγγελία"), 9, text))
        text.clear();
    m_engine.ForgetInput();
    m_engine.Host().OrdersPolling(0);
    // A cancelled dialog does not stop the command: the search then runs with an empty text.
    if (m_engine.Request(RetailRequest::SearchOrder, text) < 0)
        m_engine.SetState(kept);
}

void TRetailSession::RecallCommand()
{
    // One committed line is enough to refuse the recall; lines that are not committed do not block
    // it.
    for (const auto &sale : m_receipt.Lines()) {
        if (sale.rec.Committed) {
            m_engine.TellCashier(tr("Υπάρχει ανοιχτη απόδειξη"), tr("ΔΕΝ ΕΠΙΤΡΕΠΕΤΑΙ"), QString(), 1);
            m_engine.RefreshReceipt();
            return;
        }
    }
    // Remembered before the dialog can fill the number, because the result decides below whether
    // LoadOrder is called.
    const bool typedBefore = !m_engine.TypedKeys().isEmpty();
    QString number = KeyCodesToText(m_engine.TypedKeys());
    if (number.isEmpty() && !m_engine.AskText(tr("Αριθμός Απόδειξης"), tr("Απόδειξη"), tr("Αριθμός Απόδειξης :"), 7, number))
        return;
    if (number.isEmpty())
        return;
    QByteArray record;
    const qint32 found = m_engine.Host().FindOrder(number, record);
    if (found == 0) {
        m_engine.TellCashier(tr("Δεν βρέθηκε η απόδειξη"), tr("ΣΦΑΛΜΑ"), QString(), 1);
    } else if (found == 1 && typedBefore && m_engine.Host().LoadOrder(number, record) < 0) {
        m_engine.TellCashier(tr("ΣΦΑΛΜΑ ΑΠΟΔΕΙΞΗΣ"), tr("ΣΦΑΛΜΑ"), QString(), 1);
    }
}

void TRetailSession::RecallByBarcode(const QString &text)
{
    QString code = text.toUpper();
    if (!code.isEmpty())
        code[0] = u'R';
    switch (m_engine.Host().FindReceiptByBarcode(code)) {
    case 0: m_engine.TellCashier(tr("Σφάλμα κατά την ανάγνωση του barcode"), tr("ΑΓΝΩΣΤΟ ΣΦΑΛΜΑ"), QString(), 0); break;
    case 1: m_engine.Request(RetailRequest::RecallReceipt, code); break;
    case 2: m_engine.TellCashier(tr("Άγνωστο παραστατικο"), tr("ΑΓΝΩΣΤΟ ΠΑΡΑΣΤΑΤΙΚΟ"), QString(), 0); break;
    case 3: m_engine.TellCashier(tr("Υπάρχει ανοιχτη απόδειξη"), tr("ΔΕΝ ΕΠΙΤΡΕΠΕΤΑΙ"), QString(), 0); break;
    case 4: m_engine.TellCashier(tr("Ο τύπος παραστατικου δεν συμφωνεί"), QStringLiteral(" "), QString(), 0); break;
    case 5: m_engine.TellCashier(tr("η ημερομηνία ειναι διαφορετικη"), QStringLiteral(" "), QString(), 0); break;
    case 6: m_engine.TellCashier(tr("το serial number δεν συμφωνεί"), QStringLiteral(" "), QString(), 0); break;
    case 7: m_engine.TellCashier(tr("Ο Client είναι αποσυνδεμένος"), QStringLiteral(" "), QString(), 0); break;
    case 8:
        // Set only while the request runs, so whatever handles the recall must read the flag
        // before Request returns. Result 1 makes the same request without it.
        m_recallAsCopy = true;
        m_engine.Request(RetailRequest::RecallReceipt, code);
        m_recallAsCopy = false;
        break;
    default: break;
    }
}

// ---- Device reports and the cash report print-out ----

void TRetailSession::XReportCommand()
{
    const QString text = KeyCodesToText(m_engine.TypedKeys());
    T_RMessage question;
    if (text.isEmpty()) {
        SetMessage(tr("ΕΚΔΟΣΗ X-Report;"), tr("ΕΚΔΟΣΗ X-Report;"), QString(), 1, question);
    } else {
        SetMessage(tr("ΕΚΔΟΣΗ X-Report(ΤΥΠΟΣ ΑΝΑΦΟΡΑΣ ") + text + tr(");"),
            tr("ΕΚΔΟΣΗ X-Report(ΤΥΠΟΣ ΑΝΑΦΟΡΑΣ  ") + text + tr(");"), QString(), 1, question);
    }
    if (!m_engine.Confirm(question))
        return;
    m_engine.ShowDisplayLine(1, tr("ΕΚΔΟΣΗ X-Report"));
    // The message blames the report type, so it appears only when one was typed.
    if (!m_fiscal.DeviceRequest(RetailRequest::XReport, text) && !text.isEmpty())
        m_engine.TellCashier(tr("Ο τύπος της αναφοράς δεν αντιστοιχή με αναφορά της μηχανής"), QString(), QString(), 2);
    m_engine.ShowStatePrompt();
}

void TRetailSession::ZReportCommand()
{
    T_RMessage question;
    SetMessage(tr("ΕΚΔΟΣΗ Z-Report;"), tr("ΕΚΔΟΣΗ Z-Report;"), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    m_engine.ShowDisplayLine(1, tr("ΕΚΔΟΣΗ Z-Report"));
    m_fiscal.DeviceRequest(RetailRequest::ZReport);
    m_engine.ShowStatePrompt();
    // Sent after the report and the state prompt, and not at all when the question is declined.
    m_engine.Request(RetailRequest::TillIdle);
}

void TRetailSession::ClerkReportCommand()
{
    const QString text = KeyCodesToText(m_engine.TypedKeys());
    // Nothing typed: the report is the logged-in operator's, and the question names
    // the clerk number it goes out for.
    const QString clerk = text.isEmpty() ? QString::number(m_receipt.StatusRecord().ClerkNo) : text;
    T_RMessage question;
    SetMessage(tr("ΕΚΔΟΣΗ Clerk-Report(Χειριστής ") + clerk + tr(");"), tr("ΕΚΔΟΣΗ Clerk-Report;"), QString(), 1,
        question);
    if (!m_engine.Confirm(question))
        return;
    m_engine.ShowDisplayLine(1, tr("ΕΚΔΟΣΗ Clerk-Report"));
    // The typed text goes out unchanged, even when empty; the clerk number worked out above serves
    // only the question.
    m_fiscal.DeviceRequest(RetailRequest::ClerkReport, text);
    m_engine.ShowStatePrompt();
}

void TRetailSession::DailyReportCommand()
{
    static const char *const titles[] = {
        " - Σύνολα Ημέρας", " - Σύνολα Πληρωμών", " - Ανάλυση Κινήσεων", " - Ανάλυση Φ.Π.Α.",
        " - Ανάλυση Τμημάτων", " - Σύνολα Χειριστή", " - Σύνολα Πωλητών", " - Σύνολα Ειδών",
        " - Ανάλυση ανά Σειρά", " - Προοδευτική Ανάλυση Φ.Π.Α.",
    };
    qint32 kind = 0;
    // No number, an unreadable one or 0 selects report 1.
    if (!ParseKeysInteger(m_engine.TypedKeys(), kind) || kind == 0)
        kind = 1;
    // Kind 4 takes titles[3]. A kind outside 1 to 10 has no title, yet its number is still sent to
    // the device after the confirmation.
    const QString title = kind >= 1 && kind <= 10 ? tr(titles[kind - 1]) : QString();
    T_RMessage question;
    SetMessage(tr("Εμφάνιση Αναφοράς Ταμείου") + title, QString(), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    m_engine.ShowDisplayLine(1, QStringLiteral("Daily Report"));
    m_fiscal.DeviceRequest(RetailRequest::DailyReports, QString::number(kind));
    m_engine.ShowStatePrompt();
}

void TRetailSession::PrintCashCommand()
{
    // Ends silently, before any question, when the host answers -1.
    if (m_engine.Host().GetCashState(-1) == -1)
        return;
    T_RMessage question;
    SetMessage(tr("Εκτύπωση ταμείου;"), tr("ΕΚΤΥΠΩΣΗ ΤΑΜΕΙΟΥ;"), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    TStrList lines;
    AddCashReportHeader(tr("ΑΝΑΦΟΡΑ ΤΑΜΕΙΟΥ"), lines);
    T_RMessage message;
    // The header lines are already in the list when the host gets it, and nothing is printed if
    // the report fails.
    if (m_engine.Host().CashReport(message, lines, 4))
        m_engine.Host().PrintLines(lines);
}

QString TRetailSession::PadReportLine(const QString &text, QChar fill) const
{
    // CenterText changes its argument in place, so it works on a copy.
    QString padded = text;
    m_engine.CenterText(padded, fill);
    return padded;
}

void TRetailSession::AddCashReportHeader(const QString &title, TStrList &lines)
{
    m_engine.ShowDisplayLine(1, tr("REPORT ΤΑΜΕΙΟΥ"));
    const QString dashes(m_engine.LineWidth(), u'-');
    // Applied to the date and the clerk's name, the two texts here that do not come from tr.
    const auto converted = [](const QString &text) { return ConvertCodePage(ConvertCodePage(text, 2), 3); };
    // Read once, so the date and the time on the line below belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    // The locale is fixed, so day and month names come out in Greek whatever the system's own
    // setting.
    const QLocale greek(QLocale::Greek, QLocale::Greece);
    lines.Add(dashes);
    lines.Add(PadReportLine(title, u' '));
    lines.Add(dashes);
    lines.Add(converted(greek.toString(now.date(), QStringLiteral("dddd dd MMMM yyyy"))) + tr("    ΩΡΑ: ")
        + now.toString(QStringLiteral("hh:mm")));
    lines.Add(tr("ΤΑΜΕΙΟ: ") + PadInteger(-5, m_engine.PosNo()) + tr("     ΧΕΙΡΙΣΤΗΣ: ")
        + converted(m_receipt.StatusRecord().ClerkName.text()).toUpper());
    lines.Add(QStringLiteral(" "));
}

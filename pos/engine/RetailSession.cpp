#include "TRetailSession.h"

#include "T_Retail.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/security/SLib.h"
#include "core/text/codepages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <cstring>

using RetailTexts::tr;

namespace {

using S = RetailState;

constexpr std::size_t loginSize = 135;

// The log-in record read as the operator part of a state record.
TStatusRec LoginView(const std::array<char, loginSize> &record)
{
    TStatusRec status;
    ClearRecord(status);
    std::memcpy(static_cast<void *>(&status), record.data(), loginSize);
    return status;
}

void SetVerified(std::array<char, loginSize> &record, bool verified)
{
    record[loginSize - 1] = verified ? 1 : 0;
}

// Two texts compared in a time that does not depend on where they differ.
bool SameInConstantTime(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= char16_t(a.at(i).unicode() ^ b.at(i).unicode());
    return difference == 0;
}

} // namespace

// ---- Operators ----

bool TRetailSession::PasswordMatches(const QString &typed) const
{
    const TStatusRec login = LoginView(LoginRecord);
    const QString stored = DecodeUserKey(login.UserKey.text());
    const QString digest = HashSHA256Hex(typed + login.UserSalt.text());
    return !digest.isEmpty() && SameInConstantTime(digest, stored);
}

QString TRetailSession::TypedInput(const QString &keys) const
{
    if (m_engine.InputMode != 11 || !m_engine.HostAnswers(RetailHostCall::PasswordText))
        return keys;
    return m_engine.Host().PasswordText();
}

void TRetailSession::OperatorDialog()
{
    const QString keys = KeyCodesToText(m_engine.InputText);
    if (m_engine.Receipt.Status.State != S::GetUser) {
        m_engine.PushState(S::GetUser);
        m_engine.InputMode = keys.isEmpty() ? 11 : 10;
        DialogNew = true;
    }
    const QString typed = TypedInput(keys);
    if (!typed.isEmpty()) {
        if (m_engine.InputMode == 10) {
            const std::array<char, loginSize> kept = LoginRecord;
            LoginRecord.fill(0);
            std::memset(static_cast<void *>(&m_engine.Receipt.Status), 0, loginSize);
            m_engine.Request(RetailRequest::LoginByUserCode, typed);
            SetVerified(LoginRecord, false);
            if (LoginView(LoginRecord).ClerkName.length == 0) {
                m_engine.FlushInput();
                LoginRecord = kept;
                return;
            }
        } else if (m_engine.InputMode == 11) {
            if (!PasswordMatches(typed)) {
                m_engine.FlushInput();
                // The cashier learns why the till stays closed; the dialog asks again.
                m_engine.Notify(tr("Λάθος κωδικός χειριστή"), tr("ΛΑΘΟΣ ΚΩΔΙΚΟΣ"), tr("ΧΕΙΡΙΣΤΗ"), 2);
                m_engine.ShowPrompt(tr("Κλειδί Χειριστή"), tr("ΚΩΔΙΚΟΣ (PASSWORD) ?"), QString(), false, false);
                return;
            }
            m_engine.PopState();
            SetVerified(LoginRecord, true);
            CompleteLogin();
        }
    }
    if (LoginView(LoginRecord).ClerkName.length == 0) {
        m_engine.InputMode = 10;
        m_engine.ShowPrompt(tr("Επιλογή Χειριστή"), tr("ΧΕΙΡΙΣΤΗΣ ?"), QString(), false, false);
    } else if (m_engine.Receipt.Status.LoginLast) {
        m_engine.InputMode = 0;
    } else if (m_engine.InputMode == 10) {
        m_engine.InputMode = 11;
        if (m_engine.Receipt.Status.State == S::GetUser && !typed.isEmpty() && !DialogNew) {
            m_engine.ShowPrompt(tr("Κλειδί Χειριστή"), tr("ΚΩΔΙΚΟΣ (PASSWORD) ?"), QString(), false, false);
            m_engine.Request(RetailRequest::UnlockPassword);
        }
    } else if (m_engine.InputMode == 11) {
        m_engine.InputMode = 10;
        m_engine.ShowPrompt(tr("Επιλογή Χειριστή"), tr("ΧΕΙΡΙΣΤΗΣ ?"), QString(), false, false);
    }
    if (DialogNew) {
        DialogNew = false;
        m_engine.Request(RetailRequest::UnlockPassword);
    }
}

void TRetailSession::CompleteLogin()
{
    m_engine.PushState(S::External);
    const qint32 answer = m_engine.Request(RetailRequest::LoginData);
    m_engine.PopState();
    if (answer == -1)
        m_engine.Notify(tr("Δεν μπορεί να γίνει είσοδος του χειριστή"), tr("ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΓΙΝΕΙ"), tr("ΕΙΣΟΔΟΣ ΤΟΥ ΧΕΙΡΙΣΤΗ"), 2);
    else if (answer == 1)
        BeginSession(LoginRecord);
}

bool TRetailSession::BeginSession(const std::array<char, 135> &record)
{
    if (!m_engine.Payments.FindPayMode(-1)) {
        m_engine.Notify(tr("Δεν βρέθηκε προτεινόμενος κωδικός πληρωμής μετρητών"), tr("ΑΝΥΠΑΡΚΤΟΣ ΤΡΟΠΟΣ"),
            tr("ΠΛΗΡΩΜΗΣ ΜΕΤΡΗΤΩΝ"), 2);
        return false;
    }
    std::memcpy(static_cast<void *>(&m_engine.Receipt.Status), record.data(), record.size());
    m_engine.SetState(S::Free);
    if (!(m_engine.Settings().BannerOptions & 1)) {
        const bool online = m_engine.Request(RetailRequest::StationOnLine) == 1;
        m_engine.PrintBanner(tr("ΣΥΝΔΕΣΗ ") + (online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE")));
    }
    return true;
}

void TRetailSession::LogoutCommand()
{
    T_RMessage question;
    SetMessage(tr("Αποσύνδεση χειριστή;"), tr("ΑΠΟΣΥΝΔΕΣΗ ΧΕΙΡΙΣΤΗ;"), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    m_engine.Request(RetailRequest::Logout);
    const QString banner =
        tr("ΑΠΟΣΥΝΔΕΣΗ ") + (m_engine.Request(RetailRequest::StationOnLine) == 1 ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
    if (OperatorXReport)
        m_engine.Fiscal.DeviceRequest(RetailRequest::ClerkReport, QString::number(m_engine.Receipt.Status.ClerkNo));
    if (AutoDailyReport) {
        AutoReportRunning = true;
        m_engine.Request(RetailRequest::DailyReports, QStringLiteral("9"));
    }
    if (!(m_engine.Settings().BannerOptions & 1))
        m_engine.PrintBanner(banner);
    m_engine.SetState(S::Closed);
    m_engine.Journal.DeleteJournal();
}

void TRetailSession::LockCommand()
{
    T_RMessage question;
    SetMessage(tr("Να κλειδωθεί το ταμείο;"), tr("ΚΛΕΙΔΩΜΑ ΤΑΜΕΙΟΥ;"), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    StateBeforeLock = m_engine.Receipt.Status.State;
    m_engine.SetState(S::Locked);
    if (!(m_engine.Settings().BannerOptions & 2))
        m_engine.PrintBanner(tr("ΑΣΦΑΛΙΣΗ ΤΑΜΕΙΟΥ"));
    m_engine.LockedAtRecovery = true;
}

void TRetailSession::UnlockDialog()
{
    const QString keys = KeyCodesToText(m_engine.InputText);
    if (m_engine.Receipt.Status.State != S::GetUnlock) {
        m_engine.PushState(S::GetUnlock);
        m_engine.InputMode = keys.isEmpty() ? 10 : 11;
        std::memcpy(LoginRecord.data(), static_cast<const void *>(&m_engine.Receipt.Status), loginSize);
        DialogNew = true;
    }
    const QString typed = TypedInput(keys);
    // An unknown code or a wrong password only clears the input: the dialog keeps its step.
    bool refused = false;
    if (!typed.isEmpty()) {
        if (m_engine.InputMode == 10) {
            const std::array<char, loginSize> kept = LoginRecord;
            LoginRecord.fill(0);
            m_engine.Request(RetailRequest::LoginByUserCode, typed);
            SetVerified(LoginRecord, false);
            if (LoginView(LoginRecord).ClerkName.length == 0) {
                LoginRecord = kept;
                refused = true;
            }
        } else if (m_engine.InputMode == 11) {
            if (!PasswordMatches(typed)) {
                refused = true;
            } else {
                m_engine.PopState();
                SetVerified(LoginRecord, true);
                DialogNew = false;
                Unlock();
                return;
            }
        }
    }
    if (refused)
        m_engine.FlushInput();
    else
        m_engine.InputMode = m_engine.InputMode == 10 ? 11 : 10;
    if (m_engine.InputMode == 11)
        m_engine.ShowPrompt(tr("Κλειδί Χειριστή"), tr("ΚΩΔΙΚΟΣ (PASSWORD) ?"), QString(), false, false);
    else
        m_engine.ShowPrompt(tr("Επιλογή Χειριστή"), tr("ΧΕΙΡΙΣΤΗΣ ?"), QString(), false, false);
    if (DialogNew) {
        DialogNew = false;
        m_engine.Request(RetailRequest::UnlockPassword, m_engine.Receipt.Status.ClerkCode.text());
    }
}

void TRetailSession::Unlock()
{
    const TStatusRec login = LoginView(LoginRecord);
    if (login.ClerkCode.text() != m_engine.Receipt.Status.ClerkCode.text() && login.UserLevel == 1) {
        SetVerified(LoginRecord, false);
        m_engine.Notify(tr("Ή απασφάλιση του ταμείου δεν είναι δυνατή"), tr("ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΓΙΝΕΙ"), tr("ΑΠΑΣΦ/ΣΗ ΤΟΥ ΤΑΜΕΙΟΥ"), 2);
        return;
    }
    m_engine.LockedAtRecovery = false;
    RetailState back = StateBeforeLock;
    if (back == S::Unknown || back == S::Locked) {
        // Locked when the receipt was recovered: the lines say where it stood.
        back = m_engine.Receipt.SaleLines.empty() || !m_engine.Receipt.SaleLines.front()->rec.Committed ? S::Free : S::Sales;
    }
    StateBeforeLock = S::Unknown;
    m_engine.SetState(back);
    if (!(m_engine.Settings().BannerOptions & 2))
        m_engine.PrintBanner(tr("ΑΠΑΣΦΑΛΙΣΗ ΤΑΜΕΙΟΥ"));
}

// ---- Customer, transaction type, seller, courier and orders ----

void TRetailSession::TransactionCommand(qint32 flag)
{
    // Taking an order over starts a receipt of its own: a sale already under way
    // keeps its lines and takes no order.
    if (flag != 0 && !m_engine.Receipt.SaleHasLines()) {
        m_engine.ResetReceipt();
        if (flag == 1)
            TransFlags[ReceiptTransformed ? 2 : 0] = true;
        else
            TransFlags[1] = true;
    }
    const QString typed = KeyCodesToText(m_engine.InputText);
    if (typed.isEmpty()) {
        if (m_engine.Receipt.Status.State != S::Transaction)
            m_engine.PushState(S::Transaction);
        m_engine.ShowPrompt(tr("ΤΥΠΟΣ ΣΥΝΑΛΛΑΓΗΣ;"), tr("ΤΥΠΟΣ ΣΥΝΑΛΛΑΓΗΣ;"), QString(), false, false);
        return;
    }
    qint32 code = -1;
    if (!ParseInteger(typed, code))
        code = -1;
    if (m_engine.Receipt.Status.State == S::Transaction)
        m_engine.PopState();
    m_engine.SetInputText(QString());
    const TRetailTransType *type = nullptr;
    for (const TRetailTransType &t : TransTypes) {
        if (t.Id == code) {
            type = &t;
            break;
        }
    }
    bool accepted = false;
    if (!type) {
        m_engine.Notify(tr("Άγνωστος τύπος συναλλαγής"), tr("ΑΓΝΩΣΤΟΣ ΤΥΠΟΣ"), tr("ΣΥΝΑΛΛΑΓΗΣ"), 2);
        TransFlags = {};
    } else {
        const TRetailTransType chosen = *type;
        const auto printsAtEnd = [](ReceiptFiscalMode mode) {
            return mode == ReceiptFiscalMode::AtClosing || mode == ReceiptFiscalMode::NoDevice;
        };
        const bool printAtEnd = printsAtEnd(m_engine.Receipt.Status.FiscalMode);
        const bool possible = m_engine.Receipt.Status.State == S::Free
            || (printAtEnd
                && (chosen.FiscalMode == ReceiptFiscalMode::AtClosing
                    || chosen.FiscalMode == ReceiptFiscalMode::NoDevice));
        if (!possible) {
            m_engine.Notify(tr("Άδυνατη μετατροπή σε ") + chosen.Name, tr("ΑΔΥΝΑΤΗ ΜΕΤΑΤΡΟΠΗ"), tr("ΣΥΝΑΛΛΑΓΗΣ"), 2);
        } else {
            T_RMessage question;
            SetMessage(tr("Συναλλαγή: ") + chosen.Name + u';', chosen.Name + u';', QString(), 1, question);
            if (m_engine.Confirm(question))
                accepted = TakeTransaction(chosen);
        }
    }
    if (!accepted)
        ReceiptTransformed = false;
    m_engine.Host().OrdersPolling(1);
}

bool TRetailSession::TakeTransaction(const TRetailTransType &type)
{
    qint32 customer = -1;
    QString name;
    QString text;
    switch (type.ReqCode) {
    case 3: {
        m_engine.SetInputText(QString());
        const qint32 result = m_engine.Loyalty.LoyaltyCardCommand(false);
        if (result == 0 || result == 2)
            return false;
        TCardRec card;
        std::memcpy(static_cast<void *>(&card), m_engine.Receipt.Status.Customer, sizeof card);
        // A card found names its holder; one taken unchecked (offline) only has its number.
        name = result == 1 ? card.HolderName.text() : card.CardNo.text();
        customer = RetailCustomerId;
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
        if (type.ReqCode == 1) {
            text = TransCustomer;
            if (!LookupCustomer(text, customer, name, true))
                return false;
        }
        break;
    }
    default:
        break;
    }
    TransDocKind = type.DocKind;
    m_engine.Receipt.Status.FiscalMode = type.FiscalMode;
    TReceiptRec &receipt = m_engine.Receipt.Status.Receipt;
    receipt.TransType = type.Id;
    receipt.TransName.setText(type.Name);
    receipt.TransSeries = type.Series;
    receipt.ReceiptKind = type.ReceiptKind;
    receipt.CheckAfm = type.CheckAfm;
    receipt.Fiscal = m_engine.TrainingMode ? 0 : type.Fiscal;
    receipt.Packing = type.Packing;
    receipt.EnableInvoice = type.EnableInvoice;
    receipt.ShowDiscounts = type.ShowDiscounts;
    receipt.Print = type.Print;
    receipt.ReqCode = type.ReqCode;
    m_engine.Request(RetailRequest::TransactionChanged);
    if (customer < 0) {
        m_engine.ShowStatePrompt();
    } else {
        CustomerId = customer;
        CustomerName = name;
        m_engine.ShowPrompt(name, tr("ΠΕΛΑΤΗΣ:") + text, name, true, true);
    }
    m_engine.SetInputText(QString());
    if (TransFlags[0])
        m_engine.Request(RetailRequest::TransformOrder);
    if (TransFlags[1])
        m_engine.Request(RetailRequest::ConvertOrder);
    if (TransFlags[2])
        m_engine.Request(RetailRequest::TransformReceipt);
    m_engine.Request(RetailRequest::HeaderChanged);
    return true;
}

bool TRetailSession::LookupCustomer(const QString &text, qint32 &customer, QString &name, bool takeDefault)
{
    TCustomerSearch search;
    ClearRecord(search);
    search.Text.setText(text.left(15));
    QByteArray bytes(reinterpret_cast<const char *>(&search), sizeof search);
    const qint32 result = m_engine.Host().SelectRecord(bytes);
    std::memcpy(static_cast<void *>(&search), bytes.constData(), std::min<std::size_t>(sizeof search, std::size_t(bytes.size())));
    if (result == 1) {
        customer = search.Id;
        name = search.Name.text();
        return true;
    }
    if (result == 2) {
        T_RMessage question;
        SetMessage(tr("ΑΓΝΩΣΤΟΣ ΠΕΛΑΤΗΣ\r\nΕισαγωγή πελάτη; "), tr("ΑΓΝΩΣΤΟΣ ΠΕΛΑΤΗΣ"), QString(), 1, question);
        if (m_engine.Ask(question, 2)) {
            m_engine.Request(RetailRequest::PhoneCall, text);
            return false;
        }
        if (!takeDefault)
            return false;
        customer = RetailCustomerId;
        name = tr("ΑΓΝΩΣΤΟΣ ΠΕΛΑΤΗΣ");
        return true;
    }
    if (result == 3) {
        T_RMessage question;
        SetMessage(tr("Πρόβλημα στην επιβεβαίωση των στοιχείων του πελάτη ") + text
                + tr("\r\nΕίναι σωστά τα στοιχεία;"),
            tr("ΕΠΙΒΕΒΑΙΩΣΗ ΠΕΛΑΤΗ;"), text, 1, question);
        if (!m_engine.Confirm(question)) {
            TransFlags = {};
            return false;
        }
        if (!takeDefault)
            return false;
        customer = RetailCustomerId;
        name = text;
        return true;
    }
    return false;
}

void TRetailSession::CustomerCommand()
{
    QString text = KeyCodesToText(m_engine.InputText);
    if (text.isEmpty()
        && !m_engine.AskLine(tr("Αναζήτηση με όνομα, τηλέφωνο, ΑΦΜ και διεύθυνση"), tr("Συναλλαγή"), tr("Στοιχεία Πελάτη:"), 7,
            text))
        text.clear();
    if (!text.isEmpty()) {
        qint32 customer = -1;
        QString name;
        if (LookupCustomer(text, customer, name, false)) {
            CustomerId = customer;
            CustomerName = name;
            m_engine.ShowPrompt(name, tr("ΠΕΛΑΤΗΣ:") + text, name, true, true);
            m_engine.Request(RetailRequest::HeaderChanged);
        }
    }
    m_engine.SetInputText(QString());
}

void TRetailSession::SellerCommand()
{
    T_RMessage question;
    SetMessage(tr("Επιβεβαίωση εισαγωγής πωλητή; "), QString(), QString(), 1, question);
    if (m_engine.Confirm(question))
        ApplySeller(KeyCodesToText(m_engine.InputText));
    m_engine.SetInputText(QString());
}

void TRetailSession::ApplySeller(const QString &text)
{
    QString code = text;
    if (code.startsWith(u'S') || code.startsWith(u's'))
        code.remove(0, 1);
    if (m_engine.Request(RetailRequest::Seller, code) < 0) {
        m_engine.Notify(tr("Άγνωστος πωλητής"), tr("ΑΓΝΩΣΤΟΣ ΠΩΛΗΤΗΣ"), QString(), 1);
    } else {
        ShortString<5> sellerCode;
        ShortString<39> sellerName;
        std::memcpy(static_cast<void *>(&sellerCode), m_engine.Receipt.Status.Receipt.Seller, sizeof sellerCode);
        std::memcpy(static_cast<void *>(&sellerName), m_engine.Receipt.Status.Receipt.Seller + sizeof sellerCode, sizeof sellerName);
        m_engine.ShowPrompt(QString(), tr("ΠΩΛΗΤΗΣ:") + sellerCode.text(), sellerName.text(), true, false);
        m_engine.Request(RetailRequest::HeaderChanged);
    }
    m_engine.RefreshReceipt();
}

void TRetailSession::ItemSellerCommand()
{
    T_RMessage question;
    SetMessage(tr("Επιβεβαίωση εισαγωγής πωλητή είδους; "), QString(), QString(), 1, question);
    if (m_engine.Confirm(question) && m_engine.Request(RetailRequest::ItemSeller, KeyCodesToText(m_engine.InputText)) < 0)
        m_engine.Notify(tr("Άγνωστος πωλητής"), tr("ΑΓΝΩΣΤΟΣ ΠΩΛΗΤΗΣ"), QString(), 1);
    m_engine.Request(RetailRequest::HeaderChanged);
    m_engine.RefreshReceipt();
}

void TRetailSession::DeliverCommand()
{
    const QString code = KeyCodesToText(m_engine.InputText);
    if (!code.isEmpty() && !CourierCode.isEmpty() && code != CourierCode) {
        T_RMessage question;
        SetMessage(tr("Επιβεβαίωση αλλαγής διανομέα; "), QString(), QString(), 1, question);
        if (!m_engine.Confirm(question)) {
            m_engine.RefreshReceipt();
            return;
        }
    }
    if (m_engine.Request(RetailRequest::Deliver, code) < 0)
        m_engine.Notify(tr("Άγνωστος διανομέας"), tr("ΑΓΝΩΣΤΟΣ ΔΙΑΝΟΜΕΑΣ"), QString(), 1);
    else
        m_engine.ShowPrompt(CourierName, tr("ΔΙΑΝΟΜΕΑΣ:") + CourierCode, CourierName, true, false);
    m_engine.Request(RetailRequest::HeaderChanged);
    m_engine.RefreshReceipt();
}

void TRetailSession::VehicleCommand()
{
    QString text = KeyCodesToText(m_engine.InputText);
    if (text.isEmpty() && !m_engine.AskLine(tr("Μεταφορικο μέσο"), tr("Μεταφορικο μέσο"), tr("ΜΕΤΑΦΟΡΙΚΟ ΜΕΣΟ:"), 6, text))
        text.clear();
    Vehicle = text.left(15);
    m_engine.ShowDisplayLine(1, tr("ΜΕΤΑΦΟΡΙΚΟ ΜΕΣΟ:") + Vehicle);
    m_engine.Request(RetailRequest::HeaderChanged);
    m_engine.RefreshReceipt();
}

void TRetailSession::SearchOrderCommand()
{
    const RetailState kept = m_engine.Receipt.Status.State;
    QString text = KeyCodesToText(m_engine.InputText);
    if (text.isEmpty()
        && !m_engine.AskLine(tr("Αναζήτηση με όνομα, τηλέφωνο, αρ. παραγγελίας\r\nκαι μ. μέσο."), tr("Αναζήτηση παραγγελίας"),
            tr("Παραγγελία"), 9, text))
        text.clear();
    m_engine.SetInputText(QString());
    m_engine.Host().OrdersPolling(0);
    if (m_engine.Request(RetailRequest::SearchOrder, text) < 0)
        m_engine.SetState(kept);
}

void TRetailSession::RecallCommand()
{
    for (const auto &sale : m_engine.Receipt.SaleLines) {
        if (sale->rec.Committed) {
            m_engine.Notify(tr("Υπάρχει ανοιχτη απόδειξη"), tr("ΔΕΝ ΕΠΙΤΡΕΠΕΤΑΙ"), QString(), 1);
            m_engine.RefreshReceipt();
            return;
        }
    }
    const bool typedBefore = !m_engine.InputText.isEmpty();
    QString number = KeyCodesToText(m_engine.InputText);
    if (number.isEmpty() && !m_engine.AskLine(tr("Αριθμός Απόδειξης"), tr("Απόδειξη"), tr("Αριθμός Απόδειξης :"), 7, number))
        return;
    if (number.isEmpty())
        return;
    QByteArray record;
    const qint32 found = m_engine.Host().FindOrder(number, record);
    if (found == 0) {
        m_engine.Notify(tr("Δεν βρέθηκε η απόδειξη"), tr("ΣΦΑΛΜΑ"), QString(), 1);
    } else if (found == 1 && typedBefore && m_engine.Host().LoadOrder(number, record) < 0) {
        m_engine.Notify(tr("ΣΦΑΛΜΑ ΑΠΟΔΕΙΞΗΣ"), tr("ΣΦΑΛΜΑ"), QString(), 1);
    }
}

void TRetailSession::RecallByBarcode(const QString &text)
{
    QString code = text.toUpper();
    if (!code.isEmpty())
        code[0] = u'R';
    switch (m_engine.Host().FindReceiptByBarcode(code)) {
    case 0: m_engine.Notify(tr("Σφάλμα κατά την ανάγνωση του barcode"), tr("ΑΓΝΩΣΤΟ ΣΦΑΛΜΑ"), QString(), 0); break;
    case 1: m_engine.Request(RetailRequest::RecallReceipt, code); break;
    case 2: m_engine.Notify(tr("Άγνωστο παραστατικο"), tr("ΑΓΝΩΣΤΟ ΠΑΡΑΣΤΑΤΙΚΟ"), QString(), 0); break;
    case 3: m_engine.Notify(tr("Υπάρχει ανοιχτη απόδειξη"), tr("ΔΕΝ ΕΠΙΤΡΕΠΕΤΑΙ"), QString(), 0); break;
    case 4: m_engine.Notify(tr("Ο τύπος παραστατικου δεν συμφωνεί"), QStringLiteral(" "), QString(), 0); break;
    case 5: m_engine.Notify(tr("η ημερομηνία ειναι διαφορετικη"), QStringLiteral(" "), QString(), 0); break;
    case 6: m_engine.Notify(tr("το serial number δεν συμφωνεί"), QStringLiteral(" "), QString(), 0); break;
    case 7: m_engine.Notify(tr("Ο Client είναι αποσυνδεμένος"), QStringLiteral(" "), QString(), 0); break;
    case 8:
        RecallAsCopy = true;
        m_engine.Request(RetailRequest::RecallReceipt, code);
        RecallAsCopy = false;
        break;
    default: break;
    }
}

// ---- Device reports and the cash report print-out ----

void TRetailSession::XReportCommand()
{
    const QString text = KeyCodesToText(m_engine.InputText);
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
    if (!m_engine.Fiscal.DeviceRequest(RetailRequest::XReport, text) && !text.isEmpty())
        m_engine.Notify(tr("Ο τύπος της αναφοράς δεν αντιστοιχή με αναφορά της μηχανής"), QString(), QString(), 2);
    m_engine.ShowStatePrompt();
}

void TRetailSession::ZReportCommand()
{
    T_RMessage question;
    SetMessage(tr("ΕΚΔΟΣΗ Z-Report;"), tr("ΕΚΔΟΣΗ Z-Report;"), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    m_engine.ShowDisplayLine(1, tr("ΕΚΔΟΣΗ Z-Report"));
    m_engine.Fiscal.DeviceRequest(RetailRequest::ZReport);
    m_engine.ShowStatePrompt();
    m_engine.Request(RetailRequest::TillIdle);
}

void TRetailSession::ClerkReportCommand()
{
    const QString text = KeyCodesToText(m_engine.InputText);
    T_RMessage question;
    SetMessage(tr("ΕΚΔΟΣΗ Clerk-Report(Χειριστής ") + text + tr(");"), tr("ΕΚΔΟΣΗ Clerk-Report;"), QString(), 1,
        question);
    if (!m_engine.Confirm(question))
        return;
    m_engine.ShowDisplayLine(1, tr("ΕΚΔΟΣΗ Clerk-Report"));
    m_engine.Fiscal.DeviceRequest(RetailRequest::ClerkReport, text);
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
    if (!ParseKeysInteger(m_engine.InputText, kind) || kind == 0)
        kind = 1;
    const QString title = kind >= 1 && kind <= 10 ? tr(titles[kind - 1]) : QString();
    T_RMessage question;
    SetMessage(tr("Εμφάνιση Αναφοράς Ταμείου") + title, QString(), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    m_engine.ShowDisplayLine(1, QStringLiteral("Daily Report"));
    m_engine.Fiscal.DeviceRequest(RetailRequest::DailyReports, QString::number(kind));
    m_engine.ShowStatePrompt();
}

void TRetailSession::PrintCashCommand()
{
    if (m_engine.Host().GetCashState(-1) == -1)
        return;
    T_RMessage question;
    SetMessage(tr("Εκτύπωση ταμείου;"), tr("ΕΚΤΥΠΩΣΗ ΤΑΜΕΙΟΥ;"), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    TStrList lines;
    AddCashReportHeader(tr("ΑΝΑΦΟΡΑ ΤΑΜΕΙΟΥ"), lines);
    T_RMessage message;
    if (m_engine.Host().CashReport(message, lines, 4))
        m_engine.Host().PrintLines(lines);
}

QString TRetailSession::PadReportLine(const QString &text, QChar fill) const
{
    QString padded = text;
    m_engine.CenterText(padded, fill);
    return padded;
}

void TRetailSession::AddCashReportHeader(const QString &title, TStrList &lines)
{
    m_engine.ShowDisplayLine(1, tr("REPORT ΤΑΜΕΙΟΥ"));
    const QString dashes(m_engine.Settings().LineWidth, u'-');
    const auto converted = [](const QString &text) { return ConvertCodePage(ConvertCodePage(text, 2), 3); };
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale greek(QLocale::Greek, QLocale::Greece);
    lines.Add(dashes);
    lines.Add(PadReportLine(title, u' '));
    lines.Add(dashes);
    lines.Add(converted(greek.toString(now.date(), QStringLiteral("dddd dd MMMM yyyy"))) + tr("    ΩΡΑ: ")
        + now.toString(QStringLiteral("hh:mm")));
    lines.Add(tr("ΤΑΜΕΙΟ: ") + PadInteger(-5, m_engine.Settings().PosNo) + tr("     ΧΕΙΡΙΣΤΗΣ: ")
        + converted(m_engine.Receipt.Status.ClerkName.text()).toUpper());
    lines.Add(QStringLiteral(" "));
}

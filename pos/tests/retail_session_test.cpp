/*
 * Plays whole operator dialogs on the retail engine: log-in, lock and unlock, log-out, transaction
 * types, couriers, reports, the calculator and the function list. The base fixture stands in for
 * the window: it answers a log-in request by handing the engine a filled record, notes the
 * questions asked and collects the printed lines. A derived fixture adds transaction types and
 * logs in anew, and two more run a test over a table of cases. Commands go in as macros, and since
 * the engine keeps its state between them, the order of the plays within a test matters.
 */
#include "salesfixture.h"
#include <testsupport/retailaccess.h>

#include "core/security/FailedLogins.h"
#include "core/security/SLib.h"
#include "testsupport/scopedhook.h"

#include <chrono>

namespace {

using R = RetailRequest;
using S = RetailState;

// What the window knows of an operator. The password is plain text here and is turned into a
// stored key when a log-in record is filled.
struct Operator
{
    QString name;
    qint32 level;
    QString password;
};

// Makes the key that a log-in record carries: the password followed by the salt, hashed with
// SHA-256 as hex text and then encoded. The order of the two parts matters, since salt before
// password would give another hash and the right password would be refused.
QString StoredKey(const QString &password, const QString &salt)
{
    return EncodeUserKey(HashSHA256Hex(password + salt));
}

// A station with three operators the window finds by code: 7 (the one logged
// in by the fixture, level 1), 8 (level 1) and 9 (a supervisor, level 0).
class RetailSession : public SalesFixture
{
protected:
    RetailSession()
    {
        operators[QStringLiteral("7")] = {QStringLiteral("ΜΑΡΙΑ"), 1, QStringLiteral("2468")};
        operators[QStringLiteral("8")] = {QStringLiteral("ΓΙΩΡΓΟΣ"), 1, QStringLiteral("1357")};
        operators[QStringLiteral("9")] = {QStringLiteral("ΕΛΕΝΗ"), 0, QStringLiteral("9753")};
        engine.Payments.AddPayMode({11, 1, QStringLiteral("ΜΕΤΡΗΤΑ"), 1.0, 0, 0, 41, 0, 0, 1});
        // Each question is noted and answered with the member yes, so a test accepts them unless
        // it changes that member.
        host.OnConfirm = [this](const T_RMessage &message) {
            questions << message.Text;
            return yes;
        };
        host.OnPrintLines = [this](const TStrList &lines) {
            for (qint32 i = 0; i < lines.Count(); ++i)
                printed << lines.Get(i);
            return true;
        };
        // The fixture's own answer function is kept before it is replaced and called at the end of
        // the new one. The log-in record is therefore in the engine before the request returns,
        // and the other requests are answered as before.
        const auto base = host.answer;
        host.answer = [this, base](RetailRequest code, const QString &text) {
            if (code == R::LoginByUserCode)
                fillLogin(text);
            return base(code, text);
        };
        addItem(QStringLiteral("1001"), 10.0);
        // The fixture's operator gets the stored key of the password.
        ArrangeStatus(engine.Receipt, [&](TStatusRec &s) {
            // The salt already in the status record is used again, so that 2468 is the password
            // that fits this operator at the unlock.
            s.UserKey.setText(StoredKey(QStringLiteral("2468"), s.UserSalt.text()));
            s.ClerkCode.setText(QStringLiteral("7"));
        });
    }

    // Hands the engine the log-in record of a code, as the window does during the request. An
    // unknown code leaves the engine with the empty record.
    void fillLogin(const QString &code)
    {
        // Emptied first, so that an unknown code cannot go on with the record of an operator found
        // earlier.
        engine.Session.TakeLoginRecord({});
        const auto it = operators.constFind(code);
        if (it == operators.cend())
            return;
        TStatusRec login;
        // The record is passed on as raw bytes, so fields not set below must hold zeros and not
        // whatever was on the stack.
        ClearRecord(login);
        login.UserId = code.toInt();
        login.ClerkCode.setText(code);
        login.ClerkName.setText(it->name);
        // The salt differs by operator, for example SALT8 for code 8, and must be set before the
        // key that is computed from it.
        login.UserSalt.setText(QStringLiteral("SALT") + code);
        login.UserKey.setText(StoredKey(it->password, login.UserSalt.text()));
        login.UserLevel = it->level;
        login.ClerkNo = code.toInt();
        std::array<char, 135> record{};
        // Exactly 135 bytes are read from the status record, so it must be at least that long, and
        // what lies beyond them does not reach the engine.
        std::memcpy(record.data(), &login, record.size());
        engine.Session.TakeLoginRecord(record);
    }

    QMap<QString, Operator> operators;
    QStringList questions;
    QStringList printed;
    bool yes = true;
};

// Input mode 10 asks for the operator's code and 11 for the password. A wrong code stays in 10 and
// a wrong password in 11, while the state remains GetUser until the log-in succeeds.
TEST_F(RetailSession, LogInAsksCodeThenPasswordAndAWrongOneIsToldAndCleared)
{
    engine.SetState(S::Closed);
    host.clear();
    play(QStringLiteral("[LOGIN]"));
    EXPECT_EQ(engine.State(), S::GetUser);
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΧΕΙΡΙΣΤΗΣ ?"));
    play(QStringLiteral("99[ENTER]"));
    EXPECT_EQ(engine.CurrentInputMode(), 10) << "an unknown code keeps asking for the code";
    play(QStringLiteral("8[ENTER]"));
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΚΩΔΙΚΟΣ (PASSWORD) ?"));
    EXPECT_EQ(engine.CurrentInputMode(), 11);
    play(QStringLiteral("13"));
    EXPECT_EQ(host.display2, QStringLiteral("**")) << "the password is masked";
    // This sends the two masked digits, 13, as a wrong password, so six failures precede the right
    // one.
    play(QStringLiteral("[ENTER]"));
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Cleared on each round, so that exactly one box and a fresh Clear request must come from
        // this attempt.
        host.clear();
        play(QStringLiteral("1111[ENTER]"));
        EXPECT_EQ(engine.State(), S::GetUser);
        EXPECT_EQ(engine.CurrentInputMode(), 11);
        EXPECT_TRUE(host.sent(R::Clear));
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Λάθος κωδικός χειριστή")}) << "attempt " << attempt;
        // Guards the front() below, which may not be called on an empty list.
        ASSERT_EQ(host.boxes.size(), 1);
        EXPECT_EQ(host.boxes.front().Line1, QStringLiteral("ΛΑΘΟΣ ΚΩΔΙΚΟΣ"));
        EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΚΩΔΙΚΟΣ (PASSWORD) ?")) << "the password is asked again";
    }
    host.clear();
    play(QStringLiteral("1357[ENTER]"));
    EXPECT_EQ(engine.State(), S::Free);
    EXPECT_EQ(engine.Receipt.StatusRecord().ClerkName.text(), QStringLiteral("ΓΙΩΡΓΟΣ"));
    EXPECT_TRUE(printed.join(u'|').contains(QStringLiteral("ΣΥΝΔΕΣΗ ONLINE")));
    EXPECT_TRUE(boxTexts().isEmpty()) << "the right password is not refused";
}

// The till's log-in and unlock wait as the operator's failed tries ask, on a
// clock of the test's own; the right password still logs in.
TEST_F(RetailSession, EveryFailedPasswordOfTheOperatorMakesHisNextTryWaitLonger)
{
    // The two hooks refer to now and waits, so both are declared before them and outlive them.
    TFailedLogins::Clock::time_point now{};
    QList<std::chrono::milliseconds> waits;
    const TScopedHook clock(FailedLogins().Now, [&now] { return now; });
    const TScopedHook wait(LoginWait(), [&](std::chrono::milliseconds time) {
        waits.append(time);
        // The clock moves on by the time asked for, as if the wait had really taken place, and the
        // test itself does not sleep.
        now += time;
    });
    engine.SetState(S::Closed);
    play(QStringLiteral("[LOGIN]8[ENTER]"));
    for (int attempt = 0; attempt < 7; ++attempt)
        play(QStringLiteral("1111[ENTER]"));
    play(QStringLiteral("1357[ENTER]"));
    EXPECT_EQ(engine.State(), S::Free);
    using namespace std::chrono_literals;
    // Seven wrong tries and the right one give eight waits, since the wait comes before the
    // password is judged. The first four are 0, the fifth is 250 ms and each later one doubles, so
    // even the right password waits 2000 ms.
    EXPECT_EQ(waits, (QList<std::chrono::milliseconds>{0ms, 0ms, 0ms, 0ms, 250ms, 500ms, 1000ms, 2000ms}));
    // At the unlock his count starts again: the log-in cleared it.
    play(QStringLiteral("[LOCK][UNLOCK]9999[ENTER]1357[ENTER]"));
    // mid(8) leaves out the waits of the log-in. One wrong and one right password at the unlock
    // add two entries, both 0 because the count began again.
    EXPECT_EQ(waits.mid(8), (QList<std::chrono::milliseconds>{0ms, 0ms}));
    EXPECT_EQ(engine.State(), S::Free);
}

TEST_F(RetailSession, LockDuringPaymentAndUnlockKeepTheReceipt)
{
    // The item costs 10.00 and 4.00 is paid, so the lock falls in the middle of a payment with
    // 6.00 still due.
    play(QStringLiteral("1001[ENTER][SUBTOTAL]4[CASH]"));
    ASSERT_EQ(engine.State(), S::Payment);
    play(QStringLiteral("[LOCK]"));
    EXPECT_EQ(engine.State(), S::Locked);
    // The flag is up while the till is locked and goes down with the unlock.
    EXPECT_TRUE(engine.RecoveredLocked());
    EXPECT_TRUE(printed.join(u'|').contains(QStringLiteral("ΑΣΦΑΛΙΣΗ ΤΑΜΕΙΟΥ")));
    play(QStringLiteral("[UNLOCK]"));
    EXPECT_EQ(engine.State(), S::GetUnlock);
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΚΩΔΙΚΟΣ (PASSWORD) ?"));
    play(QStringLiteral("2468[ENTER]"));
    EXPECT_EQ(engine.State(), S::Payment);
    EXPECT_FALSE(engine.RecoveredLocked());
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 4.0);
    EXPECT_EQ(committedLines(), 1);
    // 4.00 before the lock and 6.00 now cover the 10.00, which shows that the first part was not
    // lost.
    play(QStringLiteral("6[CASH]"));
    EXPECT_EQ(engine.State(), S::Change) << "the payment goes on where it stopped";
}

// The unlock begins with the password of the logged-in operator, 7. Another operator is let in by
// level: 8 has level 1 and is refused even with the right password, 9 has level 0 and may unlock.
TEST_F(RetailSession, AnotherOperatorUnlocksUnlessOfLevelOne)
{
    play(QStringLiteral("[LOCK][UNLOCK]"));
    // A wrong password or an unknown code only clears the input: the dialog keeps its step.
    for (const QString &wrong : {QStringLiteral("0000[ENTER]"), QStringLiteral("1357[ENTER]")}) {
        host.clear();
        play(wrong);
        EXPECT_EQ(engine.State(), S::GetUnlock);
        EXPECT_EQ(engine.CurrentInputMode(), 11) << wrong.toStdString();
        EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΚΩΔΙΚΟΣ (PASSWORD) ?"));
        EXPECT_TRUE(host.sent(R::Clear));
    }
    play(QStringLiteral("[ENTER]"));
    EXPECT_EQ(engine.CurrentInputMode(), 10) << "an empty ENTER turns the dialog to another operator";
    host.clear();
    play(QStringLiteral("99[ENTER]"));
    EXPECT_EQ(engine.CurrentInputMode(), 10) << "an unknown code keeps asking for a code";
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΧΕΙΡΙΣΤΗΣ ?"));
    EXPECT_TRUE(host.sent(R::Clear));
    play(QStringLiteral("8[ENTER]"));
    EXPECT_EQ(engine.CurrentInputMode(), 11);
    play(QStringLiteral("1357[ENTER]"));
    // The password was right here, so the refusal comes from the level. It ends the dialog and
    // returns the till to Locked, and UNLOCK must be given again.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Ή απασφάλιση του ταμείου δεν είναι δυνατή")});
    EXPECT_EQ(engine.State(), S::Locked);
    // The empty ENTER changes to another operator. 1357 is wrong for 9 and keeps the password
    // step, so 9753 can follow at once.
    play(QStringLiteral("[UNLOCK][ENTER]9[ENTER]1357[ENTER]9753[ENTER]"));
    EXPECT_EQ(engine.State(), S::Free);
    EXPECT_EQ(engine.Receipt.StatusRecord().ClerkName.text(), QStringLiteral("ΜΑΡΙΑ")) << "the operator of the till stays";
}

TEST_F(RetailSession, LogoutPrintsTheReportsOfTheStation)
{
    // Both reports are switched on for the log-out. The checks look for the requests anywhere in
    // the list, so they do not fix the order in which the reports run.
    engine.Session.SetLogoutReports(true, true);
    play(QStringLiteral("[LOGOUT]"));
    EXPECT_EQ(questions, QStringList{QStringLiteral("Αποσύνδεση χειριστή;")});
    EXPECT_TRUE(host.requests.contains(std::pair{R::ClerkReport, QStringLiteral("3")}));
    EXPECT_TRUE(host.requests.contains(std::pair{R::DailyReports, QStringLiteral("9")}));
    EXPECT_TRUE(host.sent(R::Logout));
    EXPECT_EQ(engine.State(), S::Closed);
    EXPECT_TRUE(printed.join(u'|').contains(QStringLiteral("ΑΠΟΣΥΝΔΕΣΗ ONLINE")));
}

class RetailTransactions : public RetailSession
{
protected:
    // The types and the default customer are set first, then the till is closed and logged in
    // again, so the tests start in a session opened with them. The final clear drops what that
    // log-in recorded.
    RetailTransactions()
    {
        engine.Session.SetTransTypes({type(1, QStringLiteral("ΑΠΟΔΕΙΞΗ"), ReceiptFiscalMode::Immediate), type(5, QStringLiteral("ΤΙΜΟΛΟΓΙΟ"), ReceiptFiscalMode::AtClosing),
            type(6, QStringLiteral("ΔΕΛΤΙΟ"), ReceiptFiscalMode::NoDevice), type(7, QStringLiteral("ΠΕΛΑΤΗ"), ReceiptFiscalMode::Immediate, 1)});
        engine.Session.SetDefaultCustomer(42);
        engine.SetState(S::Closed);
        host.logIn(1);
        host.clear();
    }

    // Builds a transaction type. The request number says what the type asks for when it is chosen:
    // 0 nothing, 1 the customer and 3 the loyalty card, as the tests below use it.
    static TRetailTransType type(qint32 id, const QString &name, ReceiptFiscalMode mode, qint32 request = 0)
    {
        TRetailTransType t;
        t.Id = id;
        t.Name = name;
        t.FiscalMode = mode;
        t.ReqCode = request;
        return t;
    }
};

TEST_F(RetailTransactions, ChangeDuringAReceiptOnlyBetweenPrintAtEndTypes)
{
    // Type 1 prints at once, so with a line already sold the receipt can no longer become type 5,
    // which prints at closing.
    play(QStringLiteral("1001[ENTER]5[TRANSACTION]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Άδυνατη μετατροπή σε ΤΙΜΟΛΟΓΙΟ")});
    EXPECT_EQ(engine.Receipt.FiscalMode(), ReceiptFiscalMode::Immediate);

    // A new log-in gives an empty receipt, on which the type may be chosen freely. Without a typed
    // number the command opens the Transaction state and waits for one.
    engine.SetState(S::Closed);
    host.logIn(1);
    play(QStringLiteral("[TRANSACTION]"));
    EXPECT_EQ(engine.State(), S::Transaction);
    play(QStringLiteral("5[ENTER]"));
    EXPECT_EQ(engine.Receipt.Header().TransType, 5);
    // Neither type 5 nor type 6 has printed anything by now, so the change is possible with a line
    // on the receipt, but the operator is asked first.
    play(QStringLiteral("1001[ENTER]6[TRANSACTION]"));
    EXPECT_EQ(questions.last(), QStringLiteral("Συναλλαγή: ΔΕΛΤΙΟ;"));
    EXPECT_EQ(engine.Receipt.FiscalMode(), ReceiptFiscalMode::NoDevice);
    EXPECT_EQ(engine.Receipt.Header().TransName.text(), QStringLiteral("ΔΕΛΤΙΟ"));
    host.clear();
    play(QStringLiteral("99[TRANSACTION]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Άγνωστος τύπος συναλλαγής")});
}

TEST_F(RetailTransactions, UnknownCustomerTakesTheDefaultCustomer)
{
    // The name is given to the engine inside the hook, not returned by it. The result is true for
    // kind 1 alone, the request number of type 7.
    host.OnGetTransactionData = [this](qint32 &kind) {
        engine.Session.SetTransactionCustomer(QStringLiteral("ΝΙΚΟΣ"));
        return kind == 1;
    };
    QStringList searched;
    host.OnSelectRecord = [&searched](QByteArray &record) {
        TCustomerSearch search;
        std::memcpy(&search, record.constData(), sizeof search);
        searched << search.Text.text();
        // The search ends without a customer and the question that may follow is declined. The
        // receipt then takes customer 42 from the fixture and a general name in place of the typed
        // one, and the type is still accepted.
        return 2;
    };
    host.OnAsk = [](QString &, qint32) { return false; };
    play(QStringLiteral("7[TRANSACTION]"));
    EXPECT_EQ(searched, QStringList{QStringLiteral("ΝΙΚΟΣ")});
    EXPECT_EQ(engine.Session.CustomerId(), 42);
    EXPECT_EQ(engine.Session.CustomerName(), QStringLiteral("ΑΓΝΩΣΤΟΣ ΠΕΛΑΤΗΣ"));
    EXPECT_EQ(engine.Receipt.Header().TransType, 7);
}

// One case of the card test. The name becomes part of the test's name, so it must be unique and
// made of letters and digits; customerName is not looked at when the type is not taken.
struct CardTypeCase
{
    const char *name;
    // The card look-up's answer: 1 found, 2 unknown, 3 not checked (offline).
    qint32 found;
    bool taken;
    const char *customerName;
};

class RetailCardTransaction : public RetailTransactions, public ::testing::WithParamInterface<CardTypeCase>
{
};

// A type that asks for the loyalty card names the receipt's customer after the card.
TEST_P(RetailCardTransaction, TheCardNamesTheCustomer)
{
    const CardTypeCase &c = GetParam();
    engine.Session.AddTransType(type(8, QStringLiteral("ΜΕΛΟΣ"), ReceiptFiscalMode::Immediate, 3));
    host.OnFindCard = [&c](QByteArray &bytes) {
        TCardRec card;
        // The look-up gets the card record as bytes and writes it back over them, so its size
        // stays the same. The holder's name is filled in for a found card alone; for an unchecked
        // one the engine has to fall back on the typed number, 4000123.
        std::memcpy(&card, bytes.constData(), sizeof card);
        if (c.found == 1)
            card.HolderName.setText(QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΥ ΑΝΝΑ"));
        std::memcpy(bytes.data(), &card, sizeof card);
        return c.found;
    };
    // The card number is supplied for input kind 5; another kind of input would be refused.
    host.OnInputText = [](const T_RMessage &, QString &text, qint32 kind) {
        text = QStringLiteral("4000123");
        return kind == 5;
    };
    // Remembered because an unknown card must leave the receipt with the type it had.
    const qint32 before = engine.Receipt.Header().TransType;
    play(QStringLiteral("8[TRANSACTION]"));
    EXPECT_EQ(engine.Receipt.Header().TransType, c.taken ? 8 : before);
    if (c.taken) {
        EXPECT_EQ(engine.Session.CustomerName(), QString::fromUtf8(c.customerName));
        EXPECT_EQ(engine.Session.CustomerId(), 42) << "the station's default customer";
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, RetailCardTransaction,
                         ::testing::Values(CardTypeCase{"Found", 1, true, "ΠΑΠΑΔΟΠΟΥΛΟΥ ΑΝΝΑ"},
                                           CardTypeCase{"Unknown", 2, false, ""},
                                           CardTypeCase{"Unchecked", 3, true, "4000123"}),
                         [](const ::testing::TestParamInfo<CardTypeCase> &info) { return std::string(info.param.name); });

TEST_F(RetailTransactions, CourierChangeIsConfirmedAndARecalledNumberIsSought)
{
    host.answer = [this](RetailRequest code, const QString &text) {
        // As the window would, the hook names the courier while the request is still running. The
        // display then shows the courier's number, and the engine has someone to compare the next
        // number with.
        if (code == R::Deliver) {
            engine.Session.TakeCourier(text, QStringLiteral("ΚΩΣΤΑΣ"));
        }
        return code == R::DeviceReceiptOpen ? 0 : 1;
    };
    play(QStringLiteral("1001[ENTER]5[DELIVER]"));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΔΙΑΝΟΜΕΑΣ:5"));
    play(QStringLiteral("5[DELIVER]"));
    EXPECT_TRUE(questions.isEmpty()) << "the same courier is not asked about";
    // Courier 6 replaces 5, and this is the first change that needs a yes; naming the first
    // courier or the same one again asks nothing.
    play(QStringLiteral("6[DELIVER]"));
    EXPECT_EQ(questions, QStringList{QStringLiteral("Επιβεβαίωση αλλαγής διανομέα; ")});

    engine.SetState(S::Closed);
    host.logIn(1);
    QStringList sought;
    host.OnFindOrder = [&sought](const QString &number, QByteArray &) {
        sought << number;
        // 0 means that no receipt has this number, and the engine says so in a box.
        return 0;
    };
    play(QStringLiteral("123[RECEIPT]"));
    EXPECT_EQ(sought, QStringList{QStringLiteral("123")});
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Δεν βρέθηκε η απόδειξη")});
}

// What is typed before the command, the question it must raise and the report number sent to the
// host, which travels as text.
struct DailyCase
{
    const char *typed;
    const char *question;
    const char *kind;
};

class RetailDailyReport : public RetailSession, public ::testing::WithParamInterface<DailyCase>
{
};

TEST_P(RetailDailyReport, KindAndTitleOfTheTypedNumber)
{
    const DailyCase c = GetParam();
    play(QString::fromUtf8(c.typed) + QStringLiteral("[DAILY-REPORT]"));
    EXPECT_EQ(questions, QStringList{QString::fromUtf8(c.question)});
    EXPECT_TRUE(host.requests.contains(std::pair{R::DailyReports, QString::fromUtf8(c.kind)}));
}

// Nothing typed and 0 both give report 1. Number 12 has no title of its own, so the question stays
// general, yet the number is passed on unchanged.
INSTANTIATE_TEST_SUITE_P(Kinds, RetailDailyReport,
    ::testing::Values(DailyCase{"", "Εμφάνιση Αναφοράς Ταμείου - Σύνολα Ημέρας", "1"},
        DailyCase{"0", "Εμφάνιση Αναφοράς Ταμείου - Σύνολα Ημέρας", "1"},
        DailyCase{"3", "Εμφάνιση Αναφοράς Ταμείου - Ανάλυση Κινήσεων", "3"},
        DailyCase{"10", "Εμφάνιση Αναφοράς Ταμείου - Προοδευτική Ανάλυση Φ.Π.Α.", "10"},
        DailyCase{"12", "Εμφάνιση Αναφοράς Ταμείου", "12"}));

TEST_F(RetailSession, DeviceReportsAskAndReportTheDeviceAnswer)
{
    play(QStringLiteral("2[X-REPORT]"));
    EXPECT_EQ(questions, QStringList{QStringLiteral("ΕΚΔΟΣΗ X-Report(ΤΥΠΟΣ ΑΝΑΦΟΡΑΣ 2);")});
    EXPECT_TRUE(host.requests.contains(std::pair{R::XReport, QStringLiteral("2")}));
    EXPECT_TRUE(host.boxes.isEmpty());

    // The device refuses the report but gives error 0 and no text. The engine then explains the
    // failure itself, saying that the machine has no report of this type.
    host.answers[R::XReport] = -1;
    host.OnGetDeviceError = [](qint32 &code, QString &text) {
        code = 0;
        text.clear();
        return true;
    };
    play(QStringLiteral("7[X-REPORT]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Ο τύπος της αναφοράς δεν αντιστοιχή με αναφορά της μηχανής")});

    // Nothing typed: the logged-in operator's clerk number, named in the question.
    ArrangeStatus(engine.Receipt, [](TStatusRec &s) { s.ClerkNo = 3; });
    play(QStringLiteral("[CLERK-REPORT][Z-REPORT]5[CLERK-REPORT]"));
    // With no number typed the request goes out with empty text, although the question names clerk
    // 3; a typed 5 appears in both.
    EXPECT_TRUE(host.requests.contains(std::pair{R::ClerkReport, QString()}));
    EXPECT_TRUE(host.requests.contains(std::pair{R::ClerkReport, QStringLiteral("5")}));
    EXPECT_TRUE(host.sent(R::ZReport));
    // The first two questions belong to the X reports above and are skipped.
    EXPECT_EQ(questions.mid(2), (QStringList{QStringLiteral("ΕΚΔΟΣΗ Clerk-Report(Χειριστής 3);"),
                                    QStringLiteral("ΕΚΔΟΣΗ Z-Report;"),
                                    QStringLiteral("ΕΚΔΟΣΗ Clerk-Report(Χειριστής 5);")}));
}

TEST_F(RetailSession, DrawerFeedAndTheCashReportHeader)
{
    engine.SetupSettings().BannerOptions = 4;
    play(QStringLiteral("[DRAWER][FORWARD][FORWARDJOURNAL]"));
    EXPECT_TRUE(host.sent(R::OpenDrawer));
    EXPECT_TRUE(host.sent(R::PaperFeed));
    EXPECT_TRUE(host.sent(R::JournalFeed));
    EXPECT_TRUE(printed.isEmpty()) << "bit 2 of the print flags: no drawer print-out";

    // A negative cash state ends the command before the question, and 0 lets it go on.
    host.OnGetCashState = [](qint32) { return -1; };
    play(QStringLiteral("[PRINTCASH]"));
    EXPECT_TRUE(questions.isEmpty()) << "no cash functions on this station";

    host.OnGetCashState = [](qint32) { return 0; };
    // The host adds the body of the report to the list and accepts kind 4 alone; the heading lines
    // come from the engine.
    host.OnCashReport = [](T_RMessage &, TStrList &lines, qint32 kind) {
        lines.Add(QStringLiteral("ΜΕΤΡΗΤΑ 10,00"));
        return kind == 4;
    };
    engine.SetupSettings().PosNo = 12;
    play(QStringLiteral("[PRINTCASH]"));
    EXPECT_EQ(questions, QStringList{QStringLiteral("Εκτύπωση ταμείου;")});
    // Six heading lines and the one from the host. The list is not emptied in this test, so the
    // count also relies on the drawer having printed nothing.
    ASSERT_EQ(printed.size(), 7);
    EXPECT_EQ(printed[0], QString(30, u'-'));
    // The title has 15 characters on a line of 30. The 15 blanks left cannot be halved, so 7 go
    // before it and 8 after it.
    EXPECT_EQ(printed[1], QString(7, u' ') + QStringLiteral("ΑΝΑΦΟΡΑ ΤΑΜΕΙΟΥ") + QString(8, u' '));
    EXPECT_TRUE(printed[3].contains(QStringLiteral("    ΩΡΑ: ")));
    EXPECT_EQ(printed[4], QStringLiteral("ΤΑΜΕΙΟ:    12     ΧΕΙΡΙΣΤΗΣ: ΜΑΡΙΑ"));
    EXPECT_EQ(printed[5], QStringLiteral(" "));
    EXPECT_EQ(printed[6], QStringLiteral("ΜΕΤΡΗΤΑ 10,00"));
}

TEST_F(RetailSession, CalculatorPutsTheResultIntoTheInput)
{
    // The equals sign turns the input to the calculator and ENTER works out 12 x 3. The result
    // stays as typed input, with two decimals and a point, and the calculator mode ends.
    play(QStringLiteral("1001[ENTER]=12*3[ENTER]"));
    EXPECT_EQ(KeyCodesToText(engine.TypedKeys()), QStringLiteral("36.00"));
    EXPECT_EQ(host.display1, QStringLiteral("ΑΠΟΤΕΛΕΣΜΑ :"));
    EXPECT_FALSE(TRetailTestAccess::InCalculatorMode(engine));
    EXPECT_EQ(committedLines(), 1) << "the result is no item code";
}

TEST_F(RetailSession, FunctionListRunsByCodeAndByBrowsing)
{
    // The string of digits in each entry lists the situations in which the function is offered,
    // and the last field is the macro it runs. With no receipt open the first and third can be
    // used, while the second is for situation 1 alone.
    engine.SetupSettings().Rights = {{1, QStringLiteral("01"), QStringLiteral("ΣΥΡΤΑΡΙ"), 1, QStringLiteral("0123"), {}, QStringLiteral("[DRAWER]")},
        {2, QStringLiteral("02"), QStringLiteral("ΜΟΝΟ ΜΕ ΑΠΟΔΕΙΞΗ"), 1, QStringLiteral("1"), {}, QStringLiteral("[DRAWER]")},
        {3, QStringLiteral("03"), QStringLiteral("ΧΑΡΤΙ"), 1, QStringLiteral("0"), {}, QStringLiteral("[FORWARD]")}};
    play(QStringLiteral("77[FUNCTION]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Ανύπαρκτη εργασία")});
    play(QStringLiteral("01[FUNCTION]"));
    EXPECT_TRUE(host.sent(R::OpenDrawer));

    host.clear();
    // With 0 as the window's answer the engine goes to its own Function state, where the list is
    // browsed on the display.
    host.answers[R::Function] = 0;
    play(QStringLiteral("[FUNCTION]"));
    ASSERT_EQ(engine.State(), S::Function);
    play(QStringLiteral("[DOWN]"));
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("01"));
    play(QStringLiteral("[DOWN]"));
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("03")) << "a function of another situation is passed";
    play(QStringLiteral("[DOWN]"));
    EXPECT_EQ(TRetailTestAccess::GiftListIndex(engine), 3) << "the last function stays";
    // ENTER runs the macro of the function shown, 03, and leaves the list. The clear before the
    // browsing makes sure that the drawer request of the earlier run is not counted.
    play(QStringLiteral("[ENTER]"));
    EXPECT_EQ(engine.State(), S::Free);
    EXPECT_TRUE(host.sent(R::PaperFeed));
    EXPECT_FALSE(host.sent(R::OpenDrawer));
}

TEST_F(RetailSession, EnterOutsideTheItemEntryCommitsTheLineTheWindowFilled)
{
    play(QStringLiteral("1001[ENTER]"));
    // After a committed item the receipt already holds a new open line. The assertion makes sure
    // of it, since the rest of the test fills that line.
    const TSaleLine *line = engine.Receipt.CurrentLine();
    ASSERT_TRUE(line && !line->rec.Committed);
    // Mode 0 takes the input out of the item entry, so ENTER goes to the host as a request and the
    // engine then looks at the open line.
    engine.SetInputMode(0);
    play(QStringLiteral("[ENTER]"));
    EXPECT_TRUE(host.sent(R::Enter));
    EXPECT_EQ(committedLines(), 1) << "an empty line stays open";
    TSalesRec filled = engine.Receipt.Lines()[0].rec;
    // The record is a copy of the committed first line, so the mark is taken off; ENTER itself has
    // to commit it.
    filled.Committed = 0;
    // SaleCount includes the open line and the index starts at 0, hence the minus one: with one
    // sold line and one open line it is 1.
    engine.Receipt.FillLine(std::size_t(engine.Receipt.Header().SaleCount - 1), filled, TestReceiptKey());
    engine.SetInputMode(0);
    play(QStringLiteral("[ENTER]"));
    EXPECT_EQ(committedLines(), 2);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 20.0);
}

TEST_F(RetailSession, CancelByStateAndTheHandOverCommands)
{
    // CANCEL depends on the state: after SUBTOTAL it goes back to Sales and keeps the line, and
    // given again in Sales it has the orders polled with mode 1.
    play(QStringLiteral("1001[ENTER][SUBTOTAL][CANCEL]"));
    EXPECT_EQ(engine.State(), S::Sales);
    EXPECT_EQ(committedLines(), 1);
    QList<qint32> polled;
    host.OnOrdersPolling = [&polled](qint32 mode) { polled << mode; };
    play(QStringLiteral("[CANCEL]"));
    EXPECT_EQ(polled, QList<qint32>{1});

    QList<qint32> batches;
    host.OnCloseEftBatch = [&batches](qint32 terminal) {
        batches << terminal;
        return true;
    };
    engine.SetState(S::Closed);
    host.logIn(1);
    // The typed number selects the terminal whose batch is closed. The second command has no
    // number and takes terminal 1.
    play(QStringLiteral("2[RESENDALL][RESENDALL]"));
    EXPECT_EQ(batches, (QList<qint32>{2, 1}));
    engine.SetState(S::OrderSelect);
    // The poll made by CANCEL is dropped, so the single entry checked below comes from the
    // deletion.
    polled.clear();
    play(QStringLiteral("[DELETE]"));
    EXPECT_TRUE(host.sent(R::DeleteOrder));
    EXPECT_EQ(polled, QList<qint32>{1}) << "the orders screen is polled again";
    engine.SetState(S::Free);
    host.clear();
    play(QStringLiteral("[DEPARTMENT12]"));
    EXPECT_TRUE(host.boxes.isEmpty());
}

} // namespace

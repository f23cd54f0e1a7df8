/*
 * Plays cash macros on the till and checks what is stored, printed, asked or shown in a box. The
 * engine resets a receipt once it is saved, so the fixture's answer hook copies series, total,
 * payments and customer while the SaveReceipt request is being answered, and the tests look at
 * those copies. Hooks and canned answers have to be set before the macro that needs them is
 * played. The parameterised tests reuse the same fixture and add a right that denies the move.
 */
#include "salesfixture.h"

namespace {

using R = RetailRequest;
using S = RetailState;

// A till with one cash series of every kind; the store requests record the
// receipt the window is asked to save.
class RetailCash : public SalesFixture
{
protected:
    RetailCash()
    {
        // The figures differ by kind so that a mix-up shows in the results. Kind 1 gives series 11
        // and payment 21, which the opening expects; deposits are then stored under 12,
        // withdrawals under 13 and closings under 14.
        for (qint32 kind = 1; kind <= 4; ++kind)
            engine.Payments.AddCashSeries({kind, QString(), 10 + kind, kind, 20 + kind});
        engine.Payments.SetCashDeskAccount(5);
        host.OnPrintLines = [this](const TStrList &lines) {
            for (qint32 i = 0; i < lines.Count(); ++i)
                printed << lines.Get(i);
            return true;
        };
        // The copy is taken before the canned answers are looked at, so a save that a test makes
        // fail would still be recorded. A test's own answer wins over the defaults, which are 0
        // for DeviceReceiptOpen and 1 for the rest.
        host.answer = [this](RetailRequest code, const QString &) {
            if (code == R::SaveReceipt) {
                stored.append({engine.Receipt.Header().TransSeries, engine.Receipt.Header().Total});
                payments = engine.Receipt.Payments();
                account = engine.Session.CustomerId();
            }
            if (host.answers.contains(code))
                return host.answers.value(code);
            return code == R::DeviceReceiptOpen ? 0 : 1;
        };
    }

    // Grows by one entry per save request and is not emptied between steps, so sizes checked later
    // in a test include the earlier moves. The payments and the account hold the last save only.
    QList<std::pair<qint32, double>> stored;
    std::vector<TPayLineRec> payments;
    qint32 account = 0;
    QStringList printed;
};

TEST_F(RetailCash, OpeningWithoutInputStoresTheDefaultAmount)
{
    engine.Payments.SetDefaultCashOpening(50);
    bool asked = false;
    // The hook is there to prove that it is not called: with a default opening of 50 the macro
    // needs no typed amount.
    host.OnInputText = [&asked](const T_RMessage &, QString &, qint32) {
        asked = true;
        return false;
    };
    play(QStringLiteral("[CASHOPEN]"));
    EXPECT_FALSE(asked);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0], (std::pair<qint32, double>{11, 50.0}));
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_DOUBLE_EQ(payments[0].Amount, 50.0);
    EXPECT_EQ(payments[0].PmId, 21);
    EXPECT_EQ(payments[0].Committed, 1);
    EXPECT_EQ(account, 5);
    // QStringList::value answers an empty string for an index out of range, so a printout that is
    // too short fails the check instead of stopping the run.
    EXPECT_TRUE(printed.value(1).contains(QStringLiteral("ΑΝΑΦΟΡΑ ΑΝΟΙΓΜΑ ΤΑΜΕΙΟΥ"))) << "under the report header's dashes";
    EXPECT_TRUE(host.sent(R::OpenDrawer));
    EXPECT_EQ(engine.State(), S::Free);
    EXPECT_TRUE(engine.Receipt.Payments().empty()) << "the receipt is reset";
}

TEST_F(RetailCash, TypedAmountOrAskedAmount)
{
    play(QStringLiteral("12,50[CASHIN]"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0], (std::pair<qint32, double>{12, 12.5}));

    QStringList prompts;
    host.OnInputText = [&prompts](const T_RMessage &message, QString &text, qint32 kind) {
        // Text and dialog kind are joined so that one comparison covers both, and a second prompt
        // would show as an extra entry.
        prompts << message.Text + u'/' + QString::number(kind);
        text = QStringLiteral("7.25");
        return true;
    };
    play(QStringLiteral("[CASHOUT]"));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Ανάληψη μετρητών/4")});
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1], (std::pair<qint32, double>{13, 7.25}));

    host.OnInputText = [](const T_RMessage &, QString &text, qint32) {
        text.clear();
        return true;
    };
    // ABC is no number and the hook offers an empty text, so neither source yields an amount; the
    // zero box appears and the count stays at 2.
    play(QStringLiteral("ABC[CASHIN]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Το ποσό είναι μηδενικό")});
    EXPECT_EQ(stored.size(), 2);
}

TEST_F(RetailCash, IgnoredRefusedAndUnconfiguredFunctions)
{
    // With the account at -1 the four functions are passed over silently: no box, no save and no
    // store request.
    engine.Payments.SetCashDeskAccount(-1);
    for (const char *command : {"[CASHOPEN]", "5[CASHIN]", "5[CASHOUT]", "[CASHCLOSE]"})
        play(QString::fromLatin1(command));
    EXPECT_TRUE(host.boxes.isEmpty());
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_FALSE(host.sent(R::StoreReceipt));

    engine.Payments.SetCashDeskAccount(5);
    const struct
    {
        qint32 state;
        QString text;
    } states[] = {
        {1, QStringLiteral("Έχει πραγματοποιηθεί άνοιγμα ταμείου ")},
        {2, QStringLiteral("Έχει πραγματοποιηθεί κλείσιμο ταμείου")},
        {3, QStringLiteral("Δεν έχει πραγματοποιηθεί άνοιγμα ταμείου")},
        {4, QStringLiteral("Έχει πραγματοποιηθεί κλείσιμο ταμείου")},
    };
    for (const auto &s : states) {
        // Boxes pile up otherwise, and each round compares the whole list with its one text.
        host.clear();
        host.OnGetCashState = [&s](qint32) { return s.state; };
        play(QStringLiteral("5[CASHIN]"));
        EXPECT_EQ(boxTexts(), QStringList{s.text});
    }
    // Left in place, the hook would go on answering state 4, and its box would hide the one about
    // the series expected below.
    host.OnGetCashState = nullptr;

    host.clear();
    // The account is still 5 here, so the function is configured but has no series; that is
    // reported in a box, unlike the silent case of account -1.
    engine.Payments.SetCashSeries({});
    play(QStringLiteral("5[CASHIN]"));
    EXPECT_EQ(boxTexts(),
        QStringList{QStringLiteral("Δεν υπάρχει συνδεδεμένη σειρά με την κίνηση ανάληψη/κατάθεση μετρητών ")});
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(RetailCash, ClosingAsksCountsAndMayLogTheOperatorOut)
{
    host.OnGetCashTotal = [](qint32) { return 230.40; };
    host.OnConfirm = [](const T_RMessage &) { return false; };
    play(QStringLiteral("[CASHCLOSE]"));
    EXPECT_TRUE(stored.isEmpty()) << "No changes nothing";

    host.OnConfirm = [](const T_RMessage &) { return true; };
    // Answers true for kind 4 alone, the kind of the closing series. With that answer the X
    // report, the logout and the Closed state are expected.
    host.OnCashReport = [](T_RMessage &, TStrList &, qint32 kind) { return kind == 4; };
    play(QStringLiteral("[CASHCLOSE]"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0], (std::pair<qint32, double>{14, 230.40}));
    EXPECT_TRUE(host.sent(R::XReport));
    EXPECT_TRUE(host.sent(R::Logout));
    EXPECT_EQ(engine.State(), S::Closed);
}

TEST_F(RetailCash, DayClosingSteps)
{
    play(QStringLiteral("[SHUTDOWN_BEGIN]"));
    EXPECT_TRUE(host.requests.contains(std::pair{R::ShutdownBegin, QString()}));
    EXPECT_EQ(engine.State(), S::Free) << "only a closed till starts the day closing";

    // Sets the state directly, without playing a cash closing. The begin request now carries a
    // character of code 1, where the free till sent an empty text.
    engine.SetState(S::Closed);
    host.clear();
    play(QStringLiteral("[SHUTDOWN_BEGIN]"));
    EXPECT_TRUE(host.requests.contains(std::pair{R::ShutdownBegin, QString(QChar(1))}));
    EXPECT_EQ(engine.State(), S::DayClosing);

    host.answers[R::ShutdownSoftZ] = 0;
    play(QStringLiteral("[SHUTDOWN_SOFTZ]"));
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΚΛΕΙΣΙΜΟ ΗΜΕΡΑΣ"));
    EXPECT_TRUE(engine.DisplayMessage().Line2.isEmpty());

    host.answers[R::ShutdownZReport] = 0;
    play(QStringLiteral("[SHUTDOWN_END]"));
    EXPECT_EQ(engine.State(), S::DayClosing) << "a failed Z report keeps the closing open";
    // Without its own entry the request falls back to the fixture's default of 1, so the same
    // macro now succeeds.
    host.answers.remove(R::ShutdownZReport);
    play(QStringLiteral("[SHUTDOWN_END]"));
    EXPECT_EQ(engine.State(), S::Closed);

    play(QStringLiteral("[SHUTDOWN_BEGIN][SHUTDOWN_ABORT]"));
    EXPECT_EQ(engine.State(), S::Closed);
}

} // namespace

namespace {

// The POS rights window lets a supervisor deny the cash moves (special
// functions 41 to 44): a group denied one is refused it unless a supervisor
// approves at the till.
struct CashRightCase
{
    // Becomes the end of the test's name, so it must be unique and, by GoogleTest's rules, hold
    // only letters, digits or underscores.
    const char *Name;
    qint32 Function;
    const char *Macro;
};

class RetailCashRights : public RetailCash, public ::testing::WithParamInterface<CashRightCase>
{
};

TEST_P(RetailCashRights, ADeniedCashMoveRunsOnlyWithAnApproval)
{
    const CashRightCase &c = GetParam();
    // The row ties the function to the 2 in braces: logged in with 2 the move is refused, with 1
    // it runs unasked.
    engine.SetupSettings().Rights.push_back(
        {c.Function, QString::number(c.Function), QStringLiteral("Κίνηση μετρητών"), 1, {}, {2}, {}});
    host.logIn(2);
    // Confirmations are accepted throughout, so that only the right can stop the move.
    host.OnConfirm = [](const T_RMessage &) { return true; };
    qint32 asked = 0;
    bool approve = false;
    // Both variables are shared with the hook: approve is switched on later without a new call,
    // and asked counts through all rounds, 1 after the refusal, 2 after the approval and still 2
    // at the end.
    host.approveAs(0, approve, asked);
    play(QString::fromLatin1(c.Macro));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(stored.isEmpty());
    ASSERT_FALSE(host.boxes.isEmpty());
    EXPECT_EQ(host.boxes.last().Text, QStringLiteral("Δεν υπάρχει εγκρίση για αυτή την εντολή"));

    host.clear();
    approve = true;
    play(QString::fromLatin1(c.Macro));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(stored.size(), 1) << "approved, the move is stored";
    for (const T_RMessage &box : std::as_const(host.boxes))
        EXPECT_NE(box.Line1, QStringLiteral("ΑΔΥΝΑΤΗ ΕΓΚΡΙΣΗ"));

    // The operator's own group holds it: no approval asked.
    host.logIn(1);
    play(QString::fromLatin1(c.Macro));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(stored.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Moves, RetailCashRights,
                         ::testing::Values(CashRightCase{"Opening", 41, "12,00[CASHOPEN]"},
                                           CashRightCase{"Deposit", 42, "12,00[CASHIN]"},
                                           CashRightCase{"Withdrawal", 43, "10,00[CASHOUT]"}),
                         [](const ::testing::TestParamInfo<CashRightCase> &info) { return std::string(info.param.Name); });

} // namespace

/*
 * Drives the retail engine's command dispatcher against a fake host and checks what reaches the
 * host: requests, display lines, message boxes and typed characters. A typical test brings the
 * engine to a state by logging in or setting it, clears the host's record, runs a command or key
 * macro, then compares the record and the engine's state. Callbacks on the host play the operator,
 * the approver or the window, and some of them call back into the engine while its command is
 * still running. Clearing the host wipes its record but leaves the engine's state and typed input
 * standing, which several tests rely on.
 */
#include "fakeretailhost.h"
#include <testsupport/retailaccess.h>

#include "pos/engine/RetailConvert.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// GoogleTest builds a new fixture object for each test, so key tables, rights, typed input and
// pushed states set in one test don't leak into the next.
class RetailDispatch : public ::testing::Test
{
protected:
    // Must stay above the host: members are built in declaration order and destroyed in reverse,
    // so the host gets a constructed engine and is gone before the engine is.
    T_Retail engine;
    FakeRetailHost host{engine};
};

TEST_F(RetailDispatch, LogInReachesTheFreeTillThroughItsHooks)
{
    engine.SetState(RetailState::Closed);
    EXPECT_EQ(host.display1, QStringLiteral("ΤΑΜΕΙΟ ΚΛΕΙΣΤΟ"));
    // Drops the requests of the change to Closed, so the positions compared below belong to the
    // log-in.
    host.clear();
    host.logIn(1);
    EXPECT_EQ(engine.State(), RetailState::Free);
    EXPECT_FALSE(TRetailTestAccess::WithoutReceipt(engine));
    EXPECT_EQ(host.display1, QStringLiteral("ΕΛΕΥΘΕΡΟ ΤΑΜΕΙΟ"));
    // A copy of the request codes in the order they were sent; indexOf takes the first occurrence
    // of each, so later repeats don't matter.
    const QList<RetailRequest> codes = host.codes();
    EXPECT_TRUE(codes.indexOf(RetailRequest::HeaderChanged) < codes.indexOf(RetailRequest::TillIdle) && codes.indexOf(RetailRequest::TillIdle) < codes.indexOf(RetailRequest::InputEnabled));
    EXPECT_TRUE(host.sent(RetailRequest::ClearReceiptViews)) << "the receipt is reset when the till becomes free";

    host.clear();
    EXPECT_TRUE(engine.SetState(RetailState::Free));
    EXPECT_TRUE(host.requests.isEmpty()) << "no hooks for the state the engine is in";
}

TEST_F(RetailDispatch, StateChangeVetoedByTheWindow)
{
    engine.SetState(RetailState::Closed);
    // The hook is installed after the till is Closed and turns down just one target state. The
    // veto must show both in SetState's result and in the unchanged state.
    host.OnStateChanging = [](RetailState state) { return state != RetailState::Sales; };
    EXPECT_FALSE(engine.SetState(RetailState::Sales));
    EXPECT_EQ(engine.State(), RetailState::Closed);
}

TEST_F(RetailDispatch, CommandRefusedInTheStateShowsItsNumber)
{
    engine.SetState(RetailState::Closed);
    host.clear();
    // Key 0 with a text runs that text as the macro: names in brackets are commands, other
    // characters are typed. The key table test does the opposite, passing a key and an empty text.
    engine.ExecuteKeyMacro(0, QStringLiteral("[QUANTITY]"), true);
    // The number in the box is 100 plus the state: Closed is state 1, hence 101, while the free
    // till, state 2, gives 102 in the tests below.
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes[0].Text, QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (101)\r\n"
                                                 "Η εντολή QUANTITY δεν εκτελείται τώρα: δεν έχει γίνει είσοδος "
                                                 "χειριστή."));
    EXPECT_EQ(host.boxes[0].Line1, QStringLiteral("ΛΑΝΘΑΣΜΕΝΗ ΕΝΤΟΛΗ"));
    EXPECT_EQ(engine.State(), RetailState::Closed) << "the message box state is popped";
    EXPECT_FALSE(TRetailTestAccess::RunningMacro(engine));

    engine.PushState(RetailState::External);
    host.clear();
    // ExecuteCommand takes the bare command name, without the brackets a macro needs.
    engine.ExecuteCommand(QStringLiteral("QUANTITY"));
    EXPECT_TRUE(host.boxes.isEmpty()) << "state 16 refuses silently";
}

TEST_F(RetailDispatch, RefusedCommandSkipsTheRestOfTheMacroButTypesItsCharacters)
{
    host.logIn(1);
    host.clear();
    // VOID is refused in the free till, which sets the macro's abort flag. ENTER, a command, is
    // then passed over, but 1 and 2 are plain characters and still reach the input.
    engine.ExecuteKeyMacro(0, QStringLiteral("[VOID][ENTER]12"), true);
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_TRUE(host.boxes[0].Text.startsWith(QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (102)\r\n")));
    EXPECT_FALSE(host.sent(RetailRequest::Enter)) << "ENTER was skipped";
    EXPECT_EQ(host.typed, QStringLiteral("12"));
    EXPECT_EQ(engine.TypedKeys(), QStringLiteral("12"));

    host.clear();
    QStringList looked;
    // Notes each code looked up and leaves the item record untouched. The list is the evidence
    // that ENTER really tried to sell something.
    host.OnFindItem = [&looked](const QString &code, qint32, TItemRec &) {
        looked << code;
        return 0;
    };
    // The input still holds the 12 typed by the aborted macro, because clearing the host doesn't
    // touch it. ENTER in a new macro therefore looks up 12.
    engine.ExecuteKeyMacro(0, QStringLiteral("[ENTER]"), true);
    EXPECT_EQ(looked.value(0), QStringLiteral("12")) << "the abort flag ends with its text: ENTER sells the input";
}

TEST_F(RetailDispatch, CommandNamesAreTrimmedAndUpperCased)
{
    engine.SetState(RetailState::Closed);
    host.clear();
    // The single refusal box proves the name was recognised: an unknown name would run CANCEL,
    // which shows no box, as the second half of the test checks.
    engine.ExecuteKeyMacro(0, QStringLiteral("[ discount ]"), true);
    ASSERT_EQ(host.boxes.size(), 1) << "DISCOUNT is gated in state 1";
    EXPECT_TRUE(host.boxes[0].Text.startsWith(QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (101)\r\n")));

    host.clear();
    engine.ExecuteKeyMacro(0, QStringLiteral("[NOSUCHCOMMAND]"), true);
    EXPECT_TRUE(host.boxes.isEmpty());
    EXPECT_TRUE(host.sent(RetailRequest::Cancel)) << "an unknown name runs CANCEL";
}

TEST_F(RetailDispatch, SpacedHelpTableNamesRunTheirCommands)
{
    engine.SetState(RetailState::Closed);
    // Trimming takes care of the ends of a name, but these have a space inside or are alternative
    // spellings. All five are refused in the closed till, so a name that fell through to CANCEL
    // would show up as a missing box.
    const char *spaced[] = {"[ITEM CODE]", "[VOID RECEIPT]", "[CLOSE RECEIPT]", "[SEARCH ORDER]", "[OPEN]"};
    for (const char *name : spaced) {
        host.clear();
        engine.ExecuteKeyMacro(0, QString::fromUtf8(name), true);
        ASSERT_EQ(host.boxes.size(), 1) << name << " is gated like its command, not taken as CANCEL";
        EXPECT_TRUE(host.boxes[0].Text.startsWith(QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (101)\r\n")));
    }
    host.clear();
    // This command isn't gated in the closed till, so its own request serves as the proof instead
    // of a refusal.
    engine.ExecuteKeyMacro(0, QStringLiteral("[PHONE CALL]"), true);
    EXPECT_TRUE(host.sent(RetailRequest::PhoneCall));
}

TEST_F(RetailDispatch, KeyTableEntries)
{
    host.logIn(1);
    // Three kinds of key entry: -1 makes a key dead, a character code types that character (49 is
    // the digit 1), and a macro is run as text. The input isn't cleared between the presses, so
    // the expected text grows from 1 to 12 to 12A.
    engine.SetupSettings().KeyTable[112].Command = -1;
    engine.SetupSettings().KeyTable[113].Command = 49;
    engine.SetupSettings().KeyTable[114].HasMacro = true;
    engine.SetupSettings().KeyTable[114].Macro = QStringLiteral("1+1");
    host.clear();
    engine.ExecuteKeyMacro(112, QString(), true);
    EXPECT_TRUE(host.requests.isEmpty()) << "a dead key does nothing at all";
    engine.ExecuteKeyMacro(113, QString(), true);
    EXPECT_EQ(host.typed, QStringLiteral("1"));
    // The macro 1+1 is calculated, not typed as it stands: its result 2 is appended to the 1
    // already in the input, giving 12.
    engine.ExecuteKeyMacro(114, QString(), true);
    EXPECT_EQ(KeyCodesToText(engine.TypedKeys()), QStringLiteral("12"));
    // Key 65 isn't given an entry here and types the character with that code, A.
    engine.ExecuteKeyMacro(65, QString(), true);
    EXPECT_EQ(KeyCodesToText(engine.TypedKeys()), QStringLiteral("12A"));
    EXPECT_EQ(host.display2, QStringLiteral("12A"));

    engine.SetInputText(QString());
    // With a pending input planted and the typed input emptied, the same macro leaves 2.00 instead
    // of 2, and the planted 5 isn't part of the text.
    TRetailTestAccess::PlantPendingInput(engine, QStringLiteral("5"));
    engine.ExecuteKeyMacro(114, QString(), true);
    EXPECT_EQ(KeyCodesToText(engine.TypedKeys()), QStringLiteral("2.00"));
}

// Shift holds for the one key typed right after it: what comes between (an
// Enter, a command, a dialog that took keys of its own and closed) ends it, so a
// capital typed in a dialog never turns the till's next digit into a symbol.
TEST_F(RetailDispatch, ShiftHoldsOnlyForTheKeyTypedRightAfterIt)
{
    // One thing that may happen between pressing Shift and the next key, with the character the
    // digit key 1 must then give: an exclamation mark if Shift still holds, otherwise 1.
    struct Between
    {
        const char *name;
        std::function<void(T_Retail &)> run;
        const char *typed; // what the next key 1 types
    };
    // The dialog case creates an overlay as a local object, so it opens and closes within the one
    // call.
    const Between cases[] = {
        {"nothing", [](T_Retail &) {}, "!"},
        {"Enter", [](T_Retail &e) { e.ExecuteKeyMacro(RetailKey::Enter, QString(), true); }, "1"},
        {"a command", [](T_Retail &e) { e.ExecuteKeyMacro(0, QStringLiteral("[CANCEL]"), true); }, "1"},
        {"a dialog opened and closed", [](T_Retail &e) { TRetailHostOverlay dialog(&e); }, "1"},
    };
    for (const Between &c : cases) {
        host.logIn(1);
        engine.SetInputText(QString());
        host.clear();
        engine.ExecuteKeyMacro(RetailKey::Shift, QString(), true);
        c.run(engine);
        // Empties whatever the step in between left in the input, so the comparison sees the one
        // key typed afterwards.
        engine.SetInputText(QString());
        engine.ExecuteKeyMacro(int('1'), QString(), true);
        EXPECT_EQ(KeyCodesToText(engine.TypedKeys()), QString::fromUtf8(c.typed)) << c.name;
    }
}

TEST_F(RetailDispatch, MacroWithIfPressesEnterOnlyInTheSalesState)
{
    // The condition picks ENTER when the state number is 3, the Sales state, and an empty text
    // otherwise. The free till is state 2, so the first run just types ABC and looks nothing up.
    const QString macro = QStringLiteral("abc#IF(%STATUS=3,'[ENTER]','')");
    QStringList looked;
    host.OnFindItem = [&looked](const QString &code, qint32, TItemRec &) {
        looked << code;
        return 0;
    };
    host.logIn(1);
    host.clear();
    engine.ExecuteKeyMacro(0, macro, true);
    EXPECT_EQ(host.typed, QStringLiteral("ABC"));
    EXPECT_TRUE(looked.isEmpty());

    engine.SetState(RetailState::Sales);
    // The first run's ABC is still in the input; without this the second run would append to it
    // and ENTER would look up ABCABC.
    engine.SetInputText(QString());
    host.clear();
    engine.ExecuteKeyMacro(0, macro, true);
    EXPECT_EQ(host.typed, QStringLiteral("ABC"));
    EXPECT_EQ(looked, QStringList{QStringLiteral("ABC")}) << "ENTER sells the typed input";
}

TEST_F(RetailDispatch, InputWhileAMacroRunsIsRefused)
{
    host.logIn(1);
    // This handler keeps the record itself, adding the requests and boxes that the checks below
    // read. On Connect it also starts a second macro while the CONNECT macro is still running,
    // which is the situation under test.
    host.OnCommand = [this](const QString &text, RetailRequest code, const TRetailRequestLine *) {
        host.requests.append({code, text});
        if (code == RetailRequest::ShowMessageBox)
            host.boxes.append(engine.DisplayMessage());
        if (code == RetailRequest::Connect)
            engine.ExecuteKeyMacro(0, QStringLiteral("[ENTER]"), true);
        return 0;
    };
    engine.ExecuteKeyMacro(0, QStringLiteral("[CONNECT]"), true);
    ASSERT_EQ(host.boxes.size(), 1);
    // The refusal of nested input has its own number, 1009, not one made from the state.
    EXPECT_EQ(host.boxes[0].Text, QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (1009)"));
    EXPECT_FALSE(host.sent(RetailRequest::Enter));
    EXPECT_FALSE(TRetailTestAccess::RunningMacro(engine));
}

TEST_F(RetailDispatch, RightsOfOperatorsAndApprovers)
{
    // Groups 2, 3 and 6 (a group the handheld rights window added) are denied it.
    engine.SetupSettings().Rights.push_back({5, QStringLiteral("05"), QStringLiteral("Ακύρωση"), 1, {}, {2, 3, 6}, {}});
    // One combination of operator and approver. The approver's level counts only when an
    // authorizer is wired; level 0 is the supervisors' group and -1 stands for nobody.
    struct Case
    {
        qint32 operatorLevel;
        bool authorizerWired;
        qint32 approverLevel;
        bool expected;
    };
    const Case cases[] = {
        {1, false, 0, true},  // group 1 holds the right
        {2, false, 0, false}, // denied, nobody to approve
        {2, true, 1, true},   // approved by a group that holds it
        {2, true, 3, false},  // approver's group lacks it too
        {2, true, 0, true},   // an approver of the supervisors' group approves everything
        {2, true, 5, true},   // a group above 3 holds what its rows do not deny
        {2, true, 6, false},  // ... and lacks what they deny
        {2, true, -1, false},
        {0, false, 0, true},  // the supervisors' group needs no approval
        {-1, false, 0, false}, // no operator logged in: nothing of his own
        {5, false, 0, true},
        {6, false, 0, false},
        {6, true, 0, true},
        {-1, true, 1, true},  // ... unless someone who holds the right approves
    };
    for (const Case &c : cases) {
        host.logIn(c.operatorLevel);
        host.OnAuthorize = nullptr;
        // Starts at a value the approval never runs in, so a check that failed to ask would be
        // caught by the comparison with Authorize.
        RetailState stateWhileAsking = RetailState::Unknown;
        if (c.authorizerWired)
            host.OnAuthorize = [&c, &stateWhileAsking, this](qint32 &level) {
                stateWhileAsking = engine.State();
                // The handler reports success in every wired case and hands back the level, so the
                // engine must judge the level itself: with -1 or a denied group, a returned true
                // isn't enough.
                level = c.approverLevel;
                return true;
            };
        EXPECT_EQ(engine.CheckRight(5), c.expected) << c.operatorLevel << " " << c.approverLevel;
        // Groups 0 and 1 hold the right themselves, so nobody is asked for them and there is no
        // state to compare.
        if (c.authorizerWired && c.operatorLevel != 1 && c.operatorLevel != 0) {
            EXPECT_EQ(stateWhileAsking, RetailState::Authorize) << "the approval runs in the Authorize state";
        }
        EXPECT_EQ(engine.State(), RetailState::Free);
        EXPECT_TRUE(engine.CheckRight(99)) << "a function without a rights record is free";
    }
    // From here the same right is checked through the VOID command. The supervisor's authorizer
    // would refuse, so a needless question would show both in the flag and as a refusal box.
    host.logIn(0);
    bool asked = false;
    host.OnAuthorize = [&asked](qint32 &) {
        asked = true;
        return false;
    };
    engine.SetState(RetailState::Sales);
    host.clear();
    engine.ExecuteCommand(QStringLiteral("VOID"));
    EXPECT_FALSE(asked) << "a supervisor runs a restricted command without approval";
    // VOID may show other messages, so the test rules out just the box for a missing approval and
    // doesn't demand an empty list.
    for (const T_RMessage &box : std::as_const(host.boxes))
        EXPECT_NE(box.Line1, QStringLiteral("ΑΔΥΝΑΤΗ ΕΓΚΡΙΣΗ"));

    host.logIn(2);
    host.OnAuthorize = [](qint32 &level) {
        level = 0;
        return true;
    };
    engine.SetState(RetailState::Sales);
    host.clear();
    engine.ExecuteCommand(QStringLiteral("VOID"));
    for (const T_RMessage &box : std::as_const(host.boxes))
        EXPECT_NE(box.Line1, QStringLiteral("ΑΔΥΝΑΤΗ ΕΓΚΡΙΣΗ")) << "a supervisor approved it";

    // Without an authorizer there is nobody to ask, so group 2 gets exactly one box, the missing
    // approval.
    host.logIn(2);
    host.OnAuthorize = nullptr;
    engine.SetState(RetailState::Sales);
    host.clear();
    engine.ExecuteCommand(QStringLiteral("VOID"));
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes[0].Text, QStringLiteral("Δεν υπάρχει εγκρίση για αυτή την εντολή"));
    EXPECT_EQ(host.boxes[0].Line1, QStringLiteral("ΑΔΥΝΑΤΗ ΕΓΚΡΙΣΗ"));
}

// A special function chosen from the list takes its own right first, whatever
// the right of the command it plays (the drawer's has none); approved, the
// approval stands for a command it plays that carries the same right.
TEST_F(RetailDispatch, AChosenFunctionTakesItsOwnRightAndOneApproval)
{
    // Both functions deny group 2, the operator's group below. The drawer entry tests a right
    // found on the function alone, the X-Report entry a right shared by the function and its
    // command.
    engine.SetupSettings().Rights.push_back(
        {7, QStringLiteral("007"), QStringLiteral("X-Report"), 1, QStringLiteral("0"), {2}, QStringLiteral("[X-REPORT]")});
    engine.SetupSettings().Rights.push_back(
        {60, QStringLiteral("060"), QStringLiteral("Συρτάρι"), 2, QStringLiteral("0"), {2}, QStringLiteral("[DRAWER]")});
    host.logIn(2);
    host.OnConfirm = [](const T_RMessage &) { return true; };
    qint32 asked = 0;
    bool approve = false;
    // The host keeps working with these two variables: changing approve further down changes its
    // later answers, and asked goes up with each question.
    host.approveAs(0, approve, asked);
    host.clear();
    // The typed code picks the function, and FUNCTION runs it. With approval refused the drawer
    // must stay shut, although its command by itself carries no right.
    engine.ExecuteKeyMacro(0, QStringLiteral("060[FUNCTION]"), true);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(host.sent(RetailRequest::OpenDrawer));
    ASSERT_FALSE(host.boxes.isEmpty());
    EXPECT_EQ(host.boxes.last().Line1, QStringLiteral("ΑΔΥΝΑΤΗ ΕΓΚΡΙΣΗ"));

    approve = true;
    host.clear();
    engine.ExecuteKeyMacro(0, QStringLiteral("007[FUNCTION]"), true);
    // The count runs on from the refused drawer: one question there plus one here makes 2. Asking
    // again for the command the function plays would make it 3.
    EXPECT_EQ(asked, 2) << "one approval for the function and the command it plays";
    EXPECT_TRUE(host.sent(RetailRequest::XReport));
    // The approval is the function's: the same command typed again asks again.
    engine.SetState(RetailState::Free);
    engine.ExecuteKeyMacro(0, QStringLiteral("[X-REPORT]"), true);
    EXPECT_EQ(asked, 3);
}

TEST_F(RetailDispatch, CloseAsksAndClosesTheWindowOnYes)
{
    engine.SetState(RetailState::Closed);
    bool answer = false;
    T_RMessage asked;
    // Stands in for the operator's reply. It reads answer at the time of the call, so the same
    // handler says no to the first CLOSE and yes to the second, and it checks that the question
    // runs in a pushed state.
    host.OnConfirm = [&](const T_RMessage &message) {
        asked = message;
        EXPECT_EQ(engine.State(), RetailState::External);
        return answer;
    };
    engine.ExecuteKeyMacro(0, QStringLiteral("[CLOSE]"), true);
    EXPECT_EQ(asked.Text, QStringLiteral("Τερματισμός λειτουργίας;"));
    EXPECT_EQ(asked.Line2, QStringLiteral("ΛΕΙΤΟΥΡΓΙΑΣ;"));
    EXPECT_FALSE(host.sent(RetailRequest::CloseWindow));
    answer = true;
    engine.ExecuteKeyMacro(0, QStringLiteral("[CLOSE]"), true);
    EXPECT_TRUE(host.sent(RetailRequest::CloseWindow));
    EXPECT_EQ(engine.State(), RetailState::Closed);
}

TEST_F(RetailDispatch, FindVatSlotMapsEveryLettering)
{
    // The letters fill slots 1 to 8, so Γ, the third, lands in slot 3. Slot 0 is left as it is.
    const char16_t letters[] = u"ΑΒΓΔΕΖΗΘ";
    for (int i = 1; i <= 8; ++i)
        engine.SetupSettings().VatTable[std::size_t(i)].Letter = QChar(letters[i - 1]);
    struct Case
    {
        QString text;
        bool found;
        qint32 slot;
    };
    // Slot 3 can be named by the Greek letter, the Latin letter at the same place in the alphabet
    // or the digit, in either case. A single null character finds slot 0, whereas an empty text, Z
    // and 9 find nothing.
    const Case cases[] = {
        {QStringLiteral("Γ"), true, 3}, {QStringLiteral("c"), true, 3}, {QStringLiteral("C"), true, 3},
        {QStringLiteral("3"), true, 3}, {QStringLiteral("γ"), true, 3}, {QString(QChar(0)), true, 0},
        {QString(), false, 0},          {QStringLiteral("Z"), false, 0}, {QStringLiteral("9"), false, 0},
    };
    for (const Case &c : cases) {
        // Starts at -1 so the expected 0 of a failed search proves that the slot is written even
        // when nothing is found.
        qint32 slot = -1;
        EXPECT_EQ(engine.FindVatSlot(c.text, slot), c.found) << c.text.toStdString();
        EXPECT_EQ(slot, c.slot) << c.text.toStdString();
    }
}

} // namespace

namespace {

TEST_F(RetailDispatch, StateStackRestoresStateInputAndRunningFlag)
{
    host.logIn(1);
    engine.SetState(RetailState::Sales);
    // A handler pushes and pops a state while its command runs.
    bool handled = false;
    // Acts once, on the request the LEFT command sends; other requests, and later ones of the same
    // kind, get their answer from the host's table, or 0. Working inside the handler is what makes
    // the running flag true before the push.
    host.answer = [&](RetailRequest code, const QString &) -> qint32 {
        if (code != RetailRequest::Left || handled)
            return host.answers.value(code, 0);
        handled = true;
        EXPECT_TRUE(TRetailTestAccess::RunningMacro(engine));
        // Mode and input are given recognisable values before the push, because these are what the
        // pop has to bring back along with the state and the running flag.
        engine.SetInputMode(4);
        engine.SetInputText(TextToKeyCodes(QStringLiteral("12")));
        // A pushed state starts with empty input and no macro running, so a procedure can take
        // keys of its own in the middle of a command.
        engine.PushState(RetailState::Function);
        EXPECT_EQ(engine.State(), RetailState::Function);
        EXPECT_FALSE(TRetailTestAccess::RunningMacro(engine));
        EXPECT_TRUE(engine.TypedKeys().isEmpty());
        engine.PopState();
        EXPECT_EQ(engine.State(), RetailState::Sales);
        EXPECT_EQ(engine.CurrentInputMode(), 4);
        EXPECT_EQ(KeyCodesToText(engine.TypedKeys()), QStringLiteral("12"));
        EXPECT_TRUE(TRetailTestAccess::RunningMacro(engine));
        return 0;
    };
    engine.ExecuteKeyMacro(0, QStringLiteral("[LEFT]"), true);
    host.answer = nullptr;
    // The checks inside the handler count for nothing if it was never called, so the test stops
    // here in that case.
    ASSERT_TRUE(handled);
    EXPECT_FALSE(TRetailTestAccess::RunningMacro(engine));

    // Even turns push External and odd ones Authorize. Turns 0 to 9 fill the ten places and end on
    // Authorize; turn 10 would put External on top, so the state shows as well as the count that
    // it was dropped.
    for (int i = 0; i < 11; ++i)
        engine.PushState(i % 2 == 0 ? RetailState::External : RetailState::Authorize);
    EXPECT_EQ(engine.PushedStates(), 10) << "an eleventh push is ignored";
    EXPECT_EQ(engine.State(), RetailState::Authorize);
    engine.ExecuteCommand(QStringLiteral("CANCEL"));
    EXPECT_EQ(engine.PushedStates(), 0) << "CANCEL in a pushed procedure pops every state";
    EXPECT_EQ(engine.State(), RetailState::Sales);
}

TEST_F(RetailDispatch, MessageInSalesStateComesBackToIt)
{
    host.logIn(1);
    engine.SetState(RetailState::Sales);
    T_RMessage message;
    SetMessage(QStringLiteral("κείμενο"), QStringLiteral("ΓΡΑΜΜΗ"), QString(), 1, message);
    // The message is shown by a handler while its command runs.
    QList<RetailRequest> codes;
    bool handled = false;
    host.answer = [&](RetailRequest code, const QString &) -> qint32 {
        if (code != RetailRequest::Left || handled)
            return host.answers.value(code, 0);
        handled = true;
        // Cleared inside the handler, and the codes copied right after the message, so the order
        // checked below covers the message's own requests and not those of LEFT.
        host.clear();
        engine.ShowMessage(message);
        EXPECT_EQ(engine.State(), RetailState::Sales);
        EXPECT_TRUE(TRetailTestAccess::RunningMacro(engine));
        codes = host.codes();
        return 0;
    };
    engine.ExecuteKeyMacro(0, QStringLiteral("[LEFT]"), true);
    host.answer = nullptr;
    ASSERT_TRUE(handled);
    EXPECT_EQ(host.boxes.value(0).Text, QStringLiteral("κείμενο"));
    EXPECT_LT(codes.indexOf(RetailRequest::Beep), codes.indexOf(RetailRequest::ShowMessageBox)) << "the beep comes before the box";
}

TEST_F(RetailDispatch, PasswordEchoIsMasked)
{
    host.logIn(1);
    engine.PushState(RetailState::GetUser);
    engine.SetInputMode(11);
    // Three typed characters must give three asterisks, both on the display and in the echo text.
    engine.ExecuteKeyMacro(0, QStringLiteral("ab1"), true);
    EXPECT_EQ(host.display2, QStringLiteral("***"));
    EXPECT_EQ(TRetailTestAccess::InputEchoText(engine), QStringLiteral("***"));
}

TEST_F(RetailDispatch, DisplayTexts)
{
    // Texts are centred in place to 30 characters, and an odd filler goes to the right. This one
    // has 7 characters, leaving 23 to fill: 11 before and 12 after. Without the spaces it has 5,
    // leaving 25: 12 and 13.
    QString text = QStringLiteral(" ΛΙΣΤΑ ");
    engine.CenterText(text, u'*');
    EXPECT_EQ(text, QString(11, u'*') + QStringLiteral(" ΛΙΣΤΑ ") + QString(12, u'*'));
    QString word = QStringLiteral("ΛΙΣΤΑ");
    engine.CenterText(word, u'*');
    EXPECT_EQ(word, QString(12, u'*') + QStringLiteral("ΛΙΣΤΑ") + QString(13, u'*'));

    TSaleLine line;
    line.rec.Committed = 1;
    line.rec.Description.setText(QStringLiteral("ΓΑΛΑ"));
    line.rec.Quantity = 2;
    line.rec.Price = 1.5;
    line.rec.Value = 3.0;
    engine.ShowSaleLine(line);
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("  2 x   1,50=   3,00"));
    EXPECT_EQ(engine.DisplayMessage().Line2.size(), 20);
    // A fractional quantity is shown with three decimals and takes two columns from the price, so
    // the equals sign stays in column 13 and the line still fits the display's 20 characters.
    line.rec.Quantity = 0.5;
    line.rec.Value = 0.75;
    engine.ShowSaleLine(line);
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral(" 0,500x 1,50=   0,75"));

    // The change is the amount paid less the total: 20 - 12.5 = 7.50.
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.Total = 12.5; });
    engine.Receipt.SetPaid(20, TestReceiptKey());
    engine.ShowChange();
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΕΙΣΠΡΑΞΗ    :  20,00"));
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("ΡΕΣΤΑ       :   7,50"));
    EXPECT_TRUE(host.sent(RetailRequest::TotalsChanged));
}

TEST_F(RetailDispatch, BannerOfTheDrawerCommand)
{
    host.logIn(1);
    engine.SetupSettings().PosNo = 12;
    QStringList printed;
    // Copies the text of the lines while the call lasts and reports the printing as done.
    host.OnPrintLines = [&](const TStrList &lines) {
        for (qint32 i = 0; i < lines.Count(); ++i)
            printed.append(lines.Get(i));
        return true;
    };
    engine.ExecuteKeyMacro(0, QStringLiteral("[DRAWER]"), true);
    EXPECT_TRUE(host.sent(RetailRequest::OpenDrawer));
    ASSERT_EQ(printed.size(), 4);
    EXPECT_TRUE(printed[0].contains(QStringLiteral(" ΑΝΟΙΓΜΑ ΣΥΡΤΑΡΙΟΥ ")));
    EXPECT_EQ(printed[0].size(), 30);
    EXPECT_EQ(printed[1], QStringLiteral("ΜΑΡΙΑ"));
    // The operator number is padded with zeros to four digits and the till number with spaces to
    // six.
    EXPECT_EQ(printed[2], QStringLiteral("ΧΕΙΡΙΣΤΗΣ:0003   POS:    12"));
    printed.clear();
    // With this option set, the same command hands no banner lines to the printer. The list was
    // emptied first, so it can't be showing the earlier banner.
    engine.SetupSettings().BannerOptions = 4;
    engine.ExecuteKeyMacro(0, QStringLiteral("[DRAWER]"), true);
    EXPECT_TRUE(printed.isEmpty());
}

} // namespace

namespace {

// Needs no fixture, since it works on the process-wide engine. It expects none at the start and
// frees its own at the end, leaving the process as it found it; the reference must not be used
// after that.
TEST(RetailEngineGlobal, OneEnginePerProcess)
{
    EXPECT_EQ(RetailEngine(), nullptr);
    T_Retail &first = CreateRetailEngine();
    EXPECT_EQ(&CreateRetailEngine(), &first) << "a second activation keeps the engine";
    EXPECT_EQ(RetailEngine(), &first);
    FreeRetailEngine();
    EXPECT_EQ(RetailEngine(), nullptr);
}

TEST_F(RetailDispatch, CommandsWithTheirOwnStepsInTheDispatcher)
{
    host.logIn(1);
    engine.SetState(RetailState::Change);
    host.clear();
    engine.ExecuteKeyMacro(0, QStringLiteral("[BEEP]"), true);
    EXPECT_EQ(engine.State(), RetailState::Free) << "a command leaves the change display";
    EXPECT_TRUE(host.sent(RetailRequest::ClearReceiptViews)) << "and the receipt is reset";

    // An amount followed by CASH is refused in the free till, with the bare number and no
    // explanation. The second CASH is given no new amount and passes without a box.
    engine.SetInputText(TextToKeyCodes(QStringLiteral("5")));
    host.clear();
    engine.ExecuteCommand(QStringLiteral("CASH"));
    ASSERT_EQ(host.boxes.size(), 1) << "cash with an amount in the free till";
    EXPECT_EQ(host.boxes[0].Text, QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (102)"));
    host.clear();
    engine.ExecuteCommand(QStringLiteral("CASH"));
    EXPECT_TRUE(host.boxes.isEmpty());

    engine.SetState(RetailState::Sales);
    host.clear();
    engine.ExecuteCommand(QStringLiteral("PRESENT"));
    // PRESENT uses up the input it sets, so the 100 can be seen only in the recorded request, not
    // in the typed keys afterwards.
    EXPECT_TRUE(host.requests.contains(std::pair<RetailRequest, QString>(RetailRequest::InputChanged, QStringLiteral("100"))));
    EXPECT_TRUE(engine.TypedKeys().isEmpty());

    // The window's answer to the AddOns request decides: 0 leaves the till in Sales with no
    // selection open, 1 moves it to the AddOns state, which CANCEL then leaves again.
    host.answers[RetailRequest::AddOns] = 0;
    engine.ExecuteCommand(QStringLiteral("ADDON"));
    EXPECT_EQ(engine.State(), RetailState::Sales) << "no add-ons from the window: cancelled";
    EXPECT_FALSE(TRetailTestAccess::SelectingAddOns(engine));
    host.answers[RetailRequest::AddOns] = 1;
    engine.ExecuteCommand(QStringLiteral("ADDON"));
    EXPECT_EQ(engine.State(), RetailState::AddOns);
    EXPECT_TRUE(TRetailTestAccess::SelectingAddOns(engine));
    EXPECT_EQ(host.display1, QStringLiteral("ΠΡΟΣΘΕΤΑ/ΠΑΡΑΛΛΑΓΕΣ"));
    engine.ExecuteCommand(QStringLiteral("CANCEL"));
    EXPECT_EQ(engine.State(), RetailState::Sales);
    EXPECT_FALSE(TRetailTestAccess::SelectingAddOns(engine));
}

} // namespace

namespace {

TEST_F(RetailDispatch, DataGoesToTheWindowOnlyOutsideTheInputProcedures)
{
    engine.SetState(RetailState::Closed);
    host.clear();
    engine.ExecuteCommand(QStringLiteral("DATA"));
    EXPECT_TRUE(host.sent(RetailRequest::Enter)) << "no input in the closed till: the window gets it";
    engine.SetInputText(TextToKeyCodes(QStringLiteral("7")));
    host.clear();
    engine.ExecuteCommand(QStringLiteral("DATA"));
    EXPECT_FALSE(host.sent(RetailRequest::Enter)) << "the operator's code belongs to the log-in";
    host.logIn(1);
    engine.PushState(RetailState::VerifyPrice);
    host.clear();
    engine.ExecuteCommand(QStringLiteral("DATA"));
    EXPECT_FALSE(host.sent(RetailRequest::Enter));
    // Popped before the new input is set, because a pop puts back the input saved by the push and
    // would overwrite the 3.
    engine.PopState();
    engine.SetInputText(TextToKeyCodes(QStringLiteral("3")));
    host.clear();
    engine.ExecuteCommand(QStringLiteral("DATA"));
    // The Enter request carries the input as key codes, not as plain text, and the input is empty
    // once it has been handed over.
    EXPECT_TRUE(host.requests.contains(std::pair<RetailRequest, QString>(RetailRequest::Enter, TextToKeyCodes(QStringLiteral("3")))));
    EXPECT_TRUE(engine.TypedKeys().isEmpty());
}

} // namespace

// A payment asked of the card terminal or the cash machine: each answer it can
// give (approved; declined; none, having charged nothing; too late, having
// charged) and a stop of the till at each step around it (before the payment is
// journaled as asked, after it, after the answer, after the answer is journaled,
// or none), in the three device modes, with a card terminal that tells its
// transactions by their reference, one that does not, and the cash machine.
// Every case is generated and held against a model of what must hold: the money
// was taken exactly when the terminal or machine took it; the one receipt stored
// and printed counts it as paid exactly then, so nothing taken is ever asked for
// again and nothing not taken is ever counted; and the cashier is asked, once,
// exactly when neither the journal nor the terminal knows the answer.
// Each case runs in a child process in which the till lives twice: the life that
// asks for the money, killed at the chosen step, then a start on what it left.

#include "diskfault.h"
#include "tillharness.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

using S = RetailState;
using tillsim::TerminalAnswer;

enum class Taker {
    TellingTerminal, // a card terminal that tells a transaction by its reference
    SilentTerminal,  // a card terminal that does not
    CashMachine,
};

enum class Stop {
    None,
    BeforeAsked,         // before the payment is journaled as asked
    Asked,               // after it, before the terminal or machine decides
    Answered,            // after it decided, before the till hears
    AnswerJournaled,     // after the answer reached the journal
};

struct AnswerCase
{
    TerminalAnswer answer;
    Stop stop;
    ReceiptFiscalMode mode;
    Taker taker;
};

std::string CaseName(const AnswerCase &c)
{
    static const char *const answers[] = {"Approve", "Decline", "NoAnswer", "TimeOut"};
    static const char *const stops[] = {"NoStop", "StopBeforeAsked", "StopAsked", "StopAnswered",
                                        "StopAnswerJournaled"};
    static const char *const modes[] = {"LineByLine", "AtClosing", "PaymentsAtClosing", "NoDevice"};
    static const char *const takers[] = {"TellingTerminal", "SilentTerminal", "CashMachine"};
    return std::string(answers[int(c.answer)]) + '_' + stops[int(c.stop)] + '_' + modes[int(c.mode)] + '_'
        + takers[int(c.taker)];
}

void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << CaseName(c);
}

std::vector<AnswerCase> AllCases()
{
    std::vector<AnswerCase> cases;
    for (const Taker taker : {Taker::TellingTerminal, Taker::SilentTerminal, Taker::CashMachine}) {
        for (const ReceiptFiscalMode mode :
             {ReceiptFiscalMode::Immediate, ReceiptFiscalMode::AtClosing, ReceiptFiscalMode::PaymentsAtClosing}) {
            for (const TerminalAnswer answer :
                 {TerminalAnswer::Approve, TerminalAnswer::Decline, TerminalAnswer::NoAnswer, TerminalAnswer::TimeOut}) {
                for (const Stop stop :
                     {Stop::None, Stop::BeforeAsked, Stop::Asked, Stop::Answered, Stop::AnswerJournaled})
                    cases.push_back({answer, stop, mode, taker});
            }
        }
    }
    return cases;
}

// What must hold. The money is taken when the terminal or machine charges it
// (approving, or answering too late) before the till stops; the answer is
// unknown to the till when it stopped between asking and hearing, or when no
// answer came; the terminal tells by the reference unless it is silent (or, not
// answering at all, dead); the cashier is asked when nobody else knows.
struct Expected
{
    bool taken;
    bool cashierAsked;
};

Expected Model(const AnswerCase &c)
{
    const bool asked = c.stop != Stop::BeforeAsked;
    const bool decided = c.stop != Stop::BeforeAsked && c.stop != Stop::Asked;
    const bool charges = c.answer == TerminalAnswer::Approve || c.answer == TerminalAnswer::TimeOut;
    const bool silentAnswer = c.answer == TerminalAnswer::NoAnswer || c.answer == TerminalAnswer::TimeOut;
    const bool unknown = asked && (c.stop == Stop::Asked || c.stop == Stop::Answered || silentAnswer);
    const bool terminalTells = c.taker == Taker::TellingTerminal && c.answer != TerminalAnswer::NoAnswer;
    return {decided && charges, unknown && !terminalTells};
}

QString Rows(const QString &path)
{
    QStringList rows;
    for (const auto &row : tillsim::ChargeRows(path))
        rows << QString::number(row.first, 'f', 2);
    return rows.join(u',');
}

class RetailAskedPayment : public ::testing::TestWithParam<AnswerCase>
{
protected:
    // One life of the till on the folder's files: the cashier answers the
    // question whether the money was taken from the terminal's slip or the
    // machine's count, and every such question is written down.
    struct Life
    {
        Life(const QString &dir, const AnswerCase &c)
            : till(dir, c.mode)
            , dir(dir)
            , takenFile(dir + (c.taker == Taker::CashMachine ? QStringLiteral("/cash.txt") : QStringLiteral("/terminal.txt")))
        {
            tillsim::TerminalAnswers() = c.answer;
            tillsim::TerminalTells() = c.taker == Taker::TellingTerminal && c.answer != TerminalAnswer::NoAnswer;
            till.host.OnConfirm = [this](const T_RMessage &question) {
                if (question.Line1 != QStringLiteral("ΕΓΙΝΕ Η ΠΛΗΡΩΜΗ;"))
                    return false;
                QFile asked(this->dir + QStringLiteral("/asked.txt"));
                if (!asked.open(QIODevice::Append) || asked.write("?\n") < 0)
                    ::_exit(4);
                asked.close();
                return !tillsim::ChargeRows(takenFile).isEmpty();
            };
        }

        // Pays what is left with the card that needs no terminal; the receipt ends.
        void PayTheRest()
        {
            const S state = till.engine.State();
            if (state != S::Subtotal && state != S::Payment)
                return;
            const TReceiptRec &receipt = till.engine.Receipt.Header();
            till.engine.PlayMacro(tillsim::CashAmount(receipt.Total - receipt.Paid) + QStringLiteral("[PAYMENT2]"));
        }

        tillsim::TillOnFiles till;
        QString dir;
        QString takenFile;
    };

    // The first life: two lines, the subtotal and 1,00 asked of the terminal or
    // machine, stopped as the case says; then the rest and the receipt's end.
    static void FirstLife(const QString &dir, const AnswerCase &c)
    {
        Life life(dir, c);
        T_Retail &engine = life.till.engine;
        if (!engine.Start())
            ::_exit(5);
        life.till.LogIn();
        for (int i = 0; i < tillsim::ScriptLines(0).size(); ++i)
            engine.PlayMacro(tillsim::ItemCode(i) + QStringLiteral("[ENTER]"));
        engine.PlayMacro(QStringLiteral("[SUBTOTAL]"));
        if (engine.State() != S::Subtotal)
            ::_exit(6);
        bool asked = false;
        const auto stopAt = [&c](Stop stop) {
            if (c.stop == stop)
                ::raise(SIGKILL);
        };
        const bool card = c.taker != Taker::CashMachine;
        tillsim::OnRequest() = [&](RetailRequest code) {
            if (code == RetailRequest::TakeCardReference)
                stopAt(Stop::BeforeAsked);
            else if (code == RetailRequest::CardPayment)
                stopAt(Stop::Asked);
            else if (asked && (code == RetailRequest::MayCommitPayment || code == RetailRequest::LeavingPayment))
                stopAt(Stop::AnswerJournaled);
        };
        tillsim::OnCharge() = [&] { stopAt(Stop::Answered); };
        if (card) {
            PeripheralRegistry().EftDialog = [dialog = PeripheralRegistry().EftDialog, &asked](const TEftTransaction &t) {
                asked = true;
                return dialog(t);
            };
        } else {
            life.till.host.OnCashMachinePay = [&](double amount) {
                stopAt(Stop::Asked);
                asked = true;
                if (c.answer == TerminalAnswer::Approve || c.answer == TerminalAnswer::TimeOut) {
                    QFile file(life.takenFile);
                    if (!file.open(QIODevice::Append) || file.write(QByteArray::number(amount, 'f', 2) + '\n') < 0)
                        ::_exit(4);
                }
                stopAt(Stop::Answered);
                return c.answer == TerminalAnswer::Approve;
            };
            life.till.host.OnCashMachineAnswered = [&c] {
                return c.answer != TerminalAnswer::NoAnswer && c.answer != TerminalAnswer::TimeOut;
            };
            stopAt(Stop::BeforeAsked);
        }
        engine.PlayMacro(card ? QStringLiteral("1,00[PAYMENT3]") : QStringLiteral("1,00[CASH]"));
        tillsim::OnRequest() = nullptr;
        life.PayTheRest();
        ::_exit(engine.State() == S::Change ? 0 : 7);
    }

    // The next start on what the first life left: whatever it recovers, the
    // cashier takes what is left with the card that needs no terminal.
    static void SecondLife(const QString &dir, const AnswerCase &c)
    {
        Life life(dir, c);
        if (!life.till.engine.Start())
            ::_exit(5);
        life.PayTheRest();
        const S state = life.till.engine.State();
        ::_exit(state == S::Change || state == S::Closed ? 0 : 7);
    }

};

TEST_P(RetailAskedPayment, TakenExactlyWhenTakenAndAskedOnlyWhenNobodyKnows)
{
    const AnswerCase c = GetParam();
    const Expected expected = Model(c);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const int first = tillsim::InChild([&] { FirstLife(dir.path(), c); });
    if (c.stop == Stop::None)
        ASSERT_TRUE(WIFEXITED(first) && WEXITSTATUS(first) == 0) << "the receipt ends in the life that asked";
    else
        ASSERT_TRUE(WIFSIGNALED(first) && WTERMSIG(first) == SIGKILL) << "the till stops where the case says";
    const int second = tillsim::InChild([&] { SecondLife(dir.path(), c); });
    ASSERT_TRUE(WIFEXITED(second) && WEXITSTATUS(second) == 0) << "the receipt ends after the next start";

    const QString takenFile = dir.filePath(c.taker == Taker::CashMachine ? QStringLiteral("cash.txt")
                                                                         : QStringLiteral("terminal.txt"));
    EXPECT_EQ(Rows(takenFile), expected.taken ? QStringLiteral("1.00") : QString()) << "what the money taker took";
    const QList<double> paid = expected.taken ? QList<double>{1.00, 2.30} : QList<double>{3.30};
    tillsim::ReceiptFile store{dir.filePath(QStringLiteral("store.txt"))};
    store.Load();
    ASSERT_EQ(store.done.size(), 1) << "stored once";
    EXPECT_EQ(store.done[0].lines, tillsim::ScriptLines(0));
    EXPECT_EQ(store.done[0].payments, paid) << "counted as paid exactly when taken";
    tillsim::ReceiptFile device{dir.filePath(QStringLiteral("device.txt"))};
    device.Load();
    const QList<tillsim::PrintedReceipt> printed = tillsim::PrintedReceipts(device.path);
    EXPECT_FALSE(device.open);
    ASSERT_EQ(printed.size(), 1) << "printed once";
    EXPECT_EQ(printed[0].payments, paid);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("tmprec.dat"))));
    QFile asked(dir.filePath(QStringLiteral("asked.txt")));
    const int questions = asked.open(QIODevice::ReadOnly) ? int(asked.readAll().count('\n')) : 0;
    EXPECT_EQ(questions, expected.cashierAsked ? 1 : 0) << "the cashier asked whether the money was taken";
}

INSTANTIATE_TEST_SUITE_P(Generated, RetailAskedPayment, ::testing::ValuesIn(AllCases()),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return CaseName(info.param); });

} // namespace

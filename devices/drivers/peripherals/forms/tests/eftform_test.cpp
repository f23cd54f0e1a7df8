/*
 * Runs the card payment dialog against a loopback terminal and checks the request sent, the
 * outputs filled and the way the dialog ends. Showing the dialog starts the exchange, so the
 * fields are set first and an event loop then waits for the finished signal. The cases cover
 * approval, refusal, an unknown outcome, other provider types and the display-only mode. The last
 * two tests go through the global registry and station hooks that RegisterPeripheralForms fills,
 * and clear the ones they used at the end.
 */
#include "../../tests/LoopbackCardTerminal.h"

#include <devices/drivers/peripherals/EDPSNSP.h>
#include <devices/drivers/peripherals/forms/EftFrm.h>
#include <devices/drivers/peripherals/forms/PeripheralForms.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/station/StationHooks.h>

#include <core/appfolder.h>

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Two adjacent raw strings that join into one JSON object; its fields come back in the outputs
// checked below.
const QByteArray ApprovedReply = R"({"rc":"00","tid":"T1234","ts":"20261214101500","receipt":"77",)"
                                 R"("rrno":"998877","signature":"sig","transactionId":"tx-1","cardNo":"4111****1111"})";

// Terminal is declared before Form, so the dialog is destroyed while the terminal still exists.
class EftFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.ProviderType = QStringLiteral("1");
        Form.Host = QStringLiteral("127.0.0.1");
        Form.Port = Terminal.Port();
        // Long enough for a local answer, and short enough that a lost one ends the exchange well
        // before the 20 s guard.
        Form.ReplyTimeoutSeconds = 2;
        Form.ReferenceNumber = QStringLiteral("000123");
        Form.Amount = 12.5;
        // With both holds at 0 a failed dialog closes without keeping its message up, which keeps
        // the tests quick.
        Form.FailureHoldMs = 0;
        Form.ErrorHoldMs = 0;
    }

    // Shows the dialog and waits until it has closed by itself.
    void RunUntilClosed()
    {
        // Two signals end the loop: the dialog finishing, or the guard after 20 s. If the guard
        // ended it, the dialog is still visible and the ASSERT fails; that leaves this helper, not
        // the calling test.
        QEventLoop loop;
        QObject::connect(&Form, &QDialog::finished, &loop, &QEventLoop::quit);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(20000);
        Form.show();
        loop.exec();
        ASSERT_FALSE(Form.isVisible());
    }

    QColor StatusColour() const { return Form.StatusLbl->palette().color(QPalette::WindowText); }

    LoopbackCardTerminal Terminal;
    TEftForm Form;
};

TEST_F(EftFormTest, ApprovedPaymentFillsTheOutputsAndCloses)
{
    Terminal.Script(ApprovedReply, LoopbackCardTerminal::Answer::Split);
    RunUntilClosed();
    EXPECT_TRUE(Form.Succeeded);
    EXPECT_EQ(Form.StatusLbl->text(), QStringLiteral("OK"));
    EXPECT_EQ(StatusColour(), QColor(0, 98, 187));
    // The same 12.5 is shown as "12.50" here and sent as 1250 cents in the request below.
    EXPECT_EQ(Form.ValueLbl->text(), QStringLiteral("12.50"));
    // The stars of the masked number in the reply come out as number signs.
    EXPECT_EQ(Form.CardNumber, QStringLiteral("4111####1111"));
    EXPECT_EQ(Form.TerminalReference, QStringLiteral("T1234/"));
    // Joined from ts, receipt and rrno of the reply, in that order, with slashes between them.
    EXPECT_EQ(Form.TransactionReference, QStringLiteral("20261214101500/77/998877"));
    EXPECT_EQ(Form.Signature, QStringLiteral("sig"));
    EXPECT_EQ(Form.TransactionId, QStringLiteral("tx-1"));
    ASSERT_EQ(Terminal.Requests.size(), 1);
    const QJsonObject request = QJsonDocument::fromJson(Terminal.Requests[0]).object();
    EXPECT_EQ(request.value(QStringLiteral("txnType")).toString(), QStringLiteral("1"));
    // The reference "000123" goes out without its leading zeros.
    EXPECT_EQ(request.value(QStringLiteral("ecrRefNo")).toString(), QStringLiteral("123"));
    EXPECT_EQ(request.value(QStringLiteral("amount")).toDouble(), 1250);
}

TEST_F(EftFormTest, FailuresShowTheirStatusInRed)
{
    // The status as the dialog shows it, and the answer in words it hands the till.
    const struct { QByteArray reply; QString reference; QString status; QString answer; } cases[] = {
        {R"({"rc":"C2"})", QStringLiteral("5"), QStringLiteral("[C2] CARD_DECLINED"),
         QStringLiteral("η κάρτα απορρίφθηκε [C2 CARD_DECLINED]")},
        {R"({"rc":"Q9"})", QStringLiteral("5"), QStringLiteral("[Q9] "),
         QStringLiteral("το τερματικό καρτών δεν έκανε τη συναλλαγή [Q9]")},
        {R"({"rc":"00"})", QStringLiteral("12a"), QStringLiteral("Σφάλμα στη σύνδεση με το POS"),
         QStringLiteral("Σφάλμα στη σύνδεση με το POS")},
    };
    for (const auto &c : cases) {
        // A new dialog for each case starts with empty outputs, while the shared terminal goes on
        // collecting requests.
        TEftForm form;
        form.ProviderType = QStringLiteral("1");
        form.Host = QStringLiteral("127.0.0.1");
        form.Port = Terminal.Port();
        form.ReplyTimeoutSeconds = 2;
        form.ReferenceNumber = c.reference;
        form.FailureHoldMs = 0;
        form.ErrorHoldMs = 0;
        Terminal.Script(c.reply);
        QEventLoop loop;
        QObject::connect(&form, &QDialog::finished, &loop, &QEventLoop::quit);
        form.show();
        loop.exec();
        EXPECT_FALSE(form.Succeeded) << qPrintable(c.status);
        EXPECT_FALSE(form.NoReply) << "the terminal's answer is known";
        EXPECT_EQ(form.StatusLbl->text(), c.status);
        EXPECT_EQ(form.Answer, c.answer);
        EXPECT_EQ(form.StatusLbl->palette().color(QPalette::WindowText), QColor(196, 0, 0));
        EXPECT_TRUE(form.CardNumber.isEmpty());
    }
    // Three cases but two requests: the one with reference "12a" ended before anything was sent.
    EXPECT_EQ(Terminal.Requests.size(), 2);
}

// A terminal that took the request and gave no answer, or none naming a
// result: whether it charged is not known. One that could not be reached was
// sent nothing.
TEST_F(EftFormTest, ATerminalThatGaveNoAnswerLeavesItsOutcomeUnknown)
{
    // The first two cases reach the terminal and must set NoReply, once for silence and once for a
    // reply without "rc". The third does not reach it, so nothing can have been charged and
    // NoReply stays false.
    const struct { LoopbackCardTerminal::Answer answer; QByteArray reply; bool reachable; bool noReply; } cases[] = {
        {LoopbackCardTerminal::Answer::Silent, {}, true, true},
        {LoopbackCardTerminal::Answer::Whole, R"({"tid":"T1"})", true, true},
        {LoopbackCardTerminal::Answer::Silent, {}, false, false},
    };
    for (const auto &c : cases) {
        TEftForm form;
        form.ProviderType = QStringLiteral("1");
        form.Host = QStringLiteral("127.0.0.1");
        // Listening on port 0 makes the system pick a free port. The number is read before
        // close(), since a closed server reports 0, and after close() nobody listens there.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        form.Port = c.reachable ? Terminal.Port() : closed.serverPort();
        closed.close();
        // The silent case waits this out in full, so it is kept at one second.
        form.ReplyTimeoutSeconds = 1;
        form.ReferenceNumber = QStringLiteral("5");
        form.FailureHoldMs = 0;
        form.ErrorHoldMs = 0;
        Terminal.Script(c.reply, c.answer);
        QEventLoop loop;
        QObject::connect(&form, &QDialog::finished, &loop, &QEventLoop::quit);
        form.show();
        loop.exec();
        EXPECT_FALSE(form.Succeeded);
        EXPECT_EQ(form.NoReply, c.noReply) << c.reachable << ' ' << c.reply.constData();
    }
}

TEST_F(EftFormTest, OtherProviderTypesSendNothingAndClose)
{
    // The approval test uses type "1", which talks to the terminal; with "2" the dialog must close
    // by itself without a request.
    Form.ProviderType = QStringLiteral("2");
    RunUntilClosed();
    EXPECT_FALSE(Form.Succeeded);
    EXPECT_TRUE(Terminal.Requests.isEmpty());
}

TEST_F(EftFormTest, DisplayOnlySendsNothingAndStaysOpen)
{
    // Set before show(), because showing the dialog is what starts a payment.
    Form.DisplayOnly = true;
    Form.show();
    // Several passes let queued work run; a request or a close that was merely posted would
    // otherwise go unnoticed by the checks below.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(Form.isVisible());
    EXPECT_TRUE(Terminal.Requests.isEmpty());
    EXPECT_EQ(Form.size(), QSize(600, 200));
    Form.grab().save(ProgramFolder() + QStringLiteral("/h88b-eftform.png"));
    Form.close();
}

TEST_F(EftFormTest, TheWaitingTextCycles)
{
    const QString base = QStringLiteral("Παρακαλώ περιμένετε");
    const QStringList expected = {base + QStringLiteral(" ."), base + QStringLiteral(" . . "),
                                  base + QStringLiteral(" . . ."), base};
    // The dialog starts at the bare text, so four advances pass through the three dotted forms and
    // return to it.
    for (const QString &text : expected) {
        Form.AdvanceProcessText();
        EXPECT_EQ(Form.ProcessLbl->text(), text);
    }
}

TEST(PeripheralForms, RegistrationFillsTheDialogAndThePairing)
{
    // This test has no fixture; it goes through the registry as a caller would, with the
    // transaction's fields in place of the form's.
    LoopbackCardTerminal terminal;
    RegisterPeripheralForms([] { return false; });
    terminal.Script(ApprovedReply);
    TEftTransaction transaction;
    transaction.Host = QStringLiteral("127.0.0.1");
    transaction.Port = terminal.Port();
    transaction.TerminalType = QStringLiteral("1");
    transaction.TimeoutSeconds = 2;
    transaction.ProviderText1 = QStringLiteral("0042");
    transaction.ProviderText2 = QStringLiteral("signed");
    transaction.ProviderText3 = QStringLiteral("typed");
    transaction.Amount = 3.2;
    // Mode 2 is sent as txnType "9", as checked below. The three provider texts travel as ecrRefNo
    // (again without leading zeros, "0042" as "42"), signature and input.
    transaction.Mode = 2;
    const TEftOutcome outcome = PeripheralRegistry().EftDialog(transaction);
    EXPECT_TRUE(outcome.Approved);
    EXPECT_EQ(outcome.CardNumber, QStringLiteral("4111####1111"));
    // The outcome carries rrno alone, unlike the dialog's TransactionReference, where it is the
    // last of three parts.
    EXPECT_EQ(outcome.RetrievalReference, QStringLiteral("998877"));
    EXPECT_EQ(outcome.TerminalId, QStringLiteral("T1234"));
    ASSERT_EQ(terminal.Requests.size(), 1);
    const QJsonObject request = QJsonDocument::fromJson(terminal.Requests[0]).object();
    EXPECT_EQ(request.value(QStringLiteral("txnType")).toString(), QStringLiteral("9"));
    EXPECT_EQ(request.value(QStringLiteral("ecrRefNo")).toString(), QStringLiteral("42"));
    EXPECT_EQ(request.value(QStringLiteral("signature")).toString(), QStringLiteral("signed"));
    EXPECT_EQ(request.value(QStringLiteral("input")).toString(), QStringLiteral("typed"));

    // The same terminal gets a new script, so the pairing message is its second request, at index
    // 1.
    terminal.Script(R"({"rc":"00","tid":"PAIR-1"})");
    QString terminalId;
    QString error;
    EXPECT_TRUE(StationHooks().PairCardTerminal(QStringLiteral("127.0.0.1"), terminal.Port(), 2, terminalId, error));
    EXPECT_EQ(terminalId, QStringLiteral("PAIR-1"));
    EXPECT_EQ(QJsonDocument::fromJson(terminal.Requests[1]).object().value(QStringLiteral("msgType")).toString(),
              QStringLiteral("PairingRequest"));
    // The hooks are global and outlive the test, so they are emptied here by hand.
    PeripheralRegistry().EftDialog = nullptr;
    StationHooks().PairCardTerminal = nullptr;
    SetEftProviderLogSwitch(nullptr);
}

TEST(PeripheralForms, TheWaitWindowShowsTheAmountOnTopAndRunsNothing)
{
    LoopbackCardTerminal terminal;
    RegisterPeripheralForms([] { return false; });
    // The caller owns the window through this pointer; the cast below just looks at it as a
    // TEftForm.
    std::unique_ptr<QWidget> window = PeripheralRegistry().EftWaitWindow(7.5);
    auto *form = qobject_cast<TEftForm *>(window.get());
    ASSERT_NE(form, nullptr);
    // Gives the window the chance to close itself or send something, so that the checks below mean
    // more than its state just after opening.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible()) << "it stays until its owner releases it";
    EXPECT_FALSE(form->isModal());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->ValueLbl->text(), QStringLiteral("7.50"));
    EXPECT_GE(form->height(), 195);
    EXPECT_TRUE(terminal.Requests.isEmpty());
    PeripheralRegistry().EftWaitWindow = nullptr;
    PeripheralRegistry().EftDialog = nullptr;
    StationHooks().PairCardTerminal = nullptr;
    SetEftProviderLogSwitch(nullptr);
}

} // namespace

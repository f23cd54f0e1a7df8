/*
 * Checks the card payment client TEDPSNSP against a scripted terminal listening on the loopback
 * address. Each networked test first scripts the terminal's answer, then makes a provider on the
 * terminal's port, calls it, and compares the returned reply, the error record and the request
 * bytes the terminal recorded. Tests of pure text building and result decoding run without a
 * terminal. The lookup tests go through the global peripheral registry instead, where registering
 * the drivers installs the function that asks whether an earlier payment was made. Process-wide
 * settings such as that function, the program folder and the log switch are put back by the tests
 * that change them.
 */
#include "LoopbackCardTerminal.h"

#include <devices/drivers/peripherals/EDPSNSP.h>
#include <devices/drivers/peripherals/PeripheralDrivers.h>
#include <devices/peripherals/PeripheralRegistry.h>

#include <core/appfolder.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The two raw strings join into one JSON object. Tests compare the returned reply with it byte for
// byte, so a provider that reformatted the reply would fail them.
const QByteArray ApprovedReply = R"({"rc":"00","tid":"T1234","ts":"20261214101500","receipt":"77",)"
                                 R"("rrno":"998877","signature":"sig","transactionId":"tx-1","cardNo":"4111****1111"})";

// A request that is not valid JSON gives an empty object instead of an error, so tests check some
// value that must be present as well as members that must be absent.
QJsonObject Parsed(const QByteArray &request)
{
    return QJsonDocument::fromJson(request).object();
}

class EdpsProviderTest : public ::testing::Test
{
protected:
    // The timeout is set before the provider is handed out, so it already holds for the first
    // request. Tests about waiting pass their own value; the others keep 2 seconds.
    std::unique_ptr<TEDPSNSP> Provider(int timeoutMs = 2000)
    {
        auto provider = std::make_unique<TEDPSNSP>(QStringLiteral("127.0.0.1"), 1, Terminal.Port());
        provider->ReplyTimeoutMs = timeoutMs;
        return provider;
    }

    // GoogleTest builds a new fixture for each test, so recorded requests do not carry over from
    // one test to the next.
    LoopbackCardTerminal Terminal;
};

// Nothing listens for these providers: only the request text is built and compared.
TEST(EdpsRequest, TransactionMembersFollowTheTerminalsOrderAndLeaveEmptyTextsOut)
{
    TEDPSNSP provider(QStringLiteral("127.0.0.1"), 1, 1);
    // The whole text is compared because the order of members matters here, and a parsed
    // QJsonObject sorts its keys and would hide it. The reference 000123 loses its zeros, 12.50
    // becomes 1250, and the two empty texts leave no member behind.
    EXPECT_EQ(provider.TransactionRequest(QStringLiteral("000123"), QStringLiteral("1"), 12.50, QString(), QString()),
              QStringLiteral(R"({"msgType":"TransactionRequest","ecrRefNo":"123","txnType":"1","amount":1250,)"
                             R"("tipAmount":0,"installments":"01","cashier":"1","lpr":"F","providerId":"019"})"));
    // The leading space of the reference is accepted. The quote in the signature must come out
    // escaped, or it would end the JSON string early.
    const QString withTexts =
        provider.TransactionRequest(QStringLiteral(" 42"), QStringLiteral("9"), 1.0, QStringLiteral("s\"1"),
                                    QStringLiteral("in"));
    // The signature is passed before the input, yet the input is written first. Only the tail is
    // compared, as the front is covered above.
    EXPECT_TRUE(withTexts.endsWith(QStringLiteral(R"("providerId":"019","input":"in","signature":"s\"1"})")))
        << qPrintable(withTexts);
}

TEST(EdpsRequest, AmountIsHundredthsAsAJsonNumber)
{
    TEDPSNSP provider(QStringLiteral("127.0.0.1"), 1, 1);
    // The row 0.005 expects 0.5, so an amount is scaled by 100 but not rounded to a whole number
    // of hundredths.
    const struct { double amount; double sent; } cases[] = {{12.50, 1250}, {0.1, 10}, {0.005, 0.5}, {1234.56, 123456}};
    for (const auto &c : cases) {
        const QString request = provider.TransactionRequest(QStringLiteral("1"), QStringLiteral("1"), c.amount,
                                                            QString(), QString());
        EXPECT_DOUBLE_EQ(Parsed(request.toUtf8()).value(QStringLiteral("amount")).toDouble(), c.sent) << c.amount;
    }
}

TEST(EdpsRequest, ResultNamesAndUnknownCodes)
{
    TPOSErrorRec error;
    // Decoding needs no connection: it fills the code, its name and the raw reply of the error
    // record from the text alone.
    TEDPSNSP::DecodeResult(QStringLiteral(R"({"rc":"C2"})"), error);
    EXPECT_EQ(error.ResultCode, QStringLiteral("C2"));
    EXPECT_EQ(error.ResultName, QStringLiteral("CARD_DECLINED"));
    EXPECT_EQ(error.Reply, QStringLiteral(R"({"rc":"C2"})"));
    EXPECT_EQ(TEDPSNSP::ResultName(QStringLiteral("BZ")), QStringLiteral("TERMINAL_BUSY"));
    // An unlisted code has an empty name, so a caller that shows the name must be ready to fall
    // back on the code.
    EXPECT_TRUE(TEDPSNSP::ResultName(QStringLiteral("Q7")).isEmpty());
}

TEST_F(EdpsProviderTest, PaymentSendsTheRequestAndReturnsTheApprovedReply)
{
    Terminal.Script(ApprovedReply);
    auto provider = Provider();
    QString reply;
    TPOSErrorRec error;
    ASSERT_TRUE(provider->Payment(QStringLiteral("000123"), QString(), 12.50, QString(), reply, error));
    EXPECT_EQ(reply.toUtf8(), ApprovedReply);
    EXPECT_EQ(error.ResultName, QStringLiteral("OK"));
    // The count is asserted, not just expected, because the next line indexes the list.
    ASSERT_EQ(Terminal.Requests.size(), 1);
    const QJsonObject request = Parsed(Terminal.Requests[0]);
    EXPECT_EQ(request.value(QStringLiteral("ecrRefNo")).toString(), QStringLiteral("123"));
    EXPECT_EQ(request.value(QStringLiteral("amount")).toDouble(), 1250);
    // The texts passed empty must leave no member at all, rather than one with an empty value.
    EXPECT_FALSE(request.contains(QStringLiteral("token")));
    EXPECT_FALSE(request.contains(QStringLiteral("signature")));
    EXPECT_FALSE(request.contains(QStringLiteral("input")));
}

TEST_F(EdpsProviderTest, AReplyInTwoWritesIsReadWhole)
{
    // The terminal sends the reply in two writes, so the first read may hold only part of the
    // object. The provider has to go on reading until it is complete.
    Terminal.Script(ApprovedReply, LoopbackCardTerminal::Answer::Split);
    auto provider = Provider();
    QString reply;
    TPOSErrorRec error;
    ASSERT_TRUE(provider->TransactionType9(QStringLiteral("7"), QString(), 3.0, QString(), reply, error));
    EXPECT_EQ(reply.toUtf8(), ApprovedReply);
    // This call differs from a payment in the transaction type it sends, which is 9.
    EXPECT_EQ(Parsed(Terminal.Requests[0]).value(QStringLiteral("txnType")).toString(), QStringLiteral("9"));
}

TEST_F(EdpsProviderTest, ADeclinedCardFailsWithoutHandingBackTheReply)
{
    Terminal.Script(R"({"rc":"C2"})");
    auto provider = Provider();
    QString reply;
    TPOSErrorRec error;
    EXPECT_FALSE(provider->Payment(QStringLiteral("5"), QString(), 1.0, QString(), reply, error));
    // The out parameter is filled only on approval. After a refusal the caller finds the outcome
    // in the error record.
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(error.ResultCode, QStringLiteral("C2"));
    EXPECT_EQ(error.ResultName, QStringLiteral("CARD_DECLINED"));
}

TEST_F(EdpsProviderTest, NoReplyOrNoTerminalGives999)
{
    // The silent terminal accepts and records the request but never answers, which is what makes
    // the first round run into the timeout.
    Terminal.Script({}, LoopbackCardTerminal::Answer::Silent);
    for (const bool reachable : {true, false}) {
        std::unique_ptr<TEDPSNSP> provider;
        if (reachable) {
            // A short timeout keeps the test quick, since this round has to wait it out in full.
            provider = Provider(100);
        } else {
            // Port 0 lets the system choose a free port. Closing the server again leaves a port
            // number on which nothing listens, so the connection fails.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            const int port = closed.serverPort();
            closed.close();
            provider = std::make_unique<TEDPSNSP>(QStringLiteral("127.0.0.1"), 1, port);
        }
        QString reply;
        TPOSErrorRec error;
        EXPECT_FALSE(provider->Payment(QStringLiteral("5"), QString(), 1.0, QString(), reply, error)) << reachable;
        // 999 comes from the provider and not from a reply, and it has no name. Both rounds give
        // the same code, so the code alone does not tell them apart.
        EXPECT_EQ(error.ResultCode, QStringLiteral("999"));
        EXPECT_TRUE(error.ResultName.isEmpty());
        // This flag tells the two failures apart. After silence the terminal did get the request
        // and the payment may have been made; without a connection it cannot have been.
        EXPECT_EQ(provider->RequestSent(), reachable) << "a terminal that could not be reached was sent nothing";
    }
    // One request over both rounds: the silent one was not retried and the unreachable one never
    // got this far.
    EXPECT_EQ(Terminal.Requests.size(), 1);
}

TEST_F(EdpsProviderTest, GarbageFailsAtOnceWithoutAResultCode)
{
    Terminal.Script("garbage, not json");
    // The timeout is twice the bound checked below, so a provider that waited for more data until
    // the timeout would fail the test.
    auto provider = Provider(10000);
    QElapsedTimer elapsed;
    elapsed.start();
    QString reply;
    TPOSErrorRec error;
    EXPECT_FALSE(provider->Payment(QStringLiteral("5"), QString(), 1.0, QString(), reply, error));
    EXPECT_LT(elapsed.elapsed(), 5000);
    // An unreadable answer is kept apart from no answer: the code stays empty instead of 999, and
    // the raw text is kept for diagnosis.
    EXPECT_TRUE(error.ResultCode.isEmpty());
    EXPECT_EQ(error.Reply, QStringLiteral("garbage, not json"));
}

TEST_F(EdpsProviderTest, AReferenceThatIsNotAnIntegerThrowsBeforeSending)
{
    auto provider = Provider();
    QString reply;
    TPOSErrorRec error;
    // The reference must convert to an integer as a whole; 12a is not cut down to 12. The
    // exception comes before anything is sent, so no payment can be under way when the caller
    // catches it.
    EXPECT_THROW(provider->Payment(QStringLiteral("12a"), QString(), 1.0, QString(), reply, error),
                 std::invalid_argument);
    EXPECT_TRUE(Terminal.Requests.isEmpty());
}

// Whether a payment of 5.50 was made, asked of the terminal by its reference
// 0017: what each answer says, that only an answer about that reference and
// amount says it was made, and that no answer says nothing.
struct LookupCase
{
    // It becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    QByteArray reply;
    LoopbackCardTerminal::Answer answer;
    TEftLookup verdict;
};

// GoogleTest finds this function by argument-dependent lookup. Without it a failure would print
// the raw bytes of the structure.
void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

class EdpsLookup : public ::testing::TestWithParam<LookupCase>
{
protected:
    LoopbackCardTerminal Terminal;
};

TEST_P(EdpsLookup, TheTerminalIsAskedByTheReferenceAndItsAnswerRead)
{
    const LookupCase &c = GetParam();
    // Registration installs the lookup function in the global registry. The callback is required
    // by the call, and its text is ignored here.
    RegisterPeripheralDrivers([](const QString &) {});
    ASSERT_TRUE(PeripheralRegistry().EftLookup);
    Terminal.Script(c.reply, c.answer);
    TEftTransaction terminal;
    terminal.Host = QStringLiteral("127.0.0.1");
    terminal.Port = Terminal.Port();
    terminal.TerminalType = QStringLiteral("1");
    terminal.TimeoutSeconds = 1;
    // The amount 5.50 has to match 550 in the answer, the same hundredths that a payment request
    // uses.
    EXPECT_EQ(PeripheralRegistry().EftLookup(terminal, QStringLiteral("0017"), 5.50), c.verdict);
    ASSERT_EQ(Terminal.Requests.size(), 1);
    // Unlike a payment request, which drops leading zeros, the lookup sends the reference as it
    // was given. The answers in the table may name it as 17 or as 0017.
    EXPECT_EQ(Terminal.Requests[0], QByteArray(R"({"msgType":"GetTxnRequest","ecrRefNo":"0017"})"));

    // The terminal would still answer with the same script, so Unknown together with an unchanged
    // request count shows that the type is checked before connecting.
    terminal.TerminalType = QStringLiteral("2");
    EXPECT_EQ(PeripheralRegistry().EftLookup(terminal, QStringLiteral("0017"), 5.50), TEftLookup::Unknown)
        << "another kind of terminal is not asked";
    EXPECT_EQ(Terminal.Requests.size(), 1);
    // The registry outlives the test, so the function is taken out again for the tests that
    // follow.
    PeripheralRegistry().EftLookup = nullptr;
}

// Code 00 counts as Taken only with both the reference, compared as a number, and the amount, as
// number or text. Code 76 means NotTaken even without a reference, but not when it names another
// one. The refusals C2 and C4 mean NotTaken only when they name this reference. Everything else
// stays Unknown, including a busy terminal, since a wrong NotTaken could lead to charging the card
// twice.
INSTANTIATE_TEST_SUITE_P(Answers, EdpsLookup,
    ::testing::Values(
        LookupCase{"Made", R"({"rc":"00","ecrRefNo":"17","amount":550})", LoopbackCardTerminal::Answer::Whole,
                   TEftLookup::Taken},
        LookupCase{"MadeNamedAsWritten", R"({"rc":"00","ecrRefNo":"0017","amount":"550"})",
                   LoopbackCardTerminal::Answer::Split, TEftLookup::Taken},
        LookupCase{"MadeNamedAsANumber", R"({"amount":550.0,"rc":"00","ecrRefNo":17})",
                   LoopbackCardTerminal::Answer::Whole, TEftLookup::Taken},
        LookupCase{"AnotherTransaction", R"({"rc":"00","ecrRefNo":"999","amount":999})",
                   LoopbackCardTerminal::Answer::Whole, TEftLookup::Unknown},
        LookupCase{"AnotherReferenceSameAmount", R"({"rc":"00","ecrRefNo":"18","amount":550})",
                   LoopbackCardTerminal::Answer::Whole, TEftLookup::Unknown},
        LookupCase{"AnotherAmount", R"({"rc":"00","ecrRefNo":"17","amount":551})", LoopbackCardTerminal::Answer::Whole,
                   TEftLookup::Unknown},
        LookupCase{"BareOk", R"({"rc":"00"})", LoopbackCardTerminal::Answer::Whole, TEftLookup::Unknown},
        LookupCase{"OkWithoutAmount", R"({"rc":"00","ecrRefNo":"17"})", LoopbackCardTerminal::Answer::Whole,
                   TEftLookup::Unknown},
        LookupCase{"MembersOnlyInsideAText", R"({"rc":"00","note":""ecrRefNo":"17","amount":550"})",
                   LoopbackCardTerminal::Answer::Whole, TEftLookup::Unknown},
        LookupCase{"NotFound", R"({"rc":"76"})", LoopbackCardTerminal::Answer::Whole, TEftLookup::NotTaken},
        LookupCase{"NotFoundNamingIt", R"({"rc":"76","ecrRefNo":"17"})", LoopbackCardTerminal::Answer::Whole,
                   TEftLookup::NotTaken},
        LookupCase{"NotFoundNamingAnother", R"({"rc":"76","ecrRefNo":"999"})", LoopbackCardTerminal::Answer::Whole,
                   TEftLookup::Unknown},
        LookupCase{"Declined", R"({"rc":"C2","ecrRefNo":"17","amount":550})", LoopbackCardTerminal::Answer::Split,
                   TEftLookup::NotTaken},
        LookupCase{"DeclinedNamingNone", R"({"rc":"C2"})", LoopbackCardTerminal::Answer::Whole, TEftLookup::Unknown},
        LookupCase{"AnotherDeclined", R"({"rc":"C2","ecrRefNo":"999"})", LoopbackCardTerminal::Answer::Whole,
                   TEftLookup::Unknown},
        LookupCase{"Aborted", R"({"rc":"C4","ecrRefNo":"17"})", LoopbackCardTerminal::Answer::Whole,
                   TEftLookup::NotTaken},
        LookupCase{"Busy", R"({"rc":"BZ","ecrRefNo":"17"})", LoopbackCardTerminal::Answer::Whole, TEftLookup::Unknown},
        LookupCase{"HostUnreachable", R"({"rc":"Z1"})", LoopbackCardTerminal::Answer::Whole, TEftLookup::Unknown},
        LookupCase{"NotJson", "rc 00 ecrRefNo 17 amount 550", LoopbackCardTerminal::Answer::Whole,
                   TEftLookup::Unknown},
        LookupCase{"NoReply", {}, LoopbackCardTerminal::Answer::Silent, TEftLookup::Unknown}),
    [](const ::testing::TestParamInfo<LookupCase> &info) { return std::string(info.param.name); });

TEST_F(EdpsProviderTest, PairingAndSimpleRequests)
{
    Terminal.Script(R"({"rc":"00","tid":"TERM-9"})");
    auto provider = Provider();
    QString terminalId;
    ASSERT_TRUE(provider->SendPairingRequest(terminalId));
    EXPECT_EQ(terminalId, QStringLiteral("TERM-9"));
    // The identifier is both returned and kept in the provider.
    EXPECT_EQ(provider->TerminalId, QStringLiteral("TERM-9"));
    EXPECT_EQ(Terminal.Requests[0], QByteArray(R"({"msgType":"PairingRequest","isProvider":"019"})"));
    QString code;
    provider->Ping(code);
    EXPECT_EQ(code, QStringLiteral("00"));
    EXPECT_EQ(Terminal.Requests[1], QByteArray(R"({"msgType":"PingRequest"})"));
    provider->Disconnect();
    // A preset value tells an out parameter left untouched from one that was cleared. After the
    // disconnect, the batch close must leave it alone.
    code = QStringLiteral("kept");
    provider->BatchClose(code);
    EXPECT_EQ(code, QStringLiteral("kept"));
}

TEST_F(EdpsProviderTest, ProviderLogWritesRequestAndReplyToOneOwnerOnlyFile)
{
    QTemporaryDir folder;
    // The program folder is global to the process, so the old one is kept to be put back.
    const QString previous = ProgramFolder();
    SetProgramFolder(folder.path());
    SetEftProviderLogSwitch([] { return true; });
    Terminal.Script(R"({"rc":"00"})");
    auto provider = Provider();
    QString reply;
    TPOSErrorRec error;
    EXPECT_TRUE(provider->Payment(QStringLiteral("0042"), QString(), 2.0, QString(), reply, error));
    // Both globals are restored before the assertions below, because a failing ASSERT returns at
    // once and would leave them changed for later tests.
    SetEftProviderLogSwitch(nullptr);
    SetProgramFolder(previous);

    const QDir debug(folder.path() + QStringLiteral("/_debug"));
    const QStringList files = debug.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The file name ends with the reference as sent, without its zeros: 0042 gives -42.txt.
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("-42.txt"))) << qPrintable(files[0]);
    QFile file(debug.filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // One match for the logged request and one for the reply, both in the same file.
    EXPECT_EQ(text.count(" - {"), 2);
    EXPECT_TRUE(text.contains("\"TransactionRequest\""));
    // The scripted reply has no space after the colon, so this match shows that the log holds
    // reformatted JSON and not the raw bytes.
    EXPECT_TRUE(text.contains("\"rc\": \"00\""));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // On Unix, Qt also reports the rights of the current user, which repeat the owner's, so they
    // are masked out too. Any bit left over would be a right for the group, for others, or to
    // execute.
    EXPECT_EQ(file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser), 0);
    EXPECT_EQ(QFile::permissions(debug.path()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              0);
}

} // namespace

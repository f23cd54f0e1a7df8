/*
 * Drives a TMyData client through real HTTPS requests to a local stub: a test sets the stub's
 * answer, calls the client, then checks both the requests the stub recorded and what the client
 * put into its Response. The two certificate authorities are made once for the suite, while the
 * stub and the client are new for each test, so recorded requests and Response values start fresh.
 * The client accepts the stub only while HESTOVA_HTTPS_CA_FILE names the CA file, so that variable
 * must be set before a request goes out. The last test leaves TMyData aside and uses the general
 * THttpsClient against the same stub.
 */
#include <testsupport/net/httpsstub.h>

#include <tax/mydata/EMyDataError.h>
#include <tax/mydata/MyDataLib.h>

#include <core/net/HttpsClient.h>
#include <core/numbers/EConvertError.h>
#include <core/text/debugtrace.h>

#include <QElapsedTimer>

#include <gtest/gtest.h>

static const char *const SuccessAnswer =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><ResponseDoc><response><index>1</index>"
    "<invoiceUid>U1</invoiceUid><invoiceMark>400001</invoiceMark><qrUrl>https://x.invalid/q</qrUrl>"
    "<statusCode>Success</statusCode></response></ResponseDoc>";

// A client and a stub that trusts it through the fixture's own CA.
class MyDataClient : public ::testing::Test
{
protected:
    // Both authorities are shared by the tests of the suite. Only the first is ever named in the
    // CA file variable, so a server certified by the second counts as unknown to the client.
    static void SetUpTestSuite()
    {
        certificates = std::make_unique<TTestCertificates>(QStringLiteral("Hestova Test CA"));
        strangers = std::make_unique<TTestCertificates>(QStringLiteral("Unknown CA"));
    }
    static void TearDownTestSuite()
    {
        certificates.reset();
        strangers.reset();
    }
    void SetUp() override
    {
        // This check comes first because the CA path and the stub's certificate below both depend
        // on it.
        ASSERT_TRUE(certificates->IsValid() && strangers->IsValid());
        qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(certificates->CaFile()));
        stub = std::make_unique<THttpsStub>(*certificates);
        // The stub's address is known only once it exists, so BaseUrl is set here and not where
        // client is declared.
        client.BaseUrl = stub->Url(QStringLiteral("myDATA/"));
    }
    // The variable belongs to the whole process and would otherwise stay set for the tests that
    // run after this one.
    void TearDown() override { qunsetenv("HESTOVA_HTTPS_CA_FILE"); }

    static std::unique_ptr<TTestCertificates> certificates, strangers;
    std::unique_ptr<THttpsStub> stub;
    TMyData client{QStringLiteral("user-7"), QStringLiteral("key-secret-42")};
};

std::unique_ptr<TTestCertificates> MyDataClient::certificates;
std::unique_ptr<TTestCertificates> MyDataClient::strangers;

TEST_F(MyDataClient, SendCarriesBothHeadersAndTheXmlContentType)
{
    stub->Answer(200, SuccessAnswer);
    // The Greek letters, quotes, dash and euro sign take several bytes each in UTF-8, so comparing
    // the bodies below shows that the bytes go out unchanged.
    const QByteArray body = QStringLiteral("<InvoicesDoc>«Ήλιος» – 5€</InvoicesDoc>").toUtf8();
    ASSERT_TRUE(client.SendInvoices(body));
    const auto requests = stub->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/myDATA/SendInvoices");
    EXPECT_EQ(requests[0].Header("aade-user-id"), "user-7");
    EXPECT_EQ(requests[0].Header("Ocp-Apim-Subscription-Key"), "key-secret-42");
    EXPECT_EQ(requests[0].Header("Content-Type"), "text/xml");
    EXPECT_EQ(requests[0].body, body.toStdString());
    EXPECT_EQ(client.Response.Status, 0);
    EXPECT_EQ(client.Response.InvoiceMark, QLatin1String("400001"));
    EXPECT_EQ(client.Response.QrUrl, QLatin1String("https://x.invalid/q"));
}

TEST_F(MyDataClient, PathsAndQueries)
{
    stub->Answer(200, "<ResponseDoc/>");
    // A space, an ampersand and an equals sign inside the mark would split or break the query.
    // Percent-encoding keeps them in one value: "4000 1&x=2" has to arrive as 4000%201%26x%3D2.
    ASSERT_TRUE(client.CancelInvoice(QStringLiteral("4000 1&x=2")));
    ASSERT_TRUE(client.SendExpensesClassification("<ExpensesClassificationsDoc/>"));
    ASSERT_TRUE(client.RequestTransmittedDocs(QStringLiteral("100")));
    ASSERT_TRUE(client.TestConnection());
    const auto requests = stub->Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/myDATA/CancelInvoice?mark=4000%201%26x%3D2");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[1].target, "/myDATA/SendExpensesClassification");
    EXPECT_EQ(requests[2].method, "GET");
    // RequestTransmittedDocs asks with the mark before the one it is given, so 100 goes out as 99.
    // RequestDocs sends its mark as it stands.
    EXPECT_EQ(requests[2].target, "/myDATA/RequestTransmittedDocs?mark=99");
    // TestConnection is a RequestDocs call with the fixed mark "a"; here the 200 answer alone
    // makes it succeed.
    EXPECT_EQ(requests[3].target, "/myDATA/RequestDocs?mark=a");
}

TEST_F(MyDataClient, PagedFetchAppendsTheContinuationToken)
{
    stub->Answer(200, "<RequestedDoc><invoicesDoc><invoice><mark>6</mark></invoice></invoicesDoc>"
                      "<continuationToken><nextPartitionKey>P/1</nextPartitionKey><nextRowKey>R 2</nextRowKey>"
                      "</continuationToken></RequestedDoc>");
    ASSERT_TRUE(client.RequestDocs(QStringLiteral("5")));
    EXPECT_TRUE(client.Response.HasMore);
    EXPECT_EQ(client.Response.ParseInvoices()[0].mark, QLatin1String("6"));
    stub->Answer(200, "<RequestedDoc><invoicesDoc/></RequestedDoc>");
    // The next answer has no continuation token, and such an answer leaves HasMore as it was, so
    // the flag has to be cleared by hand before the call.
    client.Response.HasMore = false;
    ASSERT_TRUE(client.RequestDocs(QStringLiteral("5")));
    EXPECT_FALSE(client.Response.HasMore);
    const auto requests = stub->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/myDATA/RequestDocs?mark=5");
    // The keys come from the first answer, and they are sent although HasMore was cleared, so the
    // stored keys decide this and not the flag. Each is percent-encoded: P/1 becomes P%2F1 and R 2
    // becomes R%202.
    EXPECT_EQ(requests[1].target, "/myDATA/RequestDocs?mark=5&nextPartitionKey=P%2F1&nextRowKey=R%202");
}

TEST_F(MyDataClient, HttpErrorStatusesBecomeTechnicalErrors)
{
    struct Case
    {
        int status;
        const char *code, *message;
    };
    // The statuses from 400 to 404 listed here have fixed texts of their own. 500 has none, so it
    // falls back to code 999 with the HTTP status line as its message.
    const Case cases[] = {
        {400, "400", "Bad Request"},
        {401, "401", "Aade-user-id header is missing"},
        {402, "402", "Access Key does not correspond to given User Id"},
        {403, "403", "Please pass mark in the request parameters or body"},
        {404, "404", "General Exception Error"},
        {500, "999", "HTTP/1.1 500 Internal Server Error"},
    };
    for (const Case &c : cases) {
        // The body is not a myDATA answer, so the case passes only if the client builds the error
        // from the HTTP status and not from the body.
        stub->Answer(c.status, "<html>no</html>");
        EXPECT_FALSE(client.SendInvoices("<InvoicesDoc/>"));
        EXPECT_EQ(client.Response.Status, 3);
        EXPECT_EQ(client.Response.StatusText, QLatin1String("Technical Error"));
        // The same client serves the whole loop, so a single error in each round also shows that
        // the errors of the previous send are dropped.
        ASSERT_EQ(client.Response.Errors.size(), 1u);
        EXPECT_EQ(client.Response.Errors[0].Code, QLatin1String(c.code));
        EXPECT_EQ(client.Response.Errors[0].Message, QLatin1String(c.message));
    }
    // The key travels in its header only, never into an error text or a trace line.
    EXPECT_FALSE(client.Response.Errors[0].Message.contains(QLatin1String("key-secret-42")));
    EXPECT_FALSE(DebugTraceBuffer().contains(QLatin1String("key-secret-42")));
}

TEST_F(MyDataClient, RefusedConnectionIs999WithTheClientText)
{
    // The address must be read before the stub is destroyed.
    const QString url = stub->Url(QStringLiteral("myDATA/"));
    stub.reset();   // nothing listens on that port any more
    client.BaseUrl = url;
    EXPECT_FALSE(client.SendInvoices("<InvoicesDoc/>"));
    EXPECT_EQ(client.Response.Status, 3);
    ASSERT_EQ(client.Response.Errors.size(), 1u);
    EXPECT_EQ(client.Response.Errors[0].Code, QLatin1String("999"));
    EXPECT_FALSE(client.Response.Errors[0].Message.isEmpty());
}

TEST_F(MyDataClient, UnknownCertificateAuthorityIsRefusedBeforeSending)
{
    THttpsStub stranger(*strangers);
    stranger.Answer(200, SuccessAnswer);
    client.BaseUrl = stranger.Url(QStringLiteral("myDATA/"));
    EXPECT_FALSE(client.SendInvoices("<InvoicesDoc/>"));
    ASSERT_EQ(client.Response.Errors.size(), 1u);
    EXPECT_EQ(client.Response.Errors[0].Code, QLatin1String("999"));
    // The client gives up while the connection is being set up, so neither the headers with the
    // key nor the body reach the stranger.
    EXPECT_TRUE(stranger.Requests().empty());

    // Without the extra CA file even the fixture's own server is a stranger.
    qunsetenv("HESTOVA_HTTPS_CA_FILE");
    stub->Answer(200, SuccessAnswer);
    client.BaseUrl = stub->Url(QStringLiteral("myDATA/"));
    // The client object is the same as above, so this holds only if the CA file is looked up again
    // and not remembered from the first send.
    EXPECT_FALSE(client.SendInvoices("<InvoicesDoc/>"));
    EXPECT_TRUE(stub->Requests().empty());
}

TEST_F(MyDataClient, BadAnswersAndBadMarks)
{
    stub->Answer(200, "<ResponseDoc><response>");
    try {
        // An HTTP error makes the call return false, but a 200 answer with broken XML throws, so
        // callers have to handle both.
        client.SendInvoices("<InvoicesDoc/>");
        ADD_FAILURE() << "no error for a broken answer";
    } catch (const EMyDataError &error) {
        EXPECT_TRUE(error.Message().startsWith(QLatin1String("XML Load error:"))) << error.what();
    }

    // The broken answer above has already been recorded as a request, so the count is compared and
    // not expected to be zero. A mark that is not a number cannot be lowered by one, and the call
    // throws before anything is sent.
    const auto before = stub->Requests().size();
    EXPECT_THROW(client.RequestTransmittedDocs(QStringLiteral("abc")), EConvertError);
    EXPECT_EQ(stub->Requests().size(), before);
}

// The time-out bounds the whole request: an answer that comes after it is not
// waited for and not taken, whatever it says.
TEST_F(MyDataClient, AnAnswerAfterTheTimeOutIsNotTaken)
{
    // The late reply is a valid success, so only the time-out can make the call fail.
    stub->Script([](const THttpsStub::Request &) {
        THttpsStub::Reply reply;
        reply.body = SuccessAnswer;
        reply.delayMs = 2500;
        return reply;
    });
    EXPECT_EQ(client.TimeoutMs, 30000);
    client.TimeoutMs = 500;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(client.SendInvoices("<InvoicesDoc/>"));
    // The limit lies between the 500 ms time-out and the 2500 ms delay, so it separates giving up
    // from waiting for the reply.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(client.Response.Status, 3);
    EXPECT_TRUE(client.Response.InvoiceMark.isEmpty());
    ASSERT_EQ(client.Response.Errors.size(), 1u);
    EXPECT_EQ(client.Response.Errors[0].Code, QLatin1String("999"));

    // An answer within the time-out is taken.
    stub->Script(nullptr);
    // The script is removed before this fixed answer is set, so the reply comes without the delay.
    stub->Answer(200, SuccessAnswer);
    EXPECT_TRUE(client.SendInvoices("<InvoicesDoc/>"));
    EXPECT_EQ(client.Response.InvoiceMark, QLatin1String("400001"));
}

TEST_F(MyDataClient, StatusSurvivesAFetchWithoutOne)
{
    stub->Answer(401, "");
    EXPECT_FALSE(client.RequestDocs(QStringLiteral("1")));
    stub->Answer(200, "<RequestedDoc><invoicesDoc/></RequestedDoc>");
    EXPECT_TRUE(client.RequestDocs(QStringLiteral("1")));
    // The 401 set Status to 3, and a fetched document without a statusCode does not reset it,
    // although the errors and the status text are cleared. After a fetch, go by the return value
    // and not by Status.
    EXPECT_EQ(client.Response.Status, 3);
    EXPECT_TRUE(client.Response.Errors.empty());
    EXPECT_EQ(client.Response.StatusText, QString());
}

TEST_F(MyDataClient, GeneralClientPutsWithItsOwnHeaders)
{
    THttpsClient http;
    http.SetHeader(QStringLiteral("X-One"), QStringLiteral("1"));
    // Header names are compared without regard to case, so this call replaces the value "1" and
    // adds no second header.
    http.SetHeader(QStringLiteral("x-one"), QStringLiteral("2"));
    http.SetContentType(QStringLiteral("application/json"));
    stub->Answer(201, "{}");
    const THttpResult result = http.Put(stub->Url(QStringLiteral("items/1")), "{\"a\":1}", THttpTimeouts{2000, 2000});
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(result.HttpStatus, 201);
    EXPECT_EQ(result.Body, "{}");
    const auto requests = stub->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].Header("X-One"), "2");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, "{\"a\":1}");
    // The two entries are X-One and Content-Type: SetContentType stores its value among the same
    // headers.
    EXPECT_EQ(http.Headers().size(), 2);
}

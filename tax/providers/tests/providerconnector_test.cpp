/*
 * Drives the HTTP connector, the blob upload and the provider registry against a local HTTPS stub,
 * then checks both what the caller gets back and what the stub received. Each test starts with a
 * fresh stub, so its request log holds that test's traffic alone. Replies are scripted before a
 * call and the log is read after it. The connector class is shared by the whole process, and the
 * last test changes it and puts it back.
 */
#include "providerfixture.h"

#include <tax/providers/EProviderError.h>
#include <tax/providers/HttpIDConnector.h>
#include <tax/providers/ParochosAPI.h>

#include <QTimer>

using ProviderConnector = ProviderStubTest;

TEST_F(ProviderConnector, PostSendsTheBodyWithTheJsonHeadersAndTheCustomOnes)
{
    stub->Script("/api/send", {{200, "{\"ok\":1}"}});
    THttpIDConnector connector;
    connector.AddHeader(QStringLiteral("Authorization: Bearer T-1"));
    connector.AddHeader(QStringLiteral("X-Version: 3.0"));
    TErrorRec error;
    QString response;
    // Greek letters, the dash and the euro sign take several bytes each in UTF-8, so the byte
    // comparison below would catch a conversion through a narrower character set.
    const QByteArray body = QStringLiteral("{\"name\":\"Ήλιος – 5€\"}").toUtf8();
    // The caller's events keep flowing while the worker posts.
    bool eventsRan = false;
    // A zero timer fires only from a running event loop, so the flag shows that Post ran one
    // before it returned.
    QTimer::singleShot(0, [&eventsRan] { eventsRan = true; });
    ASSERT_TRUE(connector.Post(stub->Url(QStringLiteral("api/send")), body, error, response));
    EXPECT_TRUE(eventsRan);
    EXPECT_EQ(response, QStringLiteral("{\"ok\":1}"));
    EXPECT_TRUE(error.ErrorCode.isEmpty());
    const auto requests = RequestsTo("/api/send");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, body.toStdString());
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(requests[0].Header("Accept"), "application/json");
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer T-1");
    EXPECT_EQ(requests[0].Header("X-Version"), "3.0");

    // The same connector is used again, so an Authorization header left over from the first post
    // would show up in the second request.
    connector.ClearHeaders();
    ASSERT_TRUE(connector.Post(stub->Url(QStringLiteral("api/send")), body, error, response));
    EXPECT_EQ(RequestsTo("/api/send").at(1).Header("Authorization"), "");
}

TEST_F(ProviderConnector, GetAppendsTheQueryAsItStands)
{
    stub->Answer(200, "{\"balance\":3}");
    THttpIDConnector connector;
    TErrorRec error;
    QString response;
    // The caller supplies the question mark itself: an empty query leaves the address bare, and
    // "?a=1" turns /api/x into /api/x?a=1.
    ASSERT_TRUE(connector.Get(stub->Url(QStringLiteral("api/Credits/UsageInfo")), QString(), error, response));
    ASSERT_TRUE(connector.Get(stub->Url(QStringLiteral("api/x")), QStringLiteral("?a=1"), error, response));
    // The whole log is read because RequestsTo compares the full target, so asking it for /api/x
    // would not find /api/x?a=1.
    const auto requests = stub->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/Credits/UsageInfo");
    EXPECT_EQ(requests[1].target, "/api/x?a=1");
    EXPECT_EQ(response, QStringLiteral("{\"balance\":3}"));
}

TEST_F(ProviderConnector, FailuresComeBackAsErrorRecords)
{
    stub->Script("/api/get", {{400, "{\"errorCode\":\"E1\"}"}});
    THttpIDConnector connector;
    TErrorRec error;
    // Both values are set beforehand to show which fields a failed call leaves alone.
    error.ErrorSeverity = QStringLiteral("kept");
    QString response = QStringLiteral("before");
    EXPECT_FALSE(connector.Post(stub->Url(QStringLiteral("api/get")), "{}", error, response));
    EXPECT_EQ(error.ErrorCode, QStringLiteral("400"));
    EXPECT_TRUE(error.ErrorMessage.contains(QStringLiteral("400 Bad Request"))) << error.ErrorMessage.toStdString();
    EXPECT_EQ(error.ErrorCategory, QStringLiteral("Communication error"));
    // The body of an error status is not read; the rest stays as it was.
    EXPECT_TRUE(error.RawResponse.isEmpty());
    EXPECT_EQ(error.ErrorSeverity, QStringLiteral("kept"));
    EXPECT_EQ(response, QStringLiteral("before"));

    // A port nobody listens on: no answer at all.
    int port = 0;
    {
        const THttpsStub closed(*certificates);
        port = closed.Port();
    }
    const QString unreachable = QStringLiteral("https://127.0.0.1:%1/api/get").arg(port);
    for (const bool post : {true, false}) {
        // A fresh record for each verb, so that values from an earlier failure cannot satisfy the
        // checks. With no HTTP status to report, the code is -1.
        TErrorRec failed;
        const bool ok = post ? connector.Post(unreachable, "{}", failed, response)
                             : connector.Get(unreachable, QString(), failed, response);
        EXPECT_FALSE(ok);
        EXPECT_EQ(failed.ErrorCode, QStringLiteral("-1"));
        EXPECT_EQ(failed.ErrorCategory, QStringLiteral("Communication error"));
        EXPECT_FALSE(failed.ErrorMessage.isEmpty());
        EXPECT_FALSE(failed.ErrorMessage.contains(QLatin1Char('\n')));
    }
}

TEST_F(ProviderConnector, PutSendsTheFileWithTheBlobHeader)
{
    // A 201 with an empty body must count as success too, not just a 200.
    stub->Script("/blob/doc.pdf", {{201, ""}});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 bytes");
    // Closing flushes the buffered bytes to disk before PutBlob reads the file by its path.
    file.close();
    TParochosRestApi api;
    TErrorRec error;
    ASSERT_TRUE(api.PutBlob(stub->Url(QStringLiteral("blob/doc.pdf")), path, error));
    const auto requests = RequestsTo("/blob/doc.pdf");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].body, "%PDF-1.4 bytes");
    EXPECT_EQ(requests[0].Header("x-ms-blob-type"), "BlockBlob");
    // A file that does not exist must fail before anything is sent, so the request count stays at
    // 1.
    EXPECT_FALSE(api.PutBlob(stub->Url(QStringLiteral("blob/doc.pdf")), folder.filePath(QStringLiteral("none")), error));
    EXPECT_EQ(RequestsTo("/blob/doc.pdf").size(), 1u);
}

TEST_F(ProviderConnector, TheRegistryMakesIndependentProvidersOfKnownIdsOnly)
{
    const TProviderManager manager;
    try {
        manager.GetInvProvider(2);
        FAIL() << "no provider 2 is registered";
    } catch (const EProviderError &error) {
        // The text is compared character by character, so a change to the message's wording or
        // spacing has to be made here as well.
        EXPECT_EQ(error.Message(), QStringLiteral("Unkown provider id  : 2"));
    }
    const std::unique_ptr<TProvider> first = manager.GetInvProvider(1);
    const std::unique_ptr<TProvider> second = manager.GetInvProvider(1);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->Name, QStringLiteral("Parochos Online"));
    EXPECT_EQ(first->Code, QStringLiteral("019"));
    // Different addresses alone would not reveal a token shared behind the two objects, so one is
    // written and the other read.
    first->Token.Jwt = QStringLiteral("only-mine");
    EXPECT_TRUE(second->Token.Jwt.isEmpty());
}

TEST_F(ProviderConnector, TheRestApiNeedsAConnectorClass)
{
    const THttpConnectorClass kept = HttpConnectorClass();
    HttpConnectorClass() = nullptr;
    try {
        TParochosRestApi api;
        // Unlike FAIL, this does not return from the test, so the connector class is still
        // restored below.
        ADD_FAILURE() << "an API without a connector class";
    } catch (const EProviderError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("HttpConnectorClass not initialized"));
    }
    HttpConnectorClass() = kept;
}

/*
 * Drives the Parochos provider against a local HTTPS stub and a controllable clock, so requests,
 * replies and waiting times can be checked exactly without real delays. The first tests call its
 * value, time and payment helpers directly. The later ones script replies per path, make a
 * provider, run an operation and then look at the returned records and at what the stub received.
 * Operations log in first when no usable token is held, so their tests script the log-in path too.
 * When a path has more calls than scripted replies, its last reply is repeated, which several
 * tests rely on.
 */
#include "providerfixture.h"

#include <tax/providers/Parochos.h>
#include <tax/providers/ParochosAPI.h>

#include <core/appfolder.h>
#include <core/numbers/EConvertError.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// The null errorCode reads as empty text, so this answer counts as accepted and the send goes on
// to ask for the status.
const std::string SendAccepted = "{\"errorCode\":null,\"externalSystemId\":\"EXT-1\"}";

// The extra members are placed just before the closing brace, so the argument has to start with a
// comma, as in ",\"pdfUploaded\":false".
std::string StatusReply(int status, const char *more = "")
{
    // The mark and the codes are the same whatever the status is. A test that sees polling go on
    // at status 0 thereby shows that the status decides, not the presence of a mark.
    return "{\"status\":" + std::to_string(status) + ",\"mark\":\"400000123\",\"uid\":\"U-9\","
           "\"authenticationCode\":\"AC-1\",\"qrCode\":\"https://qr.invalid/1\",\"errorCode\":null" + more + "}";
}

} // namespace

TEST(ParochosValues, TheValueReaderReadsTextAndTranslatesTheCategories)
{
    struct Case
    {
        const char *reply, *key, *value;
    };
    // The table fixes how the reader treats plain text. Numbers and booleans come back as their
    // text, null and an absent key both give empty text, so a caller cannot tell these two apart,
    // and escaped quotes are dropped from the value. Category codes are replaced by their English
    // wording.
    const Case cases[] = {
        {R"({"errorCategory":"BTA"})", "errorCategory", "Business error by Tax Authorities"},
        {R"({"errorCategory":"TTA"})", "errorCategory", "Technical error by Tax Authorities"},
        {R"({"errorCategory":"TED"})", "errorCategory", "Provider Technical error"},
        {R"({"errorCategory":"BED"})", "errorCategory", "Provider Business error"},
        {R"({"mark":null,"uid":"u"})", "mark", ""},
        {R"({"status":1,"pdfUploaded":true})", "status", "1"},
        {R"({"status":1,"pdfUploaded":true})", "pdfUploaded", "true"},
        {R"({"a":"x \"quoted\" y"})", "a", "x quoted y"},
        // With a blank after the colon a quoted text ends at its first comma.
        {R"({"errorMessage": "bad, very bad"})", "errorMessage", "bad"},
        {R"({"errorMessage":"bad, very bad"})", "errorMessage", "bad, very bad"},
        {R"({"other":1})", "mark", ""},
        // The first occurrence wins, nested or not.
        {R"({"inner":{"mark":"1"},"mark":"2"})", "mark", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TParochosProvider::GetValue(QString::fromUtf8(c.reply), QLatin1String(c.key)),
                  QString::fromUtf8(c.value))
            << c.reply;
}

TEST(ParochosValues, ProviderTimesBecomeLocal)
{
    // The zone is handed to the function, which keeps the results independent of the computer's
    // own setting. The check stops the test early where the zone data is not installed.
    const QTimeZone athens("Europe/Athens");
    ASSERT_TRUE(athens.isValid());
    // Summer time: UTC+3 in whole hours.
    EXPECT_EQ(TParochosProvider::ProviderDateTime(QStringLiteral("2026-07-15T10:00:00Z"), athens),
              QDateTime(QDate(2026, 7, 15), QTime(13, 0)));
    // In winter the shift is two hours, and the fraction of a second survives: 10:00:00.250
    // becomes 12:00:00.250.
    EXPECT_EQ(TParochosProvider::ProviderDateTime(QStringLiteral("2026-01-15T10:00:00.250Z"), athens),
              QDateTime(QDate(2026, 1, 15), QTime(12, 0, 0, 250)));
    // Without "Z" the time stands as it is.
    EXPECT_EQ(TParochosProvider::ProviderDateTime(QStringLiteral("2026-07-15T10:00:00"), athens),
              QDateTime(QDate(2026, 7, 15), QTime(10, 0)));
    // A date alone is taken as midnight of that day, with no shift.
    EXPECT_EQ(TParochosProvider::ProviderDateTime(QStringLiteral("2026-07-15"), athens),
              QDateTime(QDate(2026, 7, 15), QTime(0, 0)));
    // Empty text gives an invalid time and not some default date, so callers can test for it.
    EXPECT_FALSE(TParochosProvider::ProviderDateTime(QString(), athens).isValid());
}

TEST(ParochosValues, PaymentJsonIsFlatWithTheNumberWithoutLeadingZeros)
{
    // Done here by hand because this is a plain test without a fixture to prepare the providers.
    RegisterInvProviders();
    TParochosProvider provider;
    TProviderPaymentRec payment;
    payment.ExternalSystemId = QStringLiteral("E1");
    payment.IssuerVatNumber = QStringLiteral("094000000");
    payment.InvoiceIssueDate = QStringLiteral("2026-07-01");
    payment.CompanyBranch = QStringLiteral("0");
    payment.InvoiceType = QStringLiteral("11.1");
    payment.InvoiceSeries = QStringLiteral("ΑΛΠ");
    payment.InvoiceAA = QStringLiteral("000042");
    // The amounts add up, 8.06 and 1.94 making 10. They are written as bare numbers in their
    // shortest form, so the total appears as 10 and not as 10.00.
    payment.NetValue = 8.06;
    payment.VatAmount = 1.94;
    payment.TotalValue = 10;
    payment.PaymentAmount = 10;
    payment.TerminalId = QStringLiteral("T1");
    payment.NspCode = QStringLiteral("5");
    QString json;
    provider.PaymentJson(payment, json);
    // The whole text is compared, so member order and spacing count as well. The number 000042
    // becomes "42" but stays quoted, as do the branch and the NSP code.
    EXPECT_EQ(json, QStringLiteral("{ \"externalSystemId\": \"E1\", \"issuerVatNumber\": \"094000000\", "
                                   "\"invoiceIssueDate\": \"2026-07-01\", \"companyBranch\": \"0\", "
                                   "\"invoiceType\": \"11.1\", \"invoiceSeries\": \"ΑΛΠ\", \"invoiceAA\": \"42\", "
                                   "\"netValue\": 8.06, \"vatAmount\": 1.94, \"totalValue\": 10, "
                                   "\"paymentAmount\": 10, \"terminalId\": \"T1\", \"nspCode\": \"5\" }"));
    // The leading zeros are removed by converting to a number, so text with a letter in it is
    // refused with an exception and not passed on unchanged.
    payment.InvoiceAA = QStringLiteral("A12");
    EXPECT_THROW(provider.PaymentJson(payment, json), EConvertError);
}

using ParochosProvider = ProviderStubTest;

TEST_F(ParochosProvider, TheTokenIsKeptRefreshedAndCarriedByEveryAuthorizedCall)
{
    // All times in this test are counted from this moment. The access token lasts 600 seconds and
    // the refresh token 7200, which leaves a span in which only the second is still usable.
    const QDateTime now = clock->CurrentTime;
    stub->Script("/api/account/loginToSubscription",
                 {{200, LoginReply(QStringLiteral("JWT-1"), now.addSecs(600), now.addSecs(7200))}});
    // The answer names another address in url1. The later calls are still counted on the stub,
    // which shows that a refresh does not move the provider elsewhere.
    stub->Script("/api/token/refresh",
                 {{200, "{\"jwt\":\"JWT-2\",\"jwtExpiration\":\"2030-01-01T00:00:00Z\",\"url1\":\"http://elsewhere/\"}"}});
    stub->Script("/api/Finalize", {{200, "{\"status\":\"1\"}"}});
    const std::unique_ptr<TProvider> provider = NewProvider();
    TErrorRec error;
    TResponseRec response;
    // The first call logs in and the second reuses the token, hence one log-in request for two
    // operations.
    ASSERT_TRUE(provider->Finalize(QStringLiteral("E1"), error, response));
    ASSERT_TRUE(provider->Finalize(QStringLiteral("E1"), error, response));
    EXPECT_EQ(RequestsTo("/api/account/loginToSubscription").size(), 1u);
    EXPECT_EQ(response.Status, QStringLiteral("1"));

    // Expired access token, refresh token still valid: one refresh per operation,
    // since the kept token stays the first log-in's.
    clock->CurrentTime = now.addSecs(1200);
    // At 1200 seconds the access token is past its 600, while the refresh token still has 6000 to
    // go, so a refresh is made and no log-in.
    ASSERT_TRUE(provider->Finalize(QStringLiteral("E1"), error, response));
    EXPECT_EQ(RequestsTo("/api/token/refresh").size(), 1u);
    ASSERT_TRUE(provider->Finalize(QStringLiteral("E1"), error, response));
    EXPECT_EQ(RequestsTo("/api/token/refresh").size(), 2u);
    EXPECT_EQ(RequestsTo("/api/account/loginToSubscription").size(), 1u);

    // Both expired: a new log-in.
    clock->CurrentTime = now.addSecs(8000);
    // At 8000 seconds the refresh token's 7200 have passed too. The log-in script has a single
    // reply, so this second log-in hands out JWT-1 again.
    ASSERT_TRUE(provider->Finalize(QStringLiteral("E1"), error, response));
    EXPECT_EQ(RequestsTo("/api/account/loginToSubscription").size(), 2u);

    const auto logins = RequestsTo("/api/account/loginToSubscription");
    // An ordinary operation writes the member as "Email" with a capital, unlike the test log-in,
    // so the two bodies are checked separately.
    EXPECT_EQ(logins[0].body,
              "{ \"subscriptionKey\": \"sub-key-3\", \"Email\": \"shop@example.invalid\", \"password\": \"pass-word-9\" }");
    // Neither the log-in nor the refresh carries a bearer header; both put what identifies them in
    // the body.
    EXPECT_EQ(logins[0].Header("Authorization"), "");
    const auto refreshes = RequestsTo("/api/token/refresh");
    EXPECT_EQ(refreshes[0].body, "{ \"token\": \"JWT-1\", \"refreshToken\": \"R-JWT-1\" }");
    EXPECT_EQ(refreshes[0].Header("Authorization"), "");
    const auto calls = RequestsTo("/api/Finalize");
    // Has to stop the test on another count, because the loop below uses the index of each call to
    // read from an array of five.
    ASSERT_EQ(calls.size(), 5u);
    // Two calls use the first token, two use a refreshed one, and the last uses the token from the
    // new log-in.
    const char *bearers[] = {"Bearer JWT-1", "Bearer JWT-1", "Bearer JWT-2", "Bearer JWT-2", "Bearer JWT-1"};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].Header("Authorization"), bearers[i]) << i;
        EXPECT_EQ(calls[i].Header("X-Version"), "3.0");
        EXPECT_EQ(calls[i].body, "{ \"externalSystemId\": \"E1\" }");
    }
}

TEST_F(ParochosProvider, TestLoginFailsOnAnErrorAnswer)
{
    // The replies are used in order: the first attempt is refused and the second accepted. The
    // expiry times of the accepted one equal the present moment, which does not matter for a
    // log-in test.
    stub->Script("/api/account/loginToSubscription",
                 {{200, "{\"errorCode\":\"401\",\"errorCategory\":\"BED\",\"errorMessage\":\"Wrong password\"}"},
                  {200, LoginReply(QStringLiteral("J"), clock->CurrentTime, clock->CurrentTime)}});
    const std::unique_ptr<TProvider> provider = NewProvider();
    provider->Password.clear();
    TErrorRec error;
    // The error answer comes with HTTP status 200, so the failure has to be found in the body. The
    // category code BED is returned already translated.
    EXPECT_FALSE(provider->TestLogin(error));
    EXPECT_EQ(error.ErrorCode, QStringLiteral("401"));
    EXPECT_EQ(error.ErrorCategory, QStringLiteral("Provider Business error"));
    EXPECT_EQ(error.ErrorMessage, QStringLiteral("Wrong password"));
    EXPECT_FALSE(error.RawResponse.isEmpty());
    // A separate record keeps the values of the failed attempt from being mistaken for results of
    // the second.
    TErrorRec second;
    EXPECT_TRUE(provider->TestLogin(second));
    // The test log-in writes "email"; an empty password is left out.
    EXPECT_EQ(RequestsTo("/api/account/loginToSubscription").at(1).body,
              "{ \"subscriptionKey\": \"sub-key-3\", \"email\": \"shop@example.invalid\" }");
    // A successful test log-in leaves no token behind in the provider, so it cannot change how
    // later operations authenticate.
    EXPECT_TRUE(provider->Token.Jwt.isEmpty());
}

TEST_F(ParochosProvider, SendPollsUntilTheStatusSaysDone)
{
    struct Case
    {
        const char *name;
        int transmissionType;
        // HTTP status and body of each poll, in order. With fewer replies than polls the last one
        // repeats, so a single entry can stand for an answer that never changes.
        std::vector<std::pair<int, std::string>> replies;
        bool result;
        std::size_t requests;
        // A null errorMessage means the text is not checked for that case, which is used for the
        // HTTP 400 one.
        const char *errorCode, *errorMessage, *authentication;
        // All pauses the clock was asked for, in order: 500 before each poll, then after an
        // unfinished answer 1500 times the number of polls so far. Two polls give 500, 1500, 500.
        // Six unfinished ones end with 9000, since the pause is also made after the last.
        std::vector<int> waits;
    };
    // Running out of polls gives error 999 and puts "TimeOut" in the authentication code, while a
    // refusal or an HTTP error leaves that code empty. The difference matters afterwards, because
    // a timed-out document may still have reached the provider.
    const Case cases[] = {
        {"six replies without status 1", 0, {{200, StatusReply(0)}}, false, 6, "999", "Time Out", "TimeOut",
         {500, 1500, 500, 3000, 500, 4500, 500, 6000, 500, 7500, 500, 9000}},
        {"a 400 stops at once", 0, {{400, "{}"}}, false, 1, "400", nullptr, "", {500}},
        {"done at the second reply", 0, {{200, StatusReply(0)}, {200, StatusReply(1)}}, true, 2, "", "", "AC-1",
         {500, 1500, 500}},
        {"status 1 without the PDF polls on when the PDF counts", 1,
         {{200, StatusReply(1, ",\"pdfUploaded\":false")}, {200, StatusReply(1, ",\"pdfUploaded\":true")}}, true, 2,
         "", "", "AC-1", {500, 1500, 500}},
        {"status 1 without the PDF completes otherwise", 0, {{200, StatusReply(1, ",\"pdfUploaded\":false")}}, true,
         1, "", "", "AC-1", {500}},
        {"an error answer stops", 0,
         {{200, "{\"errorCode\":\"E7\",\"errorCategory\":\"TTA\",\"errorMessage\":\"down\"}"}}, false, 1, "E7", "down",
         "", {500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new stub per case starts the request counts from zero, and the recorded waits are
        // cleared for the same reason. The provider is made after the stub has been replaced.
        stub = std::make_unique<THttpsStub>(*certificates);
        clock->Waits.clear();
        stub->Script("/api/account/loginToSubscription",
                     {{200, LoginReply(QStringLiteral("J"), clock->CurrentTime.addSecs(3600),
                                       clock->CurrentTime.addSecs(7200))}});
        // The same accepted send in all cases, so the outcome depends on the polling alone.
        stub->Script("/api/send", {{200, SendAccepted}});
        stub->Script("/api/get", c.replies);
        const std::unique_ptr<TProvider> provider = NewProvider();
        // With 1 the send is finished once the status is 1 and the PDF is reported as uploaded;
        // with 0 the status alone is enough. Two of the cases give the same first reply and differ
        // by this setting.
        provider->TransmissionType = c.transmissionType;
        TErrorRec error;
        TResponseRec response;
        const QByteArray json = "{\"externalSystemId\":\"EXT-1\",\"series\":\"A\",\"aa\":7}";
        EXPECT_EQ(provider->SendInvoice(QStringLiteral("EXT-1"), json, error, response), c.result);
        EXPECT_EQ(RequestsTo("/api/get").size(), c.requests);
        EXPECT_EQ(error.ErrorCode, QLatin1String(c.errorCode));
        if (c.errorMessage) {
            EXPECT_EQ(error.ErrorMessage, QLatin1String(c.errorMessage));
        }
        EXPECT_EQ(response.AuthenticationCode, QLatin1String(c.authentication));
        EXPECT_EQ(clock->Waits, c.waits);
        // The document's JSON goes out byte for byte as it was given, with no reformatting, while
        // the status request has a body of its own holding just the id.
        EXPECT_EQ(RequestsTo("/api/send").at(0).body, json.toStdString());
        EXPECT_EQ(RequestsTo("/api/get").at(0).body, "{ \"externalSystemId\": \"EXT-1\" }");
        // Checked for successes alone, although an unfinished status answer in this test carries a
        // mark too.
        if (c.result) {
            EXPECT_EQ(response.Mark, QStringLiteral("400000123"));
            EXPECT_EQ(response.QrCode, QStringLiteral("https://qr.invalid/1"));
        }
    }
}

TEST_F(ParochosProvider, SendStopsAtAnErrorOfTheSendItself)
{
    stub->Script("/api/account/loginToSubscription",
                 {{200, LoginReply(QStringLiteral("J"), clock->CurrentTime.addSecs(3600),
                                   clock->CurrentTime.addSecs(7200))}});
    // A refusal arrives with HTTP 200, so the non-empty errorCode is what marks it as one.
    const std::string refused = "{\"errorCode\":\"V12\",\"errorCategory\":\"BTA\",\"errorMessage\":\"No VAT\","
                                "\"errorSeverity\":\"Error\"}";
    stub->Script("/api/send", {{200, refused}});
    const std::unique_ptr<TProvider> provider = NewProvider();
    TErrorRec error;
    TResponseRec response;
    EXPECT_FALSE(provider->SendInvoice(QStringLiteral("E"), "{\"series\":\"A\"}", error, response));
    EXPECT_EQ(error.ErrorCode, QStringLiteral("V12"));
    EXPECT_EQ(error.ErrorCategory, QStringLiteral("Business error by Tax Authorities"));
    EXPECT_EQ(error.ErrorSeverity, QStringLiteral("Error"));
    // The answer is kept unchanged next to the values read from it, which leaves the untranslated
    // category code available.
    EXPECT_EQ(error.RawResponse.toStdString(), refused);
    // A refused send must not be followed by polling, since there is no document to ask about.
    EXPECT_TRUE(RequestsTo("/api/get").empty());

    // No log-in at all: the transport's error, no time-out marker.
    stub = std::make_unique<THttpsStub>(*certificates);
    // The log-in itself fails here, so the HTTP status becomes the error code and the document is
    // not sent. No send path needs a script.
    stub->Script("/api/account/loginToSubscription", {{503, "{}"}});
    const std::unique_ptr<TProvider> second = NewProvider();
    TErrorRec failed;
    EXPECT_FALSE(second->SendInvoice(QStringLiteral("E"), "{}", failed, response));
    EXPECT_EQ(failed.ErrorCode, QStringLiteral("503"));
    EXPECT_TRUE(response.AuthenticationCode.isEmpty());
}

TEST_F(ParochosProvider, DocumentStatusFilesCancelAndCredits)
{
    stub->Script("/api/account/loginToSubscription",
                 {{200, LoginReply(QStringLiteral("J"), clock->CurrentTime.addSecs(3600),
                                   clock->CurrentTime.addSecs(7200))}});
    stub->Script("/api/get", {{200, StatusReply(1, ",\"publishStatus\":\"3\"")}});
    stub->Script("/api/getFiles", {{200, "{\"downloadUrl\":\"https://files.invalid/a.pdf\",\"fileName\":\"a.pdf\"}"}});
    stub->Script("/api/Cancel", {{200, "{\"status\":\"1\",\"cancellationMark\":\"400000999\"}"}});
    stub->Script("/api/uploadFileRequest", {{200, "{\"uploadUrl\":\"https://blob.invalid/u\",\"status\":\"0\"}"}});
    // Two replies for the two credits calls: the first succeeds and the second, at the end of the
    // test, fails.
    stub->Script("/api/Credits/UsageInfo",
                 {{200, "{\"balance\":120,\"total\":500,\"endDate\":\"2027-01-01\",\"description\":\"Πακέτο\"}"},
                  {500, "{}"}});
    const std::unique_ptr<TProvider> provider = NewProvider();
    TErrorRec error;
    TResponseRec response;
    ASSERT_TRUE(provider->GetDocument(QStringLiteral("E1"), error, response));
    EXPECT_EQ(response.Mark, QStringLiteral("400000123"));
    EXPECT_EQ(response.PublishStatus, QStringLiteral("3"));
    // The same record is passed again and the reply still contains a mark, yet the mark is empty
    // afterwards. This call thus clears what an earlier one left and fills in the publish status.
    ASSERT_TRUE(provider->GetPublishStatus(QStringLiteral("E1"), error, response));
    EXPECT_EQ(response.PublishStatus, QStringLiteral("3"));
    EXPECT_TRUE(response.Mark.isEmpty());
    ASSERT_TRUE(provider->GetFiles(QStringLiteral("E1"), error, response));
    EXPECT_EQ(response.DownloadUrl, QStringLiteral("https://files.invalid/a.pdf"));
    EXPECT_EQ(response.FileName, QStringLiteral("a.pdf"));
    // The request asks for the PDF by name, so the answer's download address refers to that file.
    EXPECT_EQ(RequestsTo("/api/getFiles").at(0).body, "{ \"externalSystemId\": \"E1\", \"fileIdentifiers\": [ \"pdf\" ] }");
    ASSERT_TRUE(provider->Cancel(QStringLiteral("E1"), QStringLiteral("400000123"), error, response));
    EXPECT_EQ(response.CancellationMark, QStringLiteral("400000999"));
    EXPECT_EQ(RequestsTo("/api/Cancel").at(0).body, "{ \"externalSystemId\": \"E1\", \"mark\": \"400000123\" }");
    // The braces give the id, the file name and the size in that order. The size is written as a
    // number without quotes.
    ASSERT_TRUE(provider->UploadFileRequest({QStringLiteral("E1"), QStringLiteral("A7.pdf"), 2048}, error, response));
    EXPECT_EQ(response.UploadUrl, QStringLiteral("https://blob.invalid/u"));
    EXPECT_EQ(RequestsTo("/api/uploadFileRequest").at(0).body,
              "{ \"externalSystemId\": \"E1\", \"fileName\": \"A7.pdf\", \"fileSize\": 2048 }");
    ASSERT_TRUE(provider->CreditsUsage(error, response));
    // The reply has bare numbers, but the record holds them as text, like the other values.
    EXPECT_EQ(response.Balance, QStringLiteral("120"));
    EXPECT_EQ(response.Total, QStringLiteral("500"));
    EXPECT_EQ(response.Description, QStringLiteral("Πακέτο"));
    // This is the one operation in the test checked for its HTTP method; it sends a GET.
    EXPECT_EQ(RequestsTo("/api/Credits/UsageInfo").at(0).method, "GET");
    // A failed credits call carries no details.
    TErrorRec creditsError;
    // The return value is the only sign of failure here. A caller that looked at the error code
    // alone would take the HTTP 500 for a success.
    EXPECT_FALSE(provider->CreditsUsage(creditsError, response));
    EXPECT_TRUE(creditsError.ErrorCode.isEmpty());
}

TEST_F(ParochosProvider, CardPaymentSignature)
{
    stub->Script("/api/account/loginToSubscription",
                 {{200, LoginReply(QStringLiteral("J"), clock->CurrentTime.addSecs(3600),
                                   clock->CurrentTime.addSecs(7200))}});
    // The clear text contains a semicolon and the timestamp has no zone mark. Both have to come
    // back exactly as received, because the timestamp is not turned into local time here.
    stub->Script("/api/requestPayment",
                 {{200, "{\"signature\":\"SIG\",\"uid\":\"U\",\"timestamp\":\"2026-07-01T12:00:00\","
                        "\"signatureClearText\":\"clear;text\"}"}});
    const std::unique_ptr<TProvider> provider = NewProvider();
    TErrorRec error;
    TResponseRec response;
    const QByteArray json = "{\"invoiceSeries\":\"A\",\"invoiceAA\":\"7\"}";
    ASSERT_TRUE(provider->RequestPayment(json, error, response));
    EXPECT_EQ(response.Signature, QStringLiteral("SIG"));
    EXPECT_EQ(response.SignatureClearText, QStringLiteral("clear;text"));
    EXPECT_EQ(response.Timestamp, QStringLiteral("2026-07-01T12:00:00"));
    // The payment JSON is built by the caller and forwarded untouched.
    EXPECT_EQ(RequestsTo("/api/requestPayment").at(0).body, json.toStdString());
}

TEST_F(ParochosProvider, TheDebugLogKeepsASafeNameAndNoSecret)
{
    QTemporaryDir folder;
    // The program folder and the log switch are shared by the whole process, so both are put back
    // after the send. The results are asserted after that, so that a failed send cannot leave them
    // changed for other tests.
    const QString keptFolder = ProgramFolder();
    SetProgramFolder(folder.path());
    // The switch is a function the provider asks, so it has to be set before the send starts.
    ProviderDebugLogSwitch() = [] { return true; };
    stub->Script("/api/account/loginToSubscription",
                 {{200, LoginReply(QStringLiteral("SECRET-JWT"), clock->CurrentTime.addSecs(3600),
                                   clock->CurrentTime.addSecs(7200))}});
    stub->Script("/api/send", {{200, SendAccepted}});
    stub->Script("/api/get", {{200, StatusReply(1)}});
    const std::unique_ptr<TProvider> provider = NewProvider();
    TErrorRec error;
    TResponseRec response;
    // The series holds a parent-folder step and slashes on purpose, since the log's file name is
    // made from the series and the number.
    const QByteArray json = QStringLiteral("{\"series\":\"../ΤΔΑ/x\",\"aa\":12}").toUtf8();
    const bool sent = provider->SendInvoice(QStringLiteral("E"), json, error, response);
    ProviderDebugLogSwitch() = nullptr;
    SetProgramFolder(keptFolder);
    ASSERT_TRUE(sent);

    const QStringList files = QDir(folder.filePath(QStringLiteral("_debug"))).entryList(QDir::Files);
    // Dots and slashes are dropped from the series, so "../ΤΔΑ/x" with number 12 becomes
    // ΤΔΑx12.txt. One file in the list also shows that the request and the status answers share a
    // log.
    ASSERT_EQ(files, QStringList{QStringLiteral("ΤΔΑx12.txt")});
    QFile log(folder.filePath(QStringLiteral("_debug/") + files.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Invoice-Request")));
    // Status answers are numbered from 0, and the first one already says done, so this is the
    // entry to expect.
    EXPECT_TRUE(text.contains(QStringLiteral("Status-Response-0")));
    EXPECT_TRUE(text.contains(QString(95, u'=')));
    // All three values were in use during this send: the key and the password in the log-in body,
    // the token in its reply and in the headers of the calls after it.
    for (const QString &secret : {QStringLiteral("pass-word-9"), QStringLiteral("sub-key-3"),
                                  QStringLiteral("SECRET-JWT")})
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("x12.txt"))));
}

/*
 * Sets up a local HTTPS server for each test and builds providers that talk to it. The
 * certificates and the provider registration last for the whole suite, while the stub and the CA
 * file variable are renewed for every test. LoginReply, RequestsTo and NewProvider use the stub,
 * so they can be called only after SetUp.
 */
#include "providerfixture.h"

#include <QFile>

std::unique_ptr<TTestCertificates> ProviderStubTest::certificates;

void ProviderStubTest::SetUpTestSuite()
{
    certificates = std::make_unique<TTestCertificates>(QStringLiteral("Hestova Provider CA"));
    RegisterInvProviders();
}

void ProviderStubTest::TearDownTestSuite()
{
    certificates.reset();
}

void ProviderStubTest::SetUp()
{
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a null
    // stub.
    ASSERT_TRUE(certificates->IsValid());
    qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(certificates->CaFile()));
    stub = std::make_unique<THttpsStub>(*certificates);
}

void ProviderStubTest::TearDown()
{
    qunsetenv("HESTOVA_HTTPS_CA_FILE");
}

std::string ProviderStubTest::LoginReply(const QString &jwt, const QDateTime &expires,
                                         const QDateTime &refreshExpires) const
{
    const auto stamp = [](const QDateTime &time) {
        // The Z is literal text and nothing is converted, so pass UTC times: noon on 1 July 2026
        // gives 2026-07-01T12:00:00.000Z.
        return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
    };
    return QStringLiteral("{\"jwt\":\"%1\",\"jwtExpiration\":\"%2\",\"jwtRefreshToken\":\"R-%1\","
                          "\"jwtRefreshTokenExpiration\":\"%3\",\"url1\":\"%4\"}")
        .arg(jwt, stamp(expires), stamp(refreshExpires), stub->Url())
        .toStdString();
}

std::vector<THttpsStub::Request> ProviderStubTest::RequestsTo(const std::string &path) const
{
    std::vector<THttpsStub::Request> result;
    for (const THttpsStub::Request &request : stub->Requests())
        if (request.target == path)
            result.push_back(request);
    return result;
}

std::unique_ptr<TProvider> ProviderStubTest::NewProvider() const
{
    std::unique_ptr<TProvider> provider = TProviderManager().GetInvProvider(1);
    provider->Url = stub->Url();
    provider->UserName = QStringLiteral("shop@example.invalid");
    provider->Password = QStringLiteral("pass-word-9");
    provider->SubscriptionKey = QStringLiteral("sub-key-3");
    // The clock is shared, so a test that moves it on also moves the provider's time.
    provider->SetClock(clock);
    return provider;
}

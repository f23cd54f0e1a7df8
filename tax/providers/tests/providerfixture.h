#pragma once

#include <testsupport/net/httpsstub.h>

#include <tax/providers/InvProvider.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A clock whose waits pass at once: each moves its time on and is kept.
class TTestProviderClock final : public TProviderClock
{
public:
    QDateTime Now() const override { return CurrentTime; }
    QTimeZone Zone() const override { return TimeZone; }
    void Wait(int ms) override
    {
        Waits.push_back(ms);
        CurrentTime = CurrentTime.addMSecs(ms);
    }

    QDateTime CurrentTime{QDate(2026, 7, 1), QTime(12, 0)};
    QTimeZone TimeZone{QTimeZone::utc()};
    std::vector<int> Waits;
};

// The HTTPS stub with a CA the client trusts (made once per suite), the provider
// registry and connector registered, and a test clock.
class ProviderStubTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A log-in reply whose token lasts until expires (UTC, "Z") and whose url1 is
    // the stub's address.
    std::string LoginReply(const QString &jwt, const QDateTime &expires, const QDateTime &refreshExpires) const;
    // The requests the stub received on one path, in order.
    std::vector<THttpsStub::Request> RequestsTo(const std::string &path) const;
    // A provider of id 1 pointed at the stub, on the test clock.
    std::unique_ptr<TProvider> NewProvider() const;

    static std::unique_ptr<TTestCertificates> certificates;
    std::unique_ptr<THttpsStub> stub;
    std::shared_ptr<TTestProviderClock> clock = std::make_shared<TTestProviderClock>();
};

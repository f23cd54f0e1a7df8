/*
 * Checks how failed logins are counted per key and turned into a wait that doubles up to a cap and
 * runs down with time. The fixture gives the policy a clock read from a member, so the tests move
 * time by hand and never sleep. Failures go in through Failed under one or more keys and are read
 * back as a remaining wait or as a count.
 */
#include <core/security/FailedLogins.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A policy of its own on a clock the test moves.
class FailedLoginsTest : public ::testing::Test
{
protected:
    FailedLoginsTest() { logins.Now = [this] { return now; }; }

    TFailedLogins::Clock::time_point now{};
    TFailedLogins logins;
};

struct WaitCase
{
    int Failures;
    std::chrono::milliseconds Wait;
};

class FailedLoginsWait : public FailedLoginsTest, public ::testing::WithParamInterface<WaitCase>
{
};

TEST_P(FailedLoginsWait, GrowsWithTheFailuresUpToTheCap)
{
    for (int i = 0; i < GetParam().Failures; ++i)
        logins.Failed({QStringLiteral("user:7")});
    EXPECT_EQ(logins.WaitBefore({QStringLiteral("user:7")}), GetParam().Wait);
    EXPECT_EQ(logins.WaitAfter(GetParam().Failures), GetParam().Wait);
}

// Three failures are free, the fourth costs 250 ms and each further one doubles it: 500 ms at
// five, 4000 at eight, 8000 at nine. At 1000 failures an uncapped doubling would overflow.
INSTANTIATE_TEST_SUITE_P(Failures, FailedLoginsWait,
                         ::testing::Values(WaitCase{0, 0ms}, WaitCase{3, 0ms}, WaitCase{4, 250ms}, WaitCase{5, 500ms},
                                           WaitCase{8, 4000ms}, WaitCase{9, 8000ms}, WaitCase{1000, 8000ms}));

TEST_F(FailedLoginsTest, TheWaitRunsFromTheLastFailureAndTheLongestKeyRules)
{
    for (int i = 0; i < 5; ++i)
        logins.Failed({QStringLiteral("device:HH"), QStringLiteral("address:10.0.0.1")});
    logins.Failed({QStringLiteral("address:10.0.0.1")});
    now += 300ms;
    // The address failed six times (1 s from its last failure), the device five (500 ms).
    EXPECT_EQ(logins.WaitBefore({QStringLiteral("device:HH")}), 200ms);
    // The user key has no failures; of 500 - 300 = 200 ms and 1000 - 300 = 700 ms the longer
    // rules, not the sum.
    EXPECT_EQ(logins.WaitBefore({QStringLiteral("user:1"), QStringLiteral("device:HH"), QStringLiteral("address:10.0.0.1")}),
              700ms);
    now += 1s;
    EXPECT_EQ(logins.WaitBefore({QStringLiteral("device:HH"), QStringLiteral("address:10.0.0.1")}), 0ms);
}

TEST_F(FailedLoginsTest, ASuccessClearsAndAQuietQuarterOfAnHourForgets)
{
    const QStringList keys{QStringLiteral("user:3")};
    for (int i = 0; i < 6; ++i)
        logins.Failed(keys);
    logins.Succeeded(keys);
    EXPECT_EQ(logins.Failures(keys.first()), 0);
    EXPECT_EQ(logins.WaitBefore(keys), 0ms);

    for (int i = 0; i < 6; ++i)
        logins.Failed(keys);
    now += 14min;
    EXPECT_EQ(logins.Failures(keys.first()), 6);
    // Exactly 15 minutes after the last failure already counts as forgotten.
    now += 1min;
    EXPECT_EQ(logins.Failures(keys.first()), 0);
    logins.Failed(keys);
    EXPECT_EQ(logins.Failures(keys.first()), 1) << "a forgotten count starts again";
}

TEST_F(FailedLoginsTest, AFloodOfKeysKeepsTheTableBoundedAndTheRecentCounts)
{
    TFailedLogins::TPolicy policy;
    policy.MaxKeys = 16;
    TFailedLogins small(policy);
    small.Now = [this] { return now; };
    for (int i = 0; i < 5; ++i)
        small.Failed({QStringLiteral("user:1")});
    for (int i = 0; i < 100; ++i) {
        // A distinct time for each key settles which is oldest; with 16 places, addresses 84 to 99
        // remain.
        now += 1ms;
        small.Failed({QStringLiteral("address:%1").arg(i)});
    }
    // The oldest counts went first: the last addresses are kept, the operator's is gone.
    EXPECT_EQ(small.Failures(QStringLiteral("address:99")), 1);
    EXPECT_EQ(small.Failures(QStringLiteral("address:84")), 1);
    EXPECT_EQ(small.Failures(QStringLiteral("address:83")), 0);
    EXPECT_EQ(small.Failures(QStringLiteral("user:1")), 0);
}

} // namespace

// The queue of questions about unlisted devices: bounded, each address a
// quarter of it, the device asking longest first, each device at most once
// whatever its letter case, none while the device is being asked about or for
// a while after the operator refused it, and a device that keeps asking reaches
// the operator in its turn however many new ids a few addresses send.
#include <exchange/storeserver/StoreDeviceQuestions.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = TStoreDeviceQuestions::Clock;

QStringList Drain(TStoreDeviceQuestions &questions, Clock::time_point now)
{
    QStringList asked;
    while (const auto question = questions.Next(now)) {
        asked.append(question->DeviceId + u'@' + question->Address);
        questions.Answered(question->DeviceId, true, now);
    }
    return asked;
}

TEST(StoreDeviceQuestions, TheDeviceAskingLongestIsAskedFirstAndEachOnce)
{
    TStoreDeviceQuestions questions(4, 60s);
    const Clock::time_point t0 {};
    EXPECT_TRUE(questions.Offer(QStringLiteral("A"), QStringLiteral("10.0.0.1"), t0));
    EXPECT_TRUE(questions.Offer(QStringLiteral("B"), QStringLiteral("10.0.0.2"), t0 + 1s));
    // The same device in other letters, from another address, keeps its place.
    EXPECT_FALSE(questions.Offer(QStringLiteral("a"), QStringLiteral("10.0.0.9"), t0 + 2s));
    EXPECT_TRUE(questions.Offer(QStringLiteral("C"), QStringLiteral("10.0.0.3"), t0 + 3s));
    EXPECT_TRUE(questions.Offer(QStringLiteral("D"), QStringLiteral("10.0.0.4"), t0 + 4s));
    // Full: a newcomer waits; the queued keep their places.
    EXPECT_FALSE(questions.Offer(QStringLiteral("E"), QStringLiteral("10.0.0.5"), t0 + 5s));
    EXPECT_EQ(questions.Size(), 4u);

    // A is asked about: not queued again while the question is open.
    const auto asking = questions.Next(t0 + 5s);
    ASSERT_TRUE(asking);
    EXPECT_EQ(asking->DeviceId, QStringLiteral("A"));
    EXPECT_EQ(asking->Address, QStringLiteral("10.0.0.9"));
    EXPECT_FALSE(questions.Offer(QStringLiteral("a"), QStringLiteral("10.0.0.1"), t0 + 6s));
    questions.Answered(QStringLiteral("A"), false, t0 + 6s);
    // E asks again and finds the place A left; D asked after E began, C before.
    EXPECT_TRUE(questions.Offer(QStringLiteral("E"), QStringLiteral("10.0.0.5"), t0 + 7s));
    EXPECT_EQ(Drain(questions, t0 + 8s),
              (QStringList {QStringLiteral("B@10.0.0.2"), QStringLiteral("C@10.0.0.3"), QStringLiteral("D@10.0.0.4"),
                            QStringLiteral("E@10.0.0.5")}));
}

TEST(StoreDeviceQuestions, ARefusedDeviceIsQueuedAgainOnlyAfterThePause)
{
    TStoreDeviceQuestions questions(16, 60s);
    const Clock::time_point t0 {};
    ASSERT_TRUE(questions.Offer(QStringLiteral("HH-NO"), QStringLiteral("10.0.0.1"), t0));
    EXPECT_EQ(Drain(questions, t0), QStringList {QStringLiteral("HH-NO@10.0.0.1")});
    EXPECT_FALSE(questions.Offer(QStringLiteral("hh-no"), QStringLiteral("10.0.0.1"), t0 + 59s));
    EXPECT_TRUE(questions.Offer(QStringLiteral("hh-no"), QStringLiteral("10.0.0.1"), t0 + 60s));
    // Nobody is there to answer: the queue is forgotten.
    questions.Clear();
    EXPECT_FALSE(questions.Next(t0 + 60s));
    EXPECT_TRUE(questions.Offer(QStringLiteral("hh-no"), QStringLiteral("10.0.0.1"), t0 + 60s));
}

// A churn of new ids, a hundred a second for five minutes, from a few addresses
// (the handheld's own among them, or not), while the operator answers a
// question every three seconds. A handheld that asks every two seconds is asked
// about in its turn: after the ids that began asking before it and still ask,
// never pushed out by those that came after it. An id that asked once is never
// asked about once it has gone stale.
struct ChurnCase
{
    const char *what;
    int addresses;
    // Whether the handheld shares an address with the churn.
    bool sharesAnAddress;
    // When the handheld begins to ask, after the churn began.
    std::chrono::seconds joins;
};

void PrintTo(const ChurnCase &c, std::ostream *out)
{
    *out << c.what;
}

class StoreDeviceQuestionsChurn : public ::testing::TestWithParam<ChurnCase>
{
};

TEST_P(StoreDeviceQuestionsChurn, ADeviceThatKeepsAskingReachesTheOperator)
{
    const ChurnCase &c = GetParam();
    TStoreDeviceQuestions questions(16, 60s, 30s);
    const Clock::time_point t0 {};
    const QString handheld = QStringLiteral("HH-REAL");
    const QString handheldAddress = c.sharesAnAddress ? QStringLiteral("10.0.1.0") : QStringLiteral("10.0.9.9");
    int churned = 0;
    QStringList asked;
    // Questions asked after the handheld began asking, before its own.
    int askedBefore = 0;
    std::optional<Clock::time_point> handheldAsked;
    for (auto now = t0; now < t0 + 300s && !handheldAsked; now += 10ms) {
        const auto since = now - t0;
        questions.Offer(QStringLiteral("FLOOD-%1").arg(churned), QStringLiteral("10.0.1.%1").arg(churned % c.addresses),
                        now);
        ++churned;
        if (since >= c.joins && (since - c.joins) % 2s == 0ms)
            questions.Offer(handheld, handheldAddress, now);
        if (since % 3s == 0ms) {
            if (const auto question = questions.Next(now)) {
                asked.append(question->DeviceId);
                if (question->DeviceId == handheld)
                    handheldAsked = now;
                else if (since >= c.joins)
                    ++askedBefore;
                questions.Answered(question->DeviceId, true, now);
            }
        }
    }
    ASSERT_TRUE(handheldAsked) << "never asked about, among " << asked.size() << " questions about " << churned
                               << " ids";
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(*handheldAsked - (t0 + c.joins));
    std::printf("[ figures  ] %s: the handheld asked about %lld s after it began asking, after %d other questions, "
                "among %d new ids\n",
                c.what, static_cast<long long>(waited.count()), askedBefore, churned);
    // Before it, only ids that began asking before it and were still in the
    // queue (sixteen at most), and none once stale.
    EXPECT_LE(askedBefore, 16);
    EXPECT_LE(waited, 33s);
}

INSTANTIATE_TEST_SUITE_P(
    Churns, StoreDeviceQuestionsChurn,
    ::testing::Values(ChurnCase {"a churn from four other addresses", 4, false, 20s},
                      ChurnCase {"a churn from eight addresses, the handheld's among them", 8, true, 20s},
                      ChurnCase {"a churn from the handheld's own address alone", 1, true, 20s},
                      ChurnCase {"a handheld that asks before the churn", 4, false, 0s}),
    [](const ::testing::TestParamInfo<ChurnCase> &info) {
        return std::string(info.param.joins.count() == 0 ? "AskingFirst"
                           : info.param.addresses == 1   ? "OwnAddressAlone"
                           : info.param.sharesAnAddress  ? "OwnAddressAmongEight"
                                                         : "OtherAddresses");
    });

} // namespace

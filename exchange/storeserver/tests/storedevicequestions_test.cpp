// The queue of questions about unlisted devices: bounded, each device at most
// once whatever its letter case, the oldest let go when full, none while the
// device is being asked about or for a while after the operator refused it.
#include <exchange/storeserver/StoreDeviceQuestions.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = TStoreDeviceQuestions::Clock;

QStringList Drain(TStoreDeviceQuestions &questions, Clock::time_point now)
{
    QStringList asked;
    while (const auto question = questions.Next()) {
        asked.append(question->DeviceId + u'@' + question->Address);
        questions.Answered(question->DeviceId, true, now);
    }
    return asked;
}

TEST(StoreDeviceQuestions, AFullQueueLetsItsOldestGoAndADeviceIsQueuedOnce)
{
    TStoreDeviceQuestions questions(3, 60s);
    const Clock::time_point t0 {};
    EXPECT_TRUE(questions.Offer(QStringLiteral("A"), QStringLiteral("10.0.0.1"), t0));
    EXPECT_TRUE(questions.Offer(QStringLiteral("B"), QStringLiteral("10.0.0.2"), t0));
    // The same device in other letters, from another address, keeps its place.
    EXPECT_FALSE(questions.Offer(QStringLiteral("a"), QStringLiteral("10.0.0.9"), t0));
    EXPECT_TRUE(questions.Offer(QStringLiteral("C"), QStringLiteral("10.0.0.3"), t0));
    EXPECT_TRUE(questions.Offer(QStringLiteral("D"), QStringLiteral("10.0.0.4"), t0));
    EXPECT_EQ(questions.Size(), 3u);

    // B is asked about: not queued again while the question is open.
    const auto asking = questions.Next();
    ASSERT_TRUE(asking);
    EXPECT_EQ(asking->DeviceId, QStringLiteral("B"));
    EXPECT_FALSE(questions.Offer(QStringLiteral("b"), QStringLiteral("10.0.0.2"), t0));
    // A was let go when D came: it is queued again when it asks again.
    EXPECT_TRUE(questions.Offer(QStringLiteral("A"), QStringLiteral("10.0.0.1"), t0));
    questions.Answered(QStringLiteral("B"), false, t0);
    EXPECT_TRUE(questions.Offer(QStringLiteral("B"), QStringLiteral("10.0.0.2"), t0));
    EXPECT_EQ(Drain(questions, t0),
              (QStringList { QStringLiteral("D@10.0.0.4"), QStringLiteral("A@10.0.0.1"), QStringLiteral("B@10.0.0.2") }));
}

TEST(StoreDeviceQuestions, ARefusedDeviceIsQueuedAgainOnlyAfterThePause)
{
    TStoreDeviceQuestions questions(16, 60s);
    const Clock::time_point t0 {};
    ASSERT_TRUE(questions.Offer(QStringLiteral("HH-NO"), QStringLiteral("10.0.0.1"), t0));
    EXPECT_EQ(Drain(questions, t0), QStringList { QStringLiteral("HH-NO@10.0.0.1") });
    EXPECT_FALSE(questions.Offer(QStringLiteral("hh-no"), QStringLiteral("10.0.0.1"), t0 + 59s));
    EXPECT_TRUE(questions.Offer(QStringLiteral("hh-no"), QStringLiteral("10.0.0.1"), t0 + 60s));
    // Nobody is there to answer: the queue is forgotten.
    questions.Clear();
    EXPECT_FALSE(questions.Next());
    EXPECT_TRUE(questions.Offer(QStringLiteral("hh-no"), QStringLiteral("10.0.0.1"), t0 + 60s));
}

} // namespace

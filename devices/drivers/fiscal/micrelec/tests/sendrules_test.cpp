#include "MicrelecFixture.h"

#include "devices/serial/PosSerialPort.h"

namespace {

using Action = TMicrelecDevice::Action;

// A driver's own send rules: the ACK wait and the attempts of one model.
TMicrelecSendRules familyRules(qint32 ackWait, bool nakEndsAttempt)
{
    TMicrelecSendRules rules;
    rules.AckWaitTicks = ackWait;
    rules.Attempts = 3;
    rules.AttemptsAfterTimeout = 370;
    rules.NakEndsAttempt = nakEndsAttempt;
    return rules;
}

TEST_F(MicrelecTest, OwnAckWaitSetsTheAnswerWaitToo)
{
    TMicrelecDM &d = open();
    d.SendEnqFirst = 0;
    MicrelecLinkSettings().WaitTicks = 500; // the process-wide wait does not reach the driver's own
    d.SendRules = familyRules(18, false);
    device.Script.push_back({ Action::AckOnly, 0 });
    const qint64 start = clock.Now;
    EXPECT_FALSE(d.PosWrite(QStringLiteral("q/")));
    EXPECT_GE(clock.Now - start, 90 * TickMilliseconds);
    EXPECT_LT(clock.Now - start, 100 * TickMilliseconds);
}

TEST_F(MicrelecTest, PaperEndRepeatsTheFrameOrTheWholeCommandByTheRules)
{
    struct Case
    {
        bool repeatsFrame;
        bool repeatsCommand;
        Action action; // how the device answers 25
        bool sent;
        int commands;
    };
    const Case cases[] = {
        { false, false, Action::AnswerNoAck, false, 1 }, // the link's rule: an error answer ends the call
        { true, false, Action::AnswerNoAck, true, 2 }, // the frame again in the next attempt
        { false, false, Action::Status, false, 1 },
        { false, true, Action::Status, true, 3 }, // the whole command again while the paper is out
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commands);
        TMicrelecDM &d = open();
        d.SendEnqFirst = 0;
        d.SendRules.PaperEndRepeatsFrame = c.repeatsFrame;
        d.SendRules.PaperEndRepeatsCommand = c.repeatsCommand;
        device.Commands.clear();
        device.Script.push_back({ c.action, 25 });
        if (c.repeatsCommand)
            device.Script.push_back({ c.action, 25 });
        EXPECT_EQ(d.PosWrite(QStringLiteral("7/1/1/ΓΡΑΜΜΗ/")), c.sent);
        EXPECT_EQ(device.Commands.size(), c.commands);
        if (!c.sent) {
            EXPECT_EQ(d.Status().LastError.Code, 25);
        }
        driver.reset();
    }
}

TEST_F(MicrelecTest, PaperEndThatLastsFailsOnceTheBusyLimitHasPassed)
{
    MicrelecLinkSettings().BusyLimitTicks = 40;
    TMicrelecDM &d = open();
    d.SendEnqFirst = 0;
    d.SendRules.PaperEndRepeatsCommand = true;
    for (int i = 0; i < 50; ++i)
        device.Script.push_back({ Action::Status, 25 });
    EXPECT_FALSE(d.PosWrite(QStringLiteral("q/")));
    EXPECT_EQ(d.Status().LastError.Failed, 1);
    EXPECT_EQ(d.Status().LastError.Code, 25);
    EXPECT_EQ(d.Status().LastError.Text, QStringLiteral("Cannot execute with online active [ 25 19H]"));
    EXPECT_EQ(d.StatusCode, 25);
    // Every 9 ticks within 40: a few repeats, not fifty.
    EXPECT_GE(device.Commands.size(), 3);
    EXPECT_LE(device.Commands.size(), 7);
    EXPECT_EQ(d.CommandInProgress, 0);
}

} // namespace

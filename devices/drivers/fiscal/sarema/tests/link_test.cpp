/*
 * Checks the link layer of the Sarema driver: how payloads are framed, how received bytes are cut
 * back into frames, and how ACK, NAK, CAN and ESC steer an exchange. The first tests call static
 * functions and need no port. The rest use a driver opened against a simulated register, whose
 * Start makes the status frames flow that the driver waits for before it writes; some tests leave
 * it unstarted and push raw bytes instead. On top of this sit the record transfers, DumpFile and
 * WriteRecord, and the retry after error frames.
 */
#include "SaremaFixture.h"
#include <testsupport/devices/possettings.h>

struct FrameCase
{
    QByteArray payload;
    // Layout on the wire: STX (02), a two-byte length with the high byte first, the payload, one
    // check byte. KY gives 02 00 02 4B 59 2E.
    QByteArray wire;
};

class SaremaFrameTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(SaremaFrameTest, PayloadGoesOutWithLengthAndCheck)
{
    const QList<QByteArray> frames = TSaremaOnLineDM::BuildFrames(GetParam().payload);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.at(0).toHex(' '), GetParam().wire.toHex(' '));
    EXPECT_TRUE(TSaremaOnLineDM::IsFrameValid(frames.at(0)));
}

INSTANTIATE_TEST_SUITE_P(Payloads, SaremaFrameTest,
    ::testing::Values(FrameCase { "a", QByteArray::fromHex("0200016168") },
        FrameCase { "K", QByteArray::fromHex("0200014B52") },
        FrameCase { "KY", QByteArray::fromHex("0200024B592E") }));

// The length field has 15 bits for the size, so a chunk holds at most 32767 bytes; bit 15 says
// that more follows. 40000 bytes give 32767 with length FFFF (8000 + 7FFF) and the remaining 7233,
// which is 1C41. The 4 added to the sizes covers STX, two length bytes and the check.
TEST(SaremaLink, LongPayloadIsCutIntoChunksWithBit15OnAllButTheLast)
{
    const QList<QByteArray> frames = TSaremaOnLineDM::BuildFrames(QByteArray(40000, 'x'));
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames.at(0).mid(1, 2).toHex(), "ffff");
    EXPECT_EQ(frames.at(0).size(), 32767 + 4);
    EXPECT_EQ(frames.at(1).mid(1, 2).toHex(), "1c41");
    EXPECT_EQ(frames.at(1).size(), 7233 + 4);
}

TEST(SaremaLink, FrameWithWrongCheckOrLengthIsInvalid)
{
    QByteArray frame = TSaremaOnLineDM::BuildFrames("KY").at(0);
    frame[frame.size() - 1] = char(frame.back() + 1);
    EXPECT_FALSE(TSaremaOnLineDM::IsFrameValid(frame));
    // Check byte 2E is the one KY gets above, but the length claims 5 bytes where 2 are present.
    EXPECT_FALSE(TSaremaOnLineDM::IsFrameValid(QByteArray::fromHex("0200054B592E")));
}

TEST(SaremaLink, RegisterCharacterSetBothWays)
{
    // Direction 1 is towards the register, 0 back from it, and 2 gives an empty text. Case and
    // accents are lost on the way: Γαλα goes out as qArA and comes back as ΓΑΛΑ.
    EXPECT_EQ(TSaremaOnLineDM::ConvertDeviceText(QStringLiteral("Γαλα"), 1), QStringLiteral("qArA"));
    EXPECT_EQ(TSaremaOnLineDM::ConvertDeviceText(QStringLiteral("Ώρα 1"), 1), QStringLiteral("mPA 1"));
    EXPECT_EQ(TSaremaOnLineDM::ConvertDeviceText(QStringLiteral("qArA"), 0), QStringLiteral("ΓΑΛΑ"));
    // 'g' is read as 'm' (Ω); Latin look-alikes come back Greek.
    EXPECT_EQ(TSaremaOnLineDM::ConvertDeviceText(QStringLiteral("gA7"), 0), QStringLiteral("ΩΑ7"));
    EXPECT_TRUE(TSaremaOnLineDM::ConvertDeviceText(QStringLiteral("abc"), 2).isEmpty());
    // Names in records fill 15 bytes, so four letters get 11 spaces.
    EXPECT_EQ(TSaremaOnLineDM::RecordText(QStringLiteral("Γαλα")).toHex(' '),
        QByteArray("qArA" + QByteArray(11, ' ')).toHex(' '));
}

TEST_F(SaremaTest, EmptySynchroWriteWaitsForOneStatusFrameAndSendsNothing)
{
    open();
    device.Start();
    EXPECT_TRUE(driver->SynchroWrite({}, true));
    // With no payload the call succeeds once a status frame has come; the driver neither claims
    // the line nor writes.
    EXPECT_TRUE(device.Pty.Received().isEmpty());
    EXPECT_EQ(driver->Status().ReceiptOpen, 0);
}

TEST_F(SaremaTest, SynchroWriteWithoutStatusFramesFailsAfterThreeAttempts)
{
    open();
    // Mute withholds the status frames, so all three attempts time out before the command is
    // written. The failure path must also release LinkBusy, or the driver would look busy from
    // then on.
    device.Mute = true;
    EXPECT_FALSE(driver->SynchroWrite("a", true));
    EXPECT_TRUE(device.Commands.isEmpty());
    EXPECT_EQ(driver->TimeoutCount(), 3);
    EXPECT_EQ(commEvents.count(QStringLiteral("99 SKIP")), 3);
    EXPECT_EQ(driver->LinkBusy, 0);
    EXPECT_TRUE(driver->ComPort->DataAvailable());
}

TEST_F(SaremaTest, CommandClaimsTheLineWithEscThenWritesItsFrame)
{
    open();
    device.Start();
    ASSERT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(device.Commands, QList<QByteArray> { "a" });
    EXPECT_TRUE(device.Controls.startsWith(char(0x1B)));
}

TEST_F(SaremaTest, NakedFrameIsWrittenAgain)
{
    open();
    device.Start();
    // The first frame is refused with a NAK. Commands still shows a single "a", as the refused
    // copy is not recorded there; NakCount is what shows the repeat.
    device.NakFrames = 1;
    ASSERT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(device.Commands, QList<QByteArray> { "a" });
    EXPECT_EQ(driver->NakCount(), 1);
    EXPECT_TRUE(commEvents.contains(QStringLiteral("99 NACK")));
}

TEST_F(SaremaTest, FrameWithBadCheckIsNakedAndNotDispatched)
{
    open();
    int subtotals = 0;
    EditEvents(*driver)->OnSubtotal = [&subtotals] { ++subtotals; };
    QByteArray frame = TSaremaXTDevice::Frame("=");
    // One flipped bit in the check byte is enough. The driver answers NAK (0x15), and NakCount
    // rises here for a NAK sent, where the test above counts one received.
    frame[frame.size() - 1] = char(frame.back() ^ 0x01);
    device.SendRaw(frame);
    ASSERT_TRUE(runUntil([this] { return device.Controls.contains(char(0x15)); }));
    EXPECT_EQ(subtotals, 0);
    EXPECT_EQ(driver->NakCount(), 1);
    EXPECT_TRUE(commEvents.contains(QStringLiteral("99 NACK")));
}

TEST_F(SaremaTest, FrameRepeatedAfterCanIsAckedButNotDispatchedAgain)
{
    open();
    int subtotals = 0;
    EditEvents(*driver)->OnSubtotal = [&subtotals] { ++subtotals; };
    const QByteArray frame = TSaremaXTDevice::Frame("=");
    device.SendRaw(frame);
    ASSERT_TRUE(runUntil([this] { return device.Controls.count(char(0x06)) == 1; }));
    // CAN (0x18) announces a repeat, as after a lost ACK. The driver has to acknowledge the frame
    // again, yet must not raise its event twice.
    device.SendRaw(QByteArray(1, char(0x18)) + frame);
    ASSERT_TRUE(runUntil([this] { return device.Controls.count(char(0x06)) == 2; }));
    EXPECT_EQ(subtotals, 1);
    // The CAN counts for the frame after it only: the same event once more is a new one.
    device.SendRaw(frame);
    ASSERT_TRUE(runUntil([this] { return device.Controls.count(char(0x06)) == 3; }));
    EXPECT_EQ(subtotals, 2);
}

TEST_F(SaremaTest, FrameSplitOverReadsIsTakenWhenComplete)
{
    open();
    const QByteArray frame = TSaremaXTDevice::Frame("&P");
    // Two stray bytes, then the first four of the frame. ParseReceiveBuffer returns 1 while a
    // frame is incomplete and keeps its bytes; with the rest appended it returns 3 and leaves the
    // whole frame in ReceivedFrame.
    driver->ReceiveBuffer = QByteArray("\x01\x09") + frame.left(4);
    EXPECT_EQ(driver->ParseReceiveBuffer(), 1u);
    driver->ReceiveBuffer += frame.mid(4);
    EXPECT_EQ(driver->ParseReceiveBuffer(), 3u);
    EXPECT_EQ(driver->ReceivedFrame, frame);
    // The garbage before the STX went with it.
    EXPECT_TRUE(driver->ReceiveBuffer.isEmpty());
}

TEST_F(SaremaTest, DumpFileHandlesStatusFramesBeforeTheRecord)
{
    open();
    device.Start();
    device.Reply = [](const QByteArray &command) -> std::optional<QList<QByteArray>> {
        if (!command.startsWith(">6"))
            return std::nullopt;
        // Two status frames come before the data. DumpFile has to act on them, the quote marking
        // the receipt as open, and keep them out of the record.
        return QList<QByteArray> { ")", "\"", QByteArray::fromHex("060d172400") };
    };
    QByteArray record;
    ASSERT_TRUE(driver->DumpFile(1, '6', 5, record));
    EXPECT_EQ(record.toHex(), "060d172400");
    EXPECT_EQ(driver->Status().ReceiptOpen, 1);
    // Record number 1 goes out as two bytes, low byte first.
    EXPECT_EQ(device.Commands.last(), QByteArray(">6") + char(1) + char(0));
}

TEST_F(SaremaTest, RecordLongerThanTheBufferStaysZeroFilledAndCountsAsRead)
{
    open();
    device.Start();
    // Six bytes are stored where five are asked for. None of them is copied: the caller gets true
    // and five zero bytes, so the return value does not tell this from a record of zeros.
    device.Records[{ '6', 1 }] = QByteArray::fromHex("060d17240011");
    QByteArray record;
    EXPECT_TRUE(driver->DumpFile(1, '6', 5, record));
    EXPECT_EQ(record, QByteArray(5, '\0'));
}

TEST_F(SaremaTest, WriteRecordSendsTheDataAfterTheRegisterTookTheNumber)
{
    open();
    device.Start();
    const QByteArray data = SaremaRecord(37, { { 22, "NAME" } });
    ASSERT_TRUE(driver->WriteRecord(258, 'R', data));
    // 258 is 0x0102, sent as 02 01. The number frame goes first, and the 37 data bytes follow once
    // it is accepted.
    EXPECT_EQ(device.Commands.at(0), QByteArray("<R") + char(2) + char(1));
    EXPECT_EQ((device.Records.value({ 'R', 258 })), data);
}

TEST_F(SaremaTest, ErrorFrameFailsTheCommandWithTheRegistersNumber)
{
    open();
    device.Start();
    device.Reply = [](const QByteArray &command) -> std::optional<QList<QByteArray>> {
        if (command != "D")
            return std::nullopt;
        return QList<QByteArray> { "!17" };
    };
    // Each attempt after the first clears the register's entry with "K" first.
    EXPECT_FALSE(driver->FeedPaper(1));
    EXPECT_EQ(driver->Status().LastError.Failed, 1);
    EXPECT_EQ(driver->Status().LastError.Code, 17);
    EXPECT_EQ(device.Commands, (QList<QByteArray> { "D", "K", "D", "K", "D" }));
    EXPECT_EQ(commEvents.count(QStringLiteral("99 Error-17")), 3);
}

TEST_F(SaremaTest, ErrorOnceIsClearedByTheNextAttempt)
{
    open();
    device.Start();
    // A single error leaves nothing in LastError once a later attempt succeeds, so Failed reflects
    // the outcome of the command and not its history.
    device.ErrorOnNext = 17;
    EXPECT_TRUE(driver->FeedPaper(1));
    EXPECT_EQ(driver->Status().LastError.Failed, 0);
    EXPECT_EQ(device.Commands, (QList<QByteArray> { "D", "K", "D" }));
}

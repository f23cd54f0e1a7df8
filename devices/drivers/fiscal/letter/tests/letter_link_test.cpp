/*
 * Checks the link layer on two levels. The plain tests call frame building, number packing and the
 * receive buffer parser directly, with no device behind them. The fixture tests open a driver
 * against a simulated register, send a command or let the register send a frame, and then compare
 * bytes, control characters and events. Steps for the register must be pushed before the command
 * that meets them; once they are used up, it answers normally.
 */
#include "LetterFixture.h"
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/letter/LetterPrinterDM.h"

#include <QRegularExpression>

namespace {

using Action = TLetterDevice::Action;

struct FrameCase
{
    quint8 sequence;
    const char *command;
    const char *frame;
};

TEST(LetterFrames, BuiltEscapedAndCheckedAsTheDeviceExpects)
{
    // The last byte before the optional ACK is the XOR of the unescaped bytes after 10 02, with
    // the closing 03 included and the DLE before it left out. In the first case 53 ^ 03 = 50, in
    // the second 10 ^ 54 ^ 03 = 47, where the doubled 10 counts once.
    const FrameCase cases[] = {
        {0x00, "53", "10 02 00 00 00 00 53 10 03 50 06"},
        {0x10, "54", "10 02 10 10 00 00 00 54 10 03 47 06"},
        {0x05, "41 02 0E 01 93 91", "10 02 05 00 00 00 41 02 0E 01 93 91 10 03 48 06"},
        // A DLE in the command is doubled and counted once.
        {0x00, "4F 10 41", "10 02 00 00 00 00 4F 10 10 41 10 03 1D 06"},
    };
    for (const FrameCase &c : cases) {
        const QByteArray frame = TLetterProtocolDM::BuildFrame(c.sequence, letterBytes(c.command), true);
        EXPECT_EQ(frame.toHex(' '), letterBytes(c.frame).toHex(' ')) << c.frame;
        const QByteArray withoutAck = frame.chopped(1);
        EXPECT_TRUE(TLetterProtocolDM::IsFrameValid(withoutAck));
        QByteArray bad = withoutAck;
        // One flipped bit in the check is enough to make the frame invalid.
        bad[bad.size() - 1] = char(bad.back() ^ 1);
        EXPECT_FALSE(TLetterProtocolDM::IsFrameValid(bad));
        const QByteArray plain = TLetterProtocolDM::UnescapeFrame(withoutAck);
        // Six bytes stand before the command (10 02, the sequence and three zeros) and three after
        // it (10 03 and the check), hence the 9.
        EXPECT_EQ(plain.mid(6, plain.size() - 9), letterBytes(c.command));
        EXPECT_EQ(quint8(plain.at(2)), c.sequence);
    }
    EXPECT_EQ(TLetterProtocolDM::BuildFrame(0, "S", false), letterBytes("10 02 00 00 00 00 53 10 03 50"));
}

TEST(LetterNumbers, KeysAndPackedFields)
{
    struct KeyCase
    {
        double value;
        const char *keys;
    };
    // Digits 1 to 9 are keyed as themselves, zero as 0A and the decimal point as 0D, so 1230
    // becomes 01 02 03 0A. A fraction below one keeps its leading zero.
    for (const KeyCase &c : {KeyCase{2.5, "02 0D 05"}, KeyCase{10, "01 0A"}, KeyCase{1.5, "01 0D 05"},
                             KeyCase{1230, "01 02 03 0A"}, KeyCase{0.125, "0A 0D 01 02 05"}})
        EXPECT_EQ(TLetterProtocolDM::AmountKeys(c.value).toHex(' '), letterBytes(c.keys).toHex(' ')) << c.value;
    // Typed text keeps its trailing zero, unlike an amount: "1,50" ends in 0A, while 1.5 stops at
    // 05.
    EXPECT_EQ(TLetterProtocolDM::TypedKeys(QStringLiteral("1,50")), letterBytes("01 0D 05 0A"));

    struct BcdCase
    {
        double value;
        int minBytes;
        const char *bcd;
    };
    // Prices are packed with two decimals and padded on the left. The byte count is a minimum and
    // not a limit: 123456.78 takes four bytes although three were asked for.
    for (const BcdCase &c : {BcdCase{12.34, 4, "00 00 12 34"}, BcdCase{1234.50, 4, "00 12 34 50"},
                             BcdCase{0, 4, "00 00 00 00"}, BcdCase{12.34, 3, "00 12 34"},
                             BcdCase{1234.50, 3, "12 34 50"}, BcdCase{0.5, 4, "00 00 00 50"},
                             BcdCase{123456.78, 3, "12 34 56 78"}})
        EXPECT_EQ(TLetterProtocolDM::PriceToBcd(c.value, c.minBytes).toHex(' '), letterBytes(c.bcd).toHex(' '))
            << c.value;

    EXPECT_EQ(TLetterProtocolDM::BytesToHex(letterBytes("00 12 3A")), QStringLiteral("00123A"));
    EXPECT_EQ(TLetterProtocolDM::HexToInt(QStringLiteral("0123")), 123);
    EXPECT_EQ(TLetterProtocolDM::HexToInt(QStringLiteral("1A")), 0); // a field that is not BCD
    EXPECT_EQ(TLetterProtocolDM::HexToFloat(QStringLiteral("0000012345")), 12345.0);
    EXPECT_EQ(TLetterProtocolDM::HexToFloat(QStringLiteral("00000F2345")), 0.0);
    // This one reads base 16, so 1A is 16 + 10 = 26, where the BCD reader above gives 0.
    EXPECT_EQ(TLetterProtocolDM::HexToIntHex(QStringLiteral("1A")), 26);
}

struct ParseCase
{
    const char *name;
    QByteArray buffer;
    // The cases show 0 for nothing to take, 1 for an unfinished frame, 2 for a bad check, 3 for a
    // frame and 4 for an ACK.
    QList<quint32> codes; // the codes of successive parses
    QByteArray left;      // the buffer afterwards
};

TEST(LetterReceiveBuffer, SplitsFramesAndControlBytes)
{
    const QByteArray status = TLetterDevice::Frame(7, letterBytes("53 00 00 01 00 01"));
    const QByteArray doubled = TLetterDevice::Frame(0x10, letterBytes("59 03 10 02"));
    QByteArray badCheck = status;
    badCheck[badCheck.size() - 1] = char(badCheck.back() ^ 0x11);
    const ParseCase cases[] = {
        {"ACK then a frame", char(0x06) + status, {4, 3, 0}, {}},
        {"a frame then ACK: only the ACK", status + char(0x06), {4, 0}, {}},
        {"a doubled DLE inside", doubled, {3, 0}, {}},
        {"a bad check", badCheck, {2, 0}, {}},
        {"truncated", status.left(8), {1, 1}, status.left(8)},
        {"noise kept until a frame", QByteArray("zz\xff"), {0}, QByteArray("zz\xff")},
        {"noise goes with the frame", QByteArray("zz\xff") + status, {3, 0}, {}},
        {"a trailing lone DLE", QByteArray(1, char(0x06)) + char(0x10), {4, 0}, QByteArray(1, char(0x10))},
        {"two frames: the later one", status + doubled, {3, 0}, {}},
    };
    for (const ParseCase &c : cases) {
        TLetterProtocolDM driver;
        driver.ReceiveBuffer = c.buffer;
        QList<quint32> codes;
        // The parser runs once per expected code, so a closing 0 proves that nothing more is
        // found, and the second 1 that an unfinished frame stays in place.
        for (qsizetype i = 0; i < c.codes.size(); ++i)
            codes << driver.ParseReceiveBuffer();
        EXPECT_EQ(codes, c.codes) << c.name;
        EXPECT_EQ(driver.ReceiveBuffer, c.left) << c.name;
    }

    TLetterProtocolDM driver;
    driver.ReceiveBuffer = doubled;
    ASSERT_EQ(driver.ParseReceiveBuffer(), 3u);
    // The received frame is kept unescaped: the sequence 10 and the 10 inside the record each
    // appear once.
    EXPECT_EQ(driver.ReceivedFrame.mid(2, 8).toHex(' '), letterBytes("10 00 00 00 59 03 10 02").toHex(' '));
    EXPECT_EQ(driver.SequenceValue, 0x10);

    // A frame followed by ACK is taken out without being handled, but its
    // sequence byte still counts.
    driver.ReceiveBuffer = status + char(0x06);
    ASSERT_EQ(driver.ParseReceiveBuffer(), 4u);
    // The skipped frame still replaces the earlier one: it has 15 bytes, the previous one had 13
    // after unescaping.
    EXPECT_EQ(driver.ReceivedFrame.size(), status.size());
}

TEST_F(LetterTest, StatusCommandGoesOutAndItsAnswerIsDecoded)
{
    auto &d = open<TDitron258FiscalDM>();
    device.SetStatus(0x08, 0x2A, 0x01, 1);
    ASSERT_TRUE(d.SendCommand("S"));
    EXPECT_EQ(device.Received().left(11), letterBytes("10 02 00 00 00 00 53 10 03 50 06"));
    EXPECT_EQ(d.Status().LastError.Failed, 1);
    EXPECT_EQ(d.Status().LastError.Code, 0x2A);
    EXPECT_EQ(d.Status().ReceiptOpen, 1);
    EXPECT_EQ(d.Status().TillOpen, 1);
    // The host's sequence follows the device's frame.
    EXPECT_EQ(d.SequenceValue, 1);
    EXPECT_TRUE(waitFor([&] { return device.Controls().count(char(0x06)) == 2; })); // the frame's ACK byte and the answer's ACK
}

// A true result from the send means that the register gave a definite reply, even a refusal. The
// refusal itself shows in LastError, so "sent" and "failed" can both be true.
struct ControlCase
{
    const char *name;
    QList<TLetterDevice::Step> steps;
    bool sent;
    bool failed;
    int frames;         // command frames sent
    const char *events; // communication events
};

class LetterControlBytes : public LetterTest, public ::testing::WithParamInterface<ControlCase>
{
};

TEST_P(LetterControlBytes, DecideTheSend)
{
    const ControlCase &c = GetParam();
    auto &d = open<TDitron258FiscalDM>();
    for (const TLetterDevice::Step &step : c.steps)
        device.Push(step);
    EXPECT_EQ(d.SendCommand("S"), c.sent);
    EXPECT_EQ(d.Status().LastError.Failed, c.failed ? 1 : 0);
    EXPECT_EQ(device.Commands().size(), c.frames);
    EXPECT_EQ(commEvents.join(u','), QString::fromLatin1(c.events));
}

// A command goes out at most three times here. NAK, silence and CAN lead to a repeat of the
// command, whereas a garbled answer is refused with a NAK and repeated by the register, so the
// frame count stays at 1. An ACK without an answer ends in failure with no repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, LetterControlBytes,
    ::testing::Values(
        ControlCase{"answered", {}, true, false, 1, ""},
        ControlCase{"NAK then answered", {{Action::Nak}}, true, false, 2, "99 NACK"},
        ControlCase{"three NAKs", {{Action::Nak}, {Action::Nak}, {Action::Nak}}, false, false, 3,
                    "99 NACK,99 NACK,99 NACK"},
        ControlCase{"silent", {{Action::Silent}, {Action::Silent}, {Action::Silent}}, false, false, 3,
                    "99 SKIP,99 SKIP,99 SKIP"},
        ControlCase{"CAN waits to the time-out", {{Action::Can}}, true, false, 2, "99 SKIP,99 SKIP"},
        ControlCase{"BEL refuses", {{Action::Bel}}, true, true, 1, "99 ERR"},
        ControlCase{"error answer", {{Action::Error, 12}}, true, true, 1, "99 Error-12"},
        ControlCase{"garbled answer sent again", {{Action::Garble}}, true, false, 1, "99 NACK"},
        ControlCase{"acknowledged, never confirmed", {{Action::AckOnly}}, false, false, 1, ""}),
    [](const auto &info) {
        // Test names may not hold spaces or punctuation, so everything but letters is removed.
        QString name = QString::fromLatin1(info.param.name);
        name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
        return name.toStdString();
    });

// A repeat is recognised by its sequence byte and not by its content: the same record under 0x22
// is booked again.
TEST_F(LetterTest, RepeatedDeviceFrameIsAcknowledgedTwiceHandledOnce)
{
    auto &d = open<TDitron258FiscalDM>();
    int sales = 0;
    EditEvents(d)->OnSaleLine = [&](qint32, double, double, double) { ++sales; };
    const QByteArray record = letterBytes("59 03 00 00 00 00 00 01 00 00 00 00 10 00 00 00 00 01 50");
    device.SendFrameWithSequence(0x21, record);
    device.SendFrameWithSequence(0x21, record);
    // Waiting for the second ACK makes sure that both frames were taken in before the sales are
    // counted.
    ASSERT_TRUE(waitFor([&] { return device.Controls().count(char(0x06)) == 2; }));
    EXPECT_EQ(sales, 1);
    device.SendFrameWithSequence(0x22, record);
    ASSERT_TRUE(waitFor([&] { return sales == 2; }));
}

TEST_F(LetterTest, BadCheckIsRefusedAndNotHandledUntilSentAgain)
{
    auto &d = open<TDitron258FiscalDM>();
    int sales = 0;
    EditEvents(d)->OnSaleLine = [&](qint32, double, double, double) { ++sales; };
    QByteArray frame = TLetterDevice::Frame(0x30, letterBytes("59 03 00 00 00 00 00 01 00 00 00 00 10 00 00 00 00 01 50"));
    QByteArray bad = frame;
    bad[bad.size() - 1] = char(bad.back() ^ 0x40);
    device.SendRaw(QByteArray("\x01\x7f noise") + bad);
    ASSERT_TRUE(waitFor([&] { return device.Controls().contains(char(0x15)); }));
    EXPECT_EQ(d.NakCount(), 1);
    EXPECT_EQ(sales, 0);
    // The good frame carries the same sequence 0x30 as the refused one. It must still be handled,
    // so a refused frame may not count as already seen.
    device.SendRaw(frame);
    ASSERT_TRUE(waitFor([&] { return sales == 1; }));
    // A truncated frame and noise leave the link working.
    device.SendRaw(frame.left(7));
    ASSERT_TRUE(d.SendCommand("S"));
    EXPECT_EQ(d.Status().LastError.Failed, 0);
}

} // namespace

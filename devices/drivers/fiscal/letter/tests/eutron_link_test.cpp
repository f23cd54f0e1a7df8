/*
 * Covers the link below the Eutron operations: how frames, checks and BCD fields are built, and
 * how the driver copes with repeats, noise, silence and refusals. The first tests call static
 * functions and need no device. The others open a driver and script how the simulated register
 * answers the next commands, then look at the result, the trace events and what the register
 * received. A script step is used up by the exchange it spoils, so the command after it shows
 * whether the driver has recovered.
 */
#include "EutronFixture.h"
#include <testsupport/devices/possettings.h>

namespace {

// The check is the XOR of the sequence, the payload and the closing 03: for S with sequence 0 it
// is 53 ^ 03 = 50. A sequence of 10 is doubled on the line but counted once, so T gives 10 ^ 54 ^
// 03 = 47. In the last case the single 10 is left out: 41 ^ 01 ^ 02 ^ 03 = 41.
TEST(EutronFrame, FramesAndChecks)
{
    const struct
    {
        quint8 sequence;
        QByteArray payload;
        QByteArray frame;
    } cases[] = {
        {0x00, "S", Bytes({0x10, 0x02, 0x00, 0x00, 0x00, 0x00, 0x53, 0x10, 0x03, 0x50})},
        {0x10, "T", Bytes({0x10, 0x02, 0x10, 0x10, 0x00, 0x00, 0x00, 0x54, 0x10, 0x03, 0x47})},
        // A DLE ahead of the last three payload bytes goes doubled and counts once.
        {0x00, Bytes({0x41, 0x10, 0x01, 0x02, 0x03}),
         Bytes({0x10, 0x02, 0x00, 0x00, 0x00, 0x00, 0x41, 0x10, 0x10, 0x01, 0x02, 0x03, 0x10, 0x03, 0x52})},
        // One among the last three goes single and does not count; the byte after it does.
        {0x00, Bytes({0x41, 0x01, 0x10, 0x02}),
         Bytes({0x10, 0x02, 0x00, 0x00, 0x00, 0x00, 0x41, 0x01, 0x10, 0x02, 0x10, 0x03, 0x41})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TEutronCRDM::BuildFrame(c.sequence, c.payload).toHex(' '), c.frame.toHex(' ')) << c.payload.toHex().constData();
}

// Prices are hundredths in packed BCD, filled up with zeros to four bytes. Nine digits no longer
// fit, so 1234567.89 takes five bytes with a leading zero.
TEST(EutronFrame, PricesAsPackedBcd)
{
    const struct
    {
        double price;
        QByteArray bcd;
    } cases[] = {
        {1.05, Bytes({0x00, 0x00, 0x01, 0x05})},       {123.45, Bytes({0x00, 0x01, 0x23, 0x45})},
        {12.34, Bytes({0x00, 0x00, 0x12, 0x34})},      {0, Bytes({0x00, 0x00, 0x00, 0x00})},
        {123456.78, Bytes({0x12, 0x34, 0x56, 0x78})}, {1234567.89, Bytes({0x01, 0x23, 0x45, 0x67, 0x89})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TEutronCRDM::PriceToBcd(c.price).toHex(' '), c.bcd.toHex(' ')) << c.price;
}

TEST(EutronFrame, BcdFieldsAndKeyCodes)
{
    EXPECT_EQ(TEutronCRDM::BcdNumber(Bytes({0x12, 0x34})), 1234);
    EXPECT_EQ(TEutronCRDM::BcdNumber(Bytes({0x00, 0x00, 0x01, 0x05})), 105);
    // One bad half-byte voids the whole field; the digits ahead of it are not used.
    EXPECT_EQ(TEutronCRDM::BcdNumber(Bytes({0x12, 0x3A})), 0); // not BCD
    EXPECT_EQ(TEutronCRDM::BcdNumber(Bytes({0xF1})), 0);

    // Digit keys stand for themselves, apart from 0A for zero and 0D for the decimal point. A
    // whole quantity gets no point.
    EXPECT_EQ(TEutronCRDM::QuantityKeys(2.5), Bytes({0x02, 0x0D, 0x05}));
    EXPECT_EQ(TEutronCRDM::QuantityKeys(2), Bytes({0x02}));
    EXPECT_EQ(TEutronCRDM::AmountKeys(10.05), Bytes({0x01, 0x0A, 0x0D, 0x0A, 0x05}));
}

// A repeat is known by its sequence: the raw frame carries 0x20 again, as the first one did. It
// still has to be acknowledged, or the register would go on sending it, but the adjustment must
// not be booked twice. Three acknowledgements therefore stand against two events.
TEST_F(EutronTest, ARepeatedFrameIsAcknowledgedTwiceAndHandledOnce)
{
    open();
    const QByteArray adjustment = QByteArray("Y\x0C", 2) + Bytes({0x00, 0x00, 0x00, 0x01, 0x50});
    double adjusted = 0;
    int adjustments = 0;
    EditEvents(*driver)->OnSubtotalAdjustment = [&](double amount) {
        adjusted = amount;
        ++adjustments;
    };
    device.SendFrame(adjustment);
    ASSERT_TRUE(PumpEventsUntil([this] { return device.Controls.count(char(0x06)) == 1; }));
    device.Send(TEutronDevice::Frame(0x20, adjustment));
    ASSERT_TRUE(PumpEventsUntil([this] { return device.Controls.count(char(0x06)) == 2; }));
    EXPECT_EQ(adjustments, 1);
    EXPECT_DOUBLE_EQ(adjusted, 1.5);

    // A new frame is handled again.
    device.SendFrame(adjustment);
    ASSERT_TRUE(PumpEventsUntil([this] { return device.Controls.count(char(0x06)) == 3; }));
    EXPECT_EQ(adjustments, 2);
}

TEST_F(EutronTest, BadInputLeavesTheDriverWorking)
{
    open();
    // A frame with a bad check is refused with NAK and taken when sent again.
    device.Script = {TEutronDevice::Action::Garble};
    EXPECT_TRUE(driver->ReadFiscalNumber());
    EXPECT_EQ(driver->Status().CommCounters[0], 1);
    EXPECT_TRUE(events.contains(QStringLiteral("99 NACK")));

    // Noise ahead of the frames.
    device.Noise = "\x41\x42\xFF";
    EXPECT_TRUE(driver->OpenDrawer());
    device.Noise.clear();

    // A truncated frame and then silence: the command fails, the next one works.
    device.Script = {TEutronDevice::Action::Silent, TEutronDevice::Action::Silent, TEutronDevice::Action::Silent};
    // Cut to eight bytes, the frame lacks its closing mark and check, so the driver must give it
    // up instead of waiting for the rest.
    device.Send(TEutronDevice::Frame(0x30, "S\x00\x00\x00\x00\x01").left(8));
    EXPECT_FALSE(driver->OpenDrawer());
    EXPECT_TRUE(events.contains(QStringLiteral("99 SKIP")));
    EXPECT_TRUE(driver->OpenDrawer());

    // A field that is not BCD reads as 0.
    QList<double> adjustments;
    EditEvents(*driver)->OnSubtotalAdjustment = [&](double amount) { adjustments << amount; };
    device.SendFrame(QByteArray("Y\x0C", 2) + Bytes({0x00, 0x00, 0x00, 0x1F, 0x50}));
    ASSERT_TRUE(PumpEventsUntil([&] { return !adjustments.isEmpty(); }));
    EXPECT_EQ(adjustments, QList<double>{0.0});
}

// Each way of refusing leaves its own mark: BEL sets Failed, while an error answer also gives a
// code, 0x21, shown in decimal as 33 in both text and trace. A NAK is no failure, because the same
// payload is sent once more and accepted.
TEST_F(EutronTest, RefusalsAndErrorsOfTheRegister)
{
    open();
    device.Script = {TEutronDevice::Action::Bel};
    EXPECT_FALSE(driver->OpenDrawer());
    EXPECT_EQ(driver->Status().LastError.Failed, 1);
    EXPECT_TRUE(events.contains(QStringLiteral("99 ERR")));

    device.Script = {TEutronDevice::Action::Error};
    EXPECT_FALSE(driver->OpenDrawer());
    EXPECT_EQ(driver->Status().LastError.Code, 0x21);
    EXPECT_EQ(driver->Status().LastError.Text, QStringLiteral("[33]"));
    EXPECT_TRUE(events.contains(QStringLiteral("99 Error-33")));

    // A NAK is answered by sending again.
    device.Script = {TEutronDevice::Action::Nak};
    EXPECT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(device.Payloads.mid(device.Payloads.size() - 2), (QList<QByteArray>{"A\x25", "A\x25"}));

    // No script step is set here, so the failure and its code 5 come from the status the register
    // reports.
    device.StatusError = 5;
    EXPECT_FALSE(driver->OpenDrawer());
    EXPECT_EQ(driver->Status().LastError.Code, 5);
}

// Two commands must give exactly two ENQ bytes, one each.
TEST_F(EutronTest, TheConnectionPhaseSendsAnEnqAheadOfEveryCommand)
{
    open(5, EutronSettings(true));
    ASSERT_TRUE(driver->OpenDrawer());
    ASSERT_TRUE(driver->Subtotal(0));
    EXPECT_EQ(device.EnqCount, 2);
}

// The third byte of a frame, after 10 02, is its sequence. It starts at 0 and then takes the value
// last received from the register.
TEST_F(EutronTest, FrameSequenceFollowsTheRegister)
{
    open();
    ASSERT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(quint8(device.Frames.last().at(2)), 0x00);
    // The register answered with sequence 0x20: the next command carries it.
    ASSERT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(quint8(device.Frames.last().at(2)), 0x20);
}

} // namespace

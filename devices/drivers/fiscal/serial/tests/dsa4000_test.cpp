/*
 * Runs the DSA4000 driver against a simulated register and checks both directions: the frames it
 * answers with and the events it raises for the host. The fixture hooks the driver's callbacks,
 * which write each event as text into one list, so a comparison also catches extra or misordered
 * calls. The item and department callbacks stand in for the host's database by filling the
 * driver's item record. A test sends a request, lets Qt process events until the reaction has
 * arrived, then compares. The frame and text conversions are checked without a device.
 */
#include "SerialFixture.h"
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/serial/DataProcessDSA4000DM.h"
#include <testsupport/devices/dsa4000device.h>

namespace {

class Dsa4000Test : public SerialDriverTest<TDsa4000Device>
{
protected:
    void SetUp() override
    {
        // Has to come first: the base sets HESTOVA_COM1 to the simulated line before open connects
        // the driver.
        SerialDriverTest<TDsa4000Device>::SetUp();
        open(std::make_unique<TDataProcessDSA4000DM>());
        // itemName and itemPrice are read when the lookup runs, so a test can change them between
        // two requests. For another code the record is left as it is.
        EditEvents(dsa())->OnLookupItem = [this](const QString &code) {
            events << u"item " + code;
            if (code == u"520123") {
                EditItemRecord(dsa())->Found = 1;
                EditItemRecord(dsa())->Code = code;
                EditItemRecord(dsa())->Description = itemName;
                EditItemRecord(dsa())->Price = itemPrice;
                EditItemRecord(dsa())->Value = itemPrice;
                EditItemRecord(dsa())->Department = 4;
            }
        };
        // Found is written for every number, so a hit on department 2 cannot linger into the
        // lookup of another one.
        EditEvents(dsa())->OnLookupDepartment = [this](qint32 department) {
            events << QStringLiteral("department %1").arg(department);
            EditItemRecord(dsa())->Found = department == 2 ? 1 : 0;
        };
        EditEvents(dsa())->OnSaleLine = [this](qint32 kind, double quantity, double price, double value) {
            events << QStringLiteral("sale %1 %2 %3 %4").arg(kind).arg(quantity).arg(price).arg(value);
        };
        EditEvents(dsa())->OnSubtotalAdjustment = [this](double amount) { events << QStringLiteral("amount %1").arg(amount); };
        // The event has no arguments; the payment is read from the driver while the callback runs.
        EditEvents(dsa())->OnPayment = [this] {
            events << QStringLiteral("payment %1 %2 %3")
                          .arg(dsa().GetReportedPayment().Kind)
                          .arg(dsa().GetReportedPayment().Name)
                          .arg(dsa().GetReportedPayment().Amount);
        };
        EditEvents(dsa())->OnCloseReceipt = [this](const QString &number, const QDateTime &at, double total, double paid) {
            events << QStringLiteral("close %1 %2 %3 %4").arg(number, at.toString(u"dd/MM/yyyy HH:mm")).arg(total).arg(paid);
            closedAt = at;
        };
        EditEvents(dsa())->OnCancelReceipt = [this](const QString &number, const QDateTime &at) {
            events << QStringLiteral("z %1 %2").arg(number, at.toString(u"dd/MM/yyyy HH:mm"));
        };
        EditEvents(dsa())->OnSubtotal = [this] { events << QStringLiteral("key"); };
    }
    TDataProcessDSA4000DM &dsa() { return static_cast<TDataProcessDSA4000DM &>(*driver); }
    // Sends a request and lets the driver take it (its ACK back, or the time it has).
    void request(int code, const QByteArray &data, int acks = 1)
    {
        // Counted before sending, so acknowledgements of earlier requests don't end the wait.
        const int before = device.Acks;
        device.Send(TDsa4000Device::Request(++sequence, code, data));
        settleUntil([&] { return device.Acks >= before + acks; });
        // The condition is never true, which makes this 20 ms of event processing for whatever the
        // driver still does after its ACK.
        settleUntil([] { return false; }, 20);
    }
    // Hides the base's version to take a time limit. Running out of time is no failure here, so
    // the expectations that follow have to notice what is missing.
    static void settleUntil(const std::function<bool()> &done, int ms = 2000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Raised before each request, because a frame repeated with the same number is acknowledged
    // but not reported again.
    int sequence = 0;
    QStringList events;
    QString itemName = QStringLiteral("TOTAL MILK ΓΑΛΑ 1L");
    double itemPrice = 1.25;
    QDateTime closedAt;
};

TEST(Dsa4000Frames, AnswerFrameAndRegisterText)
{
    // The seven character codes add up to 340, and the expected digits are its last two.
    EXPECT_EQ(TDataProcessDSA4000DM::CheckDigits("0101002"), QByteArray("40"));
    const QByteArray request = TDsa4000Device::Request(1, 300, "X");
    EXPECT_TRUE(TDataProcessDSA4000DM::CheckFrame(request));
    QByteArray wrong = request;
    wrong[3] = '9';
    EXPECT_FALSE(TDataProcessDSA4000DM::CheckFrame(wrong));
    EXPECT_FALSE(TDataProcessDSA4000DM::CheckFrame("\x02\x03"));
    // Greek capitals take over Latin capital codes (Ω is X), so real Latin capitals have to go
    // small to stay distinct.
    EXPECT_EQ(TDataProcessDSA4000DM::ToRegisterText(QStringLiteral("ΑΒΩ AZ 1")), QByteArray("ABX az 1"));
    EXPECT_EQ(TDataProcessDSA4000DM::RegisterDateTime("140220261030"), QDateTime(QDate(2026, 2, 14), QTime(10, 30)));
    const QDateTime now = QDateTime::currentDateTime();
    // A letter, an impossible date and a short text all fall back to the current time; the minute
    // allows for a slow run.
    for (const QByteArray &bad : {QByteArray("1402X0261030"), QByteArray("991320261030"), QByteArray("1402")})
        EXPECT_LE(std::abs(TDataProcessDSA4000DM::RegisterDateTime(bad).secsTo(now)), 60) << bad.constData();
}

TEST_F(Dsa4000Test, AnUnknownItemIsRefusedWithTheWorkedFrame)
{
    device.Send(TDsa4000Device::Request(1, 300, "999"));
    settleUntil([this] { return !device.AnswerFrames.isEmpty(); });
    ASSERT_EQ(device.AnswerFrames.size(), 1);
    // STX, sequence 01, the digits 01002, check 40 and ETX.
    EXPECT_EQ(device.AnswerFrames.first(), QByteArray::fromHex("0230313031303032343003"));
    EXPECT_EQ(events, QStringList{"item 999"});
}

TEST_F(Dsa4000Test, AKnownItemIsAnsweredWithItsData)
{
    request(301, "520123");
    ASSERT_EQ(device.AnswerFrames.size(), 1);
    const QByteArray answer = device.AnswerFrames.first();
    EXPECT_EQ(answer.mid(4, 4), QByteArray("1001"));
    EXPECT_EQ(answer.mid(8, 40), QByteArray("520123").leftJustified(40, ' '));
    // Only the first TOTAL becomes the Greek letters; other Latin capitals go small.
    EXPECT_EQ(answer.mid(48, 16), QByteArray("SOSAl milk CAKA "));
    // The price 1.25 is sent as 125 cents in nine digits and department 4 in two. The name before
    // it has 16 places, which cuts off the final 1L.
    EXPECT_EQ(answer.mid(64, 12), QByteArray("1" "000000125" "04"));

    // An item that is found but has no price gets the same 1002 as an unknown one.
    itemPrice = 0;
    request(301, "520123");
    EXPECT_EQ(device.AnswerFrames.last().mid(4, 4), QByteArray("1002"));
}

TEST_F(Dsa4000Test, EventsReachTheHost)
{
    struct Case
    {
        int code;
        QByteArray data;
        QStringList reported;
    };
    using D = TDsa4000Device;
    // Each pair is a position and its text: in code 245 the two digits at 11 lead to 13, nine more
    // to 22 and the twelve of the date to 34. Quantities have three decimals (0002000 is 2) and
    // amounts are cents (000000250 is 2.5).
    const Case cases[] = {
        {3, D::Data({{51, "0002000"}, {68, "000000250"}}), {"sale 0 2 0 2.5"}},
        {4, D::Data({{51, "XX"}}), {"sale 0 1 0 0"}},
        {10, D::Data({{51, "0001500"}, {68, "000000300"}}), {"sale 3 -1.5 0 -3"}},
        {221, D::Data({{60, "000000050"}}), {"sale 2 1 -0.5 -0.5"}},
        {227, {}, {"sale 2 -1 0.5 0.5"}},
        {223, D::Data({{64, "000000100"}}), {"sale 2 1 -1 -1"}},
        {225, D::Data({{24, "000000020"}}), {"sale 4 1 0.2 0.2"}},
        {224, D::Data({{20, "000000070"}}), {"amount -0.7"}},
        {227, {}, {"amount 0.7"}},
        {226, D::Data({{24, "000000010"}}), {"amount -0.1"}},
        {371, D::Data({{11, "000001000"}}), {"payment 1 ΜΕΤΡΗΤΑ 10"}},
        {383, D::Data({{11, "02"}, {13, "000000500"}}), {"payment 2 ΔΙΑΤΑΚΤΙΚΗ 5"}},
        {383, D::Data({{11, "05"}, {13, "000000500"}}), {"payment 2 ΚΑΡΤΑ 5"}},
        {372, D::Data({{11, "000001000"}, {20, "000000050"}, {29, "140220261030"}, {41, "000042"}}),
         {"payment 1 ΜΕΤΡΗΤΑ 10.5", "close 000042 14/02/2026 10:30 0 0"}},
        {372, D::Data({{11, "ABC"}, {29, "140220261030"}, {41, "000043"}}), {"close 000043 14/02/2026 10:30 0 0"}},
        {245, D::Data({{11, "01"}, {13, "000000800"}, {22, "150220260900"}, {34, "000044"}}),
         {"payment 2 ΚΑΡΤΑ 8", "close 000044 15/02/2026 09:00 0 0"}},
        {228, D::Data({{22, "150220262330"}, {34, "000012"}}), {"z 000012 15/02/2026 23:30"}},
        {251, {}, {"key"}},
        {999, {}, {}},
        {209, D::Data({{11, "UNKNOWN"}, {51, "0001000"}, {68, "000000400"}, {77, "02"}}),
         {"department 2", "sale 3 -1 0 -4"}},
        {215, D::Data({{11, "X"}, {51, "0001000"}, {68, "000000400"}, {77, "03"}}), {"department 3"}},
        {203, D::Data({{11, "X"}, {51, "0001000"}, {68, "ZZ"}, {77, "02"}}), {}},
    };
    // The order of the cases matters, since they share one driver: 227 reverses the adjustment
    // before it, giving 0.5 after 221 and 0.7 after 224.
    for (const Case &c : cases) {
        events.clear();
        request(c.code, c.data);
        EXPECT_EQ(events, c.reported) << c.code;
    }
}

TEST_F(Dsa4000Test, ACodedLineOfTheLastItemRequestIsAPlainSale)
{
    request(300, "520123");
    events.clear();
    // The code matches the item just looked up, so the line is sold without a department lookup,
    // and the unreadable XX does no harm.
    request(203, TDsa4000Device::Data({{11, "520123"}, {51, "0003000"}, {68, "000000375"}, {77, "XX"}}));
    EXPECT_EQ(events, QStringList{"sale 0 3 0 3.75"});
}

TEST_F(Dsa4000Test, RepeatsAndBadChecks)
{
    const QByteArray line = TDsa4000Device::Request(7, 3, TDsa4000Device::Data({{51, "0001000"}, {68, "000000100"}}));
    device.Send(line);
    settleUntil([this] { return device.Acks >= 1; });
    // The same bytes again: the driver must acknowledge them, or the register would keep waiting,
    // but must not sell the line twice.
    device.Send(line);
    settleUntil([this] { return device.Acks >= 2; });
    settleUntil([] { return false; }, 20);
    EXPECT_EQ(events, QStringList{"sale 0 1 0 1"});
    EXPECT_EQ(device.Acks, 2);

    QByteArray bad = TDsa4000Device::Request(8, 251, {});
    // Turns a 0 into 1 and anything else into 0, so the byte is certain to change.
    bad[bad.size() - 2] = bad.at(bad.size() - 2) == '0' ? '1' : '0';
    device.Send(bad);
    settleUntil([this] { return dsa().NakCount() > 0; });
    settleUntil([] { return false; }, 20);
    EXPECT_EQ(device.Acks, 2);
    EXPECT_EQ(dsa().NakCount(), 1);
    EXPECT_EQ(commEvents, QStringList{"99 NACK"});
    EXPECT_EQ(events, QStringList{"sale 0 1 0 1"});
}

TEST_F(Dsa4000Test, AnAnswerWithoutAckIsSentFiveTimes)
{
    device.MuteAnswers = 5;
    request(300, "999");
    settleUntil([this] { return device.AnswerFrames.size() >= 5; });
    // Leaves time for a sixth frame, which must not come.
    settleUntil([] { return false; }, 50);
    EXPECT_EQ(device.AnswerFrames.size(), 5);
    EXPECT_EQ(commEvents, QStringList(5, QStringLiteral("99 SKIP")));
    EXPECT_EQ(dsa().TimeoutCount(), 5);
}

} // namespace

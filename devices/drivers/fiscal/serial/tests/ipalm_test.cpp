#include "SerialFixture.h"

#include "devices/drivers/fiscal/serial/IPalmFiscalDM.h"
#include <testsupport/devices/ipalmdevice.h>

namespace {

// The driver polls the port without letting events through, so the simulated
// printer's answers are put on the line before each command and the clock
// steps a tick at every reading.
class IPalmTest : public SerialDriverTest<TIPalmDevice>
{
protected:
    void SetUp() override
    {
        SerialDriverTest<TIPalmDevice>::SetUp();
        // The model has no settings of its own: COM1 at 9600 baud, 8 data bits, one stop bit.
        QByteArray settings(16, '\0');
        settings[1] = 6;
        settings[3] = 1;
        settings[4] = 1;
        open(std::make_unique<TiPalmFiscalDM>(), true, settings);
    }
    TiPalmFiscalDM &palm() { return static_cast<TiPalmFiscalDM &>(*driver); }
    // The commands the printer read so far.
    QList<TIPalmDevice::Command> commands()
    {
        settleUntil([this] { return device.Line.ReceivedCount() == palm().BytesWritten && device.Commands.size() > 0; });
        return device.Commands;
    }
    qint64 ticks = 0;
    const TScopedHook<TTickClock> steppingClock{TickClock(), TTickClock{[this] { return ticks += TickMilliseconds; },
                                                                         [this](qint64 ms) { ticks += ms; }}};
};

TEST(IPalmFrames, WorkedFramesAndTheCrc)
{
    EXPECT_EQ(TiPalmFiscalDM::DataCrc("123456789"), 0x31C3);
    EXPECT_EQ(TiPalmFiscalDM::Frame(0xE01F, 0, "101"),
              QByteArray::fromHex("AA03E01F00000000000000000003" "00AF313031D172"));
    EXPECT_EQ(TiPalmFiscalDM::Frame(0xE0C6, 5, {}), QByteArray::fromHex("AA03E0C600000005000000000000" "0058"));
    EXPECT_EQ(TiPalmFiscalDM::Frame(0xE082, 1, QByteArray(600, 'x')).mid(12, 2), QByteArray(2, '\0'));
    EXPECT_EQ(TiPalmFiscalDM::SaleBlock().size(), 67);
    TiPalmFiscalDM driver;
    driver.FrameNumber = 65533;
    EXPECT_EQ(driver.NextSequence(), 65534u);
    EXPECT_EQ(driver.NextSequence(), 0u);
}

TEST_F(IPalmTest, CommandsAndTheirAnswers)
{
    device.Answer(0xE01F, 0);
    ASSERT_TRUE(palm().PrintXReport());
    device.Answer(0xE0FF, 1, "AB12345678901");
    ASSERT_TRUE(palm().ReadFiscalNumber());
    EXPECT_EQ(palm().Status().FiscalNumber, QStringLiteral("AB123456789"));
    device.Answer(0xE0C6, 2);
    ASSERT_TRUE(palm().OpenDrawer());
    // The second command of the opening waits for an answer the test cannot put
    // on the line before the first one's: it fails after its three attempts.
    device.Answer(0xE002, 3);
    EXPECT_FALSE(palm().OpenReceipt({}, {}, {}));
    device.Answer(0xE082, 5);
    TFiscCmdRec line;
    line.Description = QStringLiteral("ΓΑΛΑ");
    line.Value = 9.99;
    ASSERT_TRUE(palm().SendLine(FiscalLineKind::Sale, line));
    // Lines other than a sale, payments and the close send nothing.
    EXPECT_TRUE(palm().SendLine(FiscalLineKind::Discount, line));
    EXPECT_TRUE(palm().Payment({}, 1, 0, {}, {}, true, 10));
    EXPECT_TRUE(palm().CloseReceiptCash());
    const auto sent = commands();
    ASSERT_EQ(sent.size(), 8);
    const std::pair<quint16, QByteArray> expected[] = {{0xE01F, "101"}, {0xE0FF, {}}, {0xE0C6, {}},
                                                       {0xE002, {}},    {0xE003, {}}, {0xE082, TiPalmFiscalDM::SaleBlock()}};
    const int at[] = {0, 1, 2, 3, 4, 7}; // E0 03 went three times
    for (int i = 0; i < 6; ++i) {
        const TIPalmDevice::Command &command = sent.at(at[i]);
        EXPECT_EQ(command.Code, expected[i].first) << i;
        EXPECT_EQ(command.Sequence, quint32(i)) << i;
        EXPECT_EQ(command.Data, expected[i].second) << i;
        EXPECT_TRUE(command.Good) << i;
    }
}

TEST_F(IPalmTest, ErrorRepliesAndBadAnswers)
{
    device.Answer(0x800D, 0, "PAPER OUT");
    EXPECT_FALSE(palm().OpenDrawer());
    EXPECT_EQ(palm().Status().LastError.Failed, 1);
    EXPECT_EQ(palm().Status().LastError.Code, 0);
    EXPECT_EQ(palm().Status().LastError.Text, QStringLiteral("PAPER OUT [  0 00H]"));
    EXPECT_EQ(errorsShown, 1);

    device.Answer(0x800D, 1);
    EXPECT_TRUE(palm().OpenDrawer());
    EXPECT_EQ(palm().Status().LastError.Text, QString());

    // Another sequence number, a bad header check, a bad CRC: no answer; three attempts, then false without a text.
    QByteArray badHeader = TIPalmDevice::Frame(0xE0C6, 3, {});
    badHeader[15] = char(badHeader.at(15) + 1);
    QByteArray badCrc = TIPalmDevice::Frame(0xE0FF, 4, "12345678901");
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 1);
    const std::pair<const char *, QByteArray> cases[] = {
        {"other sequence", TIPalmDevice::Frame(0xE0C6, 9, {})},
        {"header check", badHeader},
        {"crc", badCrc},
        {"short", TIPalmDevice::Frame(0xE0C6, 5, {}).left(10)},
    };
    for (const auto &[name, answer] : cases) {
        commEvents.clear();
        device.Line.Send(answer);
        EXPECT_FALSE(palm().OpenDrawer()) << name;
        EXPECT_EQ(palm().Status().LastError.Text, QString()) << name;
        EXPECT_EQ(commEvents, QStringList(3, QStringLiteral("99 TimeOut"))) << name;
    }
}

TEST_F(IPalmTest, TablesReadFromSequenceZero)
{
    palm().FrameNumber = 40;
    QByteArray record1 = QByteArray("DAIRY").leftJustified(38, ' ') + char(2) + QByteArray(17, '\0');
    QByteArray record2 = QByteArray("  BREAD AND BAKERY PRODUCTS").leftJustified(38, ' ') + char(1) + QByteArray(17, '\0');
    // The read goes on while the command succeeds: the second one finds no answer.
    device.Answer(0x6006, 0, record1 + record2 + "tail");
    ASSERT_TRUE(palm().ReadDepartments());
    ASSERT_EQ(palm().GetDepartments().size(), 3);
    EXPECT_EQ(palm().GetDepartments().at(1).Name, QStringLiteral("DAIRY"));
    EXPECT_EQ(palm().GetDepartments().at(1).VatIndex, 2);
    EXPECT_EQ(palm().GetDepartments().at(2).Name, QStringLiteral("BREAD AND BAKERY PR"));
    EXPECT_EQ(palm().GetDepartments().at(2).VatIndex, 1);
    device.Answer(0x6006, 0, "short");
    ASSERT_TRUE(palm().ReadDepartments());
    EXPECT_TRUE(palm().GetDepartments().isEmpty());

    device.Answer(0x600A, 0, QByteArray::fromHex("0258" "0514" "0960" "0000" "0D48"));
    TArrVatData rates{0, 1};
    ASSERT_TRUE(palm().ReadVatRates(rates));
    EXPECT_EQ(rates, (TArrVatData{0, 6, 13, 24, 0, 34}));
    device.Answer(0x600A, 0, QByteArray::fromHex("0258"));
    ASSERT_TRUE(palm().ReadVatRates(rates));
    EXPECT_EQ(rates, (TArrVatData{0, 6, 0, 0, 0, 0}));
    EXPECT_EQ(commands().last().Sequence, 0u);
}

TEST_F(IPalmTest, StartSendsTheZCommandAndSucceedsWhatever)
{
    EXPECT_TRUE(palm().StartDevice());
    const auto sent = commands();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.first().Code, 0xE01F);
    EXPECT_TRUE(sent.first().Data.isEmpty());
    EXPECT_TRUE(palm().IsConnected());
}

} // namespace

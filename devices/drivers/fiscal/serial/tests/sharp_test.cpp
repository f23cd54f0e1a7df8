/*
 * Checks TSharpER455BatchDM in two layers. The SharpTexts tests cover the static helpers that
 * build and read texts, records and frames, and the parser that sorts received bytes. The
 * SharpTest cases run whole exchanges with a simulated register: an opening with the terminal
 * number, numbered frames that are each acknowledged, and EOT to end or hand over the line. The
 * register's Controls, Frames and stored records show what arrived, and the result code tells a
 * refused, failed, unanswered or busy exchange apart. Nothing can be exchanged before StartDevice
 * has taken a terminal number from the settings.
 */
#include "SerialFixture.h"
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/serial/SharpER455DM.h"
#include <testsupport/devices/sharpdevice.h>

#include <core/numbers/Rounding.h>

#include <QSerialPort>
#include <QTimer>

namespace {

using Sharp = TSharpER455BatchDM;
using Fault = TSharpER455Device::Fault;

QByteArray blanks(int count)
{
    // Two hex digits stand for one blank. replace() goes on after each replaced pair, so blanks(2)
    // turns "0000" into "2020".
    return QByteArray(2 * count, '0').replace("00", "20");
}

// The opening of an exchange with a terminal number.
QByteArray opening(int terminal)
{
    // Three EOT, the terminal number in six digits and ENQ: terminal 17 goes out as "000017".
    return QByteArray(3, '\x04') + QByteArray::number(terminal).rightJustified(6, '0') + '\x05';
}

const QByteArray pluHeader = "/HDR1/110007D00000000101030700040C" + QByteArray(86, '0');
const QByteArray departmentHeader = "/HDR1/010000140000000101010700040C" + QByteArray(86, '0');

// A name always fills 12 characters, or 24 hex digits. The 24 capitals run from A1 to B8 and the
// 24 small letters from C1 to D8. There is no place for the final sigma, so σ is D2 and τ follows
// directly as D3.
TEST(SharpTexts, EncodeTextPadsCutsAndMapsGreekLetters)
{
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral(u"ΠΙΤΑ"), "B0A9B3A12020202020202020"},
        {QStringLiteral("ABC"), "414243" + blanks(9)},
        {QStringLiteral(u"ΑΩαω"), "A1B8C1D8" + blanks(8)},
        {QStringLiteral(u"τυφχψ"), "D3D4D5D6D7" + blanks(7)},
        // Final sigma and accented letters are no register letters: they stay as the program's bytes.
        {QStringLiteral(u"ςά"), "F2DC" + blanks(10)},
        {QStringLiteral("ABCDEFGHIJKLMN"), "4142434445464748494A4B4C"},
        {QString(), blanks(12)},
    };
    for (const auto &[text, hex] : cases)
        EXPECT_EQ(Sharp::EncodeText(text), hex) << text.toStdString();
}

// Decoding drops FD altogether, so the result can be shorter than the number of pairs, and turns
// B9 and C0 into blanks.
TEST(SharpTexts, DecodeTextDropsFdAndMapsTheRegisterCodes)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"C1C2FD20", QStringLiteral(u"αβ ")},
        {"B0A9B3A1", QStringLiteral(u"ΠΙΤΑ")},
        {"A1B8C1D8", QStringLiteral(u"ΑΩαω")},
        {"B9C0", QStringLiteral("  ")},
        {"414243", QStringLiteral("ABC")},
        {"F2DC", QStringLiteral(u"ςά")},
        // An invalid pair is a zero byte; an odd last digit is left over.
        {"ZZ41", QString(QChar(0)) + u'A'},
        {"414", QStringLiteral("A")},
    };
    for (const auto &[hex, text] : cases)
        EXPECT_EQ(Sharp::DecodeText(hex), text) << hex.constData();
    // Eleven characters come back as twelve, because the padding is not removed. The accented
    // letters and the final sigma survive, since both directions leave their bytes as they are.
    const QString greek = QStringLiteral(u"Ψάρι σχάρας");
    EXPECT_EQ(Sharp::DecodeText(Sharp::EncodeText(greek)), greek + u' ');
}

// The check is what brings the byte sum to a multiple of 256, in two hex digits. "0/10-00/" sums
// to 380, which leaves 124, and 256 - 124 = 132 is hex 84. A sum that already fits gives "00", not
// "100".
TEST(SharpTexts, FrameCheckIsTheTwosComplementOfTheByteSum)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"0PP0", "00"}, // 48 + 80 + 80 + 48 = 256
        {"1ABC", "09"}, // 247
        {"0/10-00/", "84"},
        {QByteArray(1, '\x01'), "FF"},
        {QByteArray(), "00"},
    };
    for (const auto &[text, check] : cases)
        EXPECT_EQ(Sharp::FrameCheck(text), check) << text.constData();
}

TEST(SharpTexts, HeadersRecordsAndRequests)
{
    EXPECT_EQ(Sharp::HeaderText(TSharpTable::Plu), pluHeader);
    EXPECT_EQ(Sharp::HeaderText(TSharpTable::Department), departmentHeader);
    EXPECT_EQ(TSharpER455Device::HeaderOf("11"), pluHeader);

    // The record holds the department less one, so department 2 is written as "01", while the VAT
    // field keeps its value. The widths are fixed: 6+2+2+4+2+4+8 digits and 24 for the name make
    // 52.
    const QByteArray plu = Sharp::PluRecord(5, 2, 1, 150, QStringLiteral("ABC"));
    EXPECT_EQ(plu, QByteArray("000005" "01" "00" "0000" "01" "0000" "00000150" "414243") + blanks(9));
    EXPECT_EQ(plu.size(), 52);
    // Unlike the department inside a PLU record, the number here is written unchanged: 3 is "03".
    const QByteArray department = Sharp::DepartmentRecord(3, 12, QStringLiteral(u"ΨΩΜΙ"));
    EXPECT_EQ(department, QByteArray("03" "00" "00" "0000" "12" "00" "00" "00000000" "B7B8ACA9") + blanks(8));
    EXPECT_EQ(department.size(), 48);
    EXPECT_EQ(Sharp::WritePayload(TSharpTable::Plu, plu), "/10-00/" + pluHeader + "00000" + plu);

    EXPECT_EQ(Sharp::PluReadRequest(5), "/20-00/11//000005/B10000000000//");
    EXPECT_EQ(Sharp::DepartmentReadRequest(3), "/20-00/01//03/B18000000000//");
}

// A value that needs more digits than its field, or a negative one, gives an empty record, because
// an extra digit would shift the fields behind it. Department 0 is refused as well: stored less
// one, it would be -1. VAT and price may be 0.
TEST(SharpTexts, FieldsOutsideTheirDigitsMakeNoRecord)
{
    struct Case
    {
        qint32 plu;
        qint32 department;
        qint32 vat;
        qint64 cents;
        bool made;
    };
    const Case plus[] = {
        {1, 1, 0, 0, true},       {999999, 99, 99, 99999999, true}, {1, 0, 1, 100, false},
        {1, 100, 1, 100, false},  {1, 1, -1, 100, false},           {1, 1, 100, 100, false},
        {-1, 1, 1, 100, false},   {1000000, 1, 1, 100, false},      {1, 1, 1, -1, false},
        {1, 1, 1, 100000000, false},
    };
    for (const Case &c : plus) {
        EXPECT_EQ(!Sharp::PluRecord(c.plu, c.department, c.vat, c.cents, QStringLiteral("X")).isEmpty(), c.made)
            << c.plu << ' ' << c.department << ' ' << c.vat << ' ' << c.cents;
    }
    const std::tuple<qint32, qint32, bool> departments[] = {
        {1, 0, true}, {99, 99, true}, {0, 0, false}, {100, 0, false}, {1, 100, false}, {1, -1, false},
    };
    for (const auto &[number, status, made] : departments)
        EXPECT_EQ(!Sharp::DepartmentRecord(number, status, QStringLiteral("X")).isEmpty(), made) << number << ' ' << status;
    EXPECT_TRUE(Sharp::PluReadRequest(-1).isEmpty());
    EXPECT_TRUE(Sharp::DepartmentReadRequest(0).isEmpty());
    EXPECT_TRUE(Sharp::DepartmentReadRequest(100).isEmpty());
}

// Codes in this parser: 0 nothing left, 1 incomplete frame, 2 bad or broken frame, 3 EOT, 4 ACK, 5
// NAK, 6 good frame, 7 ENQ. Each call reports one event, so the bytes of a frame followed by ACK
// give 6, then 4, then 0. A frame cut off by the start of another is reported as 2, and the new
// one is still read.
TEST(SharpTexts, TheReceiveSideClassifiesTheRegistersBytes)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // The loop below stops at the first code under 2, as neither 0 nor 1 can change without
        // more bytes. The limit of 10 codes keeps a parser that does not consume its input from
        // looping for ever.
        std::vector<quint32> codes; // up to the first code below 2
        QByteArray answer;
        QByteArray left;
    };
    const QByteArray good = TSharpER455Device::Frame(0, "ABC");
    QByteArray bad = good;
    bad[bad.size() - 2] = bad.at(bad.size() - 2) == '0' ? '1' : '0';
    const Case cases[] = {
        {"controls", "\x06\x15\x04\x05", {4, 5, 3, 7, 0}, {}, {}},
        {"good frame", good, {6, 0}, good, {}},
        {"bad check", bad, {2, 0}, {}, {}},
        {"frame and ACK", good + '\x06', {6, 4, 0}, good, {}},
        {"incomplete", "\x02" "0AB", {1}, {}, "\x02" "0AB"},
        {"noise", "xyz\x06", {4, 0}, {}, {}},
        {"broken off", "\x02" "0AB" + TSharpER455Device::Frame(1, "CD"), {2, 6, 0},
         TSharpER455Device::Frame(1, "CD"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sharp driver;
        driver.ReceiveBuffer = c.bytes;
        std::vector<quint32> codes;
        do
            codes.push_back(driver.ParseReceiveBuffer());
        while (codes.back() >= 2 && codes.size() < 10);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(driver.Answer, c.answer);
        EXPECT_EQ(driver.ReceiveBuffer, c.left);
    }
}

class SharpTest : public SerialDriverTest<TSharpER455Device>
{
protected:
    // The driver on the simulated register, started with the terminal number.
    Sharp &start(int terminal = 1)
    {
        // Byte 10 of the settings carries the terminal number. A temporary driver supplies the
        // other default bytes, and the register gets the same number. The device is opened without
        // starting communication, so that the result of StartDevice can be checked here: it must
        // fail for terminal 0.
        device.Terminal = terminal;
        QByteArray settings = Sharp().Status().DefaultParams;
        settings[10] = char(terminal);
        Sharp &sharp = open(std::make_unique<Sharp>(), false, settings);
        EXPECT_EQ(sharp.StartDevice(), terminal != 0);
        return sharp;
    }
    static void setPlu(Sharp &sharp, qint32 plu, qint32 department, qint32 flags, double price, const QString &name)
    {
        // Starting from an empty record keeps values of an earlier write from passing for values
        // read back.
        sharp.SetItemRecord(TOnlineItemRec());
        EditItemRecord(sharp)->PluNumber = plu;
        EditItemRecord(sharp)->Department = department;
        EditItemRecord(sharp)->PluFlags = flags;
        EditItemRecord(sharp)->Price = price;
        EditItemRecord(sharp)->Description = name;
    }
    // The host's bytes of a PLU 5 write on terminal 1.
    static QByteArray pluFiveWrite()
    {
        const QByteArray record = Sharp::PluRecord(5, 2, 1, 150, QStringLiteral("ABC"));
        // Frames are numbered from 0: the "/10-00/" request, the table header, then the data. The
        // exchange closes with EOT.
        return opening(1) + TSharpER455Device::Frame(0, "/10-00/") + TSharpER455Device::Frame(1, pluHeader)
            + TSharpER455Device::Frame(2, "0000" "01" "01" + record) + '\x04';
    }
};

TEST_F(SharpTest, ThePortRunsAtSevenDataBitsAndOddParity)
{
    start();
    // Follows from the default settings: baud index 6 is 9600, and the parity and data bit codes
    // give 7 bits with odd parity.
    EXPECT_EQ(driver->ComPort->BaudRate(), 9600);
    EXPECT_EQ(driver->ComPort->DataBits(), QSerialPort::Data7);
    EXPECT_EQ(driver->ComPort->Parity(), QSerialPort::OddParity);
    EXPECT_EQ(driver->ComPort->StopBits(), QSerialPort::OneStop);
}

TEST_F(SharpTest, APluIsWrittenAndReadBack)
{
    Sharp &sharp = start();
    // Only the low byte of the flags is the VAT field: 0x101 is written as 1 and read back as 1.
    setPlu(sharp, 5, 2, 0x101, 1.5, QStringLiteral("ABC"));
    ASSERT_TRUE(sharp.ProgramPlu());
    EXPECT_EQ(awaitSent(0, pluFiveWrite().size()), pluFiveWrite());
    EXPECT_EQ(device.Plus.value(5), Sharp::PluRecord(5, 2, 1, 150, QStringLiteral("ABC")));
    EXPECT_EQ(device.Controls, QByteArray(1, '\x04'));

    // The totals are whole numbers with different scales. The amount is divided by 10, so 1234
    // becomes 123.4, and the quantity by 10000, so 25000 becomes 2.5.
    device.PluTotals[5] = {1234, 25000};
    const qsizetype before = sentSoFar();
    setPlu(sharp, 5, 0, 0, 0, {});
    ASSERT_TRUE(sharp.ReadPluTable());
    // After its request the host sends EOT to give the register the line. The three ACKs that
    // follow answer the register's enquiry, its header frame and its data frame.
    const QByteArray read =
        opening(1) + TSharpER455Device::Frame(0, "/20-00/11//000005/B10000000000//") + "\x04\x06\x06\x06";
    EXPECT_EQ(awaitSent(before, read.size()), read);
    EXPECT_EQ(sharp.GetItemRecord().Description, QStringLiteral("ABC         "));
    EXPECT_EQ(sharp.GetItemRecord().Department, 2);
    EXPECT_DOUBLE_EQ(sharp.GetItemRecord().Price, 1.5);
    EXPECT_EQ(sharp.GetItemRecord().PluFlags, 1);
    EXPECT_DOUBLE_EQ(sharp.GetItemRecord().SoldQuantity, 2.5);
    EXPECT_DOUBLE_EQ(sharp.GetItemRecord().SoldAmount, 123.4);
    EXPECT_DOUBLE_EQ(sharp.GetItemRecord().SoldQuantity2, 0);
    EXPECT_DOUBLE_EQ(sharp.GetItemRecord().SoldAmount2, 0);
    EXPECT_EQ(sharp.ExchangeState, 0);
}

TEST_F(SharpTest, PlusRoundTripThroughTheRegister)
{
    struct Case
    {
        qint32 plu;
        qint32 department;
        qint32 flags;
        double price;
        QString name;
        QString readName;
    };
    // Covers the edges of the conversion: a name cut in the middle of a word, flags above the low
    // byte (0xFF37 comes back as 0x37), a price of half a cent that needs rounding, and the
    // largest six-digit PLU number.
    const Case cases[] = {
        {123456, 99, 0, 999.99, QStringLiteral(u"ΠΙΤΑ σουβλάκι γύρος"), QStringLiteral(u"ΠΙΤΑ σουβλάκ")},
        {7, 1, 0xFF37, 0.005, QStringLiteral("A"), QStringLiteral("A           ")},
        {999999, 50, 12, 123456.78, QStringLiteral(u"ωμέγα"), QStringLiteral(u"ωμέγα       ")},
    };
    Sharp &sharp = start(17);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plu);
        setPlu(sharp, c.plu, c.department, c.flags, c.price, c.name);
        ASSERT_TRUE(sharp.ProgramPlu());
        setPlu(sharp, c.plu, 0, 0, 0, {});
        ASSERT_TRUE(sharp.ReadPlu());
        EXPECT_EQ(sharp.GetItemRecord().Description, c.readName);
        EXPECT_EQ(sharp.GetItemRecord().Department, c.department);
        EXPECT_EQ(sharp.GetItemRecord().PluFlags, c.flags & 0xFF);
        EXPECT_DOUBLE_EQ(sharp.GetItemRecord().Price, RoundDecimals(2, c.price));
    }
    // Three writes and three reads, each with exactly one opening; a repeated or forgotten
    // exchange would change the count.
    EXPECT_EQ(device.Openings, 6);
    EXPECT_TRUE(sentSince(0).startsWith(opening(17)));
}

TEST_F(SharpTest, ADepartmentIsWrittenAndReadBack)
{
    Sharp &sharp = start();
    sharp.SetDepartmentRecord(TFiscDepRec());
    EditDepartmentRecord(sharp)->Number = 3;
    EditDepartmentRecord(sharp)->Name = QStringLiteral(u"ΨΩΜΙ ΚΑΙ ΑΡΤΟΣΚΕΥΑΣΜΑΤΑ");
    // The two codes form the status field as tens and units: 1 and 2 give 12.
    EditDepartmentRecord(sharp)->Code1 = 1;
    EditDepartmentRecord(sharp)->Code2 = 2;
    ASSERT_TRUE(sharp.ProgramDepartments());
    // The longer name here is cut to the same 12 characters as the one above, so both encode
    // alike.
    const QByteArray record = Sharp::DepartmentRecord(3, 12, QStringLiteral(u"ΨΩΜΙ ΚΑΙ ΑΡΤΟ"));
    EXPECT_EQ(device.Departments.value(3), record);
    const QByteArray write = opening(1) + TSharpER455Device::Frame(0, "/10-00/")
        + TSharpER455Device::Frame(1, departmentHeader) + TSharpER455Device::Frame(2, "0000" "01" "01" + record) + '\x04';
    EXPECT_EQ(awaitSent(0, write.size()), write);

    // Two pairs of amount and quantity, scaled as for a PLU: 56789 becomes 5678.9 and 123456
    // becomes 12.3456. The second pair fills Figures2.
    device.DepartmentTotals[3] = {56789, 123456, 4321, 20000};
    sharp.SetDepartmentRecord(TFiscDepRec());
    EditDepartmentRecord(sharp)->Number = 3;
    ASSERT_TRUE(sharp.ReadDepartmentSales());
    EXPECT_EQ(sharp.GetDepartmentRecord().Name, QStringLiteral(u"ΨΩΜΙ ΚΑΙ ΑΡΤ"));
    EXPECT_DOUBLE_EQ(sharp.GetDepartmentRecord().Figures1.Amount1, 5678.9);
    EXPECT_DOUBLE_EQ(sharp.GetDepartmentRecord().Figures1.Quantity, 12.3456);
    EXPECT_DOUBLE_EQ(sharp.GetDepartmentRecord().Figures2.Amount1, 432.1);
    EXPECT_DOUBLE_EQ(sharp.GetDepartmentRecord().Figures2.Quantity, 2);
}

// The time limit starts anew with each step. A single limit over the whole exchange would give up
// on a register that is slow but still answers each time within the bound.
TEST_F(SharpTest, EveryStepOfAnExchangeHasTheWholeBound)
{
    Sharp &sharp = start();
    device.Clock = [this] { return clock.Now.load(); };
    device.HoldMilliseconds = Sharp::AnswerWaitMilliseconds - 500;
    setPlu(sharp, 5, 2, 1, 1.5, QStringLiteral("ABC"));
    const qint64 startedAt = clock.Now;
    EXPECT_EQ(sharp.WritePluRecord(), Sharp::ExchangeDone);
    // Four answers, each slow but within the bound: together far longer than one bound.
    EXPECT_GT(clock.Now - startedAt, 4 * device.HoldMilliseconds);
    EXPECT_EQ(device.Plus.value(5), Sharp::PluRecord(5, 2, 1, 150, QStringLiteral("ABC")));
}

// All four record calls report ExchangeNoAnswer, as if the register were silent, and the public
// calls built on them return false.
TEST_F(SharpTest, WithoutATerminalNumberNothingGoesOut)
{
    Sharp &sharp = start(0);
    EXPECT_EQ(sharp.TerminalNumber, 0);
    setPlu(sharp, 5, 2, 1, 1.5, QStringLiteral("ABC"));
    EditDepartmentRecord(sharp)->Number = 3;
    EXPECT_EQ(sharp.WritePluRecord(), Sharp::ExchangeNoAnswer);
    EXPECT_EQ(sharp.ReadPluRecord(), Sharp::ExchangeNoAnswer);
    EXPECT_EQ(sharp.WriteDepartmentRecord(), Sharp::ExchangeNoAnswer);
    EXPECT_EQ(sharp.ReadDepartmentRecord(), Sharp::ExchangeNoAnswer);
    EXPECT_FALSE(sharp.ProgramPlu());
    EXPECT_FALSE(sharp.ReadPluTable());
    EXPECT_FALSE(sharp.ProgramDepartments());
    EXPECT_FALSE(sharp.ReadDepartments());
    // Bytes still queued for writing would leave here, so the zero counts below really mean that
    // nothing was sent.
    QCoreApplication::processEvents();
    EXPECT_EQ(sentSoFar(), 0);
    EXPECT_EQ(device.Openings, 0);

    // Before the device started there is no terminal number either.
    Sharp unstarted;
    EXPECT_EQ(unstarted.TerminalNumber, -1);
    EXPECT_EQ(unstarted.Exchange(Sharp::WriteMode, "x"), Sharp::ExchangeNoAnswer);
}

// Values that make no record give ExchangeFailed, not ExchangeNoAnswer, and give it before the
// opening, so the register never sees half an exchange.
TEST_F(SharpTest, ARecordThatCannotBeWrittenIsRefusedBeforeTheLine)
{
    Sharp &sharp = start();
    setPlu(sharp, 5, 100, 1, 1.5, QStringLiteral("ABC"));
    EXPECT_EQ(sharp.WritePluRecord(), Sharp::ExchangeFailed);
    setPlu(sharp, 5, 2, 0x1FF, 1.5, QStringLiteral("ABC")); // VAT field 255
    EXPECT_EQ(sharp.WritePluRecord(), Sharp::ExchangeFailed);
    EditDepartmentRecord(sharp)->Number = 3;
    // Code1 is the tens digit of the status: 10 makes 100, which no longer fits the two digits.
    EditDepartmentRecord(sharp)->Code1 = 10;
    EXPECT_EQ(sharp.WriteDepartmentRecord(), Sharp::ExchangeFailed);
    QCoreApplication::processEvents();
    EXPECT_EQ(sentSoFar(), 0);
}

TEST_F(SharpTest, AnAnswerThatDoesNotReadFailsAndLeavesTheRecord)
{
    Sharp &sharp = start();
    // The X in the price field makes the record unreadable though its length and frame check are
    // good. The driver must read all fields before storing one; otherwise the name would be
    // overwritten before the price fails.
    device.Plus[8] = "000008" "01" "00" "0000" "01" "0000" "0000X150" + blanks(12);
    setPlu(sharp, 8, 4, 3, 2.25, QStringLiteral("KEEP"));
    EXPECT_EQ(sharp.ReadPluRecord(), Sharp::ExchangeFailed);
    EXPECT_EQ(sharp.GetItemRecord().Description, QStringLiteral("KEEP"));
    EXPECT_DOUBLE_EQ(sharp.GetItemRecord().Price, 2.25);
    // A PLU the register does not hold: its EOT comes without an answer.
    EditItemRecord(sharp)->PluNumber = 9;
    EXPECT_EQ(sharp.ReadPluRecord(), Sharp::ExchangeFailed);
}

TEST_F(SharpTest, ASecondExchangeWhileOneRunsIsRefused)
{
    Sharp &sharp = start();
    setPlu(sharp, 5, 2, 1, 1.5, QStringLiteral("ABC"));
    qint32 nested = 99;
    // The timer fires while WritePluRecord waits for the register and lets events run, so the read
    // starts in the middle of the write. It must return ExchangeRunning and send nothing; the byte
    // comparison below would show any intrusion. The start value 99 would remain if the timer
    // never fired.
    QTimer::singleShot(0, [&] { nested = sharp.ReadPluRecord(); });
    EXPECT_EQ(sharp.WritePluRecord(), Sharp::ExchangeDone);
    EXPECT_EQ(nested, Sharp::ExchangeRunning);
    EXPECT_EQ(awaitSent(0, pluFiveWrite().size()), pluFiveWrite());
}

struct FailureCase
{
    const char *name;
    bool read;
    Fault fault;
    // Number of the register's step at which the fault starts. In a write, 1 answers the opening,
    // 2 the "/10-00/" frame, 3 the header and 4 the data. In a read, 3 is the register's enquiry,
    // 4 its header frame and 5 its data frame.
    int from;
    // How many times the fault occurs; 0 means it does not stop.
    int count;
    qint32 result;
    QByteArray controls; // what the register received after the opening
    int frames;          // frames it received with a good check
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class SharpFailureTest : public SharpTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(SharpFailureTest, TheExchangeEndsAsTheRegisterLeadsIt)
{
    const FailureCase &c = GetParam();
    Sharp &sharp = start();
    // The record is put into the register directly, so that the read cases have something to
    // fetch.
    device.Plus[5] = Sharp::PluRecord(5, 2, 1, 150, QStringLiteral("ABC"));
    setPlu(sharp, 5, 2, 1, 1.5, QStringLiteral("ABC"));
    device.FaultKind = c.fault;
    device.FaultFrom = c.from;
    device.FaultCount = c.count;
    const qint64 startedAt = clock.Now;
    EXPECT_EQ(c.read ? sharp.ReadPluRecord() : sharp.WritePluRecord(), c.result);
    const qint64 waited = clock.Now - startedAt;
    // The call can return while its last bytes are still on the way. Without this wait the final
    // EOT might be missing from Controls.
    settleUntil([&] { return device.Line.ReceivedCount() == driver->BytesWritten; });
    EXPECT_EQ(device.Controls, c.controls);
    EXPECT_EQ(device.Frames.size(), c.frames);
    // However the exchange ended, the state must be back at 0, or the next one would be refused as
    // still running.
    EXPECT_EQ(sharp.ExchangeState, 0);
    if (c.result == Sharp::ExchangeNoAnswer) {
        // The bound holds for whichever step the register left unanswered.
        EXPECT_GT(waited, Sharp::AnswerWaitMilliseconds);
        EXPECT_LT(waited, Sharp::AnswerWaitMilliseconds + 600);
        EXPECT_EQ(sharp.TimeoutCount(), 1);
        EXPECT_TRUE(commEvents.contains(QStringLiteral("99 TimeOut")));
    } else {
        EXPECT_LT(waited, Sharp::AnswerWaitMilliseconds);
    }
}

// A frame gets three tries in either direction. Two refusals are still made good: NakTwiceThenAck
// counts 5 frames, three copies of "/10-00/" plus header and data. A third failure makes the
// driver end with EOT and ExchangeFailed. Silence is not retried: one wait runs out, no closing
// EOT is sent, and the result is ExchangeNoAnswer.
INSTANTIATE_TEST_SUITE_P(
    Register, SharpFailureTest,
    ::testing::Values(
        // The "/10-00/" frame refused three times: sent three times, then EOT.
        FailureCase{"NakThreeTimes", false, Fault::Nak, 2, 0, Sharp::ExchangeFailed, "\x04", 3},
        FailureCase{"NakTwiceThenAck", false, Fault::Nak, 2, 2, Sharp::ExchangeDone, "\x04", 5},
        // The header frame of a read garbled three times: NAK, NAK, then EOT.
        FailureCase{"BadCheckThreeTimes", true, Fault::BadCheck, 4, 0, Sharp::ExchangeFailed,
                    "\x04\x06\x15\x15\x04", 1},
        FailureCase{"BadCheckTwiceThenGood", true, Fault::BadCheck, 4, 2, Sharp::ExchangeDone,
                    "\x04\x06\x15\x15\x06\x06", 1},
        FailureCase{"NoAnswerToTheOpening", false, Fault::Silent, 1, 0, Sharp::ExchangeNoAnswer, "", 0},
        FailureCase{"SilentAfterTheFirstAnswer", false, Fault::Silent, 2, 0, Sharp::ExchangeNoAnswer, "", 1},
        FailureCase{"SilentAfterTheHeaderOfAWrite", false, Fault::Silent, 4, 0, Sharp::ExchangeNoAnswer, "", 3},
        FailureCase{"NoEnquiryAfterTheRequest", true, Fault::Silent, 3, 0, Sharp::ExchangeNoAnswer, "\x04", 1},
        FailureCase{"NoDataFrameAfterTheHeader", true, Fault::Silent, 5, 0, Sharp::ExchangeNoAnswer, "\x04\x06\x06", 1}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

} // namespace

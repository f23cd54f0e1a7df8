/*
 * Checks the serial scale drivers against simulated scales, and the records and frames they build
 * byte by byte. The format tests call a driver's record and frame builders directly and need no
 * port. The transfer tests derive from ScaleSerialTest: a simulated scale is hung on sim.Respond,
 * the driver connects through the environment variable that maps COM7 to the simulator, and
 * SendItems runs the protocol. The outcome is then read from three places: the driver's own result
 * and ScaleError, the blocks or frames the simulated scale kept, and the raw bytes in
 * sim.Received(). Tests of time-outs first replace ScaleClock with a faster clock, so that minutes
 * of waiting pass quickly.
 */
#include <testsupport/devices/scalesimulator.h>

#include <devices/scales/ScaleControl.h>
#include <devices/scales/AthenaScale.h>
#include <devices/scales/CasScales.h>
#include <devices/scales/DigiRM40Scale.h>
#include <devices/scales/ScaleFormat.h>
#include <devices/scales/ScaleParamBlock.h>
#include <devices/serial/PosSerialPort.h>

#include <testsupport/scopedhook.h>

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using namespace ScaleControl;


// Every scale here sits on COM7.
class ScaleSerialTest : public ::testing::Test
{
protected:
    // The variable has to be set before ConnectScale, because the port name is turned into the
    // simulator's path when the driver opens it. Without a working simulator ASSERT_TRUE ends the
    // test here.
    void SetUp() override
    {
        ASSERT_TRUE(sim.IsValid());
        qputenv("HESTOVA_COM7", sim.Path().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("HESTOVA_COM7"); }

    // The port number counts from zero, so 6 is COM7 and matches HESTOVA_COM7. An empty block
    // stands for a scale without stored parameters.
    TScaleRow row(int model, const QByteArray &block = {}) const { return SerialScaleRow(model, 6, block); }

    // A clock a thousand times faster than the real one, for the waits of minutes.
    // The scale's time running `factor` times faster than the real one, so that
    // time-outs pass quickly; a test that waits for answers before its time-out
    // takes a smaller factor, so that a busy machine cannot outrun the answers.
    static std::function<qint64()> fastClock(int factor = 1000)
    {
        // The timer is shared, not held by value, because std::function may copy the lambda and
        // the copies must go on reading the same start time. With factor 1000, 275 real
        // milliseconds read as 275000.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        return [timer, factor] { return timer->elapsed() * factor; };
    }

    // Each test gets a new fixture and so a new simulator, which means Received() starts empty.
    // Within one test it keeps growing over several SendItems calls, so later counts include the
    // earlier runs.
    TScaleSimulator sim;
};

// Builds rows with memory numbers 1 to count and codes from 10001 on, so a record in a transfer
// can be traced back to its row: item 3 has memory 3 and code 10003. A count of 0 gives an empty
// set.
std::vector<TScaleItem> items(int count, double price = 1.5)
{
    std::vector<TScaleItem> rows;
    // Counting starts at 1 because memory 0 does not qualify as an item, as the Athena record test
    // shows.
    for (int i = 1; i <= count; ++i)
        rows.push_back(ScaleItem(i, QStringLiteral("%1").arg(10000 + i), QStringLiteral("ΤΥΡΙ %1").arg(i), price));
    return rows;
}

QByteArray hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper();
}

// ---------------------------------------------------------------- Athena

TEST(AthenaFormat, StatusQueryAtAddressZeroAndAnswerCheck)
{
    TProlineScaleDM driver;
    // The frame is STX, '@' for address 0, the command \"?0\", two check characters and ETX. Here
    // 02 ^ 40 ^ 3F ^ 30 = 4D, and 3D 34 carry its halves, the low one first, each added to 30.
    EXPECT_EQ(hex(T_AthenaScaleDM::Frame(driver.CommandText('?'))), "02 40 3F 30 3D 34 03");
    EXPECT_TRUE(T_AthenaScaleDM::ValidFrame(TAthenaScale::StatusFrame('@', ACK)));
    QByteArray bad = TAthenaScale::StatusFrame('@', ACK);
    // One flipped bit is enough: the check characters still belong to the old byte, so the frame
    // must be refused.
    bad[3] = char(bad.at(3) ^ 1);
    EXPECT_FALSE(T_AthenaScaleDM::ValidFrame(bad));
}

TEST(AthenaFormat, RecordFieldsAndItemsThatDoNotQualify)
{
    TProlineScaleDM driver;
    // The width limits how many letters are taken, not the size of the field: with 5, ABCDEFG
    // becomes ABCDE and is still padded to 48 characters.
    driver.DescriptionWidth = 5;
    const QByteArray record = driver.PluRecord(ScaleItem(7, QStringLiteral("12345"), QStringLiteral("ABCDEFG"), 12.345));
    // 62 = 3 for the memory + 1 + 5 for the code + 48 for the description + 5 for the price. The
    // scale gets records back to back without separators, so every one must have exactly this
    // length.
    ASSERT_EQ(record.size(), 62);
    // 12.345 x 100 = 1234.5 goes to the even neighbour.
    EXPECT_EQ(record, "007" "1" "12345" + QByteArray("ABCDE").leftJustified(48, ' ') + "01234");
    // Greek goes as DOS Greek 737: capital alpha is 0x80.
    driver.DescriptionWidth = 24;
    // Index 9 is the first description character, after 3 + 1 + 5 characters. The one-digit code
    // must be padded to five for this to hold.
    EXPECT_EQ(quint8(driver.PluRecord(ScaleItem(7, QStringLiteral("1"), QStringLiteral("Α"), 1)).at(9)), 0x80);

    // The largest values that fit: memory 999 fills three digits and 999.99 becomes 99999, five
    // digits. One cent more gives 100000, which is why 1000.0 below yields an empty record.
    TScaleItem item = ScaleItem(999, QStringLiteral("12345"), QStringLiteral("X"), 999.99);
    EXPECT_EQ(driver.PluRecord(item).size(), 62);
    item.IP_PRICE = 1000.0;
    EXPECT_TRUE(driver.PluRecord(item).isEmpty()) << "six price digits would shift the block";
    item.IP_PRICE = 1.0;
    // The memory must lie between 1 and 999; both sides of that range are tried, with the price
    // put back to a good value so that only the memory can be the cause.
    for (const qint32 memory : { 0, -1, 1000 }) {
        item.IT_WGTM = memory;
        EXPECT_TRUE(driver.PluRecord(item).isEmpty()) << memory;
    }
    item.IT_WGTM = 5;
    // The VALID flag alone rejects the item, although the memory and the price are in range again.
    item.VALID = false;
    EXPECT_TRUE(driver.PluRecord(item).isEmpty());
}

// One run of the block test: how many items go in, and the expected length of each block without
// its closing '#'.
struct TAthenaBlockCase
{
    int Items;
    QList<int> BlockSizes;
};

class AthenaBlocks : public ScaleSerialTest, public ::testing::WithParamInterface<TAthenaBlockCase>
{
};

// The driver gathers records until the block passes 900 characters, then sends it and asks for the
// status before going on. What is left after the last item goes out as a shorter block.
TEST_P(AthenaBlocks, RecordsGoInBlocksOfMoreThanNineHundredCharacters)
{
    TAthenaScale scale;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TProlineScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(row(1)));
    EXPECT_EQ(driver.ScaleStatus, T_ScaleDeviceDM::Connected);
    EXPECT_EQ(driver.ComPort().BaudRate(), 9600);
    TScaleItemList list(items(GetParam().Items));
    ASSERT_TRUE(driver.SendItems(list));
    EXPECT_EQ(driver.ScaleError, 0);
    QList<int> sizes;
    for (const QByteArray &block : std::as_const(scale.Blocks)) {
        EXPECT_TRUE(block.endsWith('#'));
        // The '#' closes the block and is not part of a record, so it is taken off before the
        // sizes are compared.
        sizes << int(block.size() - 1);
    }
    EXPECT_EQ(sizes, GetParam().BlockSizes);
    // The opening status query, then one after every block.
    EXPECT_EQ(scale.Queries, 1 + int(scale.Blocks.size()));
    EXPECT_TRUE(sim.Received().startsWith(QByteArray::fromHex("02403F303D3403")));
}

// 15 x 62 = 930 passes the limit and goes at once, while 14 x 62 = 868 goes only as the remainder.
// The 16th record therefore travels alone as 62 characters. With no items just the opening query
// is sent, and SendItems still succeeds.
INSTANTIATE_TEST_SUITE_P(Sizes, AthenaBlocks,
                         ::testing::Values(TAthenaBlockCase { 15, { 930 } }, TAthenaBlockCase { 14, { 868 } },
                                           TAthenaBlockCase { 16, { 930, 62 } }, TAthenaBlockCase { 0, {} }));

// The address is read at offset 0 and the description width at offset 4. The same driver connects
// four times and is closed in between, so values of the previous block must not linger.
TEST_F(ScaleSerialTest, AthenaParameterBlockNullShortAndOutOfRange)
{
    TProlineScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(row(1)));
    EXPECT_EQ(driver.Address, 0);
    EXPECT_EQ(driver.DescriptionWidth, 24);
    driver.CloseScale();
    // The length is given because the data contains a zero byte. Two bytes are enough for address
    // 3, but nothing is left for the width, which falls back to 24.
    ASSERT_TRUE(driver.ConnectScale(row(1, QByteArray("\x03\x00", 2))));
    EXPECT_EQ(driver.Address, 3);
    EXPECT_EQ(driver.DescriptionWidth, 24);
    driver.CloseScale();
    TScaleParamBlock block(ScaleBlockSize::Athena);
    // 16 and 40 are each one above the largest accepted value. An address out of range becomes 1,
    // unlike a missing block, which gives 0; the width goes back to 24 in both cases.
    block.SetInt32At(0, 16);
    block.SetInt32At(4, 40);
    ASSERT_TRUE(driver.ConnectScale(row(1, block.Bytes())));
    EXPECT_EQ(driver.Address, 1);
    EXPECT_EQ(driver.DescriptionWidth, 24);
    // The address is sent as a letter counted from '@', so address 1 is 'A'.
    EXPECT_EQ(driver.CommandText('?'), "A?0");
    driver.CloseScale();
    // 15 and 39 are the upper limits and are taken as they stand.
    block.SetInt32At(0, 15);
    block.SetInt32At(4, 39);
    ASSERT_TRUE(driver.ConnectScale(row(1, block.Bytes())));
    EXPECT_EQ(driver.Address, 15);
    EXPECT_EQ(driver.DescriptionWidth, 39);
}

TEST_F(ScaleSerialTest, AthenaRejectedBlockIsTriedFourTimes)
{
    TAthenaScale scale;
    sim.Respond = [&](QByteArray &buffer) {
        // Set before the simulated scale answers, while Queries is still 0 for the opening query.
        // That one is accepted, so the driver gets as far as sending a block, and the refusals
        // begin with the query after it.
        scale.Reject = scale.Queries >= 1;
        return scale.Respond(buffer);
    };
    TProlineScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(row(1)));
    TScaleItemList list(items(3));
    EXPECT_FALSE(driver.SendItems(list));
    EXPECT_EQ(driver.ScaleError, 1);
    EXPECT_EQ(scale.Blocks.size(), 4);
}

TEST_F(ScaleSerialTest, AthenaSilentScaleAndBadCheck)
{
    // Factor 100 and not 1000, because the second half of the test needs the scale's answer to
    // arrive before the time-out.
    const TScopedHook clock(ScaleClock(), fastClock(100));
    TAthenaScale scale;
    scale.Silent = true;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TProlineScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(row(1)));
    TScaleItemList list(items(2));
    EXPECT_FALSE(driver.SendItems(list));
    // The opening query is tried four times. No block may go out before the scale has answered, so
    // Blocks stays empty.
    EXPECT_EQ(scale.Queries, 4);
    EXPECT_TRUE(scale.Blocks.isEmpty());

    // A bad check ends the query at its first answer: the attempts stop at an ETX.
    scale = TAthenaScale();
    // The lambda in sim.Respond refers to the same object, so the assignment above also clears
    // Silent and the query count, and the count below starts from zero.
    scale.BadCheck = true;
    EXPECT_FALSE(driver.SendItems(list));
    EXPECT_EQ(driver.ScaleError, 1);
    EXPECT_EQ(scale.Queries, 1);
}

TEST_F(ScaleSerialTest, LeonSendsAndAnswersABadCheckWithNak)
{
    TAthenaScale scale;
    sim.Respond = [&](QByteArray &buffer) {
        // Evaluated before the answer is built, so only the very first query gets a wrong check;
        // from the second on the answers are good and the transfer can succeed.
        scale.BadCheck = scale.Queries == 0;
        return scale.Respond(buffer);
    };
    TLeonScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(row(4)));
    TScaleItemList list(items(15));
    ASSERT_TRUE(driver.SendItems(list));
    ASSERT_EQ(scale.Blocks.size(), 1);
    // 15 records of 62 characters make 930, and the closing '#' makes 931.
    EXPECT_EQ(scale.Blocks.at(0).size(), 931);
    // After the bad answer the query text grows by a NAK and goes out twice.
    const QByteArray lengthened = T_AthenaScaleDM::Frame(QByteArray("@?0") + NAK);
    EXPECT_EQ(sim.Received().count(lengthened), 2);
}

TEST_F(ScaleSerialTest, LeonFailsAfterFourSilentAttempts)
{
    // No answer is awaited here, so the fastest clock can be used without the risk of missing one.
    const TScopedHook clock(ScaleClock(), fastClock());
    TAthenaScale scale;
    scale.Silent = true;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TLeonScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(row(4)));
    TScaleItemList list(items(1));
    EXPECT_FALSE(driver.SendItems(list));
    EXPECT_EQ(driver.ScaleError, 1);
    EXPECT_EQ(scale.Queries, 4);
}

// ---------------------------------------------------------------- Digi RM-40

TEST(DigiFormat, CrcArcAndFrame)
{
    // 0xBB3D is the published check value of CRC-16/ARC for these nine digits.
    EXPECT_EQ(Crc16Arc("123456789"), 0xBB3D);
    // Sequence numbers have two digits, so 105 is written as 05.
    const QByteArray frame = TDIGIRM40DM::Frame(105, "123456789");
    EXPECT_TRUE(frame.startsWith(QByteArray(QByteArray(1, STX) + "b`05123456789\x17")));
    // The check runs from the byte after STX up to and including 0x17: the length is the size less
    // STX and the two check bytes. The check itself follows with its low byte first.
    const quint16 crc = Crc16Arc(frame.mid(1, frame.size() - 3));
    EXPECT_EQ(quint8(frame.at(frame.size() - 2)), crc & 0xFF);
    EXPECT_EQ(quint8(frame.at(frame.size() - 1)), crc >> 8);
}

TEST(DigiFormat, MessagesByteForByte)
{
    TDIGIRM40DM driver;
    // The font size comes through a replaceable function. It is fixed here because the messages
    // depend on it.
    driver.FontSize = [] { return 12; };
    TScaleItem item = ScaleItem(42, QStringLiteral("01234"), QStringLiteral("ΦΕΤΑ ΒΑΡΕΛΙΟΥ ΠΑΡΑΔΟΣΙΑΚΗ"), 8.125);
    item.IT_SCALEDAYS = 30;
    TDIGIRM40DM::TPluRecord record;
    ASSERT_TRUE(driver.FillRecord(item, record));
    // 8.125 x 100 = 812.5 is rounded away from zero to 813. The Athena driver would take the even
    // neighbour, 812, so the two roundings must not be merged.
    EXPECT_EQ(record.UnitPrice, 813);
    // At this font size the name of 25 characters is cut to 22, counting the blanks, before it is
    // encoded in code page 1253.
    const QByteArray name = Encode1253(QStringLiteral("ΦΕΤΑ ΒΑΡΕΛΙΟΥ ΠΑΡΑΔΟΣΙ"));
    // The item can be followed through the tabs: memory 42 ends the first field, the price 813 is
    // in X, code 01234 is in B followed by four zeros, and the 30 days are in b.
    EXPECT_EQ(TDIGIRM40DM::MasterMessage(record),
              "WCAA00000042\tC0000\tX00000813\tl01\tn" + name
                  + "\tl01\tm0C\tB00000012340000\tN00\tO00000000\tP00000000\tQ00000000\tR00000000\tS  000000\t"
                    "T0000\tU    0000\tY0000\tc0000\tW02\tV0000\tg00\tx00\th02\ta0000\td0000\tb0030\te0000\t"
                    "f0000\tZ00\ti00\tj00\tL700F\t");
    // The prefix decides two fields together: the item as built gives C0021 with D0003, and prefix
    // 29 below gives C0029 with D0002.
    EXPECT_EQ(TDIGIRM40DM::BarcodeMessage(record), "WJAA00000042\tB0000\tC0021\tD0003\tE0000\tL0003\t");
    item.PREFIX = QStringLiteral("29");
    ASSERT_TRUE(driver.FillRecord(item, record));
    EXPECT_EQ(TDIGIRM40DM::BarcodeMessage(record), "WJAA00000042\tB0000\tC0029\tD0002\tE0000\tL0003\t");
    // A letter in the code makes FillRecord return false, which is how a transfer comes to skip
    // such a row.
    item.CODE = QStringLiteral("12A45");
    EXPECT_FALSE(driver.FillRecord(item, record));
}

// With no usable row only the opening and the closing remain: EOT, \"b`\", ENQ, and after the
// scale's answer a single EOT. This is success, not an error.
TEST_F(ScaleSerialTest, DigiSetWithoutValidRowsEndsWithEot)
{
    TDigiScale scale;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TDIGIRM40DM driver;
    driver.FontSize = [] { return 8; };
    ASSERT_TRUE(driver.ConnectScale(row(6)));
    std::vector<TScaleItem> rows = items(2);
    for (TScaleItem &item : rows)
        item.VALID = false;
    TScaleItemList list(rows);
    ASSERT_TRUE(driver.SendItems(list));
    EXPECT_EQ(driver.State, TDIGIRM40DM::Ended);
    // SendItems can return before the simulator has read the last byte, so the test waits for all
    // five before comparing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.Received().size() >= 5; }, 2000));
    EXPECT_EQ(hex(sim.Received()), "04 62 60 05 04");
}

// 52 rows less the unreadable one leave 51 items, and two frames for each make 102. A skipped row
// uses up no sequence number: frame 02 already carries memory 3. After 99 the numbering starts
// again at 00, which falls on item 52.
TEST_F(ScaleSerialTest, DigiSendsTwoFramesPerItemAndWrapsTheSequence)
{
    TDigiScale scale;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TDIGIRM40DM driver;
    driver.FontSize = [] { return 8; };
    ASSERT_TRUE(driver.ConnectScale(row(6)));
    std::vector<TScaleItem> rows = items(52);
    rows[1].CODE = QStringLiteral("ABCDE"); // cannot be read: skipped
    TScaleItemList list(rows);
    ASSERT_TRUE(driver.SendItems(list));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scale.Ended; }, 2000));
    ASSERT_EQ(scale.Frames.size(), 102);
    // The literal is split after \\x02 because a hexadecimal escape takes every following hex
    // digit, and the 'b' would become part of it.
    EXPECT_TRUE(scale.Frames.at(0).startsWith("\x02" "b`00WCAA00000001"));
    EXPECT_TRUE(scale.Frames.at(1).startsWith("\x02" "b`01WJAA00000001"));
    EXPECT_TRUE(scale.Frames.at(2).startsWith("\x02" "b`02WCAA00000003"));
    EXPECT_TRUE(scale.Frames.at(99).startsWith("\x02" "b`99WJAA"));
    EXPECT_TRUE(scale.Frames.at(100).startsWith("\x02" "b`00WCAA00000052"));
    EXPECT_TRUE(sim.Received().endsWith(EOT));
}

TEST_F(ScaleSerialTest, DigiRepeatsAFrameThreeTimesThenGivesUp)
{
    TDigiScale scale;
    // Three refusals are still within the limit: each frame goes out once and is repeated three
    // times, the fourth copy being accepted. Frames holds only accepted ones, hence 2 for one
    // item, while the raw bytes show four copies.
    scale.NaksPerFrame = 3;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TDIGIRM40DM driver;
    driver.FontSize = [] { return 8; };
    ASSERT_TRUE(driver.ConnectScale(row(6)));
    TScaleItemList list(items(1));
    ASSERT_TRUE(driver.SendItems(list));
    EXPECT_EQ(scale.Frames.size(), 2);
    EXPECT_EQ(sim.Received().count("WCAA00000001"), 4);

    // A second simulator gives the refusing run its own received bytes. The variable must point to
    // it before the second driver connects.
    TScaleSimulator again;
    qputenv("HESTOVA_COM7", again.Path().toLocal8Bit());
    TDigiScale refusing;
    // With a fourth refusal the limit is passed: the driver stops at the first frame with
    // Rejected, and still closes the line with EOT.
    refusing.NaksPerFrame = 4;
    again.Respond = [&](QByteArray &buffer) { return refusing.Respond(buffer); };
    TDIGIRM40DM second;
    second.FontSize = [] { return 8; };
    ASSERT_TRUE(second.ConnectScale(row(6)));
    EXPECT_FALSE(second.SendItems(list));
    EXPECT_EQ(second.State, TDIGIRM40DM::Rejected);
    EXPECT_EQ(second.ScaleError, 1);
    EXPECT_EQ(again.Received().count("WCAA00000001"), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.Received().endsWith(EOT); }, 2000));
}

TEST_F(ScaleSerialTest, DigiEotOfTheScaleMidTransferCountsAsSuccess)
{
    TDigiScale scale;
    // Five items would need ten frames. The scale ends the transfer after one, and SendItems
    // returns true without a text, so the result does not tell that the rest was not sent.
    scale.EotAtFrame = 1;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TDIGIRM40DM driver;
    driver.FontSize = [] { return 8; };
    ASSERT_TRUE(driver.ConnectScale(row(6)));
    TScaleItemList list(items(5));
    EXPECT_TRUE(driver.SendItems(list));
    EXPECT_EQ(scale.Frames.size(), 1);
    EXPECT_TRUE(driver.ScaleText.isEmpty());
}

TEST_F(ScaleSerialTest, DigiAnswersAScaleFrameAndTimesOut)
{
    const TScopedHook clock(ScaleClock(), fastClock(20));
    // A good frame of the scale is acknowledged, a corrupt one refused; then silence.
    const QByteArray body = QByteArray("b`00XYZ") + ETX;
    // As in the driver's frames the check leaves out STX but includes the closing character, here
    // ETX, and goes out low byte first.
    const quint16 crc = Crc16Arc(body);
    const QByteArray good = STX + body + char(crc & 0xFF) + char(crc >> 8);
    QByteArray corrupt = good;
    // Changes a byte inside the checked part and leaves the old check in place, so the frame is
    // complete but does not match.
    corrupt[4] = 'Q';
    sim.Respond = [&](QByteArray &buffer) {
        const QByteArray from = buffer;
        buffer.clear();
        // The three steps follow from what the driver sends last: ENQ brings the good frame, its
        // ACK brings the corrupt one, and the NAK brings nothing, which leads to the time-out. So
        // 06 and 15 follow the opening in the bytes below.
        if (from.endsWith(char(0x05)))
            return good;
        return from == QByteArray(1, ACK) ? corrupt : QByteArray();
    };
    TDIGIRM40DM driver;
    driver.FontSize = [] { return 8; };
    ASSERT_TRUE(driver.ConnectScale(row(6)));
    TScaleItemList list(items(1));
    EXPECT_FALSE(driver.SendItems(list));
    EXPECT_EQ(driver.State, TDIGIRM40DM::TimedOut);
    EXPECT_EQ(hex(sim.Received()), "04 62 60 05 06 15");
}

// ---------------------------------------------------------------- CAS LP-15R

TEST(Cas15Format, DescriptionBreaksAtTheLastBlank)
{
    QString line1;
    QString line2;
    TCAS_Scale15DM::DescriptionLines(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), line1, line2);
    EXPECT_EQ(line1, QStringLiteral("ABCDEFGHIJKLMNOPQRST").leftJustified(28));
    EXPECT_EQ(line2, QString(28, u' '));
    const QString text = QStringLiteral("ABCDEFGHIJKLMNOPQR STUVWXYZ1234567");
    ASSERT_EQ(text.size(), 34);
    TCAS_Scale15DM::DescriptionLines(text, line1, line2);
    EXPECT_EQ(line1, QStringLiteral("ABCDEFGHIJKLMNOPQR ").leftJustified(28));
    EXPECT_EQ(line2, QStringLiteral("STUVWXYZ1234567").leftJustified(28));
    TCAS_Scale15DM::DescriptionLines(QString(30, u'X') + QStringLiteral(" Y"), line1, line2);
    EXPECT_EQ(line1, QString(28, u'X'));
    EXPECT_EQ(line2, QStringLiteral("XX YY").left(4).leftJustified(28));
}

// Layout of the 74 bytes: code at 0, two description lines of 28 from 4, price at 60, days at 64,
// then six zeros. Code 258 and the days are both 0x0102, so a swapped byte order would show at
// once.
TEST(Cas15Format, RecordBigEndianWithTheCasLetters)
{
    TScaleItem item = ScaleItem(3, QStringLiteral("00258"), QStringLiteral("Γάλα"), 2.345);
    item.IT_SCALEDAYS = 0x0102;
    const QByteArray record = TCAS_Scale15DM::Record(item);
    ASSERT_EQ(record.size(), 74);
    EXPECT_EQ(hex(record.left(4)), "00 00 01 02");
    // Accents and case are dropped: the plain and the accented alpha both become 41, the Latin A.
    EXPECT_EQ(hex(record.mid(4, 4)), "CB 41 C7 41");
    EXPECT_EQ(hex(record.mid(60, 4)), "00 00 00 EB"); // 234.5 half away: 235
    EXPECT_EQ(hex(record.mid(64, 4)), "00 00 01 02");
    EXPECT_EQ(record.mid(68), QByteArray(6, '\0'));
}

TEST_F(ScaleSerialTest, Cas15HandshakePerItemAndTimeOut)
{
    TCas15Scale scale;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TCAS_Scale15DM driver;
    ASSERT_TRUE(driver.ConnectScale(row(7)));
    std::vector<TScaleItem> rows = items(3);
    rows[1].CODE = QStringLiteral("X1"); // cannot be read: skipped, the rest goes on
    TScaleItemList list(rows);
    ASSERT_TRUE(driver.SendItems(list));
    ASSERT_EQ(scale.Records.size(), 2);
    // 0x2713 is 10003, the code of the third row, so the second record follows the skipped one
    // directly.
    EXPECT_EQ(hex(scale.Records.at(1).left(4)), "00 00 27 13");
    EXPECT_EQ(hex(sim.Received().left(4)), "A5 02 00 01");

    // The fast clock starts only now, so the first run has the full real time for its answers.
    const TScopedHook clock(ScaleClock(), fastClock());
    scale.Silent = true;
    EXPECT_FALSE(driver.SendItems(list));
    EXPECT_EQ(driver.ScaleError, 1);
    // Two of the three come from the first run, since the received bytes add up. The second run
    // begins again at the first item and stops there.
    EXPECT_EQ(sim.Received().count(char(0xA5)), 3) << "the first silent item ends the run";
}

// ---------------------------------------------------------------- CAS LP-1.6

TEST(Cas16Format, CommandLineOf113Bytes)
{
    TScaleItem item = ScaleItem(260, QStringLiteral("00007"), QStringLiteral("ΜΗΛΑ"), 1.995);
    item.IT_SCALEDAYS = 3;
    const QByteArray record = TCas16ScaleDM::Record(item);
    ASSERT_EQ(record.size(), 100);
    EXPECT_EQ(hex(record.left(10)), "01 04 01 00 00 00 07 00 00 00");
    EXPECT_EQ(record.mid(10, 31), record.mid(41, 31));
    EXPECT_EQ(hex(record.mid(72, 4)), "C8 00 00 00"); // 199.5 half away: 200
    EXPECT_EQ(hex(record.mid(92, 2)), "03 00");
    const QByteArray line = TCas16ScaleDM::CommandLine(record);
    // 113 = 10 bytes of header + 100 of record + ':' + the sum + a carriage return. The 64 in the
    // header is hexadecimal for 100, the record's size.
    ASSERT_EQ(line.size(), 113);
    EXPECT_EQ(hex(line.left(10)), "57 4C 00 00 00 00 2C 00 64 3A");
    EXPECT_EQ(line.at(110), ':');
    // The sum starts after the two letters \"WL\" and takes in the second ':': bytes 2 to 110,
    // which are 109.
    EXPECT_EQ(quint8(line.at(111)), ByteSum(line.mid(2, 109)));
    EXPECT_EQ(line.at(112), '\r');
}

TEST_F(ScaleSerialTest, Cas16LongAnswerWaitsTheWholeTimeOut)
{
    const TScopedHook clock(ScaleClock(), fastClock());
    TCas16Scale scale;
    // Four characters instead of the three that end the wait at once. The driver then listens
    // until the time-out and only afterwards judges the answer, here as success.
    scale.Answer = "GOOD";
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TCas16ScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(row(9)));
    TScaleItemList list(items(1));
    // Start and end are both read from the replaced clock, so the 275000 are scale milliseconds
    // and last about a quarter of a second.
    const qint64 start = ScaleClock()();
    ASSERT_TRUE(driver.SendItems(list));
    EXPECT_GE(ScaleClock()() - start, 275000);
    EXPECT_EQ(scale.Lines.size(), 1);

    scale.Answer = "N\r\n";
    EXPECT_FALSE(driver.SendItems(list));
    EXPECT_EQ(driver.ScaleError, 1);
    // One line from the run before and three attempts now.
    EXPECT_EQ(scale.Lines.size(), 4) << "three tries";
}

TEST_F(ScaleSerialTest, Cas16ThreeCharacterAnswerEndsEachItem)
{
    TCas16Scale scale;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TCas16ScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(row(9)));
    TScaleItemList list(items(3));
    ASSERT_TRUE(driver.SendItems(list));
    EXPECT_EQ(scale.Lines.size(), 3);
}

// ---------------------------------------------------------------- DSP500

TEST(Dsp500Format, RecordOf97CharactersAndFrame)
{
    TDataProcess500DM driver;
    TScaleItem item = ScaleItem(12, QStringLiteral("34567"), QStringLiteral("Γιαούρτι"), 3.455);
    item.IT_SCALEDAYS = 14;
    const QByteArray record = driver.Record(item);
    ASSERT_EQ(record.size(), 97);
    EXPECT_EQ(record.left(6), "V01100");
    // After six fixed characters and 20 of description come memory 12 and the price: 345.5 is
    // rounded away from zero to 346. The default label 00 stands at index 40, then a 1 and two
    // digits of the prefix; the 14 days are in +0014.
    EXPECT_EQ(record.mid(26), "0000012" "000346" "0" "00" "1" "00" "34567" "0101" "+0014+0000" "0"
                                  + QByteArray(30, '0') + "\x13\r");
    item.IT_SCALELABEL = 7;
    driver.BarcodePrefix = "2900000";
    // The item's own label 7 replaces the default as 07, and only the first two digits of the
    // prefix are used: 07, 1, 29.
    EXPECT_EQ(driver.Record(item).mid(40, 5), "07129");
    const QByteArray frame = TDataProcess500DM::Frame(102, "AB");
    EXPECT_EQ(frame, QByteArray(1, STX) + "02AB" + Dsp500Check("02AB") + ETX);
    // The check is the last two decimal digits of the sum, taken over the sequence number and the
    // text without STX.
    EXPECT_EQ(Dsp500Check("02AB"), "29"); // 48 + 50 + 65 + 66 = 229
}

TEST_F(ScaleSerialTest, Dsp500SequenceNumbersAndParameters)
{
    TDsp500Scale scale;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TDataProcess500DM driver;
    TScaleParamBlock block(ScaleBlockSize::Dsp500);
    // Both strings are filled up when they are read: label \"3\" gets a zero in front, prefix
    // \"27\" gets zeros behind it up to seven characters.
    block.SetStringAt(0, 2, QStringLiteral("3"));
    block.SetStringAt(3, 7, QStringLiteral("27"));
    ASSERT_TRUE(driver.ConnectScale(row(8, block.Bytes())));
    EXPECT_EQ(driver.DefaultLabel, "03");
    EXPECT_EQ(driver.BarcodePrefix, "2700000");
    TScaleItemList list(items(51));
    ASSERT_TRUE(driver.SendItems(list));
    // Each item is sent as two frames with the same 97-character record but consecutive numbers,
    // so 51 items give 102 frames and the numbering wraps after 99.
    ASSERT_EQ(scale.Frames.size(), 102);
    EXPECT_EQ(scale.Frames.at(0).mid(1, 2), "00");
    EXPECT_EQ(scale.Frames.at(1).mid(1, 2), "01");
    EXPECT_EQ(scale.Frames.at(2).mid(1, 2), "02");
    EXPECT_EQ(scale.Frames.at(3).mid(1, 2), "03");
    EXPECT_EQ(scale.Frames.at(99).mid(1, 2), "99");
    EXPECT_EQ(scale.Frames.at(100).mid(1, 2), "00");
    EXPECT_EQ(scale.Frames.at(0).mid(3, 97), scale.Frames.at(1).mid(3, 97));
    // STX and the two sequence digits shift the record by 3, so its index 40 is found at 43: label
    // 03, 1, prefix 27.
    EXPECT_EQ(scale.Frames.at(0).mid(3 + 40, 5), "03127");
}

TEST_F(ScaleSerialTest, Dsp500ErrorAnswerFailsAfterThreeAttempts)
{
    TDsp500Scale scale;
    scale.Error = true;
    sim.Respond = [&](QByteArray &buffer) { return scale.Respond(buffer); };
    TDataProcess500DM driver;
    ASSERT_TRUE(driver.ConnectScale(row(8)));
    TScaleItemList list(items(2));
    EXPECT_FALSE(driver.SendItems(list));
    EXPECT_EQ(driver.ScaleError, 1);
    // Three attempts of two frames for the first item; the second item is not sent at all. Frame 4
    // opens the third attempt and has number 00 again.
    EXPECT_EQ(scale.Frames.size(), 6);
    EXPECT_EQ(scale.Frames.at(4).mid(1, 2), "00") << "every attempt of an item keeps its number";
}

TEST_F(ScaleSerialTest, PortThatDoesNotOpenFailsTheConnection)
{
    // Replaces the simulator's path set by SetUp, so ConnectScale has to fail on opening and leave
    // ConnectFailed behind.
    qputenv("HESTOVA_COM7", "/nonexistent/ttyHESTOVA");
    TProlineScaleDM driver;
    EXPECT_FALSE(driver.ConnectScale(row(1)));
    EXPECT_EQ(driver.ScaleStatus, T_ScaleDeviceDM::ConnectFailed);
}

} // namespace

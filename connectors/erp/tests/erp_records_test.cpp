/*
 * Checks the byte layouts and rules the ERP connectors rest on, without opening a database. The
 * record tests build bytes by hand or through TBinaryRecord and compare them with what is read and
 * written back. The due rule and the script conversion run as tables of cases, each row becoming a
 * test of its own. The last tests call a connector that overrides nothing, to pin down what the
 * base class does by itself.
 */
#include <connectors/erp/BinaryRecord.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/erp/RemoteScheduleRecord.h>

#include <gtest/gtest.h>

TEST(BinaryRecordTest, NumbersAreLittleEndianAndTextsKeepTheBytesAfterTheirLength)
{
    TBinaryRecord record(32);
    record.SetInt16(0, -2);
    record.SetInt32(2, 0x01020304);
    record.SetDouble(6, -1.0);
    // -2 is fffe in 16 bits and is stored as fe ff; 0x01020304 is stored as 04 03 02 01.
    EXPECT_EQ(record.Bytes().left(6), QByteArray::fromHex("feff04030201"));
    // -1.0 is bff0000000000000 as an IEEE 754 double, so the low byte comes first and f0 bf ends
    // the field.
    EXPECT_EQ(record.Bytes().mid(6, 8), QByteArray::fromHex("000000000000f0bf"));
    EXPECT_EQ(record.Int16At(0), -2);
    EXPECT_EQ(record.Int32At(2), 0x01020304);
    EXPECT_EQ(record.DoubleAt(6), -1.0);

    record.SetText(14, 10, QStringLiteral("ΑΒΓΔΕ12345"));
    record.SetText(14, 10, QStringLiteral("Ωx"));
    // The field is a length byte and 10 bytes of text, one byte per Greek letter. The second text
    // writes length 2 and its two bytes (d9 for Ω, then x); ΓΔΕ12345 of the first text stays
    // behind it.
    EXPECT_EQ(record.Bytes().mid(14, 11), QByteArray("\x02\xd9x\xc3\xc4\xc5" "12345", 11));
    EXPECT_EQ(record.TextAt(14, 10), QStringLiteral("Ωx"));
    // A text longer than its field is cut to the field's length, here 3.
    record.SetText(14, 3, QStringLiteral("abcdef"));
    EXPECT_EQ(record.TextAt(14, 3), QStringLiteral("abc"));
}

TEST(BinaryRecordTest, AShorterStoredValueKeepsTheDefaultsAndALongerOneIsCut)
{
    TBinaryRecord record(6);
    record.SetInt16(4, 7);
    // Three bytes reach offsets 0 to 2 only, so the 7 set at offset 4 survives as 07 00.
    record.Overlay(QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(record.Bytes(), QByteArray("\x01\x02\x03\x00\x07\x00", 6));
    record.Overlay(QByteArray(10, '\x09'));
    EXPECT_EQ(record.Bytes(), QByteArray(6, '\x09'));
}

TEST(RemoteScheduleRecordTest, ReadsTheStoredLayoutAndWritesTheWholeRecord)
{
    // Laid out by hand: the kind at 0, the mode at 4, the length of the PC name at 8 with its text
    // from 9, and the weekdays at 48.
    QByteArray stored(120, '\0');
    stored[0] = 7;
    stored[4] = 2;
    stored[8] = 4;
    stored.replace(9, 4, "POS1");
    stored[13] = 'Z'; // after the name's length: carried along
    stored[48] = 0x7f;
    // The doubles go in over the hand-made bytes: four times from 56 in steps of 8, the window at
    // 88 and 96, the period at 104, and the last run at 112, which ends at byte 120.
    TBinaryRecord times(120);
    times.Overlay(stored);
    times.SetDouble(56, 0.0);
    times.SetDouble(64, -1.0);
    times.SetDouble(72, 0.5);
    times.SetDouble(80, -1.0);
    times.SetDouble(88, 0.25);
    times.SetDouble(96, 0.75);
    times.SetInt32(104, 30);
    times.SetDouble(112, 46000.5);

    const TRemoteScheduleRecord record = TRemoteScheduleRecord::FromBytes(times.Bytes());
    EXPECT_EQ(record.BackOfficeKind, 7);
    EXPECT_EQ(record.UpdateMode, 2);
    EXPECT_EQ(record.PcName, QStringLiteral("POS1"));
    EXPECT_EQ(record.Weekdays, 0x7f);
    EXPECT_EQ(record.Times[0], 0.0);
    EXPECT_EQ(record.Times[1], -1.0);
    EXPECT_EQ(record.Times[2], 0.5);
    EXPECT_EQ(record.WindowFrom, 0.25);
    EXPECT_EQ(record.WindowTo, 0.75);
    EXPECT_EQ(record.PeriodMinutes, 30);
    EXPECT_EQ(record.LastRun, 46000.5);
    // Equal byte for byte, the Z behind the name included, so a record read and saved loses
    // nothing it does not understand.
    EXPECT_EQ(record.ToBytes(), times.Bytes());
}

TEST(RemoteScheduleRecordTest, AShortStoredRecordKeepsUnsetTimesAfterItsEnd)
{
    // Eight bytes hold just the kind (6) and the mode (1). The times must then stay -1: a 0 would
    // mean midnight, not an unset time.
    const TRemoteScheduleRecord record = TRemoteScheduleRecord::FromBytes(QByteArray("\x06\0\0\0\x01\0\0\0", 8));
    EXPECT_EQ(record.BackOfficeKind, 6);
    EXPECT_EQ(record.UpdateMode, 1);
    EXPECT_TRUE(record.PcName.isEmpty());
    for (double time : record.Times)
        EXPECT_EQ(time, -1.0);
    EXPECT_EQ(record.WindowFrom, -1.0);
    EXPECT_EQ(record.LastRun, 0.0);
    EXPECT_EQ(record.ToBytes().size(), 120);
}

TEST(RemoteScheduleRecordTest, DaysCountFromTheEndOf1899)
{
    EXPECT_EQ(DateTimeToDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // 1899-12-31 is day 1 and 1900-01-01 day 2; noon adds half a day, which gives 2.5.
    EXPECT_EQ(DateTimeToDays(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_EQ(DaysToDateTime(2.5), QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
}

// One row of the due table. The mode is a plain int so that a value outside the enum, such as 5,
// can be tried too.
struct DueCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char *name;
    int mode;
    int weekdays;
    std::vector<double> times; // fixed times, or window from, window to for the periodic mode
    int period;
    QDateTime lastRun; // invalid: never
    QDateTime now;
    bool due;
};

namespace {
// Day 0 is the Sunday and so matches weekday bit 0 (0x01); day -1 is the Saturday before it, for
// last runs on an earlier day.
QDateTime At(int day, int hour, int minute)
{
    // 2026-12-13 is a Sunday.
    return QDateTime(QDate(2026, 12, 13).addDays(day), QTime(hour, minute));
}

double Hours(int hour, int minute)
{
    // 18:00 is 1080 / 1440 = 0.75 of a day.
    return (hour * 60 + minute) / 1440.0;
}

} // namespace

class RemoteUpdateDueTest : public ::testing::TestWithParam<DueCase>
{
};

TEST_P(RemoteUpdateDueTest, FollowsTheDueRuleOfItsMode)
{
    const DueCase &c = GetParam();
    TRemoteScheduleRecord record;
    record.UpdateMode = c.mode;
    record.Weekdays = c.weekdays;
    // The periodic mode needs exactly its two window values; at() throws when a case leaves one
    // out. In the other modes the unfilled times keep their default of -1, and no case may give
    // more than TimeCount.
    if (c.mode == TRemoteScheduleRecord::Periodic) {
        record.WindowFrom = c.times.at(0);
        record.WindowTo = c.times.at(1);
    } else {
        for (size_t i = 0; i < c.times.size(); ++i)
            record.Times[i] = c.times[i];
    }
    record.PeriodMinutes = c.period;
    record.LastRun = c.lastRun.isValid() ? DateTimeToDays(c.lastRun) : 0;
    EXPECT_EQ(IsRemoteUpdateDue(record, c.now), c.due);
}

// The cases sit close to the edges of the rule. With times 09:00 and 18:00 and a last run at
// 09:30, 17:59 is not due but 18:00 is. A period of 30 minutes is over from 11:29 to 12:00 (31
// minutes), but not from 23:50 to 00:10 (20 minutes). A last run later than now holds the update
// back in both modes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteUpdateDueTest,
    ::testing::Values(
        DueCase{"NoWeekdayNeverRuns", 1, 0, {}, 0, {}, At(0, 10, 0), false},
        DueCase{"OtherWeekdayDoesNotRun", 1, 0x02, {}, 0, {}, At(0, 10, 0), false},
        DueCase{"NoTimeRunsAtTheFirstTickOfTheDay", 1, 0x01, {}, 0, At(-1, 23, 0), At(0, 0, 1), true},
        DueCase{"NoTimeRunsOncePerDay", 1, 0x01, {}, 0, At(0, 0, 1), At(0, 20, 0), false},
        DueCase{"FixedTimeReached", 1, 0x7f, {Hours(9, 0), Hours(18, 0)}, 0, At(0, 9, 30), At(0, 18, 0), true},
        DueCase{"FixedTimeAlreadyRun", 1, 0x7f, {Hours(9, 0), Hours(18, 0)}, 0, At(0, 9, 30), At(0, 17, 59), false},
        DueCase{"BeforeTheFirstTimeAfterAnEarlierDay", 1, 0x7f, {Hours(9, 0)}, 0, At(-1, 9, 0), At(0, 8, 0), true},
        DueCase{"PeriodicWithoutWindowNeverRuns", 2, 0x7f, {-1, Hours(20, 0)}, 30, {}, At(0, 12, 0), false},
        DueCase{"PeriodicWithoutPeriodNeverRuns", 2, 0x7f, {Hours(8, 0), Hours(20, 0)}, 0, {}, At(0, 12, 0), false},
        DueCase{"PeriodicAcrossMidnightNotYet", 2, 0x7f, {Hours(8, 0), Hours(20, 0)}, 30, At(-1, 23, 50),
                At(0, 0, 10), false},
        DueCase{"PeriodicOlderThanThePeriod", 2, 0x7f, {Hours(8, 0), Hours(20, 0)}, 30, At(0, 11, 29),
                At(0, 12, 0), true},
        DueCase{"LastRunInTheFutureSuppresses", 1, 0x7f, {Hours(9, 0)}, 0, At(1, 8, 0), At(0, 9, 5), false},
        DueCase{"LastRunInTheFutureSuppressesPeriodic", 2, 0x7f, {Hours(8, 0), Hours(20, 0)}, 30, At(0, 13, 0),
                At(0, 12, 0), false},
        DueCase{"OtherModeIsDueOncePerDay", 5, 0x7f, {}, 0, At(-1, 12, 0), At(0, 12, 0), true}),
    [](const ::testing::TestParamInfo<DueCase> &info) { return std::string(info.param.name); });

struct ScriptCase
{
    const char *name;
    QString text;
    QString expected;
};

class LookAlikeScriptTest : public ::testing::TestWithParam<ScriptCase>
{
};

TEST_P(LookAlikeScriptTest, WritesEachWordInOneScript)
{
    const ScriptCase &c = GetParam();
    const QString result = TRemoteDbaseDM::ToLookAlikeScript(c.text);
    EXPECT_EQ(result, c.expected);
    // Letters are swapped one for one, so the length never changes.
    EXPECT_EQ(result.size(), c.text.size());
}

// Words are judged one at a time: in "  TO 12  Cola " the first turns Greek while Cola stays
// Latin. MAXI has a Greek twin for every letter and turns Greek as a whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookAlikeScriptTest,
    ::testing::Values(
        // Latin T, O, P after a Greek word become Greek Τ, Ο, Ρ.
        ScriptCase{"GreekThenLatinCapitals", QStringLiteral("ΓΑΛΑ TOP"), QStringLiteral("ΓΑΛΑ \u03a4\u039f\u03a1")},
        // Greek Α, Κ in a word with Latin-only C become Latin.
        ScriptCase{"LatinOnlyLetterTurnsLatin", QStringLiteral("C\u0391\u039a"), QStringLiteral("CAK")},
        ScriptCase{"LookAlikeCapitalsOnlyBecomeGreek", QStringLiteral("MAXI"),
                   QStringLiteral("\u039c\u0391\u03a7\u0399")},
        ScriptCase{"DigitsStayAndBlanksAreKept", QStringLiteral("  TO 12  Cola "),
                   QStringLiteral("  \u03a4\u039f 12  Cola ")},
        ScriptCase{"MixedScriptsTurnGreek", QStringLiteral("Δx"), QStringLiteral("Δx")}),
    [](const ::testing::TestParamInfo<ScriptCase> &info) { return std::string(info.param.name); });

namespace {
// Overrides nothing, so each call below lands in the base class.
class Connector final : public TRemoteDbaseDM
{
public:
    Connector() : TRemoteDbaseDM(7) {}
};
} // namespace

TEST(RemoteDbaseTest, OperationsNotOverriddenLeaveTheirArgumentsButTheResetOnes)
{
    Connector connector;
    // Starts as the opposite of the expected value, so the check shows that the call itself resets
    // it; keyField starts at 1 for the same reason.
    bool ok = true;
    connector.IsConnected(ok);
    EXPECT_FALSE(ok);
    int keyField = 1;
    connector.BeginStockExport(keyField);
    EXPECT_EQ(keyField, 0);
    // Here the flag has to come back as it went in.
    ok = true;
    connector.ExportStockLine(QStringLiteral("A"), QString(), QDateTime(), 1, 2, 3, 4, 5, ok);
    EXPECT_TRUE(ok);
    ok = false;
    connector.ExportDocumentLine({}, ok);
    EXPECT_FALSE(ok);
    connector.ExportPayment({}, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(connector.ExportItem({}), 0);
    EXPECT_EQ(connector.ExportCustomer({}), 0);
    EXPECT_EQ(connector.ExportPeriod({}, {}), 0);
}

TEST(RemoteDbaseTest, ADocumentLineValueTakesOffItsDiscount)
{
    TRemoteDocumentLineRecord line;
    line.Quantity = 2;
    line.Price = 10;
    line.DiscountPercent = 25;
    // 2 x 10 = 20, less 25 percent, is 15.
    EXPECT_DOUBLE_EQ(line.LineValue(), 15);
}

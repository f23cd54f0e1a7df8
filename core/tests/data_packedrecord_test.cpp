// A record packed into one block reads back every value exactly as it was read
// (its kind, nullness and contents, blanks of a CHAR value included), whatever its
// kind; a record too large for the block stays unpacked.
#include <core/data/packedrecord.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// One value to pack. The name becomes the suffix of the generated test's name, so it must be
// unique and hold only letters, digits or underscores.
struct PackCase
{
    const char *name;
    QVariant value;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name where it would
// otherwise dump the struct's raw bytes.
void PrintTo(const PackCase &c, std::ostream *os)
{
    *os << c.name;
}

void ExpectSame(const QVariant &actual, const QVariant &expected)
{
    EXPECT_EQ(actual.isValid(), expected.isValid());
    EXPECT_EQ(actual.metaType(), expected.metaType());
    EXPECT_EQ(actual.isNull(), expected.isNull());
    EXPECT_EQ(actual, expected);
    if (expected.metaType().id() == QMetaType::QString) {
        EXPECT_EQ(actual.toString().isNull(), expected.toString().isNull());
    }
    if (expected.metaType().id() == QMetaType::QByteArray) {
        EXPECT_EQ(actual.toByteArray().isNull(), expected.toByteArray().isNull());
    }
}

class PackedValue : public ::testing::TestWithParam<PackCase>
{};

TEST_P(PackedValue, ReadsBackAsItWasAmongOtherSlots)
{
    const QVariant &value = GetParam().value;
    // The value sits in slot 1, between a number and a null, and again in the last slot after a
    // text, so a wrong size or offset for its kind would show in a neighbour too.
    const TRecordValues values{QVariant(7), value, QVariant(), QVariant(QStringLiteral("Τέλος")), value};
    const TPackedRecord packed = TPackedRecord::Pack(values);
    ASSERT_FALSE(packed.IsEmpty());
    EXPECT_EQ(packed.SlotCount(), 5);
    for (int slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(slot);
        ExpectSame(packed.Value(slot), values[static_cast<size_t>(slot)]);
    }
    const TRecordValues unpacked = packed.Unpack();
    ASSERT_EQ(unpacked.size(), values.size());
    for (size_t slot = 0; slot < values.size(); ++slot)
        ExpectSame(unpacked[slot], values[slot]);
    // Past the last slot, as before the first: null.
    EXPECT_FALSE(packed.Value(5).isValid());
    EXPECT_FALSE(packed.Value(-1).isValid());
}

// Local time with milliseconds. In zones whose clocks jump from 03:00 to 04:00 that day, as
// Eastern European ones do, this time does not exist.
const QDateTime kStamp(QDate(2026, 3, 29), QTime(3, 30, 15, 250));

// Several values sit on an edge: the int64 is -(2^53 + 1), which a double cannot hold exactly; the
// bytes begin with a zero, so their length is given explicitly; and the long text goes in twice,
// so 40000 characters in one record must still pack.
INSTANTIATE_TEST_SUITE_P(
    Data, PackedValue,
    ::testing::Values(PackCase{"null", QVariant()}, PackCase{"int", QVariant(-123456)},
                      PackCase{"int64", QVariant(qlonglong(-9007199254740993LL))},
                      PackCase{"double", QVariant(0.1)}, PackCase{"boolFalse", QVariant(false)},
                      PackCase{"boolTrue", QVariant(true)},
                      PackCase{"paddedChar", QVariant(QStringLiteral("ΑΒΓ 12      "))},
                      PackCase{"emptyText", QVariant(QStringLiteral(""))},
                      PackCase{"nullText", QVariant(QString())},
                      PackCase{"bytes", QVariant(QByteArray("\x00\xff\x01", 3))},
                      PackCase{"emptyBytes", QVariant(QByteArray(""))},
                      PackCase{"nullBytes", QVariant(QByteArray())},
                      PackCase{"date", QVariant(QDate(1899, 12, 30))},
                      PackCase{"time", QVariant(QTime(23, 59, 59, 999))},
                      PackCase{"localStamp", QVariant(kStamp)},
                      PackCase{"utcStamp", QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC))},
                      PackCase{"typedNull", QVariant(QMetaType::fromType<int>())},
                      PackCase{"invalidDate", QVariant(QDate())},
                      PackCase{"list", QVariant(QVariantList{1, QStringLiteral("δύο")})},
                      PackCase{"float", QVariant(1.5f)},
                      PackCase{"longText", QVariant(QString(20000, QChar(0x3A9)))}),
    [](const ::testing::TestParamInfo<PackCase> &info) { return std::string(info.param.name); });

TEST(PackedRecord, ARecordBeyondTheBlockStaysUnpacked)
{
    const QVariant text(QString(10000, QLatin1Char('x')));
    EXPECT_FALSE(TPackedRecord::Pack({text, text, text}).IsEmpty());
    // Three texts make 30000 characters and fit; five make 50000 and do not.
    EXPECT_TRUE(TPackedRecord::Pack({text, text, text, text, text}).IsEmpty());
    // All 40000 values are null, so the number of slots alone is enough to refuse the record.
    EXPECT_TRUE(TPackedRecord::Pack(TRecordValues(40000)).IsEmpty());
}

TEST(PackedRecord, MovedRecordsKeepTheirValuesAndReleaseThemOnce)
{
    // The list's data is shared with the copy the block keeps while the block holds it.
    const QVariantList items{QStringLiteral("κοινό"), 2};
    TPackedRecord first = TPackedRecord::Pack({QVariant(items), QVariant(kStamp)});
    // The temporary variants are gone by now, so the only other holder of the list's data is the
    // packed record.
    EXPECT_FALSE(items.isDetached());
    // The target already holds a record, so the move assignment has to replace one and not just
    // fill an empty object.
    TPackedRecord second = TPackedRecord::Pack({QVariant(1)});
    second = std::move(first);
    EXPECT_TRUE(first.IsEmpty());
    TPackedRecord third(std::move(second));
    EXPECT_EQ(third.Value(0), QVariant(items));
    EXPECT_EQ(third.Value(1), QVariant(kStamp));
    EXPECT_FALSE(items.isDetached());
    // Replacing the record must drop the last shared reference. Both moved-from objects are still
    // alive here, so the list counts as detached only if neither of them kept a reference.
    third = TPackedRecord::Pack({});
    EXPECT_TRUE(items.isDetached());
}

TEST(PackedRecord, AWideRecordOfNullsAndARecordWithoutSlotsPack)
{
    // A wide record of mostly nulls, as a joined list row is.
    TRecordValues values(140);
    values[0] = QVariant(12);
    values[1] = QVariant(QStringLiteral("IT0000012"));
    values[70] = QVariant(3.25);
    const TPackedRecord packed = TPackedRecord::Pack(values);
    ASSERT_EQ(packed.SlotCount(), 140);
    EXPECT_EQ(packed.Value(70), QVariant(3.25));
    EXPECT_FALSE(packed.Value(69).isValid());

    const TPackedRecord none = TPackedRecord::Pack({});
    // IsEmpty tells whether there is a packed record, not whether it has slots: a record of zero
    // slots is packed, while a refused or moved-from one is empty.
    EXPECT_FALSE(none.IsEmpty());
    EXPECT_EQ(none.SlotCount(), 0);
    EXPECT_TRUE(none.Unpack().empty());
}

} // namespace

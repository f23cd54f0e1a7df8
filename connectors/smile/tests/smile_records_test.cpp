/*
 * Compares the fixed-width records written for Triangle and for the order files with literal
 * bytes. Small helpers give a filled document or order, and each test changes only the fields it
 * is about. Where a whole record is expected, the literals are cut at the field borders; elsewhere
 * Field picks columns by their first and last position, counted from 1. The conversion functions
 * for amounts, counters, order numbers and VAT codes are tested on their own first, since the
 * records are made of such values.
 */
#include <connectors/smile/SmileRecords.h>
#include "recordfield.h"

#include <gtest/gtest.h>

namespace {

TEST(TriangleAmount, ZerosInPlaceOfBlanks)
{
    // The number is right-aligned with three decimals and the blanks before it become zeros, so
    // the minus sign ends up inside the field: ten zeros and then -12.500 make 17 characters.
    EXPECT_EQ(TriangleAmount(-12.5, 17), QByteArray("0000000000-12.500"));
    EXPECT_EQ(TriangleAmount(0, 13), QByteArray("000000000.000"));
    EXPECT_EQ(TriangleAmount(1234.5678, 13), QByteArray("000001234.568"));
}

TEST(TriangleCounter, ACommentKeepsOnlyADigitCounter)
{
    EXPECT_EQ(TriangleCounterInComment(QStringLiteral("παραλαβή <000042>")), QStringLiteral("000042"));
    // Blanks between the brackets are dropped before the digits are checked, while a single
    // letter, as in the next case, voids the whole counter.
    EXPECT_EQ(TriangleCounterInComment(QStringLiteral("< 4 2 >")), QStringLiteral("42"));
    EXPECT_TRUE(TriangleCounterInComment(QStringLiteral("<42a>")).isEmpty());
    EXPECT_TRUE(TriangleCounterInComment(QStringLiteral("<>")).isEmpty());
    // Both brackets are there but in the wrong order, which counts as no counter.
    EXPECT_TRUE(TriangleCounterInComment(QStringLiteral(">12<")).isEmpty());
    EXPECT_TRUE(TriangleCounterInComment(QString()).isEmpty());
    EXPECT_EQ(TriangleCounterText(QStringLiteral("42")), QStringLiteral("000042"));
    EXPECT_EQ(TriangleOrderNumber(QStringLiteral("ΠΑΡ000123")), QStringLiteral("000123"));
    // The digits after the series letters are padded on the left to six, so a short number keeps
    // its value.
    EXPECT_EQ(TriangleOrderNumber(QStringLiteral("ΠΑΡ12")), QStringLiteral("000012"));
}

TEST(TriangleVatCode, RatesWithinTheTolerance)
{
    // 9.00005 still counts as 9%. An exact comparison would lose rates that picked up a small
    // error in calculation.
    EXPECT_EQ(TriangleVatCode(9.00005), 3);
    EXPECT_EQ(TriangleVatCode(19), 5);
    EXPECT_EQ(TriangleVatCode(4.5), 1);
    EXPECT_EQ(TriangleVatCode(0), 7);
    // 0 means that no code belongs to the rate; a rate of zero is different and has code 7.
    EXPECT_EQ(TriangleVatCode(8), 0);
}

// Leaves kind and the amounts at their defaults; the header test relies on the default kind.
TTriangleRecord Document()
{
    TTriangleRecord r;
    r.docType = QStringLiteral("TP01");
    r.supplierCode = QStringLiteral("00173");
    r.counter = QStringLiteral("42");
    r.docCode = QStringLiteral("ΔΑΠ012345");
    r.docDate = QDate(2024, 3, 5);
    r.insDate = QDate(2024, 3, 6);
    return r;
}

TEST(TriangleRecord, HeaderByteForByte)
{
    TTriangleRecord r = Document();
    r.net = 100;
    r.vat = 24;
    r.total = 124;
    r.lineCount = 2;
    r.vatClassCount = 1;
    r.quantity = 30;
    const QByteArray expected = QByteArray("011599599" "TP01" "00173       " "         " "000-" "000042")
        + "\x83\x80\x8F" "012345 " + "        " "20240305" "20240306"
        + "0000000000100.000" "0000000000024.000" + "0000000000000.000" "0000000000124.000"
        + "   " "000002" "001" "            "
        + "000000000.000" "000000000.000" "000000030.000"
        + "00" "00" "000" "0000000000000.000" "0000000000000.000"
        + "                    " "0000000000" "0000000000" "\r\n";
    EXPECT_EQ(TriangleRecord(r), expected);
    // Guards the expected text itself: 290 characters and the line end, the same length as the
    // other record kinds.
    EXPECT_EQ(expected.size(), 292);
}

TEST(TriangleRecord, LineAndVatClassFields)
{
    TTriangleRecord line = Document();
    line.kind = TTriangleRecord::Line;
    line.relatedOrderDate = QDate(2024, 3, 1);
    line.net = 50;
    line.vat = 4.25;
    line.total = 62;
    line.orderNumber = QStringLiteral("000123");
    line.orderLine = 7;
    line.itemCode = QStringLiteral("1234567890123");
    line.orderedQuantity = 12;
    line.quantity = 10;
    line.vatCode = 5;
    line.feature = QStringLiteral("R12");
    line.lineVat = 12;
    const QByteArray record = TriangleRecord(line);
    ASSERT_EQ(record.size(), 292);
    // The third character tells the kind: 1 for the header, 2 for a line, 3 for a VAT class.
    EXPECT_EQ(Field(record, 1, 9), QByteArray("012599599"));
    EXPECT_EQ(Field(record, 55, 62), QByteArray("20240301"));
    EXPECT_EQ(Field(record, 96, 112), QByteArray("0000000000004.250"));
    // These nine columns change meaning with the kind. A line has its order number and order line
    // here (000123 and 007), the header its line count and VAT class count, a VAT class zeros.
    EXPECT_EQ(Field(record, 150, 158), QByteArray("000123007"));
    // The 13-digit code loses its last digit, as the field holds 12.
    EXPECT_EQ(Field(record, 159, 170), QByteArray("123456789012"));
    EXPECT_EQ(Field(record, 184, 209), QByteArray("000000012.000000000010.000"));
    EXPECT_EQ(Field(record, 210, 216), QByteArray("0512000"));
    // Comes from lineVat, while columns 96 to 112 above hold vat; the two differ here so that a
    // mix-up would show.
    EXPECT_EQ(Field(record, 234, 250), QByteArray("0000000000012.000"));

    TTriangleRecord vat = Document();
    vat.kind = TTriangleRecord::VatClass;
    vat.net = 10;
    vat.vat = 2.4;
    vat.total = 12.4;
    vat.quantity = 99; // a class record carries no quantity
    vat.vatCode = 3;
    vat.lineVat = 2.4;
    const QByteArray classRecord = TriangleRecord(vat);
    EXPECT_EQ(Field(classRecord, 1, 9), QByteArray("013599599"));
    // No related order date was set, and an unset date is written as 8 blanks, not zeros.
    EXPECT_EQ(Field(classRecord, 55, 62), QByteArray(8, ' '));
    EXPECT_EQ(Field(classRecord, 150, 170), QByteArray("000000000            "));
    // The 99 set above must not appear: the quantity stays zero and the VAT code 03 follows it
    // directly.
    EXPECT_EQ(Field(classRecord, 197, 216), QByteArray("000000000.0000300000"));
    EXPECT_EQ(Field(classRecord, 234, 250), QByteArray("0000000000002.400"));
}

TSmileOrderHeader Order()
{
    return {QStringLiteral("599"), QDate(2024, 3, 5), QStringLiteral("ΠΑΡ000123"), QStringLiteral("00173"),
            QDate(2024, 3, 7), 0};
}

TEST(OrderFileRecords, HeaderOfFortyTwoCharacters)
{
    EXPECT_EQ(OrderHeaderRecord(Order()), QByteArray("025990202403050001230001732024030720240307\r\n"));
    TSmileOrderHeader promoted = Order();
    promoted.promotion = 12;
    // A promotion adds 14 zeros and its number in six digits after the 42 characters. With
    // promotion 0 the record ends right after the dates.
    EXPECT_EQ(OrderHeaderRecord(promoted),
              QByteArray("025990202403050001230001732024030720240307" "00000000000000" "000012\r\n"));
    TSmileOrderHeader other = Order();
    other.supplierCode = QStringLiteral("1234567");
    // A longer supplier code keeps its first five characters; a shorter one, as below, is
    // right-aligned with blanks.
    EXPECT_EQ(OrderHeaderRecord(other).mid(21, 5), QByteArray("12345"));
    other.supplierCode = QStringLiteral("173");
    EXPECT_EQ(OrderHeaderRecord(other).mid(21, 5), QByteArray("  173"));
    other.orderCode = QStringLiteral("ΠΑΡ12Α");
    // A letter among the digits of the order number turns the whole number into zeros.
    EXPECT_EQ(OrderHeaderRecord(other).mid(14, 6), QByteArray("000000"));
}

struct PackCase
{
    double quantity;
    double units;
    const char *packsAndUnits; // positions 81-85 and 95-97
};

class OrderLinePacks : public testing::TestWithParam<PackCase>
{
};

TEST_P(OrderLinePacks, RoundsThePacksHalfAwayFromZero)
{
    TSmileOrderLine line { QStringLiteral("599"), QDate(2024, 3, 5), QStringLiteral("ΠΑΡ000123"),
        QStringLiteral("42"), QStringLiteral("ΓΑΛΑ"), 19, GetParam().quantity, 1.5, GetParam().units,
        QStringLiteral("S-1") };
    const QByteArray record = OrderLineRecord(line);
    ASSERT_EQ(record.size(), 114);
    // mid() counts from 0, so 80 and 94 are the positions 81 and 95 named in PackCase.
    EXPECT_EQ(record.mid(80, 5) + record.mid(94, 3), QByteArray(GetParam().packsAndUnits));
}

// A begun pack counts as a whole one: 25 / 12 = 2.08 gives 3, while 24 gives exactly 2. Zero units
// per pack are taken as 1, so 3 units give 3 packs.
INSTANTIATE_TEST_SUITE_P(Cases, OrderLinePacks,
                         testing::Values(PackCase{10, 12, "00001012"}, PackCase{24, 12, "00002012"},
                                         PackCase{25, 12, "00003012"}, PackCase{3, 0, "00003001"}));

TEST(OrderFileRecords, LineByteForByte)
{
    const TSmileOrderLine line { QStringLiteral("598"), QDate(2024, 3, 5), QStringLiteral("ΠΑΡ000123"),
        QStringLiteral("12345678"), QStringLiteral("ΓΑΛΑ 1L"), 4.5, 2.5, 12.34, 6, QStringLiteral("SUP-77") };
    // The item code is cut to its first 7 characters. The name takes 7 bytes, one per letter, and
    // 33 blanks to fill its 40. The packs are 2.5 / 6 = 0.42, written as 1.
    const QByteArray expected = QByteArray("02598020240305000123" "1234567")
        + "\x82\x80\x8A\x80 1L" + QByteArray(33, ' ')
        + "0450" "000002500" "00001" "000001234" "006" "SUP-77         " "\r\n";
    EXPECT_EQ(OrderLineRecord(line), expected);
}

} // namespace

/*
 * Checks conversions of station settings and POS group rules by comparing packed values, text
 * lines, field lists and tables with results written out in the tests. The scan cases run as a
 * parameterised suite, one test per row; the other tests build their own data, so none depends on
 * another. Order matters inside a test, since the field reader remembers that it has ended and
 * output arguments are reused from call to call.
 */
#include "devices/station/PosGroupRules.h"
#include "devices/station/StationSettings.h"

#include <gtest/gtest.h>

using namespace StationSettings;

TEST(StationSettingsTest, ScannerTerminationPacksTimeoutAndTicks)
{
    // The timeout counts sixteens and the termination is the rest: 79 = 4 * 16 + 15.
    EXPECT_EQ(PackScannerTermination(TimeoutTermination, 4), 79);
    EXPECT_EQ(PackScannerTermination(2, 3), 2 + 48);
    // Without a termination the timeout of 3 is dropped and the whole byte is 255, which unpacks
    // to -1 for both values instead of 15 and 15.
    EXPECT_EQ(PackScannerTermination(-1, 3), 255) << "no termination chosen";
    int termination = 0;
    int timeout = 0;
    UnpackScannerTermination(79, termination, timeout);
    EXPECT_EQ(termination, TimeoutTermination);
    EXPECT_EQ(timeout, 4);
    EXPECT_EQ(TimeoutMilliseconds(timeout), 440);
    UnpackScannerTermination(255, termination, timeout);
    EXPECT_EQ(termination, -1);
    EXPECT_EQ(timeout, -1);
}

// Termination is the expected code: 0 for CR, 1 for LF, 2 for CR followed by LF, 3 for TAB, -1
// when no single ending is recognised.
struct TScanCase
{
    const char16_t *Received;
    const char16_t *Shown;
    int Termination;
};

class ScannedTextTest : public ::testing::TestWithParam<TScanCase>
{
};

TEST_P(ScannedTextTest, RendersAndDetectsTheTermination)
{
    const TScanCase &scan = GetParam();
    EXPECT_EQ(RenderScannedText(QString::fromUtf16(scan.Received)), QString::fromUtf16(scan.Shown));
    EXPECT_EQ(DetectTermination(QString::fromUtf16(scan.Received)), scan.Termination);
}

// A doubled CR gives -1 although one CR gives 0. Characters that are not shown as they stand
// become a space and a bracketed name or hex byte; Ω appears as d9, its byte in the Greek
// single-byte code pages, not as its Unicode value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannedTextTest,
    ::testing::Values(TScanCase{u"A B\r", u"A [20]B [CR]", 0}, TScanCase{u"123\r\n", u"123 [CR] [LF]", 2},
                      TScanCase{u"9\n", u"9 [LF]", 1}, TScanCase{u"9\t", u"9 [TAB]", 3},
                      TScanCase{u"12\r\r", u"12 [CR] [CR]", -1}, TScanCase{u"12", u"12", -1},
                      TScanCase{u"\x7f\u00a0", u" [7f] [a0]", -1}, TScanCase{u"Ω", u" [d9]", -1}));

TEST(StationSettingsTest, WeightAndElapsedTexts)
{
    EXPECT_EQ(WeightLine(1.5, 12.34), QStringLiteral(" 1.500 x  12.34 =  18.51"));
    // 26 hours are one day and two hours; the day part appears only above 86400 seconds.
    EXPECT_EQ(ElapsedText(26 * 3600), QStringLiteral("1 ημ 02:00:00"));
    EXPECT_EQ(ElapsedText(86400), QStringLiteral("00:00:00")) << "exactly one day is not more than a day";
    EXPECT_EQ(ElapsedText(3661), QStringLiteral("01:01:01"));
}

TEST(StationSettingsTest, MalformedNumberEndsTheReading)
{
    const QString text = JoinFields({QStringLiteral("10.0.0.1"), QStringLiteral("8888"), QStringLiteral("x1"),
                                     QStringLiteral("SER"), QStringLiteral("90")});
    TFieldReader reader(text);
    EXPECT_EQ(reader.Text(1).value_or(QString()), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(reader.Number(2).value_or(-1), 8888);
    // "x1" fails and also ends the reader, so fields 4 and 5 are refused below although "SER" and
    // "90" are well formed. The calls must stay in this order.
    EXPECT_FALSE(reader.Number(3).has_value());
    EXPECT_TRUE(reader.Ended());
    EXPECT_FALSE(reader.Text(4).has_value()) << "nothing after the malformed number is read";
    EXPECT_FALSE(reader.Number(5).has_value());
}

TEST(StationSettingsTest, TablesOfTheRows)
{
    // Slot 0 is an added 0.0, so the first row lands at index 1; with no rows even that slot is
    // absent.
    EXPECT_EQ(VatTableOfRows({6.5, 13, 23}), (TArrVatData{0.0, 6.5, 13, 23}));
    EXPECT_TRUE(VatTableOfRows({}).isEmpty());
    // Two rows make three entries. A row's position picks its slot, not its VAT index: the first
    // row, with VAT index 2, is at index 1.
    const TArrDepData departments =
        DepartmentTableOfRows({{2, QStringLiteral("ΤΜΗΜΑ"), true}, {1, QString(), false}});
    ASSERT_EQ(departments.size(), 3);
    EXPECT_EQ(departments.at(1).VatIndex, 2);
    EXPECT_EQ(departments.at(1).DefaultForVat, 1);
    EXPECT_TRUE(departments.at(1).Name.isEmpty()) << "department names are not stored";
    // Sale types get no extra leading slot, and the name of 30 characters is cut to 19.
    const TArrSaleTypes types = SaleTypeTableOfRows({{3, QString(30, u'Α'), 0}});
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types.at(0).Name.size(), 19);
    TArrDepData named = departments;
    named[1].Name = QStringLiteral("ΤΜΗΜΑ");
    EXPECT_FALSE(SameDepartmentTable(departments, named));
    EXPECT_EQ(ExtendedParams(QByteArray(16, 'x')).size(), ParamsLength);
}

TEST(PosGroupRulesTest, FlagsAndTexts)
{
    using namespace PosGroupRules;
    // The flag is inverted: it is 0 with all three options on and 7 with all three off.
    EXPECT_EQ(PrintFlagOf(true, true, true), 0);
    EXPECT_EQ(PrintFlagOf(false, false, false), 7);
    bool zero = true;
    bool marked = true;
    // Both variables start true, so this shows that the call clears them and doesn't just leave
    // them alone.
    PriceBoxesOf(3, zero, marked);
    EXPECT_FALSE(zero);
    EXPECT_FALSE(marked);
    PriceBoxesOf(2, zero, marked);
    EXPECT_TRUE(zero);
    EXPECT_FALSE(marked);
    bool ean13 = false;
    bool ean8 = true;
    bool ean14 = false;
    BarcodeChecksOf(QStringLiteral("101"), ean13, ean8, ean14);
    EXPECT_TRUE(ean13 && !ean8 && ean14);
    // Positions missing from the text count as off: ean14 is still true from the call before and
    // must be cleared.
    BarcodeChecksOf(QStringLiteral("1"), ean13, ean8, ean14);
    EXPECT_TRUE(ean13 && !ean8 && !ean14);
    EXPECT_EQ(BarcodeCheckOf(false, true, false), QStringLiteral("010"));
    // A null or negative number leaves its series out, while 0 is kept; no line break follows the
    // last entry.
    EXPECT_EQ(TransactionSeriesText({{QStringLiteral("A"), 5}, {QStringLiteral("B"), QVariant()},
                                     {QStringLiteral("C"), -1}, {QStringLiteral("D"), 0}}),
              QStringLiteral("A=5\r\nD=0"));
    const QMap<QString, qint32> parsed = ParseTransactionSeries(QStringLiteral("A=5\r\nX=y\r\nD=0"));
    EXPECT_EQ(parsed.value(QStringLiteral("A")), 5);
    EXPECT_FALSE(parsed.contains(QStringLiteral("X")));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(parsed.value(QStringLiteral("D"), -1), 0);
}

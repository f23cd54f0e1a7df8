/*
 * Tests TGlArticleBuilder on rows made in memory, without a database. The tests start from
 * salesRow, override the fields they are about with set, and pass the rows to BuildSales or
 * BuildPayments, or a single row to SetCurrentRows when just a mask is expanded. The line checks
 * go by position in Lines(), so they also fix the order in which party, net and VAT lines are
 * posted.
 */
#include <connectors/gl/GlArticleBuilder.h>

#include <gtest/gtest.h>

namespace {

// A sales row of a per-document series (or a daily one with RC_NO "0").
TGlRow salesRow(const QString &series, const QString &number, double gross, double net)
{
    // The masks and accounts work together: 70-[C] takes VG_SALE and gives 70-00.24, 54-[D] takes
    // VG_VATSALE and gives 54-24. IS_NETVALUE2 and IS_VATVALUE2 are fixed at 8.06 and 1.94, the
    // split of 10.00 gross at 24% (10 / 1.24 = 8.06), and do not follow the gross passed in.
    return TGlRow({{QStringLiteral("RC_ID"), 42},
                   {QStringLiteral("RC_POS"), 1},
                   {QStringLiteral("RC_DATE"), QDate(2026, 3, 5)},
                   {QStringLiteral("RC_NO"), number},
                   {QStringLiteral("DS_CODE"), series},
                   {QStringLiteral("DS_GLTRCODE"), 7},
                   {QStringLiteral("DS_GLTRPRT1"), QStringLiteral("70-[C]")},
                   {QStringLiteral("DS_GLVATPRT1"), QStringLiteral("54-[D]")},
                   {QStringLiteral("DS_KEPYO"), QStringLiteral("T")},
                   {QStringLiteral("DK_TYPE"), 2},
                   {QStringLiteral("DK_AC_DF"), 1},
                   {QStringLiteral("DK_AC_CF"), 0},
                   {QStringLiteral("ACC_GLCODE"), QStringLiteral("30-00-0001")},
                   {QStringLiteral("ACC_CODE"), QStringLiteral("C1")},
                   {QStringLiteral("ACC_NAME"), QStringLiteral("ΠΕΛΑΤΗΣ")},
                   {QStringLiteral("ACC_VATFLAG"), 1},
                   {QStringLiteral("VG_SALE"), QStringLiteral("00.24")},
                   {QStringLiteral("VG_VATSALE"), QStringLiteral("24")},
                   {QStringLiteral("RC_VALUE"), gross},
                   {QStringLiteral("RC_NVALUE"), net},
                   {QStringLiteral("IS_VALUE"), gross},
                   {QStringLiteral("IS_NETVALUE"), net},
                   {QStringLiteral("IS_VATVALUE"), gross - net},
                   {QStringLiteral("IS_NETVALUE2"), 8.06},
                   {QStringLiteral("IS_VATVALUE2"), 1.94}});
}

struct MaskCase
{
    const char *series;
    const char *number;
    // A leading doc: sends the case to FormatDocNumber, with the rest as the row's DS_GLMASK;
    // other texts go to ExpandGLMask.
    const char *mask;
    const char *expected;
};

class GlMaskTest : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(GlMaskTest, ExpandsTheFieldsOfTheRowBeingProcessed)
{
    const MaskCase &c = GetParam();
    TGlRow row = salesRow(QString::fromUtf8(c.series), QString::fromUtf8(c.number), 0, 0);
    row.set(QStringLiteral("DS_GLMASK"), QString::fromUtf8(c.mask));
    TGlArticleBuilder builder(TGlFileType::Kef, false);
    // The builder gets the row's address, and the doc: cases change the row after this call, so
    // they count on the mask being read when FormatDocNumber runs.
    builder.SetCurrentRows(&row, nullptr, false);
    if (QByteArray(c.mask).startsWith("doc:")) {
        row.set(QStringLiteral("DS_GLMASK"), QString::fromUtf8(c.mask + 4));
        EXPECT_EQ(builder.FormatDocNumber(), QString::fromUtf8(c.expected));
    } else {
        EXPECT_EQ(builder.ExpandGLMask(QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected));
    }
}

// With an empty DS_GLMASK the document number is nine characters: the series cut to six, then the
// number, padded with spaces; a number 0 is left out. In a mask one figure is a length, so [N,2]
// of 581 is 58; two are start and length, so [N,2,2] is 81, and a start that is no number counts
// as the beginning. Lower case and Greek letters work too, as ν for N. An unknown field gives
// nothing, and an opening bracket that cannot be paired comes out as a round one.
INSTANTIATE_TEST_SUITE_P(
    Masks, GlMaskTest,
    ::testing::Values(MaskCase{"ΤΔΑ", "581", "doc:", "ΤΔΑ581   "}, MaskCase{"ΤΙΜΠΛΙΑΝ", "581", "doc:", "ΤΙΜΠΛΙ581"},
                      MaskCase{"ΤΔΑ", "0", "doc:", "ΤΔΑ      "}, MaskCase{"ΤΔΑ", "581", "[N,2]", "58"},
                      MaskCase{"ΤΔΑ", "581", "[N,2,2]", "81"}, MaskCase{"ΤΔΑ", "581", "[ν,x,2]", "58"},
                      MaskCase{"ΤΔΑ", "581", "[Q]", ""}, MaskCase{"ΤΔΑ", "581", "[X", "(X"},
                      MaskCase{"ΤΔΑ", "581", "]a[S]", "]a(S]"}, MaskCase{"ΤΔΑ", "581", "70-[C].[d]", "70-00.24.24"},
                      MaskCase{"ΤΔΑ", "581", "[σ][ ]", "ΤΔΑ"}));

TEST(GlArticleBuilderTest, AFieldValueHoldingBracketsIsNotExpandedAgain)
{
    TGlRow row = salesRow(QStringLiteral("A"), QStringLiteral("1"), 0, 0);
    // [A] stands for DS_GLCODE, which here holds [A] itself. Scanning the result again would find
    // the same field without end, so the value has to come out as plain text.
    row.set(QStringLiteral("DS_GLCODE"), QStringLiteral("[A]"));
    TGlArticleBuilder builder(TGlFileType::Kef, false);
    builder.SetCurrentRows(&row, nullptr, false);
    EXPECT_EQ(builder.ExpandGLMask(QStringLiteral("x[A]")), QStringLiteral("x[A]"));
}

TEST(GlArticleBuilderTest, APartyWithoutRateSetGivesNoNetOrVatAccount)
{
    TGlRow row = salesRow(QStringLiteral("A"), QStringLiteral("1"), 0, 0);
    // With flag 0 neither rate set applies: [C] and [D] come out empty although VG_SALE and
    // VG_VATSALE are filled.
    row.set(QStringLiteral("ACC_VATFLAG"), 0);
    TGlArticleBuilder builder(TGlFileType::Kef, false);
    builder.SetCurrentRows(&row, nullptr, false);
    EXPECT_EQ(builder.ExpandGLMask(QStringLiteral("[C]/[D]")), QStringLiteral("/"));
}

// Every file type's net and VAT lines of a daily row of 10.00 gross at 24% with
// the VAT computed from the total.
TEST(GlArticleBuilderTest, TheOverallVatOfADailyRowIsTakenInEveryFileType)
{
    // The row's own net is 8.07 and its VAT 1.93, one cent off the expected 8.06 and 1.94, so a
    // builder that ignored the overall flag would fail here.
    const TGlRows rows{salesRow(QStringLiteral("ΛΙΑ"), QStringLiteral("0"), 10.0, 8.07)};
    for (int type = 1; type <= 6; ++type) {
        SCOPED_TRACE(type);
        TGlArticleBuilder builder(TGlFileType(type), true);
        builder.BuildSales(rows);
        const auto &lines = builder.Lines();
        ASSERT_FALSE(lines.empty());
        // Type 4 has no party line, so its net and VAT lines sit one place earlier.
        const TGlArticleLine &net = type == 4 ? lines.at(0) : lines.at(1);
        const TGlArticleLine &vat = type == 4 ? lines.at(1) : lines.at(2);
        // value_or turns a missing amount into -1, which fails the comparison instead of reading
        // an empty optional.
        EXPECT_DOUBLE_EQ(net.CREDIT.value_or(-1), 8.06);
        EXPECT_DOUBLE_EQ(vat.CREDIT.value_or(-1), 1.94);
        EXPECT_EQ(net.GTM_GLCODE, QStringLiteral("70-00.24"));
        EXPECT_EQ(vat.GTM_GLCODE, QStringLiteral("54-24"));
        EXPECT_EQ(net.GTM_COMMENT, QStringLiteral("ΠΕΛΑΤΗΣ(05/03/2026)"));
        EXPECT_EQ(lines.size(), type == 4 ? 2u : 3u);
    }
}

TEST(GlArticleBuilderTest, TypeBKeepsTheFirstNetLineOverThePartyLineAndOneVatLineAtTheEnd)
{
    // The second row has another net account, 00.13, but the same VAT account 24. That gives two
    // net lines and, for type 4, a single VAT line after them.
    TGlRow second = salesRow(QStringLiteral("ΤΔΑ"), QStringLiteral("581"), 12.4, 10.0);
    second.set(QStringLiteral("VG_SALE"), QStringLiteral("00.13"));
    second.set(QStringLiteral("TMP_FISCNO"), QStringLiteral("ABC"));
    TGlRow first = salesRow(QStringLiteral("ΤΔΑ"), QStringLiteral("581"), 12.4, 10.0);
    first.set(QStringLiteral("TMP_FISCNO"), QStringLiteral("ABC"));
    const TGlRows rows{first, second};

    TGlArticleBuilder four(TGlFileType::EpsilonB, false);
    four.BuildSales(rows);
    ASSERT_EQ(four.Lines().size(), 3u);
    EXPECT_EQ(four.Lines()[0].GTM_GLCODE, QStringLiteral("70-00.24"));
    EXPECT_EQ(four.Lines()[0].CASH_FISC_NO, QStringLiteral("ABC"));
    EXPECT_EQ(four.Lines()[1].GTM_GLCODE, QStringLiteral("70-00.13"));
    EXPECT_EQ(four.Lines()[1].CASH_FISC_NO, QString());
    EXPECT_EQ(four.Lines()[2].GTM_GLCODE, QStringLiteral("54-24"));

    // As type 1 the same rows open with a party line. It takes the document total of 12.4 that
    // both rows repeat, not their sum of 24.8.
    TGlArticleBuilder one(TGlFileType::Kef, false);
    one.BuildSales(rows);
    ASSERT_EQ(one.Lines().size(), 5u);
    EXPECT_EQ(one.Lines()[0].GTM_GLCODE, QStringLiteral("30-00-0001"));
    EXPECT_DOUBLE_EQ(*one.Lines()[0].DEBIT, 12.4);
    EXPECT_EQ(one.Lines()[0].GTM_DOC, QStringLiteral("ΤΔΑ581   "));
}

TEST(GlArticleBuilderTest, PaymentsCountTheirArticleKindAndTakeTheOppositeSideOnTheMeansLine)
{
    TGlRows rows;
    // Nine payments, one more than the eight article kinds 2 to 9, make the counter start over.
    // Each payment posts two lines, so payment 7, counted from 0, is at index 14 with kind 9, and
    // payment 8 is at index 16 with kind 2 again.
    for (int i = 0; i < 9; ++i) {
        TGlRow row = salesRow(QStringLiteral("ΤΔΑ"), QStringLiteral("581"), 0, 0);
        row.set(QStringLiteral("PM_GLTRCODE"), 3);
        row.set(QStringLiteral("PM_GLCODE"), QStringLiteral("38-00"));
        row.set(QStringLiteral("PT_VALUE"), 5.0);
        rows.push_back(row);
    }
    TGlArticleBuilder builder(TGlFileType::EpsilonC, false);
    builder.BuildPayments(rows);
    const auto &lines = builder.Lines();
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0].GTM_TYPE, QStringLiteral("2"));
    EXPECT_EQ(lines[14].GTM_TYPE, QStringLiteral("9"));
    EXPECT_EQ(lines[16].GTM_TYPE, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(*lines[0].CREDIT, 5.0);
    EXPECT_EQ(lines[0].CRD_FLAG, QStringLiteral("1"));
    EXPECT_EQ(lines[1].GTM_GLCODE, QStringLiteral("38-00"));
    EXPECT_DOUBLE_EQ(*lines[1].DEBIT, 5.0);
    EXPECT_EQ(lines[1].CRD_FLAG, QStringLiteral("0"));
    EXPECT_EQ(lines[1].GTM_GGLCODE, QStringLiteral("C1"));
}

struct PayModeCodeCase
{
    const char *code;     // PM_GLTRCODE as stored (a mask)
    const char *message;  // what the error says of pay mode 2 'ΚΑΡΤΑ'; empty when the code is good
};

class GlPayModeCodeTest : public ::testing::TestWithParam<PayModeCodeCase>
{
};

TEST_P(GlPayModeCodeTest, APayModeWithoutAnIntegerTransactionCodeIsNamedBeforeAnyLineIsPosted)
{
    const PayModeCodeCase &c = GetParam();
    TGlRows rows;
    // Cash and card alternate, so a bad card code appears in two of the four rows and must still
    // be named once, while cash with its good code 3 must not be named.
    for (int i = 0; i < 4; ++i) {
        TGlRow row = salesRow(QStringLiteral("ΤΔΑ"), QStringLiteral("581"), 0, 0);
        const bool card = i % 2 == 1;
        row.set(QStringLiteral("PM_CODE"), card ? 2 : 1);
        row.set(QStringLiteral("PM_DESC"), card ? QStringLiteral("ΚΑΡΤΑ") : QStringLiteral("ΜΕΤΡΗΤΑ"));
        row.set(QStringLiteral("PM_GLTRCODE"), card ? QVariant(QString::fromUtf8(c.code)) : QVariant(3));
        row.set(QStringLiteral("PM_GLCODE"), QStringLiteral("38-00"));
        row.set(QStringLiteral("PT_VALUE"), 5.0);
        rows.push_back(row);
    }
    for (TGlFileType type : {TGlFileType::Kef, TGlFileType::EpsilonC}) {
        SCOPED_TRACE(int(type));
        TGlArticleBuilder builder(type, false);
        // An empty message marks a good code: four payments then give eight lines.
        if (*c.message == 0) {
            builder.BuildPayments(rows);
            EXPECT_EQ(builder.Lines().size(), 8u);
            continue;
        }
        try {
            builder.BuildPayments(rows);
            ADD_FAILURE() << "no error";
        } catch (const TGlSettingsError &error) {
            const QString text = QString::fromUtf8(error.what());
            EXPECT_EQ(text.count(QString::fromUtf8(c.message)), 1) << qPrintable(text); // named once
            EXPECT_FALSE(text.contains(QStringLiteral("ΜΕΤΡΗΤΑ"))) << qPrintable(text);
        }
        // The first row is a cash payment with a good code, so an empty result shows that the
        // codes are checked before posting begins.
        EXPECT_TRUE(builder.Lines().empty());
    }
}

// Blank text and a mask that expands to nothing both count as a missing code, while 3x is reported
// as not an integer. Spaces around 4 are accepted, and [N,1] passes because it expands to 5, the
// first digit of 581.
INSTANTIATE_TEST_SUITE_P(
    Codes, GlPayModeCodeTest,
    ::testing::Values(
        PayModeCodeCase{"", "Ο τρόπος πληρωμής 2 'ΚΑΡΤΑ' έχει λογαριασμό λογιστικής αλλά του λείπει ο κωδικός κίνησης"},
        PayModeCodeCase{"  ", "Ο τρόπος πληρωμής 2 'ΚΑΡΤΑ' έχει λογαριασμό λογιστικής αλλά του λείπει ο κωδικός κίνησης"},
        PayModeCodeCase{"3x", "Ο κωδικός κίνησης '3x' του τρόπου πληρωμής 2 'ΚΑΡΤΑ' δεν είναι ακέραιος αριθμός"},
        PayModeCodeCase{"[Q]", "Ο τρόπος πληρωμής 2 'ΚΑΡΤΑ' έχει λογαριασμό λογιστικής αλλά του λείπει ο κωδικός κίνησης"},
        PayModeCodeCase{"4", ""}, PayModeCodeCase{" 4 ", ""}, PayModeCodeCase{"[N,1]", ""}));

// A daily row stands for one VAT rate of the day: the documents' average net
// (RC_NVALUE) belongs to no rate, so each rate carries its own net and VAT.
TEST(GlArticleBuilderTest, EachRateOfADailyCategoryCArticleCarriesItsOwnNetAndVat)
{
    // salesRow derives the VAT as gross minus net, here 4.24 - 5.40, so each rate's own amounts
    // are set by hand: 3.42 + 0.82 = 4.24, and for the low rate 1.40 + 0.18 = 1.58.
    TGlRow high = salesRow(QStringLiteral("ΛΙΑ"), QStringLiteral("0"), 4.24, 5.40);
    high.set(QStringLiteral("IS_NETVALUE"), 3.42);
    high.set(QStringLiteral("IS_VATVALUE"), 0.82);
    TGlRow low = salesRow(QStringLiteral("ΛΙΑ"), QStringLiteral("0"), 1.58, 5.40);
    low.set(QStringLiteral("IS_NETVALUE"), 1.40);
    low.set(QStringLiteral("IS_VATVALUE"), 0.18);
    low.set(QStringLiteral("VG_VATSALE"), QStringLiteral("13"));
    TGlArticleBuilder builder(TGlFileType::EpsilonC, false);
    builder.BuildSales({high, low});
    const auto &lines = builder.Lines();
    ASSERT_EQ(lines.size(), 6u);
    const double expectedNet[] = {3.42, 1.40};
    const double expectedVat[] = {0.82, 0.18};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lines[i].NETVAULE.value_or(-1), expectedNet[i / 3], 1e-9);
        EXPECT_NEAR(lines[i].VATVALUE.value_or(-1), expectedVat[i / 3], 1e-9);
    }
    EXPECT_NEAR(*lines[2].CREDIT, 0.82, 1e-9); // the VAT line of the rate says the same
    EXPECT_NEAR(*lines[5].CREDIT, 0.18, 1e-9);
}

} // namespace

/*
 * Checks how a fiscal line is completed before it reaches the driver: VAT category and department
 * are resolved from the tables, then quantity, price and texts are brought into one form. The
 * tests fill a driver with the same small tables, pass a line to BuildAndSendLine and compare what
 * the recording driver was sent. Two tables of cases cover the VAT and the amount rules, and
 * single tests cover the print flags, the kinds of line and the refusal by the base driver. The
 * last tests ask the VAT letter functions and the table lookups directly.
 */
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/recordingposdm.h>

#include "devices/fiscal/VatLetters.h"

#include <gtest/gtest.h>

#include <core/numbers/NumberFormat.h>

namespace {

// VAT rates 6.5, 13, 23, 36 in categories 1 to 4 (element 0 unused);
// departments: 1 category 1 default, 2 category 3 not default, 3 category 3
// default, 4 category 4 not default, 5 category 2 default.
void setUpTables(T_PointOfSalesDM &driver)
{
    // The position in the list is the category, so the unused first element is needed: with it, 23
    // stands at 3. The empty first department does the same for department numbers.
    driver.SetVatRates({0, 6.5, 13, 23, 36});
    *EditDepartments(driver) = {TDepData{},
                          TDepData{1, QStringLiteral("ΑΦΟΡΟΛΟΓΗΤΑ"), 1},
                          TDepData{3, QStringLiteral("ΤΡΟΦΙΜΑ Β"), 0},
                          TDepData{3, QStringLiteral("ΤΡΟΦΙΜΑ"), 1},
                          TDepData{4, QStringLiteral("ΕΙΔΗ"), 0},
                          TDepData{2, QStringLiteral("ΒΙΒΛΙΑ"), 1}};
}

// One line given to the builder and what must come of it. Rows that succeed leave error null, and
// rows that fail leave sentVat null, because the test reads one or the other depending on ok.
struct VatCase
{
    const char16_t *vatCode;
    qint32 department;
    bool ok;
    const char16_t *sentVat;  // Greek capital letter the driver receives
    qint32 sentDepartment;
    const char16_t *error;
};

class LineBuilderVat : public ::testing::TestWithParam<VatCase>
{};

TEST_P(LineBuilderVat, ResolvesCategoryAndDepartment)
{
    const VatCase &c = GetParam();
    RecordingPosDM driver;
    setUpTables(driver);
    TFiscCmdRec line;
    line.Description = QStringLiteral("ΨΩΜΙ");
    line.VatCode = QString::fromUtf16(c.vatCode);
    line.Department = c.department;
    line.Quantity = 1;
    line.Value = 1.2;

    // The code is tried first, then the category of the department. Example: 99 is no known rate,
    // but department 2 belongs to category 3, so Γ is sent with department 2.
    EXPECT_EQ(driver.BuildAndSendLine(FiscalLineKind::Sale, line), c.ok);
    if (c.ok) {
        // Has to stop the test when nothing was sent, since the next lines read the first element.
        ASSERT_EQ(driver.sent.size(), 1);
        EXPECT_EQ(driver.sent[0].line.VatCode, QString::fromUtf16(c.sentVat));
        EXPECT_EQ(driver.sent[0].line.Department, c.sentDepartment);
        EXPECT_EQ(driver.Status().LastError.Failed, 0);
    } else {
        // A line that cannot be resolved is not sent at all; the reason is left in LastError.
        EXPECT_TRUE(driver.sent.isEmpty());
        EXPECT_EQ(driver.Status().LastError.Failed, 1);
        EXPECT_EQ(driver.Status().LastError.Code, -1);
        EXPECT_EQ(driver.Status().LastError.Text, QString::fromUtf16(c.error));
    }
}

// The answer when neither the code nor the department leads to a known category. The second text
// is for a category that was found but has no default department.
const char16_t *const noVat = u"Δεν έχει δηλωθεί κατηγορία ΦΠΑ στο είδος";
const char16_t *const noDepartment = u"Δεν έχει δηλωθεί το Φορ. Τμήμα στο είδος / πίνακα τμημάτων";

INSTANTIATE_TEST_SUITE_P(
    Table, LineBuilderVat,
    ::testing::Values(
        VatCase{u"23", 0, true, u"Γ", 3, nullptr},          // a rate, first default department of category 3
        VatCase{u"6,5", 0, true, u"Α", 1, nullptr},         // a rate with the decimal comma
        VatCase{u"b", 0, true, u"Β", 5, nullptr},           // small Latin letter
        VatCase{u"Γ", 0, true, u"Γ", 3, nullptr},           // Greek capital
        VatCase{u"γ", 2, true, u"Γ", 2, nullptr},           // the department given is kept
        VatCase{u"3", 0, true, u"Γ", 3, nullptr},           // digit
        VatCase{u"", 4, true, u"Δ", 4, nullptr},            // no code: the department's category
        VatCase{u"99", 2, true, u"Γ", 2, nullptr},          // an unknown rate falls back to the department
        VatCase{u"9", 0, false, nullptr, 0, noVat},         // category 9 is never known
        VatCase{u" ", 0, false, nullptr, 0, noVat},         // one blank and no department
        VatCase{u"d", 0, false, nullptr, 0, noDepartment},  // category 4 has no default department
        VatCase{u"E", 0, false, nullptr, 0, noVat}));         // category 5 is not in the rate table

// Quantity, price and value as given, followed by the same three and the text as they must be
// sent.
struct AmountCase
{
    double quantity;
    double price;
    double value;
    double sentQuantity;
    double sentPrice;
    double sentValue;
    const char16_t *quantityText;
};

class LineBuilderAmounts : public ::testing::TestWithParam<AmountCase>
{};

TEST_P(LineBuilderAmounts, NormalisesQuantityPriceAndText)
{
    const AmountCase &c = GetParam();
    RecordingPosDM driver;
    setUpTables(driver);
    TFiscCmdRec line;
    // Category 1 has a default department, so the VAT part succeeds in every row and just the
    // amounts decide the result.
    line.VatCode = QStringLiteral("A");
    line.Quantity = c.quantity;
    line.Price = c.price;
    line.Value = c.value;

    // The value is what counts, and the price gives way. Example: 2 x 1,40 is 2,80 and not 3,00,
    // so the price becomes 3,00 / 2 = 1,50.
    ASSERT_TRUE(driver.BuildAndSendLine(FiscalLineKind::Sale, line));
    const TFiscCmdRec &sent = driver.sent.at(0).line;
    EXPECT_DOUBLE_EQ(sent.Quantity, c.sentQuantity);
    EXPECT_DOUBLE_EQ(sent.Price, c.sentPrice);
    EXPECT_DOUBLE_EQ(sent.Value, c.sentValue);
    // Empty for a quantity of 1, where the text would add nothing to the price. Whole quantities
    // are written without decimals, others with three.
    EXPECT_EQ(sent.QuantityText, QString::fromUtf16(c.quantityText));
}

// In the row with 0.3337 the quantity is rounded to 0,334 first; 0,334 x 10 then gives the value
// of 3,34 and the price of 10 is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, LineBuilderAmounts,
    ::testing::Values(
        AmountCase{2, 0, 3.00, 2, 1.50, 3.00, u"     2 x   1,50"},      // price from the value
        AmountCase{2, 1.40, 3.00, 2, 1.50, 3.00, u"     2 x   1,50"},   // price x quantity differs from the value
        AmountCase{2, 1.50, 3.00, 2, 1.50, 3.00, u"     2 x   1,50"},   // consistent: kept
        AmountCase{1.5, 2, 3.00, 1.5, 2, 3.00, u" 1,500 x   2,00"},     // fractional quantity
        AmountCase{0.3337, 10, 3.34, 0.334, 10, 3.34, u" 0,334 x  10,00"}, // rounded to three decimals
        AmountCase{-2, 1.5, -3, 2, 1.5, 3, u"     2 x   1,50"},         // made positive
        AmountCase{1, 7, 2.5, 1, 2.5, 2.5, u""},                        // quantity 1: the price is the value
        AmountCase{0, 0, 2.5, 1, 2.5, 2.5, u""}));                      // quantity 0 counts as 1

TEST(LineBuilder, AppliesPrintModeFlagsToTheTexts)
{
    RecordingPosDM driver;
    setUpTables(driver);
    TFiscCmdRec line;
    line.Description = QStringLiteral("ΓΑΛΑ");
    line.ExtraText = QStringLiteral("5201234567890");
    line.VatCode = QStringLiteral("C");
    line.Value = 1;

    // Without flags the extra text is dropped and the description is sent as given.
    EditSettings(driver)->PrintModeFlags = 0;
    ASSERT_TRUE(driver.BuildAndSendLine(FiscalLineKind::Sale, line));
    EXPECT_TRUE(driver.sent.last().line.ExtraText.isEmpty());
    EXPECT_EQ(driver.sent.last().line.Description, QStringLiteral("ΓΑΛΑ"));

    // Flag 1 lets the extra text through.
    EditSettings(driver)->PrintModeFlags = 1;
    ASSERT_TRUE(driver.BuildAndSendLine(FiscalLineKind::Sale, line));
    EXPECT_EQ(driver.sent.last().line.ExtraText, QStringLiteral("5201234567890"));

    // With flag 2 added, the name of the department replaces the description: code C is category
    // 3, whose default department is ΤΡΟΦΙΜΑ. The extra text is dropped although flag 1 is still
    // set.
    EditSettings(driver)->PrintModeFlags = 3;
    ASSERT_TRUE(driver.BuildAndSendLine(FiscalLineKind::Sale, line));
    EXPECT_EQ(driver.sent.last().line.Description, QStringLiteral("ΤΡΟΦΙΜΑ"));
    EXPECT_TRUE(driver.sent.last().line.ExtraText.isEmpty());

    // The caller's record is not touched.
    EXPECT_EQ(line.VatCode, QStringLiteral("C"));
    EXPECT_EQ(line.Department, 0);
}

TEST(LineBuilder, RoutesEachKindToItsOperation)
{
    RecordingPosDM driver;
    setUpTables(driver);
    TFiscCmdRec line;
    line.VatCode = QStringLiteral("1");
    line.Value = 1;

    using K = FiscalLineKind;
    // The order matters, because the kinds sent are compared with this list as a whole.
    const QList<K> kinds{K::Sale, K::Refund, K::Void, K::Discount, K::Markup};
    for (const K kind : kinds)
        EXPECT_TRUE(driver.BuildAndSendLine(kind, line));
    QList<K> sentKinds;
    for (const auto &s : std::as_const(driver.sent))
        sentKinds << s.kind;
    EXPECT_EQ(sentKinds, kinds);

    // A coupon skips the builder and the base sends it as a discount.
    line.VatCode = QStringLiteral("9");
    // The VAT table above shows that code 9 is refused by the builder. It passes here unchanged,
    // which proves that the coupon went round it.
    EXPECT_TRUE(driver.BuildAndSendLine(K::Coupon, line));
    EXPECT_EQ(driver.sent.last().kind, K::Discount);
    EXPECT_EQ(driver.sent.last().line.VatCode, QStringLiteral("9"));
}

TEST(LineBuilder, BaseDriverRefusesSales)
{
    // The plain base class, not the recording one. Code 1 resolves to category 1 and department 1,
    // so it is the sending that is refused and not the line.
    T_PointOfSalesDM driver;
    setUpTables(driver);
    TFiscCmdRec line;
    line.VatCode = QStringLiteral("1");
    line.Value = 1;
    EXPECT_FALSE(driver.BuildAndSendLine(FiscalLineKind::Sale, line));
    EXPECT_FALSE(driver.BeginInvoice(TFiscAccRec{}));
}

struct LetterCase
{
    char16_t letter;
    // 0 means that the character denotes no category.
    int category;
};

TEST(VatLetters, EveryLetteringDenotesTheSameCategories)
{
    // Digits, Latin and Greek letters, large and small, count from 1 to 8. The two alphabets must
    // be told apart by character code: the eighth letter is H in one and Θ in the other, while C
    // and Γ are both third. The ninth letters, digits 0 and 9 and the blank give 0.
    const LetterCase cases[] = {{u'1', 1}, {u'8', 8}, {u'A', 1}, {u'H', 8}, {u'a', 1}, {u'h', 8},
                                {u'Α', 1}, {u'Θ', 8}, {u'α', 1}, {u'θ', 8}, {u'Γ', 3}, {u'C', 3},
                                {u'c', 3}, {u'γ', 3}, {u'3', 3}, {u'0', 0}, {u'9', 0}, {u'I', 0},
                                {u'Ι', 0}, {u' ', 0}};
    for (const LetterCase &c : cases)
        EXPECT_EQ(VatCategoryOfLetter(QChar(c.letter)), c.category) << QString(QChar(c.letter)).toStdString();

    // The second argument is a sample that picks the lettering, and its own category plays no
    // part: 8 asks for digits, so category 3 is written as 3. The letter x lies outside a to h and
    // picks none, which gives a blank.
    EXPECT_EQ(VatLetterInLettering(3, u'x'), QChar(u' '));
    EXPECT_EQ(VatLetterInLettering(3, u'8'), QChar(u'3'));
    EXPECT_EQ(VatLetterInLettering(3, u'B'), QChar(u'C'));
    EXPECT_EQ(VatLetterInLettering(3, u'h'), QChar(u'c'));
    EXPECT_EQ(VatLetterInLettering(3, u'Ε'), QChar(u'Γ'));
    EXPECT_EQ(VatLetterInLettering(3, u'α'), QChar(u'γ'));
    EXPECT_EQ(VatLetterInLettering(9, u'Α'), QChar(u' '));
}

TEST(VatLookups, AnswerFromTheDriverTables)
{
    T_PointOfSalesDM driver;
    setUpTables(driver);
    EXPECT_DOUBLE_EQ(driver.GetVatRate(u'δ'), 36);
    // -1 marks a missing rate, since 0 could be taken for a real one.
    EXPECT_DOUBLE_EQ(driver.GetVatRate(u'5'), -1); // only four categories are known
    EXPECT_EQ(driver.ConvertVatLetter(u'd', u'1'), QChar(u'4'));
    // F is a valid letter for category 6, but the table ends at 4, so there is nothing to convert.
    EXPECT_EQ(driver.ConvertVatLetter(u'F', u'1'), QChar(u' '));
    EXPECT_EQ(driver.ConvertVatLetter(u'd', u'?'), QChar(u' '));
    // 13 is the rate of category 2, written in the small Latin lettering of the sample. The next
    // rate, 24, is in no category and gives a blank.
    EXPECT_EQ(driver.GetVatLetterOfRate(u'a', 13), QChar(u'b'));
    EXPECT_EQ(driver.GetVatLetterOfRate(u'a', 24), QChar(u' '));
    EXPECT_EQ(driver.GetDepartmentVatLetter(5, u'A'), QChar(u'B'));
    // Departments end at 5, and number 0 is the empty filler element; both give a blank.
    EXPECT_EQ(driver.GetDepartmentVatLetter(6, u'A'), QChar(u' '));
    EXPECT_EQ(driver.GetDepartmentVatLetter(0, u'A'), QChar(u' '));
    // Departments 2 and 3 both have category 3, and the default mark decides for 3. Category 4 has
    // a department but no default one, so the next call finds none and answers -1.
    EXPECT_EQ(driver.FindVatDepartment(u'Γ'), 3);
    EXPECT_EQ(driver.FindVatDepartment(u'Δ'), -1);
    EXPECT_EQ(driver.FindVatDepartment(u'Ζ'), -1);

    driver.SetSaleTypes({TSaleTypeData{6, QStringLiteral("ΔΩΡΟ"), 11}, TSaleTypeData{8, QStringLiteral("ΚΑΝΟΝΙΚΗ"), 12}});
    // The search is by the last value of an entry and the answer is its first, as text: 12 leads
    // to 8. Values not in the list give an empty string.
    EXPECT_EQ(driver.GetSaleTypeCode(12), QStringLiteral("8"));
    EXPECT_EQ(driver.GetSaleTypeCode(13), QString());
    EXPECT_EQ(driver.GetSaleTypeCode(0), QString());
}

} // namespace

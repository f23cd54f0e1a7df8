/*
 * Builds small form templates in code, renders them with a few records and compares the resulting
 * text, line ends included, with literals. Template lines starting with # separate the parts: one
 * printed ahead of the repeated part, the repeated part itself and closing ones. The formula table
 * answers the @n fields, and a callback answers the &n references inside those formulas, so the
 * printed values come from the test itself. The last test checks column naming and uses none of
 * this.
 */
#include <printforms/engine/PrintFormColumns.h>
#include <printforms/engine/PrintFormRenderer.h>

#include <core/formula/Eval.h>

#include <core/text/codepages.h>

#include <QMap>

#include <gtest/gtest.h>

namespace {

// A renderer over a template and formula lines, with a data-reference callback
// that answers from a table (reference 201: the renderer's pass) and counts the
// calls with number 200.
class RendererTest : public ::testing::Test
{
protected:
    // Formulas are evaluated during rendering, so the evaluator must be ready first. If this
    // assertion fails, the test body is skipped but TearDown still runs.
    void SetUp() override { ASSERT_TRUE(EvalInit(false, true, false, true, 200)); }
    void TearDown() override { EvalDone(); }

    QString render(const QStringList &templateText, int records)
    {
        // The last template line gets no line end of its own. SetLines is given the address of the
        // fixture's table, so a test fills it with line() before calling render.
        renderer.SetTemplate(PrintFormTemplate(templateText.join(QStringLiteral("\r\n"))));
        renderer.SetLines(&lines);
        // Number 201 reads Pass() at the moment the field is evaluated, so r1, r2 and r3 show the
        // order of the passes. A number missing from references yields a default FormulaValue.
        return renderer.Render(records, [this](int number, int, const QString &, FormulaValue &result, int &, int &) {
            if (number == 200)
                ++lineCalls;
            else if (number == 201)
                result = FormulaValue::fromText(QStringLiteral("r%1").arg(renderer.Pass()));
            else
                result = references.value(number);
        });
    }

    void line(int number, const QString &formula, int width = 0, int align = 0, int decimals = 0)
    {
        lines[size_t(number)] = {formula, qint8(width), qint8(align), qint8(decimals)};
    }

    TPrintFormRenderer renderer;
    PrintFormLines lines;
    QMap<int, FormulaValue> references;
    int lineCalls = 0;
};

TEST_F(RendererTest, RepeatedPartPagesWithHeaderAndTotalsAndPadsTheLastPage)
{
    line(1, QStringLiteral("&201"));
    // Three records at two a page make two pages: H, r1, r2, T, then H, r3, one blank padding line
    // and T.
    const QString text = render({"X", "#", "H", "#(2)", "@1", "#", "T", "#", "#"}, 3);
    EXPECT_EQ(text, QStringLiteral("H\r\nr1\r\nr2\r\nT\r\nH\r\nr3\r\n\r\nT\r\n"));
    EXPECT_EQ(renderer.Page(), 2);
    // One call after every line of the repeated part, padding lines excepted.
    EXPECT_EQ(lineCalls, 3);
}

TEST_F(RendererTest, TemplateWithoutPagingMakesExactlyOnePassPerRecord)
{
    line(1, QStringLiteral("&201"));
    // Neither #(0) nor a bare # pages the form, so nothing is padded up to the 999 reported below.
    // With no records one blank line still comes out.
    EXPECT_EQ(render({"#", "#(0)", "@1", "#", "T", "#", "#"}, 3), QStringLiteral("r1\r\nr2\r\nr3\r\nT\r\n"));
    EXPECT_EQ(render({"#", "#", "@1", "#", "#", "#"}, 0), QStringLiteral("\r\n"));
    EXPECT_EQ(renderer.RecordsPerPage(), 999);
}

TEST_F(RendererTest, RecordsPerPageStopAtWhatAPageHolds)
{
    line(1, QStringLiteral("&201"));
    // The last marker has twenty digits, more than a 64-bit integer holds, so the declared count
    // must stay large instead of wrapping.
    for (const char *marker : {"#(1000)", "#(100000000)", "#(99999999999999999999)"}) {
        const QString text = render({"#", QString::fromLatin1(marker), "@1", "#", "T", "#", "#"}, 2);
        EXPECT_GT(renderer.DeclaredRecordsPerPage(), TPrintFormRenderer::MaxRecordsPerPage) << marker;
        EXPECT_EQ(renderer.RecordsPerPage(), 999) << marker;
        // Two lines, the page padded to 999, then the closing part.
        EXPECT_TRUE(text.startsWith(QStringLiteral("r1\r\nr2\r\n\r\n"))) << marker;
        // 999 line ends for the page plus one for T.
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), 1000) << marker;
        EXPECT_EQ(renderer.Page(), 1) << marker;
    }
    render({"#", "#(999)", "@1", "#", "#", "#"}, 1);
    EXPECT_EQ(renderer.RecordsPerPage(), 999);
}

TEST_F(RendererTest, TextBeforeTheFirstMarkerAndCommentsNeverPrint)
{
    EXPECT_EQ(render({"no markers here"}, 1), QString());
    // The blank before the semicolon disappears together with the comment.
    EXPECT_EQ(render({"X", "#", "Total ; a comment", "#", "#"}, 1), QStringLiteral("Total\r\n"));
}

struct FieldCase
{
    const char *formula;
    int width;
    int align;
    int decimals;
    const char *expected;
};

class FieldFormatTest : public RendererTest, public ::testing::WithParamInterface<FieldCase>
{
};

TEST_P(FieldFormatTest, FieldIsFormattedToWidthAlignmentAndDecimals)
{
    const FieldCase &c = GetParam();
    line(1, QString::fromUtf8(c.formula), c.width, c.align, c.decimals);
    // The [ is literal text that fixes where the field starts, so padding on its left shows in the
    // comparison.
    EXPECT_EQ(render({"#", "[@1", "#", "#", "#", "#"}, 1), QStringLiteral("[%1\r\n").arg(QString::fromUtf8(c.expected)));
}

// A format after the colon wins over the line's own settings. For [2,5], characters 2 to 5 of
// abcdefgh are bcde; centred in 6 they get one blank on each side, and the right one is cut as
// trailing. A rounded -0.001 loses its minus sign, and 2.675 must give 2.68 although its binary
// double lies slightly below the half.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldFormatTest,
    ::testing::Values(FieldCase{"1234.5:10,R,2", 0, 0, 0, "   1234.50"},
                      // The second comma is neither "[" nor a digit: the line's 3 decimals stay.
                      FieldCase{"1234.5:10,R,,2", 0, 0, 3, "  1234.500"}, FieldCase{"'abcdef':3", 0, 0, 0, "abc"},
                      FieldCase{"'abcdefgh':6,C,[2,5]", 0, 0, 0, " bcde"},
                      FieldCase{"'ab'", 5, 2, 0, "   ab"}, FieldCase{"-0.001", 6, 2, 2, "  0.00"},
                      FieldCase{"2.675", 0, 0, 2, "2.68"}));

TEST_F(RendererTest, FieldAfterBracketIsPlacedAtItsColumnAndSilentFieldsPrintNothing)
{
    line(1, QStringLiteral("'ab'"));
    line(7, QStringLiteral("12"));
    EXPECT_EQ(render({"#", "x   @1  y", "@7_", "#", "#", "#", "#"}, 1), QStringLiteral("x   ab  y\r\n\r\n"));
}

TEST_F(RendererTest, ControlWordsEmitTheirBytesInTheirOwnColumns)
{
    line(3, QStringLiteral("27"));
    const QString text = render({"#", "^escx", "^zz", "a^escape(27,@3,65)b", "^cr^lf", "#", "#", "#", "#"}, 1);
    // The literal is split before Ab because A and b are hex digits and would be read as part of
    // \x1B. The unknown ^zz stays as text, @3 supplies the second 27, and ^cr^lf adds a line end
    // before the line's own.
    EXPECT_EQ(text, QStringLiteral("\x1Bx\r\n^zz\r\na\x1B\x1B" "Ab\r\n\r\n\r\n"));
}

TEST_F(RendererTest, LineEndSwitchesHoldForTheFollowingLines)
{
    // A switch already governs the end of its own line: the \r after B is the end of the otherwise
    // empty ^+cr line.
    EXPECT_EQ(render({"#", "^nocrlf", "A", "B", "^+cr", "C", "#", "#", "#", "#"}, 1), QStringLiteral("AB\rC\r"));
}

TEST_F(RendererTest, SkipLineDropsTheWholeLineWithItsLineEnd)
{
    line(1, QStringLiteral("'skip_line'"));
    EXPECT_EQ(render({"#", "A", "x @1", "B", "#", "#", "#", "#"}, 1), QStringLiteral("A\r\nB\r\n"));
}

TEST_F(RendererTest, TextPastTheLastColumnIsCutOff)
{
    line(1, QStringLiteral("'0123456789'"));
    const QString text = render({"#", QString(250, u'_') + QStringLiteral("@1"), "#", "#", "#", "#"}, 1);
    // 250 blanks and five digits fill 255 columns; the other five digits are lost.
    EXPECT_EQ(text, QString(250, u' ') + QStringLiteral("01234\r\n"));
}

TEST_F(RendererTest, LongTextFieldPrintsItsPartsAsOneLine)
{
    references[50] = FormulaValue::fromTextBlock(QString(200, u'a') + QString(30, u'b'));
    line(1, QStringLiteral("&50"));
    // The line holding the text block adds no line end, so next follows directly.
    EXPECT_EQ(render({"#", "@1", "next", "#", "#", "#", "#"}, 1),
              QString(200, u'a') + QString(30, u'b') + QStringLiteral("next\r\n"));
}

TEST_F(RendererTest, GreekTextBecomesTheTextPrintersCodePageAndControlBytesStay)
{
    const QString text = render({"#", "ΑΘΗΝΑ^escape(200)", "#", "#", "#", "#"}, 1);
    const QByteArray bytes = PrintFormBytes(text, 1);
    // The text is converted, but the byte 200 from ^escape must pass as \xC8 whichever code page
    // is chosen. PrintFormText shows that byte as the letter U+0398.
    EXPECT_EQ(bytes, ConvertCodePage(QStringLiteral("ΑΘΗΝΑ"), CodePageDosGreek) + QByteArray("\xC8\r\n"));
    EXPECT_EQ(PrintFormBytes(text, 0), ConvertCodePage(QStringLiteral("ΑΘΗΝΑ"), CodePageNone) + QByteArray("\xC8\r\n"));
    EXPECT_EQ(PrintFormText(text), QStringLiteral("ΑΘΗΝΑ") + QChar(0x0398) + QStringLiteral("\r\n"));
}

TEST(PrintFormColumnNames, RepeatedNamesTakeTheSmallestFreeNumberInSelectOrder)
{
    const QStringList names = UniquePrintFormColumnNames(
        {"ACC_ID", "ACC_ZIP", "ACC_ZIP1", "ACC_ADDR1", "ACC_ID", "ACC_ZIP", "ACC_ZIP1", "ACC_ADDR1", "IP_PRICE",
         "IP_PRICE", "SU_DESC", "SU_DESC", "SU_DESC", "SU_DESC"});
    // The second ACC_ZIP becomes ACC_ZIP2 because ACC_ZIP1 is taken, and the second ACC_ZIP1
    // becomes ACC_ZIP11.
    EXPECT_EQ(names, QStringList({"ACC_ID", "ACC_ZIP", "ACC_ZIP1", "ACC_ADDR1", "ACC_ID1", "ACC_ZIP2", "ACC_ZIP11",
                                  "ACC_ADDR11", "IP_PRICE", "IP_PRICE1", "SU_DESC", "SU_DESC1", "SU_DESC2",
                                  "SU_DESC3"}));
}

} // namespace

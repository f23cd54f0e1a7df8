/*
 * Checks what the graphic engine T_ReportForm and the text engine T_DReportForm print, mostly
 * through their common base TListReport. A test fills a small data set, sets group levels and
 * options, and calls Produce, which collects the pages in a TPageCollector; LineWith, FindCell and
 * PrintedLines then read the cells back. Parameterised tests run the same body for both engines
 * and branch where their output differs. The others build an engine directly to check column
 * positions, page breaks and number output.
 */
#include "reportfixture.h"

#include <reports/engine/GraphicReport.h>
#include <reports/engine/TextReport.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

enum class Engine { Graphic, Text };

// Returns the base type, so the shared test bodies can use just what TListReport offers for both
// engines.
std::unique_ptr<TListReport> MakeReport(Engine engine)
{
    if (engine == Engine::Graphic)
        return std::make_unique<T_ReportForm>();
    return std::make_unique<T_DReportForm>();
}

// The result becomes the last part of the test name, as in .../Graphic, so it has to be unique per
// engine and free of blanks and punctuation.
std::string EngineName(const testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Graphic ? "Graphic" : "Text";
}

// Sales lines grouped by shop: shop, item, quantity, value.
class SalesData : public TReportData
{
public:
    // The order of the Add calls fixes the order of the values in Rows. A column that a test adds
    // later comes after VAL and takes the fifth value, the next one the sixth.
    SalesData()
    {
        Add(u"SHOP"_s, ftString, 10, u"Κατάστημα"_s);
        Add(u"ITEM"_s, ftString, 10, u"Είδος"_s);
        Add(u"QTY"_s, ftInteger, 5, u"Ποσ."_s);
        Add(u"VAL"_s, ftFloat, 8, u"Αξία"_s).SetDisplayFormat(u"0.00"_s);
    }
    // Kept apart from the constructor so that a test can change the fields before there are rows.
    // Shop Α has the values 1.5 + 2.25 = 3.75, shop Β has 3, and the report comes to 6.75.
    void Fill()
    {
        Rows({{u"Α"_s, u"Μήλα"_s, 1, 1.5}, {u"Α"_s, u"Πιπεριές"_s, 2, 2.25}, {u"Β"_s, u"Ψωμί"_s, 3, 3}});
    }
};

class ListReportTest : public testing::TestWithParam<Engine>
{
protected:
    TPageCollector Produce(TListReport &report, TDataSet &data)
    {
        TPageCollector pages;
        report.Produce(data, pages);
        return pages;
    }
};

// The function name is matched without regard to case, so "sum" gives 1.5 + 2.25 + 3 = 6.75.
// "TOTAL" is no known function: QTY gets no cell in the totals line, which is why just the caption
// and one figure are expected.
TEST_P(ListReportTest, SumTotalsAColumnButAnUnknownFunctionDoesNot)
{
    SalesData sales;
    sales["VAL"].SetDefaultExpression(u"sum"_s);
    sales["QTY"].SetDefaultExpression(u"TOTAL"_s);
    sales.Fill();
    const auto report = MakeReport(GetParam());
    const TPageCollector pages = Produce(*report, *sales.Data);
    const QStringList summary = LineWith(pages, u"Σύνολα"_s);
    EXPECT_EQ(summary, (QStringList{u"Σύνολα"_s, u"6,75"_s}));
}

TEST_P(ListReportTest, EveryFunctionTotalsTheGroupAndTheReport)
{
    struct Case
    {
        const char16_t *Function;
        QStringList GroupA;
        QStringList Report;
    };
    // Shop Α holds 1.5 and 2.25, the report also 3. AVERAGE gives 3.75 / 2 = 1.875, printed as
    // 1,88, and 6.75 / 3 = 2.25. COUNT takes the two decimals of the VAL column too, so two rows
    // print as 2,00.
    const Case cases[] = {
        {u"COUNT", {u"2,00"_s}, {u"3,00"_s}},
        {u"AVERAGE", {u"1,88"_s}, {u"2,25"_s}},
        {u"MIN", {u"1,50"_s}, {u"1,50"_s}},
        {u"MAX", {u"2,25"_s}, {u"3,00"_s}},
    };
    for (const Case &c : cases) {
        SalesData sales;
        sales["VAL"].SetDefaultExpression(QString::fromUtf16(c.Function));
        // A hidden field can still drive the grouping; it merely has no column of its own.
        sales["SHOP"].SetVisible(false);
        sales.Fill();
        const auto report = MakeReport(GetParam());
        report->SetGroupBandField(1, &sales["SHOP"]);
        const TPageCollector pages = Produce(*report, *sales.Data);
        const QList<QStringList> lines = PrintedLines(pages);
        QList<QStringList> footers;
        // Group footers begin with Σύνολα and the grand totals with Γεν.Σύνολα, so this comparison
        // picks the footers alone, one per shop. The caption is cut off before the figures are
        // compared.
        for (const QStringList &line : lines)
            if (line.first() == u"Σύνολα")
                footers.append(line.mid(1));
        // Stops the test here on a wrong count, because at(0) below needs an entry.
        ASSERT_EQ(footers.size(), 2) << QString::fromUtf16(c.Function).toStdString();
        EXPECT_EQ(footers.at(0), c.GroupA) << QString::fromUtf16(c.Function).toStdString();
        EXPECT_EQ(LineWith(pages, u"Γεν.Σύνολα"_s).mid(1), c.Report) << QString::fromUtf16(c.Function).toStdString();
    }
}

TEST_P(ListReportTest, SummaryCaptionFollowsTheActiveLevels)
{
    // Levels made active, and the grand totals' caption each engine prints.
    struct Case
    {
        std::vector<int> Levels;
        const char16_t *Graphic;
        const char16_t *Text;
    };
    // With no group level both engines use the short caption. Level 1 or 2 switches both to the
    // long one. With just levels 3 and 4 active the engines part: the graphic one prints the long
    // caption, the text one the short.
    const Case cases[] = {{{}, u"Σύνολα", u"Σύνολα"},
                          {{1}, u"Γεν.Σύνολα", u"Γεν.Σύνολα"},
                          {{2}, u"Γεν.Σύνολα", u"Γεν.Σύνολα"},
                          {{3, 4}, u"Γεν.Σύνολα", u"Σύνολα"}};
    for (const Case &c : cases) {
        SalesData sales;
        sales["VAL"].SetDefaultExpression(u"SUM"_s);
        sales.Fill();
        const auto report = MakeReport(GetParam());
        for (int level : c.Levels)
            report->SetGroupBandField(level, &sales["SHOP"]);
        const TPageCollector pages = Produce(*report, *sales.Data);
        const QList<QStringList> lines = PrintedLines(pages);
        const QString expected = QString::fromUtf16(GetParam() == Engine::Graphic ? c.Graphic : c.Text);
        // The grand totals are the last line before the page footer.
        const auto summary = std::find_if(lines.rbegin(), lines.rend(), [](const QStringList &line) {
            return line.contains(u"9,75"_s) || line.contains(u"6,75"_s);
        });
        // Guards the dereference below when no line carries the total.
        ASSERT_NE(summary, lines.rend());
        EXPECT_EQ(summary->first(), expected) << c.Levels.size();
        // 3,75 is the sum of shop Α, which is printed only when some level groups by shop. Its
        // caption is the same at the levels tried here, in both engines.
        if (!c.Levels.empty()) {
            EXPECT_EQ(LineWith(pages, u"3,75"_s).first(), u"Σύνολα");
        }
    }
}

// A field named PrintLine decides row by row whether a detail line is printed. A suppressed row
// still counts towards the totals, so 1.5 + 3 gives 4,50, but it advances neither counter. The
// column headings, such as α/α, are printed all the same.
TEST_P(ListReportTest, PrintLineFalseEverywherePrintsNoDetailAndCountersStayZero)
{
    SalesData sales;
    sales.Add(u"GEN_COUNTER"_s, ftInteger, 4, u"α/α"_s);
    sales.Add(u"PrintLine"_s, ftBoolean, 1).SetVisible(false);
    sales["VAL"].SetDefaultExpression(u"SUM"_s);
    // The fifth value belongs to GEN_COUNTER and the sixth to PrintLine, following the order of
    // the Add calls.
    sales.Rows({{u"Α"_s, u"Μήλα"_s, 1, 1.5, 0, false}, {u"Β"_s, u"Ψωμί"_s, 3, 3, 0, false}});
    const auto report = MakeReport(GetParam());
    report->SetGroupBandField(1, &sales["SHOP"]);
    const TPageCollector pages = Produce(*report, *sales.Data);
    const QStringList texts = pages.Texts();
    EXPECT_FALSE(texts.contains(u"Μήλα"_s));
    EXPECT_FALSE(texts.contains(u"Ψωμί"_s));
    EXPECT_TRUE(texts.contains(u"α/α"_s));
    EXPECT_EQ(LineWith(pages, u"Γεν.Σύνολα"_s), (QStringList{u"Γεν.Σύνολα"_s, u"4,50"_s}));
    EXPECT_EQ(report->GenCounter(), 0);
    EXPECT_EQ(report->GrpCounter(1), 0);
}

// A suppressed row uses up no number. Πιπεριές is the third row but the second printed line, in
// the report and in shop Α, hence 2 and 2. Ψωμί is the third printed line and the first of shop Β,
// hence 3 and 1.
TEST_P(ListReportTest, CountersNumberThePrintedLinesAndRestartPerGroup)
{
    SalesData sales;
    sales.Add(u"GEN_COUNTER"_s, ftInteger, 4);
    sales.Add(u"GRP_COUNTER"_s, ftInteger, 4);
    sales.Add(u"PrintLine"_s, ftBoolean, 1).SetVisible(false);
    // The counters are 0 in the data; the numbers expected below come from the engine.
    sales.Rows({{u"Α"_s, u"Μήλα"_s, 1, 1.5, 0, 0, true},
                {u"Α"_s, u"Κρυφό"_s, 1, 1, 0, 0, false},
                {u"Α"_s, u"Πιπεριές"_s, 2, 2.25, 0, 0, true},
                {u"Β"_s, u"Ψωμί"_s, 3, 3, 0, 0, true}});
    const auto report = MakeReport(GetParam());
    report->SetGroupBandField(1, &sales["SHOP"]);
    const TPageCollector pages = Produce(*report, *sales.Data);
    // Skips shop, item, quantity and value, which leaves the two counter cells. PrintLine is
    // hidden and adds none.
    EXPECT_EQ(LineWith(pages, u"Πιπεριές"_s).mid(4), (QStringList{u"2"_s, u"2"_s}));
    EXPECT_EQ(LineWith(pages, u"Ψωμί"_s).mid(4), (QStringList{u"3"_s, u"1"_s}));
    EXPECT_FALSE(pages.Texts().contains(u"Κρυφό"_s));
    EXPECT_EQ(report->GenCounter(), 3);
}

TEST_P(ListReportTest, DatesAndTimesWithoutFormatTakeTheEnginesFormat)
{
    TReportData data;
    data.Add(u"DAY"_s, ftDate, 10);
    data.Add(u"HOUR"_s, ftTime, 8);
    data.Rows({{QDate(2024, 2, 3), QTime(9, 5, 7)}});
    const auto report = MakeReport(GetParam());
    const TPageCollector pages = Produce(*report, *data.Data);
    // The line is looked up by its time, which both engines print alike, because the date is what
    // differs.
    const QStringList detail = LineWith(pages, u"09:05:07"_s);
    // The graphic engine prints day and month without leading zeros, while the text engine pads
    // the month to two digits.
    EXPECT_EQ(detail.first(), GetParam() == Engine::Graphic ? u"3/2/2024" : u"3/02/2024");
    EXPECT_EQ(data["DAY"].Alignment(), Qt::AlignRight);
}

TEST_P(ListReportTest, GroupHeaderFieldPrintsWithItsCaptionOrAboveItsColumn)
{
    for (const bool underColumn : {false, true}) {
        SalesData sales;
        TField &shop = sales["SHOP"];
        shop.SetVisible(false);
        shop.SetTag(65529);
        // Naming ITEM here moves the header value over that column, with the same left edge and
        // width, and drops the caption. Without it the value follows its display label and a
        // colon.
        if (underColumn)
            shop.SetLookupKeyFields(u"ITEM"_s);
        sales.Fill();
        const auto report = MakeReport(GetParam());
        report->SetGroupBandField(1, &shop);
        const TPageCollector pages = Produce(*report, *sales.Data);
        // 65529 already contains the bit 8, so 65529 | 8 is 65529 again and the tag comes out of
        // the run with the same value.
        EXPECT_EQ(shop.Tag(), 65529 | 8);
        const TPageCell *value = FindCell(pages, u"Α"_s);
        ASSERT_NE(value, nullptr);
        const TPageCell *item = FindCell(pages, u"Μήλα"_s);
        if (!underColumn) {
            EXPECT_EQ(LineWith(pages, u"Α"_s), (QStringList{u"Κατάστημα: "_s, u"Α"_s}));
            continue;
        }
        EXPECT_EQ(LineWith(pages, u"Α"_s), QStringList{u"Α"_s});
        EXPECT_EQ(value->Rect.left(), item->Rect.left());
        EXPECT_EQ(value->Rect.width(), item->Rect.width());
        if (GetParam() == Engine::Graphic) {
            EXPECT_TRUE(value->Bold);
            EXPECT_TRUE(value->Underline);
        }
    }
}

TEST_P(ListReportTest, NoTotalsHidesTheFooterAndTotalCaptionReplacesItsCaption)
{
    for (const bool noTotals : {false, true}) {
        SalesData sales;
        sales["VAL"].SetDefaultExpression(u"SUM"_s);
        sales.Fill();
        const auto report = MakeReport(GetParam());
        report->SetGroupBandField(1, &sales["SHOP"]);
        // Levels count from 1 and GroupOptions from 0, so entry 0 belongs to level 1.
        report->GroupOptions[0] = {false, u"Σύνολο ημέρας"_s, noTotals};
        const TPageCollector pages = Produce(*report, *sales.Data);
        // An empty list from LineWith means that no line holds 3,75, the sum of shop Α. The grand
        // totals below must be there in both passes, with their own caption rather than the
        // group's.
        if (noTotals) {
            EXPECT_TRUE(LineWith(pages, u"3,75"_s).isEmpty());
        } else {
            EXPECT_EQ(LineWith(pages, u"3,75"_s), (QStringList{u"Σύνολο ημέρας"_s, u"3,75"_s}));
        }
        EXPECT_EQ(LineWith(pages, u"Γεν.Σύνολα"_s), (QStringList{u"Γεν.Σύνολα"_s, u"6,75"_s}));
    }
}

TEST_P(ListReportTest, AnEmptyDataSetPrintsNothing)
{
    SalesData sales;
    // Leaves the columns but no rows. The result is no page at all, not a page with headings
    // alone.
    sales.Rows({});
    const auto report = MakeReport(GetParam());
    EXPECT_TRUE(Produce(*report, *sales.Data).Pages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ListReportTest, testing::Values(Engine::Graphic, Engine::Text), EngineName);

TEST(GraphicListReportTest, ColumnsFollowOneMeasureAndAWideReportTurnsTheSheet)
{
    TReportData data;
    data.Add(u"A"_s, ftString, 10);
    data.Add(u"B"_s, ftString, 5);
    data.Add(u"C"_s, ftString, 8);
    data.Rows({{u"a"_s, u"b"_s, u"c"_s}});
    T_ReportForm report;
    TPageCollector pages;
    report.Produce(*data.Data, pages);
    ASSERT_GT(report.CharWidth25, 25);
    const qreal one = report.CharsToWidth(1);
    // CharWidth25 covers 25 characters, and adding 24 before the division rounds a whole-number
    // width up. If it were 183, ten characters would need 1830 / 25 = 73.2, and floor(1854 / 25)
    // gives 74.
    EXPECT_EQ(report.CharsToWidth(10), std::floor((10 * report.CharWidth25 + 24) / 25));
    EXPECT_EQ(FindCell(pages, u"a"_s)->Rect.left(), 0);
    EXPECT_EQ(FindCell(pages, u"b"_s)->Rect.left(), report.CharsToWidth(10) + one);
    // Neighbouring columns are one character width apart, so the third column has two such gaps
    // before it.
    EXPECT_EQ(FindCell(pages, u"c"_s)->Rect.left(), report.CharsToWidth(10) + report.CharsToWidth(5) + 2 * one);
    EXPECT_FALSE(pages.Geometry.Landscape);

    // Eight columns of 20 characters with seven gaps ask for 167 characters, against 25 for the
    // three columns above.
    TReportData wide;
    for (int i = 0; i < 8; ++i)
        wide.Add(u"W"_s + QString::number(i), ftString, 20);
    // One value is enough, since the sheet is turned for the widths of the fields and not for
    // their contents.
    wide.Rows({{u"x"_s}});
    T_ReportForm wideReport;
    TPageCollector widePages;
    wideReport.Produce(*wide.Data, widePages);
    EXPECT_TRUE(widePages.Geometry.Landscape);
}

// A number column without a display format: amounts keep the currency decimals,
// whole numbers stay whole.
struct UnformattedNumberCase
{
    const char *Name;
    TFieldType Type;
    QVariant Value;
    QString Printed;
};

class UnformattedNumberTest : public testing::TestWithParam<std::tuple<Engine, UnformattedNumberCase>>
{
};

TEST_P(UnformattedNumberTest, PrintsWithTheDecimalsOfItsKind)
{
    const auto &[engine, example] = GetParam();
    TReportData data;
    data.Add(u"N"_s, example.Type, 12);
    // A fixed text in the same row, by which LineWith finds the line whatever the number looks
    // like.
    data.Add(u"T"_s, ftString, 4);
    data.Rows({{example.Value, u"row"_s}});
    const auto report = MakeReport(engine);
    TPageCollector pages;
    report->Produce(*data.Data, pages);
    EXPECT_EQ(LineWith(pages, u"row"_s).first(), example.Printed);
}

// Combines two engines with five cases into ten tests.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnformattedNumberTest,
    testing::Combine(testing::Values(Engine::Graphic, Engine::Text),
                     testing::Values(UnformattedNumberCase{"Balance", ftBCD, 18.81, u"18,81"_s},
                                     UnformattedNumberCase{"StockValue", ftFloat, 19.5, u"19,50"_s},
                                     UnformattedNumberCase{"Total", ftCurrency, 67.5, u"67,50"_s},
                                     UnformattedNumberCase{"Thousands", ftBCD, 1234.5, u"1.234,50"_s},
                                     UnformattedNumberCase{"Count", ftInteger, 1234, u"1.234"_s})),
    [](const testing::TestParamInfo<std::tuple<Engine, UnformattedNumberCase>> &info) {
        // Puts the two names together, as in GraphicBalance or TextCount. EngineName expects a
        // TestParamInfo, so the engine is wrapped in one.
        return EngineName({std::get<0>(info.param), info.index}) + std::get<1>(info.param).Name;
    });

TEST(GraphicListReportTest, ColumnsWiderThanALandscapeSheetNarrowTheirTextsAndKeepEveryNumber)
{
    // The stock journal's visible columns: date, series, number, code, two long
    // texts and four amounts.
    TReportData data;
    // The ten columns ask for 163 characters plus nine gaps, so turning the sheet is not enough
    // and some columns have to give way.
    data.Add(u"DAY"_s, ftDate, 10);
    data.Add(u"SER"_s, ftString, 5);
    data.Add(u"NO"_s, ftString, 15);
    data.Add(u"CODE"_s, ftString, 15);
    data.Add(u"DESC"_s, ftString, 39);
    data.Add(u"NAME"_s, ftString, 39);
    for (const char *amount : {"INQ", "INV", "OUTQ", "OUTV"})
        data.Add(QString::fromLatin1(amount), ftFloat, 10).SetDisplayFormat(u"0.00"_s);
    data.Rows({{QDate(2024, 3, 5), u"ΤΔΑ"_s, u"000001"_s, u"100"_s, u"Λάδι ελαιόλαδο παρθένο 1 λίτρου"_s,
                u"Προμηθευτής Α.Ε."_s, 0.0, 0.0, 3.0, 19.5}});
    T_ReportForm report;
    TPageCollector pages;
    report.Produce(*data.Data, pages);
    EXPECT_TRUE(pages.Geometry.Landscape);
    // Cells are placed from the left margin, where the first column starts at 0, so their right
    // edge is held against the width between the margins. The extra 0.5 allows for rounding.
    const qreal printable = pages.Geometry.Paper.width() - pages.Geometry.Margins.left() - pages.Geometry.Margins.right();
    for (const TReportPage &page : pages.Pages)
        for (const TPageCell &cell : page.Cells)
            EXPECT_LE(cell.Rect.right(), printable + 0.5) << cell.Text.toStdString();
    const TPageCell *lastValue = FindCell(pages, u"19,50"_s);
    ASSERT_NE(lastValue, nullptr);
    // An amount keeps its full ten characters, because a number cut short would read as another
    // number.
    EXPECT_EQ(lastValue->Rect.width(), report.CharsToWidth(10));
    EXPECT_NE(FindCell(pages, u"3,00"_s), nullptr);
    // The columns before the two long texts keep the widths they asked for.
    EXPECT_EQ(report.FittedColumnChars(*data.Data).mid(0, 4), (QList<int>{10, 5, 15, 15}));
}

TEST(GraphicListReportTest, AZeroPrintsEmptyUnlessItsMaskHasDecimals)
{
    TReportData data;
    data.Add(u"N"_s, ftInteger, 6);
    data.Add(u"F"_s, ftFloat, 8).SetDisplayFormat(u"0.00"_s);
    data.Add(u"T"_s, ftString, 4);
    data.Rows({{0, 0.0, u"row"_s}});
    T_ReportForm graphic;
    TPageCollector pages;
    graphic.Produce(*data.Data, pages);
    // The graphic engine prints no cell for the integer 0, so the line has two cells instead of
    // three. The 0.00 mask makes the second zero appear. The text engine below prints both.
    EXPECT_EQ(LineWith(pages, u"row"_s), (QStringList{u"0,00"_s, u"row"_s}));
    T_DReportForm text;
    TPageCollector textPages;
    text.Produce(*data.Data, textPages);
    EXPECT_EQ(LineWith(textPages, u"row"_s), (QStringList{u"0"_s, u"0,00"_s, u"row"_s}));
}

TEST(GraphicListReportTest, ALongTextWrapsAndMakesItsLineTaller)
{
    TReportData data;
    data.Add(u"T"_s, ftString, 6);
    data.Add(u"U"_s, ftString, 6);
    data.Rows({{u"ένα πολύ μακρύ κείμενο που δεν χωρά"_s, u"x"_s}, {u"y"_s, u"z"_s}});
    T_ReportForm report;
    TPageCollector pages;
    report.Produce(*data.Data, pages);
    // The 35 characters stay together in one cell although the column is six wide; the wrapping
    // shows in the cell's height alone.
    const TPageCell *longCell = FindCell(pages, u"ένα πολύ μακρύ κείμενο που δεν χωρά"_s);
    ASSERT_NE(longCell, nullptr);
    EXPECT_GT(longCell->Rect.height(), 16);
    // The next row has to start at or below the bottom of the taller line, or the two would
    // overlap.
    EXPECT_GE(FindCell(pages, u"y"_s)->Rect.top(), longCell->Rect.bottom());
}

TEST(TextListReportTest, ColumnsOfTenFiveAndEightStartAtZeroElevenAndSeventeen)
{
    TReportData data;
    data.Add(u"A"_s, ftString, 10);
    data.Add(u"B"_s, ftString, 5);
    data.Add(u"C"_s, ftString, 8);
    data.Rows({{u"a"_s, u"b"_s, u"c"_s}});
    T_DReportForm report;
    TPageCollector pages;
    report.Produce(*data.Data, pages);
    EXPECT_EQ(FindCell(pages, u"a"_s)->Rect.left(), 0);
    // The text engine counts in characters with one blank between columns: 10 + 1 = 11, then 11 +
    // 5 + 1 = 17. The last column fills positions 17 to 24, and 24 is also the expected
    // ReportWidth.
    EXPECT_EQ(FindCell(pages, u"b"_s)->Rect.left(), 11);
    EXPECT_EQ(FindCell(pages, u"c"_s)->Rect.left(), 17);
    EXPECT_EQ(report.ReportWidth, 24);
}

TEST(TextListReportTest, NewPageOnLevelThreeBreaksThePageWithoutPrintingTheHeader)
{
    SalesData sales;
    sales.Fill();
    T_DReportForm report;
    report.SetGroupBandField(3, &sales["SHOP"]);
    // Entry 2 belongs to level 3. The shop changes once, from Α to Β, so the three rows fall on
    // two pages.
    report.GroupOptions[2].NewPage = true;
    TPageCollector pages;
    report.Produce(*sales.Data, pages);
    ASSERT_EQ(pages.Pages.size(), 2);
    EXPECT_TRUE(PrintedLines(pages).contains(QStringList{u"Β"_s, u"Ψωμί"_s, u"3"_s, u"3,00"_s}));
}

} // namespace

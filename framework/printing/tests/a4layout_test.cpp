/*
 * Checks the text form of an A4 layout, read into areas, page settings and two pictures and then
 * written back. ParseA4Layout and FormatA4Layout are called directly, and T_A4ParamsForm through
 * LoadLayout and SaveLayout, which must give the same text. Area lines come first, then ## with
 * the settings and a pair of positions for each line, then ** and $$ before the picture paths. The
 * fields have fixed widths and no separators, so one blank more or less in a literal shifts what
 * follows it.
 */
#include <framework/printing/a4/A4Layout.h>
#include <framework/printing/a4/A4ParamsForm.h>

#include <gtest/gtest.h>

namespace {

// An area line is cut by width: size 3, text and back colour 10 each, one character each for bold,
// italic and transparent, four numbers of 3 for the range, then the font name. So the 001 after
// 16777215 means transparent alone.
const QString EmptyLayout = QStringLiteral("  8         0  16777215001  0  0  0  0Courier New##  0  0  0        -1  -1  -1**$$");

TEST(A4LayoutTest, EmptyTextGivesOneDefaultAreaAndSavesAsTheDefaultLayout)
{
    T_A4ParamsForm holder;
    holder.LoadLayout(QStringLiteral("  \r\n "));
    ASSERT_EQ(holder.AreaCount(), 1);
    const A4Area *area = holder.GetArea(0);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(area->PointSize, 8);
    EXPECT_TRUE(area->Transparent);
    EXPECT_EQ(area->PosXmm, -1);
    EXPECT_EQ(holder.PageColor, -1);
    EXPECT_TRUE(holder.Transparent);
    EXPECT_EQ(holder.SaveLayout(), EmptyLayout);
    EXPECT_EQ(holder.GetArea(1), nullptr);
    EXPECT_EQ(holder.GetArea(-1), nullptr);
}

TEST(A4LayoutTest, SettingsAndAreasReadBackByteForByte)
{
    const QString text = QStringLiteral(
        "  8         0  16777215001  0  0  0  0Courier New\r\n"
        " 14       255     65280110  3 10  4 20Arial##  5 10 10  16777215  -1  -1 100  20**c:/pics/page.jpg$$logo.bmp");
    TA4Layout layout;
    ASSERT_TRUE(ParseA4Layout(text, layout));
    EXPECT_EQ(layout.LineSize, 5);
    EXPECT_EQ(layout.TopMargin, 10);
    EXPECT_EQ(layout.LeftMargin, 10);
    EXPECT_EQ(layout.PageColor, 16777215);
    ASSERT_EQ(layout.Areas.size(), 2);
    const A4Area &area = layout.Areas.at(1);
    EXPECT_EQ(area.PointSize, 14);
    EXPECT_EQ(area.TextColor, 255);
    EXPECT_EQ(area.BackColor, 65280);
    EXPECT_TRUE(area.Bold);
    EXPECT_TRUE(area.Italic);
    EXPECT_FALSE(area.Transparent);
    EXPECT_EQ(area.RowFrom, 3);
    EXPECT_EQ(area.ColFrom, 10);
    EXPECT_EQ(area.RowTo, 4);
    EXPECT_EQ(area.ColTo, 20);
    EXPECT_EQ(area.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(area.PosXmm, 100);
    EXPECT_EQ(area.PosYmm, 20);
    // The pictures belong to area 0 only, and are written once.
    EXPECT_EQ(layout.Areas.at(0).PageImage, QStringLiteral("c:/pics/page.jpg"));
    EXPECT_EQ(layout.Areas.at(0).LogoImage, QStringLiteral("logo.bmp"));
    EXPECT_TRUE(area.PageImage.isEmpty());
    EXPECT_EQ(FormatA4Layout(layout), text);

    T_A4ParamsForm holder;
    holder.LoadLayout(text);
    EXPECT_FALSE(holder.Transparent);
    EXPECT_EQ(holder.SaveLayout(), text);
    // A transparent page is written with page colour -1 in place of the 16777215 loaded above.
    holder.Transparent = true;
    EXPECT_TRUE(holder.SaveLayout().contains(QStringLiteral("##  5 10 10        -1")));
}

TEST(A4LayoutTest, HolderReplacesAndRemovesAreas)
{
    T_A4ParamsForm holder;
    holder.LoadLayout(QString());
    A4Area area;
    area.FontName = QStringLiteral("Arial");
    area.RowFrom = area.RowTo = 3;
    area.ColFrom = 10;
    area.ColTo = 20;
    // Index 5 lies past the single default area, so nothing is added.
    holder.SetArea(5, &area);
    EXPECT_EQ(holder.AreaCount(), 1);
    holder.SetArea(0, &area);
    EXPECT_EQ(holder.GetArea(0)->FontName, QStringLiteral("Arial"));
    // A null area removes the entry.
    holder.SetArea(0, nullptr);
    EXPECT_EQ(holder.AreaCount(), 0);
    EXPECT_EQ(holder.GetArea(0), nullptr);
}

TEST(A4LayoutTest, LayoutBeginningWithSettingsHasNoArea)
{
    T_A4ParamsForm holder;
    // The text is not blank, so no default area is supplied although no area line stands before
    // ##.
    holder.LoadLayout(QStringLiteral("##  5 10 10        -1**page.jpg$$"));
    EXPECT_EQ(holder.AreaCount(), 0);
    EXPECT_EQ(holder.GetArea(0), nullptr);
    EXPECT_EQ(holder.LineSize, 5);
    EXPECT_EQ(holder.SaveLayout(), QStringLiteral("##  5 10 10        -1**page.jpg$$"));
}

TEST(A4LayoutTest, LinesAreReadAsFarAsTheyGo)
{
    // Without "##": no page settings; a blank line counts for the positions but
    // gives no area; blank fields read 0; the font name is cut to 63 characters.
    const QString longFont(80, u'F');
    TA4Layout layout;
    // In the first line twenty blanks fill both colour fields, and the text ends after the flags
    // 000, before any range or font.
    EXPECT_FALSE(ParseA4Layout(QStringLiteral(" 10                    000") + QStringLiteral("\r\n\r\n")
                                   + QStringLiteral(" 12         0         0000  1  1  1  5") + longFont,
                               layout));
    EXPECT_EQ(layout.PageColor, -1);
    ASSERT_EQ(layout.Areas.size(), 2);
    EXPECT_EQ(layout.Areas.at(0).PointSize, 10);
    EXPECT_EQ(layout.Areas.at(0).TextColor, 0);
    EXPECT_FALSE(layout.Areas.at(0).Transparent);
    EXPECT_TRUE(layout.Areas.at(0).FontName.isEmpty());
    EXPECT_EQ(layout.Areas.at(1).ColTo, 5);
    EXPECT_EQ(layout.Areas.at(1).FontName.size(), 63);
    EXPECT_EQ(layout.Areas.at(1).PosXmm, -1);

    // Positions follow the line numbers, blank lines included.
    ASSERT_TRUE(ParseA4Layout(QStringLiteral("  8         0  16777215001  0  0  0  0Courier New\r\n\r\n"
                                             "  8         0  16777215001  1  1  1  9Arial"
                                             "##  0  0  0        -1   1   2   3   4   5   6**$$"),
                              layout));
    ASSERT_EQ(layout.Areas.size(), 2);
    EXPECT_EQ(layout.Areas.at(0).PosXmm, 1);
    // The six numbers make three pairs, and the blank second line uses up 3 and 4.
    EXPECT_EQ(layout.Areas.at(1).PosXmm, 5);
    EXPECT_EQ(layout.Areas.at(1).PosYmm, 6);
}

} // namespace

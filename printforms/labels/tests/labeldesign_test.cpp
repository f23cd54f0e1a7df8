/*
 * Exercises the label design code without a window or a database: the text format, the page and
 * drag arithmetic, and the lookup of a field by its display label. A design is built in memory,
 * written as text, read back and compared member by member, while small hand-written texts pin how
 * the reader treats irregular input. The geometry tests pass plain numbers, points and rectangles
 * and compare exact results. The tests share no state, so they can run in any order. The literal
 * strings fix key names, line order and CRLF endings, so changing the writer's output breaks them
 * even when reading still works.
 */
#include <printforms/labels/LabelDesign.h>
#include <printforms/labels/LabelGeometry.h>

#include <core/data/memdata.h>
#include <core/data/field.h>

#include <gtest/gtest.h>

namespace {

// Builds an object with the members given and leaves the rest at their defaults. The order is top,
// left, width, height, not Qt's left, top, so swapped arguments still compile.
TLabelObject Object(TLabelObjectKind kind, const QString &text, int top, int left, int width, int height)
{
    TLabelObject object;
    object.Kind = kind;
    object.Text = text;
    object.Top = top;
    object.Left = left;
    object.Width = width;
    object.Height = height;
    return object;
}

// One object of each of five kinds, with many members moved off their defaults, so that a key lost
// in writing or reading shows up as a difference. Page sizes mix whole and fractional numbers to
// cover both ways of writing them.
TLabelDesign SampleDesign()
{
    TLabelDesign design;
    design.Page.PaperType = 1;
    design.Page.Orientation = 0;
    design.Page.RowGap = 2.5;
    design.Page.ColumnGap = 3;
    design.Page.Width = 210;
    design.Page.Length = 297;
    design.Page.Columns = 3;
    design.Page.TopMargin = 10;
    design.Page.BottomMargin = 10.5;
    design.Page.LeftMargin = 5;
    design.Page.RightMargin = 5;
    design.Page.LabelHeight = 30;
    design.Page.Frame = true;

    TLabelObject text = Object(TLabelObjectKind::Label, QStringLiteral("Τιμή: €"), 1, 2, 80, 20);
    text.Color = LabelWhite;
    text.Alignment = TLabelAlignment::Center;
    // The font is filled by position: name, size and colour, then four flags. Reordering the
    // font's members would silently change what these values mean.
    text.Font = {QStringLiteral("Arial"), 12, 255, true, false, true, true};
    text.Transparent = true;
    design.Objects.append(text);

    TLabelObject field = Object(TLabelObjectKind::DbLabel, QStringLiteral("IP_PRICE"), 20, 4, 60, 18);
    field.Alignment = TLabelAlignment::Right;
    field.Decimals = QStringLiteral("2");
    field.Font = {QStringLiteral("Tahoma"), 9, 0, false, true, false, false};
    field.Color = 65280;
    design.Objects.append(field);

    TLabelObject code = Object(TLabelObjectKind::Barcode, QStringLiteral("IT_BARCODE"), 40, 5, 150, 60);
    code.BarcodeType = TLabelBarcodeType::Ean13;
    code.ShowCode = true;
    code.TallGuardBars = true;
    code.AddCheckChar = true;
    code.Color = LabelWhite;
    code.BarColor = 0;
    code.Font = {QStringLiteral("Verdana"), 8, 0, true, false, false, false};
    design.Objects.append(code);

    TLabelObject photo = Object(TLabelObjectKind::Photo, QStringLiteral("IT_IMAGE"), 3, 90, 65, 73);
    photo.Stretch = true;
    design.Objects.append(photo);

    TLabelObject image = Object(TLabelObjectKind::Image, QStringLiteral("/tmp/λογότυπο.jpg"), 0, 0, 200, 110);
    image.Center = true;
    image.Background = true;
    design.Objects.append(image);
    return design;
}

} // namespace

TEST(LabelDesignText, EveryObjectRoundTrips)
{
    const TLabelDesign design = SampleDesign();
    const QString text = LabelDesignText(design);
    // The row gap of 2.5 is expected as "2,5": the writer uses a decimal comma, whereas the reader
    // accepts a comma or a point.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<page>\r\npagetypecombo=1\r\npdcbox=0\r\ninterleave=2,5\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("tag=1\r\n</image>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nbmargin=10,5\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<barcode>\r\ntype=bcEAN_13\r\nshowcode=true\r\n")));
    // The photo was built with width 65 and height 73; the text puts height before width.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nstretch=true\r\ncenter=false\r\ntop=3\r\nleft=90\r\nheight=73\r\nwidth=65\r\n")));

    const TLabelDesign read = ReadLabelDesign(text);
    EXPECT_EQ(read.Page, design.Page);
    // Stops the test on a different count, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(read.Objects.size(), design.Objects.size());
    for (qsizetype i = 0; i < design.Objects.size(); ++i)
        EXPECT_EQ(read.Objects[i], design.Objects[i]) << "object " << i;

    // The bytes kept in LB_DATA and .ocl files are code page 1253.
    const QByteArray bytes = LabelDesignBytes(text);
    EXPECT_TRUE(bytes.contains("\xD4\xE9\xEC\xDE"));
    // This holds only because the sample's Greek letters and its euro sign exist in the code page.
    // A character outside it would not survive the trip through bytes.
    EXPECT_EQ(LabelDesignFromBytes(bytes), text);
}

// Writing and reading are deliberately not symmetric here: the negative number goes into the text
// unchanged, and the reader turns it into 0, for the object's colour and its font's colour alike.
TEST(LabelDesignText, NegativeColourComesBackBlack)
{
    TLabelDesign design;
    TLabelObject text = Object(TLabelObjectKind::Label, QStringLiteral("x"), 0, 0, 10, 10);
    text.Color = -16777208;
    text.Font.Color = -16777208;
    design.Objects.append(text);
    const QString written = LabelDesignText(design);
    EXPECT_TRUE(written.contains(QStringLiteral("\r\ncolor=-16777208\r\n")));
    const TLabelDesign read = ReadLabelDesign(written);
    ASSERT_EQ(read.Objects.size(), 1);
    EXPECT_EQ(read.Objects[0].Color, 0);
    EXPECT_EQ(read.Objects[0].Font.Color, 0);
    // The page index -1 of "none chosen" reads back as 0 as well.
    EXPECT_EQ(read.Page.PaperType, 0);
}

// One row of the table of reading rules. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores. The check runs only after the object count
// has matched, so it may index up to that count.
struct ReadCase
{
    const char *name;
    const char *text;
    int objects;
    std::function<void(const TLabelDesign &)> check;
};

class LabelDesignReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(LabelDesignReading, FollowsTheReadingRules)
{
    // The text is decoded as UTF-8 here, not from the code page used for stored bytes.
    const TLabelDesign design = ReadLabelDesign(QString::fromUtf8(GetParam().text));
    ASSERT_EQ(design.Objects.size(), GetParam().objects);
    GetParam().check(design);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LabelDesignReading,
    ::testing::Values(
        ReadCase{"KeysIgnoreCase", "<label>\r\nFONTSTRIKEOUT=true\r\nfontbold=TRUE\r\n</label>\r\n", 1,
                 [](const TLabelDesign &d) {
                     EXPECT_TRUE(d.Objects[0].Font.StrikeOut);
                     // Only the key ignores case. The value "TRUE" is not taken as true, so bold
                     // stays off, while the lower-case "true" above is accepted.
                     EXPECT_FALSE(d.Objects[0].Font.Bold);
                 }},
        ReadCase{"ValueAfterTheFirstEquals", "<label>\r\ncaption=a=b\r\n</label>\r\n", 1,
                 [](const TLabelDesign &d) { EXPECT_EQ(d.Objects[0].Text, QStringLiteral("a=b")); }},
        ReadCase{"FirstOfTwoLinesWins", "<dblabel>\r\ntop=10\r\ntop=20\r\ncolor=16777215\r\n</dblabel>\r\n", 1,
                 [](const TLabelDesign &d) {
                     EXPECT_EQ(d.Objects[0].Top, 10);
                     // 16777215 is 0xFFFFFF, the number behind LabelWhite.
                     EXPECT_EQ(d.Objects[0].Color, LabelWhite);
                 }},
        ReadCase{"CommaDecimal", "interleave=2,5\r\nplength=abc\r\n", 0,
                 [](const TLabelDesign &d) {
                     // Page keys are found even without a surrounding page section. Text that is
                     // no number, such as "abc", gives 0 rather than an error.
                     EXPECT_DOUBLE_EQ(d.Page.RowGap, 2.5);
                     EXPECT_DOUBLE_EQ(d.Page.Length, 0);
                 }},
        ReadCase{"PointDecimal", "interleave=2.5\r\n", 0,
                 [](const TLabelDesign &d) { EXPECT_DOUBLE_EQ(d.Page.RowGap, 2.5); }},
        ReadCase{"LeadingBlankOpensNoSection", " <label>\r\ncaption=x\r\n</label>\r\n<photo>\r\n</photo>\r\n", 1,
                 [](const TLabelDesign &d) { EXPECT_EQ(d.Objects[0].Kind, TLabelObjectKind::Photo); }},
        ReadCase{"UnclosedBarcodeKeepsTheObjectsBefore",
                 "<label>\r\ncaption=one\r\n</label>\r\n<image>\r\npicture=p.bmp\r\n</image>\r\n<barcode>\r\n"
                 "type=bcCode128\r\n<label>\r\ncaption=two\r\n</label>\r\n",
                 2,
                 [](const TLabelDesign &d) {
                     // The barcode has no closing tag, so it yields no object and the label after
                     // it is lost too: three sections start after the first label, yet only the
                     // label and the image are counted.
                     EXPECT_EQ(d.Objects[0].Text, QStringLiteral("one"));
                     EXPECT_EQ(d.Objects[1].Kind, TLabelObjectKind::Image);
                 }},
        ReadCase{"UnknownTypeAndAlignmentKeepTheDefaults",
                 "<barcode>\r\ntype=bcPDF417\r\n</barcode>\r\n<label>\r\nalignment=Center\r\n</label>\r\n", 2,
                 [](const TLabelDesign &d) {
                     // An unrecognised name does not drop the object: both are still counted, with
                     // the barcode type and alignment they had before reading.
                     EXPECT_EQ(d.Objects[0].BarcodeType, TLabelBarcodeType::UpcA);
                     EXPECT_EQ(d.Objects[1].Alignment, TLabelAlignment::Left);
                 }},
        ReadCase{"EmptyText", "", 0,
                 [](const TLabelDesign &d) {
                     EXPECT_DOUBLE_EQ(d.Page.Width, 0);
                     EXPECT_EQ(d.Page.Orientation, 0);
                 }}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// The same key is read in two ways. Printing needs a whole number, so "2,5" gives 0 columns there,
// while the design keeps 2.5.
TEST(LabelDesignText, PrintingReadsColumnsAsAWholeNumber)
{
    EXPECT_EQ(LabelPrintColumns(QStringLiteral("colspinedit=3\r\n")), 3);
    EXPECT_EQ(LabelPrintColumns(QStringLiteral("colspinedit=2,5\r\n")), 0);
    EXPECT_DOUBLE_EQ(ReadLabelDesign(QStringLiteral("colspinedit=2,5\r\n")).Page.Columns, 2.5);
}

TEST(LabelsPerPage, ColumnsTimesWholeRows)
{
    // The gap lies only between rows, so the last row needs none: (297 - 10 - 10 + 5) / (30 + 5)
    // is 8.06, cut to 8 rows, times 3 columns is 24. Without adding the gap back it would be 7
    // rows and 21 labels.
    EXPECT_EQ(LabelsPerPage(3, 297, 10, 10, 30, 5), 24);
    // Height and gap both zero would mean dividing by zero; the answer is 0 labels.
    EXPECT_EQ(LabelsPerPage(3, 297, 10, 10, 0, 0), 0);
    EXPECT_EQ(LabelsPerPage(1, 297, 1, 1, 295, 0), 1);
}

// Two fields share a label, and the one added first is returned. The comparison is case-sensitive,
// and a label that matches nothing gives an empty name. The fields alone are enough, with no
// records loaded.
TEST(FieldNameByDisplayLabel, FirstFieldWithThatLabel)
{
    TdxMemData data;
    data.AddField(QStringLiteral("IT_CODE"), ftString, 15).SetDisplayLabel(QStringLiteral("Κωδικός"));
    data.AddField(QStringLiteral("CD_CODE"), ftString, 15).SetDisplayLabel(QStringLiteral("Κωδικός"));
    data.AddField(QStringLiteral("PRICE2"), ftFloat).SetDisplayLabel(QStringLiteral("Αρχική Τιμή"));
    EXPECT_EQ(FieldNameByDisplayLabel(QStringLiteral("Κωδικός"), data), QStringLiteral("IT_CODE"));
    EXPECT_EQ(FieldNameByDisplayLabel(QStringLiteral("Αρχική Τιμή"), data), QStringLiteral("PRICE2"));
    EXPECT_EQ(FieldNameByDisplayLabel(QStringLiteral("κωδικός"), data), QString());
}

TEST(LabelDesignerGeometry, GridCutsTowardsZero)
{
    // Both coordinates drop to the multiple of 6 at or below them: 17 to 12 and 25 to 24, although
    // 17 is nearer to 18.
    EXPECT_EQ(SnapToGrid(QPoint(17, 25)), QPoint(12, 24));
    EXPECT_EQ(SnapToGrid(QPoint(6, 5)), QPoint(6, 0));
}

TEST(LabelDesignerGeometry, DraggingAnEdgeKeepsTheMinimum)
{
    const QRect object(100, 50, 40, 30);
    const int left = GripZoneAt(QPoint(2, 15), object.size(), 5);
    EXPECT_EQ(left, GripLeft);
    // Moving the left edge by 30 would leave a width of 10, so it is held at the minimum of 15.
    // The right edge must stay put, which means the left edge stops early instead of pushing the
    // object along.
    const QRect dragged = DragObject(object, left, QPoint(30, 0), 15, 15);
    EXPECT_EQ(dragged.width(), 15);
    EXPECT_EQ(dragged.right(), object.right());
    EXPECT_EQ(DragObject(object, left, QPoint(-10, 0), 15, 15), QRect(90, 50, 50, 30));
    EXPECT_EQ(DragObject(object, GripTop, QPoint(0, 5), 15, 15), QRect(100, 55, 40, 25));
}

TEST(LabelDesignerGeometry, CornersResizeAndInsideMoves)
{
    const QSize size(40, 30);
    const int corner = GripZoneAt(QPoint(37, 27), size, 5);
    // The point is 3 pixels from the right and bottom, inside the zone of 5 on both sides, so the
    // two grip flags are combined and one drag changes both sizes.
    EXPECT_EQ(corner, GripBottom | GripRight);
    EXPECT_EQ(DragObject(QRect(0, 0, 40, 30), corner, QPoint(10, 4), 15, 15), QRect(0, 0, 50, 34));
    // Six pixels inside the edges is a move.
    EXPECT_EQ(GripZoneAt(QPoint(6, 6), size, 5), GripNone);
    EXPECT_EQ(GripZoneAt(QPoint(33, 23), size, 5), GripNone);
    // Without a grip the whole rectangle shifts and keeps its size; a negative position is not cut
    // to 0.
    EXPECT_EQ(DragObject(QRect(0, 0, 40, 30), GripNone, QPoint(7, -3), 15, 15), QRect(7, -3, 40, 30));
}

// A quarter turn clockwise: width and length swap, and each margin follows its edge, so left
// becomes top, top becomes right, right becomes bottom and bottom becomes left. Four different
// margins make any mix-up visible.
TEST(LabelDesignerGeometry, TurningThePageRotatesSizesAndMargins)
{
    TLabelPage page;
    page.Width = 210;
    page.Length = 297;
    page.TopMargin = 10;
    page.BottomMargin = 20;
    page.LeftMargin = 5;
    page.RightMargin = 15;
    TurnLabelPage(page);
    EXPECT_DOUBLE_EQ(page.Width, 297);
    EXPECT_DOUBLE_EQ(page.Length, 210);
    EXPECT_DOUBLE_EQ(page.TopMargin, 5);
    EXPECT_DOUBLE_EQ(page.BottomMargin, 15);
    EXPECT_DOUBLE_EQ(page.LeftMargin, 20);
    EXPECT_DOUBLE_EQ(page.RightMargin, 10);
}

TEST(LabelDesignerGeometry, EnvelopeAndNewRecordDefaults)
{
    TLabelPage page;
    page.Orientation = 1;
    page.Columns = 3;
    page.TopMargin = 9;
    // Choosing this paper overwrites the 3 columns and the top margin of 9 set above, so earlier
    // layout settings do not survive the choice.
    ChooseLabelPaper(page, 6);
    EXPECT_DOUBLE_EQ(page.Width, 223);
    EXPECT_DOUBLE_EQ(page.Length, 160);
    EXPECT_DOUBLE_EQ(page.Columns, 1);
    EXPECT_DOUBLE_EQ(page.TopMargin, 1);
    EXPECT_DOUBLE_EQ(page.LabelHeight, 221);

    TLabelPage fresh;
    NewLabelPage(fresh);
    EXPECT_DOUBLE_EQ(fresh.LabelHeight, 295);
    EXPECT_EQ(LabelsPerPage(fresh), 1);
    // At 96 pixels to the inch, 295 mm is 1114.96 pixels; the expected 1114 shows that the
    // fraction is cut, not rounded.
    EXPECT_EQ(LabelAreaSize(fresh), QSize(786, 1114));
    // The reverse conversion at the same scale: 100 pixels are 26.46 mm, shown as whole
    // millimetres with the unit attached.
    EXPECT_EQ(PixelsAsMillimetres(100), QStringLiteral("26mm"));
}

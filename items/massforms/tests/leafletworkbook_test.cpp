/*
 * Checks how a leaflet workbook is turned into text lines. SetUp saves one small workbook, and
 * each test reads it with a different layout: with a full header, with header cells left out, and
 * with the fixed layout.
 */
#include <items/massforms/LeafletWorkbook.h>

#include <core/workbook/PartnerWorkbook.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A workbook with a leaflet header in rows 1 and 2 and offers from row 4, one of
// them without a barcode.
class LeafletWorkbookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TNewWorkbook book;
        book.SetText(1, 1, QStringLiteral("P7"));
        book.SetText(1, 2, QStringLiteral("Καλοκαίρι"));
        book.SetText(2, 1, QStringLiteral("01/06/2026"));
        book.SetText(2, 2, QStringLiteral("30/06/2026"));
        book.SetText(4, 1, QStringLiteral("1001"));
        book.SetNumber(4, 2, 1.5);
        book.SetNumber(4, 3, 2);
        // Row 5 has a price but no barcode, and row 3 is left blank; the layouts treat these rows
        // differently.
        book.SetNumber(5, 2, 9);
        book.SetText(6, 1, QStringLiteral("2001"));
        book.SetText(6, 2, QStringLiteral("2.25"));
        fileName = dir.filePath(QStringLiteral("leaflet.xlsx"));
        book.SaveAs(fileName);
    }

    QTemporaryDir dir;
    QString fileName;
};

TEST_F(LeafletWorkbookTest, LayoutReadsTheHeaderAndTheRowsWithABarcode)
{
    TLeafletLayout layout;
    layout.StartRow = 4;
    layout.CodeRow = 1, layout.CodeColumn = 1;
    layout.TitleRow = 1, layout.TitleColumn = 2;
    layout.Date1Row = 2, layout.Date1Column = 1;
    layout.Date2Row = 2, layout.Date2Column = 2;
    const TLeafletWorkbookLines read = ReadLeafletWorkbook(fileName, layout);
    EXPECT_TRUE(read.HasHeader);
    EXPECT_TRUE(read.HeaderErrors.isEmpty());
    // Numbers come out with a decimal comma whether the cell held a number or text, and an absent
    // one becomes 0. The literals are split after \x1e because a hex escape would swallow
    // following digits such as those of "01".
    EXPECT_EQ(read.Lines, (QStringList{QStringLiteral("P7\x1e" "Καλοκαίρι\x1e" "01/06/2026\x1e" "30/06/2026"),
                                       QStringLiteral("1001\x1e" "1,5\x1e" "2"), QStringLiteral("2001\x1e" "2,25\x1e" "0")}));
}

// The code has no cell set and the end date has a row but no column, so both are reported. Without
// a usable header only the two offer lines are returned.
TEST_F(LeafletWorkbookTest, UnreadableHeaderCellIsToldAndTheLinesGoToTheCurrentLeaflet)
{
    TLeafletLayout layout;
    layout.StartRow = 4;
    layout.TitleRow = 1, layout.TitleColumn = 2;
    layout.Date1Row = 2, layout.Date1Column = 1;
    layout.Date2Row = 2;
    const TLeafletWorkbookLines read = ReadLeafletWorkbook(fileName, layout);
    EXPECT_EQ(read.HeaderErrors, (QStringList{QStringLiteral("Σφάλμα στην ανάγνωση του κωδικού"),
                                              QStringLiteral("Σφάλμα στην ανάγνωση της ημερομηνίας λήξης ")}));
    EXPECT_FALSE(read.HasHeader);
    EXPECT_EQ(read.Lines.size(), 2);
}

TEST_F(LeafletWorkbookTest, FixedLayoutTakesEveryRowOfTheUsedRange)
{
    TLeafletLayout layout;
    layout.Fixed = true;
    const TLeafletWorkbookLines read = ReadLeafletWorkbook(fileName, layout);
    EXPECT_FALSE(read.HasHeader);
    ASSERT_EQ(read.Lines.size(), 6);
    // The fixed layout skips nothing: index 2 is the blank row 3, and index 4 is row 5 with its
    // price 9 and no barcode.
    EXPECT_EQ(read.Lines[2], QStringLiteral("\x1e" "0\x1e" "0"));
    EXPECT_EQ(read.Lines[4], QStringLiteral("\x1e" "9\x1e" "0"));
    EXPECT_THROW(ReadLeafletWorkbook(dir.filePath(QStringLiteral("none.xlsx")), layout), EWorkbookError);
}

} // namespace

/*
 * Tests the item's statement card: its date range, the rows it lists, their running balance and
 * colours, and the window a row leads to. The fixture stores opening totals and movements for two
 * items, and a page built on the shared context fills its dates and runs StatementQry when
 * PageShown is called. Changing a date runs the query again, while ItemChanged closes it until the
 * page is next shown. The last test leaves the page out and runs the statement SQL directly,
 * passing its current row to RowTarget.
 */
#include "itemside_stock_fixture.h"

#include <items/forms/ItemStatementPage.h>
#include <items/master/ItemStatementSql.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>

#include <QDateEdit>

#include <gtest/gtest.h>

namespace {

// Reads a field by row index, so a test can look at several rows without positioning the dataset
// first. A NULL comes back as an empty string.
QString text(TDataSet &rows, int row, const char *field)
{
    return rows.ValueAt(row, rows.FieldByName(QLatin1String(field))).toString();
}

double number(TDataSet &rows, int row, const char *field)
{
    return rows.ValueAt(row, rows.FieldByName(QLatin1String(field))).toDouble();
}

// Item 1 opens the year 2025 with 10; it has lines from 10/02 to 20/06 of the year,
// one line in 2024 and one in 2026 outside it.
class ItemStatementPageTest : public ItemStockViewTest
{
protected:
    void SetUp() override
    {
        ItemStockViewTest::SetUp();
        addStockItem(1);
        addStockItem(2);
        // Item 1 opens with 10 and item 2 with 3. Item 2 gets no movements, which makes it the
        // case of an item with an opening balance alone.
        addTotal(1, 0, 2501, 1, 10, 0, 50);
        addTotal(2, 0, 2501, 1, 3, 0, 12);
        // The movements differ in date and document state: 0 for most, 6 for number 3 and 1 for
        // number 4. The first and last lie just outside 2025, so a range that ignored the year
        // would show at once.
        addMovement(1, 1, 901, QDate(2024, 12, 30), 0, QStringLiteral("1"), 1, 4);
        addMovement(2, 1, 901, QDate(2025, 2, 10), 0, QStringLiteral("17"), 4, 16);
        addMovement(3, 1, 211, QDate(2025, 4, 1), 6, QStringLiteral("3"), 2, 8);
        addMovement(4, 1, 902, QDate(2025, 5, 5), 1, QStringLiteral("4"), 9, 90);
        addMovement(5, 1, 902, QDate(2025, 6, 20), 0, QStringLiteral("5"), 5, 50);
        addMovement(6, 1, 901, QDate(2026, 1, 5), 0, QStringLiteral("6"), 1, 4);
    }
};

TEST_F(ItemStatementPageTest, DatesComeFromTheItemsFirstAndLastLineOfTheYear)
{
    showItem(1);
    TItemStatementPage page(context);
    page.PageShown();

    EXPECT_EQ(page.FromDate->date(), QDate(2025, 2, 10));
    // The pending sale of 05/05 counts for the dates, not for the card.
    EXPECT_EQ(page.ToDate->date(), QDate(2025, 6, 20));
    TFIBDataSet &rows = *page.StatementQry;
    // The lines of 10/02, 01/04 and 20/06 remain. The range starts after 1 January, so there is no
    // opening row, yet its quantity still counts in the balance.
    ASSERT_EQ(rows.RecordCount(), 3);
    EXPECT_EQ(text(rows, 0, "DOC"), QStringLiteral("ΑΓ17"));
    EXPECT_EQ(text(rows, 0, "ISDESC"), QStringLiteral("Προμηθευτής Α"));
    // Opening 10 plus the purchase of 4 gives 14.
    EXPECT_DOUBLE_EQ(number(rows, 0, "IS_PREMAIN"), 14);
    EXPECT_EQ(text(rows, 1, "DOC"), QStringLiteral("ΚΑ3"));
    EXPECT_EQ(text(rows, 2, "DOC"), QStringLiteral("ΠΩ5"));
    // From 14, the line of 01/04 adds 2 and the sale takes 5: 14 + 2 - 5 = 11. The pending sale of
    // 9 must not enter the sum.
    EXPECT_DOUBLE_EQ(number(rows, 2, "IS_PREMAIN"), 11);
}

TEST_F(ItemStatementPageTest, AnItemWithoutLinesShowsOnlyItsOpeningRow)
{
    showItem(2);
    TItemStatementPage page(context);
    page.PageShown();

    // Without lines there is no first or last date to take, so the range falls back to the whole
    // year and the opening row appears.
    EXPECT_EQ(page.FromDate->date(), QDate(2025, 1, 1));
    EXPECT_EQ(page.ToDate->date(), QDate(2025, 12, 31));
    TFIBDataSet &rows = *page.StatementQry;
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(text(rows, 0, "ISDESC"), QStringLiteral("Απογραφή έναρξης χρήσης"));
    EXPECT_EQ(text(rows, 0, "DOC"), QString());
    EXPECT_DOUBLE_EQ(number(rows, 0, "IS_PREMAIN"), 3);
}

TEST_F(ItemStatementPageTest, OnlyDocumentsInStateZeroOrSixAreListed)
{
    showItem(1);
    TItemStatementPage page(context);
    page.PageShown();
    // Moving the start back to 1 January brings in the opening row, which has no document and so
    // gives the empty first entry below.
    page.FromDate->setDate(QDate(2025, 1, 1));

    TFIBDataSet &rows = *page.StatementQry;
    QStringList docs;
    for (int row = 0; row < rows.RecordCount(); ++row)
        docs << text(rows, row, "DOC");
    EXPECT_EQ(docs, (QStringList{QString(), QStringLiteral("ΑΓ17"), QStringLiteral("ΚΑ3"), QStringLiteral("ΠΩ5")}));
    EXPECT_EQ(number(rows, 2, "RC_STATE"), 6);
}

TEST_F(ItemStatementPageTest, RowsAreColouredByLineKindAndDocument)
{
    showItem(1);
    TItemStatementPage page(context);
    page.PageShown();
    page.FromDate->setDate(QDate(2025, 1, 1));

    TFIBDataSet &rows = *page.StatementQry;
    ASSERT_EQ(rows.RecordCount(), 4);
    // In row order: the opening row is green, the purchase black, the line of 01/04 teal and the
    // sale black.
    const QColor expected[] = {QColor(0x00, 0x80, 0x00), Qt::black, QColor(0x00, 0x80, 0x80), Qt::black};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(TItemStatementPage::RowColour(rows.ValueAt(row, rows.FieldByName(QStringLiteral("IS_KIND"))),
                                                rows.ValueAt(row, rows.FieldByName(QStringLiteral("RC_ID")))),
                  expected[row]);
    }
}

TEST_F(ItemStatementPageTest, ChangingADateRunsTheCardAgain)
{
    showItem(1);
    TItemStatementPage page(context);
    page.PageShown();
    ASSERT_EQ(page.StatementQry->RecordCount(), 3);

    // Of the three lines, the one of 10/02 alone falls before the end of March.
    page.ToDate->setDate(QDate(2025, 3, 31));
    EXPECT_EQ(page.StatementQry->RecordCount(), 1);
    // The start now lies after the end until the next call moves the end, so the count is checked
    // after both are set. The line dated exactly 01/04 must be included.
    page.FromDate->setDate(QDate(2025, 4, 1));
    page.ToDate->setDate(QDate(2025, 12, 31));
    EXPECT_EQ(page.StatementQry->RecordCount(), 2);
    EXPECT_EQ(text(*page.StatementQry, 0, "DOC"), QStringLiteral("ΚΑ3"));
}

TEST_F(ItemStatementPageTest, AnotherItemIsReadWhenThePageIsNextShown)
{
    showItem(1);
    TItemStatementPage page(context);
    page.PageShown();
    showItem(2);
    page.ItemChanged();
    // The old item's rows are closed at once, but the new item is not read until the page is
    // shown.
    EXPECT_FALSE(page.StatementQry->Active());

    page.PageShown();
    EXPECT_EQ(page.FromDate->date(), QDate(2025, 1, 1));
    ASSERT_EQ(page.StatementQry->RecordCount(), 1);
    EXPECT_EQ(number(*page.StatementQry, 0, "IT_ID"), 2);
}

// A document and the place it is opened from, with the window and right expected. An empty class
// name with right 0 means that the row opens nothing.
struct TRowTargetCase
{
    const char *name;
    int document;
    bool productionAndStock;
    const char *className;
    int rightId;
};

// Purchases and sales open with the flag off. Production and stock documents need the flag, so
// both appear with it on and off, while type 5 opens nothing even with it on.
const TRowTargetCase RowTargetCases[] = {
    {"purchase", 1, false, "TPurchaseDocForm", 50001},
    {"sales", 2, false, "TSalesDocForm", 40001},
    {"production on the page", 3, true, "TProductionDocForm", 50010},
    {"stock on the page", 4, true, "TStockDocForm", 50010},
    {"production on the card", 3, false, "", 0},
    {"stock on the card", 4, false, "", 0},
    {"another type", 5, true, "", 0},
};

TEST_F(ItemStockViewTest, EachRowOpensTheWindowOfItsDocumentType)
{
    addStockItem(1);
    // Adds a kind of type 5, for which RowTarget has no window, and a series for it.
    exec(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE, DK_ST_IQF, DK_CANC_F) VALUES (905, 'Άλλο', 5, 1, 1)"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (905, 'ΑΛ', 'Άλλο', 905)"));
    // Documents 1 to 5, one of each kind.
    const int kinds[] = {901, 902, 909, 911, 905};
    for (int document = 1; document <= 5; ++document)
        addMovement(document, 1, kinds[document - 1], QDate(2025, 3, 1), 0, QString::number(document), 1, 1);
    TFIBDataSet statement;
    statement.SetSelectSQL(ItemStatementSql::Statement());
    statement.ParamByName(QStringLiteral("IT_ID")).SetValue(1);
    statement.ParamByName(QStringLiteral("FDATE")).SetValue(QDate(2025, 3, 1));
    statement.ParamByName(QStringLiteral("LDATE")).SetValue(QDate(2025, 3, 31));
    statement.Open();
    for (const TRowTargetCase &c : RowTargetCases) {
        SCOPED_TRACE(c.name);
        // RowTarget reads the dataset's current row, so the cursor must stand on the wanted
        // document first.
        ASSERT_TRUE(statement.Locate(QStringLiteral("IS_ID"), c.document));
        const TItemStatementTarget target = ItemStatementSql::RowTarget(statement, 1, c.productionAndStock);
        EXPECT_EQ(target.ClassName, QLatin1String(c.className));
        EXPECT_EQ(target.RightId, c.rightId);
        EXPECT_EQ(target.Condition,
                  c.rightId ? QStringLiteral("DOC.RC_POS = 1 AND DOC.RC_ID = %1").arg(c.document) : QString());
    }

    // An opening total is added and the query is run again from 1 January, so that the card now
    // begins with an opening row. That row has no line id, which the assertion checks before its
    // target is tested.
    addTotal(1, 0, 2501, 1, 1, 0);
    statement.Close();
    statement.ParamByName(QStringLiteral("FDATE")).SetValue(QDate(2025, 1, 1));
    statement.Open();
    ASSERT_TRUE(statement.FieldByName(QStringLiteral("IS_ID")).IsNull());
    // The opening row leads to the inventory window for the item, whichever way the flag is set.
    for (bool productionAndStock : {false, true}) {
        const TItemStatementTarget opening = ItemStatementSql::RowTarget(statement, 1, productionAndStock);
        EXPECT_EQ(opening.ClassName, QStringLiteral("TStockInventoryForm"));
        EXPECT_EQ(opening.Condition, QStringLiteral("IT.IT_ID = 1"));
        EXPECT_EQ(opening.RightId, 10002);
    }
}

} // namespace

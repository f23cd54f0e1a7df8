#include <framework/recordforms/FDBGrid.h>

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>

#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A grid over an in-memory table of four text columns A..D with rows 1..rows;
// the columns named in readOnly may not take the cursor.
struct GridFixture
{
    GridFixture(int rows, std::initializer_list<const char *> readOnly)
    {
        for (const char *name : {"A", "B", "C", "D"})
            table.AddField(QLatin1String(name), ftString, 10);
        table.AfterPost = [this](TDataSet &) { ++formPosts; };
        table.Open();
        for (int i = 1; i <= rows; ++i) {
            table.Append();
            table.FieldByName(QStringLiteral("A")).SetValue(QString::number(i));
            table.Post();
        }
        formPosts = 0;
        for (const char *name : readOnly)
            table.FieldByName(QLatin1String(name)).SetReadOnly(true);
        table.First();
        source.SetDataSet(&table);
        grid.SetDataSource(&source);
        grid.SetColumns({{QStringLiteral("A"), {}, 40, true},
                         {QStringLiteral("B"), {}, 40, true},
                         {QStringLiteral("C"), {}, 40, true},
                         {QStringLiteral("D"), {}, 40, true}});
    }
    int column() const { return grid.currentIndex().column(); }
    void moveTo(int column) { grid.setCurrentIndex(grid.model()->index(std::max(grid.currentIndex().row(), 0), column)); }

    TdxMemData table;
    TDataSource source;
    TFDBGrid grid;
    int formPosts = 0;
};

TEST(DataEntryGrid, TabbingSkipsAClosedColumnBothWays)
{
    GridFixture f(1, {"C"});
    f.moveTo(1);
    f.moveTo(2);
    EXPECT_EQ(f.column(), 3);
    f.moveTo(2);
    EXPECT_EQ(f.column(), 1);
}

TEST(DataEntryGrid, ForwardPastAClosedLastColumnWrapsToTheFirst)
{
    GridFixture f(1, {"D"});
    f.moveTo(2);
    f.moveTo(3);
    EXPECT_EQ(f.column(), 0);
}

TEST(DataEntryGrid, BackwardAtAClosedFirstColumnTurnsForward)
{
    GridFixture f(1, {"A"});
    f.moveTo(2);
    f.moveTo(1);
    f.moveTo(0);
    EXPECT_EQ(f.column(), 1);
}

// A row posted while the cursor stays in it (a form posting the row it just completed)
// keeps the cell the user is typing in, and the form's own handler still runs.
TEST(DataEntryGrid, APostInPlaceKeepsTheCellAndTheFormsHandler)
{
    GridFixture f(2, {});
    f.moveTo(2);
    f.table.Edit();
    f.table.FieldByName(QStringLiteral("B")).SetValue(QStringLiteral("x"));
    f.table.Post();
    EXPECT_EQ(f.column(), 2);
    EXPECT_EQ(f.grid.currentIndex().row(), 0);
    EXPECT_EQ(f.formPosts, 1);
}

// After a delete the cursor is on the row that takes the deleted one's place (the first row's
// or the last's), at the first column, or in its own column in a grid that keeps it.
TEST(DataEntryGrid, ADeleteLeavesTheCursorAtTheFirstColumnOrItsOwn)
{
    for (const bool keep : {false, true}) {
        for (const int deleted : {0, 2}) {
            GridFixture f(3, {});
            f.grid.KeepColumnOnDelete = keep;
            f.table.SetRecNo(deleted + 1);
            f.moveTo(2);
            f.table.Delete();
            EXPECT_EQ(f.column(), keep ? 2 : 0) << "keeping " << keep << ", deleting row " << deleted;
            EXPECT_EQ(f.grid.currentIndex().row(), f.table.ActiveRow()) << "keeping " << keep << ", deleting row " << deleted;
        }
    }
}

TEST(DataEntryGrid, RowNumbersCountTheRowsSeen)
{
    GridFixture f(4, {});
    EXPECT_EQ(f.grid.RowNumber(), 1);
    f.table.Next();
    EXPECT_EQ(f.grid.RowNumber(), 2);
    // Row 4 is reached before row 3 was seen: it is the third row seen.
    f.table.Last();
    EXPECT_EQ(f.grid.RowNumber(), 3);
    f.table.First();
    EXPECT_EQ(f.grid.RowNumber(), 1);

    TDataSource none;
    TFDBGrid bare;
    EXPECT_EQ(bare.RowNumber(), 0);
    bare.SetDataSource(&none);
    EXPECT_EQ(bare.RowNumber(), 0);
}

TEST(DataEntryGrid, EmptyingTheTableStartsTheNumbersAgain)
{
    GridFixture f(2, {});
    EXPECT_EQ(f.grid.RowNumber(), 1);
    f.table.Next();
    EXPECT_EQ(f.grid.RowNumber(), 2);
    while (!f.table.IsEmpty())
        f.table.Delete();
    f.table.Append();
    f.table.Post();
    EXPECT_EQ(f.grid.RowNumber(), 1);
}

// Entering the grid starts at its first column; the focus coming to the grid from its own
// cell's editor (a click on the empty area under the rows) is no entering, whichever way the
// focus went before.
TEST(DataEntryGrid, OnlyTheFocusComingFromOutsideEntersTheGrid)
{
    enum TFrom { OtherControl, OwnCell, OwnCellThenOtherControl, GridItself };
    const struct
    {
        const char *Name;
        TFrom From;
        int Expected;
    } cases[] = {
        { "from another control", OtherControl, 0 },
        { "from the grid's own cell", OwnCell, 2 },
        { "from the grid's cell by way of another control", OwnCellThenOtherControl, 0 },
        { "with the grid itself focused", GridItself, 2 },
    };
    for (const auto &c : cases) {
        GridFixture f(2, {});
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *other = new QLineEdit(&window);
        layout->addWidget(other);
        layout->addWidget(&f.grid);
        // As the document lines: every cell the cursor comes to opens.
        f.grid.setEditTriggers(f.grid.editTriggers() | QAbstractItemView::CurrentChanged);
        window.resize(300, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        f.moveTo(2);
        f.grid.setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QWidget *cell = QApplication::focusWidget();
        ASSERT_NE(cell, &f.grid) << c.Name << ": the cursor's cell is open, its editor focused";
        ASSERT_TRUE(f.grid.isAncestorOf(cell)) << c.Name;
        f.moveTo(2);
        switch (c.From) {
        case OtherControl:
            other->setFocus(Qt::OtherFocusReason);
            f.moveTo(2);
            break;
        case OwnCellThenOtherControl:
            other->setFocus(Qt::OtherFocusReason);
            break;
        case GridItself:
            f.grid.setFocus(Qt::OtherFocusReason);
            cell->clearFocus();
            f.grid.setFocus(Qt::OtherFocusReason);
            break;
        case OwnCell:
            break;
        }
        QApplication::processEvents();
        ASSERT_EQ(f.column(), 2) << c.Name;
        // A click on the grid's empty area under its rows.
        const std::optional<QPoint> under = PointUnderLastRow(f.grid, 2);
        ASSERT_TRUE(under) << c.Name;
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, *under);
        QApplication::processEvents();
        EXPECT_TRUE(f.grid.hasFocus() || f.grid.isAncestorOf(QApplication::focusWidget())) << c.Name;
        EXPECT_EQ(f.column(), c.Expected) << c.Name;
        layout->removeWidget(&f.grid);
        f.grid.setParent(nullptr);
    }
}

TEST(DataEntryGrid, DataSetOutlivesItsGridAndKeepsTheFormsHandlers)
{
    TdxMemData table;
    table.AddField(QStringLiteral("A"), ftString, 10);
    int formPosts = 0;
    table.AfterPost = [&formPosts](TDataSet &) { ++formPosts; };
    table.Open();
    TDataSource source;
    source.SetDataSet(&table);
    {
        TFDBGrid grid;
        grid.SetDataSource(&source);
        grid.SetDataSource(&source);
        table.Append();
        table.Post();
        EXPECT_EQ(formPosts, 1);
    }
    table.Append();
    table.Post();
    table.First();
    EXPECT_EQ(formPosts, 2);
}

} // namespace

#include <core/data/EAbort.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ui/StyledCellDelegate.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A record appended while a cell editor of another row is open: rebuilding the rows
// closes the editor and moves the focus, and none of it may leave the new row.
TEST(DBGridInsertTest, AppendWithAnOpenEditorKeepsTheNewRowInInsert)
{
    TdxMemData table;
    table.AddField(QStringLiteral("CODE"), ftString, 5);
    table.AddField(QStringLiteral("NAME"), ftString, 20);
    table.Open();
    for (const char *code : {"A", "B"}) {
        table.Append();
        table.FieldByName(QStringLiteral("CODE")).SetAsString(QString::fromLatin1(code));
        table.Post();
    }
    table.First();
    TDataSource source;
    source.SetDataSet(&table);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new TDBGrid(&window);
    layout->addWidget(grid);
    layout->addWidget(new QLineEdit(&window));
    grid->SetDataSource(&source);
    window.show();
    window.activateWindow();
    grid->setFocus();
    QApplication::processEvents();

    const QModelIndex cell = grid->model()->index(0, 1);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QApplication::processEvents();
    ASSERT_NE(qobject_cast<QLineEdit *>(grid->indexWidget(cell)), nullptr);

    table.Append();
    QApplication::processEvents();
    EXPECT_EQ(table.State(), dsInsert);
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);

    // Leaving the untouched new row is still the user's cancel.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(table.RecordCount(), 2);
}

// What code does to the dataset while a grid cell holds a typed value. Returns the record
// numbers it stood on, in order, where it walks.
using TCodeAction = std::function<QList<int>(TdxMemData &)>;

struct TCodeMove
{
    const char *name;
    TCodeAction action;
    // The cell was opened by the key typed into it (the record went into edit then), rather than
    // on the cursor's arrival, by a grid that opens every cell it comes to (the record browsing).
    bool openedByKey;
    // The record numbers the action stands on, in order.
    QList<int> visits;
};

void PrintTo(const TCodeMove &move, std::ostream *out)
{
    *out << move.name;
}

QList<int> walk(TdxMemData &table)
{
    QList<int> visited;
    for (table.First(); !table.Eof(); table.Next())
        visited.append(table.RecNo());
    return visited;
}

const TCodeMove codeMoves[] = {
    {"WalkByKey", walk, true, {1, 2, 3}},
    {"WalkOnArrival", walk, false, {1, 2, 3}},
    {"RefreshByKey", [](TdxMemData &t) { t.Refresh(); return QList<int>{t.RecNo()}; }, true, {1}},
    {"RefreshOnArrival", [](TdxMemData &t) { t.Refresh(); return QList<int>{t.RecNo()}; }, false, {1}},
    {"NextOnArrival", [](TdxMemData &t) { t.Next(); return QList<int>{t.RecNo()}; }, false, {2}},
    {"AppendByKey", [](TdxMemData &t) { t.Append(); t.Cancel(); return QList<int>{t.RecNo()}; }, true, {3}},
    {"PostByKey", [](TdxMemData &t) { t.Post(); return QList<int>{t.RecNo()}; }, true, {1}},
};

// Three priced rows in memory under a grid that has the focus, its cursor on the first price.
class GridCodeWalkTest : public ::testing::TestWithParam<TCodeMove>
{
protected:
    void SetUp() override
    {
        table.AddField(QStringLiteral("CODE"), ftString, 5);
        table.AddField(QStringLiteral("PRICE"), ftFloat);
        table.Open();
        for (const auto &[code, price] : {std::pair{"A", 10}, {"B", 20}, {"C", 30}}) {
            table.Append();
            table.FieldByName(QStringLiteral("CODE")).SetAsString(QString::fromLatin1(code));
            table.FieldByName(QStringLiteral("PRICE")).SetAsFloat(price);
            table.Post();
        }
        table.First();
        source.SetDataSet(&table);
        auto *layout = new QVBoxLayout(&window);
        grid = new TDBGrid(&window);
        layout->addWidget(grid);
        grid->SetDataSource(&source);
        grid->SetColumns({{QStringLiteral("CODE"), QString(), 0, true}, {QStringLiteral("PRICE"), QString(), 0, true}});
        if (!GetParam().openedByKey)
            grid->setEditTriggers(grid->editTriggers() | QAbstractItemView::CurrentChanged);
        window.show();
        grid->setFocus();
        QApplication::processEvents();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QApplication::processEvents();
    }

    // Types text into the cursor's cell, as the user does.
    void typeIntoCell(const char *text)
    {
        if (QWidget *editor = grid->indexWidget(grid->currentIndex()))
            QTest::keyClicks(editor, QString::fromLatin1(text));
        else
            QTest::keyClicks(grid, QString::fromLatin1(text));
        QApplication::processEvents();
    }

    QLineEdit *cellEditor() const { return qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(0, 1))); }

    QList<double> prices()
    {
        QList<double> result;
        for (int row = 0; row < table.RecordCount(); ++row)
            result.append(table.ValueAt(row, table.FieldByName(QStringLiteral("PRICE"))).toDouble());
        return result;
    }

    TdxMemData table;
    TDataSource source;
    QWidget window;
    TDBGrid *grid = nullptr;
    QStringList shown;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        shown.append(request.text);
        return 1;
    }};
};

// A value typed into the cursor's cell goes into its own record before code takes the dataset's
// cursor elsewhere (or refreshes or posts it); the walk goes on undisturbed.
TEST_P(GridCodeWalkTest, ATypedValueGoesIntoItsOwnRecordBeforeCodeMovesOn)
{
    typeIntoCell("7");
    ASSERT_NE(cellEditor(), nullptr);
    ASSERT_EQ(cellEditor()->text(), QStringLiteral("7"));
    const QList<int> visited = GetParam().action(table);
    QApplication::processEvents();
    EXPECT_EQ(visited, GetParam().visits);
    EXPECT_EQ(prices(), (QList<double>{7, 20, 30}));
    EXPECT_NE(table.State(), dsEdit);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

// A value the record refuses stops code's move, refresh or post as a refused post does: its
// message once, the editor open on it, the record and the cursor where they were. The same value
// is refused again without a second message; a value typed over it goes in.
TEST_P(GridCodeWalkTest, ARefusedValueStopsTheMoveWithOneMessage)
{
    typeIntoCell("x");
    ASSERT_NE(cellEditor(), nullptr);
    EXPECT_THROW(GetParam().action(table), EAbort);
    EXPECT_EQ(shown, QStringList{QStringLiteral("'x' δεν είναι έγκυρος αριθμός")});
    EXPECT_THROW(GetParam().action(table), EAbort);
    EXPECT_EQ(shown.size(), 1);
    QApplication::processEvents();
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    ASSERT_NE(cellEditor(), nullptr);
    EXPECT_EQ(cellEditor()->text(), QStringLiteral("x"));
    EXPECT_EQ(prices(), (QList<double>{10, 20, 30}));

    // The refused text is selected: the next value typed replaces it.
    QTest::keyClicks(cellEditor(), QStringLiteral("8"));
    GetParam().action(table);
    QApplication::processEvents();
    EXPECT_EQ(prices(), (QList<double>{8, 20, 30}));
    EXPECT_EQ(shown.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(CodeMoves, GridCodeWalkTest, ::testing::ValuesIn(codeMoves),
                         [](const auto &info) { return std::string(info.param.name); });

// Up and Down in a date cell move the grid's row as from any other cell, the date typed taken
// into its own row first; also under a delegate that only restyles the cells.
class GridDateCellTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(GridDateCellTest, UpAndDownMoveTheRowWithTheDateTaken)
{
    TdxMemData table;
    table.AddField(QStringLiteral("CODE"), ftString, 5);
    table.AddField(QStringLiteral("DUE"), ftDate);
    table.Open();
    for (const auto &[code, due] : {std::pair{"A", QDate(2026, 1, 10)}, {"B", QDate(2026, 2, 20)}}) {
        table.Append();
        table.FieldByName(QStringLiteral("CODE")).SetAsString(QString::fromLatin1(code));
        table.FieldByName(QStringLiteral("DUE")).SetValue(due);
        table.Post();
    }
    table.First();
    TDataSource source;
    source.SetDataSet(&table);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new TDBGrid(&window);
    layout->addWidget(grid);
    grid->SetDataSource(&source);
    grid->SetColumns({{QStringLiteral("CODE"), QString(), 0, true}, {QStringLiteral("DUE"), QString(), 0, true}});
    if (GetParam())
        grid->setItemDelegate(new TStyledCellDelegate(grid->itemDelegate(), {}, grid));
    window.show();
    window.activateWindow();
    grid->setFocus();
    QApplication::processEvents();
    const auto dates = [&table] {
        QStringList result;
        for (int row = 0; row < table.RecordCount(); ++row)
            result.append(table.ValueAt(row, table.FieldByName(QStringLiteral("DUE"))).toDate().toString(Qt::ISODate));
        return result.join(u' ').toStdString();
    };
    const auto openDate = [grid](int row) {
        const QModelIndex cell = grid->model()->index(row, 1);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QApplication::processEvents();
        return qobject_cast<QDateEdit *>(grid->indexWidget(cell));
    };

    QDateEdit *date = openDate(0);
    ASSERT_NE(date, nullptr);
    QTest::keyClicks(date, QStringLiteral("15032026"));
    QTest::keyClick(date, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(dates(), "2026-03-15 2026-02-20");

    date = openDate(1);
    ASSERT_NE(date, nullptr);
    QTest::keyClick(date, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(dates(), "2026-03-15 2026-02-20");
}

INSTANTIATE_TEST_SUITE_P(Delegates, GridDateCellTest, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Restyled" : "Plain"); });

} // namespace

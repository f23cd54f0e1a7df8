#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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

} // namespace

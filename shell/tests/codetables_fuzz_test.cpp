// Every code table the program registers under generated sequences of keys, clicks and
// commands, compared with the model of a code table's grid built from the table's own
// columns, in the long run (HESTOVA_GRID_FUZZ).
#include "codetablewindows.h"

#include <testsupport/gridfuzz/codetablegrid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

// A cell of a code table's grid as the model of the table compares it: a number as a number,
// anything else as shown.
QString ModelText(const TField &field, const QString &shown)
{
    return Typed(field) ? Compared(field, shown) : shown.trimmed();
}

// The model's column for a walked column of the grid: the generic rows type text and numbers,
// pick items of a look-up list and walk through the rest.
TModelColumn ModelColumn(const TField &field)
{
    TModelColumn column { field.FieldName(), TModelColumn::Passive, 0, field.Required() };
    if (TDataSet *list = ChosenFrom(field)) {
        column.Kind = TModelColumn::List;
        const TField &text = *list->FindField(field.LookupResultField());
        for (int row = 0; row < list->RecordCount(); ++row)
            column.Items << list->DisplayTextAt(row, text);
    } else if (Typed(field)) {
        column.Kind = Numeric(field) ? TModelColumn::Number : TModelColumn::Text;
        column.Size = Numeric(field) ? 0 : field.Size();
    }
    return column;
}

// A code table's grid as its model knows it, read from a window of the table on its seed row.
struct TGenericTable
{
    QList<TModelColumn> Columns;
    std::vector<QStringList> Seed;
    // The model column the window lists its rows by once they are read again (-1: by key).
    int OrderBy = -1;
};

// The window's rows, each as the model's cells of its non-passive columns.
QStringList ModelRows(T_AForm &form)
{
    TDBGrid &grid = *form.MasterGrid;
    QStringList rows;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        QStringList cells;
        for (int column : WalkedColumns(grid)) {
            const TField &field = *grid.Model().FieldAt(column);
            if (ModelColumn(field).Kind != TModelColumn::Passive)
                cells << ModelText(field, grid.model()->index(row, column).data().toString());
        }
        rows << cells.join(u'/');
    }
    return rows;
}

TGenericTable GenericTable(T_AForm &form)
{
    TGenericTable table;
    TDBGrid &grid = *form.MasterGrid;
    const QList<int> columns = WalkedColumns(grid);
    for (int column : columns)
        table.Columns << ModelColumn(*grid.Model().FieldAt(column));
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        QStringList cells;
        for (int column : columns)
            cells << ModelText(*grid.Model().FieldAt(column), grid.model()->index(row, column).data().toString());
        table.Seed.push_back(cells);
    }
    if (auto *data = qobject_cast<TFIBDataSet *>(grid.Model().DataSet())) {
        const QRegularExpressionMatch order =
            QRegularExpression(QStringLiteral("ORDER\\s+BY\\s+(?:\\w+\\.)?(\\w+)"), QRegularExpression::CaseInsensitiveOption)
                .match(data->SelectSQL());
        for (qsizetype i = 0; order.hasMatch() && i < table.Columns.size(); ++i) {
            if (table.Columns.at(i).Field.compare(order.captured(1), Qt::CaseInsensitive) == 0)
                table.OrderBy = int(i);
        }
    }
    return table;
}

// The model of a code table typed by the generic rows. Its rows are compared as a set: the
// order of a table's keys is its own. A value typed is one no other row holds in its column,
// so that no typed value meets another as codes do.
class TGenericCodeTableModel final : public TCodeTableModel
{
public:
    using TCodeTableModel::TCodeTableModel;

    QStringList Stored() const override
    {
        QStringList rows = TCodeTableModel::Stored();
        rows.sort();
        return rows;
    }

    QString ValueFor(std::mt19937 &random, int serial) const override
    {
        const QString value = TCodeTableModel::ValueFor(random, serial);
        if (value.isEmpty() || m_listOpen || m_rows.empty())
            return value;
        const QString compared = Normalised(m_column, value);
        for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
            if (row != m_row && m_rows.at(row).Cells.at(m_column) == compared)
                return {};
        }
        return value;
    }
};

class CodeTablesGridFuzz : public CodeTableWindowTest
{
};

TEST_F(CodeTablesGridFuzz, GeneratedSequencesStoreWhatTheModelSays)
{
    // A long run only: the generic model does not yet know every table's own rules (a base
    // currency required, defaults a new row comes with), and the suite types every code table
    // through EveryCodeTable's cases meanwhile.
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 0, 24);
    if (!seeds.Long)
        GTEST_SKIP() << "HESTOVA_GRID_FUZZ runs it (fuzz/README.md)";
    ASSERT_FALSE(CodeTableClasses().isEmpty());
    int fuzzed = 0;
    QStringList kept, untyped;
    for (const QString &className : chosenClasses()) {
        SCOPED_TRACE(className.toStdString());
        const TStoredRow *seed = typedSeed(className, kept, untyped);
        if (!seed)
            continue;
        const auto create = [className] { return qobject_cast<T_AForm *>(FormRegistry().Create(className)); };
        // The table's grid as a window of it shows the seed row.
        TGenericTable table;
        QString tableName;
        {
            std::unique_ptr<T_AForm> form(create());
            ASSERT_NE(form.get(), nullptr);
            form->show();
            QApplication::processEvents();
            table = GenericTable(*form);
            tableName = TableOf(*form);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const TStoredRow seedRow = *seed;
        TCodeTableUnderTest grid(
            className, create,
            [tableName, seedRow] {
                fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("DELETE FROM %1").arg(tableName));
                Restore(tableName, seedRow);
            },
            [create] {
                std::unique_ptr<T_AForm> form(create());
                form->show();
                QApplication::processEvents();
                QStringList rows = ModelRows(*form);
                rows.sort();
                return rows;
            },
            [table] {
                TCodeTableRules rules;
                rules.Seed = table.Seed;
                rules.OrderBy = table.OrderBy;
                return std::make_unique<TGenericCodeTableModel>(table.Columns, rules);
            },
            answers);
        ExpectNoFailures(FuzzGrid(grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), className);
        ++fuzzed;
    }
    std::cerr << fuzzed << " code tables under generated sequences; rows kept in " << kept.join(u' ').toStdString()
              << "; not typed generically:\n  " << untyped.join(u"\n  ").toStdString() << "\n";
    EXPECT_GT(fuzzed, qEnvironmentVariableIsSet("HESTOVA_CODE_TABLES") ? 0 : 2) << "rows kept in " << kept.join(u' ').toStdString();
}

} // namespace

/*
 * Builds a table-editing window from declarations made in a derived constructor. The base
 * constructor sets the SQL statements, each declared column adds a field to DataTable, and shown
 * columns are also gathered in m_columns, which Finish passes to the grid. The call order
 * therefore fixes the grid order, and columns declared after Finish do not reach the grid. Row
 * marking, defaults for new rows and the refusal to delete are hooks added to the grid or the form
 * action and run later, while the window is in use.
 */
#include "SideTableForm.h"

#include <framework/recordforms/MarkedCellDelegate.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/Dlgs.h>

#include <QFontMetrics>

#include <algorithm>

namespace {

// Pixels of a grid column holding chars characters (0: a number column).
int ColumnWidth(const QWidget &grid, int chars, const QString &title)
{
    const QFontMetrics metrics(grid.font());
    // Text is reckoned at two thirds of a W per character, for at most 30 characters. With a W of
    // 10 pixels, 12 characters take 80, and a title of 50 takes 66 with its margin, so the column
    // gets 80 + 8 = 88.
    const int text = chars > 0 ? metrics.horizontalAdvance(QLatin1Char('W')) * std::min(chars, 30) * 2 / 3
                               : metrics.horizontalAdvance(QStringLiteral("0000000000"));
    return std::max(text, metrics.horizontalAdvance(title) + 16) + 8;
}

} // namespace

TSideTableForm::TSideTableForm(const QString &objectName, const QString &caption, const QString &select,
                               const QString &table, const QString &key, const QStringList &columns,
                               const QString &generator)
    : m_lists(*this, IBTransaction1())
{
    setObjectName(objectName);
    setWindowTitle(caption);
    DataTable->SetSelectSQL(select);
    // A drawn key is hidden. Without a generator the table has no key: its number is typed as
    // any other cell (the member declares it as a column), may be left empty or repeat another
    // row's, and a change of it is stored.
    if (!generator.isEmpty()) {
        // The key is added as a hidden field here, so a member with a generator must not declare
        // it again.
        SetTableStatements(*DataTable, table, key, columns, generator);
        Hidden(key, ftInteger);
    } else {
        // The key goes in front as an ordinary column, so it is written and also compared when a
        // row is looked for.
        SetKeylessStatements(*DataTable, table, QStringList { key } + columns);
    }
}

TSideTableForm::~TSideTableForm() = default;

TField &TSideTableForm::Column(const QString &name, TFieldType type, int size, const QString &title, bool required)
{
    // The size counts for text only; for other types it is passed as 0 and the width is that of a
    // number column.
    TField &field = DataTable->AddField(name, type, type == ftString ? size : 0);
    field.SetDisplayLabel(title);
    field.SetRequired(required);
    m_columns.append({name, title, ColumnWidth(*MasterGrid, type == ftString ? size : 0, title)});
    return field;
}

TField &TSideTableForm::Hidden(const QString &name, TFieldType type, int size)
{
    // Not entered in m_columns, so the field gets no grid column from Finish.
    TField &field = DataTable->AddField(name, type, size);
    field.SetVisible(false);
    return field;
}

TField &TSideTableForm::Lookup(const QString &name, int size, const QString &keyField, TDataSet *list,
                               const QString &listKey, const QString &listResult, const QString &title)
{
    TField &field = DataTable->AddLookupField(name, ftString, size, keyField, list, listKey, listResult);
    field.SetDisplayLabel(title);
    m_columns.append({name, title, ColumnWidth(*MasterGrid, size, title)});
    return field;
}

TDataSet *TSideTableForm::List(const QString &name, const QString &sql)
{
    return m_lists.Query(name, sql);
}

TDataSet *TSideTableForm::FixedList(const QString &name, const QStringList &lines)
{
    return m_lists.Fixed(name, lines);
}

void TSideTableForm::Finish()
{
    QList<TDBGrid::TColumn> columns;
    for (const TGridColumn &column : std::as_const(m_columns))
        columns.append({column.Field, column.Title, column.Width, true});
    MasterGrid->SetColumns(columns);
    DataTable->Loaded();
}

void TSideTableForm::BoldRowsWhere(const QString &fieldName)
{
    // Wraps the delegate the grid has now, so cells are still drawn by it and a further call adds
    // its marking to the earlier one.
    auto *delegate = new TMarkedCellDelegate(
        MasterGrid->itemDelegate(),
        [this, fieldName](const QModelIndex &index) {
            // The field is looked up at each test, so the marking may be set up before the field
            // is declared; with no such field or a closed table no row is marked.
            const TField *field = DataTable->FindField(fieldName);
            return DataTable->Active() && field && DataTable->ValueAt(index.row(), *field).toString() == u"T";
        },
        QColor(), MasterGrid);
    delegate->SetMarkedFont(true, false);
    MasterGrid->setItemDelegate(delegate);
}

void TSideTableForm::OnNewRow(std::function<void(TDataSet &row)> fill)
{
    TFormAction &action = FormAction();
    // The previous handler is copied into the new one before being replaced. Handlers thus run in
    // the order they were added, and a later fill can overwrite values set by an earlier one.
    action.OnDefaultValues = [inherited = action.OnDefaultValues, fill = std::move(fill)](TDataSet &row) {
        if (inherited)
            inherited(row);
        fill(row);
    };
}

void TSideTableForm::RefuseDeleteWhere(const QString &field, const QString &message)
{
    // This handler is assigned, not chained: a second call replaces the first. It only ever sets
    // result to false and otherwise leaves it as it came.
    FormAction().BeforeDelete = [this, field, message](bool &result) {
        if (DataTable->Active() && !DataTable->IsEmpty() && DataTable->FieldByName(field).AsString() == u"T") {
            ShowMessageKind(message, QString(), MessageIcon::Error);
            result = false;
        }
    };
}

void TSideTableForm::FormCreate()
{
    // Look-up columns take their words from these lists, so the lists are opened ahead of the
    // inherited step.
    m_lists.OpenAll();
    T_AuxForm::FormCreate();
}

/*
 * Shows a matrix dataset in an editable grid and colours its value cells by the flags kept beside
 * them. SetMatrix gives the matrix to the data source that feeds the grid. On painting, the
 * delegate maps the view column to a field, takes the size number from the field's name and asks
 * CellColour, which reads the flags afresh.
 */
#include "TCSGrid.h"

#include "TCSDataSet.h"

#include <core/data/datasource.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/fielddelegate.h>
#include <core/ui/ColorNumber.h>

#include <QColor>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Edits through the field delegate and paints the value cells in the grid's colours.
class TCSCellDelegate final : public QStyledItemDelegate
{
public:
    TCSCellDelegate(const TCSGrid &grid, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_grid(grid)
        , m_editor(new TFieldDelegate(this))
    {
    }

    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_editor->createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        m_editor->setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        m_editor->setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call may set the brush from the model, so it must run before the flag colour is
        // assigned.
        QStyledItemDelegate::initStyleOption(option, index);
        const TField *field = m_grid.Grid().Model().FieldAt(index.column());
        const QString name = field ? field->FieldName() : QString();
        if (!name.startsWith(QLatin1String("DATA_")))
            return;
        // The text after "DATA_" is the size column: DATA_12 gives 12. Text that is no number
        // gives 0, which CellColour refuses.
        const QColor colour = m_grid.CellColour(index.row(), name.mid(5).toInt());
        if (colour.isValid())
            option->backgroundBrush = colour;
    }

private:
    const TCSGrid &m_grid;
    QStyledItemDelegate *m_editor;
};

} // namespace

TCSGrid::TCSGrid(QWidget *parent)
    : QWidget(parent)
    , m_grid(new TDBGrid(this))
    , m_source(new TDataSource(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setItemDelegate(new TCSCellDelegate(*this, m_grid));
    m_grid->SetDataSource(m_source);
}

void TCSGrid::SetMatrix(TCSDataSet *matrix)
{
    // Kept as a plain pointer, so the matrix must stay alive while it is set here; nullptr
    // detaches it.
    m_matrix = matrix;
    m_source->SetDataSet(matrix ? &matrix->Matrix() : nullptr);
}

void TCSGrid::SetColouring(TColouring colouring)
{
    m_colouring = colouring;
    // Colours are worked out while painting, so a new mode shows only after a repaint.
    m_grid->viewport()->update();
}

QColor TCSGrid::CellColour(int row, int column) const
{
    if (!m_matrix || m_colouring == TColouring::None || column < 1 || column > m_matrix->MaxSize())
        return {};
    TdxMemData &matrix = m_matrix->Matrix();
    if (!matrix.Active() || row < 0 || row >= matrix.RecordCount())
        return {};
    const TField &flagField = m_matrix->CellField(QStringLiteral("FLAG"), column);
    const int cell = matrix.ValueAt(row, flagField).toInt();
    if (m_colouring == TColouring::Prices)
        return ColorFromNumber((cell & TCSDataSet::FlagData) ? 0xFFFFFFu : 0xE0E0FFu);
    // The flags of the cell, its row (COLFLAG) and its size column (the field's Tag) are joined.
    const int flags
        = cell | matrix.ValueAt(row, matrix.FieldByName(QStringLiteral("COLFLAG"))).toInt() | flagField.Tag();
    // Each flag clears one bit in a byte of its own, so combinations stay distinct: 4 and 16
    // together give 0xDFFFDF, all three 0xDFDFDF.
    unsigned colour = 0xFFFFFF;
    if (flags & TCSDataSet::FlagOutsideGroup)
        colour &= ~0x200000u;
    if (flags & TCSDataSet::FlagColorFromData)
        colour &= ~0x2000u;
    if (flags & TCSDataSet::FlagDetailTwice)
        colour &= ~0x20u;
    return ColorFromNumber(colour);
}

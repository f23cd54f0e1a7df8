#include "dbgrid.h"

#include "fielddatalink.h"
#include "fielddelegate.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>

#include <QHeaderView>
#include <QStyleOptionHeader>

#include <algorithm>

TDBGrid::TDBGrid(QWidget *parent)
    : QTableView(parent), m_model(new TDataSetModel(this)), m_delegate(new TFieldDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // While the rows are rebuilt the view drops its current cell and its editors, and
    // the focus and column handling that follows may pick another cell: those are not
    // the user's moves (leaving a row just inserted would cancel it), so the grid takes
    // the dataset's cursor again once the reset is done.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_following = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_following = false;
        LayColumns();
        FollowCursor();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TDBGrid::MoveCursor);
}

bool TDBGrid::IsInternalColumn(const QString &fieldName)
{
    const QString name = fieldName.toUpper();
    return name == u"ID" || name.endsWith(u"_ID") || name.endsWith(u"_VERSION") || name.contains(u"_TIMEVALID");
}

TDataSource *TDBGrid::DataSource() const
{
    return m_model->DataSource();
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    if (TDataSource *old = m_model->DataSource())
        disconnect(old, nullptr, this, nullptr);
    m_model->SetDataSource(source);
    if (source)
        connect(source, &TDataSource::dataSetScrolled, this, &TDBGrid::FollowCursor);
}

QList<TDBGrid::TColumn> TDBGrid::Columns() const
{
    return m_model->Columns();
}

void TDBGrid::SetColumns(const QList<TColumn> &columns)
{
    m_model->SetColumns(columns);
}

void TDBGrid::AddColumn(const QString &fieldName, const QString &title, int width, bool visible)
{
    QList<TColumn> columns = m_model->Columns();
    columns.append({fieldName, title, width, visible});
    m_model->SetColumns(columns);
}

TField *TDBGrid::SelectedField() const
{
    return m_model->FieldAt(currentIndex().isValid() ? currentIndex().column() : 0);
}

bool TDBGrid::ReadOnly() const
{
    return m_model->ReadOnly();
}

void TDBGrid::SetReadOnly(bool on)
{
    m_model->SetReadOnly(on);
}

void TDBGrid::SetRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void TDBGrid::FollowCursor()
{
    TDataSet *dataSet = m_model->DataSet();
    const int row = dataSet && dataSet->Active() ? dataSet->ActiveRow() : -1;
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    if (currentIndex().row() == row)
        return;
    int column = std::max(currentIndex().column(), 0);
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    m_following = true;
    setCurrentIndex(m_model->index(row, column));
    m_following = false;
}

void TDBGrid::MoveCursor(const QModelIndex &current)
{
    TDataSet *dataSet = m_model->DataSet();
    if (m_following || !current.isValid() || !dataSet || !dataSet->Active() || current.row() == dataSet->ActiveRow())
        return;
    TFieldDataLink::Run([dataSet, &current] { dataSet->SetRecNo(current.row() + 1); });
    // A refused move (the record could not be posted) puts the grid back.
    if (dataSet->ActiveRow() != current.row())
        FollowCursor();
}

void TDBGrid::commitData(QWidget *editor)
{
    if (!editor || m_committing) {
        QTableView::commitData(editor);
        return;
    }
    m_committing = editor;
    m_deleteAfterCommit = false;
    editor->installEventFilter(this);
    QTableView::commitData(editor);
    editor->removeEventFilter(this);
    m_committing = nullptr;
    if (m_deleteAfterCommit) {
        // Released meanwhile: the delegate the commit gave back its key and focus
        // handling must not act on it again before it goes.
        m_deleteAfterCommit = false;
        editor->removeEventFilter(itemDelegate());
        editor->deleteLater();
    }
}

bool TDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_committing && event->type() == QEvent::DeferredDelete) {
        m_deleteAfterCommit = true;
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

int TDBGrid::titleWidth(int column) const
{
    // As the header measures its sections: the title in bold, which some styles draw.
    const QHeaderView *header = horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    QFont bold = header->font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    option.section = column;
    option.text = m_model->headerData(column, Qt::Horizontal).toString();
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
}

void TDBGrid::LayColumns()
{
    const QList<TColumn> &columns = m_model->ActiveColumns();
    // Without declared columns the grid shows what the dataset labelled for display, if it labelled anything.
    const bool fromFields = m_model->Columns().isEmpty();
    bool labelled = false;
    for (int i = 0; fromFields && !labelled && i < columns.size(); ++i) {
        const TField *field = m_model->FieldAt(i);
        labelled = field && field->DisplayLabel() != field->FieldName();
    }
    const auto shown = [&](int i) {
        const TColumn &column = columns.at(i);
        if (!column.Visible)
            return false;
        if (!fromFields)
            return true;
        const TField *field = m_model->FieldAt(i);
        return !IsInternalColumn(column.FieldName) && (!labelled || (field && field->DisplayLabel() != field->FieldName()));
    };
    const int charWidth = fontMetrics().averageCharWidth();
    for (int i = 0; i < columns.size(); ++i) {
        const TColumn &column = columns.at(i);
        setColumnHidden(i, !shown(i));
        if (column.Width > 0) {
            setColumnWidth(i, column.Width);
        } else if (const TField *field = m_model->FieldAt(i)) {
            const int characters = std::max(field->DisplayWidth(), static_cast<int>(m_model->headerData(i, Qt::Horizontal).toString().size()));
            // Wide enough for the values and for the whole title as the header draws it.
            const int title = titleWidth(i);
            setColumnWidth(i, std::max(std::clamp(characters, 4, 64) * charWidth + 8, title));
        }
    }
}

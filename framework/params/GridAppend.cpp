/*
 * Adds a row to a dataset when Down is pressed on the last row of its grid, through an event
 * filter that the grid owns.
 */
#include "GridAppend.h"

#include <core/data/dataset.h>
#include <core/datacontrols/dbgrid.h>

#include <QKeyEvent>
#include <QPointer>

namespace {

// Watches the grid's key presses for a Down on its last row.
class GridAppendFilter final : public QObject
{
public:
    GridAppendFilter(TDBGrid *grid, TDataSet *dataSet) : QObject(grid), m_dataSet(dataSet) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_dataSet || !m_dataSet->Active())
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Down || key->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        const TDataSetState state = m_dataSet->State();
        // FetchTo fails when there is no next row: on record 3 of 3, asking for record 4 does.
        const bool lastRow = m_dataSet->IsEmpty() || !m_dataSet->FetchTo(m_dataSet->RecNo() + 1);
        if (state == dsInsert || !lastRow)
            return QObject::eventFilter(watched, event);
        // Settles pending edits before the new row. Returning true then keeps the key from the
        // grid, which would act on it too.
        m_dataSet->CheckBrowseMode();
        m_dataSet->Append();
        return true;
    }

private:
    // Becomes null if the dataset is destroyed before the grid, and the filter then lets keys
    // pass.
    QPointer<TDataSet> m_dataSet;
};

} // namespace

void InstallGridAppend(TDBGrid *grid, TDataSet *dataSet)
{
    grid->installEventFilter(new GridAppendFilter(grid, dataSet));
}

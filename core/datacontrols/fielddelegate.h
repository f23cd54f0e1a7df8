#pragma once

#include <QStyledItemDelegate>

class TDataSetModel;
class TField;

// The in-place editor of a grid cell, chosen by the column's field: a drop-down of
// the look-up dataset for a field with a look-up definition (it stores the key), a
// date editor for date fields, a line editor (with the field's length and
// alignment) for the rest.
class TFieldDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TFieldDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    // Up and Down in a look-up cell's closed list and in a date cell move the grid's row, as
    // in any other cell: the cell is taken first. Opened, the list takes them; Tab and Backtab in the
    // open list take the item moved to and walk on from the cell, Insert takes it and goes
    // on to the window.
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    static TField *FieldOf(const QModelIndex &index);
};

#pragma once

#include "FormLists.h"

#include <framework/recordforms/AuxForm.h>

#include <core/data/datatypes.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TField;
class TMarkedCellDelegate;

// A code table of the documents: one table keyed by one column whose new keys
// come from a generator when the row is stored. The constructor of a member names
// its table; the member then declares its columns in grid order (data columns,
// hidden key columns and look-up columns over list datasets it creates here) and
// ends with Finish. The lists are opened before the table.
class TSideTableForm : public T_AuxForm
{
    Q_OBJECT
public:
    // select lists the rows ("... /*ORD1*/ ..."); columns are the stored columns
    // beside the key; generator empty: the table has no key, key names its number,
    // typed as any other cell (the member declares it as a column), and a row is
    // found by all its values.
    TSideTableForm(const QString &objectName, const QString &caption, const QString &select,
                   const QString &table, const QString &key, const QStringList &columns,
                   const QString &generator);
    ~TSideTableForm() override;

    // A column shown in the grid; width in characters for text, else a number column.
    TField &Column(const QString &name, TFieldType type, int size, const QString &title, bool required = false);
    // A column kept in the row but not shown.
    TField &Hidden(const QString &name, TFieldType type, int size = 0);
    // A shown column that picks keyField's value from list (listKey -> listResult).
    TField &Lookup(const QString &name, int size, const QString &keyField, TDataSet *list, const QString &listKey,
                   const QString &listResult, const QString &title);
    // A list dataset of the window over sql, opened with the window.
    TDataSet *List(const QString &name, const QString &sql);
    // A list of fixed "key=word" lines.
    TDataSet *FixedList(const QString &name, const QStringList &lines);
    // Declares the grid columns; the last step of a member's constructor.
    void Finish();
    // Rows whose field holds "T" are drawn bold (this installation's own row).
    void BoldRowsWhere(const QString &field);
    // Fills a new row after the inherited defaults.
    void OnNewRow(std::function<void(TDataSet &row)> fill);
    // Refuses deleting a row whose field holds "T" with the error message.
    void RefuseDeleteWhere(const QString &field, const QString &message);

protected:
    void FormCreate() override;

private:
    struct TGridColumn
    {
        QString Field;
        QString Title;
        int Width;
    };
    QList<TGridColumn> m_columns;
    TFormLists m_lists;
};

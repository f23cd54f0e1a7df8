/*
 * Gathers the lookup lists of a form and opens them together. Query and Fixed create a dataset for
 * the owner and record it; OpenAll then walks the record in the order of creation. BoundEdit and
 * BoundPick make the controls that show a field or pick its value from a list.
 */
#include "FormLists.h"

#include <core/data/fibdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/data/lookupdataset.h>
#include <core/db/fbquery.h>

TFormLists::TFormLists(QObject &owner, fb::Transaction &transaction)
    : m_owner(owner)
    , m_transaction(transaction)
{
}

TDataSet *TFormLists::Query(const QString &name, const QString &sql, const QString &table)
{
    auto *list = new TFIBDataSet(&m_owner);
    list->setObjectName(name);
    list->SetTag(-1);
    list->SetTransaction(&m_transaction);
    list->SetSelectSQL(sql);
    m_lists.append({list, table});
    return list;
}

TDataSet *TFormLists::Fixed(const QString &name, const QStringList &lines)
{
    auto *list = new TLookupDataSet(lines, &m_owner);
    list->SetName(name);
    m_lists.append({list, QString()});
    return list;
}

void TFormLists::OpenAll()
{
    for (const TListEntry &list : std::as_const(m_lists)) {
        // A list whose table is missing from the Firebird system table is skipped, as opening it
        // would fail. The name is compared as written, upper case for a table created unquoted; an
        // empty one skips the check.
        if (!list.Table.isEmpty()
            && fb::SelectValue(m_transaction,
                               QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"),
                               {{QStringLiteral("NAME"), list.Table}})
                       .toInt()
                   == 0)
            continue;
        list.DataSet->Open();
    }
}

TDBEdit *BoundEdit(TDataSource &source, const QString &field, QWidget *parent)
{
    return new TDBEdit(parent, &source, field, QStringLiteral("Ed") + field);
}

TDBLookupComboBox *BoundPick(TDataSource &source, const QString &field, TDataSource *list, const QString &key,
                             const QString &text, QWidget *parent)
{
    auto *pick = new TDBLookupComboBox(parent);
    // The text column is part of the name so that two picks on one field differ: CODE with NAME
    // gives CbCODE_NAME.
    pick->setObjectName(QStringLiteral("Cb") + field + u'_' + text);
    pick->SetDataSource(&source);
    pick->SetDataField(field);
    pick->SetListSource(list);
    pick->SetKeyField(key);
    pick->SetListField(text);
    return pick;
}

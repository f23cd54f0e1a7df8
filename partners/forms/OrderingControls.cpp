/*
 * Builds a lookup combo box that writes one field of a record and takes its choices from another
 * dataset.
 */
#include "OrderingControls.h"

#include <core/data/datasource.h>
#include <core/datacontrols/dblookupcombobox.h>

TDBLookupComboBox *OrderingListBox(TDataSource *source, const char *field, TDataSet *list, const char *key,
                                   const char *shown, QObject *owner)
{
    auto *listSource = new TDataSource(owner);
    listSource->SetDataSet(list);
    // The box has no parent yet; the caller's layout must adopt it, while owner already holds
    // listSource.
    auto *box = new TDBLookupComboBox;
    box->setObjectName(QLatin1String(field));
    box->SetDataSource(source);
    box->SetDataField(QLatin1String(field));
    box->SetListSource(listSource);
    box->SetKeyField(QLatin1String(key));
    box->SetListField(QLatin1String(shown));
    return box;
}

#pragma once

class QObject;
class TDataSet;
class TDataSource;
class TDBLookupComboBox;

// A drop-down list bound to a field of source, its choices the rows of list
// (key field and shown field); owner keeps the list's data source.
TDBLookupComboBox *OrderingListBox(TDataSource *source, const char *field, TDataSet *list, const char *key,
                                   const char *shown, QObject *owner);

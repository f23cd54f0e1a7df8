#pragma once

#include <framework/recordforms/FormLists.h>

#include <QString>

#include <functional>

class QObject;
class TDataSet;
class TDataSource;
class TField;
class TFormAction;

// The small pieces the set-up windows build their records from (the bound edits
// and pick lists are those of the document windows, FormLists.h).

class QHBoxLayout;
class QWidget;

// Two pick lists over field side by side: a narrow one showing the list's code
// column and a wide one showing its name column.
QHBoxLayout *CodeNamePicks(TDataSource &source, const QString &field, TDataSource *list, const QString &key,
                           const QString &code, const QString &name, QWidget *parent);
// A data source over a list dataset, owned by owner.
TDataSource *ListSourceOf(QObject *owner, TDataSet *list);
// A "T"/"F" column as a box, and a box as the column's text.
bool FlagTicked(const TField &field);
QString FlagText(bool ticked);
// Fills a new row of dataSet after the defaults action gave it before.
void OnNewRowOf(TFormAction &action, const TDataSet *dataSet, std::function<void(TDataSet &row)> fill);

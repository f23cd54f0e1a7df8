/*
 * Small helpers for building set-up windows: rows of paired pick lists, data sources over lists,
 * conversion between "T"/"F" text and a tick, and chained defaults for new rows.
 */
#include "PosSetupControls.h"

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/forms/FormAction.h>

#include <QHBoxLayout>

QHBoxLayout *CodeNamePicks(TDataSource &source, const QString &field, TDataSource *list, const QString &key,
                           const QString &code, const QString &name, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    TDBLookupComboBox *codePick = BoundPick(source, field, list, key, code, parent);
    codePick->setMaximumWidth(110);
    row->addWidget(codePick);
    row->addWidget(BoundPick(source, field, list, key, name, parent), 1);
    return row;
}

TDataSource *ListSourceOf(QObject *owner, TDataSet *list)
{
    auto *source = new TDataSource(owner);
    source->SetDataSet(list);
    return source;
}

bool FlagTicked(const TField &field)
{
    // The match is exact: "F", an empty text and a small "t" all read as not ticked.
    return field.AsString() == u"T";
}

QString FlagText(bool ticked)
{
    return ticked ? QStringLiteral("T") : QStringLiteral("F");
}

void OnNewRowOf(TFormAction &action, const TDataSet *dataSet, std::function<void(TDataSet &row)> fill)
{
    // The handler already in place is captured before the new one replaces it, so calls for
    // several datasets build a chain that runs oldest first. The row is compared by address, so a
    // new row of another dataset gets only the inherited defaults.
    action.OnDefaultValues = [inherited = action.OnDefaultValues, dataSet, fill = std::move(fill)](TDataSet &row) {
        if (inherited)
            inherited(row);
        if (&row == dataSet)
            fill(row);
    };
}

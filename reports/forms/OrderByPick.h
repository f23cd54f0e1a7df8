#pragma once

#include "DualListDialog.h"

#include <QString>
#include <QStringList>

class QWidget;
class TDataSet;

// The sort-order picker of the simple reports: offers the fields of a data set
// in the dual-list dialog ("index - name"), the preselected keys being those
// with Tag bit 5, and turns the chosen keys into an ORDER BY text.
class TOrderByPick final
{
public:
    explicit TOrderByPick(QWidget *owner = nullptr);

    void SetDataSet(TDataSet *dataSet) { m_dataSet = dataSet; }
    TDataSet *DataSet() const { return m_dataSet; }

    // Initial mode: fills the lists and builds the default order without showing
    // anything. Otherwise shows the dialog; Cancel keeps the order as it was.
    void Execute(bool initial);
    void FillLists();

    // "ORDER BY " and the keys, " DESCENDING" after the last when asked; empty: no order.
    QString OrderByText;
    QString Title;
    QString Label1Caption;
    QString Label2Caption;
    TDDualListDialog Dialog;

private:
    void BuildOrderText();

    QWidget *m_owner;
    TDataSet *m_dataSet = nullptr;
    QStringList m_available;
    QStringList m_chosen;
};

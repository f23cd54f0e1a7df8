#pragma once

#include <framework/recordforms/GenDbForm.h>

class QModelIndex;
class TDBEdit;
class TDBGrid;
class TDataSource;
class TFIBDataSet;

// "Επιλογή Πεδίων Ειδών": the item-field scenarios (SYNCHROITEM) with their
// rules (SYNCHROITEMDETAIL). A scenario that has a code but no rules gets the
// default rules when its rule grid is entered; a double click in "Ενημέρωση"
// switches whether the column is carried.
class TSynchroItemForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TSynchroItemForm(QWidget *parent = nullptr);
    ~TSynchroItemForm() override;

    // Entering the rule grid: a stored or typed scenario without rules gets the defaults.
    void DetailGridEnter();
    // A double click on a rule cell: in "Ενημέρωση" flips SD_FCHK (any value but 1 becomes 1).
    void DetailGridDblClick(const QModelIndex &index);
    void NewDetailClick();
    void DeleteDetailClick();

    TFIBDataSet *ItemFDS;
    TFIBDataSet *DetailFDS;
    TDataSource *DetailSource;
    TDBEdit *EdCode;
    TDBEdit *EdDesc;
    TDBGrid *DetailGrid;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The highest rule number of the scenario in edit, for the next new rule.
    int m_lastRule = 0;
};

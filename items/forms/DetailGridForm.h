#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <QList>

class QFormLayout;
class TDataSource;
class TDBEdit;
class TDataSet;
class TFIBDataSet;

// A record window in the dual layout whose record page holds a few fields of the
// master and a grid of its detail rows (Detail, through DetailSource, reopened
// for every master row). The grid's pop-up menu adds ("Νέα εγγραφή") and
// deletes ("Διαγραφή εγγραφής") detail rows; both run through the record cycle.
// A detail with a generator gets its key when the row is made.
class TDetailGridForm : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TDetailGridForm(QWidget *parent = nullptr);
    ~TDetailGridForm() override;

    // Appends a detail row.
    void MenuNewDetailClick() override;
    // Deletes the current detail row.
    void MenuDeleteDetailClick() override;

    TFIBDataSet *Master;
    TFIBDataSet *Detail;
    TDataSource *DetailSource;
    TDBGrid *DetailGrid;

protected:
    // Defaults of a new master or detail row (the detail's key is drawn already); empty here.
    virtual void DefaultValues(TDataSet &dataSet);
    // An edit over a master field on the record page, with its caption.
    TDBEdit *AddMasterEdit(const QString &field, const QString &caption, int maxLength);
    // Master new and delete refused without a message (the master rows are kept elsewhere).
    void RefuseMasterInsertDelete();

private:
    QFormLayout *m_fields;
};

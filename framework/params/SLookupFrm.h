#pragma once

#include <core/forms/ModlFrm.h>

#include <functional>

class QLabel;
class TDataSet;
class TDataSource;
class TDBEdit;
class TField;
class TFIBDataSet;

// "Αναζήτηση": asks for one record of the caller's dataset by code or name. The
// caller sets the title and the dataset (fields CODE and NAME), shows the dialog
// and on OK reads the current row, after checking that one was found.
class TSearchLookUpForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TSearchLookUpForm(QWidget *parent = nullptr);
    ~TSearchLookUpForm() override;

    void SetTitle(const QString &title);
    void SetDataSet(TFIBDataSet *dataSet);

    // A typed CODE or NAME starts the search once the edit has written it.
    void SrcListDataChange(TField *field);
    // Filters the dataset on the field's typed value: one row is taken, several go
    // to the pick list, none (or no choice) starts a new empty row and ends with
    // ShowErrorAbort. A non-text field clears the filter. Never re-entered.
    void FindByCodeOrName(TField &field);

    // The pick list over several rows: true when a row was chosen. T_ListForm
    // unless replaced.
    std::function<bool(TDataSet &)> PickRecord;

    QLabel *LblTitle;
    TDBEdit *EdCode;
    TDBEdit *EdName;
    TDataSource *SrcList;

protected:
    void FormShow() override;

private:
    TFIBDataSet *dataSet() const;

    bool m_searching = false;
};

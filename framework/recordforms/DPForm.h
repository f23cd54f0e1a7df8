#pragma once

#include "GenDbForm.h"

class QLabel;

// The base of the settings windows over a list of rows: the rows side by side
// with the parameters of the selected one (dual layout, opened browsing).
// LoadParams fills the parameter controls when a row becomes current, without
// counting that as a change; SaveParams stores them before the row is posted.
class T_DualParamForm : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit T_DualParamForm(QWidget *parent = nullptr);
    ~T_DualParamForm() override;

    // Fills the parameters of the current row (the master in edit); empty here.
    virtual void LoadParams();
    // Stores the parameters of the current row; empty here.
    virtual void SaveParams();

    // True while LoadParams runs.
    bool Loading() const { return m_loading; }

    QLabel *Icon;

protected:
    void FormCreate() override;

private:
    void FormActionRecordChanged(TRecordState mode);
    void FormActionBeforePost(bool &result);

    bool m_loading = false;
};

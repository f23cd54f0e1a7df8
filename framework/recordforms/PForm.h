#pragma once

#include "GenDbForm.h"

class QLabel;
class TDataSet;
class TFIBDataSet;

// The base of the settings windows: a record form over PrmFDS, a one-row buffer
// read from DUAL whose columns (CAST (0 AS INTEGER) AS VDECS ...) a derived window
// adds to the select statement. LoadParams fills the buffer from wherever the
// window keeps its parameters when the row arrives, without counting that as a
// change; SaveParams writes them back before the save, which OK confirms with
// "Να καταχωρηθούν οι μεταβολές;" and commits. Rows are never inserted or deleted.
class T_ParamForm : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit T_ParamForm(QWidget *parent = nullptr);
    ~T_ParamForm() override;

    // Fills PrmFDS (in edit) from the stored parameters; empty here.
    virtual void LoadParams();
    // Stores the parameters from PrmFDS (in edit); empty here. A DataSetError it
    // throws refuses the save with its message.
    virtual void SaveParams();

    // The record form's OK, then the window closes in browse state.
    void ParamOKClick();
    // Only Escape: the record form's Escape, then the window closes in browse state.
    bool FormKeyDown(QKeyEvent *event) override;

    // BeforeInsert and BeforeDelete of one-row buffers: refused silently.
    void PrmFDSBeforeInsert(TDataSet &dataSet);
    void PrmFDSBeforeDelete(TDataSet &dataSet);

    // True while LoadParams runs.
    bool Loading() const { return m_loading; }

    TFIBDataSet *PrmFDS;
    QLabel *Icon;

protected:
    void FormCreate() override;

private:
    void FormActionRecordChanged(TRecordState mode);
    void FormActionBeforePost(bool &result);

    bool m_loading = false;
};

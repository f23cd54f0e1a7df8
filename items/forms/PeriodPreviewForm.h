#pragma once

#include <core/forms/ModlFrm.h>

#include <QDate>

class QPushButton;
class TDBGrid;
class TFIBDataSet;

// A statement over one fiscal period of a type (1 month, 2 period) in a read-only
// grid, stepping to the previous or next period with "Προηγούμενη Εγγραφή" and
// "Επόμενη Εγγραφή" (Page Up and Page Down while the grid does not have the focus).
// Each activation reads the period again. A derived window gives the statement's
// select and columns and reads it in ReadPeriod.
class TPeriodPreviewForm : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TPeriodPreviewForm(QWidget *parent = nullptr);
    ~TPeriodPreviewForm() override;

    int FpType = 1;
    int FpNo = 1;

    // Reads the period FpNo and its statement.
    virtual void ReadPeriod() = 0;
    void PriorPeriod();
    void NextPeriod();
    int MaxFpNo() const { return m_maxFpNo; }
    QDate PeriodFirst() const { return m_first; }
    QDate PeriodLast() const { return m_last; }

    bool FormKeyDown(QKeyEvent *event) override;

    TFIBDataSet *StatementQry;
    TDBGrid *StatementGrid;
    QPushButton *PriorBtn;
    QPushButton *NextBtn;

protected:
    void FormActivate() override;
    // Finds period FpNo of FpType between yearFirst and yearLast (no dates when there
    // is none), the highest period number of the type, and sets the caption
    // "Καρτέλα από ... έως ...".
    void FindCurrentPeriod(const QDate &yearFirst, const QDate &yearLast);

private:
    void Step(int delta);

    int m_maxFpNo = 0;
    QDate m_first;
    QDate m_last;
};

#pragma once

#include <core/forms/ModlFrm.h>

#include <QDate>

class QPushButton;
class TDBGrid;
class TDataSet;
class TFIBDataSet;

// The statement of one account for one fiscal period, stepping to the previous or
// next period of its type, with drill-down to the documents. The caller sets the
// account, the period type and number and the credit-sign flag, then shows it.
class TFinAccPreviewForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TFinAccPreviewForm(QWidget *parent = nullptr);
    ~TFinAccPreviewForm() override;

    int AccId = 0;
    int FpType = 1;
    int FpNo = 1;
    int CreditSign = 0;

    // Reads the period FpNo and its statement (each activation does).
    void ReadPeriod();
    // "Προηγούμενη Εγγραφή" and "Επόμενη Εγγραφή".
    void PriorPeriod();
    void NextPeriod();
    int MaxFpNo() const { return m_maxFpNo; }
    QDate PeriodFirst() const { return m_first; }
    QDate PeriodLast() const { return m_last; }

    // Page Up and Page Down step while the grid does not have the focus.
    bool FormKeyDown(QKeyEvent *event) override;

    TFIBDataSet *StatementQry;
    TDBGrid *StatementGrid;
    QPushButton *PriorBtn;
    QPushButton *NextBtn;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void Step(int delta);

    int m_maxFpNo = 0;
    QDate m_yearFirst;
    QDate m_yearLast;
    QDate m_first;
    QDate m_last;
};

// Opens the document of the current row of an account statement modally in its
// window (by DK_TYPE) when that window is registered; false for a row without a
// document or of another document type.
bool OpenStatementDocument(TDataSet &statement);

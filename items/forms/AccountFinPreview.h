#pragma once

#include "PeriodPreviewForm.h"

#include <QDate>

class TDataSet;

// The statement of one account for one fiscal period, stepping to the previous or
// next period of its type, with drill-down to the documents. The caller sets the
// account, the period type and number and the credit-sign flag, then shows it.
class TFinAccPreviewForm final : public TPeriodPreviewForm
{
    Q_OBJECT
public:
    explicit TFinAccPreviewForm(QWidget *parent = nullptr);
    ~TFinAccPreviewForm() override;

    int AccId = 0;
    int CreditSign = 0;

    void ReadPeriod() override;

protected:
    void FormCreate() override;

private:
    QDate m_yearFirst;
    QDate m_yearLast;
};

// Opens the document of the current row of an account statement modally in its
// window (by DK_TYPE) when that window is registered; false for a row without a
// document or of another document type.
bool OpenStatementDocument(TDataSet &statement);

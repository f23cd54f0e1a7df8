#pragma once

#include <core/forms/ModlFrm.h>

class QLineEdit;
class QProgressBar;

// "Μεταφορά Κόστους Αποθήκης σε Αξία Απογραφής": closes the current fiscal year
// (TYearClose) into the year that follows it, after a question.
class TMoveStockCost final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TMoveStockCost(QWidget *parent = nullptr);
    ~TMoveStockCost() override;

    // The checks and question, then the three steps; the dialog closes in every outcome,
    // saying that the transfer finished or why it did not.
    void BtnOkClick();

    int CurrentYearId() const { return m_currentYearId; }
    int NextYearId() const { return m_nextYearId; }

    QLineEdit *EdCurrent;
    QLineEdit *EdNext;
    QProgressBar *Progress;

private:
    int m_currentYearId = 0;
    int m_nextYearId = 0;
};

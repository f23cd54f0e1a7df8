#pragma once

#include <core/forms/ModlFrm.h>

#include <QDate>
#include <QList>

class QComboBox;
class QLineEdit;
class QProgressBar;

// "Διαγραφή Χρήσης": deletes a chosen fiscal year with everything dated within it,
// after two questions. Opens on the current fiscal year.
class TFiscalYearDelete final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TFiscalYearDelete(QWidget *parent = nullptr);
    ~TFiscalYearDelete() override;

    // The two questions, then the deletion; the dialog closes in every outcome.
    void BtnOkClick();
    // FY_ID of the chosen year; 0 when there is none.
    int ChosenYearId() const;
    void ChooseYear(int yearId);

    QComboBox *CbCode;
    QComboBox *CbName;
    QLineEdit *EdDate1;
    QLineEdit *EdDate2;
    QProgressBar *Progress;

private:
    struct Year
    {
        int id;
        QString code;
        QString name;
        QDate date1;
        QDate date2;
    };
    void LoadYears();
    void ShowYear(int index);

    QList<Year> m_years;
};

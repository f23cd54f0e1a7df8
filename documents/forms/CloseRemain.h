#pragma once

#include <core/forms/ModlFrm.h>

#include <documents/model/YearClosing.h>

class QLineEdit;
class QProgressBar;
class TFormRegistry;

// The year-end closings: OK closes the current fiscal year into the next one
// (TYearClosing), after a question, in one transaction; a failure is rolled back
// and shown, and the window stays open.
class TCloseRemainForm : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TCloseRemainForm(QWidget *parent = nullptr);
    ~TCloseRemainForm() override;

    void BtnOkClick();

    int CurrentYearId() const { return m_currentYearId; }
    int NextYearId() const { return m_nextYearId; }

    QLineEdit *EdCurrentCode;
    QLineEdit *EdCurrentName;
    QLineEdit *EdNextCode;
    QLineEdit *EdNextName;
    QProgressBar *Progress;

protected:
    virtual TClosingResult RunClosing(TYearClosing &closing) = 0;

private:
    int m_currentYearId = 0;
    int m_nextYearId = 0;
};

// "Κλείσιμο Χρήσης / Μεταφορά Υπολοίπων Ειδών Αποθήκης": the stock totals, valued by COST_MODE.
class TCloseStockRemain final : public TCloseRemainForm
{
    Q_OBJECT
public:
    explicit TCloseStockRemain(QWidget *parent = nullptr);

protected:
    TClosingResult RunClosing(TYearClosing &closing) override;
};

// "Κλείσιμο Χρήσης / Μεταφορά Υπολοίπων Πελατών / Προμηθευτών": the totals of every account.
class TCloseCustomerRemain final : public TCloseRemainForm
{
    Q_OBJECT
public:
    explicit TCloseCustomerRemain(QWidget *parent = nullptr);

protected:
    TClosingResult RunClosing(TYearClosing &closing) override;
};

void RegisterCloseRemainForms(TFormRegistry &registry);

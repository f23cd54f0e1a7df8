#pragma once

#include <framework/recordforms/SideTableForm.h>

#include <QStringList>

class QAction;
class TFormRegistry;

// Opening balances of the accounts of one type for the current fiscal year: the
// ACCOUNTTOTAL rows of type 0 in its periods. A listed row's "Χρέωση" and
// "Πίστωση" replace its figures, a delete removes it; a new row (typed or read from
// a text file) names an account by its code, shows its present opening and adds
// its amounts to it in the year's opening period.
class TAccountInventoryForm : public TSideTableForm
{
    Q_OBJECT
public:
    TAccountInventoryForm(const QString &objectName, const QString &caption, int accType);
    ~TAccountInventoryForm() override;

    int AccountType() const { return m_accType; }
    int OpeningPeriod() const { return m_openingPeriod; }

    // "Εισαγωγή από αρχείο": the chosen file's lines are entered at once (one unit,
    // then the list is read again); the lines left out
    // (amounts that do not convert, codes that are no account of the type) are
    // offered as an error list at the end.
    void ImportFromFile();
    void ImportLines(const QStringList &lines);
    // The lines the last import left out.
    QStringList LeftOut() const { return m_leftOut; }

    QAction *ActImport;

private:
    void codeChanged();

    int m_accType;
    int m_openingPeriod = 0;
    QStringList m_leftOut;
};

class TCustomerInventoryForm final : public TAccountInventoryForm
{
    Q_OBJECT
public:
    TCustomerInventoryForm();
};

class TSupplierInventoryForm final : public TAccountInventoryForm
{
    Q_OBJECT
public:
    TSupplierInventoryForm();
};

class TExpenseInventoryForm final : public TAccountInventoryForm
{
    Q_OBJECT
public:
    TExpenseInventoryForm();
};

class TIncomeInventoryForm final : public TAccountInventoryForm
{
    Q_OBJECT
public:
    TIncomeInventoryForm();
};

void RegisterAccountInventoryForms(TFormRegistry &registry);

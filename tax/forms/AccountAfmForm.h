#pragma once

#include <tax/mydata/AccountRefresh.h>

#include <core/forms/BForm.h>

#include <memory>

class QLabel;
class QMenu;
class TDBGrid;
class TDataSource;
class TdxMemData;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// "Ανανέωση στοιχείων από ΑΦΜ": refreshes every listed account of AccountType from
// the tax registry (one run per window). "Διαγραφή" takes an account out of the
// list, never out of the database; failures go to the error list, printed
// through the print dialog.
class TAccountAFMForm : public T_BForm
{
    Q_OBJECT
public:
    TAccountAFMForm(int accountType, QWidget *parent = nullptr);
    ~TAccountAFMForm() override;

    // Asks, then runs the refresh and re-opens the list.
    void BtnOKClick();
    // "Σφάλματα": the error list through the print dialog.
    void BtnErrorClick();
    // "Διαγραφή": the selected account leaves the list.
    void N1Click();
    void RefreshAccounts();

    // The registry look-up of one account; tests replace it.
    TAfmLookupFunction Lookup;

    const int AccountType;
    QStringList ExcludedCodes{QStringLiteral("-1")};
    int Done = 0;
    int Listed = 0;

    TFIBDataSet *AccountFDS;
    TdxMemData *ErrorMDS;
    TDBGrid *AccountGrid;
    QLabel *DoneLbl;
    QLabel *TotalLbl;
    QPushButton *BtnError;
    QMenu *PopupMenu;
    QAction *N1;

protected:
    void FormCreate() override;

private:
    void OpenList();

    std::unique_ptr<fb::Transaction> m_transaction;
    TDataSource *m_source;
};

// "Αναζήτηση βασικών στοιχείων μητρώου πελατών": the customers (ACC_TYPE 2).
class TCustomerAfmForm final : public TAccountAFMForm
{
    Q_OBJECT
public:
    explicit TCustomerAfmForm(QWidget *parent = nullptr);
};

// "Αναζήτηση βασικών στοιχείων μητρώου προμηθευτών": the suppliers (ACC_TYPE 1).
class TSupplierAFMForm final : public TAccountAFMForm
{
    Q_OBJECT
public:
    explicit TSupplierAFMForm(QWidget *parent = nullptr);
};

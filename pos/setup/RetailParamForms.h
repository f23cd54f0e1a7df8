#pragma once

#include <framework/recordforms/PForm.h>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TDataSet;
class TDataSource;
class TFormLists;

// The base of the two retail parameter windows: integer parameters of APPINFO
// in a one-row buffer, pick lists whose empty value shows "-", and the customer
// of the buffer's ACC_ID chosen by its code (typed, or picked from the list of
// customers, which reads its rows as the list scrolls).
class TRetailParamBase : public T_ParamForm
{
    Q_OBJECT
public:
    ~TRetailParamBase() override;

    // The customer code typed: the customer of that code (ACC_TYPE 2), or none
    // (0) for an empty code; an unknown code is refused and the shown one comes back.
    void CustomerCodeEntered();
    // The list of customers; the chosen one becomes the buffer's ACC_ID.
    void CustomerListClick();
    // Shows the code and name of the buffer's customer ("-" for none).
    void ShowCustomer();

    QLineEdit *EdCustomer;
    QLabel *LblCustomer;
    QToolButton *BtnCustomer;

protected:
    // fields: the buffer's integer columns with their defaults ("PTR_ID 1", ...).
    TRetailParamBase(const QStringList &fields, QWidget *parent);

    void FormCreate() override;
    // A list whose first row is "-" with the key none; sql gives key, code text
    // and name (and a fourth column that orders them).
    TDataSource *DashList(const QString &name, int none, const QString &sql);
    // Code and name pickers over list, side by side, for field.
    QWidget *PickerRow(const QString &field, TDataSource *list);
    // The customer row (code edit, list button, name).
    QWidget *CustomerRow();
    // Sets an integer of the buffer as the user's change.
    void SetValue(const QString &field, int value);

private:
    void SetCustomer(int accountId);

    std::unique_ptr<TFormLists> m_lists;
};

// "Παράμετροι Εντατικής Λιανικής": the transaction type every new receipt starts
// with, the second type of receipts with service items, the customer of new
// receipts and the series whose pending documents the touch window shows
// (RETAIL_TRANSACTION, RETAIL_TRANSACTION2, RETAIL_CUSTOMER, RETAIL_DOCSERIES2).
class TRetailPrmForm final : public TRetailParamBase
{
    Q_OBJECT
public:
    explicit TRetailPrmForm(QWidget *parent = nullptr);

    void LoadParams() override;
    void SaveParams() override;
    // Ticking or clearing the box puts the buffer into edit; clearing sets DS2_ID to -1.
    void PendingBoxClick();

    QCheckBox *ChkPending;
};

// "Παράμετροι Πωλήσεων Λιανικής από ταμειακές μηχανές": the series and customer
// proposed for the sales read from cash registers (CR_DOCSERIES, CR_CUSTOMER).
class TCashRegisterPrmForm final : public TRetailParamBase
{
    Q_OBJECT
public:
    explicit TCashRegisterPrmForm(QWidget *parent = nullptr);

    void LoadParams() override;
    void SaveParams() override;
};

#pragma once

#include <core/forms/BForm.h>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TRemoteDbaseDM;
class TCustomerExport;

// "Ανανέωση Στοιχείων Πελάτη": the customers from the ERP connector through
// the party refresh, with the page "Επλογές", the counters and the run record
// in section "CUSTOMERS". The supplier windows derive from it.
class TRefreshCustomerForm : public T_BForm
{
    Q_OBJECT
public:
    explicit TRefreshCustomerForm(QWidget *parent = nullptr);
    ~TRefreshCustomerForm() override;

    // "Αποδοχή": the run the first time, closing afterwards.
    void BtnOKClick();
    bool Done() const { return m_done; }

    QTabWidget *Pages;
    QWidget *OptionsPage;
    QWidget *ErrorsPage;
    QComboBox *LookupCombo;
    QLabel *MaskLabel;
    QLineEdit *MaskEdit;
    QComboBox *FrontCombo;
    QCheckBox *NewCheck;
    QCheckBox *UpdateCheck;
    QCheckBox *ShortDescCheck;
    QCheckBox *DeleteHistoryCheck;
    // The file variant's "Αρχείο" row.
    QWidget *FileRow;
    QLineEdit *FileEdit;
    QPushButton *FileBtn;
    QLineEdit *ReceivedBox;
    QLineEdit *NewBox;
    QLineEdit *UpdatedBox;
    QLabel *ErrorsLabel;
    QLineEdit *ErrorsBox;

protected:
    // 2 customers, 1 suppliers.
    virtual int partyKind() const { return 2; }
    virtual QString section() const { return QStringLiteral("CUSTOMERS"); }
    // Calls the connector's import with the mask (or file) and the lookup index.
    virtual void import(TRemoteDbaseDM &erp, const QString &source, int keyField);
    // The connector that delivers the records.
    virtual TRemoteDbaseDM *source(TRemoteDbaseDM &erp) { return &erp; }
    virtual bool fromFile() const { return false; }
    void closeEvent(QCloseEvent *event) override;

private:
    void setBox(QLineEdit *box, int value);

    bool m_done = false;
    bool m_running = false;
};

// "Ανανέωση Προμηθευτών" from the ERP connector (section "SUPPLIERS").
class TRefreshSupplierForm : public TRefreshCustomerForm
{
    Q_OBJECT
public:
    explicit TRefreshSupplierForm(QWidget *parent = nullptr);

protected:
    int partyKind() const override { return 1; }
    QString section() const override { return QStringLiteral("SUPPLIERS"); }
    void import(TRemoteDbaseDM &erp, const QString &source, int keyField) override;
};

// "Ανανέωση Προμηθευτών" from a Smile supplier file (".avm") through the main
// window's Smile module.
class TRefreshSupplier2Form final : public TRefreshSupplierForm
{
    Q_OBJECT
public:
    explicit TRefreshSupplier2Form(QWidget *parent = nullptr);

    // The file dialog: (window, file shown) gives the chosen file, empty when cancelled.
    std::function<QString(QWidget *, const QString &)> ChooseFile;

protected:
    TRemoteDbaseDM *source(TRemoteDbaseDM &erp) override;
    bool fromFile() const override { return true; }
};

// "Εξαγωγή πελατών στο κεντρικό σύστημα": every customer sent to the connector.
class TCustomerToRDBForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TCustomerToRDBForm(QWidget *parent = nullptr);
    ~TCustomerToRDBForm() override;

    void BtnOKClick();

    QLabel *CountLabel;
    QProgressBar *Progress;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<TCustomerExport> m_export;
    bool m_running = false;
};

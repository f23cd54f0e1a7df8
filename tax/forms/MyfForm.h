#pragma once

#include <core/forms/BForm.h>

#include <QDate>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTabWidget;
class TDataSet;
class TDataSource;
class TDBGrid;
class TFIBDataSet;
class TMYFv6;
namespace fb {
class Transaction;
}

// "ΜΥΦ - Κατάσταση Πελατών Προμηθευτών και Συναλλαγών": the period's sales
// invoices per customer, purchase invoices per supplier, retail receipts per
// cash register and other expenses per day, in four grids; prints any of them
// and writes the statement file (OK), validated against the MYF schema.
class TMYFForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TMYFForm(QWidget *parent = nullptr);
    ~TMYFForm() override;

    // The chosen fiscal year's dates into the period.
    void ComboBox1Change();
    // "Προβολή": runs the ticked sections' queries for the period.
    void Button1Click();
    // "Εκτύπωση": the print dialog over the active tab's rows, when it has any.
    void Button2Click();
    // "Εξαίρεση Φ.Π.Α. 0%": points the revenue and cash-register grids at the other pair of queries.
    void CheckBox1Click();
    // Export: asks for the file, builds, validates (the result in a warning box) and writes it.
    void BtnOKClick();
    // Adds the ticked sections' rows, as the last "Προβολή" left them, to the statement.
    void FillStatement(TMYFv6 &statement);

    // The save dialog: the file to write, empty when cancelled. Tests replace it.
    std::function<QString(QWidget *parent)> ChooseFile;
    // The print dialog over a data set with a title. Tests replace it.
    std::function<void(TDataSet &data, const QString &title)> PrintDataSet;

    QComboBox *ComboBox1;
    QDateEdit *DateEdit1;
    QDateEdit *DateEdit2;
    QCheckBox *RevenuesCBox;
    QCheckBox *CashRegistersCBox;
    QCheckBox *ExpensesCBox;
    QCheckBox *OtherExpensesCBox;
    QCheckBox *CheckBox1;
    QPushButton *Button1;
    QPushButton *Button2;
    QTabWidget *PageControl1;
    TFIBDataSet *RevenuesQry;
    TFIBDataSet *RevenuesQry1;
    TFIBDataSet *CashRegisterQry;
    TFIBDataSet *CashRegisterQry1;
    TFIBDataSet *ExpensesQry;
    TFIBDataSet *OtherExpensesQry;
    TDataSource *RevenuesSource;
    TDataSource *CashRegisterSource;
    TDataSource *ExpensesSource;
    TDataSource *OtherExpensesSource;
    TDBGrid *RevenuesGrid;
    TDBGrid *CashRegisterGrid;
    TDBGrid *ExpensesGrid;
    TDBGrid *OtherExpensesGrid;

    // The settings as read when the window opened.
    QString ActorAfm;
    QString XsdFile;
    // The year and month of the last "Προβολή" (empty before it).
    QString Year;
    QString Month;

protected:
    void FormCreate() override;

private:
    TFIBDataSet *AddQuery(const QString &name, const QString &sql);

    std::unique_ptr<fb::Transaction> m_transaction;
};

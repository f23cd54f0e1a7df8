#pragma once

#include "ReceivedWindowParts.h"

#include <core/forms/BForm.h>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDataSource;
class TDBGrid;
class TdxMemData;

// "Αναζήτηση ηλεκτρονικών βιβλίων ΑΑΔΕ": reads back from the tax platform, from a
// mark on, one of five lists (the documents this business sent, the documents
// others sent about it, the cancellations, the expense and the income
// classifications), shows it and opens an entry read-only. Nothing is sent or stored.
class TMyData2Form final : public T_BForm
{
    Q_OBJECT
public:
    explicit TMyData2Form(QWidget *parent = nullptr);
    ~TMyData2Form() override;

    // A new list: empties the table, shows its columns, sets the start mark and the mode.
    void ComboBox1Change();
    // "Αναζήτηση": every page of the chosen list.
    void Button1Click();
    // The current row's entry, read-only.
    void DBGrid1DblClick();
    TBooksList List() const;

    // The windows it opens. Tests replace them.
    TReceivedWindowHooks Hooks;

    TInvoices Invoices;
    TCancels Cancels;
    TInvoiceExpensesClassifications ExpenseClassifications;
    TInvoiceIncomeClassifications IncomeClassifications;

    QComboBox *ComboBox1;
    QLineEdit *MarkEdit;
    QPushButton *Button1;
    TdxMemData *ReceiptMDS;
    TdxMemData *Details2MDS;
    TDataSource *ReceiptSource;
    TDataSource *Details2Source;
    TDBGrid *DBGrid1;

protected:
    void FormShow() override;

private:
    void ListDocuments(TMyDataSendForm &sendForm, bool others);
    void ListCancellations(TMyDataSendForm &sendForm);
    void ListExpenseClassifications(TMyDataSendForm &sendForm);
    void ListIncomeClassifications(TMyDataSendForm &sendForm);
    void ShowColumns();
    void EmptyTable();
    // Shows the send window when a page came back empty; true when the search goes on.
    bool PageArrived(TMyDataSendForm &sendForm, bool empty);
    void ShowClassificationDialog(bool income);
    void ShowCancellation();
};

#pragma once

#include "ReceivedWindowParts.h"

#include <core/forms/BForm.h>

class QDateEdit;
class QLineEdit;
class QPushButton;
class TDataSource;
class TDBGrid;
class TdxMemData;

// "Αποστολή χαρακτηρισμών εξόδων στην ΑΑΔΕ": the invoices other businesses
// transmitted about this one, from a mark on, with what was classified, rejected
// or cancelled and which purchase document each was matched with; a double-click
// opens the classification dialog on one of them.
class TMyDataExpensesForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TMyDataExpensesForm(QWidget *parent = nullptr);
    ~TMyDataExpensesForm() override;

    // "Αναζήτηση": fetches every page from the mark in the edit.
    void Button1Click();
    // The classification dialog on the current row, with the default classification rows.
    void DBGrid1DblClick();
    // The current row's invoice in the read-only invoice view.
    void ShowOriginalDocument();
    // The fetched record of a mark; nullptr when there is none.
    const TInvoice *FindInvoice(const QString &mark) const;

    // The windows it opens. Tests replace them.
    TReceivedWindowHooks Hooks;

    // Every invoice of the last search, in fetch order.
    TInvoices Invoices;

    QLineEdit *MarkEdit;
    QPushButton *Button1;
    TdxMemData *ReceiptMDS;
    TdxMemData *Details2MDS;
    TDataSource *ReceiptSource;
    TDataSource *Details2Source;
    TDBGrid *DBGrid1;

protected:
    void FormShow() override;
};

// "Αποστολή χαρακτηρισμών εσόδων στην ΑΑΔΕ": a period, a search button and an
// empty grid, none of them wired to an action; its menu item is hidden.
class TMyDataIncomesForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TMyDataIncomesForm(QWidget *parent = nullptr);
    ~TMyDataIncomesForm() override;

    QDateEdit *DateEdit1;
    QDateEdit *DateEdit2;
    QPushButton *Button1;
    TDBGrid *DBGrid1;
};

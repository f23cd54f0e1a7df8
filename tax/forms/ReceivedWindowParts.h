#pragma once

#include <tax/mydata/MyDataTypes.h>
#include <tax/mydata/ReceivedInvoices.h>

#include <functional>
#include <memory>

class QWidget;
class TDataSet;
class TDataSource;
class TDBGrid;
class TdxMemData;
class TMyDataDetailsForm;
class TMyDataExpensesDetailsForm;
class TMyDataSendForm;

// What the received-invoice windows (expense classification, books search) open
// and show; each runs modally unless a test replaces it.
struct TReceivedWindowHooks
{
    TReceivedWindowHooks();

    // The send window of one search or send.
    std::function<std::unique_ptr<TMyDataSendForm>(QWidget *parent)> CreateSendForm;
    // Shows the send window with its messages.
    std::function<void(TMyDataSendForm &form)> ShowSendForm;
    // Shows the classification dialog, ready.
    std::function<void(TMyDataExpensesDetailsForm &dialog)> ShowDetailsDialog;
    // Shows the invoice view, ready.
    std::function<void(TMyDataDetailsForm &view)> ShowInvoiceView;
};

// Declares and links the document table and the classification rows of a window.
void PrepareReceivedTables(TdxMemData &documents, TDataSource &documentSource, TdxMemData &rows,
                           TDataSource &rowSource, TReceivedTableKind kind);
// A field's text in a row the grid shows.
QString ReceivedCellText(TDataSet &table, int row, const char *field);
// Draws each row of the grid as styleOf says (strike-out, light red), then as usual.
void SetReceivedRowStyle(TDBGrid &grid, std::function<TReceivedRowStyle(int row)> styleOf);
// The invoice of that mark in the read-only invoice view; nothing when none was fetched.
void ShowReceivedInvoice(const TInvoices &invoices, const QString &mark, QWidget *parent,
                         const TReceivedWindowHooks &hooks);

/*
 * Holds what the received-invoice windows share: default hooks that open the follow-up windows
 * modally, the set-up of the two linked tables, the row styling of the grid and the look-up of a
 * fetched invoice by its mark. Each window passes in its own tables, grid and hooks, so no state
 * is kept here.
 */
#include "ReceivedWindowParts.h"

#include "MyDataDetailsFrm.h"
#include "MyDataExpensesDetailsForm.h"
#include "MyDataSendFrm.h"

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/StyledCellDelegate.h>

TReceivedWindowHooks::TReceivedWindowHooks()
    : CreateSendForm([](QWidget *parent) { return std::make_unique<TMyDataSendForm>(parent); })
    , ShowSendForm([](TMyDataSendForm &form) { form.exec(); })
    , ShowDetailsDialog([](TMyDataExpensesDetailsForm &dialog) { dialog.exec(); })
    , ShowInvoiceView([](TMyDataDetailsForm &view) { view.exec(); })
{
}

void PrepareReceivedTables(TdxMemData &documents, TDataSource &documentSource, TdxMemData &rows,
                           TDataSource &rowSource, TReceivedTableKind kind)
{
    documents.setObjectName(QStringLiteral("ReceiptMDS"));
    AddReceivedDocumentFields(documents, kind);
    documentSource.SetDataSet(&documents);
    rows.setObjectName(QStringLiteral("Details2MDS"));
    AddClassificationRowFields(rows);
    rowSource.SetDataSet(&rows);
}

QString ReceivedCellText(TDataSet &table, int row, const char *field)
{
    return table.ValueAt(row, table.FieldByName(QLatin1String(field))).toString();
}

void SetReceivedRowStyle(TDBGrid &grid, std::function<TReceivedRowStyle(int row)> styleOf)
{
    // A view does not own its delegate, so the grid is given as parent to free it. The delegate in
    // place is handed over too; calling this twice would therefore wrap one style in the other.
    grid.setItemDelegate(new TStyledCellDelegate(
        grid.itemDelegate(),
        [styleOf = std::move(styleOf)](QStyleOptionViewItem &option, const QModelIndex &index) {
            // Runs for each cell being drawn, with the row as the grid shows it, so styleOf should
            // be quick.
            const TReceivedRowStyle style = styleOf(index.row());
            option.font.setStrikeOut(style.StrikeOut);
            if (style.LightRed)
                SetCellTextColor(option, QColor(255, 79, 79));
        },
        &grid));
}

void ShowReceivedInvoice(const TInvoices &invoices, const QString &mark, QWidget *parent,
                         const TReceivedWindowHooks &hooks)
{
    if (mark.isEmpty())
        return;
    // The first invoice with the mark wins. The view is a local object, so a replaced hook must be
    // done with it before it returns.
    for (const TInvoice &invoice : invoices) {
        if (invoice.mark == mark) {
            TMyDataDetailsForm view(parent);
            view.ShowInvoice(invoice, invoice.sourceXml);
            hooks.ShowInvoiceView(view);
            return;
        }
    }
}

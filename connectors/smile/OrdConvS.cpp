/*
 * Lets the user switch the orders of a run on or off and look at their lines. The orders are
 * copied into the in-memory table OrderMDS for the grid, while the caller's list stays the result:
 * SetCurrentValid writes each switch to both, and the two are matched by order id. A left click
 * collects the rows of the current order and hands them to a form of their own through ShowOrder.
 */
#include "OrdConvS.h"
#include "OrdConvL.h"

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

// Both lists are held by reference and must outlive the form; the switches take effect in the
// caller's orders at once, without waiting for the form to be accepted. PopupMenu is declared
// before the two actions in the class and must stay so, since members are initialized in that
// order and the actions are created from the menu.
TOrderConvOrderListForm::TOrderConvOrderListForm(QList<TSmileCustomerOrder> &orders,
                                                 const QList<TSmileOrderItemRow> &items, QWidget *parent)
    : T_ModalForm(parent)
    , OrderMDS(new TdxMemData(this))
    , PopupMenu(new QMenu(this))
    , MenuActivate(PopupMenu->addAction(tr("Ενεργοποίηση")))
    , MenuDeactivate(PopupMenu->addAction(tr("Απενεργοποίηση")))
    , m_orders(orders)
    , m_items(items)
    , m_source(new TDataSource(this))
{
    setObjectName(QStringLiteral("OrderConvOrderListForm"));
    setWindowTitle(tr("Επιλογή Εγγραφών"));
    OrderMDS->setObjectName(QStringLiteral("OrderMDS"));
    const auto add = [this](const char *name, TFieldType type, int size, const QString &label, bool visible) {
        TField &field = OrderMDS->AddField(QString::fromLatin1(name), type, size);
        field.SetDisplayLabel(label);
        field.SetVisible(visible);
        return &field;
    };
    add("OrdDate", ftDate, 0, tr("Ημερ/νία"), true);
    add("cCode", ftString, 15, tr("Πελάτης"), true);
    add("cName", ftString, 29, tr("Επωνυμία πελάτη"), true);
    add("OrdCode", ftString, 15, tr("Παραγγελία"), true);
    // The hidden OrdId ties a table row to its order in m_orders and to its rows in m_items.
    add("OrdId", ftInteger, 0, QString(), false);
    add("Status", ftString, 1, tr("K"), true);
    add("StatusDesc", ftString, 19, tr("Κατάσταση"), true);
    add("Quant", ftFloat, 0, tr("Συν.Ποσότ."), false)->SetDisplayFormat(QStringLiteral("0.0"));
    add("Lines", ftInteger, 0, tr("Αρ.Ειδών"), true);
    add("Valid", ftBoolean, 0, QString(), false);
    add("SortRec", ftString, 39, QString(), false);
    // Orders are switched off, never removed.
    OrderMDS->BeforeDelete = [](TDataSet &) { Abort(); };
    OrderMDS->SetSortedField(QStringLiteral("SortRec"));
    OrderMDS->Open();
    // The position in this list is the status number: "1", "2" and "5" have a text. An empty or
    // non-numeric status becomes 0 and gives an empty text, and a number past the end does too,
    // because value() returns an empty string there.
    const QStringList statusTexts{QString(), tr("Εκτελεσμένη"), tr("Ανεκτέλεστη"), QString(), QString(),
                                  tr("Μερ. εκτέλεση")};
    for (const TSmileCustomerOrder &order : std::as_const(m_orders)) {
        OrderMDS->Append();
        OrderMDS->FieldByName(QStringLiteral("OrdDate")).SetAsDateTime(order.ordDate.startOfDay());
        OrderMDS->FieldByName(QStringLiteral("cCode")).SetAsString(order.cCode);
        OrderMDS->FieldByName(QStringLiteral("cName")).SetAsString(order.cName);
        OrderMDS->FieldByName(QStringLiteral("OrdCode")).SetAsString(order.ordCode);
        OrderMDS->FieldByName(QStringLiteral("OrdId")).SetAsInteger(order.ordId);
        OrderMDS->FieldByName(QStringLiteral("Status")).SetAsString(order.status);
        OrderMDS->FieldByName(QStringLiteral("StatusDesc")).SetAsString(statusTexts.value(order.status.toInt()));
        OrderMDS->FieldByName(QStringLiteral("Quant")).SetAsFloat(order.quant);
        OrderMDS->FieldByName(QStringLiteral("Lines")).SetAsInteger(order.lines);
        OrderMDS->FieldByName(QStringLiteral("Valid")).SetAsBoolean(order.valid);
        OrderMDS->FieldByName(QStringLiteral("SortRec")).SetAsString(order.sortRec);
        OrderMDS->Post();
    }
    OrderMDS->First();
    m_source->SetDataSet(OrderMDS);

    OrderGrid = new TDBGrid(PanClient);
    OrderGrid->setObjectName(QStringLiteral("OrderGrid"));
    OrderGrid->SetDataSource(m_source);
    OrderGrid->SetReadOnly(true);
    OrderGrid->SetRowSelect(true);
    OrderGrid->SetColumns({{QStringLiteral("OrdDate"), QString(), 90, true},
                           {QStringLiteral("cCode"), QString(), 90, true},
                           {QStringLiteral("cName"), QString(), 200, true},
                           {QStringLiteral("OrdCode"), QString(), 100, true},
                           {QStringLiteral("Status"), QString(), 30, true},
                           {QStringLiteral("StatusDesc"), QString(), 120, true},
                           {QStringLiteral("Lines"), QString(), 80, true}});
    OrderGrid->setCursor(Qt::PointingHandCursor);
    OrderGrid->setMinimumSize(620, 260);
    OrderGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *style = new TSmileCellStyle(OrderGrid);
    // Valid is not among the grid's columns, so striking the row is how a switched-off order
    // shows. The value is read for the row being painted, not for the current record.
    style->Struck = [this](const QModelIndex &index) {
        TField *valid = OrderMDS->FindField(QStringLiteral("Valid"));
        return valid && !OrderMDS->ValueAt(index.row(), *valid).toBool();
    };
    OrderGrid->setItemDelegate(style);
    auto *hint = new QLabel(tr("Μεταβολή Επιλογής με το δεξιό πλήκτρο του Mouse. Προβολή με το αριστερό πλήκτρο   "),
                            PanClient);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(OrderGrid, 1);
    layout->addWidget(hint);

    // The default blocks until the form is closed. A replacement must also be done with the form
    // when it returns, because GridClick creates it as a local.
    ShowOrder = [](TOrderConvOrderForm &form) { form.exec(); };
    connect(MenuActivate, &QAction::triggered, this, [this] { SetCurrentValid(true); });
    connect(MenuDeactivate, &QAction::triggered, this, [this] { SetCurrentValid(false); });
    // For a scroll area Qt gives this position in viewport coordinates, hence the mapping through
    // the viewport. It only places the menu; the actions work on the table's current record.
    connect(OrderGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(OrderGrid->viewport()->mapToGlobal(at)); });
    connect(OrderGrid, &QAbstractItemView::clicked, this, [this] { GridClick(); });
    resize(760, 460);
}

// Sets the flag in the table for the display and in the caller's list for the run; leaving out
// either would make the two disagree. With no orders there is no current record, and nothing
// happens.
void TOrderConvOrderListForm::SetCurrentValid(bool valid)
{
    if (OrderMDS->IsEmpty())
        return;
    const int ordId = OrderMDS->FieldByName(QStringLiteral("OrdId")).AsInteger();
    OrderMDS->Edit();
    OrderMDS->FieldByName(QStringLiteral("Valid")).SetAsBoolean(valid);
    OrderMDS->Post();
    // The search goes by id because the table is sorted by SortRec and its row numbers need not
    // match the list. Should an id occur more than once, all its orders are switched.
    for (TSmileCustomerOrder &order : m_orders)
        if (order.ordId == ordId)
            order.valid = valid;
    // The strike covers the whole row while the changed field has no column, so the entire view is
    // repainted.
    OrderGrid->viewport()->update();
}

// Gathers the rows by order id in the order in which the run holds them. An order without rows
// opens an empty form.
void TOrderConvOrderListForm::GridClick()
{
    if (OrderMDS->IsEmpty())
        return;
    const int ordId = OrderMDS->FieldByName(QStringLiteral("OrdId")).AsInteger();
    QList<TSmileOrderItemRow> lines;
    for (const TSmileOrderItemRow &row : m_items)
        if (row.ordId == ordId)
            lines << row;
    TOrderConvOrderForm form(lines, this);
    ShowOrder(form);
}

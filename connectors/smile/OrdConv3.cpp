/*
 * Shows the item rows of an order run in a read-only grid and prints two listings of them. The
 * constructor copies the rows into the in-memory table OrderTrnMDS and puts the grid on it through
 * m_source; a cell style asks the table for values while painting. One listing prints that table
 * as it stands, the other goes back to the rows passed in and builds a short-lived table of what
 * is left over. Both go out through Print.
 */
#include "OrdConv3.h"

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace OrdConv3Fields {

// Returns the new field so that a caller can chain a display format or the currency flag onto it.
// The grid's table and the table of PrintAvailableClick are both built with it.
TField &AddListed(TdxMemData &table, const char *name, TFieldType type, int size, const QString &label,
                  bool visible = true)
{
    TField &field = table.AddField(QString::fromLatin1(name), type, size);
    field.SetDisplayLabel(label);
    field.SetVisible(visible);
    return field;
}

} // namespace OrdConv3Fields

using OrdConv3Fields::AddListed;

// m_items is a reference to the caller's list, not a copy, so the list must outlive the form:
// PrintAvailableClick reads it again on each click. Rows changed there later would show in that
// listing but not in the grid, which works on the copy made here.
TOrderConv3::TOrderConv3(const QList<TSmileOrderItemRow> &items, QWidget *parent)
    : T_ModalForm(parent)
    , OrderTrnMDS(new TdxMemData(this))
    , m_items(items)
    , m_source(new TDataSource(this))
{
    setObjectName(QStringLiteral("OrderConv3"));
    setWindowTitle(tr("Ανάλυση ΕΙδών"));
    TdxMemData &table = *OrderTrnMDS;
    table.setObjectName(QStringLiteral("OrderTrnMDS"));
    AddListed(table, "sCode", ftString, 15, tr("Φορ.Κωδικός"));
    AddListed(table, "sRelCode", ftString, 15, tr("Κωδ.Συσχ/σης"));
    AddListed(table, "sDesc", ftString, 39, tr("Περιγραφή"));
    AddListed(table, "Unit", ftString, 3, tr("Μ/Μ"));
    AddListed(table, "oQuant", ftFloat, 0, tr("Συγκ.Παρ"));
    AddListed(table, "oQuant2", ftFloat, 0, tr("Συγκ.Παρ.(2)"));
    AddListed(table, "Remain", ftFloat, 0, tr("Υπόλοιπο"));
    AddListed(table, "Quant", ftFloat, 0, tr("Παρ.Μελών"));
    AddListed(table, "TQuant", ftFloat, 0, tr("Παρ.Ομάδος")).SetDisplayFormat(QStringLiteral("#"));
    AddListed(table, "LQuant", ftFloat, 0, tr("Δεσμ/μένα"));
    AddListed(table, "TLQuant", ftFloat, 0, tr("Δεσ/να Ομάδος")).SetDisplayFormat(QStringLiteral("#"));
    AddListed(table, "sSupplier", ftString, 15, tr("Προμ/τής"));
    AddListed(table, "Cost", ftFloat, 0, tr("Κόστος")).SetCurrency(true);
    AddListed(table, "Parent", ftBoolean, 0, tr("Parent"));
    AddListed(table, "Sector", ftSmallint, 0, tr("Sector"));
    AddListed(table, "Rayon", ftString, 3, tr("Rayon"));
    AddListed(table, "LotSize", ftFloat, 0, QString(), false);
    AddListed(table, "sFileId", ftInteger, 0, QString(), false);
    table.Open();
    for (const TSmileOrderItemRow &row : items) {
        table.Append();
        table.FieldByName(QStringLiteral("sCode")).SetAsString(row.sCode);
        table.FieldByName(QStringLiteral("sRelCode")).SetAsString(row.sRelCode);
        table.FieldByName(QStringLiteral("sDesc")).SetAsString(row.sDesc);
        table.FieldByName(QStringLiteral("Unit")).SetAsString(row.unit);
        table.FieldByName(QStringLiteral("oQuant")).SetAsFloat(row.oQuant);
        table.FieldByName(QStringLiteral("oQuant2")).SetAsFloat(row.oQuant2);
        table.FieldByName(QStringLiteral("Remain")).SetAsFloat(row.remain);
        table.FieldByName(QStringLiteral("Quant")).SetAsFloat(row.quant);
        table.FieldByName(QStringLiteral("TQuant")).SetAsFloat(row.tQuant);
        table.FieldByName(QStringLiteral("LQuant")).SetAsFloat(row.lQuant);
        table.FieldByName(QStringLiteral("TLQuant")).SetAsFloat(row.tlQuant);
        table.FieldByName(QStringLiteral("sSupplier")).SetAsString(row.supplier);
        table.FieldByName(QStringLiteral("Cost")).SetAsFloat(row.cost);
        table.FieldByName(QStringLiteral("Parent")).SetAsBoolean(row.parent);
        table.FieldByName(QStringLiteral("Sector")).SetAsInteger(row.sector);
        table.FieldByName(QStringLiteral("Rayon")).SetAsString(row.rayon);
        table.FieldByName(QStringLiteral("LotSize")).SetAsFloat(row.lotSize);
        table.FieldByName(QStringLiteral("sFileId")).SetAsInteger(row.sFileId);
        table.Post();
    }
    table.First();
    // The source gets the table only when it is filled and stands on its first row, so nothing
    // attached to it has to follow the appends.
    m_source->SetDataSet(OrderTrnMDS);

    ItemGrid = new TDBGrid(PanClient);
    ItemGrid->setObjectName(QStringLiteral("ItemGrid"));
    ItemGrid->SetDataSource(m_source);
    ItemGrid->SetReadOnly(true);
    ItemGrid->setMinimumSize(760, 300);
    auto *style = new TSmileCellStyle(ItemGrid);
    // Columns are told apart by field name, not by position, so fields can be added or reordered
    // above without moving the styling. A column with no field behind it matches no name.
    const auto columnIs = [this](const QModelIndex &index, std::initializer_list<const char16_t *> names) {
        const TField *field = ItemGrid->Model().FieldAt(index.column());
        if (!field)
            return false;
        for (const char16_t *name : names)
            if (field->FieldName() == QStringView(name))
                return true;
        return false;
    };
    // The style keeps these lambdas after the constructor has returned, so they hold columnIs by
    // value; a reference to the local would dangle.
    style->Bold = [columnIs](const QModelIndex &index) { return columnIs(index, {u"oQuant"}); };
    // Items whose stock is not weighed against the order.
    style->Struck = [this, columnIs](const QModelIndex &index) {
        // The unit comes from the row being painted, not from the current record. With unit "02"
        // these four columns are struck and oQuant stays unstruck; with another unit none is.
        return columnIs(index, {u"Remain", u"LQuant", u"TQuant", u"TLQuant"})
               && OrderTrnMDS->ValueAt(index.row(), OrderTrnMDS->FieldByName(QStringLiteral("Unit"))).toString()
                      == u"02";
    };
    ItemGrid->setItemDelegate(style);

    auto *menuBar = new QMenuBar(PanClient);
    QMenu *prints = menuBar->addMenu(tr("Εκτυπώσεις"));
    connect(prints->addAction(tr("Ανάλυση Συγκεντρωτικής Παραγγελίας")), &QAction::triggered, this,
            [this] { PrintAnalysisClick(); });
    connect(prints->addAction(tr("Εκτύπωση διαθεσίμων")), &QAction::triggered, this,
            [this] { PrintAvailableClick(); });
    auto *layout = new QVBoxLayout(PanClient);
    layout->setMenuBar(menuBar);
    layout->addWidget(ItemGrid);
    // Only a default: both print methods call through this member, so a caller can put its own
    // printer here.
    Print = [this](TDataSet *data, const QString &title) { PrintSmileListing(this, data, title); };
    resize(900, 480);
}

void TOrderConv3::PrintAnalysisClick()
{
    // The grid's own table is printed, so its current record moves to the first row as well.
    OrderTrnMDS->First();
    Print(OrderTrnMDS, tr("Ανάλυση συγκεντρωτικής παραγγελίας "));
}

void TOrderConv3::PrintAvailableClick()
{
    // This table is gone when the method returns, so Print must have finished with the pointer by
    // then; a replacement that prints later needs its own copy.
    TdxMemData available;
    AddListed(available, "sCode", ftString, 15, tr("Φορ.Κωδικός"));
    AddListed(available, "sRelCode", ftString, 15, tr("Κωδ.Συσχ/σης"));
    AddListed(available, "sDesc", ftString, 39, tr("Περιγραφή"));
    AddListed(available, "Sector", ftSmallint, 0, tr("Sector"));
    AddListed(available, "Rayon", ftString, 3, tr("Rayon"));
    AddListed(available, "Unit", ftString, 3, tr("Μ/Μ"));
    AddListed(available, "LotSize", ftFloat, 0, tr("LotSize"));
    AddListed(available, "oQuant", ftFloat, 0, tr("Ποσότητα"));
    AddListed(available, "oQuant2", ftFloat, 0, tr("Ποσότητα-2")).SetDisplayFormat(QStringLiteral("#.00"));
    available.Open();
    for (const TSmileOrderItemRow &row : m_items) {
        // A quant of 120 with an oQuant of 100 leaves 20; with a lotSize of 8 the second quantity
        // is 20 / 8 = 2.5. When oQuant is the larger one, the result is negative and is listed so.
        const double left = row.quant - row.oQuant;
        available.Append();
        available.FieldByName(QStringLiteral("sCode")).SetAsString(row.sCode);
        available.FieldByName(QStringLiteral("sRelCode")).SetAsString(row.sRelCode);
        available.FieldByName(QStringLiteral("sDesc")).SetAsString(row.sDesc);
        available.FieldByName(QStringLiteral("Sector")).SetAsInteger(row.sector);
        available.FieldByName(QStringLiteral("Rayon")).SetAsString(row.rayon);
        available.FieldByName(QStringLiteral("Unit")).SetAsString(row.unit);
        available.FieldByName(QStringLiteral("LotSize")).SetAsFloat(row.lotSize);
        available.FieldByName(QStringLiteral("oQuant")).SetAsFloat(left);
        // Without a lot size the second quantity is not assigned, which avoids a division by zero.
        if (row.lotSize != 0)
            available.FieldByName(QStringLiteral("oQuant2")).SetAsFloat(left / row.lotSize);
        available.Post();
    }
    available.First();
    Print(&available, tr("Ανάλυση διαθεσίμων"));
}

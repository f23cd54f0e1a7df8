/*
 * Shows the lines of one order in a read-only grid and prints them. The constructor copies the
 * rows it is given into the in-memory table LinesMDS, which then feeds both the grid, through
 * m_source, and the listing. Nothing is written back to the rows.
 */
#include "OrdConvL.h"

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

// The lines are copied here and the list is not kept, so the caller may pass a temporary list that
// ends before the form does.
TOrderConvOrderForm::TOrderConvOrderForm(const QList<TSmileOrderItemRow> &lines, QWidget *parent)
    : T_ModalForm(parent)
    , LinesMDS(new TdxMemData(this))
    , m_source(new TDataSource(this))
{
    setObjectName(QStringLiteral("OrderConvOrderForm"));
    setWindowTitle(tr("Προβολή Παραγγελίας"));
    LinesMDS->setObjectName(QStringLiteral("LinesMDS"));
    const auto add = [this](const char *name, TFieldType type, int size, const QString &label, bool visible) {
        TField &field = LinesMDS->AddField(QString::fromLatin1(name), type, size);
        field.SetDisplayLabel(label);
        field.SetVisible(visible);
    };
    add("sFileId", ftInteger, 0, QString(), false);
    add("sSupplier", ftString, 15, tr("Προμ/τής"), true);
    add("sCode", ftString, 15, tr("Φορ.Κωδικός"), true);
    add("sRelCode", ftString, 15, tr("Κωδ.Συσχ/σης"), true);
    add("sDesc", ftString, 39, tr("Περιγραφή"), true);
    add("Unit", ftString, 3, tr("Μ/Μ"), true);
    add("Quant", ftFloat, 0, tr("Ποσότητα"), true);
    add("Parent", ftBoolean, 0, tr("Parent"), true);
    add("Sector", ftSmallint, 0, tr("Sector"), true);
    add("Rayon", ftString, 3, tr("Rayon"), true);
    // Sortrec is only carried along as a hidden field: no sorted field is set on this table, and
    // the rows are appended in the order of the list.
    add("Sortrec", ftString, 39, QString(), false);
    LinesMDS->Open();
    for (const TSmileOrderItemRow &line : lines) {
        LinesMDS->Append();
        LinesMDS->FieldByName(QStringLiteral("sFileId")).SetAsInteger(line.sFileId);
        LinesMDS->FieldByName(QStringLiteral("sSupplier")).SetAsString(line.supplier);
        LinesMDS->FieldByName(QStringLiteral("sCode")).SetAsString(line.sCode);
        LinesMDS->FieldByName(QStringLiteral("sRelCode")).SetAsString(line.sRelCode);
        LinesMDS->FieldByName(QStringLiteral("sDesc")).SetAsString(line.sDesc);
        LinesMDS->FieldByName(QStringLiteral("Unit")).SetAsString(line.unit);
        LinesMDS->FieldByName(QStringLiteral("Quant")).SetAsFloat(line.quant);
        LinesMDS->FieldByName(QStringLiteral("Parent")).SetAsBoolean(line.parent);
        LinesMDS->FieldByName(QStringLiteral("Sector")).SetAsInteger(line.sector);
        LinesMDS->FieldByName(QStringLiteral("Rayon")).SetAsString(line.rayon);
        LinesMDS->FieldByName(QStringLiteral("Sortrec")).SetAsString(line.sortRec);
        LinesMDS->Post();
    }
    LinesMDS->First();
    // Attached last, when the rows are in and the first one is current, so the grid starts on a
    // complete table.
    m_source->SetDataSet(LinesMDS);

    LinesGrid = new TDBGrid(PanClient);
    LinesGrid->setObjectName(QStringLiteral("LinesGrid"));
    LinesGrid->SetDataSource(m_source);
    LinesGrid->SetReadOnly(true);
    LinesGrid->SetRowSelect(true);
    LinesGrid->setMinimumSize(640, 260);
    auto *menuBar = new QMenuBar(PanClient);
    QMenu *prints = menuBar->addMenu(tr("Εκτυπώσεις"));
    connect(prints->addAction(tr("Ανάλυση Παραγγελίας")), &QAction::triggered, this, [this] { PrintOrderClick(); });
    auto *layout = new QVBoxLayout(PanClient);
    layout->setMenuBar(menuBar);
    layout->addWidget(LinesGrid);
    // A default that can be replaced from outside; PrintOrderClick prints through this member and
    // not through PrintSmileListing directly.
    Print = [this](TDataSet *data, const QString &title) { PrintSmileListing(this, data, title); };
    resize(760, 420);
}

void TOrderConvOrderForm::PrintOrderClick()
{
    // The listing and the grid share this table, so printing also moves the grid's current record
    // to the first line.
    LinesMDS->First();
    Print(LinesMDS, tr("Ανάλυση παραγγελίας "));
}

/*
 * Shows the status of the devices in a read-only grid over an in-memory table, and closes by
 * itself when a timer runs out. The constructor defines the columns and links table, source and
 * grid; the rows arrive only when the form is shown. They are those handed over by SetRows, which
 * must therefore be called before the show, or else the registry's own.
 */
#include "TerminalDeviceListForm.h"

#include "T_TerminalDeviceDM.h"
#include "T_TerminalsDM.h"

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ModalResult.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

T_TerminalDeviceListForm::T_TerminalDeviceListForm(QWidget *parent)
    : T_ModalForm(parent)
    , Table(new TdxMemData(this))
    , Source(new TDataSource(this))
    , Grid(new TDBGrid(PanClient))
    , CloseTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("T_TerminalDeviceListForm"));
    setWindowTitle(tr("Συνδεμένα Ταμειακά / Τερματικά Συστήματα"));
    Table->setObjectName(QStringLiteral("Table"));
    // Returns the new field so that a caller can set more on it, as the date column does with its
    // alignment.
    const auto addField = [this](const QString &name, int size, const QString &title) -> TField & {
        TField &field = Table->AddField(name, ftString, size);
        field.SetDisplayLabel(title);
        return field;
    };
    // Wide enough for a whole description (TR_DESC) and the longest status text.
    addField(QStringLiteral("POSDESC"), 29, tr("Σύστημα "));
    addField(QStringLiteral("POSTDESC"), 29, tr("Τύπος"));
    addField(QStringLiteral("POSSTATE"), 30, tr("Κατάσταση"));
    addField(QStringLiteral("POSFISCALNO"), 19, tr("Αρ.Μητρώου"));
    addField(QStringLiteral("POSDATE"), 19, tr("Ημερομηνία")).SetAlignment(Qt::AlignRight);
    addField(QStringLiteral("POSVERSION"), 20, tr("Έκδοση"));
    Source->SetDataSet(Table);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetDataSource(Source);
    Grid->SetReadOnly(true);
    Grid->SetRowSelect(true);
    // White titles, on a dark ground so that they can be read.
    Grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { color: white; background-color: #000080; }"));
    auto *client = new QVBoxLayout(PanClient);
    client->addWidget(Grid, 1);
    BtnCancel->hide();
    BtnCancel->setEnabled(false);
    resize(980, 300);

    CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
    CloseTimer->setSingleShot(true);
    // Running out ends the dialog with the OK result.
    connect(CloseTimer, &QTimer::timeout, this, [this] { done(mrOk); });
}

// The flag, not the number of rows, tells that a list was given: an empty list set here stays
// empty and is not replaced by the registry's.
void T_TerminalDeviceListForm::SetRows(std::vector<TDeviceListRow> rows)
{
    m_rows = std::move(rows);
    m_rowsSet = true;
}

// One value shared by all lists of the program, in milliseconds. It is handed out by reference so
// that it can be changed, and is read at each show.
int &T_TerminalDeviceListForm::CloseInterval()
{
    static int interval = 10000;
    return interval;
}

void T_TerminalDeviceListForm::FormShow()
{
    T_ModalForm::FormShow();
    // The registry's rows are kept through SetRows, so a second show of the same form repeats them
    // and does not ask again. Without a registry the list is empty.
    if (!m_rowsSet && TerminalDevicesDM)
        SetRows(TerminalDevicesDM->StatusRows());
    if (!Table->Active())
        Table->Open();
    // The grid is detached while the rows are exchanged; EnableControls below must follow, or it
    // would not show them.
    Table->DisableControls();
    // A form shown before still holds its earlier rows.
    while (!Table->IsEmpty())
        Table->Delete();
    for (const TDeviceListRow &row : m_rows) {
        Table->Append();
        Table->FieldByName(QStringLiteral("POSDESC")).SetAsString(row.Description);
        Table->FieldByName(QStringLiteral("POSTDESC")).SetAsString(row.ModelText);
        Table->FieldByName(QStringLiteral("POSSTATE")).SetAsString(row.State);
        Table->FieldByName(QStringLiteral("POSFISCALNO")).SetAsString(row.FiscalNumber);
        Table->FieldByName(QStringLiteral("POSDATE")).SetAsString(row.Date);
        Table->FieldByName(QStringLiteral("POSVERSION")).SetAsString(row.Version);
        Table->Post();
    }
    Table->First();
    Table->EnableControls();
    // Starting a timer that is still running begins the interval anew, so a repeated show gets its
    // full time.
    CloseTimer->start(CloseInterval());
}

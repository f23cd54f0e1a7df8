/*
 * Shows the port rows of the owning printer form in a two-column grid; the grid works on the
 * owner's data source, so this form opens and saves no rows itself.
 */
#include "PrinterPorts.h"

#include "PrinterForm.h"

#include <core/datacontrols/dbgrid.h>

#include <QPushButton>
#include <QVBoxLayout>

T_PrinterPorts::T_PrinterPorts(T_PrinterForm *owner)
    : T_ModalForm(owner)
    , DBGrid1(new TDBGrid(PanClient))
{
    setObjectName(QStringLiteral("PrinterPorts"));
    setWindowTitle(tr("Κανάλι / Τερματικό"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(owner->PPortsSource);
    DBGrid1->SetColumns({{QStringLiteral("PP_PCNAME"), tr("Τερματικό"), 140, true},
                         {QStringLiteral("PP_PATH"), tr("Κανάλι Εκτύπωσης"), 260, true}});
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(DBGrid1);
    // Changes are written at once, leaving Cancel nothing to take back.
    BtnCancel->setEnabled(false);
}

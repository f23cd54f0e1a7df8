/*
 * Sends the items chosen by an editable condition to the ERP, using the shared window with its
 * file row and two lower counter rows hidden. run() asks for a live connector, lets TKefItemExport
 * do the work and report through Progress, and then shows the error text or, with no errors
 * counted, closes the window. Closing releases the connector through the shared holder.
 */
#include "RefreshItem3Frm.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/files/KefItemExport.h>

#include <core/data/DataMod.h>
#include <core/ui/Dlgs.h>
#include <framework/output/ReportListForm.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

TRefreshItem3Form::TRefreshItem3Form(QWidget *parent)
    : TRefreshItemsWindow(parent), CriteriaEdit(new QPlainTextEdit(Pages))
{
    setObjectName(QStringLiteral("RefreshItem3Form"));
    setWindowTitle(tr("Ανανέωση Ειδών ΚΕΦΑΛΑΙΟΥ"));
    CriteriaEdit->setObjectName(QStringLiteral("Criteria"));
    CriteriaEdit->setPlainText(TKefItemExport::DefaultCriteria());
    Pages->addTab(CriteriaEdit, tr("Κριτήρια"));
    // The base added the counters page first, so index 0 keeps it in front and the condition on
    // the second tab.
    Pages->setCurrentIndex(0);
    FileRow->hide();
    for (int row = 1; row < 3; ++row) {
        RowLabels[row]->hide();
        for (QLineEdit *box : Counters[row])
            box->hide();
    }
}

TRefreshItem3Form::~TRefreshItem3Form() = default;

void TRefreshItem3Form::FormCreate()
{
    TRefreshItemsWindow::FormCreate();
    // Called for its effect only: it opens the link early. run() asks again and deals with a
    // missing one.
    ConnectedErp();
}

void TRefreshItem3Form::run()
{
    for (int column = 0; column < 3; ++column)
        setCounter(0, column, 0);
    m_refused = false;
    TRemoteDbaseDM *connector = ConnectedErp();
    if (!connector)
        return;
    TKefItemExport exporter(DataMod->IBase, *connector);
    exporter.IsSingleSelect = &TReportListForm::IsSingleSelectText;
    exporter.Progress = [this, &exporter] {
        setCounter(0, Added, exporter.Added);
        setCounter(0, Updated, exporter.Updated);
        setCounter(0, Total, exporter.Read);
        setErrors(exporter.Errors);
        repaintNow();
    };
    const TErpConnectorHolder *holder = ErpConnectors();
    // The exporter also needs the connector kind; 2 is passed when there is no holder to ask.
    if (!exporter.Run(CriteriaEdit->toPlainText(), holder ? holder->CurrentKind() : 2)) {
        m_refused = true;
        ShowMessageKind(exporter.ErrorText, QString(), MessageIcon::Error);
        return;
    }
    // Called directly to show the final counts, before deciding whether to close.
    exporter.Progress();
    // The close waits for the event loop, because BtnOKCLick() still writes the duration and
    // restores the buttons after run() returns.
    if (exporter.Errors == 0)
        QTimer::singleShot(0, this, [this] { CloseWindow(); });
}

void TRefreshItem3Form::closeEvent(QCloseEvent *event)
{
    if (TErpConnectorHolder *holder = ErpConnectors())
        holder->Release();
    TRefreshItemsWindow::closeEvent(event);
}

#include "ReportsRegistration.h"

#include "PrinterDialog.h"

#include <framework/maintenance/PrintDestination.h>
#include <framework/output/ReportListForm.h>

#include <core/data/dataset.h>

namespace {

// Runs the dialog over data: shown for the user to choose, or straight to the
// preview of the destination the caller chose.
void RunPrintDestination(TDataSet &data, const QString &title, QWidget *parent, TPrintDestination destination)
{
    T_PrinterDialog dialog(parent);
    dialog.SetDataSet(&data);
    dialog.Title = title;
    if (destination == TPrintDestination::Ask) {
        dialog.exec();
        return;
    }
    dialog.SetDestination(int(destination));
    dialog.BtnPreviewClick();
}

} // namespace

void registerReportServices()
{
    PrintDestinationDialog() = RunPrintDestination;
    TReportListForm::GraphicPrintHook() = [](TDataSet &result, const QString &title) {
        RunPrintDestination(result, title, nullptr, TPrintDestination::Graphic);
    };
}

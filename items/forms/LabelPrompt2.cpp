/*
 * Collects a printer, a form and a count, and leaves printing to the caller, who reads the three
 * public fields after the dialog closes. PrintLabel is static, so it needs no dialog and takes its
 * ids as arguments.
 */
#include "LabelPrompt2.h"

#include <core/ModalResult.h>

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

TPrinterItemForm2::TPrinterItemForm2(QWidget *parent)
    : T_ModalForm(parent)
    , CbPrinter(new QComboBox(PanClient))
    , CbForm(new QComboBox(PanClient))
    , EdCopies(new QSpinBox(PanClient))
    , Choice(CbPrinter, CbForm)
{
    setObjectName(QStringLiteral("PrinterItemForm2"));
    setWindowTitle(tr("Εκτύπωση Φόρμας (Ετικέττας)"));
    EdCopies->setRange(1, 10);
    EdCopies->setValue(1);
    auto *layout = new QFormLayout(PanClient);
    layout->addRow(tr("Εκτυπωτής"), CbPrinter);
    layout->addRow(tr("Φόρμα ετικέτας"), CbForm);
    layout->addRow(tr("Αριθμός ετικεττών"), EdCopies);
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TPrinterItemForm2::BtnOkClick);
}

TPrinterItemForm2::~TPrinterItemForm2() = default;

bool TPrinterItemForm2::PrintLabel(int kind, int id, int printerId, int formId)
{
    // The count is fixed at 1, so Copies has no effect here.
    return PrintLabels(kind, id, 1, printerId, formId, LabelTitle());
}

void TPrinterItemForm2::BtnOkClick()
{
    // The fields are filled only on OK; after a cancelled first run they still hold 0, 0 and 1.
    PrinterId = Choice.PrinterId();
    FormId = Choice.FormId();
    Copies = EdCopies->value();
    done(mrOk);
}

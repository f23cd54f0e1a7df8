#pragma once

#include "LabelPromptChoice.h"

#include <core/forms/ModlFrm.h>

class QComboBox;
class QSpinBox;

// The label prompt of the price changes: a printer, a label form (VFORM rows of
// kind 2) and "Αριθμός ετικεττών" (1 to 10). OK keeps the three choices and closes
// with OK; the caller prints.
class TPrinterItemForm2 final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TPrinterItemForm2(QWidget *parent = nullptr);
    ~TPrinterItemForm2() override;

    // Prints one label of a record (kind 2: the ITEMPRICE row id) through the
    // print forms on the database's default transaction; false when it was not printed.
    static bool PrintLabel(int kind, int id, int printerId, int formId);
    // The title the labels of this prompt print under.
    static QString LabelTitle() { return tr("Ετικέτα είδους"); }

    // The choices OK kept: PR_ID and VF_ID (0 when none was chosen) and the count.
    int PrinterId = 0;
    int FormId = 0;
    int Copies = 1;

    QComboBox *CbPrinter;
    QComboBox *CbForm;
    QSpinBox *EdCopies;
    TLabelPrinterChoice Choice;

private:
    void BtnOkClick();
};

#pragma once

#include "LabelPromptChoice.h"

#include <core/forms/ModlFrm.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
struct TItemLabelPrompt;

// "Εκτύπωση Φόρμας (Ετικέττας)": the item master's label prompt. It shows the
// price row to print, lets the user pick a printer, a label form (VFORM rows of
// kind 2) and the number of labels, and prints them on OK.
class TPrinterItemForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TPrinterItemForm(QWidget *parent = nullptr);
    ~TPrinterItemForm() override;

    // Fills the texts and preselects the printer and form of the prompt.
    void SetPrompt(const TItemLabelPrompt &prompt);
    // The printer, form and default box chosen, back into the prompt.
    void ReadChoice(TItemLabelPrompt &prompt) const;

    // PR_ID and VF_ID of the parameter row; 0 when none is chosen.
    int PrinterId() const;
    void SetPrinterId(int id);
    int FormId() const;
    void SetFormId(int id);

    // Prints the chosen number of labels of ItemPriceId and closes with OK.
    void BtnOkClick();

    // The ITEMPRICE row printed.
    int ItemPriceId = 0;
    QLineEdit *EdDescription;
    QLineEdit *EdCode;
    QLineEdit *EdBarcode;
    QLineEdit *EdPrice;
    // "Τιμή Προσφοράς", red, shown when the price is an offer.
    QLabel *LblOffer;
    QComboBox *CbPrinter;
    QComboBox *CbForm;
    // "Αριθμός ετικεττών", 1 to 99.
    QSpinBox *EdCopies;
    // "Ορισμός παραμέτρων ως προεπιλογή"
    QCheckBox *ChkDefault;

private:
    TLabelPrinterChoice m_choice;
};

// The label prompt of the item master as ItemLabelPromptHandler() runs it.
void RunItemLabelPrompt(TItemLabelPrompt &prompt);

/*
 * Prompts for a printer, a form and a number of labels for one price row, and prints from inside
 * the dialog when OK is clicked. The prompt structure carries data both ways: SetPrompt fills the
 * dialog from it before the dialog runs, and ReadChoice writes the printer, form and default box
 * back afterwards. Both ids pass through m_choice, which is built over the two combo boxes and so
 * must stay declared after them.
 */
#include "LabelPrompt.h"

#include <items/labels/ItemLabelOffer.h>

#include <core/ModalResult.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>

TPrinterItemForm::TPrinterItemForm(QWidget *parent)
    : T_ModalForm(parent)
    , EdDescription(new QLineEdit(PanClient))
    , EdCode(new QLineEdit(PanClient))
    , EdBarcode(new QLineEdit(PanClient))
    , EdPrice(new QLineEdit(PanClient))
    , LblOffer(new QLabel(tr("Τιμή Προσφοράς"), PanClient))
    , CbPrinter(new QComboBox(PanClient))
    , CbForm(new QComboBox(PanClient))
    , EdCopies(new QSpinBox(PanClient))
    , ChkDefault(new QCheckBox(tr("Ορισμός παραμέτρων ως προεπιλογή"), PanClient))
    , m_choice(CbPrinter, CbForm)
{
    setObjectName(QStringLiteral("PrinterItemForm"));
    setWindowTitle(tr("Εκτύπωση Φόρμας (Ετικέττας)"));
    for (QLineEdit *shown : {EdDescription, EdCode, EdBarcode, EdPrice}) {
        shown->setReadOnly(true);
        // These boxes only display the price row, so the Tab key skips them.
        shown->setFocusPolicy(Qt::NoFocus);
    }
    QPalette offer = LblOffer->palette();
    offer.setColor(QPalette::WindowText, Qt::red);
    LblOffer->setPalette(offer);
    LblOffer->hide();
    EdCopies->setRange(1, 99);
    EdCopies->setValue(1);

    auto *price = new QHBoxLayout;
    price->addWidget(EdPrice);
    price->addWidget(LblOffer);
    auto *layout = new QFormLayout(PanClient);
    layout->addRow(tr("Περιγραφή"), EdDescription);
    layout->addRow(tr("Φορ. Κωδικός"), EdCode);
    layout->addRow(tr("Barcode"), EdBarcode);
    layout->addRow(tr("Τιμή"), price);
    layout->addRow(tr("Εκτυπωτής"), CbPrinter);
    layout->addRow(tr("Φόρμα ετικέτας"), CbForm);
    layout->addRow(tr("Αριθμός ετικεττών"), EdCopies);
    layout->addRow(QString(), ChkDefault);

    // Drops the connections from the OK click to this dialog, so that BtnOkClick decides when to
    // print and close.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TPrinterItemForm::BtnOkClick);
}

TPrinterItemForm::~TPrinterItemForm() = default;

void TPrinterItemForm::SetPrompt(const TItemLabelPrompt &prompt)
{
    ItemPriceId = prompt.ItemPriceId;
    EdDescription->setText(prompt.Description);
    EdCode->setText(prompt.Code);
    EdBarcode->setText(prompt.Barcode);
    EdPrice->setText(prompt.PriceText);
    LblOffer->setVisible(prompt.OfferPrice);
    SetPrinterId(prompt.PrinterId);
    SetFormId(prompt.FormId);
}

void TPrinterItemForm::ReadChoice(TItemLabelPrompt &prompt) const
{
    // The number of labels is not handed back; it matters only to the printing done on OK.
    prompt.PrinterId = PrinterId();
    prompt.FormId = FormId();
    prompt.KeepAsDefault = ChkDefault->isChecked();
}

int TPrinterItemForm::PrinterId() const
{
    return m_choice.PrinterId();
}

void TPrinterItemForm::SetPrinterId(int id)
{
    m_choice.SetPrinterId(id);
}

int TPrinterItemForm::FormId() const
{
    return m_choice.FormId();
}

void TPrinterItemForm::SetFormId(int id)
{
    m_choice.SetFormId(id);
}

void TPrinterItemForm::BtnOkClick()
{
    // Printing runs before done, while the dialog is still open; kind 2 goes with the id of a
    // price row.
    PrintLabels(2, ItemPriceId, EdCopies->value(), PrinterId(), FormId(), tr("Ετικέττα είδους"));
    done(mrOk);
}

void RunItemLabelPrompt(TItemLabelPrompt &prompt)
{
    TPrinterItemForm form(ApplicationMainForm());
    form.SetPrompt(prompt);
    form.exec();
    // The choice is copied back however the dialog was closed; exec only hides the form, so its
    // boxes can still be read.
    form.ReadChoice(prompt);
}

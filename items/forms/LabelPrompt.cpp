#include "LabelPrompt.h"

#include <items/labels/ItemLabelOffer.h>
#include <items/labels/PrintVForm.h>

#include <core/db/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/ui/ModalResult.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Fills a list with id and text of every row of sql. The printer and print-form
// tables belong to the print forms; a database without them gives an empty list.
void FillChoices(QComboBox *box, const QString &sql)
{
    box->clear();
    try {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        while (query.next())
            box->addItem(query.asString(1).trimmed(), int(query.asInt64(0)));
    } catch (const fb::DatabaseError &) {
        box->clear();
    }
    box->setCurrentIndex(-1);
}

int ChosenId(const QComboBox *box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

void ChooseId(QComboBox *box, int id)
{
    box->setCurrentIndex(box->findData(id));
}

} // namespace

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
{
    setObjectName(QStringLiteral("PrinterItemForm"));
    setWindowTitle(tr("Εκτύπωση Φόρμας (Ετικέττας)"));
    for (QLineEdit *shown : {EdDescription, EdCode, EdBarcode, EdPrice}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    QPalette offer = LblOffer->palette();
    offer.setColor(QPalette::WindowText, Qt::red);
    LblOffer->setPalette(offer);
    LblOffer->hide();
    EdCopies->setRange(1, 99);
    EdCopies->setValue(1);
    FillChoices(CbPrinter, QStringLiteral("SELECT PR_ID, PR_DESC FROM PRINTER ORDER BY PR_DESC"));
    FillChoices(CbForm, QStringLiteral("SELECT VF_ID, VF_DESC FROM VFORM WHERE DK_ID = 2 ORDER BY VF_DESC"));

    auto *price = new QHBoxLayout;
    price->addWidget(EdPrice);
    price->addWidget(LblOffer);
    auto *layout = new QFormLayout(PanClient);
    layout->addRow(tr("Περιγραφή"), EdDescription);
    layout->addRow(tr("Φορ. Κωδικός"), EdCode);
    layout->addRow(tr("Barcode"), EdBarcode);
    layout->addRow(tr("Τιμή"), price);
    layout->addRow(tr("Εκτυπωτής"), CbPrinter);
    layout->addRow(tr("Φόρμα ετικέττας"), CbForm);
    layout->addRow(tr("Αριθμός ετικεττών"), EdCopies);
    layout->addRow(QString(), ChkDefault);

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
    prompt.PrinterId = PrinterId();
    prompt.FormId = FormId();
    prompt.KeepAsDefault = ChkDefault->isChecked();
}

int TPrinterItemForm::PrinterId() const
{
    return ChosenId(CbPrinter);
}

void TPrinterItemForm::SetPrinterId(int id)
{
    ChooseId(CbPrinter, id);
}

int TPrinterItemForm::FormId() const
{
    return ChosenId(CbForm);
}

void TPrinterItemForm::SetFormId(int id)
{
    ChooseId(CbForm, id);
}

void TPrinterItemForm::BtnOkClick()
{
    for (int copy = 0; copy < EdCopies->value(); ++copy) {
        const TPrintVFormRequest request{&DataMod->IBTransaction, 2, ItemPriceId, false, tr("Ετικέττα είδους"),
                                         FormId(), PrinterId(), 0};
        // A label that could not be printed has been reported; the rest would fail alike.
        if (!PrintVForm(request))
            break;
    }
    done(mrOk);
}

void RunItemLabelPrompt(TItemLabelPrompt &prompt)
{
    TPrinterItemForm form(ApplicationMainForm());
    form.SetPrompt(prompt);
    form.exec();
    form.ReadChoice(prompt);
}

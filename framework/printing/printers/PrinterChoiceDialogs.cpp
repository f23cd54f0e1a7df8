/*
 * Lets the user pick a printer and the number of copies. FormCreate fills the list from the
 * database, FormShow then selects the first printer, and each selection runs the virtual
 * PrinterChosen, which reads that printer's definition into m_record and the path label. The text
 * dialog extends this step to show the code page; the graphic one only fixes the printer kind. Row
 * numbers of the combo box serve as indexes into m_printers, so both must keep the same order.
 */
#include "PrinterChoiceDialogs.h"

#include "PrinterPath.h"

#include <core/data/DataMod.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

T_PrinterChoiceForm::T_PrinterChoiceForm(TPrinterKind kind, QWidget *parent)
    : T_ModalForm(parent)
    , ComboBoxPrinter(new QComboBox(PanClient))
    , PathLabel(new QLabel(PanClient))
    , CopiesEdit(new QSpinBox(PanClient))
    , m_kind(kind)
{
    setWindowTitle(tr("Παράμετροι Εκτύπωσης"));
    ComboBoxPrinter->setObjectName(QStringLiteral("ComboBoxPrinter"));
    PathLabel->setObjectName(QStringLiteral("Path"));
    CopiesEdit->setObjectName(QStringLiteral("Copies"));
    CopiesEdit->setRange(1, 999);

    auto *printerBox = new QGroupBox(tr(" Επιλογή Εκτυπωτή "), PanClient);
    auto *printerLayout = new QFormLayout(printerBox);
    printerLayout->addRow(tr("Εκτυπωτής"), ComboBoxPrinter);
    printerLayout->addRow(tr("Κανάλι Εκτύπωσης"), PathLabel);
    auto *paramsBox = new QGroupBox(tr(" Παράμετροι "), PanClient);
    ParamsLayout = new QFormLayout(paramsBox);
    ParamsLayout->addRow(tr("Αριθ. Αντιτύπων"), CopiesEdit);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(printerBox);
    layout->addWidget(paramsBox);

    // The index is -1 when nothing is selected. The call is virtual, so the text dialog's override
    // runs as well.
    connect(ComboBoxPrinter, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            PrinterChosen(index);
    });
}

QString T_PrinterChoiceForm::Path() const
{
    return PathLabel->text();
}

int T_PrinterChoiceForm::Copies() const
{
    return CopiesEdit->value();
}

void T_PrinterChoiceForm::FormCreate()
{
    T_ModalForm::FormCreate();
    if (!DataMod)
        return;
    m_printers = OfferedPrinters(DataMod->IBTransaction, m_kind);
    // Adding the first item to an empty combo box selects it; the blocker keeps that from reading
    // a printer before the form is shown.
    const QSignalBlocker blocker(ComboBoxPrinter);
    for (const TOfferedPrinter &printer : std::as_const(m_printers))
        ComboBoxPrinter->addItem(printer.Description, printer.Id);
    // Leaves no selection, so that choosing row 0 in FormShow counts as a change and emits the
    // signal.
    ComboBoxPrinter->setCurrentIndex(-1);
}

void T_PrinterChoiceForm::FormShow()
{
    T_ModalForm::FormShow();
    if (m_printers.isEmpty())
        return;
    CopiesEdit->setValue(1);
    // When row 0 is already selected, as on a second showing, setCurrentIndex would emit nothing,
    // so the printer is read directly.
    if (ComboBoxPrinter->currentIndex() == 0)
        PrinterChosen(0);
    else
        ComboBoxPrinter->setCurrentIndex(0);
}

void T_PrinterChoiceForm::PrinterChosen(int index)
{
    if (!DataMod || index < 0 || index >= m_printers.size())
        return;
    const std::optional<TPrinterDefinition> printer =
        ReadPrinterDefinition(DataMod->IBTransaction, m_printers.at(index).Id);
    // A definition that cannot be found resets record and path, so nothing of the printer chosen
    // before remains.
    m_record = printer ? printer->Data : PrinterDataRecord();
    PathLabel->setText(printer ? printer->Path : QString());
}

T_PrintPrmForm::T_PrintPrmForm(QWidget *parent)
    : T_PrinterChoiceForm(TPrinterKind::Text, parent)
    , CodePage(new QLabel(PanClient))
    , cboxCondensed(new QCheckBox(tr("Συμπυκνωμένη εκτύπωση (condensed)"), PanClient))
    , cboxElite(new QCheckBox(tr("Eκτύπωση τύπου elite "), PanClient))
{
    setObjectName(QStringLiteral("PrintPrmForm"));
    CodePage->setObjectName(QStringLiteral("CodePage"));
    cboxCondensed->setObjectName(QStringLiteral("cboxCondensed"));
    cboxElite->setObjectName(QStringLiteral("cboxElite"));
    ParamsLayout->addRow(tr("Κωδικοσελίδα"), CodePage);
    ParamsLayout->addRow(cboxCondensed);
    ParamsLayout->addRow(cboxElite);
}

bool T_PrintPrmForm::Condensed() const
{
    return cboxCondensed->isChecked();
}

bool T_PrintPrmForm::Elite() const
{
    return cboxElite->isChecked();
}

void T_PrintPrmForm::PrinterChosen(int index)
{
    // The base call must come first, as it loads the m_record read below.
    T_PrinterChoiceForm::PrinterChosen(index);
    // An index without a name leaves the label's text unchanged.
    const QString name = PrinterCodePageName(m_record.CodePageIndex);
    if (!name.isEmpty())
        CodePage->setText(name);
}

T_WinPrintPrmForm::T_WinPrintPrmForm(QWidget *parent) : T_PrinterChoiceForm(TPrinterKind::Graphic, parent)
{
    setObjectName(QStringLiteral("WinPrintPrmForm"));
}

/*
 * Sends the rows of one data set to the destination picked among five radio buttons. Both command
 * buttons end in ProcessPrintout, which switches on the checked button's id; the two printers and
 * the text exports then fill a new report object through PrepareReport and run it, while Excel
 * takes the data set directly. The data set, titles, group levels and printer name stay in the
 * dialog between runs, so the caller has to set or clear them before showing it again. Failure
 * texts reach the user through Warn.
 */
#include "SimplePrinterDialog.h"

#include <reports/engine/ExcelDestination.h>
#include <reports/engine/GraphicReport.h>
#include <framework/printing/PrinterChoice.h>
#include <reports/engine/TextReport.h>

#include <core/data/dataset.h>
#include <core/settings/AppSettings.h>
#include <core/ui/Dlgs.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The context is fixed by hand because free functions such as SaveDialog1 need the same
// translations as the class.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TPrinterDialog", text);
}

// Default value of ChooseFile. A cancelled dialog gives an empty string, which ExportTextFile
// takes as "write nothing".
QString SaveDialog1(QWidget *parent)
{
    QFileDialog dialog(parent, Tr("Αποθήκευση ως"), QString(),
                       Tr("Αρχεία Κειμένου (*.txt)") + u";;" + Tr("Αρχεία ASCII (*.asc)") + u";;"
                           + Tr("Όλα τα Αρχεία (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

TPrinterDialog::TPrinterDialog(QWidget *parent)
    : T_ModalForm(parent)
    , ChooseFile(SaveDialog1)
    , SelectBox(new QGroupBox(Tr("Εκτύπωση σε:"), PanClient))
    , SelectMode(new QButtonGroup(this))
    , BtnPreview(new QPushButton(Tr("Προβολή"), PanButton))
    , BtnPrint(new QPushButton(Tr("Εκτύπωση"), PanButton))
    , BitBtn1(new QPushButton(PanClient))
{
    setObjectName(QStringLiteral("TPrinterDialog"));
    setWindowTitle(Tr("Επιλογή"));
    SelectBox->setObjectName(QStringLiteral("SelectMode"));
    BtnPreview->setObjectName(QStringLiteral("BtnPreview"));
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    BitBtn1->setText(Tr("Εκτυπωτής..."));
    BitBtn1->setToolTip(Tr("Ρυθμίσεις εκτυπωτή"));
    auto *choices = new QVBoxLayout(SelectBox);
    const QStringList items = {Tr("Εκτυπωτή Windows (Γραφικών)"), Tr("Εκτυπωτή Draft (Κειμένου)"), Tr("Excel"),
                               Tr("Αρχείο Κειμένου "), Tr("Αρχείο ASCII")};
    // The button id is the list index, and ProcessPrintout and SelectModeClick depend on these
    // numbers: moving or inserting an item means changing both.
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto *item = new QRadioButton(items.at(i), SelectBox);
        SelectMode->addButton(item, int(i));
        choices->addWidget(item);
    }
    SelectMode->button(0)->setChecked(true);
    auto *layout = new QHBoxLayout(PanClient);
    layout->addWidget(SelectBox, 1);
    layout->addWidget(BitBtn1, 0, Qt::AlignTop);

    // Both buttons go in at position 0, so the one inserted last comes first: Preview, Print, then
    // the buttons of the base form. The cast relies on the base giving PanButton a horizontal
    // layout.
    auto *buttons = static_cast<QHBoxLayout *>(PanButton->layout());
    buttons->insertWidget(0, BtnPrint);
    buttons->insertWidget(0, BtnPreview);
    BtnOk->hide();
    BtnYes->hide();
    BtnPreview->setDefault(true);
    connect(BtnPreview, &QPushButton::clicked, this, [this] { ProcessPrintout(true); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ProcessPrintout(false); });
    connect(BitBtn1, &QPushButton::clicked, this, &TPrinterDialog::BitBtn1Click);
    // idClicked comes from user clicks and not from setChecked, which is why SetDestination calls
    // SelectModeClick itself.
    connect(SelectMode, &QButtonGroup::idClicked, this, [this] { SelectModeClick(); });
}

TPrinterDialog::~TPrinterDialog() = default;

void TPrinterDialog::SetGroupField(TField *field, int level)
{
    if (level >= 1 && level <= 4)
        GroupLevels[size_t(level - 1)].Field = field;
}

void TPrinterDialog::SetGroupOptions(int level, bool newPage, const QString &totalCaption, bool noTotals)
{
    // The check must come before the cast below: level 0 would give -1 and wrap to a huge index.
    if (level < 1 || level > 4)
        return;
    ReportGroupLevel &group = GroupLevels[size_t(level - 1)];
    group.NewPage = newPage;
    group.TotalCaption = totalCaption;
    group.NoTotals = noTotals;
}

void TPrinterDialog::ClearGroups()
{
    GroupLevels = {};
}

int TPrinterDialog::Destination() const
{
    return SelectMode->checkedId();
}

void TPrinterDialog::SetDestination(int index)
{
    // button() gives null for an id outside 0 to 4; the present choice then stays.
    if (QAbstractButton *button = SelectMode->button(index)) {
        button->setChecked(true);
        SelectModeClick();
    }
}

void TPrinterDialog::SelectModeClick()
{
    BtnPreview->setEnabled(Destination() == 0 || Destination() == 1);
}

// Just the printer's name outlives the setup dialog; other settings made there end with the local
// QPrinter.
void TPrinterDialog::BitBtn1Click()
{
    QPrinter printer;
    if (!PrinterName.isEmpty())
        printer.setPrinterName(PrinterName);
    QPrintDialog setup(&printer, this);
    if (setup.exec() == QDialog::Accepted)
        PrinterName = printer.printerName();
}

// fromPreview matters for destinations 0 and 1; the exports ignore it. The null check on the data
// set stands here, so a direct call of the print and export methods needs a data set already in
// place.
void TPrinterDialog::ProcessPrintout(bool fromPreview)
{
    if (!m_data)
        return;
    switch (Destination()) {
    case 0:
        PrintGraphic(fromPreview);
        break;
    case 1:
        fromPreview ? PreviewText() : PrintText();
        break;
    case 2:
        ExportExcel();
        break;
    case 3:
        ExportTextFile(false);
        break;
    case 4:
        ExportTextFile(true);
        break;
    default:
        break;
    }
}

// Shared by both report classes, which offer the same member names. Without withOptions the group
// fields are still set, but GroupOptions keeps the report's own defaults.
template <class TReport> void TPrinterDialog::PrepareReport(TReport &report, bool withOptions) const
{
    report.SetUserTitle(GetCompanyName());
    report.ReportTitle = Title;
    report.SetHeading(0, SubTitle);
    for (int level = 1; level <= 4; ++level) {
        const ReportGroupLevel &group = GroupLevels[size_t(level - 1)];
        if (group.Field)
            report.SetGroupBandField(level, group.Field);
        if (withOptions)
            report.GroupOptions[size_t(level - 1)] = {group.NewPage, group.TotalCaption, group.NoTotals};
    }
}

void TPrinterDialog::Warn(const QString &text)
{
    ShowMessageKind(text, QString(), MessageIcon::Warning);
}

void TPrinterDialog::PrintGraphic(bool preview)
{
    T_ReportForm report;
    PrepareReport(report, true);
    report.FontSize = FontSize;
    report.PrinterName = PrinterName;
    // Run modes as used in these methods: 1 previews, 2 prints, 3 and 4 write a text file.
    if (!report.RunReport(*m_data, preview ? 1 : 2) && !report.ErrorText.isEmpty())
        Warn(report.ErrorText);
}

void TPrinterDialog::PreviewText()
{
    T_DReportForm report;
    PrepareReport(report, true);
    if (!report.RunReport(*m_data, 1) && !report.ErrorText.isEmpty())
        Warn(report.ErrorText);
}

void TPrinterDialog::PrintText()
{
    // The hook is a replaceable function object; calling it while empty would throw, so that case
    // ends with a message.
    if (!PrinterChoiceDialog()) {
        Warn(Tr("Η εκτύπωση δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"));
        return;
    }
    TPrinterChoice choice;
    if (!PrinterChoiceDialog()(TPrinterKind::Text, this, choice))
        return;
    T_DReportForm report;
    PrepareReport(report, false);
    report.CodePage = choice.Record.CodePageIndex;
    report.Copies = choice.Copies;
    report.Condensed = choice.Condensed;
    report.Elite = choice.Elite;
    report.Escapes = choice.Record.EscapeSequences();
    report.PrinterName = choice.Path;
    // A failed print is told like the failures of the other destinations, never passed over.
    try {
        // Unlike the other report runs, a failure without a text of its own still gets a general
        // message.
        if (!report.RunReport(*m_data, 2))
            Warn(report.ErrorText.isEmpty() ? Tr("Η εκτύπωση δεν πραγματοποιήθηκε") : report.ErrorText);
    } catch (const std::exception &error) {
        Warn(QString::fromUtf8(error.what()));
    }
}

void TPrinterDialog::ExportTextFile(bool dataLinesOnly)
{
    // An empty ChooseFile counts as a cancelled dialog.
    const QString file = ChooseFile ? ChooseFile(this) : QString();
    if (file.isEmpty())
        return;
    T_DReportForm report;
    PrepareReport(report, false);
    report.CodePage = 1;
    report.ExportFileName = file;
    if (!report.RunReport(*m_data, dataLinesOnly ? 4 : 3) && !report.ErrorText.isEmpty())
        Warn(report.ErrorText);
}

// Excel receives the data set and Title; SubTitle and the group levels are not handed over.
void TPrinterDialog::ExportExcel()
{
    QString error;
    if (!ExportToExcel(*m_data, error, Title))
        Warn(error);
}

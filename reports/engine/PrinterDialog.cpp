/*
 * Turns the checked destination and the pressed button into one run of a graphic report, a text
 * report, an Excel export or a chart. Both buttons end in RunDestination, which looks the action
 * up in two tables; the run methods then copy the title, heading and group levels into a fresh
 * report, ask for a printer or a file where the mode needs one, and run it over m_data. The caller
 * sets the data set first and keeps it alive, since the dialog holds just a pointer. The graphic
 * form lives in m_reportForm for one run; the text report and the chart are locals.
 */
#include "PrinterDialog.h"

#include "ChartBaseForm.h"
#include "ExcelDestination.h"
#include "GraphicReport.h"
#include <framework/printing/PrinterChoice.h>
#include "TextReport.h"

#include <core/data/dataset.h>
#include <core/settings/AppSettings.h>
#include <core/ui/Dlgs.h>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The context is passed by hand because a free function has no tr() of its own; it must stay equal
// to the context in the translation files or the texts come out untranslated.
QString Tr(const char *text)
{
    return QCoreApplication::translate("T_PrinterDialog", text);
}

// The default for ChooseFile. A cancelled dialog gives an empty string, which the callers take as
// "stop without a message".
QString SaveDialog(QWidget *parent, const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(parent, Tr("Αποθήκευση ως"), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(QStringLiteral("REPORT"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Frees the run's graphic report form in every outcome.
struct TReportFormCloser
{
    // A reference, so the dialog must outlive the closer; as a local of a dialog method it does.
    T_PrinterDialog &Dialog;
    ~TReportFormCloser() { Dialog.CloseReportForm(); }
};

} // namespace

T_PrinterDialog::T_PrinterDialog(QWidget *parent)
    : T_ModalForm(parent)
    , ChooseFile(SaveDialog)
    , SelectBox(new QGroupBox(Tr("Εκτύπωση σε:"), PanClient))
    , SelectMode(new QButtonGroup(this))
    , BtnPreview(new QPushButton(Tr("Προβολή"), PanButton))
    , BtnPrint(new QPushButton(Tr("Εκτύπωση"), PanButton))
{
    setObjectName(QStringLiteral("T_PrinterDialog"));
    setWindowTitle(Tr("Επιλογή"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    auto *choices = new QVBoxLayout(SelectBox);
    const QStringList items = {Tr("Εκτυπωτή Γραφικών (Laser, InkJet, ..)"),
                               Tr("Εκτυπωτή Κειμένου (Dot Matrix )"),
                               Tr("Excel"),
                               Tr("Αρχείο Κειμένου "),
                               Tr("Αρχείο ASCII"),
                               Tr("Αρχείο CSV"),
                               Tr("Ιστοσελίδα (Internet HTML Document)"),
                               Tr("Γράφημα")};
    // A button's id is its position in items, and the same number indexes the tables in
    // RunDestination and the tests in SelectModeClick. Reordering or inserting an item means
    // changing all of them.
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto *item = new QRadioButton(items.at(i), SelectBox);
        SelectMode->addButton(item, int(i));
        choices->addWidget(item);
    }
    // Checking a button in code does not emit idClicked, so SelectModeClick does not run here;
    // item 0 allows both preview and print, which fits the buttons' enabled start state.
    SelectMode->button(0)->setChecked(true);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(SelectBox);

    auto *buttons = static_cast<QHBoxLayout *>(PanButton->layout());
    // Both go in at position 0, so the one inserted last, BtnPreview, ends up left of BtnPrint.
    buttons->insertWidget(0, BtnPrint);
    buttons->insertWidget(0, BtnPreview);
    BtnOk->hide();
    BtnYes->hide();
    BtnCancel->setText(Tr("Έξοδος"));
    // Must come before the connect below: it drops the button's existing connections to this
    // dialog, so that a click runs BtnCancelClick alone and the report form is freed before the
    // dialog is rejected.
    BtnCancel->disconnect(this);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(BtnPreview, &QPushButton::clicked, this, [this] { BtnPreviewClick(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(SelectMode, &QButtonGroup::idClicked, this, [this] { SelectModeClick(); });
}

T_PrinterDialog::~T_PrinterDialog() = default;

void T_PrinterDialog::SetGroupLevel(TField *field, int level, bool newPage, const QString &totalCaption, bool noTotals)
{
    if (level < 1 || level > 4)
        return;
    // Levels count from 1 and the array from 0: level 1 fills GroupLevels[0]. A repeated call for
    // a level replaces its earlier settings.
    GroupLevels[size_t(level - 1)] = {field, newPage, totalCaption, noTotals};
}

int T_PrinterDialog::Destination() const
{
    return SelectMode->checkedId();
}

// An index without a button leaves the selection as it was. The preview and print buttons keep
// their enabled state, because idClicked comes from user clicks; RunDestination does not look at
// that state.
void T_PrinterDialog::SetDestination(int index)
{
    if (QAbstractButton *button = SelectMode->button(index))
        button->setChecked(true);
}

// Keeps the buttons in step with the tables in RunDestination: a button is off where its table has
// None. The chart (7) is the exception, as it has a print action but is offered through preview.
void T_PrinterDialog::SelectModeClick()
{
    const int index = Destination();
    BtnPreview->setEnabled(index == 0 || index == 1 || index == 2 || index == 7);
    BtnPrint->setEnabled(index != 2 && index != 7);
}

void T_PrinterDialog::FormShow()
{
    T_ModalForm::FormShow();
    if (QAbstractButton *checked = SelectMode->checkedButton())
        checked->setFocus();
}

void T_PrinterDialog::closeEvent(QCloseEvent *event)
{
    CloseReportForm();
    T_ModalForm::closeEvent(event);
}

void T_PrinterDialog::BtnCancelClick()
{
    CloseReportForm();
    reject();
}

// Resetting an empty pointer does nothing, so the cancel button, the close event and the end of a
// run may all call this in any order.
void T_PrinterDialog::CloseReportForm()
{
    m_reportForm.reset();
}

void T_PrinterDialog::BtnPreviewClick()
{
    RunDestination(false);
}

void T_PrinterDialog::BtnPrintClick()
{
    RunDestination(true);
}

// Frees a form left from an earlier run before it picks the action. For example, print with
// destination 5 (CSV) reads printing[5] = Graphic3 and calls RunGraphicReport(3).
void T_PrinterDialog::RunDestination(bool print)
{
    if (!m_data)
        return;
    CloseReportForm();
    // What each destination does on preview and on print: the graphic report's or
    // the text report's mode, the Excel export or the chart; 0 does nothing.
    enum Action { None, Graphic1, Graphic2, Graphic3, Graphic4, Text1, Text2, Text3, Text4, Excel, Chart };
    static constexpr Action preview[8] = {Graphic1, Text1, Excel, None, None, None, None, Chart};
    static constexpr Action printing[8] = {Graphic2, Text2, None, Text3, Text4, Graphic3, Graphic4, Chart};
    const int destination = Destination();
    // Destination() is -1 when no button is checked, which would index before the start of the
    // tables.
    if (destination < 0 || destination > 7)
        return;
    const Action action = (print ? printing : preview)[destination];
    if (action >= Graphic1 && action <= Graphic4) {
        // The mode is the distance from the first enumerator, so Graphic1 to Graphic4 and Text1 to
        // Text4 must each stay consecutive and in mode order.
        RunGraphicReport(action - Graphic1 + 1);
    } else if (action >= Text1 && action <= Text4) {
        RunTextReport(action - Text1 + 1);
    } else if (action == Excel) {
        QString error;
        if (!ExportToExcel(*m_data, error, Title))
            Warn(error);
    } else if (action == Chart) {
        ShowChart();
    }
}

QString T_PrinterDialog::UserTitle()
{
    const TAppSettings &settings = AppSettings();
    if (settings.ShopNo.isEmpty())
        return settings.CompanyName;
    return QStringLiteral("%1 (%2)").arg(settings.CompanyName, settings.ShopNo);
}

// A template because the graphic and the text report are filled through the same member names. A
// level without a field gets no group band field, yet its options are still copied, so all four
// levels of the report match the dialog.
template <class TReport> void T_PrinterDialog::PrepareReport(TReport &report) const
{
    report.SetUserTitle(UserTitle());
    report.ReportTitle = Title;
    report.SetHeading(0, HeadingText);
    for (int level = 1; level <= 4; ++level) {
        const ReportGroupLevel &group = GroupLevels[size_t(level - 1)];
        if (group.Field)
            report.SetGroupBandField(level, group.Field);
        report.GroupOptions[size_t(level - 1)] = {group.NewPage, group.TotalCaption, group.NoTotals};
    }
}

QString T_PrinterDialog::ChooseTarget(const QString &filter, const QString &defaultSuffix)
{
    QString file = ChooseFile ? ChooseFile(this, filter + u";;" + Tr("Όλα τα αρχεία (*.*)"), defaultSuffix) : QString();
    // Covers a ChooseFile that does not add the suffix itself: "list" with "Csv" becomes
    // "list.Csv", while "list.txt" stays as typed.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += u'.' + defaultSuffix;
    return file;
}

// False means that the caller must stop: either no choice dialog is installed, and the user has
// been told, or the dialog itself returned false.
bool T_PrinterDialog::ChoosePrinter(TPrinterKind kind, TPrinterChoice &choice)
{
    if (!PrinterChoiceDialog()) {
        Warn(Tr("Η εκτύπωση δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"));
        return false;
    }
    return PrinterChoiceDialog()(kind, this, choice);
}

void T_PrinterDialog::Warn(const QString &text)
{
    ShowMessageKind(text, QString(), MessageIcon::Warning);
}

void T_PrinterDialog::RunGraphicReport(int mode)
{
    // Declared before the form is made, so each early return below, such as a cancelled printer or
    // file choice, frees the form too.
    const TReportFormCloser closer{*this};
    m_reportForm = std::make_unique<T_ReportForm>();
    T_ReportForm &report = *m_reportForm;
    PrepareReport(report);
    report.FontSize = FontSize;
    if (mode == 2) {
        TPrinterChoice choice;
        if (!ChoosePrinter(TPrinterKind::Graphic, choice) || choice.Path.isEmpty())
            return;
        report.Copies = choice.Copies;
        report.PrinterName = choice.Path;
    } else if (mode == 3 || mode == 4) {
        report.ExportFileName = mode == 3 ? ChooseTarget(Tr("Αρχεία κειμένου (*.CSV)"), QStringLiteral("Csv"))
                                          : ChooseTarget(Tr("Ιστοσελίδες Internet (*.HTM)"), QStringLiteral("Htm"));
        if (report.ExportFileName.isEmpty())
            return;
    }
    // A failed run without an ErrorText ends silently; just a failure with a reason is shown.
    if (!report.RunReport(*m_data, mode) && !report.ErrorText.isEmpty())
        Warn(report.ErrorText);
}

void T_PrinterDialog::RunTextReport(int mode)
{
    T_DReportForm report;
    PrepareReport(report);
    if (mode == 2) {
        TPrinterChoice choice;
        if (!ChoosePrinter(TPrinterKind::Text, choice))
            return;
        // The choice is copied before its path is checked; this does no harm, since the report is
        // a local and is dropped on return.
        report.CodePage = choice.Record.CodePageIndex;
        report.Copies = choice.Copies;
        report.Condensed = choice.Condensed;
        report.Escapes = choice.Record.EscapeSequences();
        report.Elite = choice.Elite;
        if (choice.Path.isEmpty())
            return;
        report.PrinterName = choice.Path;
    } else if (mode == 3 || mode == 4) {
        // Files have no printer record to name a code page, so both file modes use index 1, the
        // DOS Greek conversion in TextPrinterBytes.
        report.CodePage = 1;
        report.ExportFileName = mode == 3 ? ChooseTarget(Tr("Αρχεία κειμένου (*.TXT)"), QStringLiteral("TXT"))
                                          : ChooseTarget(Tr("Αρχεία ASCII (*.ASC)"), QStringLiteral("ASC"));
        if (report.ExportFileName.isEmpty())
            return;
    }
    if (!report.RunReport(*m_data, mode) && !report.ErrorText.isEmpty())
        Warn(report.ErrorText);
}

void T_PrinterDialog::ShowChart()
{
    T_ChartBaseForm chart(this);
    chart.SetTitle(Title);
    chart.ChartSeriesSlots = ChartSeriesSlots;
    chart.ShowDataSet(*m_data, 1);
}

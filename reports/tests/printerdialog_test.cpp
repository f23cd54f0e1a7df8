/*
 * Drives T_PrinterDialog, which sends a data set to a screen preview, a printer, a PDF, a workbook
 * or a file, and checks the report services, the preview window and the chart window beside it. A
 * test picks a destination and calls the click handlers directly, then reads back the file, the
 * recorded print job or the messages. Steps that would need a user or a device are replaced
 * through process-wide hooks and the raw print sink. These outlive a single test, so each
 * replacement has to be undone.
 */
#include "reportfixture.h"

#include <reports/engine/ReportsRegistration.h>
#include <reports/engine/ChartBaseForm.h>
#include <reports/engine/ExcelDestination.h>
#include <reports/engine/ListReport.h>
#include <reports/engine/PagePainter.h>
#include <framework/printing/PrinterChoice.h>
#include <framework/printing/printers/PrinterPath.h>
#include <reports/engine/PrinterDialog.h>
#include <reports/engine/TextOutput.h>

#include <framework/maintenance/PrintDestination.h>
#include <framework/output/ReportListForm.h>

#include <core/appfolder.h>
#include <core/text/codepages.h>
#include <core/text/rawprinting.h>
#include <core/text/rawprintsink.h>
#include <core/ui/MessageAnswerer.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedhook.h>
#include <testsupport/xlsxreadback.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>

#include <QButtonGroup>
#include <QDialog>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Stock by warehouse: a group-header field kept hidden, a hidden plain field, a
// hidden field with a negative Tag and a visible one.
class StockData : public TReportData
{
public:
    StockData()
    {
        // Tag 65529 marks the field as a group header, which the Excel export shows as a column
        // although the field is hidden.
        Add(u"WH"_s, ftString, 10, u"Αποθήκη"_s).SetVisible(false);
        (*this)["WH"].SetTag(65529);
        Add(u"CODE"_s, ftString, 8, u"Κωδικός"_s);
        Add(u"NOTE"_s, ftString, 8, u"Σημείωση"_s).SetVisible(false);
        // -7 and 65529 agree in their lower sixteen bits (65536 - 7 = 65529). The export must
        // still leave this field out, so it has to tell the two tags apart.
        Add(u"SECRET"_s, ftString, 8, u"Κρυφό"_s).SetVisible(false);
        (*this)["SECRET"].SetTag(-7);
        Add(u"QTY"_s, ftFloat, 8, u"Ποσότητα"_s).SetDisplayFormat(u"0.00"_s);
        (*this)["QTY"].SetTag(-6);
        Rows({{u"Κεντρική"_s, u"A1"_s, u"x"_s, u"s"_s, 2.5}, {u"Κεντρική"_s, u"A2"_s, u"y"_s, u"t"_s, 4}});
    }
};

class PrinterDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        dialog.SetDataSet(stock.Data.get());
        // The title also names the written files, as in Απόθεμα.xlsx and Απόθεμα.pdf.
        dialog.Title = u"Απόθεμα"_s;
    }

    QStringList Messages() const { return m_messages; }

    QTemporaryDir folder;
    // Declared before the dialog, which is given a plain pointer to this data set. Members are
    // destroyed in reverse order, so the data outlives the dialog.
    StockData stock;
    T_PrinterDialog dialog;
    QStringList m_messages;
    // Answers each message with OK and keeps its text, so no message box holds up the run. It
    // writes to m_messages, which is therefore declared before it.
    const MessageAnswerer answerer{[this](const MessageRequest &request) {
        m_messages.append(request.text);
        return int(mrOk);
    }};
    // Both hooks are put back when the fixture goes, so a test can assign to them and leave them
    // as they are.
    const TScopedHook<TPrinterChoiceDialog> m_choice{PrinterChoiceDialog()};
    const TScopedHook<TFileOpener> m_opener{ExcelFileOpener()};
};

TEST_F(PrinterDialogTest, TheChoiceEnablesTheButtonsItHasAnActionFor)
{
    EXPECT_EQ(dialog.Destination(), 0);
    EXPECT_TRUE(dialog.BtnPreview->isEnabled());
    EXPECT_TRUE(dialog.BtnPrint->isEnabled());
    // Indexed by destination. 0 and 1 offer both buttons, 2 and 7 just the preview, and 3 to 6
    // just printing.
    const bool preview[8] = {true, true, true, false, false, false, false, true};
    const bool print[8] = {true, true, false, true, true, true, true, false};
    for (int destination = 0; destination < 8; ++destination) {
        // Clicks the option as a user would, so the path from the button group to the two action
        // buttons is tested as well.
        dialog.SelectMode->button(destination)->click();
        EXPECT_EQ(dialog.BtnPreview->isEnabled(), preview[destination]) << destination;
        EXPECT_EQ(dialog.BtnPrint->isEnabled(), print[destination]) << destination;
    }
    EXPECT_EQ(dialog.windowTitle(), u"Επιλογή");
}

// Levels run from 1 to 4. 0 and 5 are ignored without a message, and level 2 is stored in entry 1,
// since the array counts from 0.
TEST_F(PrinterDialogTest, GroupLevelsOutsideOneToFourChangeNothing)
{
    dialog.SetGroupLevel(&stock["WH"], 0, true, u"x"_s, true);
    dialog.SetGroupLevel(&stock["WH"], 5, true, u"x"_s, true);
    for (const ReportGroupLevel &level : dialog.GroupLevels)
        EXPECT_EQ(level.Field, nullptr);
    dialog.SetGroupLevel(&stock["WH"], 2, true, u"Σύνολο αποθήκης"_s, false);
    EXPECT_EQ(dialog.GroupLevels[1].Field, &stock["WH"]);
    EXPECT_EQ(dialog.GroupLevels[1].TotalCaption, u"Σύνολο αποθήκης");
}

TEST_F(PrinterDialogTest, ExcelGetsTheGroupHeaderFieldsWhichAreHiddenAgainAfterwards)
{
    // The system's interpreter, which python3-openpyxl serves, before any other.
    QString python = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QString opened;
    // Stands in for the program that would open the workbook: it notes the path and reports
    // success.
    ExcelFileOpener() = [&](const QString &fileName) {
        opened = fileName;
        return true;
    };
    dialog.SetDestination(2);
    dialog.BtnPreviewClick();
    ASSERT_FALSE(opened.isEmpty()) << Messages().join(u'\n').toStdString();
    // The file is named after the report's title; the sheet keeps the data set's name.
    EXPECT_TRUE(opened.endsWith(u"/Απόθεμα.xlsx"_s)) << opened.toStdString();

    QProcess process;
    // The script prints one JSON list, with the sheet's title first and then the cell values of
    // each row.
    process.start(python, {u"-c"_s, u"import json, sys, openpyxl\n"
                                    "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                                    "print(json.dumps([[sheet.title]] + [[c for c in row] for row in sheet.iter_rows(values_only=True)]))"_s,
                           opened});
    ASSERT_TRUE(process.waitForFinished());
    if (process.exitCode() != 0)
        GTEST_SKIP() << "openpyxl: " << process.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    // The title, the headings and the two stock rows.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).toVariant().toStringList(), QStringList{u"RepFDS"_s});
    // Αποθήκη comes in through its group header tag. The hidden NOTE and SECRET stay out.
    EXPECT_EQ(rows.at(1).toVariant().toStringList(), (QStringList{u"Αποθήκη"_s, u"Κωδικός"_s, u"Ποσότητα"_s}));
    // The quantity is a number in the field's format, not its text.
    const QJsonArray line = rows.at(3).toArray();
    ASSERT_EQ(line.size(), 3);
    EXPECT_EQ(line.at(0).toString(), u"Κεντρική");
    EXPECT_EQ(line.at(1).toString(), u"A2");
    ASSERT_TRUE(line.at(2).isDouble()) << line.at(2).toVariant().toString().toStdString();
    EXPECT_DOUBLE_EQ(line.at(2).toDouble(), 4.0);
    // The script returns values alone, so the cell is read a second time for its type and number
    // format. Row 1 holds the headings, which puts the second stock row in row 3, and the quantity
    // is column 3.
    QList<TXlsxCell> cells;
    QString error;
    ASSERT_TRUE(ReadXlsxCells(opened, cells, error)) << error.toStdString();
    const TXlsxCell *quantity = FindXlsxCell(cells, 3, 3);
    ASSERT_NE(quantity, nullptr);
    EXPECT_TRUE(quantity->Number);
    EXPECT_EQ(quantity->Format, u"0.00");

    // The export changes visibility for its run. Afterwards each field must have its former state
    // and tag, or the next print would show the wrong columns.
    EXPECT_FALSE(stock["WH"].Visible());
    EXPECT_EQ(stock["WH"].Tag(), 65529);
    EXPECT_FALSE(stock["SECRET"].Visible());
    EXPECT_EQ(stock["SECRET"].Tag(), -7);
    EXPECT_TRUE(stock["QTY"].Visible());
    EXPECT_EQ(stock["QTY"].Tag(), -6);
    // The workbook lies in a folder made by the export, outside the fixture's temporary folder, so
    // the test removes it.
    QDir(QFileInfo(opened).absolutePath()).removeRecursively();
}

TEST_F(PrinterDialogTest, ExcelGetsTheQuantityFormatWithItsPlaceholderResolved)
{
    // A report's quantity column ("Υπόλοιπα Ειδών") carries the quantity placeholder, which the
    // printed report replaces by the quantity mask; the workbook gets the same mask.
    stock["QTY"].SetDisplayFormat(u"#,##0.q"_s);
    QString opened;
    ExcelFileOpener() = [&](const QString &fileName) {
        opened = fileName;
        return true;
    };
    dialog.SetDestination(2);
    dialog.BtnPreviewClick();
    ASSERT_FALSE(opened.isEmpty()) << Messages().join(u'\n').toStdString();
    QList<TXlsxCell> cells;
    QString error;
    ASSERT_TRUE(ReadXlsxCells(opened, cells, error)) << error.toStdString();
    const TXlsxCell *quantity = FindXlsxCell(cells, 3, 3);
    ASSERT_NE(quantity, nullptr);
    // Compared with the mask that the list report itself works out, which ties the workbook to the
    // printed page.
    EXPECT_EQ(quantity->Format, TListReport::DecimalsFormat(u"#,##0.q"_s));
    // Needed beside the comparison above, which would also hold if DecimalsFormat handed the
    // placeholder back unchanged.
    EXPECT_FALSE(quantity->Format.contains(u'q')) << quantity->Format.toStdString();
    // The data set keeps its own format for the printed report.
    EXPECT_EQ(stock["QTY"].DisplayFormat(), u"#,##0.q");
    QDir(QFileInfo(opened).absolutePath()).removeRecursively();
}

TEST_F(PrinterDialogTest, ExcelThatNothingCanOpenNamesTheWrittenFile)
{
    QString offered;
    ExcelFileOpener() = [&](const QString &fileName) {
        offered = fileName;
        // False means that no program could open the file. The dialog then has to name it in one
        // message and leave it on disk, so that the user can still get at it.
        return false;
    };
    dialog.SetDestination(2);
    dialog.BtnPreviewClick();
    ASSERT_FALSE(offered.isEmpty());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().contains(offered)) << Messages().first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(offered));
    EXPECT_FALSE(stock["WH"].Visible());
    QDir(QFileInfo(offered).absolutePath()).removeRecursively();
}

TEST_F(PrinterDialogTest, ExcelHidesTheShownFieldsAgainAfterAnError)
{
    bool opened = false;
    // The assignment both records the call and returns true. After an error the opener must not be
    // reached.
    ExcelFileOpener() = [&](const QString &) { return opened = true; };
    // Throws while the cells are being written, when the group header field has already been made
    // visible. Hiding it again must therefore also happen on the way out of an exception.
    stock["CODE"].OnGetText = [](TField &, QString &, bool) { throw std::runtime_error("cell"); };
    dialog.SetDestination(2);
    dialog.BtnPreviewClick();
    EXPECT_FALSE(opened);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().startsWith(u"Το αρχείο δεν δημιουργήθηκε:"_s));
    EXPECT_FALSE(stock["WH"].Visible());
    EXPECT_EQ(stock["WH"].Tag(), 65529);
    // The half-written workbook's folder goes.
    const QString written = Messages().first().section(u' ', -1);
    EXPECT_TRUE(written.endsWith(u"Απόθεμα.xlsx"_s)) << written.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(written).absolutePath()));
}

TEST_F(PrinterDialogTest, FileDestinationsWriteTheChosenFileWithTheirExtension)
{
    struct Case
    {
        int Destination;
        const char16_t *Suffix;
    };
    // Pairs a destination with the extension it writes.
    for (const Case c : {Case{5, u"Csv"}, Case{6, u"Htm"}, Case{3, u"TXT"}, Case{4, u"ASC"}}) {
        const QString suffix = QString::fromUtf16(c.Suffix);
        QString offered;
        dialog.ChooseFile = [&](QWidget *, const QString &filter, const QString &defaultSuffix) {
            // Joins both arguments into one string, so that a single check covers the end of the
            // filter list and the default suffix.
            offered = filter + u'|' + defaultSuffix;
            // The name is returned without an extension. The dialog has to add it, so out5 becomes
            // out5.Csv.
            return folder.filePath(u"out"_s + QString::number(c.Destination));
        };
        dialog.SetDestination(c.Destination);
        dialog.BtnPrintClick();
        const QString file = folder.filePath(u"out"_s + QString::number(c.Destination) + u'.' + suffix);
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_TRUE(offered.endsWith(u";;Όλα τα αρχεία (*.*)|"_s + suffix)) << offered.toStdString();
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();

    // An empty path stands for a cancelled file choice. The folder must then still hold just the
    // four files of the loop.
    dialog.ChooseFile = [](QWidget *, const QString &, const QString &) { return QString(); };
    dialog.SetDestination(5);
    dialog.BtnPrintClick();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(PrinterDialogTest, WithoutADataSetNothingRuns)
{
    T_PrinterDialog empty;
    bool asked = false;
    empty.ChooseFile = [&](QWidget *, const QString &, const QString &) {
        asked = true;
        return QString();
    };
    // Destination 5 normally asks for a file name, so the flag shows that the click ended before
    // that point.
    empty.SetDestination(5);
    empty.BtnPrintClick();
    EXPECT_FALSE(asked);
}

// Keeps the raw bytes of each job instead of sending them to a device. It holds a reference to the
// caller's list, which has to outlive the sink.
class JobRecorder final : public RawPrintSink
{
public:
    explicit JobRecorder(QList<QByteArray> &jobs)
        : m_jobs(jobs)
    {
    }
    bool printRaw(const QString &, const QString &, const QByteArray &data, QString &) override
    {
        m_jobs.append(data);
        return true;
    }

private:
    QList<QByteArray> &m_jobs;
};

TEST_F(PrinterDialogTest, PrintToThePdfPrinterWritesTheReportIntoAPdfFileAndNamesIt)
{
    const QString programFolder = ProgramFolder();
    // The PDF is written below the program folder, so that folder is moved into the temporary one
    // for this test.
    SetProgramFolder(folder.path());
    // Serves as a scope guard: the deleter frees nothing but sets the former folder again, even
    // when an ASSERT leaves the test early. programFolder is declared first and is still alive at
    // that point.
    const std::unique_ptr<const QString, void (*)(const QString *)> restore(
        &programFolder, [](const QString *previous) { SetProgramFolder(*previous); });
    PrinterChoiceDialog() = [](TPrinterKind, QWidget *, TPrinterChoice &choice) {
        // Choosing this name as the path is what turns the print into a file.
        choice.Path = PdfPrinterName();
        choice.Copies = 1;
        return true;
    };
    QStringList named;
    const TScopedHook<TPdfWrittenNotice> notice(PdfWrittenNotice(),
                                                [&](const QString &fileName) { named.append(fileName); });
    dialog.SetDestination(0);
    dialog.BtnPrintClick();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
    const QString expected = QDir(folder.path()).filePath(u"_Invoices/Απόθεμα.pdf"_s);
    ASSERT_EQ(named, QStringList{expected});
    ASSERT_TRUE(QFileInfo::exists(expected));
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess process;
    // The dash makes pdftotext write to standard output, where the test reads it.
    process.start(pdftotext, {expected, u"-"_s});
    ASSERT_TRUE(process.waitForFinished());
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &shown : {u"Απόθεμα"_s, u"Κωδικός"_s, u"A1"_s, u"A2"_s, u"4,00"_s})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
}

TEST_F(PrinterDialogTest, TheTextPrinterGetsTheChosenPrintersEscapesAndCodePage)
{
    QList<QByteArray> jobs;
    SetRawPrintSink(std::make_unique<JobRecorder>(jobs));
    dialog.SetDestination(1);
    dialog.BtnPrintClick();
    // No printer choice has been set up yet, so the click yields this one message and no job.
    EXPECT_EQ(Messages(), QStringList{u"Η εκτύπωση δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"_s});

    TPrinterKind asked = TPrinterKind::Graphic;
    QString path;
    // Captures path by reference, so the same hook first returns an empty path and later "draft".
    PrinterChoiceDialog() = [&](TPrinterKind kind, QWidget *, TPrinterChoice &choice) {
        asked = kind;
        choice.Record = PrinterDataRecord::NewPrinter();
        choice.Record.CodePageIndex = 1;
        // The printer's own reset sequence has to open the job, which is checked below at the
        // start of the bytes.
        choice.Record.Escapes[size_t(PrinterEscape::Reset)].SetSequence("\x1B@");
        choice.Path = path;
        return true;
    };
    dialog.BtnPrintClick();
    EXPECT_EQ(asked, TPrinterKind::Text);
    // An accepted choice with an empty path sends nothing.
    EXPECT_TRUE(jobs.isEmpty());
    path = u"draft"_s;
    dialog.BtnPrintClick();
    // Removed before the checks, so a failing ASSERT cannot leave a sink that refers to the list
    // of a finished test.
    SetRawPrintSink(nullptr);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs.at(0).startsWith("\x1B@"));
    EXPECT_TRUE(jobs.at(0).contains(ConvertCodePage(u"Ποσότητα"_s, CodePageDosGreek)));
}

TEST_F(PrinterDialogTest, TheServicesFillTheDestinationDialogAndTheImmediatePreview)
{
    // registerReportServices fills these two hooks, so both are held here and put back at the end
    // of the test.
    const TScopedHook<TPrintDestinationDialog> destinations{PrintDestinationDialog()};
    const TScopedHook<std::function<void(TDataSet &, const QString &)>> graphic{TReportListForm::GraphicPrintHook()};
    QString previewed;
    QStringList texts;
    const TScopedHook preview(GraphicPreviewShower(), [&](const TPageCollector &pages, const QString &title, const QFont &) {
        previewed = title;
        texts = pages.Texts();
    });
    registerReportServices();
    // Calling an empty hook in the next line would throw, so the test stops here if the
    // registration did not set it.
    ASSERT_TRUE(TReportListForm::GraphicPrintHook());
    // Calls the hook as a list window would. The pages arrive at the replaced preview shower above
    // instead of opening a window.
    TReportListForm::GraphicPrintHook()(*stock.Data, u"Λίστα αναφοράς"_s);
    EXPECT_EQ(previewed, u"Λίστα αναφοράς");
    EXPECT_TRUE(texts.contains(u"A2"_s));

    QString opened;
    ExcelFileOpener() = [&](const QString &fileName) {
        opened = fileName;
        return true;
    };
    EXPECT_TRUE(PreviewPrintDestination(*stock.Data, u"Κέρδη"_s, TPrintDestination::Excel, nullptr));
    EXPECT_TRUE(opened.endsWith(u".xlsx"_s));
    QDir(QFileInfo(opened).absolutePath()).removeRecursively();
}

// The report's preview opens over the screen's working area with its page fitted to
// it, not at a small default size that fits the page at a few per cent.
TEST_F(PrinterDialogTest, ThePreviewOpensOverTheScreenWithItsPageFitted)
{
    TPageCollector pages;
    pages.BeginDocument({QSizeF(794, 1123), QMarginsF(38, 38, 38, 38), false, false});
    TReportPage page;
    TPageCell cell;
    cell.Rect = QRectF(38, 38, 300, 20);
    cell.Text = u"A2"_s;
    page.Cells.append(cell);
    pages.AddPage(page);
    QSize opened;
    double zoom = 0;
    {
        const bool nonInteractive = MessageAnswerer::nonInteractive();
        // Interactive mode is needed for the window really to open. The former setting is put back
        // right after the call.
        MessageAnswerer::setNonInteractive(false);
        ModalDialogAnswerer answerer([&](QWidget *window) {
            auto *preview = window->findChild<QPrintPreviewWidget *>();
            opened = window->size();
            // Stays 0 when the window has no preview widget, which fails the last check instead of
            // reading through a null pointer.
            zoom = preview ? preview->zoomFactor() : 0;
            // Ends the modal loop. Without it ShowGraphicPreview would not return.
            static_cast<QDialog *>(window)->reject();
        });
        ShowGraphicPreview(pages, u"Απόθεμα"_s, QFont());
        MessageAnswerer::setNonInteractive(nonInteractive);
    }
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Multiplied before the integer division, so little is lost: 1366 * 9 / 10 gives 1229. The
    // missing tenth leaves room for the window's frame.
    EXPECT_GE(opened.width(), screen.width() * 9 / 10) << opened.width() << "x" << opened.height();
    EXPECT_GE(opened.height(), screen.height() * 9 / 10) << opened.width() << "x" << opened.height();
    EXPECT_GT(zoom, 0.3);
}

class PrinterDialogTitleTest : public DataModTest
{
};

TEST_F(PrinterDialogTitleTest, TheUserTitleIsTheCompanyWithTheShopNumberWhenThereIsOne)
{
    const QTemporaryDir folder;
    StockData stock;
    // The same text goes into the branch row and the SHOP_NO setting. "05" must give ACME (05),
    // and an empty number must leave out the brackets as well.
    for (const auto &[code, expected] : {std::pair{u"05"_s, u"ACME (05)"_s}, std::pair{QString(), u"ACME"_s}}) {
        fb::Query update(&DataMod->IBTransaction, u"UPDATE BRANCH SET BR_CODE = :CODE, BR_DESC = 'ACME' WHERE BR_LOCAL = 'T'"_s);
        update.setParam(u"CODE"_s, code);
        update.execute();
        DataMod->IBTransaction.commitRetaining();
        SetAppInfoValue(u"SHOP_NO"_s, code);
        // The settings are read again after the change and before the dialog is created, so that
        // the dialog sees the new shop number.
        LoadAppSettings();
        T_PrinterDialog dialog;
        dialog.SetDataSet(stock.Data.get());
        dialog.ChooseFile = [&](QWidget *, const QString &, const QString &) { return folder.filePath(u"title.txt"_s); };
        dialog.SetDestination(3);
        dialog.BtnPrintClick();
        QFile file(folder.filePath(u"title.txt"_s));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The text file is written in the DOS Greek code page with CR LF line ends, and its first
        // line is the header that carries the user title.
        const QString text = ConvertCodePage(file.readAll(), CodePageDosGreek);
        const QString header = text.section(u"\r\n"_s, 0, 0);
        EXPECT_TRUE(header.endsWith(expected)) << header.toStdString();
        // Rules out a header in which the whole title is put in brackets once more, as in (ACME
        // (05)).
        EXPECT_FALSE(header.endsWith(u" (" + expected + u')'));
    }
}

TEST(ChartBaseFormTest, SeriesFollowTheirStylesAndBelongToTheChart)
{
    TReportData data;
    data.Add(u"DAY"_s, ftDate, 10, u"Ημέρα"_s);
    data.Add(u"SALES"_s, ftFloat, 10, u"Πωλήσεις"_s);
    data.Rows({{QDate(2024, 3, 1), 10.0}, {QDate(2024, 3, 2), 30.0}});
    T_ChartBaseForm chart;
    chart.SetTitle(u"Πωλήσεις ημέρας"_s);
    // A slot holds the style, the label field, the value field and the series, which starts as
    // null and is filled by ShowDataSet. Style 2 gives a pie and 1 gives bars. Style 9 is unknown
    // and the fourth slot has no fields, so both keep a null series and the chart ends up with
    // two.
    chart.ChartSeriesSlots[0] = {2, &data["DAY"], &data["SALES"], nullptr};
    chart.ChartSeriesSlots[1] = {1, &data["DAY"], &data["SALES"], nullptr};
    chart.ChartSeriesSlots[2] = {9, &data["DAY"], &data["SALES"], nullptr};
    chart.ChartSeriesSlots[3] = {4, nullptr, nullptr, nullptr};
    chart.ShowDataSet(*data.Data, 0);
    EXPECT_EQ(chart.windowTitle(), u"Πωλήσεις ημέρας");
    auto *pie = qobject_cast<QPieSeries *>(chart.ChartSeriesSlots[0].Series);
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 2);
    // DisplayText gives the current row, so this also expects the data set to stand on its first
    // row after ShowDataSet.
    EXPECT_EQ(pie->slices().at(0)->label(), data["DAY"].DisplayText());
    EXPECT_EQ(pie->slices().at(1)->value(), 30.0);
    EXPECT_NE(qobject_cast<QBarSeries *>(chart.ChartSeriesSlots[1].Series), nullptr);
    EXPECT_EQ(chart.ChartSeriesSlots[2].Series, nullptr);
    EXPECT_EQ(chart.ChartSeriesSlots[3].Series, nullptr);
    EXPECT_EQ(chart.Chart1->series().size(), 2);
    EXPECT_EQ(chart.ChartSeriesSlots[1].Series->chart(), chart.Chart1);
    EXPECT_EQ(chart.ChartSeriesSlots[1].Series->name(), u"Πωλήσεις");

    // Horizontal bars, lines, areas and fast lines over the same rows.
    T_ChartBaseForm others;
    // Style 3 goes into slot 0 and style 6 into slot 3. In that order they give horizontal bars, a
    // line, an area and again a line.
    for (int style = 3; style <= 6; ++style)
        others.ChartSeriesSlots[size_t(style - 3)] = {style, &data["DAY"], &data["SALES"], nullptr};
    others.ShowDataSet(*data.Data, 0);
    EXPECT_NE(qobject_cast<QHorizontalBarSeries *>(others.ChartSeriesSlots[0].Series), nullptr);
    auto *line = qobject_cast<QLineSeries *>(others.ChartSeriesSlots[1].Series);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->count(), 2);
    // A date on the axis becomes the milliseconds from the epoch to local midnight of that day.
    EXPECT_EQ(line->at(1).x(), double(QDateTime(QDate(2024, 3, 2), QTime(0, 0)).toMSecsSinceEpoch()));
    EXPECT_NE(qobject_cast<QAreaSeries *>(others.ChartSeriesSlots[2].Series), nullptr);
    EXPECT_NE(qobject_cast<QLineSeries *>(others.ChartSeriesSlots[3].Series), nullptr);
    EXPECT_EQ(others.Chart1->series().size(), 4);
}

} // namespace

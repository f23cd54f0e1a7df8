// A list report of 100,000 rows (HESTOVA_BENCH_ROWS; 10 columns, one group level
// with SUM totals):
// - to PDF through the graphic engine, its page model and the page painter,
//   against a bare QPdfWriter + QPainter drawing the same cell texts at the same
//   positions; target: at most 1.5x;
// - to .xlsx through the Excel destination, against bare libxlsxwriter writing the
//   same cells; target: at most 1.5x.
// The "ratio" counter of each benchmark gives the figure.
#include "benchsize.h"
#include <reports/engine/ExcelDestination.h>
#include <reports/engine/GraphicReport.h>
#include <reports/engine/PagePainter.h>
#include <reports/engine/ReportPage.h>

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <memory>

namespace {

// Sets the length of the shared data set and, through it, the size of each shop's group and the
// "rows" counter of both benchmarks.
const int kRows = BenchSize(BenchRows, 100000);
constexpr int kGroups = 100;

// The variable for the platform plugin is set before the application is constructed, since Qt
// reads it there; "offscreen" lets fonts and painting work without a display. QGuiApplication
// keeps referring to argc and argv for its whole life, which is why they are static too.
QGuiApplication &application()
{
    static int argc = 1;
    static char name[] = "reports_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// Sales lines: the shop (grouped, shown in its header), eight columns with two
// summed amounts, and a line counter.
std::unique_ptr<TdxMemData> SalesLines()
{
    auto data = std::make_unique<TdxMemData>();
    data->SetName(QStringLiteral("RepFDS"));
    // Passes the width as the field's size for strings only; other types get size 0 and use the
    // width just for display. It returns the field, so that a tag or a format can be chained on.
    const auto add = [&](const char *name, TFieldType type, int width, const char *label) -> TField & {
        TField &field = data->AddField(QString::fromLatin1(name), type, type == ftString ? width : 0);
        field.SetDisplayWidth(width);
        field.SetDisplayLabel(QString::fromUtf8(label));
        return field;
    };
    add("GEN_COUNTER", ftInteger, 6, "α/α");
    // A tag of 1 also puts the shop among the bare workbook's columns, whether or not the field is
    // visible.
    add("SHOP", ftString, 12, "Κατάστημα").SetTag(1);
    add("CODE", ftString, 10, "Κωδικός");
    add("DESCR", ftString, 24, "Περιγραφή");
    add("UNIT", ftString, 4, "ΜΜ");
    add("QTY", ftInteger, 6, "Ποσ.");
    add("PRICE", ftFloat, 9, "Τιμή").SetDisplayFormat(QStringLiteral("0.00"));
    add("VAL", ftFloat, 10, "Αξία").SetDisplayFormat(QStringLiteral("#,##0.00"));
    add("VAT", ftFloat, 9, "ΦΠΑ").SetDisplayFormat(QStringLiteral("#,##0.00"));
    add("DAY", ftDate, 10, "Ημερομηνία");
    add("NOTE", ftString, 8, "Σχόλιο");
    data->FieldByName(QStringLiteral("VAL")).SetDefaultExpression(QStringLiteral("SUM"));
    data->FieldByName(QStringLiteral("VAT")).SetDefaultExpression(QStringLiteral("SUM"));
    data->Open();
    // RecId is not among the fields added above, yet it exists once the data set is open; hidden,
    // it does not pass as a visible column.
    data->FieldByName(QStringLiteral("RecId")).SetVisible(false);
    data->DisableControls();
    const QDate day(2024, 1, 1);
    for (int row = 0; row < kRows; ++row) {
        data->Append();
        // Integer scaling keeps each shop's rows together, as grouping needs: with 100,000 rows,
        // row 999 gives 99900 / 100000 = 0, row 1000 gives 1 and the last row 99.
        const int shop = row * kGroups / kRows;
        data->FieldByName(QStringLiteral("SHOP")).SetValue(QStringLiteral("Κατάστημα %1").arg(shop));
        data->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("IT%1").arg(row, 7, 10, QLatin1Char('0')));
        data->FieldByName(QStringLiteral("DESCR")).SetValue(QStringLiteral("Είδος αποθήκης %1").arg(row));
        data->FieldByName(QStringLiteral("UNIT")).SetValue(QStringLiteral("ΤΕΜ"));
        data->FieldByName(QStringLiteral("QTY")).SetValue(row % 17 + 1);
        data->FieldByName(QStringLiteral("PRICE")).SetValue(row % 1000 / 8.0);
        // Repeats the quantity and price expressions, so the amount agrees with its row: row 18
        // has quantity 2 and price 2.25, hence 4.50 here and 1.08 of VAT below.
        data->FieldByName(QStringLiteral("VAL")).SetValue((row % 17 + 1) * (row % 1000 / 8.0));
        data->FieldByName(QStringLiteral("VAT")).SetValue((row % 17 + 1) * (row % 1000 / 8.0) * 0.24);
        data->FieldByName(QStringLiteral("DAY")).SetValue(day.addDays(row % 365));
        data->FieldByName(QStringLiteral("NOTE")).SetValue(row % 3 == 0 ? QStringLiteral("Προσφορά") : QString());
        data->Post();
    }
    data->EnableControls();
    return data;
}

// Filled on the first call and then shared by both benchmarks, so a change one of them made to a
// field would reach the other.
TdxMemData &salesLines()
{
    static std::unique_ptr<TdxMemData> data = SalesLines();
    return *data;
}

// Runs both sides in every iteration, the bare one first, and reports only the report's time as
// the iteration time; the benchmark must therefore be registered with UseManualTime. Whatever the
// callables construct and destroy is timed with them.
template <typename Report, typename Bare>
void RunRatio(benchmark::State &state, Report report, Bare bare)
{
    qint64 reportNs = 0;
    qint64 bareNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        bare();
        const qint64 bareTime = timer.nsecsElapsed();
        timer.start();
        report();
        const qint64 reportTime = timer.nsecsElapsed();
        state.SetIterationTime(static_cast<double>(reportTime) / 1e9);
        bareNs += bareTime;
        reportNs += reportTime;
    }
    state.counters["bare_ms"] =
        benchmark::Counter(static_cast<double>(bareNs) / 1e6 / static_cast<double>(state.iterations()));
    // The ratio of the summed times, not the mean of the ratios: bare runs of 2 s and 4 s against
    // reports of 3 s and 5 s give 8 / 6 = 1.33.
    state.counters["ratio"] =
        benchmark::Counter(bareNs > 0 ? static_cast<double>(reportNs) / static_cast<double>(bareNs) : 0.0);
    ShowSize(state, "rows", kRows);
}

void BM_ListReportToPdfRatio(benchmark::State &state)
{
    application();
    TdxMemData &data = salesLines();
    QTemporaryDir folder;
    const QString reportFile = folder.filePath(QStringLiteral("report.pdf"));
    const QString bareFile = folder.filePath(QStringLiteral("bare.pdf"));
    // A new form for each run, so that no run starts from the state an earlier Produce left.
    const auto newReport = [&] {
        auto report = std::make_unique<T_ReportForm>();
        report->SetReportTitle(QStringLiteral("Πωλήσεις ανά κατάστημα"));
        report->SetGroupBandField(1, data.FindField(QStringLiteral("SHOP")));
        return report;
    };
    // The same pages, laid out once, for the bare drawing.
    TPageCollector pages;
    // Copied, not referenced: the temporary form is gone at the end of the statement.
    const QFont font = newReport()->ReportFont();
    newReport()->Produce(data, pages);
    RunRatio(
        state,
        [&] {
            // Layout, painting and writing are all timed here. The locals are destroyed in reverse
            // order, the painter before the writer it draws on.
            auto report = newReport();
            QPdfWriter writer(reportFile);
            writer.setResolution(96);
            TPagePainter painter(writer, report->ReportFont());
            report->Produce(data, painter);
        },
        [&] {
            QPdfWriter writer(bareFile);
            // The same resolution as the report's writer, so that the collected cell rectangles
            // mean the same positions on the page.
            writer.setResolution(96);
            // Applied before the QPainter begins, so that the first page already has this
            // geometry.
            TPagePainter::ApplyGeometry(writer, pages.Geometry);
            QPainter painter(&writer);
            bool first = true;
            for (const TReportPage &page : std::as_const(pages.Pages)) {
                // The writer opens with a page of its own, so three pages take two newPage calls.
                if (!first)
                    writer.newPage();
                first = false;
                for (const TPageCell &cell : page.Cells) {
                    QFont cellFont(font);
                    // A cell without a point size of its own takes the report font's.
                    cellFont.setPointSizeF(cell.PointSize > 0 ? cell.PointSize : font.pointSizeF());
                    cellFont.setBold(cell.Bold);
                    cellFont.setItalic(cell.Italic);
                    cellFont.setUnderline(cell.Underline);
                    if (painter.font() != cellFont)
                        painter.setFont(cellFont);
                    // TextDontClip lets a text longer than its cell be drawn whole.
                    painter.drawText(cell.Rect,
                                     int(cell.Alignment) | Qt::AlignTop | Qt::TextDontClip |
                                         (cell.WordWrap ? Qt::TextWordWrap : 0),
                                     cell.Text);
                }
            }
        });
    state.counters["pages"] = benchmark::Counter(double(pages.Pages.size()));
}

void BM_ListReportToXlsxRatio(benchmark::State &state)
{
    application();
    TdxMemData &data = salesLines();
    QTemporaryDir folder;
    QStringList written;
    // Records the name of each workbook instead of opening it; the names are needed for the
    // removal at the end.
    ExcelFileOpener() = [&](const QString &fileName) {
        written.append(fileName);
        return true;
    };
    // The same cells, as texts, for the bare writer.
    QList<TField *> fields;
    // A hidden field still counts when its tag modulo 8 is 1 to 7; a tag of 8 gives 0 and does
    // not.
    for (TField *field : data.Fields())
        if (field->Visible() || (field->Tag() % 8 >= 1 && field->Tag() % 8 <= 7))
            fields.append(field);
    std::vector<QByteArray> cells;
    // One flat list, row after row, with the labels as row 0, hence kRows + 1. The texts are made
    // here, outside the timing.
    cells.reserve(size_t(kRows + 1) * size_t(fields.size()));
    for (TField *field : fields)
        cells.push_back(field->DisplayLabel().toUtf8());
    for (int row = 0; row < kRows; ++row)
        for (TField *field : fields)
            cells.push_back(data.DisplayTextAt(row, *field).toUtf8());
    const QByteArray bareFile = QFile::encodeName(folder.filePath(QStringLiteral("bare.xlsx")));
    RunRatio(
        state,
        [&] {
            QString error;
            if (!ExportToExcel(data, error))
                state.SkipWithError(error.toUtf8().constData());
        },
        [&] {
            lxw_workbook *workbook = workbook_new(bareFile.constData());
            lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
            lxw_format *text = workbook_add_format(workbook);
            format_set_num_format(text, "@");
            const auto columns = size_t(fields.size());
            // Recovers the position from the flat index: with 11 columns, cell 25 goes to row 2,
            // column 3.
            for (size_t i = 0; i < cells.size(); ++i)
                worksheet_write_string(sheet, lxw_row_t(i / columns), lxw_col_t(i % columns), cells[i].constData(),
                                       text);
            // libxlsxwriter assembles the file and frees the workbook with its sheet and format
            // here, so this call belongs inside the timed part.
            workbook_close(workbook);
        });
    // The destination leaves its workbooks for the spreadsheet program.
    for (const QString &file : std::as_const(written))
        QDir(QFileInfo(file).absolutePath()).removeRecursively();
}

BENCHMARK(BM_ListReportToPdfRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ListReportToXlsxRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();

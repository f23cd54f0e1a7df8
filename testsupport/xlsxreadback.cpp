/*
 * Runs a Python script over a workbook and parses its standard output into cells. Script and
 * parser share one line layout of five tab-separated fields, so a change to either must be made in
 * both. The script turns line feeds inside values into spaces, which keeps a cell on one line.
 */
#include "xlsxreadback.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Prints one tab-separated line per non-empty cell: row, column, kind, format, value.
const char *const ReadScript = R"(
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        number = isinstance(cell.value, (int, float)) and not isinstance(cell.value, bool)
        value = repr(float(cell.value)) if number else str(cell.value)
        sys.stdout.write('%d\t%d\t%s\t%s\t%s\n' % (cell.row, cell.column, 'n' if number else 's',
                                                   cell.number_format, value.replace('\n', ' ')))
)";

// Falls back to a search of the PATH; an empty result means no interpreter was found.
QString Python()
{
    // Debian's interpreter, which sees Debian's python3-openpyxl.
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

} // namespace

bool ReadXlsxCells(const QString &fileName, QList<TXlsxCell> &cells, QString &error)
{
    // Cleared first, so a failed read leaves an empty list and not the cells of an earlier file.
    cells.clear();
    const QString python = Python();
    if (python.isEmpty()) {
        error = QStringLiteral("python3 is not installed");
        return false;
    }
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(ReadScript), fileName});
    // A run of more than 60 seconds, a crash and a Python exception, which exits nonzero, all
    // count as failure.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() < 5)
            continue;
        TXlsxCell cell;
        cell.Row = parts.at(0).toInt();
        cell.Column = parts.at(1).toInt();
        cell.Number = parts.at(2) == u"n";
        cell.Format = parts.at(3);
        // A text value may itself contain tabs, so everything from the fifth field on is joined
        // again: x, tab, y arrives as two parts and becomes one value.
        cell.Value = parts.mid(4).join(u'\t');
        cells.append(cell);
    }
    return true;
}

// The result points into cells, so it holds only while that list lives unchanged. Empty cells were
// not listed and give nullptr.
const TXlsxCell *FindXlsxCell(const QList<TXlsxCell> &cells, int row, int column)
{
    for (const TXlsxCell &cell : cells) {
        if (cell.Row == row && cell.Column == column)
            return &cell;
    }
    return nullptr;
}

/*
 * Gathers the text cells of a report's pages into lines and turns them into CSV or HTML bytes,
 * which a separate function writes to disk. AddPage only stores the cells; the columns are worked
 * out anew from all stored lines at each export, so every page has to be added before an export is
 * asked for. Both formats read the same grid and so agree on rows and columns.
 */
#include "PageExport.h"

#include <framework/output/HTMLFile.h>

#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

void TLineGrid::AddPage(const TReportPage &page)
{
    // A cell joins the last line while Row stays the same, so the cells of one printed line have
    // to arrive one after another.
    for (const TPageCell &cell : page.Cells) {
        if (m_lines.empty() || m_lines.back().Row != cell.Row)
            m_lines.push_back({cell.Row, {}});
        m_lines.back().Cells.push_back({cell.Rect.left(), cell.Text, cell.Bold});
    }
}

std::vector<int> TLineGrid::Columns() const
{
    std::vector<int> columns;
    // Positions are rounded to whole pixels, so 9.6 and 10.4 share column 10. Sorting comes first
    // because unique drops only neighbouring duplicates.
    for (const TGridLine &line : m_lines)
        for (const TGridCell &cell : line.Cells)
            columns.push_back(int(std::lround(cell.Left)));
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
}

QList<QStringList> TLineGrid::Lines() const
{
    return Grid(nullptr);
}

QList<QStringList> TLineGrid::Grid(QList<QList<bool>> *bold) const
{
    const std::vector<int> columns = Columns();
    QList<QStringList> lines;
    lines.reserve(qsizetype(m_lines.size()));
    for (const TGridLine &line : m_lines) {
        QStringList texts(qsizetype(columns.size()));
        QList<bool> bolds(qsizetype(columns.size()), false);
        for (const TGridCell &cell : line.Cells) {
            // The rounding has to match the one in Columns(); that way the search hits an existing
            // column exactly and the index stays in range.
            const qsizetype column =
                std::lower_bound(columns.begin(), columns.end(), int(std::lround(cell.Left))) - columns.begin();
            QString &text = texts[column];
            // Two texts of a line that fall into one column are joined with a space, and the
            // column is bold when either is.
            text = text.isEmpty() ? cell.Text : text + u' ' + cell.Text;
            bolds[column] = bolds.at(column) || cell.Bold;
        }
        lines.append(texts);
        if (bold)
            bold->append(bolds);
    }
    return lines;
}

QByteArray TLineGrid::CsvText() const
{
    QByteArray bytes;
    for (const QStringList &line : Lines()) {
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (i > 0)
                text += u';';
            // A text such as a"b becomes "a""b"; an empty column still gives a pair of quotes, so
            // each line has the same number of fields.
            text += u'"' + QString(line.at(i)).replace(u'"', QStringLiteral("\"\"")) + u'"';
        }
        bytes += ConvertCodePage(text, CodePageNone);
        bytes += "\r\n";
    }
    return bytes;
}

QByteArray TLineGrid::HtmlText(const QString &title) const
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
                   THTMLFile::EscapeText(title) + QStringLiteral("</title>\n</head>\n<body>\n<table>\n");
    QList<QList<bool>> bold;
    // Grid appends to both lists once per line, so the same row and column index fits texts and
    // bold flags.
    const QList<QStringList> lines = Grid(&bold);
    for (qsizetype row = 0; row < lines.size(); ++row) {
        html += QStringLiteral("<tr>");
        for (qsizetype column = 0; column < lines.at(row).size(); ++column) {
            const QString text = THTMLFile::EscapeText(lines.at(row).at(column));
            html += bold.at(row).at(column) ? QStringLiteral("<td><b>") + text + QStringLiteral("</b></td>")
                                            : QStringLiteral("<td>") + text + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

bool WriteReportFile(const QString &path, const QByteArray &bytes, QString &errorText)
{
    QSaveFile file(path);
    // The checks run left to right and stop at the first failure. The commit comes last, so a
    // short write returns before path is replaced.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        errorText = QCoreApplication::translate("TListReport", "Το αρχείο δεν δημιουργήθηκε:") + u' ' +
                    QFileInfo(path).fileName() + (file.errorString().isEmpty() ? QString() : u' ' + file.errorString());
        return false;
    }
    return true;
}

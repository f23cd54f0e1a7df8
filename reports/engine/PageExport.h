#pragma once

#include "ReportPage.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The printed lines of a report as a grid for the file exports: every printed line
// is a file line, every distinct left position of a text a column.
class TLineGrid final : public TPageSink
{
public:
    void AddPage(const TReportPage &page) override;

    // The lines, each with one text per column (empty where the line has none).
    QList<QStringList> Lines() const;
    // One line per printed line, every column in double quotes (quotes doubled),
    // separated by ";", in code page 1253.
    QByteArray CsvText() const;
    // A page with a table of the printed lines; texts escaped, charset declared.
    QByteArray HtmlText(const QString &title) const;

private:
    struct TGridCell
    {
        qreal Left;
        QString Text;
        bool Bold;
    };
    struct TGridLine
    {
        int Row;
        std::vector<TGridCell> Cells;
    };
    // The grid's columns: the distinct left positions, in pixels, in order.
    std::vector<int> Columns() const;
    QList<QStringList> Grid(QList<QList<bool>> *bold) const;

    std::vector<TGridLine> m_lines;
};

// Writes bytes into a temporary file beside path and renames it over path, so
// that a failed run leaves neither a half file nor a changed old one. False with
// the reason in errorText.
bool WriteReportFile(const QString &path, const QByteArray &bytes, QString &errorText);

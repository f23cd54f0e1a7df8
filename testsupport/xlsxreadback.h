#pragma once

#include <QList>
#include <QString>

// One cell of a workbook as a spreadsheet program reads it back.
struct TXlsxCell
{
    int Row = 0;     // 1-based
    int Column = 0;  // 1-based
    bool Number = false;
    QString Value;   // the number in plain decimals, or the text
    QString Format;  // the cell's number format
};

// The cells of the first sheet of an .xlsx file, read by openpyxl (Debian's
// python3-openpyxl, installed by scripts/deps). False with the reason in error
// when the reader is missing or the file does not read.
bool ReadXlsxCells(const QString &fileName, QList<TXlsxCell> &cells, QString &error);

// The cell at row and column, or nullptr.
const TXlsxCell *FindXlsxCell(const QList<TXlsxCell> &cells, int row, int column);

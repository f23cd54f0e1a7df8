#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

class TWorkbook;

// The spreadsheet layer of the partner windows: every workbook they read or
// write goes through it. Reading opens an existing .xls or .xlsx file; writing
// creates a new .xlsx. Any failure throws EWorkbookError naming the file; the
// callers clean up as their own rules say.
class EWorkbookError : public std::runtime_error
{
public:
    EWorkbookError(const QString &fileName, const QString &reason);
    QString FileName() const { return m_fileName; }
    QString Reason() const { return m_reason; }
    // "<reason>: <file name>", the text a window shows.
    QString Text() const;

private:
    QString m_fileName;
    QString m_reason;
};

// An existing workbook opened for reading. Sheets, rows and columns count from 1.
class TWorkbookFile
{
public:
    // Opens the file (.xls or .xlsx, by content) and selects its first sheet.
    explicit TWorkbookFile(const QString &fileName);
    ~TWorkbookFile();
    TWorkbookFile(const TWorkbookFile &) = delete;
    TWorkbookFile &operator=(const TWorkbookFile &) = delete;

    QString FileName() const { return m_fileName; }
    int SheetCount() const;
    // Selects the n-th sheet; a number outside the workbook throws.
    void SelectSheet(int sheet);
    // The used rows of the selected sheet counted from row 1: the number of its
    // last row that holds a cell (a sheet with rows 3 to 7 gives 7), 0 when empty.
    int UsedRowCount() const;

    // The cell's value: an invalid QVariant when empty, a double for a number
    // cell, a QString for any other.
    QVariant Value(int row, int column) const;
    // The cell as text: empty for an empty cell, a number with the program's
    // decimal separator (2.5 gives "2,5" on a comma workstation), text as it stands.
    QString Text(int row, int column) const;

private:
    QString m_fileName;
    std::unique_ptr<TWorkbook> m_book;
};

// A new .xlsx workbook with one sheet, written when saved.
class TNewWorkbook
{
public:
    TNewWorkbook();
    ~TNewWorkbook();
    TNewWorkbook(const TNewWorkbook &) = delete;
    TNewWorkbook &operator=(const TNewWorkbook &) = delete;

    void SetText(int row, int column, const QString &text);
    void SetNumber(int row, int column, double value);
    // The text format "@" for a whole column: what is written there stays text.
    void SetColumnTextFormat(int column);
    // A column's width in characters.
    void SetColumnWidth(int column, double width);

    // Writes the workbook to the file (replacing it); throws on failure.
    void SaveAs(const QString &fileName);

private:
    struct TCell
    {
        QString Text;
        double Number = 0;
        bool IsNumber = false;
    };
    struct TColumn
    {
        bool TextFormat = false;
        double Width = -1;
    };
    QMap<QPair<int, int>, TCell> m_cells;
    QMap<int, TColumn> m_columns;
};

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One spreadsheet workbook, read whole when opened: its sheets and, for the
// selected sheet, the cells that hold a value. Rows and columns count from 1.
//
// .xlsx: shared strings, inline strings, cached formula values and the number
// formats of the cell styles (built-in and custom). .xls (BIFF, through libfreexl):
// values and sheets only; a cell of an .xls file has no number format.
class TWorkbook
{
public:
    struct Cell
    {
        QString Text;     // a number as its shortest text with "." as decimal mark
        bool IsNumber = false;
        double Number = 0;
        QString NumberFormat; // empty when the file gives none ("General")
    };

    TWorkbook();
    ~TWorkbook();
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;

    // Opens the file by its content (.xlsx is a zip archive, .xls a compound
    // document) and selects its first sheet. False with Error() when the file
    // cannot be read.
    bool Open(const QString &fileName);
    QString Error() const { return m_error; }

    int SheetCount() const { return int(m_sheetNames.size()); }
    QStringList SheetNames() const { return m_sheetNames; }
    // Selects a sheet (from 1); false with Error() for a number outside the
    // workbook or a sheet that cannot be read.
    bool SelectSheet(int sheet);

    // The used range of the selected sheet: from the first to the last row that
    // holds a cell; 0 rows for an empty sheet.
    int FirstUsedRow() const { return m_firstRow; }
    int UsedRowCount() const { return m_lastRow >= m_firstRow && m_lastRow > 0 ? m_lastRow - m_firstRow + 1 : 0; }

    // The rows of the selected sheet that hold a cell, in order.
    const QList<int> &UsedRows() const { return m_usedRows; }
    // The largest sheet a workbook can have; a file with a cell beyond it is refused.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    // The cell, or an empty one.
    Cell CellAt(int row, int column) const;
    QString CellText(int row, int column) const { return CellAt(row, column).Text; }
    // Whether a number format shows a percent ("0%", "0.00%", a custom one with "%").
    static bool IsPercentFormat(const QString &numberFormat);

    // For the file readers: a cell of the sheet being read.
    void SetCell(int row, int column, const Cell &cell);

private:
    static qint64 Key(int row, int column) { return (qint64(row) << 20) | column; }

    QString m_error;
    QStringList m_sheetNames;
    QHash<qint64, Cell> m_cells;
    int m_firstRow = 0;
    int m_lastRow = 0;
    QList<int> m_usedRows;
    std::unique_ptr<class TWorkbookReader> m_reader;
};

// The bounds of reading an .xls file, which runs in a child process: its time
// in seconds, the memory it may take beyond what the program uses, and the cells
// a sheet may declare (CellsPerByte for each byte of the file, at least MinCells).
// ChildStart, when set, runs in the child before it reads (tests stand in a
// reader that crashes or hangs with it).
struct TXlsReadLimits
{
    int Seconds = 60;
    quint64 MemoryBudget = quint64(512) << 20;
    quint64 CellsPerByte = 32;
    quint64 MinCells = 1000000;
    void (*ChildStart)() = nullptr;
};
TXlsReadLimits &XlsReadLimits();

// The text of a number as a cell shows it without format: up to 15 significant
// digits, "." as decimal mark, no exponent for ordinary magnitudes.
QString WorkbookNumberText(double value);

// What reads one file kind.
class TWorkbookReader
{
public:
    virtual ~TWorkbookReader() = default;
    virtual QStringList SheetNames() const = 0;
    // Fills the book's cells of the sheet (from 0); false with error.
    virtual bool ReadSheet(int index, TWorkbook &book, QString &error) = 0;
};

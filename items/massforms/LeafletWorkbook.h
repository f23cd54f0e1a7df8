#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace fb {
class Transaction;
}

// Where a leaflet's offers stand in a workbook: a PROSPECTUSEXCEL layout, or the
// fixed layout "0 - Αρχείο Kestrano" (sheet 1 from row 1, barcode, price and
// points in columns 1 to 3, no header, every row taken).
struct TLeafletLayout
{
    QString FileName;
    int Sheet = 1;
    int StartRow = 1;
    int Barcode = 1;
    int Price = 2;
    int Points = 3;
    int CodeRow = 0, CodeColumn = 0;
    int TitleRow = 0, TitleColumn = 0;   // TitleRow 0 or less: no leaflet header
    int Date1Row = 0, Date1Column = 0;
    int Date2Row = 0, Date2Column = 0;
    bool CommonPrice = true;
    bool Fixed = false;                  // rows with an empty barcode are taken too
};

// The layout row of PROSPECTUSEXCEL; nothing when there is no such row.
std::optional<TLeafletLayout> ReadLeafletLayout(fb::Transaction &transaction, int layoutId);

// What a workbook gives: the leaflet file's lines (with the header line first
// when the layout has one and both dates were read), and what to tell the user.
struct TLeafletWorkbookLines
{
    QStringList Lines;
    bool HasHeader = false;
    QStringList HeaderErrors;   // one per header cell that could not be read
    QString Error;              // a row that could not be read: nothing is imported
};

// Reads the workbook by the layout; a file that cannot be opened throws
// EWorkbookError.
TLeafletWorkbookLines ReadLeafletWorkbook(const QString &fileName, const TLeafletLayout &layout);

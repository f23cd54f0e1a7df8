#pragma once

#include <QChar>
#include <QList>
#include <QString>

class QDateTime;

// The files a supplier order is written into, all in the program folder: a text
// file, an Excel workbook (.xlsx) or, for OK Markets stores, one fixed-width
// file per item category.

// ORDERPARAM.ORD_EXPFILETYPE.
namespace OrderFileType {
constexpr int Text = 0;
constexpr int Excel = 1;
constexpr int OkMarkets = 10;
}

// One order line as the files need it.
struct TOrderFileLine
{
    QString Barcode;
    QString Description;
    double Quantity = 0;
    QString Code;
    int Type = 0;
};

// The extension of an order file type: ".txt", ".xlsx", nothing for the others.
QString OrderFileExtension(int fileType);

// The name of a text or Excel order file without extension: the profile's
// pattern with its placeholders filled, or serial + "_" + yyMMddhhmmss + "_" +
// the order number when the pattern is empty.
QString OrderFileBaseName(const QString &pattern, int serial, const QString &orderNo, const QDateTime &now);

// The name of an OK Markets category file: yyMMdd_hhmmss_<category>.ov.
QString CategoryFileName(const QDateTime &now, int category);

// One line of a category file: "0", the code right-aligned in six characters
// (a longer code whole) and the quantity as "%9.3f" with a decimal point.
QString CategoryLine(const QString &code, double quantity);

// The text file: barcode, separator, quantity (shortest text, program decimal
// separator), CR LF, in code page 1253. False when the file cannot be written.
bool WriteTextOrderFile(const QString &fileName, const QList<TOrderFileLine> &lines, QChar separator);

// The lines of one category (IT_TYPE) as a category file. False on a write error.
bool WriteCategoryOrderFile(const QString &fileName, const QList<TOrderFileLine> &lines, int category);

// The Excel file: column 1 as text, widths 15, 35 and 10, the headings
// "Barcode", "Περιγραφή", "Ποσότητα" and a row per line. Throws EWorkbookError.
void WriteExcelOrderFile(const QString &fileName, const QList<TOrderFileLine> &lines);

// True for a file with content; an existing empty file is deleted and gives false.
bool IsNonEmptyFile(const QString &fileName);

// The program folder with a trailing "/".
QString OrderFolder();

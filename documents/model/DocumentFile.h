#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}

// The fixed-width document file: one line per document line, each repeating the
// header values of its document, documents separated by an empty line. On disk it
// is Windows Greek text with CR LF line ends; numbers carry three decimals and
// the decimal comma, dates are "dd/MM/yy" (years of the 2000s).

// One line of a document as written.
struct TDocumentFileLine
{
    QDate Date;
    QString SeriesCode;
    QString Number;
    QString AccountCode;
    double DocDiscount = 0;
    QString Barcode;
    double Quantity = 0;
    double Price = 0;
    double LineDiscount = 0;
    double SuggPrice = 0;
    QString SellerCode;
    QString LineComment;
    QString DocComment;
    QString Description;
};

// The line in its columns (no line end).
QString FormatDocumentFileLine(const TDocumentFileLine &line);
// The file's bytes: every line (an empty one included) in code page 1253 ending in CR LF.
QByteArray EncodeDocumentFile(const QStringList &lines);
// The lines of a file's bytes (CR LF, LF or CR ends a line).
QStringList DecodeDocumentFile(const QByteArray &bytes);

// One line as read: each field's text trimmed and cut to its width.
struct TDocumentFileRecord
{
    QString Date;         // 8
    QString SeriesCode;   // 6
    QString Number;       // 6
    QString AccountCode;  // 15
    QString DocDiscount;  // 12
    QString Barcode;      // 15
    QString Quantity;     // 10
    QString Price;        // 12
    QString LineDiscount; // 12
    QString SuggPrice;    // 12
    QString SellerCode;   // 5
    QString LineComment;  // 39
    QString DocComment;   // 39
    QString Description;  // 39
};

TDocumentFileRecord ReadDocumentFileLine(const QString &line);
// A number of the file: digits with at most one "," or "." (no sign, no thousands separator).
bool IsDocumentFileNumber(const QString &text);
// Its value; 0 when the text is not such a number.
double DocumentFileNumber(const QString &text);
// "dd/MM/yy" with a year of the 2000s; invalid when the text is not such a date.
QDate ParseDocumentFileDate(const QString &text);
QString FormatDocumentFileDate(const QDate &date);

// What the check pass of an import needs to know besides the file.
struct TDocumentFileCheckParams
{
    int DocType = 0;            // DK_TYPE of the window; also the ACC_TYPE of its parties
    QString AccountLabel;       // "Προμηθευτής", "Πελάτης" or empty
    QString FixedAccountCode;   // chosen for the whole file; empty none
    QString FixedSeriesCode;    // chosen for the whole file; empty none
    bool CurrentHasAccount = false; // the window's current document has an ACC_CODE
    bool CurrentHasNumber = false;  // ... and a number
    QDate LockDate;
    QDate WorkingDate;
};

struct TDocumentFileCheck
{
    QStringList Errors;
    // A date on or before the lock date was found: the notice is shown once, it is no error.
    bool LockNotice = false;
    int DocumentCount = 1;
};

// The check pass: every line checked in its order against the database; any
// error means the file is not imported.
TDocumentFileCheck CheckDocumentFile(fb::Transaction &transaction, const QStringList &lines,
                                     const TDocumentFileCheckParams &params);

// One document of the file as the import pass enters it.
struct TDocumentFilePlanLine
{
    int LineNumber = 0; // 1-based in the file
    TDocumentFileRecord Record;
    QDate Date;         // the line's date, or the last date read before it
};

struct TDocumentFileDocument
{
    // The lines to enter (those dated after the lock date).
    QList<TDocumentFilePlanLine> Lines;
    // The document's date: that of its last line.
    QDate Date;
    bool Save = false; // dated after the lock date and holding lines
};

// The documents of the file: an empty line ends a document; a line whose date
// column is empty takes the last date read; a date that does not parse is today's.
QList<TDocumentFileDocument> PlanDocumentFileImport(const QStringList &lines, const QDate &lockDate,
                                                    const QDate &today);

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The small pieces every file connector shares: folders and file names as the
// ERP writes them, fixed columns, numbers and dates of the exchange files, and
// the code pages of their lines.
namespace ExchangeFiles {

// The folder of a stored PATH as a local folder with a trailing "/": ".\" (or an
// empty PATH) is the program folder, a relative path lies under it, "\" is a
// path delimiter.
QString LocalFolder(const QString &storedPath);
// folder + name when that file exists, else the one file of the folder whose
// name differs from name only in case, else folder + name (missing).
QString FindFile(const QString &folder, const QString &name);
// path with its last extension replaced by extension (".iim"), found as FindFile does.
QString WithExtension(const QString &path, const QString &extension);

// Columns first..last of line, counted from 1; shorter lines give what they hold.
QString Columns(const QString &line, int first, int last);
// Columns first..last trimmed and cut to width characters.
QString TextField(const QString &line, int first, int last, int width);

// A number of digits with at most one decimal separator ("," or "."), with
// neither sign nor blanks inside; false (value untouched) for anything else,
// an empty text included.
bool ReadPlainNumber(const QString &text, double &value);
// A number with "," or "." as separator and an optional sign; false for anything else.
bool ReadNumber(const QString &text, double &value);
// yyyymmdd as that day at midnight; an invalid date-time when it is no date.
QDateTime ReadCompactDate(const QString &text);

// The line's text: DOS Greek (code page id 0) when dosGreek, else Windows-1253.
QString DecodeLine(const QByteArray &bytes, bool dosGreek);
QByteArray EncodeLine(const QString &text, bool dosGreek);
// True when the line holds nothing but blanks.
bool IsBlankLine(const QString &line);

// "%-w.ws": cut to width, padded with blanks on the right.
QString LeftAligned(const QString &text, int width);
// "%w.ws": cut to width (its first characters), padded with blanks on the left.
QString RightAligned(const QString &text, int width);

// The day number of the ERPs (days since 30 December 1899).
int DayNumber(const QDate &date);

} // namespace ExchangeFiles

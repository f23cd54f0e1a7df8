#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

class QDateTime;

// Parsers of delimited lines, device answers and loosely typed dates. Positions
// are indexes into the text, from 0.

// The text without the blanks and control characters at its two ends.
QString TrimControls(const QString &text);
QStringView TrimControls(QStringView text);

// Reads the field at pos and moves pos past it and its separator (a null
// separator means ","). Leading blanks are skipped; a field may be quoted with
// double quotes or apostrophes, quoting protects the separator; a carriage
// return or line feed ends the field. True when the trimmed field is not
// empty; at a carriage return or line feed it returns false without moving.
bool NextCsvToken(qsizetype &pos, const QString &line, QString &field, QChar separator = QChar());
// NextCsvToken without copying, for a field that holds no quote character: its
// trimmed text as a view into line (empty at a carriage return, line feed or
// the end), pos moved as NextCsvToken moves it. Nothing for a field with a
// quote character; pos is then on its first character, for NextCsvToken.
std::optional<QStringView> NextPlainCsvToken(qsizetype &pos, QStringView line, QChar separator = QChar());

// Searches text from pos for startTag and collects what follows it up to
// endTag (both compared with Latin letters upper-cased). True when both tags
// were found and the trimmed value is not empty; pos is then on the end tag.
// Without an end tag the collected text stays in value and the result is false;
// without a start tag nothing moves.
bool ExtractBetweenTags(
    qsizetype &pos, const QString &text, QString &value, const QString &startTag, const QString &endTag);

// A date and time typed loosely ("1/2/2024", "01022024", "01.02.24 9:05"):
// day, month, year (two or four digits, two-digit years below 50 are 20yy),
// then optionally hour, minutes and seconds. Invalid when it cannot be read.
QDateTime ParseDateTimeText(const QString &text);

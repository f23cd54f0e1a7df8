#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// The fields of the partners' import files, read strictly. A field that does not
// hold what its column takes refuses its line, which the import names (file, line
// number, field) and passes by, instead of storing 0 or stopping the whole run
// with the database's own text.

// What a number field of a file may hold.
struct TPartnerNumberRule
{
    // "." separates thousands (dropped) and "," is the decimal mark; otherwise ","
    // and "." are both the decimal mark and at most one of them may stand.
    bool ThousandsDots = false;
    // A leading "-" or "+"; without it a "-" refuses the field as negative.
    bool AllowSign = false;
    // An empty field reads as 0; otherwise it refuses the line.
    bool EmptyIsZero = false;
    // The digits before the decimal mark that the column holds (NUMERIC(12,3): 9).
    int IntegerDigits = 9;
};

// The value of a number field, or why the field is refused.
struct TPartnerNumber
{
    std::optional<double> Value;
    QString Refusal;
};

TPartnerNumber ReadPartnerNumber(const QString &text, const TPartnerNumberRule &rule);

// A field that refuses its line: the field's name and the reason.
class ERefusedField final : public std::runtime_error
{
public:
    ERefusedField(const QString &field, const QString &refusal);
    QString Field;
    QString Refusal;
};

// The value of the field; throws ERefusedField naming the field when it is refused.
double RequirePartnerNumber(const QString &text, const TPartnerNumberRule &rule, const QString &field);
// Throws ERefusedField when the text is longer than the column or holds characters
// that the database's code page (1253) cannot store.
void RequirePartnerText(const QString &text, int width, const QString &field);

// Whether every character of the text exists in code page 1253.
bool FitsWindowsGreek(const QString &text);

// A partner's text file: UTF-8 when its bytes are valid UTF-8, else code page 1253.
QString DecodePartnerFile(const QByteArray &bytes);

// The message of a refused line: the file, the line's number (from 1), the field
// and the reason.
QString RefusedLineText(const QString &file, int lineNumber, const QString &field, const QString &refusal);

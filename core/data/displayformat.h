#pragma once

#include <QDateTime>
#include <QString>

// The number and date conventions of the program: decimal ",", thousands ".",
// no currency symbol, dates as day/month/year.
struct FormatSettings
{
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    int currencyDecimals = 2;
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
};

// The program-wide settings; the main window may change them at start-up.
FormatSettings &ProgramFormatSettings();

// A number by a float mask: "0" a digit always shown, "#" a digit shown when not
// zero, "." the decimal point, "," grouping of thousands, text in quotes as is, up
// to three sections "positive;negative;zero". An empty mask gives FloatToStr.
QString FormatFloat(const QString &mask, double value);
// A number with exactly decimals decimals after the program's decimal separator,
// thousands grouped.
QString FormatDecimals(double value, int decimals);
// Up to 15 significant digits, no grouping, the program's decimal separator.
QString FloatToStr(double value);
// Reads a number typed with "," or "." as the decimal mark (grouping marks are
// skipped when both appear). ok is false for text that is not a number.
double StrToFloat(const QString &text, bool *ok);

// A date and time by a date mask: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh,
// n nn (minutes; m right after h also means minutes), s ss, z zzz, "/" and ":"
// as themselves, text in quotes as is.
QString FormatDateTime(const QString &mask, const QDateTime &value);
// The short date format, and the long time appended when the time is not midnight.
QString DateToStr(const QDate &date);
QString TimeToStr(const QTime &time);
QString DateTimeToStr(const QDateTime &value);
// Reads a date (or date and time) written by the short date format ("d/m/yyyy",
// also with "-" or "." separators, two-digit years as 20yy) or in ISO form.
QDateTime StrToDateTime(const QString &text, bool *ok);

/*
 * Turns the program's values into the text the tax platform's XML uses and back again: flags,
 * amounts, dates and times. It also lays an XML text out for reading and computes the uid of an
 * invoice. The functions keep no state between calls, and input that cannot be read gives a
 * neutral result (0, a null date or the text itself) instead of an error.
 */
#include "MyDataTypes.h"

#include <QCryptographicHash>
#include <QStringList>

QString BoolToXml(const QString &flag)
{
    return flag == QLatin1String("T") ? QStringLiteral("true") : QStringLiteral("false");
}

double XmlToFloat(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

QString FloatToXml(double value)
{
    return QString::number(value, 'f', 2);
}

QString DateToXml(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TimeToXml(const QTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss")) + QLatin1String(".00");
}

QDate XmlToDate(const QString &text)
{
    if (text.size() < 10)
        return {};
    bool yearOk = false, monthOk = false, dayOk = false;
    const int year = text.mid(0, 4).toInt(&yearOk);
    const int month = text.mid(5, 2).toInt(&monthOk);
    const int day = text.mid(8, 2).toInt(&dayOk);
    if (!yearOk || !monthOk || !dayOk)
        return {};
    // Digits alone are not enough: "2024-02-30" passes the checks above, and QDate turns it into a
    // null date.
    return QDate(year, month, day);
}

QString XmlDateToDisplay(const QString &text)
{
    if (text.size() < 10)
        return text;
    return text.mid(8, 2) + QLatin1Char('/') + text.mid(5, 2) + QLatin1Char('/') + text.mid(0, 4);
}

QString PrettyPrintXml(const QString &text, int width)
{
    if (text.isEmpty())
        return {};
    static const QString lineBreak = QStringLiteral("\r\n");

    // A tag starts a line, except a closing tag that follows an element's text.
    QString broken;
    broken.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            const bool closing = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('/');
            // With "<a><b>x</b></a>" the break comes before <b> and before </a>, but not before
            // </b>, which follows text. That gives three lines.
            if ((!closing && i > 0) || (closing && i > 0 && text.at(i - 1) == QLatin1Char('>')))
                broken += lineBreak;
        }
        broken += c;
    }

    // Lines as a string list reads them: CR LF, LF or CR ends one; a final break adds no empty line.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < broken.size(); ++i) {
        const QChar c = broken.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(broken.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < broken.size() && broken.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < broken.size())
        lines.append(broken.mid(start));

    QString result;
    result.reserve(broken.size() * 2);
    int level = 0;
    // The level can fall below zero: an opening tag with a slash in an attribute, such as a
    // namespace, does not raise it, yet its closing tag lowers it.
    auto indent = [&](int atLevel) { return QString(qMax(0, atLevel * width), QLatin1Char(' ')); };
    for (const QString &line : std::as_const(lines)) {
        if (!line.contains(QLatin1Char('/'))) {
            result += indent(level) + line + lineBreak;
            ++level;
        } else if (line.startsWith(QLatin1String("</"))) {
            --level;
            result += indent(level) + line + lineBreak;
        } else {
            result += indent(level) + line + lineBreak;
        }
    }
    return result;
}

QString MyDataInvoiceUid(const TIssuer &issuer, const TInvoiceHeader &header)
{
    // An empty part still keeps its dash, so the positions never shift:
    // "123456789-2024-03-05-0-1.1-A-7" with branch 0, and "123456789-2024-03-05--1.1-A-7" without
    // one.
    const QStringList parts{issuer.vatNumber.trimmed(), header.issueDate.trimmed(), issuer.branch.trimmed(),
                            header.invoiceType.trimmed(), header.series.trimmed(), header.aa.trimmed()};
    const QByteArray hash = QCryptographicHash::hash(parts.join(QLatin1Char('-')).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(hash.toHex().toUpper());
}

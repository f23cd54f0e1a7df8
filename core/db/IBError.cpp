/*
 * Turns a server error into the text shown to the user. TranslateIBError picks a sentence by SQL
 * code and, for two of the codes, appends the name that ExtractErrorFieldName cuts out of the
 * message; a code it does not know keeps the server's own text behind the number.
 */
#include "IBError.h"

#include <QCoreApplication>

namespace {

bool isNameDelimiter(QChar c)
{
    return c == u' ' || c == u',' || c == u':' || c == u'\'';
}

// A name as newer servers quote it, "TABLE"."COLUMN", reads as the bare column.
QString bareColumnName(QString name)
{
    if (!name.startsWith(u'"'))
        return name;
    name.remove(u'"');
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.mid(dot + 1) : name;
}

} // namespace

QString ExtractErrorFieldName(const QString &message)
{
    qsizetype word = message.indexOf(QLatin1String("column"));
    if (word < 0)
        word = message.indexOf(QLatin1String("Field"));
    if (word < 0)
        return {};
    // Six is the length of "column"; after the shorter "Field" it also steps over the character
    // that follows. Past the end of the message, both loops stop at once and the name comes out
    // empty.
    qsizetype i = word + 6;
    while (i < message.size() && isNameDelimiter(message.at(i)))
        ++i;
    const qsizetype start = i;
    while (i < message.size() && !isNameDelimiter(message.at(i)))
        ++i;
    return bareColumnName(message.mid(start, i - start));
}

QString TranslateIBError(const QString &message, int sqlCode)
{
    switch (sqlCode) {
    case -803:
        return QCoreApplication::translate("IBError", "Η εγγραφή υπάρχει στο αρχείο") + ExtractErrorFieldName(message);
    case -625:
        return QCoreApplication::translate("IBError", "Δεν έχει ορισθεί τιμή στο πεδίο ") + ExtractErrorFieldName(message);
    case -530:
        return QCoreApplication::translate("IBError", "Η εγγραφή σχετίζεται με άλλες εγγραφές");
    case -913:
        // A row another station changed and has not yet committed, or a deadlock, after every try.
        return QCoreApplication::translate("IBError",
            "Η εγγραφή αλλάζει αυτή τη στιγμή από άλλο σταθμό εργασίας. Δοκιμάστε ξανά σε λίγο.");
    default:
        // For example, code -104 with message "abc" reads "(-104)abc".
        return u'(' + QString::number(sqlCode) + u')' + message;
    }
}

/*
 * Compares, tests and prints the column values the transfer moves, and turns database errors into
 * messages about a field. SameTransferValue and IsZeroTransferValue settle nulls first and then
 * share NumberIn, so the integer and floating types meet as doubles. DatabaseErrorText relies on
 * FieldNamedByDatabaseMessage to pull a field name out of the server's wording, then looks it up
 * in the table to get the caption. The functions keep no state between calls.
 */
#include "TransferValues.h"

#include "DataDef.h"
#include <core/data/variantkind.h>
#include <core/db/fberror.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <optional>

namespace {

// The number a value holds, read in place for the kinds the database gives (the
// engine compares every field of every row); nullopt for a value that is no number.
std::optional<double> NumberIn(const QVariant &value)
{
    // Each cast of constData must name exactly the type of its case, because the stored bytes are
    // read without conversion.
    switch (value.typeId()) {
    case QMetaType::Int: return *static_cast<const int *>(value.constData());
    case QMetaType::LongLong: return double(*static_cast<const qlonglong *>(value.constData()));
    case QMetaType::Double: return *static_cast<const double *>(value.constData());
    case QMetaType::Short: return *static_cast<const short *>(value.constData());
    default: return IsNumberVariant(value) ? std::optional<double>(value.toDouble()) : std::nullopt;
    }
}

} // namespace

bool SameTransferValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    const std::optional<double> aNumber = NumberIn(a);
    const std::optional<double> bNumber = NumberIn(b);
    // The tolerance absorbs rounding between types: 2.5 and 2.5000000001 are the same, 2.5 and
    // 2.501 are not.
    if (aNumber && bNumber)
        return std::fabs(*aNumber - *bNumber) < 1e-9;
    // When just one side counts as a number and either is a string, the texts decide: the number 5
    // matches "5" but not "05".
    if (IsNumberVariant(a) != IsNumberVariant(b) && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
        return a.toString() == b.toString();
    // Tested before QDate so that a date against a date with time is compared as midnight of that
    // day; comparing as dates first would drop the time and match any hour.
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    if (a.typeId() == QMetaType::QTime || b.typeId() == QMetaType::QTime)
        return a.toTime() == b.toTime();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

bool IsZeroTransferValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    const std::optional<double> number = NumberIn(value);
    // Exact on purpose of the test against 0.0: 1e-12 is not zero here, although SameTransferValue
    // finds it equal to 0.
    return number && *number == 0.0;
}

QString TransferValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return value.toString();
    }
}

QString FieldNamedByDatabaseMessage(const QString &message)
{
    qsizetype at = message.indexOf(QLatin1String("column"));
    // The offsets 6 here and 5 below are the lengths of "column" and "Field", so the scan starts
    // just behind the word found.
    qsizetype wordStart = at >= 0 ? at + 6 : -1;
    if (at < 0) {
        at = message.indexOf(QLatin1String("Field"));
        wordStart = at >= 0 ? at + 5 : -1;
    }
    if (wordStart < 0)
        return {};
    const auto separator = [](QChar c) {
        return c == u' ' || c == u',' || c == u':' || c == u'"' || c == u'\'';
    };
    qsizetype i = wordStart;
    while (i < message.size() && separator(message.at(i)))
        ++i;
    QString word;
    // A qualified name ("TABLE"."FIELD") names its field last.
    while (i < message.size() && message.at(i) != u' ' && message.at(i) != u',' && message.at(i) != u':'
        && message.at(i) != u'\n') {
        if (message.at(i) != u'"' && message.at(i) != u'\'')
            word += message.at(i);
        ++i;
    }
    // For column "ITEM"."IT_ID" the loop has dropped the quotes and collected ITEM.IT_ID, so the
    // part after the last dot, IT_ID, is returned.
    const qsizetype dot = word.lastIndexOf(u'.');
    return dot >= 0 ? word.mid(dot + 1) : word;
}

QString DatabaseErrorText(const fb::DatabaseError &error, const TTRec &table)
{
    const QString name = FieldNamedByDatabaseMessage(error.message());
    const TFRec *field = name.isEmpty() ? nullptr : table.FindField(name);
    // Covers both a message that names no field and a name the table does not have, such as a
    // field of another table.
    if (!field)
        return error.message();
    QString text;
    switch (error.sqlCode()) {
    case -803:
        text = QCoreApplication::translate("TImpData", "Η εγγραφή υπάρχει στο αρχείο ");
        break;
    case -625:
        text = QCoreApplication::translate("TImpData", "Δεν έχει ορισθεί τιμή στο πεδίο ");
        break;
    case -530:
        text = QCoreApplication::translate("TImpData", "Η εγγραφή σχετίζεται με άλλες εγγραφές ");
        break;
    default:
        text = QCoreApplication::translate("TImpData", "Σφάλμα στο πεδίο");
        break;
    }
    return text + field->Caption + QLatin1String(" (") + field->Name + u')';
}

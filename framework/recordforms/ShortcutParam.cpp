/*
 * Turns the current record of a master dataset into the parameter text of a shortcut, and converts
 * between such text and a list of values. ShortcutParamText chooses by kind between a single key
 * and the document header, whose values are joined with commas. JoinShortcutParam and
 * SplitShortcutParam must keep the same quoting rules, since one has to read what the other
 * writes.
 */
#include "ShortcutParam.h"

#include <core/data/dataset.h>
#include <core/data/field.h>

namespace {

// Stands for an empty value inside a document parameter, so that each header value keeps its
// position.
const QString EmptyValue = QStringLiteral("&N");

QString fieldText(const TDataSet &master, const QString &name)
{
    const TField *field = master.FindField(name);
    if (!field || field->IsNull())
        return EmptyValue;
    // Numeric fields are written as whole numbers, whatever display format the field has.
    const QString text = field->IsNumeric() ? QString::number(field->AsLargeInt()) : field->AsString();
    return text.isEmpty() ? EmptyValue : text;
}

QString documentParam(const TDataSet &master)
{
    static const QStringList header = {QStringLiteral("DS_ID"),  QStringLiteral("ACC_CODE"),
                                       QStringLiteral("CA_POS"), QStringLiteral("RC_OPERATOR"),
                                       QStringLiteral("PA_ID"),  QStringLiteral("SL_ID"),
                                       QStringLiteral("SD_ID"),  QStringLiteral("RC_COMMENT")};
    QStringList values;
    for (const QString &name : header)
        values.append(fieldText(master, name));
    if (master.FindField(QStringLiteral("WH_ID")))
        values.append(fieldText(master, QStringLiteral("WH_ID")));
    // Without WH_ID2 the text ends with the comma of the value before it.
    values.append(master.FindField(QStringLiteral("WH_ID2")) ? fieldText(master, QStringLiteral("WH_ID2"))
                                                             : QString());
    return JoinShortcutParam(values);
}

// The one key value of a kind, empty when the field is missing or empty.
QString keyParam(const TDataSet &master, const QString &name)
{
    const QString text = fieldText(master, name);
    // A single key has no position to hold, so the empty mark is turned back into an empty text.
    return text == EmptyValue ? QString() : text;
}

} // namespace

QStringList SplitShortcutParam(const QString &param)
{
    QStringList values;
    // An empty text gives no values at all, whereas a single comma gives two empty ones.
    if (param.isEmpty())
        return values;
    QString value;
    bool quoted = false;
    // A quote opens a quoted value only as the first character after a comma or at the beginning;
    // elsewhere it is ordinary text, so a"b is read unchanged.
    bool atStart = true;
    for (qsizetype i = 0; i < param.size(); ++i) {
        const QChar c = param.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one and a single quote ends the quoted
            // part: "a,""b",c gives the values a,"b and c.
            if (c != u'"')
                value += c;
            else if (i + 1 < param.size() && param.at(i + 1) == u'"')
                value += param.at(++i);
            else
                quoted = false;
            continue;
        }
        if (c == u',') {
            values.append(value);
            value.clear();
            atStart = true;
        } else if (c == u'"' && atStart) {
            quoted = true;
            atStart = false;
        } else {
            value += c;
            atStart = false;
        }
    }
    // The last value has no comma after it, so it is added here; a text ending in a comma thus
    // ends with an empty value.
    values.append(value);
    return values;
}

QString JoinShortcutParam(const QStringList &values)
{
    QStringList texts;
    for (const QString &value : values) {
        // Quotes in the middle of a value need no quoting by themselves, but once the value is
        // quoted each of them is doubled: 5",x becomes "5"",x".
        if (value.contains(u',') || value.startsWith(u'"'))
            texts.append(u'"' + QString(value).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"');
        else
            texts.append(value);
    }
    return texts.join(u',');
}

QString ShortcutParamText(const TDataSet &master, int kind)
{
    switch (kind) {
    case 1:
        return keyParam(master, QStringLiteral("IT_ID"));
    case 2:
        return documentParam(master);
    case 3:
        return keyParam(master, QStringLiteral("ACC_ID"));
    case 6:
        return keyParam(master, QStringLiteral("CD_CODE"));
    default:
        return QString();
    }
}

TShortcutAdder &ShortcutAdder()
{
    // The function object is empty until it is assigned, and calling it then would throw, so
    // callers test it first.
    static TShortcutAdder adder;
    return adder;
}

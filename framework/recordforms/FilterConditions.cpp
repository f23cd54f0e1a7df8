/*
 * Turns the rows of the filter form into one SQL condition. TypeCodeOf reduces a dataset field to
 * a type code, StoredValue normalises what was typed for that type, and BuildCondition later joins
 * each criterion's column, operator and value. The type code decides how a value is written: bare
 * for numbers, quoted for dates and times, and through BuildLikeCondition for text.
 */
#include "FilterForm.h"

#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/numbers/NumberText.h>
#include <core/text/sqlconditions.h>
#include <core/text/storabletext.h>

#include <QDateTime>

namespace {

// A bit in the field's Tag, tested with a mask, so other bits may be set as well: 0x101 still
// matches.
constexpr int TagDigitInText = 0x100;

bool isSignedNumber(const QString &text)
{
    return IsSignedNumericText(text, true, true);
}

QString withDecimalPoint(QString text)
{
    return text.replace(u',', u'.');
}

// A value of a type without its own conversion: a number as typed, anything
// else as a string literal, so that no typed text becomes part of the statement.
QString plainLiteral(const QString &value)
{
    return isSignedNumber(value) ? withDecimalPoint(value) : SqlQuoted(value);
}

} // namespace

bool T_FilterForm::IsNumberType(int typeCode)
{
    switch (typeCode) {
    case tcSmallint:
    case tcInteger:
    case tcFloat:
    case tcCurrency:
    case tcBCD:
    // Counted as a number for what may be typed, although BuildCondition searches it as text.
    case tcDigitInText:
    case tcLargeint:
        return true;
    default:
        return false;
    }
}

bool T_FilterForm::IsDateType(int typeCode)
{
    return typeCode == tcDate || typeCode == tcDateTime;
}

QStringList T_FilterForm::OperatorItems()
{
    // The part before the first blank is what SqlOperator cuts out, so a translation must keep the
    // operator first, with a blank after it.
    return {tr("=   (ίσο)"),          tr(">= (μεγαλ. / ίσο)"), tr(">   (μεγαλύτερο)"), tr("<= (μικρ. / ίσο)"),
            tr("<   (μικρότερο)"),    tr("<> (διάφορο)"),      tr("is null (κενό)")};
}

QString T_FilterForm::SqlOperator(const QString &item)
{
    // ">= (μεγαλ. / ίσο)" gives ">=", and "is null (κενό)" gives just "is", which BuildCondition
    // tests for. A text without a blank is returned whole.
    const qsizetype blank = item.indexOf(u' ');
    return blank < 0 ? item : item.left(blank);
}

int T_FilterForm::TypeCodeOf(const TField &field)
{
    // The flag wins over the data type, so even a string field becomes tcDigitInText.
    if (field.Tag() & TagDigitInText)
        return tcDigitInText;
    switch (field.DataType()) {
    case ftString: return tcString;
    case ftSmallint: return tcSmallint;
    case ftInteger: return tcInteger;
    case ftLargeint: return tcLargeint;
    case ftFloat: return tcFloat;
    case ftCurrency: return tcCurrency;
    case ftBCD: return tcBCD;
    case ftBoolean: return tcBoolean;
    case ftDate: return tcDate;
    case ftTime: return tcTime;
    case ftDateTime: return tcDateTime;
    case ftMemo: return tcMemo;
    // An unlisted type gets 0, which BuildCondition handles in its last branch as a plain literal.
    default: return 0;
    }
}

QString T_FilterForm::StoredValue(int typeCode, const QString &editorText)
{
    if (typeCode == tcString) {
        // Only a text that is exactly one of these letters is replaced, whether typed in the Latin
        // or the Greek alphabet; longer text is stored as typed.
        if (editorText == u"N" || editorText == u"ν" || editorText == u"Ν")
            return QStringLiteral("T");
        if (editorText == u"O" || editorText == u"o" || editorText == u"Ο" || editorText == u"ο")
            return QStringLiteral("F");
        return editorText;
    }
    // Text that is no number becomes "0". A decimal comma is kept here and turned into a point
    // only in BuildCondition.
    if (IsNumberType(typeCode))
        return isSignedNumber(editorText) ? editorText : QStringLiteral("0");
    return editorText;
}

QString T_FilterForm::BuildCondition(const QList<TFieldRow> &fields, const QList<TCriterionRow> &criteria)
{
    QString condition;
    for (const TCriterionRow &criterion : criteria) {
        // A row without a caption, or one pointing outside the field list, adds nothing; if no row
        // counts, the condition stays empty.
        if (criterion.Caption.isEmpty() || criterion.FieldRow < 0 || criterion.FieldRow >= fields.size())
            continue;
        const TFieldRow &field = fields.at(criterion.FieldRow);
        const int type = field.TypeCode;
        const QString op = SqlOperator(criterion.OperatorText);
        const bool isNull = op == u"is";
        QString value = criterion.Value;
        CheckStorableText(value, criterion.Caption);
        if (IsDateType(type) && !isNull) {
            bool ok = false;
            // A readable date is written as year, month and day without its time. Unreadable text
            // is still quoted, so it stays a literal.
            const QDateTime date = StrToDateTime(value, &ok);
            value = SqlQuoted(ok ? date.date().toString(u"yyyy-MM-dd") : value);
        } else if (type == tcTime && !isNull) {
            // "9:05" and "9:05:30" both become '09:05': the second format is tried when the first
            // fails, and the seconds are not carried over.
            QTime time = QTime::fromString(value, u"H:mm");
            if (!time.isValid())
                time = QTime::fromString(value, u"H:mm:ss");
            value = SqlQuoted(time.isValid() ? time.toString(u"HH:mm") : value);
        }
        // The number becomes a single character between wildcards: 7 + 48 is 55, the character
        // "7", so the value is "*7*".
        if (type == tcDigitInText && IsSignedNumericText(value, false, true))
            value = u'*' + QChar(value.toInt() + 48) + u'*';
        if (IsNumberType(type)) {
            value = withDecimalPoint(value);
            // The digit pattern is left out because "*7*" is no number and would be replaced by 0.
            if (type != tcDigitInText && !isSignedNumber(value))
                value = QStringLiteral("0");
        }
        if (isNull)
            value = QStringLiteral("*");
        // Text types are tested before isNull, so their null check also goes through
        // BuildLikeCondition, with "*" as the value.
        if (type == tcString || type == tcDigitInText)
            BuildLikeCondition(condition, field.Column, op, value);
        else if (isNull)
            AddCondition(condition, field.Column + u" IS NULL ");
        else if (IsNumberType(type) || IsDateType(type) || type == tcTime)
            AddCondition(condition, field.Column + op + value);
        else
            AddCondition(condition, field.Column + op + plainLiteral(value));
    }
    return condition;
}

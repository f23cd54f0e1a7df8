/*
 * Converts field values between their stored QVariant form and the typed, textual and formatted
 * forms that windows and other code use. A TField keeps type, size, formats and flags but no
 * value: reads and writes go through its dataset, so the getters show whatever record that dataset
 * answers for. The file-local converters sit under both the As... getters and Convert, and throw
 * DataSetError on text they can't read. Null is settled before they are called, because a getter
 * turns it into zero, false or an invalid date, while Convert keeps it null. VariantsEqual stands
 * apart from the fields and is also what the row guard compares with.
 */
#include "field.h"

#include "dataset.h"
#include "dataseterror.h"
#include "displayformat.h"
#include "variantkind.h"

#include <QCoreApplication>

#include <cmath>

namespace {

QString tr(const char *text)
{
    // Messages marked with QT_TRANSLATE_NOOP under this same context are looked up here at run
    // time; another context would leave them untranslated.
    return QCoreApplication::translate("TDataSet", text);
}

bool isTextType(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftLargeint;
}

bool isFloatType(TFieldType type)
{
    return type == ftFloat || type == ftCurrency || type == ftBCD;
}

// The text of a stored value, as AsString gives it.
QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    case QMetaType::QDate:
        return DateToStr(value.toDate());
    case QMetaType::QTime:
        return TimeToStr(value.toTime());
    case QMetaType::QDateTime:
        return DateTimeToStr(value.toDateTime());
    case QMetaType::Bool:
        // Not translated, so toBoolean can read the same words back.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

[[noreturn]] void invalidValue(const QString &text, const char *kind)
{
    // Translated before the value is put in, since the catalogue holds the text with its %1.
    throw DataSetError(tr(kind).arg(text));
}

// Text must be a whole number once trimmed: " 12 " gives 12, while "12.5" and an empty text throw.
// Callers that take blank text as null test for it first, as Convert does.
qint64 toInteger(const QVariant &value)
{
    if (isTextType(value)) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            invalidValue(
                value.toString(), QT_TRANSLATE_NOOP("TDataSet", "'%1' δεν είναι έγκυρος ακέραιος αριθμός"));
        return n;
    }
    // With the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return static_cast<qint64>(std::nearbyint(value.toDouble()));
    return value.toLongLong();
}

double toFloat(const QVariant &value)
{
    if (isTextType(value)) {
        bool ok = false;
        const double v = StrToFloat(value.toString(), &ok);
        if (!ok)
            invalidValue(value.toString(), QT_TRANSLATE_NOOP("TDataSet", "'%1' δεν είναι έγκυρος αριθμός"));
        return v;
    }
    return value.toDouble();
}

QDateTime toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone needs some day to become a date-time; FormatText uses this same day.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QString: {
        bool ok = false;
        const QDateTime dt = StrToDateTime(value.toString(), &ok);
        if (!ok)
            invalidValue(value.toString(), QT_TRANSLATE_NOOP("TDataSet", "'%1' δεν είναι έγκυρη ημερομηνία"));
        return dt;
    }
    default:
        return value.toDateTime();
    }
}

// Accepts a fixed set of words in any letter case and throws on other text, so a typing error is
// never taken for false.
bool toBoolean(const QVariant &value)
{
    if (!isTextType(value))
        return value.toBool();
    const QString text = value.toString().trimmed().toUpper();
    if (text == u"TRUE" || text == u"T" || text == u"1" || text == u"Y" || text == u"YES")
        return true;
    if (text == u"FALSE" || text == u"F" || text == u"0" || text == u"N" || text == u"NO")
        return false;
    invalidValue(value.toString(), QT_TRANSLATE_NOOP("TDataSet", "'%1' δεν είναι έγκυρη τιμή Ναι/Όχι"));
}

} // namespace

bool VariantsEqual(const QVariant &a, const QVariant &b)
{
    // Null equals only null: it differs from 0, from false and from an empty text. The row guard
    // treats empty text and null as one before it gets here.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto numeric = [](const QVariant &v) {
        // A boolean counts as a number, so true equals 1.
        return v.typeId() == QMetaType::Bool || IsNumberVariant(v);
    };
    const bool na = numeric(a);
    const bool nb = numeric(b);
    if (na && nb)
        return a.toDouble() == b.toDouble();
    // Exactly one side is a number. Text equals it when it parses to the same value, as "15" does
    // for 15; a date or bytes never do.
    if (na != nb) {
        const QVariant &text = na ? b : a;
        const QVariant &number = na ? a : b;
        if (!isTextType(text))
            return false;
        bool ok = false;
        const double v = StrToFloat(text.toString(), &ok);
        return ok && v == number.toDouble();
    }
    if (a.typeId() == b.typeId())
        return a == b;
    // Different types that aren't numbers are compared by their text, so bytes match a string with
    // the same UTF-8 content.
    return valueText(a) == valueText(b);
}

TField::TField(TDataSet *dataSet, const QString &name, TFieldType type, int size, TFieldKind kind)
    : m_dataSet(dataSet), m_fieldName(name), m_dataType(type), m_size(size), m_fieldKind(kind)
{
}

bool TField::IsNumeric() const
{
    return isIntegerType(m_dataType) || isFloatType(m_dataType);
}

TDataSet *TField::LookupDataSet() const
{
    return m_lookupDataSet;
}

void TField::SetLookupDataSet(TDataSet *dataSet)
{
    m_lookupDataSet = dataSet;
}

int TField::DisplayWidth() const
{
    // A width set on the field wins; zero or less means the type decides.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_dataType) {
    case ftString:
        return m_size > 0 ? m_size : 20;
    case ftSmallint:
        return 6;
    case ftInteger:
        return 11;
    case ftLargeint:
        return 15;
    case ftDateTime:
        return 18;
    case ftBoolean:
        return 5;
    default:
        return 10;
    }
}

Qt::Alignment TField::Alignment() const
{
    if (m_alignment)
        return m_alignment;
    return IsNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

QVariant TField::Value() const
{
    return m_dataSet->FieldValue(*this);
}

void TField::SetValue(const QVariant &value)
{
    m_dataSet->SetFieldValue(*this, value);
}

// Writes a value into a field that may be read-only to the user. The flag is lifted only around
// SetValue and put back on both paths, so a throw can't leave the field writable, and a field that
// was writable stays so.
void TField::SetComputedValue(const QVariant &value)
{
    const bool readOnly = m_readOnly;
    m_readOnly = false;
    try {
        SetValue(value);
    } catch (...) {
        m_readOnly = readOnly;
        throw;
    }
    m_readOnly = readOnly;
}

QVariant TField::OldValue() const
{
    return m_dataSet->FieldOldValue(*this);
}

// Brings a value to the type this field stores. Blank text becomes null for numbers, booleans and
// dates, so clearing an edit box doesn't raise a conversion error.
QVariant TField::Convert(const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (m_dataType) {
    case ftString:
    case ftMemo: {
        QString text = isTextType(value) ? value.toString() : valueText(value);
        // Only a text with no characters becomes null here; one made of blanks is kept.
        if (text.isEmpty())
            return {};
        // Cut to the field's size without an error: size 3 turns "ABCD" into "ABC". Memos are
        // never cut.
        if (m_dataType == ftString && m_size > 0 && text.size() > m_size)
            text.truncate(m_size);
        return text;
    }
    case ftSmallint:
    case ftInteger:
        if (isTextType(value) && value.toString().trimmed().isEmpty())
            return {};
        return static_cast<int>(toInteger(value));
    case ftLargeint:
        if (isTextType(value) && value.toString().trimmed().isEmpty())
            return {};
        return static_cast<qlonglong>(toInteger(value));
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        if (isTextType(value) && value.toString().trimmed().isEmpty())
            return {};
        return toFloat(value);
    case ftBoolean:
        if (isTextType(value) && value.toString().trimmed().isEmpty())
            return {};
        return toBoolean(value);
    case ftDate:
    case ftTime:
    case ftDateTime: {
        if (isTextType(value) && value.toString().trimmed().isEmpty())
            return {};
        const QDateTime dt = toDateTime(value);
        if (m_dataType == ftDate)
            return dt.date();
        if (m_dataType == ftTime)
            return dt.time();
        return dt;
    }
    case ftBlob:
    case ftBytes:
        // UTF-8 matches the way valueText reads bytes back.
        return isTextType(value) ? value.toString().toUtf8() : value.toByteArray();
    case ftUnknown:
        break;
    }
    return value;
}

QString TField::AsString() const
{
    return valueText(Value());
}

void TField::SetAsString(const QString &text)
{
    SetValue(text);
}

int TField::AsInteger() const
{
    const QVariant value = Value();
    return value.isNull() ? 0 : static_cast<int>(toInteger(value));
}

qint64 TField::AsLargeInt() const
{
    const QVariant value = Value();
    return value.isNull() ? 0 : toInteger(value);
}

double TField::AsFloat() const
{
    const QVariant value = Value();
    return value.isNull() ? 0 : toFloat(value);
}

bool TField::AsBoolean() const
{
    const QVariant value = Value();
    return !value.isNull() && toBoolean(value);
}

QDateTime TField::AsDateTime() const
{
    const QVariant value = Value();
    return value.isNull() ? QDateTime() : toDateTime(value);
}

QDate TField::AsDate() const
{
    const QVariant value = Value();
    // A plain date is returned as it is, without passing through a date-time.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return value.isNull() ? QDate() : toDateTime(value).date();
}

QByteArray TField::AsBytes() const
{
    const QVariant value = Value();
    return isTextType(value) ? value.toString().toUtf8() : value.toByteArray();
}

QString TField::FormatText(const QVariant &value, bool display) const
{
    if (value.isNull())
        return {};
    if (IsNumeric()) {
        // Editing falls back to the display format when no edit format is set.
        const QString mask = display || m_editFormat.isEmpty() ? m_displayFormat : m_editFormat;
        const double number = toFloat(value);
        if (!mask.isEmpty())
            return FormatFloat(mask, number);
        if (isIntegerType(m_dataType))
            return QString::number(toInteger(value));
        if (Currency()) {
            const int decimals = ProgramFormatSettings().currencyDecimals;
            if (display)
                return FormatDecimals(number, decimals);
            // Two decimals give the mask "0.00", which has no thousands grouping to get in the way
            // of typing.
            return FormatFloat(QStringLiteral("0.") + QString(decimals, QLatin1Char('0')), number);
        }
        return FloatToStr(number);
    }
    // The mask serves display only; a date being edited takes the plain form from valueText.
    if ((m_dataType == ftDate || m_dataType == ftTime || m_dataType == ftDateTime) && display
        && !m_displayFormat.isEmpty()) {
        // A date or a time alone is formatted by its fields (UTC: no time-zone look-up).
        if (value.typeId() == QMetaType::QDate)
            return FormatDateTime(m_displayFormat, QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
        if (value.typeId() == QMetaType::QTime)
            return FormatDateTime(m_displayFormat, QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC));
        return FormatDateTime(m_displayFormat, toDateTime(value));
    }
    return valueText(value);
}

QString TField::DisplayText() const
{
    // The handler receives the default text by reference and may replace it; if it leaves it
    // alone, the default is shown.
    if (OnGetText) {
        QString text = FormatText(Value(), true);
        OnGetText(const_cast<TField &>(*this), text, true);
        return text;
    }
    return FormatText(Value(), true);
}

QString TField::Text() const
{
    if (OnGetText) {
        QString text = FormatText(Value(), false);
        OnGetText(const_cast<TField &>(*this), text, false);
        return text;
    }
    return FormatText(Value(), false);
}

void TField::SetText(const QString &text)
{
    // A handler replaces the default store entirely: the text reaches the record only if the
    // handler writes it.
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetAsString(text);
}

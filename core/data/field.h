#pragma once

#include "datatypes.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>

class TDataSet;

// One column of a dataset: its definition, its display properties and typed access
// to its value in the current record (or in the record whose calculated fields are
// being computed). Fields belong to their dataset.
class TField final
{
public:
    using TFieldNotifyEvent = std::function<void(TField &)>;
    using TFieldGetTextEvent = std::function<void(TField &, QString &text, bool displayText)>;
    using TFieldSetTextEvent = std::function<void(TField &, const QString &text)>;

    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    QString FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    // Characters of a text field (0: unlimited); decimals of a fixed-point field.
    int Size() const { return m_size; }
    // Position in the dataset's field list (-1 while the dataset has not bound it).
    int Index() const { return m_index; }
    bool IsNumeric() const;
    bool IsCalculated() const { return m_fieldKind == fkCalculated || m_fieldKind == fkLookup; }

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    QString DisplayName() const { return DisplayLabel(); }
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &format) { m_editFormat = format; }
    // Float fields shown as money (grouped, currency decimals) when they have no display format.
    bool Currency() const { return m_currency || m_dataType == ftCurrency; }
    void SetCurrency(bool on) { m_currency = on; }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool Required() const { return m_required; }
    void SetRequired(bool on) { m_required = on; }
    // The column behind the field as the statements name it ("IF1.IF_CODE").
    QString Origin() const { return m_origin; }
    void SetOrigin(const QString &origin) { m_origin = origin; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // The column's total function in list reports: SUM, AVERAGE, MIN, MAX or COUNT.
    QString DefaultExpression() const { return m_defaultExpression; }
    void SetDefaultExpression(const QString &expression) { m_defaultExpression = expression; }

    // Look-up definition: the value of LookupResultField in the LookupDataSet record
    // whose LookupKeyFields equal this dataset's KeyFields (names separated by ";").
    // A data field may name a LookupDataSet too, for code that resolves it itself.
    TDataSet *LookupDataSet() const;
    void SetLookupDataSet(TDataSet *dataSet);
    QString KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &names) { m_keyFields = names; }
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &names) { m_lookupKeyFields = names; }
    QString LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &name) { m_lookupResultField = name; }

    QVariant Value() const;
    // Converts the value to the field's type, runs OnValidate (which sees the new
    // value and may throw to refuse it), stores it and tells OnChange and the data
    // sources. Needs the dataset in edit or insert (calculated fields: also while
    // they are computed).
    void SetValue(const QVariant &value);
    // SetValue for what the program itself computes: goes in even while the field is
    // read-only to the user; the mark stays as it was, also when the write throws.
    void SetComputedValue(const QVariant &value);
    bool IsNull() const { return Value().isNull(); }
    void Clear() { SetValue(QVariant()); }
    // The value before the changes not yet committed (the stored value for a new record).
    QVariant OldValue() const;

    QString AsString() const;
    void SetAsString(const QString &text);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value) { SetValue(value); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value) { SetValue(value); }
    QDate AsDate() const;
    QByteArray AsBytes() const;

    // The text a control shows (OnGetText, else the display format) and the text an
    // editor starts from (OnGetText, else the edit format, else the display format).
    QString DisplayText() const;
    QString Text() const;
    // The text the display format gives another value of the field (OnGetText not asked).
    QString DisplayTextOf(const QVariant &value) const { return FormatText(value, true); }
    // What an editor writes back: OnSetText when assigned, else SetAsString.
    void SetText(const QString &text);

    // Converts any value to what the field stores (Null stays Null). Throws
    // DataSetError for a text that is not a valid number or date.
    QVariant Convert(const QVariant &value) const;

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

private:
    friend class TDataSet;
    TField(TDataSet *dataSet, const QString &name, TFieldType type, int size, TFieldKind kind);
    QString FormatText(const QVariant &value, bool display) const;

    TDataSet *m_dataSet;
    QString m_fieldName;
    TFieldType m_dataType;
    int m_size;
    TFieldKind m_fieldKind;
    int m_index = -1;
    int m_slot = -1;
    bool m_persistent = false;

    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editFormat;
    bool m_currency = false;
    int m_displayWidth = 0;
    Qt::Alignment m_alignment;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    QString m_origin;
    int m_tag = 0;
    QString m_defaultExpression;

    QPointer<TDataSet> m_lookupDataSet;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

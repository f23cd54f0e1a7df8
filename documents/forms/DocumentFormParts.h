#pragma once

// The helpers the document entry form and the parts it holds (its payments, its lines'
// arithmetic) share: internal to documents/forms, included by their sources only.

#include <documents/model/DocumentCalculator.h>

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/numbers/Rounding.h>

#include <QString>
#include <QVariant>

#include <array>
#include <cmath>
#include <functional>

namespace docform {

inline QString Sql(const char *text)
{
    return QLatin1String(text);
}

inline bool Differs(double a, double b)
{
    return std::fabs(a - b) > 0.0001;
}

inline int MoneyDecimals()
{
    return ProgramCalcDecimals().Currency;
}

inline double Money(double value)
{
    return RoundDecimals(MoneyDecimals(), value);
}

// RC_TOTNV1..8 and RC_TOTFV1..8 of a header.
inline void ReadSlotTotals(const TDataSet &header, std::array<double, 8> &net, std::array<double, 8> &vat)
{
    for (int slot = 1; slot <= 8; ++slot) {
        net[static_cast<std::size_t>(slot - 1)] = header.FieldByName(QStringLiteral("RC_TOTNV%1").arg(slot)).AsFloat();
        vat[static_cast<std::size_t>(slot - 1)] = header.FieldByName(QStringLiteral("RC_TOTFV%1").arg(slot)).AsFloat();
    }
}

// The posting factors of a DOCKIND row, each read by value from its name without the prefix.
inline TDocKind KindFrom(const std::function<int(const char *name)> &value)
{
    TDocKind kind;
    kind.Id = value("ID");
    kind.Type = value("TYPE");
    kind.AccountDebit = value("AC_DF");
    kind.AccountCredit = value("AC_CF");
    kind.ValueIn = value("ST_IVF");
    kind.ValueOut = value("ST_OVF");
    kind.QuantIn = value("ST_IQF");
    kind.QuantOut = value("ST_OQF");
    kind.NoValueIn = value("ST_NVIF");
    kind.NoValueOut = value("ST_NVOF");
    kind.Sign = value("CANC_F");
    return kind;
}

// The posting factors of a DOCKIND row in a dataset (the series list or a line).
inline TDocKind KindOf(const TDataSet &row, const QString &prefix = QStringLiteral("DK_"))
{
    return KindFrom([&row, &prefix](const char *name) {
        const TField *field = row.FindField(prefix + QLatin1String(name));
        return field ? field->AsInteger() : 0;
    });
}

// The header has a record (a new one being inserted included).
inline bool HasRecord(const TDataSet &header)
{
    return header.Active() && (header.State() == dsInsert || !header.IsEmpty());
}

// The header's record is being inserted or edited.
inline bool InEdit(const TDataSet &header)
{
    return header.Active() && (header.State() == dsInsert || header.State() == dsEdit);
}

// What the form computes goes in even where the user may not type (the series' restrictions).
inline void WriteComputed(TField &field, const QVariant &value)
{
    TDataSet &dataSet = *field.DataSet();
    if (dataSet.State() != dsInsert && dataSet.State() != dsEdit)
        dataSet.Edit();
    field.SetComputedValue(value);
}

inline void SetIfDiffers(TDataSet &dataSet, const char *name, double value)
{
    TField &field = dataSet.FieldByName(QLatin1String(name));
    if (!field.IsNull() && !Differs(field.AsFloat(), value))
        return;
    WriteComputed(field, value);
}

// A pass over the rows of a dataset: its controls off, its position kept and, when
// asked, the form's own dataset handlers off; all of it restored on every exit. Form is
// the form or the face a part holds of it (HandlersOff, SetHandlersOff).
template <class Form>
class TRowPass
{
public:
    TRowPass(TDataSet &dataSet, Form &form, bool eventsOff)
        : m_dataSet(dataSet)
        , m_form(form)
        , m_eventsOff(eventsOff)
    {
        if (m_eventsOff) {
            m_events = m_form.HandlersOff();
            m_form.SetHandlersOff(true);
        }
        m_dataSet.DisableControls();
        m_position = m_dataSet.Bookmark();
    }
    ~TRowPass()
    {
        if (m_dataSet.BookmarkValid(m_position))
            m_dataSet.GotoBookmark(m_position);
        m_dataSet.EnableControls();
        if (m_eventsOff)
            m_form.SetHandlersOff(m_events);
    }
    TRowPass(const TRowPass &) = delete;
    TRowPass &operator=(const TRowPass &) = delete;

private:
    TDataSet &m_dataSet;
    Form &m_form;
    bool m_eventsOff;
    bool m_events = false;
    TBookmark m_position{};
};

// A re-entry guard: set for the life of the scope, cleared on every exit.
class TGuard
{
public:
    explicit TGuard(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~TGuard() { m_flag = false; }
    TGuard(const TGuard &) = delete;
    TGuard &operator=(const TGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace docform

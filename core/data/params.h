#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// One named parameter of a statement.
class TParam final
{
public:
    explicit TParam(const QString &name) : m_name(name) {}

    QString Name() const { return m_name; }
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &value) { m_value = value; }
    bool IsNull() const { return m_value.isNull(); }
    void Clear() { m_value = QVariant(); }

    int AsInteger() const { return m_value.toInt(); }
    void SetAsInteger(int value) { m_value = value; }
    double AsFloat() const { return m_value.toDouble(); }
    void SetAsFloat(double value) { m_value = value; }
    QString AsString() const { return m_value.toString(); }
    void SetAsString(const QString &value) { m_value = value; }
    QDateTime AsDateTime() const { return m_value.toDateTime(); }
    void SetAsDateTime(const QDateTime &value) { m_value = value; }

private:
    QString m_name;
    QVariant m_value;
};

// The parameters of a select statement, in the order of their first use; names
// are compared without regard to case.
class TParams final
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TParam &Items(int index) { return m_items.at(static_cast<size_t>(index)); }
    const TParam &Items(int index) const { return m_items.at(static_cast<size_t>(index)); }
    QStringList Names() const;

    TParam *FindParam(const QString &name);
    // Throws DataSetError "Parameter 'X' not found" for an unknown name.
    TParam &ParamByName(const QString &name);

    // Replaces the list by the given names, all values Null.
    void Reset(const QStringList &names);
    // Name and value of every parameter.
    QList<QPair<QString, QVariant>> Save() const;
    // Gives each parameter whose name was saved its saved value back.
    void Restore(const QList<QPair<QString, QVariant>> &saved);

private:
    std::vector<TParam> m_items;
};

#pragma once

#include "jsonelement.h"

#include <memory>
#include <vector>

class QDateTime;
class QVariant;
class TJsonArray;
class TJsonObject;

// A named node that owns its children, kept in the order they were added. The
// Add operations append members; names are written as given, unescaped.
class TJsonStruct : public TJsonElement
{
public:
    explicit TJsonStruct(const QString &name = QString());
    ~TJsonStruct() override;

    // The children's texts, empty ones left out, joined by ", ".
    QString ToText() const override;

    QString Name() const { return m_name; }
    TJsonStruct *Parent() const { return m_parent; }
    const std::vector<std::unique_ptr<TJsonElement>> &Children() const { return m_children; }

    // A string member; an empty value adds nothing, or raises TJsonError when required.
    void AddString(const QString &name, const QString &value, bool required = false);
    // A number member in the general format with "." as decimal separator.
    void AddFloat(const QString &name, double value);
    void AddBoolean(const QString &name, bool value);
    // A date-time member "yyyy-mm-ddThh:nn:ssZ" of the local time (no conversion to UTC).
    void AddDateTime(const QString &name, const QDateTime &value);
    void AddNull(const QString &name);
    TJsonObject *AddObject(const QString &name);
    TJsonArray *AddArray(const QString &name);

    // The first child object (not array) with the name, ignoring Latin case.
    TJsonObject *FindObject(const QString &name) const;

    // Writes a value under a backslash path (a\b\c), finding or creating the
    // objects a and b; numbers, dates, texts and booleans are written, other types
    // are skipped; an empty or null value raises TJsonError when required.
    void AddVariant(const QVariant &value, const QString &path, bool required = false);

    // The node's path: every ancestor's name and its own, each preceded by "/".
    QString GetPath() const;

protected:
    QString JoinedChildren() const;
    // The joined children between open and close, preceded by the quoted name
    // when there is one; empty when no child writes anything.
    QString EnclosedChildren(QChar open, QChar close) const;
    void Append(std::unique_ptr<TJsonElement> child);

private:
    QString m_name;
    TJsonStruct *m_parent = nullptr;
    std::vector<std::unique_ptr<TJsonElement>> m_children;
};

#pragma once

#include "jsonelement.h"

// One member or array element: a name (empty inside arrays) and its literal,
// already quoted and escaped for strings; an empty literal writes nothing.
class TJsonValue final : public TJsonElement
{
public:
    TJsonValue(const QString &name, const QString &literal);

    QString ToText() const override;

    QString Name() const { return m_name; }
    QString Literal() const { return m_literal; }

private:
    QString m_name;
    QString m_literal;
};

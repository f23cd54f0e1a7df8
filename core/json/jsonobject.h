#pragma once

#include "jsonstruct.h"

// A JSON object: "{ members }", preceded by its quoted name when it has one;
// an object without members writes nothing at all.
class TJsonObject : public TJsonStruct
{
public:
    explicit TJsonObject(const QString &name = QString());

    QString ToText() const override;
};

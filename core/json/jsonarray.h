#pragma once

#include "jsonstruct.h"

// A JSON array: "[ elements ]", preceded by its quoted name when it has one;
// an array without elements writes nothing at all.
class TJsonArray final : public TJsonStruct
{
public:
    explicit TJsonArray(const QString &name = QString());

    QString ToText() const override;

    using TJsonStruct::AddObject;
    using TJsonStruct::AddString;
    // An unnamed string element; an empty value adds nothing.
    void AddString(const QString &value);
    // An unnamed object element, appended and returned.
    TJsonObject *AddObject();
};

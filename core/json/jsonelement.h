#pragma once

#include <QString>

// A node of a JSON document built in code; ToText gives its compact text, empty
// when the node has nothing to write.
class TJsonElement
{
public:
    virtual ~TJsonElement() = default;
    virtual QString ToText() const = 0;

protected:
    TJsonElement() = default;
    TJsonElement(const TJsonElement &) = delete;
    TJsonElement &operator=(const TJsonElement &) = delete;
};

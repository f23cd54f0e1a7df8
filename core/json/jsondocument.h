#pragma once

#include "jsonobject.h"

// The root object of a request body: no name, no parent.
class TJsonDocument final : public TJsonObject
{
public:
    TJsonDocument();

    // ToText laid out with FormatJson.
    QString GetFormattedText() const;
};

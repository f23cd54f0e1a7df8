#pragma once

#include <QString>

// The text with & < > " ' written as character references, safe in XML and HTML
// element content and attribute values.
QString EscapeMarkup(const QString &text);

#pragma once

#include <QString>

// JSON text routines that work without a tree.

// Lays JSON text out: a line break and two blanks per level after "{", "[" and
// ",", before "}" and "]", one blank after ":"; blanks and line breaks outside
// strings are dropped, strings are copied unchanged.
QString FormatJson(const QString &text);

// Escapes backspace, tab, line feed, form feed, carriage return, the double
// quote and the backslash; every other character is copied unchanged.
QString JsonEscape(const QString &text);

// Decodes the backslash escapes of a string value; \uXXXX gives the character
// with that UTF-16 code.
QString JsonUnescape(const QString &text);

// The value of the first "key": in the text by a plain scan (escaped quotes
// removed first); empty when the key is missing.
QString JsonValue(const QString &text, const QString &key);

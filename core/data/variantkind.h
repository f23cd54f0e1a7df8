#pragma once

class QVariant;

// What kind of number a value holds, whatever its width or sign: the one test
// behind parameter binding, JSON members, settings keys and value comparisons.
bool IsIntegerVariant(const QVariant &value);
// An integer or a floating-point value (not a bool).
bool IsNumberVariant(const QVariant &value);

#pragma once

#include <QByteArray>

#include <initializer_list>

// Bytes written as numbers, as the printer sequences are given.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray sequence;
    for (const int value : values)
        sequence.append(char(value));
    return sequence;
}

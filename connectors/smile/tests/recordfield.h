#pragma once

#include <QByteArray>

// Characters from to to of a fixed-width record, counted from 1 as the record tables give them.
inline QByteArray Field(const QByteArray &record, int from, int to)
{
    return record.mid(from - 1, to - from + 1);
}

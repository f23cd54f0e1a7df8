#pragma once

#include "datatypes.h"

#include <QVariant>

#include <cstddef>
#include <memory>

// A record as it was read, in one block: the slot count, an offset per slot, then
// each value's kind and bytes (text as UTF-16, so it reads back exactly as it was
// stored, blanks and all). Values of a kind it cannot give back as they were (a
// typed null, a date-time outside local time, a list, ...) and records too large
// for 16-bit offsets are not packed: Pack answers an empty record and the caller
// keeps the values as they are.
class TPackedRecord final
{
public:
    TPackedRecord() = default;
    static TPackedRecord Pack(const TRecordValues &values);

    bool IsEmpty() const { return !m_data; }
    int SlotCount() const;
    // The value of a slot as it was packed; null past the last slot.
    QVariant Value(int slot) const;
    TRecordValues Unpack() const;

private:
    std::unique_ptr<std::byte[]> m_data;
};

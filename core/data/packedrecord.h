#pragma once

#include "datatypes.h"

#include <QVariant>

#include <cstddef>
#include <memory>

// A record as it was read, in one block: the slot count, an offset per slot, then
// each value's kind and bytes (text as UTF-16, so it reads back exactly as it was
// stored, blanks and all). A value of any other kind (a date-time, a typed null, a
// list, a text too long for the block's 16-bit sizes) is kept in the block as the
// QVariant it is. Pack answers an empty record for a record too large for 16-bit
// offsets; the caller keeps its values as they are.
class TPackedRecord final
{
public:
    TPackedRecord() = default;
    TPackedRecord(TPackedRecord &&other) noexcept = default;
    TPackedRecord &operator=(TPackedRecord &&other) noexcept;
    ~TPackedRecord();

    static TPackedRecord Pack(const TRecordValues &values);

    bool IsEmpty() const { return !m_data; }
    int SlotCount() const;
    // The value of a slot as it was packed; null past the last slot.
    QVariant Value(int slot) const;
    TRecordValues Unpack() const;

private:
    void Release();

    std::unique_ptr<std::byte[]> m_data;
};

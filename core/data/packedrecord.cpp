/*
 * Packs a record's values into a single heap block and reads them back by slot. Packing lays the
 * bytes out in a reusable buffer, copies them to a block of the exact size and then constructs in
 * place the values that have no byte form. Those are live QVariant objects inside raw memory, so
 * the block must not be freed without destroying them first. Reading follows the slot's offset to
 * a kind byte, which decides how the bytes after it are understood.
 */
#include "packedrecord.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// The kind byte ahead of each value.
enum Kind : quint8 {
    KInt = 1,
    KLongLong,
    KDouble,
    KBool,
    KString,
    KNullString,
    KBytes,
    KNullBytes,
    KDate,
    KTime,
    KVariant,
};

using Offset = quint16;
constexpr size_t kMaxSize = std::numeric_limits<Offset>::max();
// The block starts with the slot count and the number of values kept as QVariant.
constexpr size_t kHeader = 2 * sizeof(Offset);

// With three slots the offsets are at bytes 4, 6 and 8, and the first value starts at 10.
size_t slotAt(int slot)
{
    return kHeader + sizeof(Offset) * static_cast<size_t>(slot);
}

// Where a QVariant kept after its kind byte at `at` starts.
size_t variantAt(size_t at)
{
    // Rounds up past the kind byte: with an alignment of 8, a kind byte at 15 puts the QVariant at
    // 16, and one at 16 puts it at 24. Packing, reading and destroying must agree on this place.
    return (at + 1 + alignof(QVariant) - 1) / alignof(QVariant) * alignof(QVariant);
}

template<typename T>
void put(std::string &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// Copies the bytes out and moves p past them. Values follow a single kind byte and are often
// unaligned, so a direct read through a cast pointer would not do.
template<typename T>
T get(const std::byte *&p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

Offset read(const std::byte *data, size_t at)
{
    Offset value;
    std::memcpy(&value, data + at, sizeof value);
    return value;
}

// Appends one non-null value; false for one kept as a QVariant (room left for it).
bool putValue(std::string &out, const QVariant &value)
{
    if (!value.isNull()) {
        switch (value.metaType().id()) {
        case QMetaType::Int:
            put<quint8>(out, KInt);
            put<qint32>(out, *static_cast<const int *>(value.constData()));
            return true;
        case QMetaType::LongLong:
            put<quint8>(out, KLongLong);
            put<qint64>(out, *static_cast<const qlonglong *>(value.constData()));
            return true;
        case QMetaType::Double:
            put<quint8>(out, KDouble);
            put<double>(out, *static_cast<const double *>(value.constData()));
            return true;
        case QMetaType::Bool:
            put<quint8>(out, KBool);
            put<quint8>(out, *static_cast<const bool *>(value.constData()) ? 1 : 0);
            return true;
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(value.constData());
            // A null text has its own kind so that it does not come back as an empty one.
            if (text.isNull()) {
                put<quint8>(out, KNullString);
                return true;
            }
            // The limit is 16383 characters, which take 32766 bytes; a longer text leaves the
            // switch and is kept as a QVariant.
            if (static_cast<size_t>(text.size()) > kMaxSize / 4)
                break;
            put<quint8>(out, KString);
            put<Offset>(out, static_cast<Offset>(text.size()));
            out.append(reinterpret_cast<const char *>(text.utf16()), static_cast<size_t>(text.size()) * 2);
            return true;
        }
        case QMetaType::QByteArray: {
            const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
            if (bytes.isNull()) {
                put<quint8>(out, KNullBytes);
                return true;
            }
            if (static_cast<size_t>(bytes.size()) > kMaxSize / 2)
                break;
            put<quint8>(out, KBytes);
            put<Offset>(out, static_cast<Offset>(bytes.size()));
            out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
            return true;
        }
        case QMetaType::QDate: {
            const QDate &date = *static_cast<const QDate *>(value.constData());
            // An invalid date has no day number worth storing, so it is kept as a QVariant.
            if (!date.isValid())
                break;
            put<quint8>(out, KDate);
            put<qint64>(out, date.toJulianDay());
            return true;
        }
        case QMetaType::QTime: {
            const QTime &time = *static_cast<const QTime *>(value.constData());
            if (!time.isValid())
                break;
            put<quint8>(out, KTime);
            put<qint32>(out, time.msecsSinceStartOfDay());
            return true;
        }
        default:
            break;
        }
    }
    // Typed nulls, other types and the values refused above end here. Only zeroed room is
    // reserved, since the buffer may still move as it grows; Pack constructs the QVariant in the
    // final block.
    const size_t at = out.size();
    put<quint8>(out, KVariant);
    out.resize(variantAt(at) + sizeof(QVariant), '\0');
    return false;
}

} // namespace

TPackedRecord &TPackedRecord::operator=(TPackedRecord &&other) noexcept
{
    if (this != &other) {
        // Assigning the pointer alone would free the old block without running the destructors of
        // the QVariants in it.
        Release();
        m_data = std::move(other.m_data);
    }
    return *this;
}

TPackedRecord::~TPackedRecord()
{
    Release();
}

void TPackedRecord::Release()
{
    if (!m_data)
        return;
    // The second header number counts the constructed QVariants; at zero the slots need no walk
    // and the bytes can simply go.
    if (read(m_data.get(), sizeof(Offset)) > 0) {
        const int count = SlotCount();
        for (int slot = 0; slot < count; ++slot) {
            const Offset at = read(m_data.get(), slotAt(slot));
            if (at != 0 && static_cast<quint8>(m_data[at]) == KVariant)
                std::launder(reinterpret_cast<QVariant *>(m_data.get() + variantAt(at)))->~QVariant();
        }
    }
    m_data.reset();
}

TPackedRecord TPackedRecord::Pack(const TRecordValues &values)
{
    TPackedRecord record;
    // Checked before the count is narrowed to 16 bits: the offsets of 32765 slots still fit, those
    // of 32766 do not.
    if (slotAt(static_cast<int>(values.size())) > kMaxSize)
        return record;
    const Offset count = static_cast<Offset>(values.size());
    // The offsets first, filled in as the values follow; 0 stands for a null value.
    // The block is laid out in a buffer each thread keeps, so a fetch allocates once a record.
    thread_local std::string out;
    thread_local std::vector<Offset> kept; // the slots kept as QVariant
    out.assign(slotAt(count), '\0');
    kept.clear();
    std::memcpy(out.data(), &count, sizeof count);
    for (Offset slot = 0; slot < count; ++slot) {
        const QVariant &value = values[slot];
        // Only an invalid QVariant leaves the offset at 0. No value can start there, as the header
        // does, so 0 is free to mean null.
        if (!value.isValid())
            continue;
        const size_t at = out.size();
        if (!putValue(out, value))
            kept.push_back(slot);
        // Tested before the offset is stored, so that the narrowing below cannot lose bits. The
        // record returned still has no block and reads as empty.
        if (out.size() > kMaxSize)
            return record;
        const Offset offset = static_cast<Offset>(at);
        std::memcpy(out.data() + slotAt(slot), &offset, sizeof offset);
    }
    record.m_data = std::make_unique_for_overwrite<std::byte[]>(out.size());
    std::memcpy(record.m_data.get(), out.data(), out.size());
    // The bytes are in their final place now, so each kept value can be copy-constructed into its
    // room, found again through the slot's offset.
    for (const Offset slot : kept)
        new (record.m_data.get() + variantAt(read(record.m_data.get(), slotAt(slot)))) QVariant(values[slot]);
    // Counted once they are all there, so that the block destroys only what it holds.
    const Offset variants = static_cast<Offset>(kept.size());
    std::memcpy(record.m_data.get() + sizeof(Offset), &variants, sizeof variants);
    return record;
}

int TPackedRecord::SlotCount() const
{
    return m_data ? read(m_data.get(), 0) : 0;
}

QVariant TPackedRecord::Value(int slot) const
{
    // An empty record has a slot count of 0, so this also keeps a missing block from being read.
    if (slot < 0 || slot >= SlotCount())
        return {};
    const Offset at = read(m_data.get(), slotAt(slot));
    if (at == 0)
        return {};
    const std::byte *p = m_data.get() + at;
    switch (get<quint8>(p)) {
    case KInt:
        return QVariant(get<qint32>(p));
    case KLongLong:
        return QVariant(static_cast<qlonglong>(get<qint64>(p)));
    case KDouble:
        return QVariant(get<double>(p));
    case KBool:
        return QVariant(get<quint8>(p) != 0);
    case KString: {
        const Offset length = get<Offset>(p);
        // The length counts UTF-16 units, hence twice as many bytes; the copy overwrites all of
        // the uninitialized text.
        QString text(length, Qt::Uninitialized);
        std::memcpy(text.data(), p, static_cast<size_t>(length) * 2);
        return QVariant(text);
    }
    case KNullString:
        return QVariant(QString());
    case KBytes: {
        const Offset length = get<Offset>(p);
        return QVariant(QByteArray(reinterpret_cast<const char *>(p), length));
    }
    case KNullBytes:
        return QVariant(QByteArray());
    case KDate:
        return QVariant(QDate::fromJulianDay(get<qint64>(p)));
    case KTime:
        return QVariant(QTime::fromMSecsSinceStartOfDay(get<qint32>(p)));
    case KVariant:
        // Returns a copy; the QVariant in the block stays until the record is released.
        return *std::launder(reinterpret_cast<const QVariant *>(m_data.get() + variantAt(at)));
    default:
        return {};
    }
}

TRecordValues TPackedRecord::Unpack() const
{
    // An empty record gives an empty list, the same as a packed record without slots; IsEmpty
    // tells them apart.
    const int count = SlotCount();
    TRecordValues values(static_cast<size_t>(count));
    for (int slot = 0; slot < count; ++slot)
        values[static_cast<size_t>(slot)] = Value(slot);
    return values;
}

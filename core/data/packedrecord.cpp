#include "packedrecord.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstring>
#include <limits>
#include <string>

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
    KDateTime,
};

using Offset = quint16;
constexpr size_t kMaxSize = std::numeric_limits<Offset>::max();

template<typename T>
void put(std::string &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template<typename T>
T get(const std::byte *&p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

// Appends one non-null value; false for a value that would not read back the same.
bool putValue(std::string &out, const QVariant &value)
{
    if (value.isNull())
        return false; // a typed null
    switch (value.metaType().id()) {
    case QMetaType::Int:
        put<quint8>(out, KInt);
        put<qint32>(out, value.toInt());
        return true;
    case QMetaType::LongLong:
        put<quint8>(out, KLongLong);
        put<qint64>(out, value.toLongLong());
        return true;
    case QMetaType::Double:
        put<quint8>(out, KDouble);
        put<double>(out, value.toDouble());
        return true;
    case QMetaType::Bool:
        put<quint8>(out, KBool);
        put<quint8>(out, value.toBool() ? 1 : 0);
        return true;
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.isNull()) {
            put<quint8>(out, KNullString);
            return true;
        }
        if (static_cast<size_t>(text.size()) > kMaxSize / 2)
            return false;
        put<quint8>(out, KString);
        put<Offset>(out, static_cast<Offset>(text.size()));
        out.append(reinterpret_cast<const char *>(text.utf16()), static_cast<size_t>(text.size()) * 2);
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isNull()) {
            put<quint8>(out, KNullBytes);
            return true;
        }
        if (static_cast<size_t>(bytes.size()) > kMaxSize)
            return false;
        put<quint8>(out, KBytes);
        put<Offset>(out, static_cast<Offset>(bytes.size()));
        out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        return true;
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return false;
        put<quint8>(out, KDate);
        put<qint64>(out, date.toJulianDay());
        return true;
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (!time.isValid())
            return false;
        put<quint8>(out, KTime);
        put<qint32>(out, time.msecsSinceStartOfDay());
        return true;
    }
    case QMetaType::QDateTime: {
        // Rebuilt from its date and time in local time, as the client layer makes it.
        const QDateTime stamp = value.toDateTime();
        if (!stamp.isValid() || stamp.timeSpec() != Qt::LocalTime)
            return false;
        if (QDateTime(stamp.date(), stamp.time()) != stamp)
            return false;
        put<quint8>(out, KDateTime);
        put<qint64>(out, stamp.date().toJulianDay());
        put<qint32>(out, stamp.time().msecsSinceStartOfDay());
        return true;
    }
    default:
        return false;
    }
}

} // namespace

TPackedRecord TPackedRecord::Pack(const TRecordValues &values)
{
    TPackedRecord record;
    if (values.size() >= kMaxSize / sizeof(Offset))
        return record;
    const Offset count = static_cast<Offset>(values.size());
    // The offsets first, filled in as the values follow; 0 stands for a null value.
    // The block is built in a buffer each thread keeps, so a fetch allocates once a record.
    thread_local std::string out;
    out.assign(sizeof(Offset) * (1 + count), '\0');
    std::memcpy(out.data(), &count, sizeof count);
    for (Offset slot = 0; slot < count; ++slot) {
        const QVariant &value = values[slot];
        if (!value.isValid())
            continue;
        const Offset at = static_cast<Offset>(out.size());
        if (!putValue(out, value) || out.size() > kMaxSize)
            return record;
        std::memcpy(out.data() + sizeof(Offset) * (1 + slot), &at, sizeof at);
    }
    record.m_data = std::make_unique_for_overwrite<std::byte[]>(out.size());
    std::memcpy(record.m_data.get(), out.data(), out.size());
    return record;
}

int TPackedRecord::SlotCount() const
{
    if (!m_data)
        return 0;
    Offset count;
    std::memcpy(&count, m_data.get(), sizeof count);
    return count;
}

QVariant TPackedRecord::Value(int slot) const
{
    if (slot < 0 || slot >= SlotCount())
        return {};
    Offset at;
    std::memcpy(&at, m_data.get() + sizeof(Offset) * (1 + static_cast<size_t>(slot)), sizeof at);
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
    case KDateTime: {
        const QDate date = QDate::fromJulianDay(get<qint64>(p));
        return QVariant(QDateTime(date, QTime::fromMSecsSinceStartOfDay(get<qint32>(p))));
    }
    default:
        return {};
    }
}

TRecordValues TPackedRecord::Unpack() const
{
    const int count = SlotCount();
    TRecordValues values(static_cast<size_t>(count));
    for (int slot = 0; slot < count; ++slot)
        values[static_cast<size_t>(slot)] = Value(slot);
    return values;
}

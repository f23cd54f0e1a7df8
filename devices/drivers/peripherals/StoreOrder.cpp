/*
 * Reads a handheld's order file into order documents. ReadPalmOrderDocuments takes the record
 * offsets from the file's big-endian index, joins the records of each document by their sequence
 * numbers and gives the joined bytes to ParseData. That walks them with a bounds-checked reader,
 * section by section, in little-endian numbers and length-prefixed texts. A document that runs out
 * of bytes midway is left out, while the others are still returned.
 */
#include "StoreOrder.h"

#include <core/text/codepages.h>

#include <QDate>
#include <QFile>

namespace {

// A forward reader over the stream; every read checks the bytes it needs.
class TStreamReader
{
public:
    TStreamReader(const char *buffer, qsizetype length) : m_buffer(buffer), m_length(length) {}

    qsizetype Position() const { return m_position; }
    bool AtEnd() const { return m_position >= m_length; }

    bool Skip(qsizetype count)
    {
        // Comparing with the bytes left, rather than adding count to the position, cannot
        // overflow; a negative count would move the reader backwards.
        if (count < 0 || m_length - m_position < count)
            return false;
        m_position += count;
        return true;
    }
    bool Int32(qint32 &value)
    {
        if (m_length - m_position < 4)
            return false;
        value = ReadLittleInt32(m_buffer, m_position);
        m_position += 4;
        return true;
    }
    // A short string cut to capacity; the position moves by its full length.
    bool Text(QString &value, int capacity)
    {
        if (m_length - m_position < 1)
            return false;
        // The length byte is read unsigned, 0 to 255. With length 12 and capacity 10, ten bytes
        // are kept but the position moves 13, so the next field is still found at its start.
        const int size = quint8(m_buffer[m_position]);
        if (m_length - m_position - 1 < size)
            return false;
        const QByteArray bytes(m_buffer + m_position + 1, qMin(size, capacity));
        value = ConvertCodePage(bytes, CodePageWindowsGreek);
        m_position += 1 + size;
        return true;
    }

private:
    const char *m_buffer;
    qsizetype m_length;
    qsizetype m_position = 0;
};

} // namespace

qint32 ReadLittleInt32(const char *buffer, qsizetype position)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(buffer + position);
    // Unsigned parts keep the top byte's shift from overflowing a signed int. Bytes 01 02 00 00
    // give 513. The caller must have checked that four bytes are there.
    return qint32(quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24);
}

qint32 ReadBigEndian32(const char *buffer, qsizetype position)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(buffer + position);
    return qint32(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | quint32(bytes[3]));
}

qint16 ReadBigEndian16(const char *buffer, qsizetype position)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(buffer + position);
    return qint16(quint16(bytes[0]) << 8 | quint16(bytes[1]));
}

TSTOREOrder::TSTOREOrder() : Date(QDateTime::currentDateTime())
{
}

bool TSTOREOrder::ParseData(const char *buffer, qsizetype length)
{
    TStreamReader stream(buffer, length);
    if (!stream.Text(Header, 255))
        return false;
    // The block is read in place, without moving the reader: every section begins with 16 such
    // bytes, which the loop skips, the first section's included. Kind and date therefore come from
    // the first section alone.
    const qsizetype first = stream.Position();
    if (length - first < 16)
        return false;
    Kind = ReadLittleInt32(buffer, first);
    const QDate date(ReadLittleInt32(buffer, first + 12), ReadLittleInt32(buffer, first + 8),
                     ReadLittleInt32(buffer, first + 4));
    // An impossible date leaves the time of construction in place.
    if (date.isValid())
        Date = QDateTime(date, QTime(0, 0));

    while (!stream.AtEnd()) {
        qint32 count = 0;
        if (!stream.Skip(16))
            return false;
        // Kind 4 stores the name before the line count, the other kinds after it. A count of zero
        // or less adds no lines.
        if (Kind == 4) {
            if (!stream.Text(Name, 255) || !stream.Int32(count))
                return false;
        } else if (!stream.Int32(count) || !stream.Text(Name, 255)) {
            return false;
        }
        for (qint32 i = 0; i < count; ++i) {
            TSTOREOrderLine line;
            line.SectionName = Name;
            if (!stream.Text(line.Code, 10) || !stream.Text(line.Barcode, 15) || !stream.Text(line.Description, 30)
                || !stream.Int32(line.Price) || !stream.Int32(line.Quantity) || !stream.Int32(line.Number3)
                || !stream.Int32(line.Number4) || !stream.Int32(line.Number5) || !stream.Text(line.Code2, 10))
                return false;
            m_lines.push_back(std::move(line));
        }
    }
    return true;
}

std::vector<std::unique_ptr<TSTOREOrder>> ReadPalmOrderDocuments(const QString &path)
{
    std::vector<std::unique_ptr<TSTOREOrder>> orders;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return orders;
    const QByteArray bytes = file.readAll();
    constexpr qsizetype HeaderSize = 78;
    if (bytes.size() < HeaderSize)
        return orders;
    const char *data = bytes.constData();
    // Through quint16 a count above 32,767 stays positive.
    const int count = quint16(ReadBigEndian16(data, 76));
    std::vector<qsizetype> offsets;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = HeaderSize + qsizetype(i) * 8;
        // An index cut short by the end of the file still gives the entries that are whole.
        if (bytes.size() - entry < 8)
            break;
        offsets.push_back(qsizetype(quint32(ReadBigEndian32(data, entry))));
    }

    QByteArray document;
    // Ends the document collected so far; the bytes are cleared even when parsing fails, so the
    // next document starts empty.
    auto close = [&orders, &document] {
        if (document.isEmpty())
            return;
        document.prepend('\0'); // the stream's empty header text
        auto order = std::make_unique<TSTOREOrder>();
        if (order->ParseData(document))
            orders.push_back(std::move(order));
        document.clear();
    };
    qint32 expected = -1;
    qsizetype previous = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        ++expected;
        const qsizetype start = offsets[i];
        const qsizetype end = i + 1 < offsets.size() ? offsets[i + 1] : bytes.size();
        // A record outside the file, behind the one before or too short for its
        // sequence number cannot be read: skipped.
        if (start < previous || start > bytes.size() || end > bytes.size() || end - start < 4)
            continue;
        previous = start;
        const qint32 sequence = ReadLittleInt32(data, start);
        const QByteArray piece = bytes.mid(start + 4, end - start - 4);
        // Sequence numbers 0, 1, 0, 1 give two documents: the third record, where 2 is expected,
        // closes the first document and starts the second, after which 1 is expected again.
        if (sequence == expected) {
            document.append(piece);
        } else {
            close();
            document = piece;
            expected = 0;
        }
    }
    // No later record closes the last document, so it is done here.
    close();
    return orders;
}

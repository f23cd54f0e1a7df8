/*
 * Turns items into the fixed-width lines of the terminal's item file and reads such a file back.
 * CasioItemLine and TCasioItemLines::Append both lay an item out through PutItemData, so a single
 * line and a line of the block carry the same 82 bytes. Lines collect in m_block, of which just
 * the first m_count records are valid. The index columns depend on the whole list, so
 * AppendIndexColumns belongs after the last Append and before Write.
 */
#include "CasioItemsFile.h"
#include "TerminalDriverSupport.h"

#include <devices/terminals/StoreItemImport.h>

#include <core/numbers/Rounding.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <string_view>

namespace casioitemsfile {

// Record i starts at byte i * 94 of the block; within it the code index takes bytes 82 to 86 and
// the barcode index bytes 87 to 91.
constexpr int RecordWidth = CasioLineWidth + 2; // the line and its CR LF
constexpr int CodeIndexStart = CasioDataWidth;  // 0-based
constexpr int BarcodeIndexStart = CasioDataWidth + 5;

// Writes the characters of the texts one after the other, cut to width bytes of
// the Windows Greek code page and blank-filled on the right ("%-w.ws").
char *PutLeft(char *out, std::initializer_list<QStringView> texts, int width)
{
    // The table is indexed with the raw 16-bit character and no range check, so it needs an entry
    // for every UTF-16 value.
    const char *page = WindowsGreekTable();
    int used = 0;
    for (const QStringView text : texts) {
        const QChar *c = text.data();
        const QChar *end = c + text.size();
        for (; c < end && used < width; ++c, ++used) {
            // A surrogate pair takes one position of the width, not two: the high half is skipped
            // and the low half is looked up.
            if (c->isHighSurrogate() && c + 1 < end && (c + 1)->isLowSurrogate())
                ++c;
            *out++ = page[c->unicode()];
        }
    }
    return std::fill_n(out, width - used, ' ');
}

// Zero-filled decimal digits ("%w.wd" of a value that is not negative).
char *PutDigits(char *out, qint64 value, int width)
{
    // A value with more digits than width is written in full and would run into the next column,
    // so callers have to bound it first, as PutItemData does with the lot size.
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    const int count = static_cast<int>(end - digits);
    if (count < width)
        out = std::fill_n(out, width - count, '0');
    return std::copy(digits, end, out);
}

// The 82 data characters of the item at out; false when it does not fit.
bool PutItemData(char *out, const TCasioItem &item)
{
    // Hundredths rounded half away from zero, right-aligned in five characters.
    char price[16];
    // A price of 12.5 gives "1250", written as " 1250"; 1000.00 gives the six characters "100000"
    // and is refused. A minus sign counts as one of the five. If even 16 characters are too few,
    // to_chars returns the end of the buffer, so the size is 16 and the item is refused too.
    const auto [priceEnd, error] = std::to_chars(price, price + sizeof price,
                                                 RoundToScaledInteger(2, 100, item.Price));
    const int priceSize = static_cast<int>(priceEnd - price);
    if (priceSize > 5)
        return false;
    qint32 lot = (item.Flags & 1) != 0 ? item.LotSize2 : item.LotSize;
    if (lot < 1)
        lot = 1;
    // Both refusals come before the first byte is written, so a refused item leaves out untouched.
    if (lot > 999)
        return false;

    // The VAT text follows the description directly and the blanks come after both: "MILK" and "2"
    // give "MILK2" and 30 blanks. Cutting the description at 34 keeps at least one position for
    // the VAT text.
    out = PutLeft(out, {QStringView(item.Description).left(34), item.VatText}, 35);
    out = PutLeft(out, {item.Code}, 15);
    out = PutLeft(out, {item.Barcode}, 13);
    out = std::fill_n(out, 5 - priceSize, ' ');
    out = std::copy(price, priceEnd, out);
    out = PutDigits(out, lot, 3);
    *out++ = item.Active == QLatin1String("A") ? '1' : '3';
    PutLeft(out, {item.SupplierCode}, 10);
    return true;
}

std::string_view TrimmedKey(const char *record, int start, int length)
{
    // The key is a view into the record, not a copy, so it holds only while the block is neither
    // resized nor freed.
    std::string_view key(record + start - 1, static_cast<size_t>(length));
    // Without the cast, Greek letters (bytes above 127) would be negative where char is signed,
    // and would be trimmed like blanks.
    while (!key.empty() && static_cast<unsigned char>(key.front()) <= ' ')
        key.remove_prefix(1);
    while (!key.empty() && static_cast<unsigned char>(key.back()) <= ' ')
        key.remove_suffix(1);
    return key;
}

QString Column(const QByteArray &line, int start, int length)
{
    return TrimControls(FromWindowsGreek(line.mid(start - 1, length)));
}

} // namespace casioitemsfile

std::optional<QByteArray> CasioItemLine(const TCasioItem &item)
{
    QByteArray line(CasioDataWidth, ' ');
    if (!casioitemsfile::PutItemData(line.data(), item))
        return std::nullopt;
    return line;
}

void TCasioItemLines::Reserve(qsizetype count)
{
    // The block is resized, not just reserved, because Append writes through a raw pointer and
    // needs the bytes to exist. It never shrinks here, and m_count stays as it is.
    if (count * casioitemsfile::RecordWidth > m_block.size())
        m_block.resize(count * casioitemsfile::RecordWidth);
}

bool TCasioItemLines::Append(const TCasioItem &item)
{
    using namespace casioitemsfile;
    const qsizetype at = m_count * RecordWidth;
    // An empty block grows to 64 records, the 65th line takes it to 128, and from there it
    // doubles. The record pointer is taken afterwards, since resizing can move the block.
    if (at + RecordWidth > m_block.size())
        m_block.resize(std::max<qsizetype>(2 * m_block.size(), at + 64 * RecordWidth));
    char *record = m_block.data() + at;
    if (!PutItemData(record, item))
        return false;
    std::fill_n(record + CasioDataWidth, CasioLineWidth - CasioDataWidth, ' ');
    record[CasioLineWidth] = '\r';
    record[CasioLineWidth + 1] = '\n';
    ++m_count;
    return true;
}

QByteArrayView TCasioItemLines::Line(qsizetype i) const
{
    return QByteArrayView(m_block.constData() + i * casioitemsfile::RecordWidth, CasioLineWidth);
}

void TCasioItemLines::fillIndexColumn(int keyStart, int keyLength, int indexStart)
{
    using namespace casioitemsfile;
    // The keys copied side by side (at most 16 bytes each), so that sorting compares
    // neighbouring memory rather than chasing every line; equal keys keep line order.
    struct TKey
    {
        std::array<char, 16> Text;
        quint8 Size;
        qint32 Line;
        std::string_view View() const { return {Text.data(), Size}; }
    };
    std::vector<TKey> keys(static_cast<size_t>(m_count));
    const char *records = m_block.constData();
    for (qsizetype i = 0; i < m_count; ++i) {
        const std::string_view key = TrimmedKey(records + i * RecordWidth, keyStart, keyLength).substr(0, 16);
        TKey &entry = keys[static_cast<size_t>(i)];
        std::copy(key.begin(), key.end(), entry.Text.begin());
        entry.Size = static_cast<quint8>(key.size());
        entry.Line = static_cast<qint32>(i);
    }
    // Keys compare as text, so "10" comes before "9". The line number breaks ties because
    // std::sort alone does not keep the order of equal keys.
    std::sort(keys.begin(), keys.end(), [](const TKey &a, const TKey &b) {
        const int order = a.View().compare(b.View());
        return order != 0 ? order < 0 : a.Line < b.Line;
    });
    char *out = m_block.data();
    for (qsizetype i = 0; i < m_count; ++i)
        PutDigits(out + i * RecordWidth + indexStart, keys[static_cast<size_t>(i)].Line, 5);
}

void TCasioItemLines::AppendIndexColumns()
{
    using namespace casioitemsfile;
    fillIndexColumn(CasioCodeStart, CasioCodeLength, CodeIndexStart);
    fillIndexColumn(CasioBarcodeStart, CasioBarcodeLength, BarcodeIndexStart);
}

bool TCasioItemLines::Write(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The block may be larger than its lines, so the size comes from m_count and not from the
    // block.
    const qsizetype size = m_count * casioitemsfile::RecordWidth;
    if (file.write(m_block.constData(), size) != size)
        return false;
    // Flushing here brings a failure of the buffered bytes into the result; when the destructor
    // closes the file it would go unnoticed.
    return file.flush();
}

bool ReadCasioItemsFile(const QString &path, std::vector<std::optional<TTerminalItemRecord>> &records,
                        QString &error)
{
    using namespace casioitemsfile;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = QCoreApplication::translate("CasioItemsFile", "Δεν είναι δυνατή η ανάγνωση του αρχείου %1").arg(path);
        return false;
    }
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        TTerminalItemRecord record;
        record.Description = Column(line, 1, 35);
        record.ItemCode = Column(line, 36, 15);
        record.Barcode = Column(line, 51, 13);
        // The price stays the text of its hundredths, "1250" for 12.50. Positions 69 to 72, the
        // lot size and the active flag, are passed over.
        record.Price = Column(line, 64, 5);
        record.SupplierCode = Column(line, 73, 10);
        records.emplace_back(std::move(record));
    }
    return true;
}

#include "CasioItemsFile.h"
#include "TerminalDriverSupport.h"

#include <devices/terminals/StoreItemImport.h>

#include <core/numbers/Rounding.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <numeric>
#include <string_view>

namespace casioitemsfile {

// The characters of the texts one after the other, cut to width bytes of the
// Windows Greek code page and blank-filled on the right ("%-w.ws").
void AppendLeft(QByteArray &line, std::initializer_list<QStringView> texts, int width)
{
    int used = 0;
    for (const QStringView text : texts) {
        for (qsizetype i = 0; i < text.size() && used < width; ++i, ++used) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            line.append(WindowsGreekByte(c.unicode()));
        }
    }
    line.append(width - used, ' ');
}

// Zero-filled decimal digits ("%w.wd" of a value that is not negative).
void AppendDigits(QByteArray &line, qint64 value, int width)
{
    char digits[24];
    int count = 0;
    do {
        digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < int(sizeof digits));
    if (count < width)
        line.append(width - count, '0');
    line.append(digits + sizeof digits - count, count);
}

std::string_view TrimmedKey(const QByteArray &line, int start, int length)
{
    if (line.size() < start - 1)
        return {};
    std::string_view key(line.constData() + start - 1, static_cast<size_t>(std::min<qsizetype>(length, line.size() - start + 1)));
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
    using namespace casioitemsfile;
    // Hundredths rounded half away from zero.
    const QByteArray price = QByteArray::number(RoundToScaledInteger(2, 100, item.Price));
    if (price.size() > 5)
        return std::nullopt;
    qint32 lot = (item.Flags & 1) != 0 ? item.LotSize2 : item.LotSize;
    if (lot < 1)
        lot = 1;
    if (lot > 999)
        return std::nullopt;

    QByteArray line;
    line.reserve(CasioLineWidth);
    AppendLeft(line, {QStringView(item.Description).left(34), item.VatText}, 35);
    AppendLeft(line, {item.Code}, 15);
    AppendLeft(line, {item.Barcode}, 13);
    line.append(5 - price.size(), ' ');
    line.append(price);
    AppendDigits(line, lot, 3);
    line.append(item.Active == QLatin1String("A") ? '1' : '3');
    AppendLeft(line, {item.SupplierCode}, 10);
    return line;
}

void SortIndexColumn(std::vector<QByteArray> &lines, int start, int length)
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
    std::vector<TKey> keys(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view key = TrimmedKey(lines[i], start, length).substr(0, 16);
        std::copy(key.begin(), key.end(), keys[i].Text.begin());
        keys[i].Size = static_cast<quint8>(key.size());
        keys[i].Line = static_cast<qint32>(i);
    }
    std::sort(keys.begin(), keys.end(), [](const TKey &a, const TKey &b) {
        const int order = a.View().compare(b.View());
        return order != 0 ? order < 0 : a.Line < b.Line;
    });
    for (size_t i = 0; i < lines.size(); ++i)
        AppendDigits(lines[i], keys[i].Line, 5);
}

void AppendCasioIndexColumns(std::vector<QByteArray> &lines)
{
    SortIndexColumn(lines, CasioCodeStart, CasioCodeLength);
    SortIndexColumn(lines, CasioBarcodeStart, CasioBarcodeLength);
}

bool WriteCasioItemsFile(const QString &path, const std::vector<QByteArray> &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block;
    constexpr qsizetype BlockSize = 64000;
    block.reserve(BlockSize + CasioLineWidth + 2);
    for (const QByteArray &line : lines) {
        block.append(line);
        block.append("\r\n", 2);
        if (block.size() > BlockSize) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    if (!block.isEmpty() && file.write(block) != block.size())
        return false;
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
        record.Price = Column(line, 64, 5);
        record.SupplierCode = Column(line, 73, 10);
        records.emplace_back(std::move(record));
    }
    return true;
}

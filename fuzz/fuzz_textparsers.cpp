// Feeds the delimited-line, tag and loose date parsers arbitrary text. The
// input's first byte is the separator; the text is split at byte 0x01 into the
// line, a start tag and an end tag.

#include <core/text/codepages.h>
#include <core/text/greektext.h>
#include <core/text/textparsers.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QChar separator{char16_t(data[0])};
    const QByteArray raw(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString input = QString::fromUtf8(raw);
    const QList<QString> parts = input.split(u'\x01');
    const QString line = parts.value(0);

    // Every call either stops at a line end without moving or moves forward.
    qsizetype pos = 0;
    QString field;
    for (;;) {
        const qsizetype before = pos;
        NextCsvToken(pos, line, field, separator);
        if (pos == before || pos >= line.size())
            break;
        if (pos < before || field.size() > line.size())
            std::abort();
    }

    qsizetype tagPos = 0;
    QString value;
    for (int i = 0; i < 64 && tagPos <= line.size(); ++i) {
        const qsizetype before = tagPos;
        if (!ExtractBetweenTags(tagPos, line, value, parts.value(1), parts.value(2)) && tagPos == before)
            break;
        if (tagPos < before)
            std::abort();
        if (tagPos == before)
            ++tagPos;
    }

    const QDateTime when = ParseDateTimeText(line);
    if (when.isValid() && (when.date().year() < 1950 || when.date().year() > 2049))
        std::abort();

    UrlDecodeGreek(line);
    const int codePage = int(data[0] % 22) - 1;
    ConvertCodePage(raw, codePage);
    ConvertCodePage(line, codePage);
    return 0;
}

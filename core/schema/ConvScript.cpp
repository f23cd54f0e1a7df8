/*
 * Turns the embedded script bytes into text lines. The splitting works on raw bytes and each byte
 * is decoded alone, which is possible because code page 1253 has one byte per character.
 */
#include "ConvScript.h"

#include <core/text/singlebytecodec.h>
#include <core/text/textparsers.h>

#include <QFile>

// The resource lives in a static library: it is registered on first use.
static void initConvDataResource()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function is static at file level.
    Q_INIT_RESOURCE(convdata);
}

QStringList LoadConvData()
{
    initConvDataResource();
    QFile file(QStringLiteral(":/CONVDATA"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return DecodeScriptLines(file.readAll());
}

QStringList DecodeScriptLines(const QByteArray &bytes)
{
    QStringList lines;
    if (bytes.isEmpty())
        return lines;
    const SingleByteCodec &codec = SingleByteCodec::cp1253();
    QString line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes.at(i);
        if (byte == '\r' || byte == '\n') {
            lines.append(line);
            line.clear();
            // CR LF counts as one end: A, CR, LF, LF, B gives "A", an empty line and "B".
            if (byte == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
            continue;
        }
        line.append(codec.decode(byte));
    }
    // A closing line end adds no empty line after it; a last line without one is still kept.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

QString TrimScriptLine(const QString &line)
{
    return TrimControls(line);
}

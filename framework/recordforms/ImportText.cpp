/*
 * Turns an import file's bytes into text and then lines, and builds the local path of a fetched
 * file, in functions that keep no state.
 */
#include "ImportText.h"

#include <core/text/singlebytecodec.h>

#include <QDir>
#include <QStringDecoder>

QString DecodeImportText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut short at the end count as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    const SingleByteCodec &page = SingleByteCodec::cp1253();
    QString decoded;
    decoded.reserve(bytes.size());
    for (const char byte : bytes)
        decoded.append(page.decode(byte));
    return decoded;
}

QStringList SplitImportLines(const QString &text)
{
    QString unified = text;
    // CR LF goes first; otherwise each pair would become two breaks.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    // "a\n" splits into "a" and an empty text, dropped here.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString FetchedFileName(const QString &folder, const QString &remoteName)
{
    if (remoteName.isEmpty() || remoteName == u"." || remoteName == u"..")
        return {};
    for (const QChar c : remoteName)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32)
            return {};
    return QDir(folder).filePath(QStringLiteral("$$$") + remoteName);
}

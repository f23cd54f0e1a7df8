/*
 * Decides whether a text fits the database's code page and turns the verdict into a user message
 * or an exception. CheckStorableText builds on UnstorableTextMessage, which builds on TextFault;
 * an empty message is the sign that the text passed.
 */
#include "storabletext.h"

#include "singlebytecodec.h"

#include <QCoreApplication>
#include <QStringView>

TTextFault TextFault(const QString &text, qsizetype maxLength)
{
    // Tested first, so an overlong text is not scanned. The size counts UTF-16 units, and a text
    // of exactly maxLength passes.
    if (maxLength >= 0 && text.size() > maxLength)
        return TTextFault::TooLong;
    const SingleByteCodec &codec = SingleByteCodec::cp1253();
    // Surrogate pairs are joined, so an emoji is tested as one code point above 0xFFFF, which
    // encode refuses. NUL needs its own test because the code page has a byte for it.
    for (const char32_t codePoint : QStringView(text).toUcs4()) {
        if (codePoint == 0 || !codec.encode(codePoint))
            return TTextFault::Characters;
    }
    return TTextFault::None;
}

QString UnstorableTextMessage(const QString &text, const QString &fieldName, qsizetype maxLength)
{
    QString message;
    switch (TextFault(text, maxLength)) {
    case TTextFault::None:
        return {};
    case TTextFault::Characters:
        message = QCoreApplication::translate("StorableText",
                                              "Το κείμενο περιέχει χαρακτήρες που δεν αποθηκεύονται στη βάση");
        break;
    case TTextFault::TooLong:
        message = QCoreApplication::translate("StorableText", "Το κείμενο είναι πολύ μεγάλο για τη βάση");
        break;
    }
    if (!fieldName.isEmpty())
        message += QStringLiteral("\r\n(") + fieldName + u')';
    return message;
}

void CheckStorableText(const QString &text, const QString &fieldName, qsizetype maxLength)
{
    const QString message = UnstorableTextMessage(text, fieldName, maxLength);
    if (!message.isEmpty())
        throw UnstorableTextError(message);
}

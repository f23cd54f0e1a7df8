/*
 * Builds the text of a mail message, ready to be sent by SMTP. Compose writes the headers first
 * and then either the HTML body alone or a multipart message with the body and one file. The small
 * functions before it prepare the pieces: header texts, addresses, file names and base64 lines.
 * Compose changes only the caller's buffer and reads the attachment from disk at the time of the
 * call.
 */
#include "MailMessage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// Control characters count as not plain, so a text with a line break gets encoded and cannot split
// a header in two.
bool IsPlainAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// A header value: as is when printable ASCII, else an RFC 2047 encoded word.
QByteArray HeaderText(const QString &text)
{
    if (IsPlainAscii(text))
        return text.toLatin1();
    // For example "é" is C3 A9 in UTF-8 and becomes "=?UTF-8?B?w6k=?=".
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// An address for a header, with line breaks and angle brackets taken out.
QByteArray HeaderAddress(const QString &address)
{
    QString clean = address;
    clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return clean.trimmed().toUtf8();
}

QByteArray Base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    // MIME allows at most 76 characters in a base64 line. 60 bytes encode to 80 characters, giving
    // one line of 76 and one of 4; empty data gives no line.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    return lines;
}

QByteArray QuotedFileName(const QString &name)
{
    QString clean = name;
    // A quote would end the quoted name early and a backslash would escape the next character, so
    // both are dropped.
    clean.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    return '"' + HeaderText(clean) + '"';
}

} // namespace

bool TMailMessage::Compose(QByteArray &message) const
{
    // "_" is not in the base64 alphabet, so the boundary cannot occur inside an encoded part.
    const QByteArray boundary = "=_hestova_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QString sender = SenderAddress;
    // Without an "@" indexOf gives -1, so mid(0) takes the whole address as the domain.
    const QByteArray domain = HeaderAddress(sender.mid(sender.indexOf(QLatin1Char('@')) + 1));
    message.clear();
    message += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    message += "From: " + (SenderName.isEmpty() ? QByteArray() : HeaderText(SenderName) + ' ') + '<'
               + HeaderAddress(sender) + ">\r\n";
    message += "To: <" + HeaderAddress(Recipient) + ">\r\n";
    if (!Copies.isEmpty()) {
        QByteArrayList copies;
        for (const QString &copy : Copies)
            copies << '<' + HeaderAddress(copy) + '>';
        message += "Cc: " + copies.join(", ") + "\r\n";
    }
    message += "Subject: " + HeaderText(Subject) + "\r\n";
    message += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + '@' + domain + ">\r\n";
    message += "MIME-Version: 1.0\r\n";
    const QByteArray htmlPart = "Content-Type: text/html; charset=utf-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n"
                                + Base64Lines(HtmlBody.toUtf8());
    // With no attachment the part's own headers simply continue the message headers.
    if (Attachment.isEmpty()) {
        message += htmlPart;
        return true;
    }
    QFile file(Attachment);
    // The buffer already holds the headers here, so the caller must not use it after false.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    const QByteArray name = QuotedFileName(QFileInfo(Attachment).fileName());
    message += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    message += "--" + boundary + "\r\n" + htmlPart;
    message += "--" + boundary + "\r\n";
    message += "Content-Type: application/octet-stream; name=" + name + "\r\n";
    message += "Content-Transfer-Encoding: base64\r\n";
    message += "Content-Disposition: attachment; filename=" + name + "\r\n\r\n";
    message += Base64Lines(content);
    // The trailing "--" marks the end of the last part.
    message += "--" + boundary + "--\r\n";
    return true;
}

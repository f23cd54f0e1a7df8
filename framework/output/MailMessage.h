#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// An Internet mail message as it goes over SMTP: headers, the HTML body in UTF-8
// and at most one attachment, each part base64-encoded.
class TMailMessage final
{
public:
    QString SenderName;
    QString SenderAddress;
    QString Recipient;
    QStringList Copies;
    QString Subject;
    QString HtmlBody;
    // Path of the file to attach; empty for none.
    QString Attachment;

    // The message text with CRLF line ends; false when the attachment cannot be read.
    bool Compose(QByteArray &message) const;
};

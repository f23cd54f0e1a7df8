#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// The two ways the program sends mail: its own SMTP client (STARTTLS, TLS 1.2 or
// newer, the server's certificate and name verified) or the desktop's mail client.
// Created for one delivery and freed after it.
class TEmailDM final : public QObject
{
    Q_OBJECT
public:
    explicit TEmailDM(QObject *parent = nullptr);
    ~TEmailDM() override;

    // Sends by SMTP with the MAIL_* parameters; an empty subject takes MAIL_SUBJECT.
    bool SendMail(const QString &recipient, const QString &subject, const QString &attachment,
                  const QStringList &copies, const QStringList &body);
    // Hands the mail to the desktop's mail client (xdg-email); 0 when handed over,
    // 2 (general failure) otherwise. The client always shows its compose window.
    int SendMailMapi(QWidget *window, const QString &recipient, bool showDialog, const QStringList &body,
                     const QString &copies, const QString &attachment, const QString &subject);
    // MAIL_DEFAULT_CLIENT "F" with a server, a sender name and a port.
    static bool SmtpConfigured();
    // The HTML body of a mail: the lines, then the signature block.
    static QString BuildHtmlBody(const QStringList &lines);
    // The message text of a desktop mail client result code; empty for other codes.
    static QString MapiErrorText(int code);

    bool Busy = false;

    // Only for tests against a loopback server that speaks plain SMTP.
    void SetStartTlsRequired(bool on) { m_startTlsRequired = on; }

private:
    bool m_startTlsRequired = true;
};

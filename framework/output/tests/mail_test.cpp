/*
 * Sends mail through the e-mail module to a small SMTP responder on loopback and inspects what
 * arrived. The fixture stores the mail parameters and records each message shown to the user. From
 * there the tests follow a complete message with its attachment, a refusal when encryption is not
 * offered, checks that must fail before any connection is made, and the desktop client path.
 */
#include "smtpresponder.h"

#include <framework/output/EmlDM.h>

#include <core/data/AppInfo.h>
#include <core/security/SLib.h>
#include <core/ui/MessageAnswerer.h>
#include <testsupport/datamodfixture.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The mail parameters pointing at a plain SMTP responder on loopback.
class EmailTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        SetAppInfoValue(QStringLiteral("MAIL_DEFAULT_CLIENT"), QStringLiteral("F"));
        SetAppInfoValue(QStringLiteral("MAIL_SERVERNAME"), QStringLiteral("127.0.0.1"));
        SetAppInfoInt(QStringLiteral("MAIL_PORT"), server.port());
        SetAppInfoValue(QStringLiteral("MAIL_SENDERNAME"), QStringLiteral("Κατάστημα"));
        SetAppInfoValue(QStringLiteral("MAIL_ACCOUNT1"), QStringLiteral("shop@example.gr"));
        // The password is stored scrambled, while the login check below expects the plain text, so
        // the module has to unscramble it before sending.
        SetAppInfoValue(QStringLiteral("MAIL_PASSWORD"), ScrambledPasswordText(QStringLiteral("s3cret")));
        SetAppInfoValue(QStringLiteral("MAIL_SUBJECT"), QStringLiteral("Αναφορά"));
    }

    // The decoded base64 content of the MIME part whose headers contain marker.
    static QByteArray Part(const QByteArray &data, const QByteArray &marker)
    {
        // Looks for the blank line after the marker and skips its 4 bytes to reach the content.
        // The content ends at the next double hyphen, which starts the MIME boundary and cannot
        // occur in base64. A missing marker gives an empty result.
        const qsizetype at = data.indexOf(marker);
        if (at < 0)
            return {};
        const qsizetype start = data.indexOf("\r\n\r\n", at) + 4;
        const qsizetype end = data.indexOf("--", start);
        return QByteArray::fromBase64(data.mid(start, end - start));
    }

    SmtpResponder server;
    QStringList messages;
    // Answers each message with OK, so no dialog can block the run, and keeps the text for the
    // checks.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return int(mrOk);
    }};
};

TEST_F(EmailTest, SendsHtmlBodyAndAttachmentWithHeaders)
{
    QTemporaryDir dir;
    const QString attachment = dir.filePath(QStringLiteral("report.csv"));
    QFile file(attachment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The two bytes above 127 are not valid UTF-8, so they would be damaged if the attachment were
    // treated as text.
    const QByteArray content("A;B;\r\n\xc1\xe2;1;\r\n");
    file.write(content);
    // Closing flushes the buffered bytes to disk before SendMail reads the file.
    file.close();

    TEmailDM mail;
    // The responder speaks plain SMTP, so the requirement for STARTTLS has to be lifted for the
    // send to go ahead.
    mail.SetStartTlsRequired(false);
    // The subject is left empty on purpose: the Subject header checked below must come from the
    // stored MAIL_SUBJECT.
    ASSERT_TRUE(mail.SendMail(QStringLiteral("to@example.gr"), QString(), attachment,
                              {QStringLiteral("cc@example.gr")}, {QStringLiteral("Γειά σου"), QStringLiteral("x")}))
        << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(mail.Busy);

    const QList<SmtpResponder::Session> sessions = server.sessions(1);
    ASSERT_EQ(sessions.size(), 1);
    const SmtpResponder::Session &session = sessions.first();
    // AUTH PLAIN sends an empty identity, the user and the password, with a zero byte before each
    // of the last two: 1 + 15 + 1 + 6 = 23. The length is explicit because of those zeros.
    EXPECT_EQ(session.authPlain, QByteArray("\0shop@example.gr\0s3cret", 23));
    EXPECT_TRUE(session.mailFrom.startsWith("<shop@example.gr>"));
    // Copy recipients have to be in the envelope as well, not just in the Cc header, or the server
    // would not deliver to them.
    EXPECT_EQ(session.recipients, (QList<QByteArray>{"<to@example.gr>", "<cc@example.gr>"}));
    const QByteArray &data = session.data;
    EXPECT_TRUE(data.contains(QByteArray("From: =?UTF-8?B?" + QStringLiteral("Κατάστημα").toUtf8().toBase64()
                                         + "?= <shop@example.gr>\r\n")));
    EXPECT_TRUE(data.contains("To: <to@example.gr>\r\n"));
    EXPECT_TRUE(data.contains("Cc: <cc@example.gr>\r\n"));
    EXPECT_TRUE(data.contains(
        QByteArray("Subject: =?UTF-8?B?" + QStringLiteral("Αναφορά").toUtf8().toBase64() + "?=\r\n")));
    EXPECT_TRUE(data.contains("MIME-Version: 1.0\r\n"));
    EXPECT_TRUE(data.contains("Content-Type: multipart/mixed; boundary="));

    const QString html = QString::fromUtf8(Part(data, "Content-Type: text/html; charset=utf-8"));
    EXPECT_TRUE(html.contains(u"<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>"));
    EXPECT_TRUE(html.contains(u"<font face=\"Tahoma\" size=\"2\">Γειά σου</font><br>\r\n"
                              u"<font face=\"Tahoma\" size=\"2\">x</font><br>"));
    EXPECT_TRUE(html.contains(u"ORVANTA - Kestrano Series"));
    EXPECT_TRUE(data.contains("Content-Disposition: attachment; filename=\"report.csv\""));
    EXPECT_EQ(Part(data, "Content-Disposition: attachment"), content);
}

TEST_F(EmailTest, RefusesAServerWithoutStartTls)
{
    TEmailDM mail;
    EXPECT_FALSE(mail.SendMail(QStringLiteral("to@example.gr"), QStringLiteral("s"), QString(), {}, {}));
    ASSERT_EQ(messages.size(), 1);
    const QList<SmtpResponder::Session> sessions = server.sessions(1);
    // The session shows that the connection was made, and its empty fields show that it ended
    // before any login or sender was sent.
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_TRUE(sessions.first().mailFrom.isEmpty());
    EXPECT_TRUE(sessions.first().authPlain.isEmpty());
    // The message shown to the user must not reveal the password.
    EXPECT_FALSE(messages.first().contains(u"s3cret"));
}

TEST_F(EmailTest, ChecksStopTheSendBeforeConnecting)
{
    const QString failed = QStringLiteral("Η αποστολή απέτυχε\r\n");
    // Each case spoils a single value and leaves the rest valid, so the message can be tied to one
    // check.
    const struct
    {
        const char *recipient;
        QStringList copies;
        const char *attachment;
        const char *server;
        const char *message;
    } cases[] = {
        {"to@example.gr", {QStringLiteral("bad address")}, "", "127.0.0.1",
         "Στην κοινοποίηση δεν υπάρχουν έγκυρες ηλεκτρονικές διευθύνσεις"},
        {"to@example.gr", {}, "", "", "Δεν έχουν ορισθεί παράμετροι για την ηλεκτρονική αποστολή"},
        {"a@example.gr,b@example.gr", {}, "", "127.0.0.1", "Η ηλεκτρονική διεύθυνση δεν είναι έγκυρη"},
        {"to@example.gr", {}, "/nonexistent/file.txt", "127.0.0.1", "Το αρχείο δεν βρέθηκε"},
    };
    for (const auto &c : cases) {
        messages.clear();
        // Set again for each case, because the empty server name of the second one would otherwise
        // carry over to the next.
        SetAppInfoValue(QStringLiteral("MAIL_SERVERNAME"), QString::fromUtf8(c.server));
        TEmailDM mail;
        mail.SetStartTlsRequired(false);
        EXPECT_FALSE(mail.SendMail(QString::fromUtf8(c.recipient), QString(), QString::fromUtf8(c.attachment),
                                   c.copies, {}));
        EXPECT_EQ(messages, QStringList{failed + QString::fromUtf8(c.message)}) << c.message;
    }
    // No session at all means that each case was stopped before connecting.
    EXPECT_TRUE(server.sessions().isEmpty());
}

TEST_F(EmailTest, DesktopClientRefusesAMissingAttachment)
{
    TEmailDM mail;
    // The missing file gives result 2 and two messages in order: the specific reason first, then a
    // general error.
    EXPECT_EQ(mail.SendMailMapi(nullptr, QStringLiteral("to@example.gr"), false, {}, QString(),
                                QStringLiteral("/nonexistent/file.txt"), QString()),
              2);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Η αποστολή απέτυχε\r\nΤο αρχείο δεν βρέθηκε"),
                                     QStringLiteral("Απροσδιόριστο σφάλμα")}));
}

} // namespace

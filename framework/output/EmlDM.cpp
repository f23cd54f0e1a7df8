/*
 * Delivers one mail either through an SMTP session driven by libcurl or by starting the desktop's
 * xdg-email tool. For SMTP, SendMail checks the addresses and settings, has TMailMessage compose
 * the whole message into memory, then lets curl pull it piece by piece through ReadMessage. The
 * settings come from the MAIL_* application parameters at each call, so nothing but the busy flag
 * and the STARTTLS switch is kept in the object. Both paths block until the transfer or the tool
 * has finished, and they report most failures to the user themselves.
 */
#include "EmlDM.h"

#include "MailMessage.h"

#include <core/data/AppInfo.h>
#include <core/numbers/TextHelpers.h>
#include <core/security/SLib.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Limits only the connection phase; a transfer that has started is not bound by it.
constexpr long ConnectTimeoutMs = 10000;

QString SendFailed(const char *reason)
{
    return QCoreApplication::translate("TEmailDM", "Η αποστολή απέτυχε") + u"\r\n"
           + QCoreApplication::translate("TEmailDM", reason);
}

// Read cursor over the composed message; position stays between 0 and the size of data.
struct UploadSource
{
    QByteArray data;
    qsizetype position = 0;
};

// Called by curl whenever it wants more data. A message of 100,000 bytes read into a 65,536-byte
// buffer gives 65,536, then 34,464, then 0, and the 0 tells curl that the upload is complete.
size_t ReadMessage(char *buffer, size_t size, size_t count, void *source)
{
    auto *upload = static_cast<UploadSource *>(source);
    const qsizetype chunk = qMin(qsizetype(size * count), upload->data.size() - upload->position);
    memcpy(buffer, upload->data.constData() + upload->position, size_t(chunk));
    upload->position += chunk;
    return size_t(chunk);
}

// Deleter that ties the curl handle to a unique_ptr, so each early return in SendMail releases it.
struct CurlCleanup
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};

struct ListCleanup
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

} // namespace

TEmailDM::TEmailDM(QObject *parent)
    : QObject(parent)
{
}

TEmailDM::~TEmailDM() = default;

// A missing MAIL_DEFAULT_CLIENT counts as "F" and a missing port as 25, so only the server and
// sender names have to be filled in. A port stored as 0 turns SMTP off.
bool TEmailDM::SmtpConfigured()
{
    return GetAppInfoValue(QStringLiteral("MAIL_DEFAULT_CLIENT"), QStringLiteral("F")) == u"F"
           && !GetAppInfoValue(QStringLiteral("MAIL_SERVERNAME"), QString()).isEmpty()
           && !GetAppInfoValue(QStringLiteral("MAIL_SENDERNAME"), QString()).isEmpty()
           && GetAppInfoInt(QStringLiteral("MAIL_PORT"), 25) != 0;
}

// Each line gets its own font element and a line break, and the pieces are joined with CRLF. With
// no lines, the paragraph is empty but the signature is still added.
QString TEmailDM::BuildHtmlBody(const QStringList &lines)
{
    QStringList html = {QStringLiteral("<html lang=\"el-GR\">"), QStringLiteral("<head>"),
                        QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>"),
                        QStringLiteral("</head>"), QStringLiteral("<body>"), QStringLiteral("<p>")};
    for (const QString &line : lines)
        html << u"<font face=\"Tahoma\" size=\"2\">" + line + u"</font><br>";
    html << QStringLiteral("</p>") << QStringLiteral("<br>") << QStringLiteral("</body>")
         << QStringLiteral("<hr style=\"padding:0px; border:none; height:1px; background-color:#131ca3\">")
         << QStringLiteral("<p style=\"padding:0px; margin:0px\">")
         << QStringLiteral("<font face=\"Verdana\" size=\"1\">sent with&nbsp&nbsp</font>")
         << QStringLiteral("<a href=\"https://www.orvanta.gr\" style=\"text-decoration:none\"><font face=\"Verdana\" "
                           "size=\"2\" color=\"#000080\">ORVANTA - Kestrano Series</font></a>")
         << QStringLiteral("</p>") << QStringLiteral("</html>");
    return html.join(QStringLiteral("\r\n"));
}

// Returns true only when curl reports the whole transfer as done. The checks run before any
// connection is made, and one bad copy address stops the mail for all recipients.
bool TEmailDM::SendMail(const QString &recipient, const QString &subject, const QString &attachment,
                        const QStringList &copies, const QStringList &body)
{
    // A call made while another is running on this object is turned down without a message.
    if (Busy)
        return false;
    Busy = true;
    // Clears the flag on every way out, exceptions included; otherwise one failed mail would block
    // all later ones.
    const auto clearBusy = qScopeGuard([this] { Busy = false; });

    for (const QString &copy : copies) {
        if (!IsValidEmail(copy)) {
            ShowMessageKind(SendFailed("Στην κοινοποίηση δεν υπάρχουν έγκυρες ηλεκτρονικές διευθύνσεις"), QString(),
                            MessageIcon::Warning);
            return false;
        }
    }
    if (!SmtpConfigured()) {
        ShowMessageKind(SendFailed("Δεν έχουν ορισθεί παράμετροι για την ηλεκτρονική αποστολή"), QString(), MessageIcon::Warning);
        return false;
    }
    if (!IsValidEmail(recipient)) {
        ShowMessageKind(SendFailed("Η ηλεκτρονική διεύθυνση δεν είναι έγκυρη"), QString(), MessageIcon::Warning);
        return false;
    }

    TMailMessage message;
    message.SenderName = GetAppInfoValue(QStringLiteral("MAIL_SENDERNAME"), QString());
    message.SenderAddress = GetAppInfoValue(QStringLiteral("MAIL_ACCOUNT1"), QString());
    message.Subject = subject.isEmpty() ? GetAppInfoValue(QStringLiteral("MAIL_SUBJECT"), QString()) : subject;
    message.Recipient = recipient;
    message.Copies = copies;
    message.HtmlBody = BuildHtmlBody(body);
    if (!attachment.isEmpty()) {
        if (!QFileInfo::exists(attachment)) {
            ShowMessageKind(SendFailed("Το αρχείο δεν βρέθηκε"), QString(), MessageIcon::Warning);
            return false;
        }
        message.Attachment = attachment;
    }
    // Must outlive curl_easy_perform, because curl keeps only a pointer to it for ReadMessage.
    UploadSource upload;
    if (!message.Compose(upload.data)) {
        ShowMessageKind(SendFailed("Το αρχείο δεν βρέθηκε"), QString(), MessageIcon::Warning);
        return false;
    }

    const std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl)
        return false;
    const QByteArray url = "smtp://" + GetAppInfoValue(QStringLiteral("MAIL_SERVERNAME"), QString()).toUtf8() + ':'
                           + QByteArray::number(GetAppInfoInt(QStringLiteral("MAIL_PORT"), 25));
    const QByteArray user = message.SenderAddress.toUtf8();
    QByteArray password;
    // Unscrambling the stored password can throw. The error is shown here and ends the delivery
    // before curl is given any option.
    try {
        password = PasswordFromScrambledText(GetAppInfoValue(QStringLiteral("MAIL_PASSWORD"), QString())).toUtf8();
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return false;
    }
    const QByteArray from = '<' + message.SenderAddress.toUtf8() + '>';
    // The envelope recipients, which decide where the server delivers; the copies must therefore
    // be listed here as well as in the message. curl_slist_append duplicates the string, so the
    // temporary byte arrays may go.
    std::unique_ptr<curl_slist, ListCleanup> recipients(
        curl_slist_append(nullptr, QByteArray('<' + recipient.toUtf8() + '>').constData()));
    for (const QString &copy : copies)
        recipients.reset(curl_slist_append(recipients.release(), QByteArray('<' + copy.toUtf8() + '>').constData()));
    char errorText[CURL_ERROR_SIZE] = {};

    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp");
    // The smtp scheme starts unencrypted. CURLUSESSL_ALL makes the transfer fail when the server
    // cannot switch to TLS, instead of going on in plain text. The casts matter because
    // curl_easy_setopt is variadic and reads a long here.
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(m_startTlsRequired ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    // Sets the lowest version accepted, so newer ones can still be negotiated.
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // With no account set, no credentials are handed over and the session runs without a login.
    if (!user.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK)
        return true;
    // A refused login shows no message here, so the caller learns of it only from the false
    // result. For other errors the detailed text in the buffer is preferred, and the general text
    // of the code is used when the buffer is empty.
    if (result != CURLE_LOGIN_DENIED) {
        const QString text = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(result));
        ShowMessageKind(text, QString(), MessageIcon::Error);
    }
    return false;
}

// Codes without a text, 0 among them, give an empty string, which SendMailMapi takes as a sign to
// show nothing.
QString TEmailDM::MapiErrorText(int code)
{
    switch (code) {
    case 1:
        return QCoreApplication::translate("TEmailDM", "Ο χρήστης ακύρωσε τη διαδικασία");
    case 2:
        return QCoreApplication::translate("TEmailDM", "Απροσδιόριστο σφάλμα");
    case 3:
        return QCoreApplication::translate("TEmailDM", "Αποτυχία σύνδεσης χρήστη");
    case 5:
        return QCoreApplication::translate("TEmailDM", "Η μνήμη δεν επαρκεί");
    case 9:
        return QCoreApplication::translate("TEmailDM", "Πολλά επισυναπτόμενα αρχεία");
    case 10:
        return QCoreApplication::translate("TEmailDM", "Πολλοί παραλήπτες");
    case 11:
        return QCoreApplication::translate("TEmailDM", "Το επισυναπτόμενο αρχείο δεν βρέθηκε");
    case 12:
        return QCoreApplication::translate("TEmailDM", "Το επισυναπτόμενο αρχείο δεν μπόρεσε να ανοιχτεί");
    case 14:
        return QCoreApplication::translate("TEmailDM", "Ο παραλήπτης δεν υπάρχει στη λίστα διευθύνσεων");
    case 15:
        return QCoreApplication::translate("TEmailDM", "Ο τύπος του παραλήπτη δεν είναι σωστός");
    case 18:
        return QCoreApplication::translate("TEmailDM", "Το κείμενο είναι πολύ μεγάλο");
    case 21:
        return QCoreApplication::translate("TEmailDM", "Ο παραλήπτης υπάρχει σε παραπάνω από μια περιγραφές");
    default:
        return {};
    }
}

int TEmailDM::SendMailMapi(QWidget *window, const QString &recipient, bool showDialog, const QStringList &body,
                           const QString &copies, const QString &attachment, const QString &subject)
{
    Q_UNUSED(window);
    Q_UNUSED(showDialog);
    constexpr int GeneralFailure = 2;
    // Shows the text of the code, if it has one, and hands the code back so that it can be
    // returned in the same statement.
    auto fail = [](int code) {
        const QString text = MapiErrorText(code);
        if (!text.isEmpty())
            ShowMessageKind(text, QString(), MessageIcon::Warning);
        return code;
    };
    if (!attachment.isEmpty() && !QFileInfo::exists(attachment)) {
        ShowMessageKind(SendFailed("Το αρχείο δεν βρέθηκε"), QString(), MessageIcon::Warning);
        return fail(GeneralFailure);
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return fail(GeneralFailure);
    QStringList arguments = {QStringLiteral("--utf8"), QStringLiteral("--subject"),
                             subject.isEmpty() ? GetAppInfoValue(QStringLiteral("MAIL_SUBJECT"), QString()) : subject};
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body.join(QStringLiteral("\r\n"));
    // Copies are passed on only along with a main recipient. The list is split at commas, empty
    // parts are dropped and blanks around each address are trimmed.
    if (!recipient.isEmpty()) {
        for (const QString &copy : copies.split(u',', Qt::SkipEmptyParts))
            arguments << QStringLiteral("--cc") << copy.trimmed();
    }
    // The path is made absolute so that it does not depend on the working directory of the program
    // that opens it.
    if (!attachment.isEmpty())
        arguments << QStringLiteral("--attach") << QFileInfo(attachment).absoluteFilePath();
    if (!recipient.isEmpty())
        arguments << recipient;
    QProcess process;
    process.start(program, arguments);
    // Waits without a time limit. A tool that fails to start, crashes or exits with a code other
    // than 0 counts as not handed over.
    const bool handed = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
                        && process.exitCode() == 0;
    return handed ? 0 : fail(GeneralFailure);
}

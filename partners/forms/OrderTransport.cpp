/*
 * Carries supplier files and orders over FTP, mail and the head office link. The download and
 * upload functions share ConnectTo, which decodes the scrambled password and opens the connection;
 * a failure there ends the transfer before any folder is changed. ProgramOrderTransports packs the
 * upload, the mail window and the head office call into hooks.
 */
#include "OrderTransport.h"

#include <exchange/branches/HestovaConnection.h>

#include <framework/output/FtpDM.h>
#include <framework/output/MailFrm.h>

#include <core/numbers/EConvertError.h>
#include <core/security/SLib.h>
#include <core/ModalResult.h>

namespace ordertransport {
namespace {

// Connects the module to the server; false when the password cannot be read or the server refuses.
bool ConnectTo(TFtpDataModule &ftp, const TOrderFtpServer &server)
{
    // The scrambled text is decoded just before connecting, so the plain password lives only in
    // this local and in what SetConnection is given.
    QString password;
    try {
        password = PasswordFromScrambledText(server.ScrambledPassword);
    } catch (const EConvertError &) {
        // An unreadable password is reported like a refused connection; callers get ConnectFailed
        // for both.
        return false;
    }
    ftp.SetConnection(server.Host, server.User, password, server.Port, server.Passive);
    return ftp.Connect();
}

// "orders" becomes "orders/"; "orders/" and an empty folder stay as they are, since adding the
// delimiter to an empty one would name the root.
QString FolderWithDelimiter(const QString &folder)
{
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace
} // namespace ordertransport

TFtpDownloadResult DownloadSupplierFile(const TOrderFtpServer &server, const QString &folder, const QString &remoteFile,
                                        const QString &localFile)
{
    TFtpDataModule ftp;
    if (!ordertransport::ConnectTo(ftp, server))
        return TFtpDownloadResult::ConnectFailed;
    ftp.ChangeDir(ordertransport::FolderWithDelimiter(folder));
    const bool downloaded = ftp.DownloadFile(remoteFile, localFile);
    ftp.Disconnect();
    // Once connected, an unsuccessful download is reported as NotFound, whatever its cause.
    return downloaded ? TFtpDownloadResult::Downloaded : TFtpDownloadResult::NotFound;
}

TFtpUploadResult UploadOrderFile(const TOrderFtpServer &server, const QString &folder, const QString &localFile,
                                 const QString &remoteName)
{
    TFtpDataModule ftp;
    if (!ordertransport::ConnectTo(ftp, server))
        return TFtpUploadResult::ConnectFailed;
    ftp.ChangeDir(folder);
    const bool uploaded = ftp.UploadFile(localFile, remoteName);
    ftp.Disconnect();
    return uploaded ? TFtpUploadResult::Uploaded : TFtpUploadResult::UploadFailed;
}

TOrderDeliveryHooks ProgramOrderTransports(QWidget *parent, bool mailPreview)
{
    TOrderDeliveryHooks hooks;
    hooks.Upload = UploadOrderFile;
    // The parent pointer is kept by the hook, so the widget must outlive the hook's use.
    hooks.Mail = [parent, mailPreview](const QString &recipient, const QString &subject, const QStringList &body,
                                       const QString &attachment, bool show) {
        TMailForm mail(parent);
        if (!show)
            return mail.DeliverMail(recipient, subject, mailPreview, body, QString(), attachment);
        // Shown for editing: the window sends when closed with OK.
        mail.AccountType = 1;
        mail.Compose(recipient, subject, attachment, body);
        return mail.exec() == mrOk;
    };
    hooks.SendToHeadOffice = [](qint64 orderId) {
        THestovaConnectionDM link;
        return link.SendOrder(orderId);
    };
    return hooks;
}

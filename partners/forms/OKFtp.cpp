/*
 * Carries out the FTP transfers of the OK Markets dialogs. Each operation creates its own module,
 * configures it from the database, connects, changes folder, does its work and disconnects, so no
 * connection is shared between calls. Download reports its failures to the user itself, upload
 * leaves that to the caller through its count, and delete reports nothing.
 */
#include "OKFtp.h"

#include <framework/output/FtpDM.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/security/SLib.h>
#include <core/text/debugtrace.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>

namespace OKFtpFile {

QString tr(const char *text)
{
    return QCoreApplication::translate("TOkImportItemForm", text);
}

} // namespace OKFtpFile

void OkFtpConfigure(TFtpDataModule &ftp)
{
    // A missing OK_FTPID reads as -1 and is treated like 0: the module is left unconfigured.
    const int id = GetAppInfoInt(QStringLiteral("OK_FTPID"), -1);
    if (id <= 0 || !DataMod)
        return;
    auto row = fb::SelectRows(DataMod->IBTransaction,
                              QStringLiteral("SELECT FTP_PORT, FTP_PASSWORD, FTP_USERNAME, FTP_IP, FTP_PASSIVE FROM FTP "
                                             "WHERE FTP_ID = :ID"),
                              {{QStringLiteral("ID"), id}});
    if (!row->next())
        return;
    QString password;
    // A password that cannot be decoded becomes empty; the host, user and port are still set.
    try {
        password = PasswordFromScrambledText(row->asString(1).trimmed());
    } catch (const std::exception &) {
        password.clear();
    }
    ftp.SetConnection(row->asString(3).trimmed(), row->asString(2).trimmed(), password,
                      static_cast<int>(row->asInt64(0)), row->asString(4).trimmed() == u"T");
    password.fill(u'0');
}

QString OkFtpDownload(const QString &folder, const QString &remote)
{
    TCursorGuard cursor;
    TFtpDataModule ftp;
    OkFtpConfigure(ftp);
    // The guard disconnects on every return path. It is declared after ftp, so it runs while ftp
    // still exists.
    const auto disconnect = qScopeGuard([&ftp] { ftp.Disconnect(); });
    if (!ftp.Connect()) {
        // The wait cursor is taken off before the message box opens.
        cursor.Restore();
        ShowMessageKind(OKFtpFile::tr("Αποτυχία σύνδεσης με τον απομακρισμένο διακομιστή."), QString(),
                        MessageIcon::Error);
        return {};
    }
    ftp.ChangeDir(folder);
    const QString local = QDir(ProgramFolder()).filePath(QStringLiteral("$$$") + remote);
    if (!ftp.DownloadFile(remote, local)) {
        cursor.Restore();
        ShowMessageKind(OKFtpFile::tr("Αποτυχία λήψης του απομακρισμένου αρχείου ") + remote, QString(),
                        MessageIcon::Error);
        return {};
    }
    return local;
}

void OkFtpDeleteRemote(const QString &folder, const QString &remote)
{
    // Returning before the connection leaves the server's file in place, so a debugging session
    // can fetch it again.
    if (DebugSwitch())
        return;
    TFtpDataModule ftp;
    OkFtpConfigure(ftp);
    if (ftp.Connect()) {
        ftp.ChangeDir(folder);
        ftp.DeleteFile(remote);
    }
    ftp.Disconnect();
}

int OkFtpUpload(const QString &folder, const QList<QPair<QString, QString>> &localAndRemote)
{
    TFtpDataModule ftp;
    OkFtpConfigure(ftp);
    const auto disconnect = qScopeGuard([&ftp] { ftp.Disconnect(); });
    if (!ftp.Connect())
        return -1;
    ftp.ChangeDir(folder);
    int sent = 0;
    for (const auto &[local, remote] : localAndRemote) {
        // With three files and a failure on the second, the result is 1: callers compare it with
        // the number of files they passed.
        if (!ftp.UploadFile(local, remote))
            break;
        ++sent;
    }
    return sent;
}

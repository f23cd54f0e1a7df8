/*
 * Fetches a supplier's text file by FTP and turns it into lines. Run looks up the server row,
 * downloads to the path LocalFile gives, reads that copy with ReadLines and deletes it, while
 * Result records how far it got. Run never touches the wait window; showing and hiding it is left
 * to the caller.
 */
#include "PriceListFtp.h"

#include <partners/ordering/PartnerFileFields.h>

#include <framework/output/FtpDM.h>

#include <core/appfolder.h>
#include <core/db/fbquery.h>
#include <core/forms/WaitForm.h>
#include <core/numbers/EConvertError.h>
#include <core/security/SLib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TSupplierFtpDownload::LocalFile(const QString &file)
{
    QString name = file;
    // With forward slashes QFileInfo finds the base name on every platform: "out\prices.txt"
    // becomes "$$$prices.txt".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(ProgramFolder()).filePath(u"$$$" + QFileInfo(name).fileName());
}

QStringList TSupplierFtpDownload::ReadLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = DecodePartnerFile(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text that ends in a newline splits into one extra empty string: "a\nb\n" gives "a", "b" and
    // "". Only that last one is dropped; earlier blank lines stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TSupplierFtpDownload::ShowWait(const QString &first, const QString &second)
{
    TWaitForm1 *wait = WaitForm1();
    if (!wait)
        return;
    if (!first.isNull())
        wait->ShowMessage1(first);
    if (!second.isNull())
        wait->ShowMessage2(second);
}

void TSupplierFtpDownload::HideWait()
{
    if (TWaitForm1 *wait = WaitForm1())
        wait->HideForm();
}

QString TSupplierFtpDownload::ServerDescription(fb::Transaction &transaction, int ftpId)
{
    return fb::SelectValue(transaction, QStringLiteral("SELECT FTP_DESC FROM FTP WHERE FTP_ID = :FTPID"),
                           {{QStringLiteral("FTPID"), ftpId}})
        .toString();
}

TSupplierFtpDownload TSupplierFtpDownload::Run(fb::Transaction &transaction, int ftpId, const QString &file,
                                               const QString &folder)
{
    TSupplierFtpDownload download;
    auto row = fb::SelectRows(transaction, QStringLiteral("SELECT * FROM FTP WHERE FTP_ID = :FTPID"),
                              {{QStringLiteral("FTPID"), ftpId}});
    // Result is still NoServer here, which tells an unknown row from a failed transfer.
    if (!row->next())
        return download;
    download.ServerName = row->value(QStringLiteral("FTP_DESC")).toString();
    QString password;
    try {
        password = PasswordFromScrambledText(row->value(QStringLiteral("FTP_PASSWORD")).toString());
    } catch (const EConvertError &) {
        // A stored password that cannot be converted counts as empty, and the download is still
        // tried.
        password.clear();
    }
    const QString local = LocalFile(file);
    QString remote = file;
    remote.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool ok = FtpDownloadFile(local, remote, folder, row->value(QStringLiteral("FTP_IP")).toString(),
                                    row->value(QStringLiteral("FTP_USERNAME")).toString(), password,
                                    row->value(QStringLiteral("FTP_PORT")).toInt(),
                                    row->value(QStringLiteral("FTP_PASSIVE")).toString() == u"T");
    download.Result = ok ? Downloaded : Failed;
    if (ok)
        download.Lines = ReadLines(local);
    // Has to come after ReadLines, which needs the copy. An empty file also ends as Downloaded,
    // with no lines.
    QFile::remove(local);
    return download;
}

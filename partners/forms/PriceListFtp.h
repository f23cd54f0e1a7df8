#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}

// The FTP step of the supplier downloads: the FTP row, the file fetched into the
// program folder as "$$$" + the base name of the remote file, its lines, and the
// file removed again whatever happened.
struct TSupplierFtpDownload
{
    enum TResult { NoServer, Failed, Downloaded };

    TResult Result = NoServer;
    QStringList Lines;
    // FTP_DESC of the row, for the wait window.
    QString ServerName;

    // Downloads folder/file from the FTP row ftpId.
    static TSupplierFtpDownload Run(fb::Transaction &transaction, int ftpId, const QString &file, const QString &folder);
    // The local copy: "$$$" + the base name of the remote file, in the program folder.
    static QString LocalFile(const QString &file);
    // The lines of a supplier's text file: UTF-8 when it is valid UTF-8, else the
    // Windows Greek code page; empty when it cannot be read.
    static QStringList ReadLines(const QString &fileName);
    // The program's wait window, when there is one: each line that is given (not
    // null); HideWait hides it.
    static void ShowWait(const QString &first, const QString &second = QString());
    static void HideWait();
    // FTP_DESC of the FTP row; empty when there is none.
    static QString ServerDescription(fb::Transaction &transaction, int ftpId);
};

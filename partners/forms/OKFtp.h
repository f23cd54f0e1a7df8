#pragma once

#include <QString>

class TFtpDataModule;

// The FTP row of the OK Markets transfers (OK_FTPID): gives the module host,
// port, user, decoded password and passive mode when OK_FTPID is above 0 and its
// row exists; otherwise the module keeps its empty settings and Connect fails.
// The password is decoded only here, to connect, and never shown or logged.
void OkFtpConfigure(TFtpDataModule &ftp);

// Downloads folder/remote into the program folder as "$$$" + remote: the local
// name, or empty after the error box of a failed connection or download.
QString OkFtpDownload(const QString &folder, const QString &remote);

// Deletes folder/remote on the server, errors ignored; nothing in debug mode.
void OkFtpDeleteRemote(const QString &folder, const QString &remote);

// Connects, changes to folder and uploads each local file under its own remote
// name, in order, stopping at the first failure; the number of files uploaded,
// -1 when the connection failed.
int OkFtpUpload(const QString &folder, const QList<QPair<QString, QString>> &localAndRemote);

#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TdxMemData;

// The program's FTP client: connects with the values of one FTP row, changes
// folder, lists a folder into FtpFilesMDS, uploads, downloads and deletes files.
// No operation throws; failures come back as false.
class TFtpDataModule final : public QObject
{
    Q_OBJECT
public:
    explicit TFtpDataModule(QObject *parent = nullptr);
    ~TFtpDataModule() override;

    // Sets Host, User, Password, Port and Passive.
    void SetConnection(const QString &host, const QString &user, const QString &password, int port, bool passive);
    // False without trying when Port is 0 or Host, User or Password is empty.
    bool Connect();
    // Returns the connected state afterwards (false).
    bool Disconnect();
    bool Connected() const;
    // Remembers the remote folder the following operations work in.
    void ChangeDir(const QString &folder);
    // Appends one row per entry of the current folder to FtpFilesMDS.
    void ListFiles();
    bool DownloadFile(const QString &remoteFile, const QString &localFile);
    // Uploads under a hidden name (".<name>.hestova-part") and renames it to its
    // name once whole: a cut upload never stands under the name the peer reads.
    bool UploadFile(const QString &localFile, const QString &remoteFile);
    void DeleteFile(const QString &remoteFile);

    // A size as listed: kilobytes below 1,048,576 bytes, else megabytes, two decimals at most ("1,5KB").
    static QString SizeText(qint64 bytes);

    // Listing: FTP_NAME, FTP_ATTR (hidden), FTP_DATE, FTP_SIZE; sorted by FTP_DATE descending.
    TdxMemData *FtpFilesMDS;

    QString Host;
    QString User;
    QString Password;
    int Port = 0;
    bool Passive = false;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Connects, downloads remoteFolder/remoteFile to localFile and disconnects.
bool FtpDownloadFile(const QString &localFile, const QString &remoteFile, const QString &remoteFolder,
                     const QString &host, const QString &user, const QString &password, int port, bool passive);
// The name a listed remote file is stored under: its base name (what follows the
// last "/" or "\\"); empty for a name that is none ("", ".", "..").
QString FtpLocalFileName(const QString &remoteName);
// Downloads every entry of remoteFolder whose name contains ".jpg" into localFolder,
// each under its base name (FtpLocalFileName); the result of the last download,
// false when there was none.
bool FtpDownloadJpgFiles(const QString &localFolder, const QString &remoteFolder, const QString &host,
                         const QString &user, const QString &password, int port, bool passive);

// Called with the bytes read so far while a file uploads, for tests that end an
// upload on the way; empty in the program.
std::function<void(qint64 sent)> &FtpUploadStep();

/*
 * Runs FTP operations through one libcurl handle, whose existence is what counts as being
 * connected. Connect creates the handle and proves the login; after that each operation calls
 * Prepare to reset the options, builds its URL from the remembered folder and performs it.
 * ChangeDir only stores the folder, so it belongs after Connect, which clears it. Uploads are a
 * transfer followed by a rename command, and listings are parsed from text into FtpFilesMDS. The
 * free functions at the end wrap connect, work and disconnect around a module of their own.
 */
#include "FtpDM.h"

#include <core/data/datatypes.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/numbers/Rounding.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

namespace {

// Limits the connection phase only; no time limit is set for the transfer itself.
constexpr long ConnectTimeoutMs = 10000;

size_t AppendToBuffer(char *data, size_t size, size_t count, void *target)
{
    // libcurl calls this once per received piece, so the data must be appended. Returning fewer
    // bytes than were handed over would make it abort the transfer.
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t WriteToFile(char *data, size_t size, size_t count, void *target)
{
    // A failed write returns -1, which as size_t differs from the number of bytes offered, so
    // libcurl ends the download with an error.
    return size_t(static_cast<QFile *>(target)->write(data, qint64(size * count)));
}

size_t ReadFromFile(char *data, size_t size, size_t count, void *source)
{
    auto *file = static_cast<QFile *>(source);
    const qint64 read = file->read(data, qint64(size * count));
    // The step runs after the read, so it reports bytes taken from the file, not bytes the server
    // has confirmed.
    if (read > 0 && FtpUploadStep())
        FtpUploadStep()(file->pos());
    // Returning 0 means end of file to libcurl, so a read error needs the abort code; otherwise a
    // broken read would look like a finished upload.
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// The hidden name a file is uploaded under beside its own name.
QString HiddenUploadName(const QString &name)
{
    return u'.' + name + QStringLiteral(".hestova-part");
}

// Runs FTP commands on the folder's connection; true when the server accepted them all.
bool RunFtpCommands(CURL *curl, const QByteArray &folderUrl, const QList<QByteArray> &commands)
{
    curl_slist *list = nullptr;
    for (const QByteArray &command : commands)
        list = curl_slist_append(list, command.constData());
    // libcurl keeps only the pointer to the list, which must live until the transfer is over; the
    // option is cleared before the list is freed. The commands run in order, and the first one
    // refused ends the run with an error.
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, list);
    // Visits the folder without fetching its listing, since only the commands matter.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, folderUrl.constData());
    const bool done = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(list);
    return done;
}

QByteArray EncodedPath(const QString &path)
{
    // The slash stays as it is to keep the path's levels, and the rest is escaped: "a b#1.txt"
    // becomes "a%20b%231.txt". An unescaped "#" would cut the URL short.
    return QUrl::toPercentEncoding(path, "/");
}

// Date and attributes keep the server's own text. Attributes hold the mode letters of a Unix line,
// "<DIR>" for a DOS folder, or nothing for a DOS file.
struct ListEntry
{
    QString name;
    QString attributes;
    QString date;
    qint64 size = 0;
};

// One line of a Unix or DOS style directory listing; false for other lines ("total 12").
bool ParseListLine(const QString &line, ListEntry &entry)
{
    // "-rw-r--r-- 1 ftp ftp 1536 Mar 05 10:20 a b.jpg" gives the size 1536, the date "Mar 05
    // 10:20" and the name "a b.jpg". The name runs to the end of the line, so spaces in it
    // survive.
    static const QRegularExpression unixLine(QStringLiteral(
        R"(^([\-a-zA-Z]{10})\S*\s+\d+\s+\S+\s+\S+\s+(\d+)\s+(\w{3}\s+\d{1,2}\s+(?:\d{1,2}:\d{2}|\d{4}))\s(.+)$)"));
    // "03-05-24  10:20AM  <DIR>  pics" is a folder named "pics"; in a file's line the size stands
    // in place of "<DIR>".
    static const QRegularExpression dosLine(
        QStringLiteral(R"(^(\d{2}-\d{2}-\d{2,4}\s+\d{1,2}:\d{2}[AP]M)\s+(<DIR>|\d+)\s+(.+)$)"));
    QRegularExpressionMatch match = unixLine.match(line);
    if (match.hasMatch()) {
        entry = {match.captured(4), match.captured(1), match.captured(3), match.captured(2).toLongLong()};
        return true;
    }
    match = dosLine.match(line);
    if (match.hasMatch()) {
        const bool folder = match.captured(2) == u"<DIR>";
        entry = {match.captured(3), folder ? match.captured(2) : QString(), match.captured(1),
                 folder ? 0 : match.captured(2).toLongLong()};
        return true;
    }
    return false;
}

} // namespace

struct TFtpDataModule::Private
{
    CURL *curl = nullptr;
    QString currentDir;
    QByteArray baseUrl;

    // A handle with the connection values; the open control connection is kept between calls.
    void Prepare(const TFtpDataModule &module)
    {
        // Drops the options of the previous operation, among them pointers to a QFile or buffer
        // that no longer exists. Everything an operation needs, the login included, must therefore
        // be set again after this.
        curl_easy_reset(curl);
        // The temporary byte arrays may die at once because libcurl copies string options.
        curl_easy_setopt(curl, CURLOPT_USERNAME, module.User.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, module.Password.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        // Setting a port address switches to active mode, and "-" lets libcurl pick the local
        // address. Without this option libcurl uses passive mode.
        if (!module.Passive)
            curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    }

    QByteArray Url(const QString &name) const
    {
        QString folder = currentDir;
        // Trailing slashes go first, so "out" and "out/" lead to the same URL with exactly one
        // slash before the name.
        while (folder.endsWith(u'/'))
            folder.chop(1);
        QByteArray url = baseUrl;
        // A plain leading slash would be read as relative to the login folder; the encoded one
        // makes the path absolute. "/out/" with "x.txt" gives "%2Fout/x.txt" after the base, and
        // "out" gives "out/x.txt".
        if (folder.startsWith(u'/'))
            url += "%2F" + EncodedPath(folder.mid(1));
        else
            url += EncodedPath(folder);
        if (!folder.isEmpty())
            url += '/';
        return url + EncodedPath(name);
    }

    bool Perform(const QByteArray &url)
    {
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        return curl_easy_perform(curl) == CURLE_OK;
    }
};

TFtpDataModule::TFtpDataModule(QObject *parent)
    : QObject(parent)
    , FtpFilesMDS(new TdxMemData(this))
    , d(std::make_unique<Private>())
{
    // The dataset is a child of this object and is destroyed with it. It is opened here so that
    // ListFiles can append at once.
    FtpFilesMDS->SetName(QStringLiteral("FtpFilesMDS"));
    FtpFilesMDS->AddField(QStringLiteral("FTP_NAME"), ftString, 50).SetDisplayLabel(QStringLiteral("Όνομα αρχείου"));
    FtpFilesMDS->AddField(QStringLiteral("FTP_ATTR"), ftString, 50).SetVisible(false);
    FtpFilesMDS->AddField(QStringLiteral("FTP_DATE"), ftString, 20).SetDisplayLabel(QStringLiteral("Ημερομηνία"));
    FtpFilesMDS->AddField(QStringLiteral("FTP_SIZE"), ftString, 15).SetDisplayLabel(QStringLiteral("Μέγθος"));
    FtpFilesMDS->SetSortedField(QStringLiteral("FTP_DATE"));
    FtpFilesMDS->SetSortOptions(TdxMemData::soDesc);
    FtpFilesMDS->Open();
}

TFtpDataModule::~TFtpDataModule()
{
    // Private has no destructor of its own, so the handle has to be released here.
    Disconnect();
}

void TFtpDataModule::SetConnection(const QString &host, const QString &user, const QString &password, int port,
                                   bool passive)
{
    // Host and Port take effect at the next Connect, which builds the base URL from them, while
    // Prepare reads User, Password and Passive again for each operation.
    Host = host;
    User = user;
    Password = password;
    Port = port;
    Passive = passive;
}

bool TFtpDataModule::Connected() const
{
    return d->curl != nullptr;
}

bool TFtpDataModule::Connect()
{
    if (Port == 0 || User.isEmpty() || Password.isEmpty() || Host.isEmpty())
        return false;
    // Releases the handle of an earlier connection, which would otherwise leak when the pointer is
    // overwritten.
    Disconnect();
    d->curl = curl_easy_init();
    if (!d->curl)
        return false;
    // An IPv6 address contains colons and needs brackets, or they would be taken for the port
    // separator: "::1" becomes "[::1]".
    const QString host = Host.contains(u':') ? u'[' + Host + u']' : Host;
    d->baseUrl = "ftp://" + QUrl::toAce(host) + ':' + QByteArray::number(Port) + '/';
    // toAce returns an empty result for a host it can't convert; the name is then used as written.
    if (QUrl::toAce(host).isEmpty())
        d->baseUrl = "ftp://" + host.toUtf8() + ':' + QByteArray::number(Port) + '/';
    d->currentDir.clear();
    d->Prepare(*this);
    // Logs in without transferring anything, so wrong connection values show up here and not at
    // the first real operation.
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    if (!d->Perform(d->baseUrl)) {
        Disconnect();
        return false;
    }
    return true;
}

bool TFtpDataModule::Disconnect()
{
    if (d->curl) {
        // Closes the kept connection as well. The null pointer is what Connected tests, and it
        // makes repeated calls harmless.
        curl_easy_cleanup(d->curl);
        d->curl = nullptr;
    }
    return false;
}

void TFtpDataModule::ChangeDir(const QString &folder)
{
    // Nothing is sent to the server, so a folder that doesn't exist shows only when the next
    // operation fails. Without a connection the call is ignored.
    if (Connected() && folder != d->currentDir)
        d->currentDir = folder;
}

QString TFtpDataModule::SizeText(qint64 bytes)
{
    // 1536 bytes give 1.5 as kilobytes, and 1,572,864 bytes give 1536 and then 1.5 as megabytes.
    // The unit is chosen by the unrounded bytes, so 1,048,575 still counts as kilobytes and rounds
    // to 1024.
    const double kilobytes = RoundDecimals(2, double(bytes) / 1024.0);
    if (bytes < 1048576)
        return FloatToStr(kilobytes) + u"KB";
    return FloatToStr(RoundDecimals(2, kilobytes / 1024.0)) + u"MB";
}

void TFtpDataModule::ListFiles()
{
    if (!Connected())
        return;
    QByteArray listing;
    d->Prepare(*this);
    curl_easy_setopt(d->curl, CURLOPT_WRITEFUNCTION, AppendToBuffer);
    curl_easy_setopt(d->curl, CURLOPT_WRITEDATA, &listing);
    // An empty name leaves the URL ending in a slash, which is how libcurl knows to list a folder
    // instead of fetching a file.
    QByteArray url = d->Url(QString());
    if (!url.endsWith('/'))
        url += '/';
    if (d->Perform(url)) {
        const QStringList lines = QString::fromUtf8(listing).split(QRegularExpression(QStringLiteral("\r?\n")),
                                                                   Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            ListEntry entry;
            if (!ParseListLine(line, entry))
                continue;
            // Rows are added to those already there, so listing twice on the same module keeps
            // both results.
            FtpFilesMDS->Append();
            FtpFilesMDS->FieldByName(QStringLiteral("FTP_NAME")).SetAsString(entry.name);
            FtpFilesMDS->FieldByName(QStringLiteral("FTP_ATTR")).SetAsString(entry.attributes);
            FtpFilesMDS->FieldByName(QStringLiteral("FTP_DATE")).SetAsString(entry.date);
            FtpFilesMDS->FieldByName(QStringLiteral("FTP_SIZE")).SetAsString(SizeText(entry.size));
            FtpFilesMDS->Post();
        }
    }
    FtpFilesMDS->First();
}

bool TFtpDataModule::DownloadFile(const QString &remoteFile, const QString &localFile)
{
    if (!Connected())
        return false;
    QFile file(localFile);
    // The local file is emptied before the transfer starts, so a failed download leaves it empty
    // or partial and the earlier content is gone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    d->Prepare(*this);
    curl_easy_setopt(d->curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(d->curl, CURLOPT_WRITEDATA, &file);
    const bool done = d->Perform(d->Url(remoteFile));
    // Closing flushes the buffered bytes, so a full disk may show only now; the error is tested
    // afterwards for that reason.
    file.close();
    return done && file.error() == QFileDevice::NoError;
}

bool TFtpDataModule::UploadFile(const QString &localFile, const QString &remoteFile)
{
    if (!Connected())
        return false;
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file goes up under a hidden name beside its own and takes its name by a
    // rename on the server once all of it arrived: the peer never finds a cut file
    // under the name it reads, and an earlier file of that name stays until then.
    const qsizetype cut = remoteFile.lastIndexOf(u'/');
    // "in/a.txt" splits into "in/" and "a.txt". Without a slash cut is -1, which gives an empty
    // folder and the whole name.
    const QString folder = remoteFile.left(cut + 1);
    const QString name = remoteFile.mid(cut + 1);
    const QByteArray hidden = HiddenUploadName(name).toUtf8();
    d->Prepare(*this);
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_READFUNCTION, ReadFromFile);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, &file);
    // With the expected size known, libcurl can report an upload that ended short as failed, and
    // the rename is not reached.
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    if (!d->Perform(d->Url(folder + HiddenUploadName(name))))
        return false;
    // The commands carry bare names, so they must run in the file's own folder, not merely in the
    // current one.
    QByteArray folderUrl = d->Url(folder);
    if (!folderUrl.endsWith('/'))
        folderUrl += '/';
    // Clears the upload options first, or the command run would try to send the file again.
    d->Prepare(*this);
    if (RunFtpCommands(d->curl, folderUrl, {"RNFR " + hidden, "RNTO " + name.toUtf8()}))
        return true;
    // A server that renames over no existing file: the earlier one goes first.
    d->Prepare(*this);
    if (RunFtpCommands(d->curl, folderUrl, {"DELE " + name.toUtf8(), "RNFR " + hidden, "RNTO " + name.toUtf8()}))
        return true;
    d->Prepare(*this);
    // Neither rename worked, so the hidden file is taken off the server; the result is ignored
    // because the upload has failed either way.
    RunFtpCommands(d->curl, folderUrl, {"DELE " + hidden});
    return false;
}

std::function<void(qint64 sent)> &FtpUploadStep()
{
    // One function object for the whole process, handed out by reference so that a caller can
    // assign it; ReadFromFile skips it while it is empty.
    static std::function<void(qint64)> step;
    return step;
}

void TFtpDataModule::DeleteFile(const QString &remoteFile)
{
    if (!Connected())
        return;
    d->Prepare(*this);
    // The name goes into the command unescaped, since FTP commands know no percent-encoding. It is
    // taken relative to the current folder, and no result is reported.
    const QByteArray command = "DELE " + remoteFile.toUtf8();
    curl_slist *commands = curl_slist_append(nullptr, command.constData());
    curl_easy_setopt(d->curl, CURLOPT_POSTQUOTE, commands);
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    QByteArray url = d->Url(QString());
    if (!url.endsWith('/'))
        url += '/';
    d->Perform(url);
    curl_easy_setopt(d->curl, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(commands);
}

namespace {

// Connects the module and changes to the folder, with a trailing delimiter added.
bool ConnectTo(TFtpDataModule &ftp, const QString &remoteFolder, const QString &host, const QString &user,
               const QString &password, int port, bool passive)
{
    ftp.SetConnection(host, user, password, port, passive);
    if (!ftp.Connect())
        return false;
    // Must follow Connect, which clears the folder. An empty folder becomes "/", which Url strips
    // again, so the work happens in the login folder.
    ftp.ChangeDir(remoteFolder.endsWith(u'/') ? remoteFolder : remoteFolder + u'/');
    return true;
}

} // namespace

bool FtpDownloadFile(const QString &localFile, const QString &remoteFile, const QString &remoteFolder,
                     const QString &host, const QString &user, const QString &password, int port, bool passive)
{
    TFtpDataModule ftp;
    if (!ConnectTo(ftp, remoteFolder, host, user, password, port, passive))
        return false;
    const bool done = ftp.DownloadFile(remoteFile, localFile);
    ftp.Disconnect();
    return done;
}

QString FtpLocalFileName(const QString &remoteName)
{
    // Takes whichever separator comes last: "a/b\c.jpg" gives "c.jpg". The result is appended to a
    // local folder, where a separator left in it would point to another place.
    const qsizetype cut = qMax(remoteName.lastIndexOf(u'/'), remoteName.lastIndexOf(u'\\'));
    const QString name = remoteName.mid(cut + 1);
    return name == u"." || name == u".." ? QString() : name;
}

bool FtpDownloadJpgFiles(const QString &localFolder, const QString &remoteFolder, const QString &host,
                         const QString &user, const QString &password, int port, bool passive)
{
    TFtpDataModule ftp;
    if (!ConnectTo(ftp, remoteFolder, host, user, password, port, passive))
        return false;
    ftp.ListFiles();
    bool done = false;
    TdxMemData &files = *ftp.FtpFilesMDS;
    for (files.First(); !files.Eof(); files.Next()) {
        const QString name = files.FieldByName(QStringLiteral("FTP_NAME")).AsString();
        const QString localName = FtpLocalFileName(name);
        // The match is case-sensitive and not tied to the end: "a.jpg.bak" is fetched, "A.JPG" is
        // not. The local path is joined without a separator, so localFolder must end in one.
        if (name.contains(u".jpg") && !localName.isEmpty())
            done = ftp.DownloadFile(name, localFolder + localName);
    }
    ftp.Disconnect();
    return done;
}

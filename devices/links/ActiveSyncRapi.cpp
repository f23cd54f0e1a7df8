/*
 * Copies files between the local disk and a handheld's storage, which the device class here finds
 * in a folder. A copy opens the device file, then the local one, and hands Transfer a reader and a
 * writer that hide which side is which. The folder device keeps its open files in a map keyed by
 * handle number, and a handle missing from it makes the call fail. The copy methods do not look at
 * Connected, so calling Connect first is left to the caller.
 */
#include "ActiveSyncRapi.h"

#include <core/usersettings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

TActiveSyncRapi::TActiveSyncRapi()
    : TActiveSyncRapi(DefaultActiveSyncDevice())
{
}

// A null device is accepted: the operations then return false or do nothing.
TActiveSyncRapi::TActiveSyncRapi(std::unique_ptr<TActiveSyncDevice> device)
    : m_device(std::move(device))
{
}

TActiveSyncRapi::~TActiveSyncRapi() = default;

bool TActiveSyncRapi::Connect()
{
    Connected = m_device && m_device->Connect();
    return Connected;
}

void TActiveSyncRapi::Disconnect()
{
    if (m_device)
        m_device->Disconnect();
}

void TActiveSyncRapi::Progress(qint64 done, qint64 total)
{
    if (OnProgress)
        OnProgress(done, total);
}

// A negative total, as GetFileSize gives for an unknown handle, fails before any progress is
// reported. For 40,000 bytes the blocks are 16,000, 16,000 and 8,000, and progress runs 0, 16,000,
// 32,000, 40,000, then 40,000 once more from the closing call. An empty file skips the loop and
// succeeds.
bool TActiveSyncRapi::Transfer(qint64 total, const std::function<qint64(char *, qint64)> &read,
    const std::function<bool(const char *, qint64)> &write)
{
    if (total < 0)
        return false;
    qint64 done = 0;
    Progress(0, total);
    // The block can start uninitialized because only the count bytes just read are passed to
    // write.
    QByteArray block(BlockSize, Qt::Uninitialized);
    while (done < total) {
        // A side that gives nothing before the size is reached has failed.
        const qint64 count = read(block.data(), std::min(BlockSize, total - done));
        if (count <= 0 || !write(block.constData(), count))
            return false;
        done += count;
        Progress(done, total);
    }
    Progress(total, total);
    return true;
}

bool TActiveSyncRapi::CopyToDevice(const QString &localPath, const QString &devicePath)
{
    if (!m_device)
        return false;
    const int handle = m_device->CreateFile(devicePath, true);
    if (handle < 0)
        return false;
    bool ok = false;
    QFile local(localPath);
    if (local.open(QIODevice::ReadOnly))
        ok = Transfer(
            local.size(), [&local](char *data, qint64 size) { return local.read(data, size); },
            [this, handle](
                const char *data, qint64 size) { return m_device->WriteFile(handle, data, size); });
    m_device->CloseHandle(handle);
    return ok;
}

bool TActiveSyncRapi::CopyFromDevice(const QString &devicePath, const QString &localPath)
{
    if (!m_device)
        return false;
    // The device file is opened before the local one is truncated, so a missing device file leaves
    // an existing local copy untouched.
    const int handle = m_device->CreateFile(devicePath, false);
    if (handle < 0)
        return false;
    bool ok = false;
    QFile local(localPath);
    if (local.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ok = Transfer(
            m_device->GetFileSize(handle),
            [this, handle](char *data, qint64 size) { return m_device->ReadFile(handle, data, size); },
            [&local](const char *data, qint64 size) { return local.write(data, size) == size; });
    m_device->CloseHandle(handle);
    return ok;
}

bool TActiveSyncRapi::DeleteDeviceFile(const QString &devicePath)
{
    return m_device && m_device->DeleteFile(devicePath);
}

bool TActiveSyncRapi::DeviceFileExists(const QString &devicePath)
{
    return m_device && m_device->FileExists(devicePath);
}

std::unique_ptr<TActiveSyncDevice> DefaultActiveSyncDevice()
{
    return std::make_unique<TFolderActiveSyncDevice>(
        ConfiguredValue("HESTOVA_HANDHELD_FOLDER", QStringLiteral("HandheldFolder"), QString()));
}

// Owns the open files: erasing an entry destroys its QFile, which closes it. Numbers start at 1
// and only go up, even across Disconnect, so an old handle never reaches a newer file.
struct TFolderActiveSyncDevice::Files
{
    std::map<int, std::unique_ptr<QFile>> open;
    int next = 1;
};

TFolderActiveSyncDevice::TFolderActiveSyncDevice(const QString &folder)
    : m_folder(folder)
    , m_files(std::make_unique<Files>())
{
}

// Defined here because Files is complete only in this source, and unique_ptr needs the complete
// type to delete it.
TFolderActiveSyncDevice::~TFolderActiveSyncDevice() = default;

bool TFolderActiveSyncDevice::Connect()
{
    return !m_folder.isEmpty() && QFileInfo(m_folder).isDir();
}

void TFolderActiveSyncDevice::Disconnect()
{
    m_files->open.clear();
}

// With the folder /mnt/hh, "\superwaba\waiter\items.dat" becomes
// /mnt/hh/superwaba/waiter/items.dat. Empty parts are skipped, so leading and doubled separators
// do not matter. A "." or ".." part anywhere refuses the whole path.
QString TFolderActiveSyncDevice::LocalPath(const QString &devicePath) const
{
    if (m_folder.isEmpty())
        return QString();
    QString relative = devicePath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
        return QString();
    return QDir(m_folder).filePath(parts.join(QLatin1Char('/')));
}

int TFolderActiveSyncDevice::CreateFile(const QString &devicePath, bool forWriting)
{
    const QString path = LocalPath(devicePath);
    if (path.isEmpty())
        return -1;
    auto file = std::make_unique<QFile>(path);
    if (forWriting) {
        // Opening a QFile does not create missing parent folders. If they cannot be made, the open
        // below fails and reports it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
            return -1;
    } else if (!file->exists() || !file->open(QIODevice::ReadOnly)) {
        return -1;
    }
    // A number is used up only once the file is open; on the failure returns above, the unique_ptr
    // discards the QFile.
    const int handle = m_files->next++;
    m_files->open.emplace(handle, std::move(file));
    return handle;
}

qint64 TFolderActiveSyncDevice::GetFileSize(int handle)
{
    const auto it = m_files->open.find(handle);
    return it == m_files->open.end() ? -1 : it->second->size();
}

qint64 TFolderActiveSyncDevice::ReadFile(int handle, char *data, qint64 maxSize)
{
    const auto it = m_files->open.find(handle);
    return it == m_files->open.end() ? -1 : it->second->read(data, maxSize);
}

bool TFolderActiveSyncDevice::WriteFile(int handle, const char *data, qint64 size)
{
    const auto it = m_files->open.find(handle);
    // A short write counts as a failure, which makes Transfer stop.
    return it != m_files->open.end() && it->second->write(data, size) == size;
}

void TFolderActiveSyncDevice::CloseHandle(int handle)
{
    m_files->open.erase(handle);
}

bool TFolderActiveSyncDevice::DeleteFile(const QString &devicePath)
{
    const QString path = LocalPath(devicePath);
    return !path.isEmpty() && QFile::remove(path);
}

bool TFolderActiveSyncDevice::FileExists(const QString &devicePath)
{
    const QString path = LocalPath(devicePath);
    // A directory at that path does not count as a file.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

#pragma once

#include <QString>

#include <functional>
#include <memory>

// The storage of a docked handheld as the file transfer sees it: the remote
// file operations of the cradle link. Device paths are the handheld's own
// ("\superwaba\waiter\items.dat").
class TActiveSyncDevice
{
public:
    virtual ~TActiveSyncDevice() = default;

    // Whether a handheld is docked and answers (within 1,000 ms).
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    // Opens a device file: for writing, created anew (replacing one there); for
    // reading, an existing one. A handle, or -1 when it cannot be opened.
    virtual int CreateFile(const QString &devicePath, bool forWriting) = 0;
    virtual qint64 GetFileSize(int handle) = 0;
    // Bytes read into data (0 at the end), -1 on failure.
    virtual qint64 ReadFile(int handle, char *data, qint64 maxSize) = 0;
    virtual bool WriteFile(int handle, const char *data, qint64 size) = 0;
    virtual void CloseHandle(int handle) = 0;
    virtual bool DeleteFile(const QString &devicePath) = 0;
    virtual bool FileExists(const QString &devicePath) = 0;
};

// Copies files to and from a docked handheld, reporting progress. Every
// operation reports failure by its result.
class TActiveSyncRapi final
{
public:
    // Over the program's device: DefaultActiveSyncDevice().
    TActiveSyncRapi();
    explicit TActiveSyncRapi(std::unique_ptr<TActiveSyncDevice> device);
    ~TActiveSyncRapi();
    TActiveSyncRapi(const TActiveSyncRapi &) = delete;
    TActiveSyncRapi &operator=(const TActiveSyncRapi &) = delete;

    // The bytes one block of a copy moves.
    static constexpr qint64 BlockSize = 16000;

    // Result of the last Connect.
    bool Connected = false;
    std::function<void(qint64 done, qint64 total)> OnProgress;

    bool Connect();
    void Disconnect();
    // A failed local open leaves the device file created empty.
    bool CopyToDevice(const QString &localPath, const QString &devicePath);
    bool CopyFromDevice(const QString &devicePath, const QString &localPath);
    bool DeleteDeviceFile(const QString &devicePath);
    bool DeviceFileExists(const QString &devicePath);

private:
    void Progress(qint64 done, qint64 total);
    // Moves total bytes block by block from read to write, reporting progress.
    bool Transfer(qint64 total, const std::function<qint64(char *, qint64)> &read,
        const std::function<bool(const char *, qint64)> &write);

    std::unique_ptr<TActiveSyncDevice> m_device;
};

// The program's device. No library for the cradle's remote API exists here: the
// handheld's storage is reached as a folder where it is mounted, named by the
// setting HandheldFolder (environment HESTOVA_HANDHELD_FOLDER); an empty setting
// means no handheld is docked.
std::unique_ptr<TActiveSyncDevice> DefaultActiveSyncDevice();

// A handheld's storage mounted in a local folder: device paths map below it, and
// a path that would leave it ("..") names no file.
class TFolderActiveSyncDevice final : public TActiveSyncDevice
{
public:
    explicit TFolderActiveSyncDevice(const QString &folder);
    ~TFolderActiveSyncDevice() override;

    bool Connect() override;
    void Disconnect() override;
    int CreateFile(const QString &devicePath, bool forWriting) override;
    qint64 GetFileSize(int handle) override;
    qint64 ReadFile(int handle, char *data, qint64 maxSize) override;
    bool WriteFile(int handle, const char *data, qint64 size) override;
    void CloseHandle(int handle) override;
    bool DeleteFile(const QString &devicePath) override;
    bool FileExists(const QString &devicePath) override;

    // The local path of a device path; empty when it has none.
    QString LocalPath(const QString &devicePath) const;

private:
    struct Files;
    QString m_folder;
    std::unique_ptr<Files> m_files;
};

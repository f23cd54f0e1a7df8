#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

// The recovery journal's file on disk. Every change the engine makes is one step
// the platform makes whole: a new file is written beside the journal, flushed and
// renamed over it (rename replaces a name atomically), and a commit is one write
// at the end, flushed before the call returns. A failed step keeps the system's
// error and leaves the file as it was before the step.
class RetailJournalFile final
{
public:
    explicit RetailJournalFile(QString path)
        : m_path(std::move(path))
    {
    }

    // The file holds bytes and nothing else: written beside, flushed, renamed
    // over the old one, and the folder flushed so that the new name stays.
    bool Replace(const QByteArray &bytes);
    // The file's size in bytes, -1 when it cannot be read.
    qint64 Size();
    // Writes bytes at offset at, the file's end, in one write and flushes them.
    // A write that fails part way is cut off again, so the file ends where it ended.
    bool Append(const QByteArray &bytes, qint64 at);
    // Cuts the file to size bytes and flushes it.
    bool Truncate(qint64 size);
    // Writes bytes over the file's own bytes at offset at, in one write, and
    // flushes them: the file does not grow, so a full disk or a size limit
    // still lets it through.
    bool Overwrite(const QByteArray &bytes, qint64 at);
    // The file can be opened for writing; false with the system's error when not.
    bool Writable();

    const QString &Path() const { return m_path; }
    // The system's error of the last step that failed (errno), 0 after a success.
    int Error() const { return m_error; }
    // The system's text of that error.
    QString ErrorText() const;
    // The file was left with bytes after its last whole commit (a failed write
    // that could not be cut off): it must be replaced whole before it is appended to.
    bool Broken() const { return m_broken; }

    // Called before every system call that changes the journal or its folder;
    // the tests stop the process there to check what such a stop leaves.
    static std::function<void()> &StepHook();

    // Writes every byte at offset, in as many calls as the system needs.
    static bool WriteAll(int fd, const char *data, qint64 size, qint64 offset);

private:
    bool Fail();
    static void Step();
    // Opens the file for writing and runs step on it; the error of a step that
    // fails is kept.
    bool Change(const std::function<bool(int)> &step);

    QString m_path;
    int m_error = 0;
    bool m_broken = false;
};

// The lock that makes a journal one till's for as long as the till runs: an
// exclusive flock on the folder the journal really lives in, which the kernel
// drops when the process ends however it ends. The folder is what stays of the
// journal: the journal itself is written whole by rename and deleted between
// receipts, and a file beside it can be deleted or replaced under a running
// till, but the folder's device and inode stay whatever happens to the files in
// it, and every path to it (a symbolic link, "..", a bind mount) reaches the same
// lock. A second holder, in another process or in the same one (each open of the
// folder is a lock of its own), is refused. One journal to a folder: the tills
// keep theirs in their program folder, each under the same name.
class RetailJournalLock final
{
public:
    RetailJournalLock() = default;
    ~RetailJournalLock();
    RetailJournalLock(const RetailJournalLock &) = delete;
    RetailJournalLock &operator=(const RetailJournalLock &) = delete;

    // Takes the lock of the journal at journalPath without waiting. False when
    // another holds it (Holder() names it where the system says) or the folder
    // cannot be opened (Error()).
    bool Take(const QString &journalPath);
    void Release();
    bool Held() const { return m_fd >= 0; }

    // Where the journal at journalPath really is: the canonical path of its folder
    // and its name, the name followed while it is a symbolic link (also one that
    // names no file yet: the journal another till would write there). Empty when
    // the folder does not exist.
    static QString RealPath(const QString &journalPath);
    // The process holding the lock of the last refusal, 0 when not known.
    qint64 Holder() const { return m_holder; }
    // The system's error when the folder could not be opened or locked, 0 otherwise.
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    qint64 m_holder = 0;
    int m_error = 0;
};

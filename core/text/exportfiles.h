#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

// Files that a peer collects from a folder (an ERP, an accounting package, a
// partner chain, the person who asked for the file) reach it whole or not at all.
// A file is written under a hidden name beside its target
// (".SALESDOC.ASC.hestova-<computer>-<run>"), synced, and takes the target's name
// by one rename; an append is made whole the same way, the target's bytes and then
// the new ones under the hidden name, renamed over the target. Whatever fails on
// the way (a folder that refuses the file, a full disk, a kill), the target keeps
// what it held, byte for byte, and the hidden file of a run that is gone is removed
// by the next run that writes the same target on this computer.
//
// Assumes a folder in which rename() replaces a file in one step (a local or
// network file system with POSIX renames) and a peer that takes a file by renaming
// or deleting it, never by writing into it. A file is written by one process at a
// time: the hidden file is locked (flock) while its run lives.
class TExportFile final
{
public:
    enum Mode { Replace, Append };

    explicit TExportFile(const QString &target, Mode mode = Replace);
    // Removes the hidden file unless it was put in place.
    ~TExportFile();
    TExportFile(const TExportFile &) = delete;
    TExportFile &operator=(const TExportFile &) = delete;

    // Creates the hidden file beside the target; an append starts with the
    // target's bytes. False with Error() when the folder refuses it.
    bool Open();
    // False with Error() when the bytes do not all reach the disk; a file that
    // failed takes no more bytes and is never put in place.
    bool Write(const QByteArray &bytes);
    // Syncs the hidden file to the disk: from then on Publish, or a later run
    // through PublishRecorded, can put it in place.
    bool Finish();
    // Puts the file in place of its target and syncs the folder. An append whose
    // target changed meanwhile (the peer took it, or wrote a new one) is laid over
    // the target as it stands now.
    bool Publish();
    // Drops the hidden file; the target stays as it was.
    void Discard();
    // Closes a finished hidden file and leaves it for a later run's
    // PublishRecorded (its record is kept): nothing is removed.
    void Release();

    bool IsOpen() const { return m_fd >= 0; }
    bool HasFailed() const { return !m_error.isEmpty(); }
    bool IsPublished() const { return m_published; }
    // What failed, in words that name the target ("Αδύνατη η εγγραφή στο αρχείο ...: No space left on device").
    const QString &Error() const { return m_error; }
    const QString &Target() const { return m_target; }
    const QString &StagedPath() const { return m_staged; }
    // The bytes this run wrote (an append's copy of the target not counted).
    qint64 Size() const { return m_written; }

    // What a later run needs to put a finished file in place.
    QJsonObject Record() const;
    // Puts the file a record names in place as Publish does. True when it is in
    // place now (waited then true) or was already (its hidden file is gone); false
    // with the words why, also when the run that wrote it still lives and holds it.
    static bool PublishRecorded(const QJsonObject &record, QString &error, bool *waited = nullptr);
    // The target a record names.
    static QString RecordedTarget(const QJsonObject &record);

private:
    bool fail(const QString &text, int error);

    QString m_target;
    Mode m_mode;
    QString m_staged;
    int m_fd = -1;
    qint64 m_written = 0;
    bool m_finished = false;
    bool m_published = false;
    bool m_released = false;
    QString m_error;
    // The target as the append found it: whether it existed, its identity and size.
    bool m_baseExists = false;
    qint64 m_baseSize = 0;
    QByteArray m_baseIdentity;
};

// Writes bytes as the whole content of target through a TExportFile: false with
// the words of the failure, the target as it was.
bool WriteExportFile(const QString &target, const QByteArray &bytes, QString &error);

// The seam of the file layer, for tests: an open of a hidden file fails with
// OpenError (an errno: EACCES, EROFS...), the disk takes SpaceLeft more bytes and
// then fails with ENOSPC (-1: no limit), a rename fails with RenameError; only for
// the target named Only when it is not empty ("RECEIPT.ASC").
struct TExportFileFaults
{
    int OpenError = 0;
    qint64 SpaceLeft = -1;
    int RenameError = 0;
    QString Only;
};
TExportFileFaults &ExportFileFaults();
// Called at each step of a file's life ("finished <target>", "published <target>"),
// for tests that end a run at each step; empty in the program.
std::function<void(const QString &step)> &ExportFileStep();

#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TUpgradeCopy;

// What a window shows of an upgrade run; the runner works without one.
class TConvProgress
{
public:
    virtual ~TConvProgress() = default;
    // The run starts on the script lines firstLine to lastLine.
    virtual void RunShown(int firstLine, int lastLine) = 0;
    // The run reached the line after elapsedMs milliseconds.
    virtual void LineReached(int line, qint64 elapsedMs) = 0;
    // The run has ended or stopped.
    virtual void RunHidden() = 0;
    // Whether the statement trace is on view, and the text it shows.
    virtual bool TraceShown() const = 0;
    virtual void ShowTrace(const QString &text) = 0;
};

// The schema upgrade runner: brings the main database from its stored DBVERSION to
// the last checkpoint of the embedded script, committing every checkpoint as it
// passes it, so that a failed or killed run resumes at the last checkpoint on the
// next start (a kill during a commit can leave pages that the next run frees first).
// Before its first change it keeps a copy of the database (TUpgradeCopy), which
// stays until the last checkpoint is committed; a run that finds the file damaged
// puts that copy back. It shows nothing itself: a window follows it through
// Progress, and what the user must be told is left in Messages.
class T_ConvForm
{
public:
    T_ConvForm();
    virtual ~T_ConvForm();
    T_ConvForm(const T_ConvForm &) = delete;
    T_ConvForm &operator=(const T_ConvForm &) = delete;

    // True when the database is at the script's last checkpoint (or newer) afterwards.
    bool RunConversion();

    // Called at each checkpoint after its section's statement ran, before the version is stored.
    virtual void VersionReached(const QString &version);
    // Called before the script is loaded; false stops the run.
    virtual bool CanConvert();
    // Called after a successful run.
    virtual void AfterConversion();

    // The checkpoint step: runs the pending statement, the conversion of the version and
    // stores the version (committed). Throws after noting its message when a step fails.
    void ApplyVersion(const QString &version);
    // Shows the statement in the window's trace while the trace is on view.
    void TraceStatement(const QString &statement);
    // The database version, read once per run from APPINFO "DBVERSION".
    QString GetDbVersion();

    QString DbVersion;
    int CurrentLine = -1;
    int LastMarkerLine = -1;
    QString PendingStatement;
    QString LastStatement;
    // The window following the run, if any.
    TConvProgress *Progress = nullptr;
    // The errors of the last run for the user, in the order they arose.
    QStringList Messages;

    // The APPINFO row naming the version the kept copy was taken at, while an upgrade is under way.
    static const QString UpgradeCopyKey;

protected:
    // The script lines of a run; the embedded script unless a descendant supplies another.
    virtual QStringList LoadScript();

private:
    int startLine();
    void freeOrphanedTablePages();
    bool runScript(int firstLine);
    void executePending();
    void storeVersion(const QString &version);
    void hideProgress();
    // The copy of the database from before the upgrade: the one an earlier run of this
    // upgrade took, else a new one. False, with the user's message, when none can be made.
    bool keepUpgradeCopy();
    // Puts the copy back in place of the damaged file and says so.
    void putUpgradeCopyBack();

    QStringList m_lines;
    bool m_running = false;
    std::unique_ptr<TUpgradeCopy> m_copy;
    // The version the copy holds.
    QString m_copyVersion;
    // The last failure of the run came from a damaged database file.
    bool m_fileDamaged = false;
};

#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

// The schema upgrade runner: brings the main database from its stored DBVERSION to
// the last checkpoint of the embedded script, committing every checkpoint as it
// passes it, so that a failed run resumes at the last checkpoint on the next start.
class T_ConvForm : public QDialog
{
    Q_OBJECT
public:
    explicit T_ConvForm(QWidget *parent = nullptr);
    ~T_ConvForm() override;

    // True when the database is at the script's last checkpoint (or newer) afterwards.
    bool RunConversion();

    // Called at each checkpoint after its section's statement ran, before the version is stored.
    virtual void VersionReached(const QString &version);
    // Called before the script is loaded; false stops the run.
    virtual bool CanConvert();
    // Called after a successful run.
    virtual void AfterConversion();

    // The checkpoint step: runs the pending statement, the conversion of the version and
    // stores the version (committed). Throws after its message when a step fails.
    void ApplyVersion(const QString &version);
    // Shows the statement in the trace memo while the memo is visible.
    void TraceStatement(const QString &statement);
    // The database version, read once per run from APPINFO "DBVERSION".
    QString GetDbVersion();

    QString DbVersion;
    int CurrentLine = -1;
    int LastMarkerLine = -1;
    QString PendingStatement;
    QString LastStatement;

protected:
    // The script lines of a run; the embedded script unless a descendant supplies another.
    virtual QStringList LoadScript();

private:
    int startLine();
    bool runScript(int firstLine);
    void executePending();
    void storeVersion(const QString &version);

    QStringList m_lines;
    bool m_running = false;
    QLabel *m_textLabel = nullptr;
    QProgressBar *m_gauge = nullptr;
    QLabel *m_timeLabel = nullptr;
    QCheckBox *m_traceSwitch = nullptr;
    QPlainTextEdit *m_traceMemo = nullptr;
};

#pragma once

#include "LookupCache.h"
#include "SettledVersion.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QFile;
class T_DataDef;
class TDetailRec;
class TIBData;
class TImpRec;
class TTRec;

namespace fb {
class Query;
class Transaction;
} // namespace fb

// A transfer that stopped: its numbered messages have gone to OnMessage; what was
// committed before stays in the target, the rows since were rolled back.
class ETransferError : public std::runtime_error
{
public:
    explicit ETransferError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A row that could not be written: a line of a file import or a main row of a
// database run, with the numbered messages its failure sent.
struct TRowError
{
    QString TableKey;
    // The line's number in the file (blank lines counted) or the row's version.
    qint64 RowNumber = 0;
    // The line's text, or the row's description (its flag-32 fields).
    QString Row;
    QStringList Messages;
};

// What the run does after a failed row: stop (its rows since the last commit are
// rolled back and the failure is raised) or skip it (the row's writes are undone
// and the run goes on with the next row).
enum class TRowErrorAction { Stop, Skip };

// The transfer engine: copies the changed rows of one dictionary table from a
// source database (or a transfer file) to a target database. Rows are found in the
// target by the table's match key, inserted when missing and updated when a field
// differs; referenced rows are found or created first and detail rows travel with
// their master; the target commits every CommitEvery rows.
class TImpData final
{
public:
    // Called after every main row; a database run passes the rows done in both
    // arguments, the file import the share of the file read (0 to 100) and the rows.
    using TProgressEvent = std::function<void(int value, int count)>;
    // Level 0 kind 4: the header line of a run; level 0 kind 3: an error; level 1
    // kind 0: a row announcement.
    using TMessageEvent = std::function<void(const QString &text, int level, int kind)>;
    using TCommitEvent = std::function<void(TImpData &engine)>;
    using TRowErrorEvent = std::function<TRowErrorAction(const TRowError &error)>;

    TImpData();
    ~TImpData();
    TImpData(const TImpData &) = delete;
    TImpData &operator=(const TImpData &) = delete;

    // Slot 1 the source, slot 2 the target.
    void SetDatabase(int slot, TIBData *database);
    // The module's default transaction; nullptr when the slot holds none.
    fb::Transaction *GetTransaction(int slot) const;
    // Values below 1 give 1000.
    void SetCommitEvery(int rows);
    void SelectTable(const QString &key);
    QString GetTableName() const;
    QString GetTableCaption() const;
    TTRec *GetTableDef() const;

    // One database run of the selected table; true when every row was processed.
    // A failure is reported through OnMessage and raised.
    bool Run();
    // Imports a transfer file through an import definition (key=value lines); true
    // when every line was processed. Failures are reported and raised; a file that
    // cannot be opened raises without a numbered message.
    bool ImportFromFile(const QString &definition, const QString &fileName);

    // The steps of a run with their statements prepared (done by Run and RunFile;
    // public for callers that only check the statements), and their release.
    void CreateSteps();
    void FreeSteps();
    // Whether the dictionary has detail tables of the selected table.
    bool HasDetailTables() const;

    // The value of a field for the current file line; found tells whether the
    // definition names the field.
    QVariant GetLineValue(const TImpRec &step, const QString &paramName, bool &found);
    // Sends the text to OnMessage when it is set.
    void SendMessage(const QString &text, int level, int kind) const;
    // "Σφάλμα (κωδ:" with the Direction digit and the two-digit code, for the step errors.
    QString StepErrorText(int code) const;

    // Owned; freed with the engine.
    std::unique_ptr<T_DataDef> Dictionary;
    TIBData *Source = nullptr;
    TIBData *Target = nullptr;
    QString TableKey;
    int TableIndex = -1;
    // Condition on the selected table's rows, written after the main alias and a point.
    QString Condition;
    // The record-version column: selected first, ordered by, read at each commit.
    QString VersionField = QStringLiteral("REC_VERSION");
    // The key=value lines of a file-import definition.
    QStringList Params;
    std::unique_ptr<TImpRec> MainStep;
    std::vector<std::unique_ptr<TDetailRec>> Details;
    int AliasCounter = 0;
    int CommitEvery = 1000;
    int RowsCommitted = 0;
    // The version of the source row current at the last successful commit.
    int LastVersion = 0;
    // 1 while the head office sends to a store (store rules on), 0 otherwise; its
    // digit stands in front of the step error numbers.
    quint8 Direction = 0;
    // A database run carries rows only up to the first version an open transaction
    // of the source still holds (SettledVersion.h), so LastVersion never passes a
    // row that commits later; the rows above wait for the next run. Off for a run
    // whose condition picks rows by something other than their version.
    bool SettledVersionsOnly = true;
    // The open transaction that held back the rows of the last run, if one did; the
    // run also tells it through OnMessage (level 0, kind 0) after its header line.
    std::optional<TRowHold> Hold;
    // The code of the branch being exchanged, for the "/*NO*/" marker of the filters.
    QString CurrentBranchCode;
    // Rows of ITEM and ITEMPRICE marked local are kept local (SYNCHRO_LOCAL_ITEMS);
    // taken from the settings at creation.
    bool SynchroLocalItems = false;
    // File-import state.
    bool FromFile = false;
    int CodePage = 0;
    QString CurrentLine;
    QFile *FileStream = nullptr;
    // What the steps were preparing, for message 09.
    QString Stage;

    TProgressEvent OnProgress;
    TMessageEvent OnMessage;
    TCommitEvent OnCommit;
    // Told of every row that fails, after its messages; without it a failed row
    // stops the run.
    TRowErrorEvent OnRowError;
    // The rows the OnRowError handler chose to skip in the last run.
    int RowsSkipped = 0;
    // The rows the reference steps found in the target, kept while the target
    // stays the same (a new target starts empty).
    TLookupCache Lookups;

private:
    // The dictionary's tables whose master is the selected table, by index.
    std::vector<int> DetailTableIndexes() const;
    bool RunFile();
    void ProcessRows();
    void ProcessFileRows();
    // One line of the file through the main step; count is the number of lines done.
    void ImportFileLine(int &count, qint64 bytesRead, qint64 fileSize);
    // Runs the target writes of one row. A failure goes to OnRowError: skipped, the
    // row's writes are undone (a savepoint of the target) and false is returned;
    // stopped (or without a handler), it is raised.
    bool WriteRow(qint64 rowNumber, const QString &row, const std::function<void()> &write);
    // A savepoint statement on the target's transaction.
    void ExecuteOnTarget(const QString &sql);
    // CommitRetaining of the target and the counters; on failure message 02 (04
    // for a file), rollback and a raised error.
    void Commit(int count, const fb::Query *mainSource);
    void RollbackTarget();
    // The definition's value of a key, the key compared without regard to case.
    QString ParamValue(const QString &key) const;

    // The version of the main source row being processed.
    int m_currentVersion = 0;
    // The highest version this run carries (SettledVersionsOnly).
    qint64 m_settledVersion = 0;
    // The file line being imported, from 1, blank lines counted.
    qint64 m_lineNumber = 0;
    // The numbered messages of the row being written, while OnRowError is set.
    QStringList *m_rowMessages = nullptr;
    // Field name to formula of the current import definition.
    QHash<QString, QString> m_lineFunctions;
};

#pragma once

#include <exchange/replication/ReplicationDataDef.h>
#include <exchange/replication/SettledVersion.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TIBData;
class TImpData;

namespace fb {
class Transaction;
}

// The run of the branch update ("Ενημέρωση Υποκαταστημάτων"), without its window:
// for every chosen store a connection to its database, then the ticked table steps
// through the transfer engine, each carrying the rows above the version kept for
// the store and the table in SYNCHRO.

// A store's connection path: the server name without blanks and colons
// ("localhost" when that leaves nothing), ":" and the database.
QString BranchConnectionPath(const QString &server, const QString &database);

// One row of the store list.
struct TBranchUpdateRow
{
    qint64 Id = 0;
    int No = 0;
    QString Code;
    QString Desc;
    // The connection path (BranchConnectionPath).
    QString Path;
    // BR_SN as text, "NULL" when it cannot be read.
    QString Serial;
    // Chosen for this run.
    bool Chosen = true;
    // Connection: 0 not tried, 1 connecting, 2 connected, -1 failed.
    int C = 0;
    // Update: 0 not started, 1 running, 2 finished, -1 failed.
    int S = 0;
};

// Every BRANCH row by code, each chosen.
QList<TBranchUpdateRow> ReadUpdateBranches(fb::Transaction &transaction);

// The table keys of the two step grids, in grid order, and the extra tables by key (1..3).
QStringList BranchImportKeys();
QStringList BranchExportKeys();
QString BranchExtraKey(int extra);

// One table step of a store: the table key and 0 import (store to head office) or 1 export.
struct TSyncStep
{
    QString Key;
    quint8 Direction = 0;
    bool operator==(const TSyncStep &other) const = default;
};

// The steps of a store in run order from the ticked boxes of the two grids (a box
// missing from a list counts as ticked) and the extras.
QList<TSyncStep> BranchUpdateSteps(const QList<bool> &importChecks, const QList<bool> &exportChecks,
                                   const QList<int> &extras);

// One row of the trace.
struct TBranchTraceRow
{
    QDateTime When;
    QString Store;
    QString Comment;
};

// Report line styles: normal, store heading, bold, error, table heading.
enum TReportStyle { rsNormal = 0, rsStore = 1, rsBold = 2, rsError = 3, rsTable = 4 };

// The trace as the file holds it: the field names, then one tab-separated line a
// row, the time in the workstation's short date and long time.
QByteArray BranchTraceText(const QList<TBranchTraceRow> &rows);
// program folder + "ddmmhhnn.trc" and, beside it, the report's "ddmmhhnn-report.trc".
QString BranchTraceFileName(const QString &folder, const QDateTime &when);
QString BranchReportFileName(const QString &folder, const QDateTime &when);

class TBranchUpdateRun
{
public:
    // The head office's own database (the connection the imports write through)
    // and the transaction SYNCHRO is kept on.
    QString LocalPath;
    fb::Transaction *Main = nullptr;
    int CommitEvery = 1000;
    QList<TSyncStep> Steps;
    // The purchase filter appended to the "RECEIPT,1" condition.
    QString PurchaseFilter;
    // " AND IP_INFORM='T' " on the item prices (SYNCHRO_INFORM_BARCODE).
    bool InformBarcode = false;
    // The item-field rules of the chosen scenario, built again for every store.
    std::function<TItemFieldSelection()> ItemFields = [] { return TItemFieldSelection(QList<TFieldRec>{}); };
    // The pending-document preparation, before "RECEIPT,0".
    std::function<void()> PrepareTransfers;
    bool PreparedTransfers = false;
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    // A report line in one of the styles.
    std::function<void(const QString &text, int style)> OnReport;
    // After every change of a store's state (the window repaints).
    std::function<void(const TBranchUpdateRow &row)> OnState;
    // A store's engine before its steps, with the store's name (the window docks
    // its progress window and wires OnProgress) and after them (it closes it).
    std::function<void(TImpData &engine, const TBranchUpdateRow &row)> OnEngineStart;
    std::function<void()> OnEngineEnd;

    // A step whose rows an open transaction of the source has held back this long
    // (seconds) or longer is reported as an error and written into the trace.
    qint64 HoldWarningSeconds = RowHoldWarningSeconds;

    QList<TBranchTraceRow> Trace;
    // Set when a chosen store did not end finished.
    bool Failed = false;

    // Steps 3 to 6 of a run: every chosen store in order.
    void Run(QList<TBranchUpdateRow> &rows);
    // One connected store; true when every step succeeded.
    bool RunBranch(const TBranchUpdateRow &row, TIBData &branch, TIBData &local);

private:
    bool RunTableStep(TImpData &engine, const TBranchUpdateRow &row, const TSyncStep &step, TIBData &branch,
                      TIBData &local);
    void SaveSynchroVersion(TImpData &engine);
    void AddTrace(const TBranchUpdateRow &row, const QString &comment);
    void Report(const QString &text, int style);

    // The SYNCHRO row of the step running.
    qint64 m_branchId = 0;
    QString m_key;
    bool m_stored = false;
    int m_version = 0;
};

#pragma once

#include <connectors/erp/StagingTable.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TRemoteDbaseDM;
struct TRemoteItemRecord;
struct TRemoteItemLinkRecord;

namespace fb {
class Connection;
class Query;
class StatementCache;
class Transaction;
}

// The item refresh from the Smile item files (".iim", ".ILF", ".HQT", ".ESP"):
// the reader hands over each record, which is staged in TMP_IMPORT; every 1,000
// records and at the end of each phase the staged rows are applied to ITEM,
// ITEMPRICE, ACCOUNT, STOCKUNIT and ITEMFEATURE with set-based statements in a
// transaction of its own, and the changes are logged to ITEMLOG.TXT. Each phase
// creates the table anew with its layout (a table of this connection's own rows)
// and prepares its statements once; between batches the table is emptied by a
// DELETE.
class TItemFileRefresh final
{
public:
    enum Row { Items = 0, Barcodes = 1, Prices = 2 };
    struct Counters
    {
        int Added[3] = {0, 0, 0};
        int Updated[3] = {0, 0, 0};
        int Read[3] = {0, 0, 0};
        int Errors = 0;
    };
    // A line of the error list: the phase (or step) and the database's text.
    struct ErrorLine
    {
        QString Barcode;
        QString Reason;
    };

    TItemFileRefresh(fb::Connection &database, TRemoteDbaseDM &reader);
    ~TItemFileRefresh();

    // The four phases over the files that share itemsFile's base name.
    void Run(const QString &itemsFile);

    Counters Count;
    QList<ErrorLine> Errors;
    // The highest IP_VERSION before and after the run (0 when unknown).
    qint64 VersionBefore = 0;
    qint64 VersionAfter = 0;

    // ITEMLOG.TXT in the program folder unless set.
    QString LogPath;
    // Called when a counter reaches a multiple of 25 (the window repaints).
    std::function<void()> Progress;
    // The clock of the log lines.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // The statement listing the ITEMPRICE rows whose version the run raised
    // (parameters FROM_VERSION, TO_VERSION).
    static QString ChangesSql();
    // The updates of the barcode, supplier-cost and price phases over the rows
    // staged in TMP_IMPORT (the columns of their phase's layout).
    enum class Step { ChangedBarcodes, SupplierCosts, SellingPrices, SuggestedPrices };
    static QString StepSql(Step step);
    // One line of ITEMLOG.TXT.
    static QString LogLine(const QDateTime &now, const QString &code, const QString &description, int kind,
                           const QString &oldValue, const QString &newValue);

private:
    struct Phase;
    void runPhase(const Phase &phase, const std::function<void()> &import);
    void stage(const Phase &phase, const QVariantList &values);
    void writeStaged(const Phase &phase);
    void newBatch();
    void apply(const Phase &phase);
    void recreateTable(const QString &createSql);
    int step(const QString &name, const std::function<int()> &body);
    void writeLog(int kind, const QString &sql);
    // Appends lines of one kind (code, description, old and new value each).
    void writeLogLines(int kind, const QList<QStringList> &lines);
    void bump(int &counter, int by = 1);
    qint64 maxVersion();

    int newItems();
    int changedItems();
    int newBarcodes();
    int changedBarcodes();
    int supplierCosts();
    int sellingPrices();

    fb::Connection &m_database;
    TRemoteDbaseDM &m_reader;
    std::unique_ptr<fb::Transaction> m_transaction;
    // The rows of the current batch not yet written to TMP_IMPORT.
    std::unique_ptr<StagingRows> m_staging;
    // The statements of the phase's apply over the current TMP_IMPORT.
    std::unique_ptr<fb::StatementCache> m_statements;
    // TMP_IMPORT was created anew and nothing has been staged in it since.
    bool m_tableFresh = false;
    // A record came since the last apply, so the end of the phase has a batch to apply.
    bool m_stagedSinceApply = false;
    // TMP_IMPORT could not be made anew: the phases left do not run.
    bool m_stopped = false;
    // The codes of the staged items' code columns (column n: CodeColumns[n]).
    StagedCodes m_codes{7};
    // The ITEM_VER value before the batch's insert of new items (-1: no insert).
    qint64 m_insertedAbove = -1;
    int m_vatIds[4] = {0, 0, 0, 0};
    QString m_vatCodes[4];
    int *m_readCounter = nullptr;
};

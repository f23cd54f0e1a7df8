#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fb {
class Query;
class Transaction;
}

// A staging table that could not be made anew: another connection holds it (its
// drop failed and the table is still there, with whatever columns that connection
// gave it), or its create failed. what() names the table, the connections that
// hold it and the database's own text.
class StagingTableError : public std::runtime_error
{
public:
    StagingTableError(const QString &table, const QStringList &holders, const QString &reason);

    QString table() const { return m_table; }
    // The other connections of the database, described for a person ("user,
    // address, process (pid)"): those with a statement over the table when there
    // are any, else every other connection (one of them holds it).
    QStringList holders() const { return m_holders; }
    QString reason() const { return m_reason; }
    // For a short error line: "Σε χρήση από " and the holders, else the database's text.
    QString summary() const;

private:
    QString m_table;
    QStringList m_holders;
    QString m_reason;
};

// Empties a staging table by dropping and creating it again: the transaction is
// committed first, each statement runs in a transaction of its own that does not
// wait for another connection's locks, and the transaction is started again (also
// when it throws). A drop that fails because the table is not there is ignored; a
// drop that fails while the table is still there (another connection has it in
// use) or a create that fails throws StagingTableError, before anything is staged
// into a table of another layout.
void RecreateStagingTable(fb::Transaction &transaction, const QString &table, const QString &createSql);

// The "CREATE TABLE" of a work table as a global temporary table whose rows belong
// to the connection that staged them and stay until it deletes them. Emptying such
// a table between batches writes nothing to the database file and leaves no
// garbage for the next batch to collect, and no other workstation sees the rows.
QString ConnectionTableSql(const QString &createSql);

// The look-up codes a run has staged, per code column, so that a batch whose
// codes all exist since an earlier batch skips the statement that creates the
// missing ones. A code counts as existing once the statement of its column ran
// and the batch was committed.
class StagedCodes
{
public:
    explicit StagedCodes(int columns) : m_met(columns), m_batch(columns), m_created(columns) {}

    void clearRun();
    // Forgets what the current batch staged and created.
    void newBatch();
    // A code (not blank) staged in column; kept when the run has not met it yet.
    void stage(int column, const QString &code);
    // The batch holds a code of column that the run has not met.
    bool hasNew(int column) const { return !m_batch[column].isEmpty(); }
    // The statement that creates the missing codes of column ran for this batch.
    void created(int column);
    // The batch was committed: the codes created for it exist.
    void committed();

private:
    std::vector<QSet<QString>> m_met;
    std::vector<QSet<QString>> m_batch;
    std::vector<QSet<QString>> m_created;
};

// The rows staged into a work table, written RowsPerBlock at a time by one
// EXECUTE BLOCK that holds an INSERT per row: one statement for a block instead
// of one per row. The block's parameters take the table's own column types
// (TYPE OF COLUMN), so a value the table would refuse is refused. A block that
// fails is written again row by row, so that each row is stored or refused on
// its own, as with an INSERT per row. The blocks stay prepared while the object
// lives: free it before the table is dropped or created again.
class StagingRows
{
public:
    static constexpr int RowsPerBlock = 20;

    // table: the work table, which exists; columns: the columns each row's values
    // go to, in order.
    StagingRows(fb::Transaction &transaction, const QString &table, const QStringList &columns);
    ~StagingRows();

    void add(const QVariantList &values);
    int held() const { return int(m_rows.size()); }
    // Writes the rows held; done is called per row, in the order they were added,
    // with the database's text when the row was refused (empty when stored).
    void flush(const std::function<void(const QVariantList &values, const QString &error)> &done);

private:
    fb::Query &block(int rows);

    fb::Transaction &m_transaction;
    QString m_table;
    QStringList m_columns;
    std::map<int, std::unique_ptr<fb::Query>> m_blocks;
    QList<QVariantList> m_rows;
};

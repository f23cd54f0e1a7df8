/*
 * Makes a work table anew and then fills it with rows sent as blocks of inserts.
 * RecreateStagingTable must finish before a StagingRows over the same table prepares anything,
 * because the prepared blocks are bound to the columns of the table as it then stands. Rows gather
 * in memory until flush, which first tries them as one block and falls back to one row at a time.
 * StagedCodes never touches the database: it moves codes from the batch to the created to the met
 * sets as its caller reports the steps.
 */
#include "StagingTable.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QFileInfo>

#include <exception>

namespace {

QString ErrorText(const QString &table, const QStringList &holders, const QString &reason)
{
    QString text = QStringLiteral("Ο πίνακας %1 δεν δημιουργήθηκε").arg(table);
    if (!holders.isEmpty())
        text += QStringLiteral(": σε χρήση από ") + holders.join(QStringLiteral("; "));
    return text + QStringLiteral(" (") + reason.simplified() + u')';
}

// Runs sql in a transaction of its own; the database's text when it failed.
QString TryOnItsOwn(fb::Transaction &transaction, const QString &sql)
{
    transaction.start();
    try {
        fb::ExecuteWrite(transaction, sql);
        transaction.commit();
        return QString();
    } catch (const std::exception &error) {
        // A rollback that throws as well is swallowed, so the caller still gets the text of the
        // first failure.
        try {
            transaction.rollback();
        } catch (const std::exception &) {
        }
        const QString text = QString::fromUtf8(error.what());
        // An empty string is the sign of success here, so a failure without a text becomes "?".
        return text.isEmpty() ? QStringLiteral("?") : text;
    }
}

bool TableExists(fb::Transaction &transaction, const QString &table)
{
    // Firebird keeps unquoted names in upper case, so tmp_t has to be looked up as TMP_T.
    return fb::SelectValue(transaction,
               QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"),
               { { QStringLiteral("NAME"), table.toUpper() } })
               .toInt()
        > 0;
}

// The other connections of the database as the monitoring tables show them to
// this user (SYSDBA and the owner see every one): those with a prepared
// statement over the table, else all of them. Empty when they cannot be read.
QStringList Holders(fb::Transaction &transaction, const QString &table)
{
    QStringList over, others;
    try {
        // This connection and the system's own attachments are left out. CONTAINING ignores case,
        // so the name is found however a statement spells it.
        const auto rows = fb::SelectRows(transaction,
            QStringLiteral(
                "SELECT A.MON$USER, A.MON$REMOTE_ADDRESS, A.MON$REMOTE_PROCESS, A.MON$REMOTE_PID, "
                "(SELECT COUNT(*) FROM MON$STATEMENTS S WHERE S.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID AND "
                "S.MON$SQL_TEXT CONTAINING :NAME) FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID <> "
                "CURRENT_CONNECTION AND A.MON$SYSTEM_FLAG = 0 ORDER BY A.MON$ATTACHMENT_ID"),
            { { QStringLiteral("NAME"), table } });
        while (rows->next()) {
            QStringList parts { rows->asString(0).trimmed() };
            const QString address = rows->asString(1).trimmed();
            if (!address.isEmpty())
                parts << address;
            const QString process = QFileInfo(rows->asString(2).trimmed()).fileName();
            const qint64 pid = rows->asInt64(3);
            // A path ending in /app with pid 42 gives "app (pid 42)"; with no process name the
            // trim leaves "(pid 42)".
            if (!process.isEmpty() || pid > 0)
                parts << QString(process + (pid > 0 ? QStringLiteral(" (pid %1)").arg(pid) : QString())).trimmed();
            const QString holder = parts.join(QStringLiteral(", "));
            others << holder;
            if (rows->asInt64(4) > 0)
                over << holder;
        }
    } catch (const std::exception &) {
        return {};
    }
    return over.isEmpty() ? others : over;
}

} // namespace

StagingTableError::StagingTableError(const QString &table, const QStringList &holders, const QString &reason)
    : std::runtime_error(ErrorText(table, holders, reason).toStdString())
    , m_table(table)
    , m_holders(holders)
    , m_reason(reason)
{
}

QString StagingTableError::summary() const
{
    return m_holders.isEmpty() ? m_reason.simplified()
                               : QStringLiteral("Σε χρήση από ") + m_holders.join(QStringLiteral("; "));
}

void RecreateStagingTable(fb::Transaction &transaction, const QString &table, const QString &createSql)
{
    // The caller's work is committed, not rolled back, and its own transaction no longer stands in
    // the way of a drop that does not wait.
    if (transaction.isActive())
        transaction.commit();
    // The drop and create never wait for another connection's hold on the table:
    // they fail at once, and the run ends with what holds it.
    fb::Transaction ddl(transaction.connection());
    ddl.setParams({ QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait") });
    const QString dropped = TryOnItsOwn(ddl, QStringLiteral("DROP TABLE ") + table);
    if (!dropped.isEmpty()) {
        // Not there is fine; still there means another connection holds it as it
        // stands, and staging into it would stage into that layout.
        ddl.start();
        QStringList holders;
        // True until proved otherwise: when the check itself fails, the table counts as still
        // there and the run stops instead of going on to the create.
        bool exists = true;
        try {
            exists = TableExists(ddl, table);
            if (exists)
                holders = Holders(ddl, table);
        } catch (const std::exception &) {
        }
        ddl.rollback();
        if (exists) {
            // Started before the throw, as also before the check of the create below, so the
            // caller finds an active transaction whichever way this ends.
            transaction.start();
            throw StagingTableError(table, holders, dropped);
        }
    }
    const QString created = TryOnItsOwn(ddl, createSql);
    transaction.start();
    if (!created.isEmpty())
        throw StagingTableError(table, {}, created);
}

QString ConnectionTableSql(const QString &createSql)
{
    const QString plain = QStringLiteral("CREATE TABLE");
    QString sql = createSql.trimmed();
    // "CREATE TABLE T (C INT)" becomes "CREATE GLOBAL TEMPORARY TABLE T (C INT) ON COMMIT PRESERVE
    // ROWS". A text that starts otherwise only gets the ending.
    if (sql.startsWith(plain, Qt::CaseInsensitive))
        sql.replace(0, plain.size(), QStringLiteral("CREATE GLOBAL TEMPORARY TABLE"));
    return sql + QStringLiteral(" ON COMMIT PRESERVE ROWS");
}

void StagedCodes::clearRun()
{
    for (auto &codes : m_met)
        codes.clear();
    newBatch();
}

void StagedCodes::newBatch()
{
    for (auto &codes : m_batch)
        codes.clear();
    for (auto &codes : m_created)
        codes.clear();
}

void StagedCodes::stage(int column, const QString &code)
{
    if (!m_met[column].contains(code))
        m_batch[column].insert(code);
}

void StagedCodes::created(int column)
{
    // Takes the batch as it is at this moment; a code staged afterwards needs another call to
    // count as created.
    m_created[column].unite(m_batch[column]);
}

void StagedCodes::committed()
{
    // Only created codes move on. Those staged without their statement having run are dropped with
    // the batch and are new again when next staged.
    for (std::size_t column = 0; column < m_met.size(); ++column)
        m_met[column].unite(m_created[column]);
    newBatch();
}

StagingRows::StagingRows(fb::Transaction &transaction, const QString &table, const QStringList &columns)
    : m_transaction(transaction)
    , m_table(table)
    , m_columns(columns)
{
}

// Defined here because the header only declares fb::Query, and destroying the unique_ptrs needs
// the whole type.
StagingRows::~StagingRows() = default;

void StagingRows::add(const QVariantList &values)
{
    m_rows.append(values);
}

fb::Query &StagingRows::block(int rows)
{
    // One prepared query is kept per row count, so the single-row retries share the block of size
    // 1 and do not prepare it again for each row.
    std::unique_ptr<fb::Query> &query = m_blocks[rows];
    if (!query) {
        QStringList params, inserts;
        for (int row = 0; row < rows; ++row) {
            QStringList values;
            for (int column = 0; column < m_columns.size(); ++column) {
                const QString name = QStringLiteral("P%1_%2").arg(row).arg(column);
                params << QStringLiteral("%1 TYPE OF COLUMN %2.%3 = ?").arg(name, m_table, m_columns[column]);
                values << u':' + name;
            }
            inserts << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                           .arg(m_table, m_columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        }
        query = std::make_unique<fb::Query>(&m_transaction);
        // The :P0_0 names in the body are the block's own parameters; values come from outside by
        // position, through the ? marks of its header.
        query->setParamCheck(false);
        query->setSql(QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", ")) +
                      QStringLiteral(") AS BEGIN ") + inserts.join(u' ') + QStringLiteral(" END"));
        query->prepare();
    }
    return *query;
}

void StagingRows::flush(const std::function<void(const QVariantList &, const QString &)> &done)
{
    if (m_rows.isEmpty())
        return;
    // The held rows are taken out first, so held() is already 0 while done runs, and a row added
    // from there waits for the next flush.
    const QList<QVariantList> rows = std::exchange(m_rows, {});
    const auto write = [this](const QList<QVariantList> &part) {
        // The block is as large as the number of rows passed; keeping to RowsPerBlock is up to the
        // caller, by when it flushes.
        fb::Query &query = block(int(part.size()));
        int at = 0;
        // Same order as the parameters in block(): row by row, then by column. With 3 columns, row
        // 1 column 2 is position 5. A row with too few values gives an invalid QVariant for the
        // rest.
        for (const QVariantList &values : part)
            for (int column = 0; column < m_columns.size(); ++column)
                query.setParam(at++, values.value(column));
        query.execute();
    };
    try {
        write(rows);
        for (const QVariantList &values : rows)
            done(values, QString());
        return;
    } catch (const std::exception &) {
        // Some row of the block was refused; the block stored nothing.
    }
    // One row per statement now, so a refusal touches that row alone and the loop goes on with the
    // next.
    for (const QVariantList &values : rows) {
        QString error;
        try {
            write({values});
        } catch (const std::exception &failure) {
            error = QString::fromUtf8(failure.what());
            if (error.isEmpty())
                error = QStringLiteral("?");
        }
        done(values, error);
    }
}

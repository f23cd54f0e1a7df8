#include "StagingTable.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <exception>

void RecreateStagingTable(fb::Transaction &transaction, const QString &table, const QString &createSql)
{
    if (transaction.isActive())
        transaction.commit();
    for (const QString &sql : {QString(QStringLiteral("DROP TABLE ") + table), createSql}) {
        transaction.start();
        try {
            fb::ExecuteWrite(transaction, sql);
            transaction.commit();
        } catch (const std::exception &) {
            transaction.rollback();
        }
    }
    transaction.start();
}

QString ConnectionTableSql(const QString &createSql)
{
    const QString plain = QStringLiteral("CREATE TABLE");
    QString sql = createSql.trimmed();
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
    m_created[column].unite(m_batch[column]);
}

void StagedCodes::committed()
{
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

StagingRows::~StagingRows() = default;

void StagingRows::add(const QVariantList &values)
{
    m_rows.append(values);
}

fb::Query &StagingRows::block(int rows)
{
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
    const QList<QVariantList> rows = std::exchange(m_rows, {});
    const auto write = [this](const QList<QVariantList> &part) {
        fb::Query &query = block(int(part.size()));
        int at = 0;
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

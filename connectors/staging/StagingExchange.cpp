/*
 * Gives the import and export operations their common ground: running SQL on the window's
 * transaction, listing failing rows and reporting progress. Statements are kept by their SQL text,
 * so query drops the old parameters before each use, and firstRow copies its row out before
 * closing the cursor. Where write or guarded is used, a failure comes back as a flag rather than
 * an exception.
 */
#include "StagingExchange.h"

#include "ZeuxiDM.h"

#include <documents/model/DocumentRowWriter.h>

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <exception>

namespace {
const QString StagingTrace = QStringLiteral("TRefreshItemZForm");
}

TStagingExchange::TStagingExchange(fb::Transaction &transaction)
    : m_transaction(transaction)
    , m_queries(&transaction)
{
}

TStagingExchange::~TStagingExchange() = default;

bool TStagingExchange::AddError(const QString &key, const QString &text)
{
    const QString lastKey = Errors.isEmpty() ? QString() : Errors.constLast().Barcode;
    const QString cutKey = key.left(25);
    // The keys are compared after cutting, and only with the last line: A, A, B, A leaves A, B, A.
    // Keys that differ only past the 25th character count as equal.
    if (cutKey == lastKey)
        return false;
    Errors << TStagingErrorLine{cutKey, text.left(100)};
    return true;
}

TZeuxiRemoteDbaseDM *TStagingExchange::staging() const
{
    return qobject_cast<TZeuxiRemoteDbaseDM *>(Connector);
}

fb::Query &TStagingExchange::query(const QString &sql)
{
    fb::Query &statement = m_queries.statement(sql);
    // The statement may have run before; its old values must not carry over into this run.
    statement.clearParams();
    return statement;
}

std::optional<QVariantList> TStagingExchange::firstRow(const QString &sql, const QVariantMap &params)
{
    fb::Query &q = query(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
    std::optional<QVariantList> row;
    if (q.next()) {
        row.emplace();
        for (int i = 0; i < q.columnCount(); ++i)
            *row << q.value(i);
    }
    q.close();
    return row;
}

bool TStagingExchange::write(const QString &sql, const QVariantMap &params, QString *error)
{
    try {
        fb::Query &q = query(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.execute();
        return true;
    } catch (const fb::DatabaseError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

void TStagingExchange::progress(const QString &step)
{
    if (ShowProgress)
        ShowProgress(step);
}

void TStagingExchange::counters()
{
    if (RefreshCounters)
        RefreshCounters();
}

void TStagingExchange::commit()
{
    if (m_transaction.isActive())
        m_transaction.commit();
}

void TStagingExchange::setReadDone()
{
    // The handler holds this object, so it must not be called once the exchange is gone.
    staging()->OnReadDone = [this](TRemoteDbaseDM &) { commit(); };
}

bool TStagingExchange::guarded(const QString &operation, const std::function<void()> &step)
{
    try {
        step();
        return false;
    } catch (const std::exception &error) {
        AddDebugTrace(StagingTrace, operation + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        return true;
    }
}

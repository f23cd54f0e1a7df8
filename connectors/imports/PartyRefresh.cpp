/*
 * Moves party records between the ACCOUNT table and an ERP connector, in both directions. For the
 * refresh, the connector hands records one by one to ImportRecord, which stages them in
 * TMP_CIMPORT; after each full batch, and once at the end, applyBatch adds the missing accounts
 * and then updates the matching ones. The export reads the accounts of type 2 and passes them to
 * the connector, then has it prepare, commit and publish the run. Each class works in a
 * transaction of its own. A bad row in the refresh is traced and skipped, while an exception in
 * the export ends it.
 */
#include "PartyRefresh.h"

#include "RunRecord.h"
#include <connectors/erp/StagingTable.h>

#include <connectors/erp/RdbDM.h>

#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <QDateTime>

#include <exception>
#include <stdexcept>

namespace PartyRefreshSql {

// ImportRecord empties the staging table when Received is a multiple of this and applies the batch
// when the count reaches the next multiple.
constexpr int PartyBatchSize = 1000;
const QString PartyTrace = QStringLiteral("TRefreshCustomerForm");

// Serves as the column list of the INSERT in newParties and, split at ", ", as the parameter names
// in updatedParties. The order must match both SELECT lists, and the separator must stay a comma
// and one blank.
const QString PartyColumns = QStringLiteral(
    "ACC_CODE, ACC_AFM, ACC_NAME, ACC_ADDR1, ACC_ADDR2, ACC_PHONE1, ACC_PHONE2, ACC_ZIP, ACC_AREA, ACC_JOB, ACC_DOY, "
    "ACC_PRICEID");

// Returned unstarted, and owned by the caller.
fb::Transaction *NewTransaction(fb::Connection &database)
{
    auto *transaction = new fb::Transaction(&database);
    transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    return transaction;
}

} // namespace PartyRefreshSql

using namespace PartyRefreshSql;

TPartyRefresh::TPartyRefresh(fb::Connection &database, int kind)
    : m_database(database), m_kind(kind), m_transaction(NewTransaction(database))
{
}

// The insert query works on this transaction, so it goes before the rollback. Whatever was not
// committed is dropped.
TPartyRefresh::~TPartyRefresh()
{
    m_insert.reset();
    if (m_transaction->isActive())
        m_transaction->rollback();
}

// Order and widths go together with the value list in ImportRecord, which binds by position and
// cuts each text to its column, for example the name to 39 characters. A change here needs the
// same change there.
QString TPartyRefresh::CreateTableSql()
{
    // ACC_PRICEID is an INTEGER: a price-list id above the SMALLINT range stays a party.
    return QStringLiteral("CREATE TABLE TMP_CIMPORT ( ACC_CODE VARCHAR(15), ACC_AFM VARCHAR(15), ACC_NAME VARCHAR(39), "
                          "ACC_ADDR1 VARCHAR(23), ACC_ADDR2 VARCHAR(23), ACC_PHONE1 VARCHAR(15), ACC_PHONE2 "
                          "VARCHAR(15), ACC_ZIP VARCHAR(7), ACC_AREA VARCHAR(19), ACC_JOB VARCHAR(19), ACC_DOY "
                          "VARCHAR(19), ACC_PRICEID INTEGER )");
}

// The prepared insert refers to the table that is about to be replaced, so it is dropped first;
// ImportRecord prepares a new one when it next needs it.
void TPartyRefresh::recreateTable()
{
    m_insert.reset();
    try {
        RecreateStagingTable(*m_transaction, QStringLiteral("TMP_CIMPORT"), CreateTableSql());
    } catch (const StagingTableError &error) {
        // The run ends here, before anything is staged.
        AddDebugTrace(PartyTrace, QString::fromUtf8(error.what()));
        throw;
    }
}

void TPartyRefresh::Run(TRemoteDbaseDM &connector, const std::function<void()> &import, const QString &section)
{
    Received = New = Updated = 0;
    recreateTable();
    // The callback captures this object, so it is cleared on success and on failure alike; left in
    // place, it could call a refresh that no longer exists.
    connector.OnCustomer = [this](TRemoteDbaseDM &c) { ImportRecord(c.RemoteCustomerRecord); };
    try {
        import();
        // Applies the records left over after the last full batch: of 2500 records, ImportRecord
        // has applied 2000 and the last 500 are applied here.
        applyBatch();
        m_transaction->commit();
    } catch (...) {
        connector.OnCustomer = nullptr;
        m_insert.reset();
        // Batches already committed through CommitEachBatch stay; the rollback reaches just the
        // work since the last commit.
        if (m_transaction->isActive())
            m_transaction->rollback();
        throw;
    }
    connector.OnCustomer = nullptr;
    // Reached after a successful commit, since the failure path rethrows; a failed run writes no
    // run record.
    WriteRunRecord(section, {{QStringLiteral("SERVER_UPDATE"), QDateTime::currentDateTime().toString(
                                                                   QStringLiteral("dd/MM/yyyy hh:mm:ss"))},
                             {QStringLiteral("NEW_CUSTOMERS"), New},
                             {QStringLiteral("UPDATE_CUSTOMERS"), Updated}});
}

// Stages one record. A record with an empty code is not staged, but it still counts in Received
// and calls Progress, as does one whose insert fails.
void TPartyRefresh::ImportRecord(const TRemoteCustomerRecord &r)
{
    if (Received % PartyBatchSize == 0)
        recreateTable();
    if (!r.Code.isEmpty()) {
        try {
            // Prepared once and reused for the rest of the batch, until recreateTable, applyBatch
            // or a failed insert drops it.
            if (!m_insert) {
                m_insert = std::make_unique<fb::Query>(
                    m_transaction.get(),
                    QStringLiteral("INSERT INTO TMP_CIMPORT VALUES (:ACC_CODE,:ACC_AFM,:ACC_NAME, :ACC_ADDR1,"
                                   ":ACC_ADDR2, :ACC_PHONE1,:ACC_PHONE2, :ACC_ZIP,:ACC_AREA, :ACC_JOB,:ACC_DOY,"
                                   ":ACC_PRICEID)"));
                m_insert->prepare();
            }
            const QVariant values[] = {r.Code.left(15),     r.TaxId.left(15),  r.Name.left(39),   r.Address1.left(23),
                                       r.Address2.left(23), r.Phone1.left(15), r.Phone2.left(15), r.Zip.left(7),
                                       r.Area.left(19),     r.Job.left(19),    r.TaxOffice.left(19), r.PriceList};
            for (int at = 0; at < 12; ++at)
                m_insert->setParam(at, values[at]);
            m_insert->execute();
        } catch (const std::exception &error) {
            AddDebugTrace(PartyTrace, QString::fromUtf8(error.what()));
            // A failed insert costs this record alone: the next one starts with a fresh query.
            m_insert.reset();
        }
    }
    // Stands between the two batch tests on purpose. Record 1000 enters with 999 and leaves with
    // 1000, so the batch is applied; record 1001 enters with 1000, so it starts on an empty table.
    ++Received;
    if (Progress)
        Progress();
    if (Received % PartyBatchSize == 0) {
        applyBatch();
        // Keeps the transaction active after the commit, so the next batch and the final commit in
        // Run can go on using it.
        if (CommitEachBatch)
            m_transaction->commitRetaining();
    }
}

// The order matters: updatedParties matches the staged rows against ACCOUNT as it stands after the
// inserts of newParties.
void TPartyRefresh::applyBatch()
{
    m_insert.reset();
    New += newParties();
    Updated += updatedParties();
}

// Inserts the staged codes that have no account of this kind. The kind is tested in the ON clause
// because in WHERE it would reject the unmatched rows, whose C2 columns are NULL. A code that
// exists just under another kind is therefore still new here. On failure it returns 0 and the
// updates still run.
int TPartyRefresh::newParties()
{
    try {
        const auto inserted = fb::ExecuteWrite(
            *m_transaction,
            QStringLiteral("INSERT INTO ACCOUNT (ACC_ID,ACC_TYPE, ") + PartyColumns +
                QStringLiteral(") SELECT GEN_ID (ACCOUNT_SEQ,1), %1, T.ACC_CODE,T.ACC_AFM, T.ACC_NAME, T.ACC_ADDR1,"
                               "T.ACC_ADDR2, T.ACC_PHONE1,T.ACC_PHONE2, T.ACC_ZIP,T.ACC_AREA, T.ACC_JOB,T.ACC_DOY, "
                               "T.ACC_PRICEID FROM TMP_CIMPORT T LEFT OUTER JOIN ACCOUNT C2 ON T.ACC_CODE = "
                               "C2.ACC_CODE AND C2.ACC_TYPE = %1 WHERE C2.ACC_CODE IS NULL")
                    .arg(m_kind));
        return int(inserted->rowsAffected());
    } catch (const std::exception &error) {
        AddDebugTrace(PartyTrace, QString::fromUtf8(error.what()));
        return 0;
    }
}

int TPartyRefresh::updatedParties()
{
    // The matches are copied into memory and the cursor goes out of scope before the first UPDATE,
    // so ACCOUNT is not changed while it is still being read.
    QList<QVariantList> rows;
    try {
        const auto staged = fb::SelectRows(
            *m_transaction,
            QStringLiteral("SELECT T.ACC_CODE, T.ACC_AFM, T.ACC_NAME, T.ACC_ADDR1, T.ACC_ADDR2,T.ACC_PHONE1,"
                           "T.ACC_PHONE2,T.ACC_ZIP,T.ACC_AREA,T.ACC_JOB,T.ACC_DOY,T.ACC_PRICEID FROM TMP_CIMPORT T "
                           "JOIN ACCOUNT C ON T.ACC_CODE = C.ACC_CODE AND C.ACC_TYPE = %1")
                .arg(m_kind));
        while (staged->next()) {
            QVariantList row;
            for (int column = 0; column < staged->columnCount(); ++column)
                row << staged->value(column);
            rows << row;
        }
    } catch (const std::exception &error) {
        AddDebugTrace(PartyTrace, QString::fromUtf8(error.what()));
        return 0;
    }
    fb::Query update(m_transaction.get(),
                     QStringLiteral("UPDATE ACCOUNT SET ACC_NAME= :ACC_NAME, ACC_AFM=:ACC_AFM, ACC_ADDR1=:ACC_ADDR1, "
                                    "ACC_ADDR2=:ACC_ADDR2, ACC_PHONE1=:ACC_PHONE1, ACC_PHONE2=:ACC_PHONE2, "
                                    "ACC_ZIP=:ACC_ZIP, ACC_AREA=:ACC_AREA, ACC_JOB=:ACC_JOB, ACC_DOY=:ACC_DOY, "
                                    "ACC_PRICEID=:ACC_PRICEID WHERE ACC_CODE = :ACC_CODE AND ACC_TYPE = %1")
                         .arg(m_kind));
    // Pairs names[at] with column at of the SELECT above, starting with ACC_CODE. Binding by name
    // lets the UPDATE list its columns in another order.
    const QStringList names = PartyColumns.split(QStringLiteral(", "));
    for (const QVariantList &row : std::as_const(rows)) {
        try {
            for (int at = 0; at < names.size(); ++at)
                update.setParam(names[at], row[at]);
            update.execute();
        } catch (const std::exception &error) {
            AddDebugTrace(PartyTrace, QString::fromUtf8(error.what()));
        }
    }
    // The number of matched rows, not a count of rows whose values changed.
    return int(rows.size());
}

TCustomerExport::TCustomerExport(fb::Connection &database, TRemoteDbaseDM &connector)
    : m_database(database), m_connector(connector), m_transaction(NewTransaction(database))
{
}

// The export only reads through this transaction and does not commit it, so the rollback simply
// ends it.
TCustomerExport::~TCustomerExport()
{
    if (m_transaction->isActive())
        m_transaction->rollback();
}

// Leaves its transaction open for Run to continue in. Under read committed, accounts committed in
// between can still make Run see a different number of rows than Maximum.
int TCustomerExport::Count()
{
    if (!m_transaction->isActive())
        m_transaction->start();
    Maximum = fb::SelectValue(*m_transaction, QStringLiteral("SELECT COUNT (*) FROM ACCOUNT WHERE ACC_TYPE = 2")).toInt();
    return Maximum;
}

// Pads the position with zeros to the length of the maximum, so the label keeps its width:
// position 7 of 250 gives "007 / 250".
QString TCustomerExport::Label() const
{
    const int digits = int(QString::number(Maximum).size());
    return QString::asprintf("%*.*d / %*.*d", digits, digits, Position, digits, digits, Maximum);
}

void TCustomerExport::Run()
{
    if (!m_transaction->isActive())
        m_transaction->start();
    try {
        const auto rows = fb::SelectRows(*m_transaction, QStringLiteral("SELECT * FROM ACCOUNT WHERE ACC_TYPE = 2"));
        // A column missing from the result gives an empty text instead of an error. Widths are the
        // same as those ImportRecord applies on the way in.
        const auto text = [&rows](const char *name, int width) {
            const int at = rows->columnIndex(QString::fromLatin1(name));
            return at < 0 ? QString() : rows->asString(at).left(width);
        };
        while (rows->next()) {
            TRemoteCustomerRecord record;
            record.Code = text("ACC_CODE", 15);
            record.TaxId = text("ACC_AFM", 15);
            record.Name = text("ACC_NAME", 39);
            record.Address1 = text("ACC_ADDR1", 23);
            record.Address2 = text("ACC_ADDR2", 23);
            record.Phone1 = text("ACC_PHONE1", 15);
            record.Phone2 = text("ACC_PHONE2", 15);
            record.Zip = text("ACC_ZIP", 7);
            record.Area = text("ACC_AREA", 19);
            record.Job = text("ACC_JOB", 19);
            record.TaxOffice = text("ACC_DOY", 19);
            const int priceList = rows->columnIndex(QStringLiteral("ACC_PRICEID"));
            record.PriceList = priceList < 0 || rows->isNull(priceList) ? 0 : int(rows->asInt64(priceList));
            m_connector.RemoteCustomerRecord = record;
            const int sent = m_connector.ExportCustomer(record);
            // A connector that can no longer hold the export (its file refused a line) ends it.
            if (sent == 0 && !m_connector.ExportRunError().isEmpty())
                throw std::runtime_error(m_connector.ExportRunError().toStdString());
            Position += sent;
            if (Progress)
                Progress();
        }
        m_connector.EndCustomerExport();
        // The customers reach the ERP whole (the file takes its name) or not at all.
        QString error;
        // Each step runs only if the one before it succeeded, so error holds the words of the step
        // that failed.
        if (!m_connector.PrepareExportRun(error) || !m_connector.CommitExportRun(error)
            || !m_connector.PublishExportRun(error))
            throw std::runtime_error(error.toStdString());
    } catch (...) {
        // A failure in the closing steps arrives here after EndCustomerExport has already run, so
        // a connector must accept a second call.
        m_connector.EndCustomerExport();
        m_connector.RollbackExportRun();
        Position = 0;
        throw;
    }
}

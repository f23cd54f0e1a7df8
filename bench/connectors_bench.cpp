// The staging export writer: 100,000 SM_I_DocumentRetail rows (HESTOVA_BENCH_ROWS)
// through the connector's empty and insert writers (buffered, sent as arrays, one
// transaction), against the same rows bound as arrays of the same size straight
// through the ODBC layer in one transaction. Target: at most 1.5x the bare run.
// Needs the PostgreSQL peer (scripts/postgres-server, HESTOVA_ODBC_TEST).
#include "benchsize.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcStatement.h>
#include <connectors/staging/ZeuxiDM.h>

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

// Read while the program's globals are set up, so a bad HESTOVA_BENCH_ROWS ends the process before
// main starts. Both benchmarks loop over this one count, which BenchSize keeps above zero.
const int Rows = BenchSize(BenchRows, 100000);

// An empty result means the variable is unset or blank: both benchmarks then skip, and main has
// nothing to drop.
QString peer()
{
    return qEnvironmentVariable("HESTOVA_ODBC_TEST");
}

// The process id keeps two runs against the same server apart: process 4711 works in
// stg_bench_4711 and drops only that.
QString schema()
{
    return QStringLiteral("stg_bench_%1").arg(QCoreApplication::applicationPid());
}

// ConnSettings is SQL the PostgreSQL driver sends on connecting. With the search path set there,
// the unqualified SM_I_DocumentRetail in the statements resolves to this run's schema.
QString schemaConnection()
{
    return peer() + QStringLiteral(";ConnSettings=SET search_path TO ") + schema();
}

// Each benchmark calls this before its timed loop, so it starts on an empty table whatever ran
// earlier. The connection is opened on the plain peer, without the search path, which is why the
// statements name the schema themselves.
void prepareTable()
{
    odbc::Connection admin;
    admin.Open(peer());
    odbc::Statement statement(admin);
    statement.ExecDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema()));
    statement.ExecDirect(QStringLiteral("CREATE SCHEMA %1").arg(schema()));
    statement.ExecDirect(QStringLiteral("CREATE TABLE %1.SM_I_DocumentRetail (SiteCode VARCHAR(15), RegDate TIMESTAMP, "
                                        "RetailType INTEGER, LineNumber INTEGER, ItemCode VARCHAR(25), "
                                        "Quantity DOUBLE PRECISION, NetValue DOUBLE PRECISION, "
                                        "VATCAtegoryCode VARCHAR(10))")
                             .arg(schema()));
}

TZDocumentRetailRec row(int i)
{
    return TZDocumentRetailRec{QStringLiteral("1"), QDate(2026, 12, 1), 0, i + 1,
                               QStringLiteral("IT%1").arg(i % 5000), double(i % 7 + 1), 2.5 * (i % 11), QStringLiteral("1")};
}

void BM_ConnectorWriter(benchmark::State &state)
{
    if (peer().isEmpty()) {
        state.SkipWithError("HESTOVA_ODBC_TEST is not set");
        return;
    }
    prepareTable();
    TZeuxiRemoteDbaseDM connector;
    connector.Settings.SetText(ConnectorSettings::Layout::ZeuxiPath, ConnectorSettings::Layout::ZeuxiPathCapacity,
                               schemaConnection());
    connector.Open();
    for (auto _ : state) {
        // Clearing is inside the timed loop here and in the bare run, so the second iteration of
        // both also pays for deleting the rows of the first.
        connector.ClearDocumentRetail();
        for (int i = 0; i < Rows; ++i)
            connector.InsertDocumentRetail(row(i));
        if (!connector.FinishExport())
            state.SkipWithError("rows refused");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    ShowSize(state, "rows", Rows);
}

void BM_BareArrays(benchmark::State &state)
{
    if (peer().isEmpty()) {
        state.SkipWithError("HESTOVA_ODBC_TEST is not set");
        return;
    }
    prepareTable();
    odbc::Connection connection;
    connection.Open(schemaConnection());
    for (auto _ : state) {
        // With autocommit off, the delete and all the arrays stay in one transaction until Commit
        // below.
        connection.SetAutoCommit(false);
        odbc::Statement clear(connection);
        clear.ExecDirect(QStringLiteral("DELETE FROM SM_I_DocumentRetail"));
        odbc::Statement insert(connection);
        insert.Prepare(QStringLiteral("INSERT INTO SM_I_DocumentRetail (SiteCode, RegDate, RetailType, LineNumber, "
                                      "ItemCode, Quantity, NetValue, VATCAtegoryCode ) VALUES (?,?,?,?,?,?,?,?)"));
        QList<QVariantList> batch;
        for (int i = 0; i < Rows; ++i) {
            const TZDocumentRetailRec r = row(i);
            // The record holds a plain date while the column is a TIMESTAMP, so the date is bound
            // as midnight of that day.
            batch << QVariantList{r.SiteCode, QDateTime(r.RegDate, QTime(0, 0)), r.RetailType, r.LineNumber,
                                  r.ItemCode, r.Quantity, r.NetValue, r.VATCategoryCode};
            // The second condition sends the last, possibly short, array. If BatchRows were 1,000,
            // then 2,500 rows would go as 1,000, 1,000 and 500; an exact multiple leaves no empty
            // array to send.
            if (batch.size() == TZeuxiRemoteDbaseDM::BatchRows || i == Rows - 1) {
                insert.ExecuteArray(batch);
                batch.clear();
            }
        }
        connection.Commit();
        connection.SetAutoCommit(true);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    ShowSize(state, "rows", Rows);
}

} // namespace

BENCHMARK(BM_ConnectorWriter)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareArrays)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The benchmarks' own connections were locals and are closed by now, so none of them holds the
    // table. IF EXISTS covers a run whose filter picked no benchmark.
    if (!peer().isEmpty()) {
        odbc::Connection admin;
        admin.Open(peer());
        odbc::Statement drop(admin);
        drop.ExecDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema()));
    }
    return 0;
}

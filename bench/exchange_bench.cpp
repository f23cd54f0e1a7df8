// The transfer engine against plain statements: the same source SELECT, the same
// INSERT texts with the same generators and the same commits, without the engine's
// lookups, references and detail replacement. The iteration time is the engine's,
// "raw_ms" the plain path's, "ratio" engine rows per second / plain rows per second;
// TPathMeter's counters are the engine's ("cpu_s", "peak_mb", "rise_mb") and the
// plain path's ("raw_cpu_s", "raw_rise_mb"), "cpu_ratio" plain CPU / engine CPU.
// HESTOVA_BENCH_SALE_LINES sets the day's sales lines: the barcode rows, and the
// lines of the sales documents (5 a document).
#include "benchmeter.h"
#include "benchsize.h"

#include <exchange/replication/ImpData.h>
#include <exchange/replication/ImpRec.h>
#include <exchange/replication/ReplicationDataDef.h>
#include <core/data/IBData.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int CommitEvery = 1000;

void Exec(TIBData &db, const QString &sql)
{
    if (!db.IBTransaction.isActive())
        db.IBTransaction.start();
    fb::Query query(&db.IBTransaction);
    query.setParamCheck(false);
    query.setSql(sql);
    query.execute();
    query.close();
    db.IBTransaction.commitRetaining();
}

// A site database: a copy of a file, connected through its own module.
struct Site
{
    Site(const QString &from, const QString &path)
    {
        QFile::remove(path);
        QFile::copy(from, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        db.SetDatabaseName(path);
        db.SetConnected(true);
    }
    TIBData db;
};

// The seed both sides start from (a sales series and a customer), the source
// with the rows to transfer, and fresh targets on demand.
struct Sites
{
    QTemporaryDir dir;
    QString seed = dir.filePath(QStringLiteral("seed.fdb"));
    std::unique_ptr<Site> source;

    explicit Sites(const QString &fill)
    {
        {
            Site seeding(QStringLiteral(HESTOVA_TEMPLATE_DB), seed);
            Exec(seeding.db, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES "
                                            "(10, 'ΤΔΑ', 'Τιμολόγιο', 41)"));
            Exec(seeding.db, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES "
                                            "(60, 'C1', 'Πελάτης', 2)"));
            seeding.db.IBTransaction.commit();
            seeding.db.SetConnected(false);
        }
        source = std::make_unique<Site>(seed, dir.filePath(QStringLiteral("source.fdb")));
        Exec(source->db, fill);
    }

    std::unique_ptr<Site> Target(const QString &name) const
    {
        return std::make_unique<Site>(seed, dir.filePath(name));
    }
};

std::unique_ptr<TImpData> Engine(TIBData &source, TIBData &target, const QString &key)
{
    auto engine = std::make_unique<TImpData>();
    engine->Dictionary = std::make_unique<TDataDef>(TDParams{}, TItemFieldSelection(QList<TFieldRec>{}));
    engine->SetDatabase(1, &source);
    engine->SetDatabase(2, &target);
    engine->SetCommitEvery(CommitEvery);
    engine->SynchroLocalItems = false;
    engine->SelectTable(key);
    engine->VersionField = QStringLiteral("REC_VERSION");
    engine->Condition = QStringLiteral("REC_VERSION>0");
    return engine;
}

// Binds every parameter of the insert from the source column of the same name.
void InsertFrom(fb::Query &insert, const fb::Query &source)
{
    for (const QString &param : insert.paramNames())
        insert.setParam(param, source.value(param));
    insert.execute();
}

// The plain path: the engine's own source SELECTs and INSERT texts, executed
// as they stand, committing every CommitEvery main rows.
int PlainCopy(TIBData &source, TIBData &target, const QString &key)
{
    auto engine = Engine(source, target, key);
    engine->CreateSteps();
    fb::Query &main = *engine->MainStep->SourceQuery;
    fb::Query insert(&target.IBTransaction, engine->MainStep->InsertSql);
    insert.prepare();
    std::vector<std::unique_ptr<fb::Query>> detailInserts;
    for (const auto &detail : engine->Details) {
        detailInserts.push_back(std::make_unique<fb::Query>(&target.IBTransaction, detail->InsertSql));
        detailInserts.back()->prepare();
    }
    if (!target.IBTransaction.isActive())
        target.IBTransaction.start();
    int count = 0;
    main.execute();
    while (main.next()) {
        InsertFrom(insert, main);
        for (size_t i = 0; i < engine->Details.size(); ++i) {
            fb::Query &detailSource = *engine->Details[i]->SourceQuery;
            for (const QString &param : detailSource.paramNames())
                detailSource.setParam(param, main.value(QStringLiteral("T0_") + param));
            detailSource.execute();
            while (detailSource.next())
                InsertFrom(*detailInserts[i], detailSource);
        }
        if (++count % CommitEvery == 0)
            target.IBTransaction.commitRetaining();
    }
    target.IBTransaction.commitRetaining();
    detailInserts.clear();
    engine->FreeSteps();
    return count;
}

void RunAgainstPlain(benchmark::State &state, const QString &fill, const QString &key, int saleLines)
{
    Sites sites(fill);
    TIBData &source = sites.source->db;
    qint64 engineNs = 0;
    qint64 plainNs = 0;
    int rows = 0;
    QElapsedTimer timer;
    TPathMeter engineMeter;
    TPathMeter plainMeter;
    for (auto _ : state) {
        auto plainTarget = sites.Target(QStringLiteral("plain.fdb"));
        auto engineTarget = sites.Target(QStringLiteral("engine.fdb"));
        plainMeter.Start();
        timer.start();
        rows = PlainCopy(source, plainTarget->db, key);
        const qint64 plain = timer.nsecsElapsed();
        plainMeter.Stop();

        auto engine = Engine(source, engineTarget->db, key);
        engineMeter.Start();
        timer.start();
        engine->Run();
        const qint64 elapsed = timer.nsecsElapsed();
        engineMeter.Stop();
        if (engine->RowsCommitted != rows)
            state.SkipWithError("the engine and the plain path moved different rows");
        state.SetIterationTime(double(elapsed) / 1e9);
        engineNs += elapsed;
        plainNs += plain;
    }
    state.counters["rows"] = rows;
    state.counters["raw_ms"] = benchmark::Counter(double(plainNs) / 1e6 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(engineNs > 0 ? double(plainNs) / double(engineNs) : 0.0);
    engineMeter.Report(state, "");
    plainMeter.Report(state, "raw_", false);
    TPathMeter::ReportCpuRatio(state, plainMeter, engineMeter);
    ShowSize(state, "sale_lines", saleLines);
}

// 50,000 daily barcode rows into an empty target; the ratio must stay at 0.7 or more.
void BM_DailyBarcodeRows(benchmark::State &state)
{
    const int rows = BenchSize(BenchSaleLines, 50000);
    RunAgainstPlain(state,
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT, DB_VALUE) "
                       "VALUES (:I, '2024-03-01', MOD(:I, 7), 'B' || :I, 1, :I * 0.5); I = I + 1; END END")
            .arg(rows),
        QStringLiteral("DAILYBARCODE"), rows);
}
BENCHMARK(BM_DailyBarcodeRows)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// 5,000 sales documents of 5 lines and 1 payment each: no target, reported.
void BM_SalesDocuments(benchmark::State &state)
{
    const int documents = BenchSize(BenchSaleLines, 25000) / 5;
    RunAgainstPlain(state,
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE L INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
                       "RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE) VALUES (:I, 7, '2024-03-01', '10:00', 0, 10, :I, 60, 0, "
                       "0, 'F', 1, 12.5); "
                       "L = 1; WHILE (L <= 5) DO BEGIN "
                       "INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_DATE, IS_TIME, ACC_ID, IT_BARCODE, IS_QUANT, "
                       "IS_VALUE) VALUES (:I * 10 + :L, :I, 7, '2024-03-01', '10:00', 60, 'B' || :L, 1, 2.5); "
                       "L = L + 1; END "
                       "INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_DATE, PT_TIME, ACC_ID, PT_VALUE) VALUES "
                       "(:I, :I, 7, 1, '2024-03-01', '10:00', 60, 12.5); "
                       "I = I + 1; END END")
            .arg(documents),
        QStringLiteral("RECEIPT,2"), documents * 5);
}
BENCHMARK(BM_SalesDocuments)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The transfer engine against plain statements: the same source SELECT, the same
// INSERT texts with the same generators and the same commits, without the engine's
// lookups, references and detail replacement. The iteration time is the engine's,
// "raw_ms" the plain path's, "ratio" engine rows per second / plain rows per second;
// TPathMeter's counters are the engine's ("cpu_s", "peak_mb", "rise_mb") and the
// plain path's ("raw_cpu_s", "raw_rise_mb"), "cpu_ratio" plain CPU / engine CPU.
// HESTOVA_BENCH_SALE_LINES sets the day's sales lines: the barcode rows, and the
// lines of the sales documents (5 a document).
// The head office's night: the branch update importing the sales of N branches
// (HESTOVA_BENCH_BRANCHES, 3 by default; 200 is a chain's night) of 2,000 receipts each
// (HESTOVA_BENCH_DOCUMENTS), 5 lines and a payment a receipt over a catalogue of 2,000
// items, against the plain copy of the same rows into a head office of its own;
// "ratio" is the import's time over the plain copy's (target: at most 1.2),
// "min_per_branch" the import's minutes a branch, "last_min_per_branch" those of the
// last tenth of the branches (the night stays linear when it is no larger).
#include "benchmeter.h"
#include "benchsize.h"

#include <exchange/branches/BranchUpdate.h>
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

// The branch and the head office of the night: the same series, customers, pay mode
// and catalogue of items, each with one price row.
constexpr int NightItems = 2000;
constexpr int NightCustomers = 50;
constexpr int NightLines = 5;

QString NightSeedSql()
{
    return QStringLiteral(
               "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
               "INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13); "
               "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (20, 'ΑΛΠ', 'Αποδείξεις', 46); "
               "WHILE (I <= %1) DO BEGIN "
               "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES (:I, 'I' || :I, "
               "'Είδος ' || :I, 'Είδος ' || :I, 1, '2024-01-01'); "
               "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, VAT_CODE) VALUES (:I, :I, "
               "'B' || :I, 2.5, '2024-01-01', '1'); "
               "IF (I <= %2) THEN INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (1000 + :I, "
               "'C' || :I, 'Πελάτης ' || :I, 2); "
               "I = I + 1; END END")
        .arg(NightItems)
        .arg(NightCustomers);
}

// The branch's day, in place of the day before: receipts 1..receipts of the branch's
// site, each with its lines over the catalogue and a cash payment.
QString BranchDaySql(int site, int receipts)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS DECLARE R INTEGER = 1; DECLARE L INTEGER; DECLARE IT INTEGER; BEGIN "
               "DELETE FROM PAYMENT; DELETE FROM ITEMSALE; DELETE FROM RECEIPT; "
               "WHILE (R <= %2) DO BEGIN "
               "INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
               "RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE) VALUES (:R, %1, %1, '2024-03-01', '10:00', 46, 20, :R, "
               "1001 + MOD(:R, %4), 0, 1, 'T', 1, 12.5); "
               "L = 1; WHILE (L <= %5) DO BEGIN "
               "IT = 1 + MOD((:R * %5 + :L) * 7919, %3); "
               "INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_DATE, IS_TIME, ACC_ID, IP_ID, IT_BARCODE, IS_QUANT, "
               "IS_PRICE, IS_VALUE) VALUES (:R * 10 + :L, :R, %1, '2024-03-01', '10:00', 1001 + MOD(:R, %4), :IT, "
               "'B' || :IT, 1, 2.5, 2.5); "
               "L = L + 1; END "
               "INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PM_ID, PK_ID, PT_DATE, PT_TIME, ACC_ID, PT_VALUE) VALUES "
               "(:R, :R, %1, 1, 41, '2024-03-01', '10:00', 1001 + MOD(:R, %4), 12.5); "
               "R = R + 1; END END")
        .arg(site)
        .arg(receipts)
        .arg(NightItems)
        .arg(NightCustomers)
        .arg(NightLines);
}

void BM_BranchNight(benchmark::State &state)
{
    const int branches = BenchSize(BenchBranches, 3);
    const int receipts = BenchSize(BenchDocuments, 2000);
    QTemporaryDir dir;
    const QString seed = dir.filePath(QStringLiteral("seed.fdb"));
    {
        Site seeding(QStringLiteral(HESTOVA_TEMPLATE_DB), seed);
        Exec(seeding.db, NightSeedSql());
        seeding.db.IBTransaction.commit();
        seeding.db.SetConnected(false);
    }
    const QString branchPath = dir.filePath(QStringLiteral("branch.fdb"));
    const QString enginePath = dir.filePath(QStringLiteral("engine.fdb"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.fdb"));
    for (const QString &path : {branchPath, enginePath, plainPath}) {
        QFile::copy(seed, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Each database stays open between the branches (the branch's on its own server,
    // the head offices' by the update's main module), so no path pays for opening one
    // anew and starting with an empty cache.
    TIBData main;
    main.SetDatabaseName(enginePath);
    main.SetConnected(true);
    TIBData plainOpen;
    plainOpen.SetDatabaseName(plainPath);
    plainOpen.SetConnected(true);
    TIBData branchOpen;
    branchOpen.SetDatabaseName(branchPath);
    branchOpen.SetConnected(true);

    qint64 engineNs = 0;
    qint64 plainNs = 0;
    qint64 lastNs = 0;
    int lastBranches = 0;
    int rows = 0;
    QElapsedTimer timer;
    TPathMeter engineMeter;
    TPathMeter plainMeter;
    for (auto _ : state) {
        for (int branch = 1; branch <= branches; ++branch) {
            {
                TIBData day;
                day.SetDatabaseName(branchPath);
                day.SetConnected(true);
                Exec(day, BranchDaySql(100 + branch, receipts));
                day.IBTransaction.commit();
                day.SetConnected(false);
            }
            plainMeter.Start();
            timer.start();
            {
                TIBData source;
                source.SetDatabaseName(branchPath);
                source.SetConnected(true);
                TIBData target;
                target.SetDatabaseName(plainPath);
                target.SetConnected(true);
                rows += PlainCopy(source, target, QStringLiteral("RECEIPT,2"));
                target.IBTransaction.commit();
            }
            plainNs += timer.nsecsElapsed();
            plainMeter.Stop();

            TBranchUpdateRun run;
            run.LocalPath = enginePath;
            run.Main = &main.IBTransaction;
            run.Steps = {{QStringLiteral("RECEIPT,2"), 0}};
            QList<TBranchUpdateRow> rowsOfNight {TBranchUpdateRow {}};
            rowsOfNight[0].Id = branch;
            rowsOfNight[0].Code = QStringLiteral("B%1").arg(branch);
            rowsOfNight[0].Desc = rowsOfNight[0].Code;
            rowsOfNight[0].Path = branchPath;
            rowsOfNight[0].Serial = QString::number(100 + branch);
            engineMeter.Start();
            timer.start();
            run.Run(rowsOfNight);
            const qint64 elapsed = timer.nsecsElapsed();
            engineMeter.Stop();
            engineNs += elapsed;
            if (branch > branches - std::max(1, branches / 10)) {
                lastNs += elapsed;
                ++lastBranches;
            }
            if (run.Failed || rowsOfNight[0].S != 2)
                state.SkipWithError("a branch's import failed");
        }
        state.SetIterationTime(double(engineNs) / 1e9);
    }
    if (!main.IBTransaction.isActive())
        main.IBTransaction.start();
    const int stored = int(fb::SelectValue(main.IBTransaction, QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt());
    if (stored != branches * receipts || rows != branches * receipts)
        state.SkipWithError("the import and the plain copy stored other receipts than the branches sent");
    state.counters["branches"] = branches;
    state.counters["raw_ms"] = benchmark::Counter(double(plainNs) / 1e6);
    state.counters["ratio"] = benchmark::Counter(plainNs > 0 ? double(engineNs) / double(plainNs) : 0.0);
    state.counters["min_per_branch"] = benchmark::Counter(double(engineNs) / 60e9 / branches);
    state.counters["raw_min_per_branch"] = benchmark::Counter(double(plainNs) / 60e9 / branches);
    state.counters["last_min_per_branch"] = benchmark::Counter(lastBranches ? double(lastNs) / 60e9 / lastBranches : 0.0);
    engineMeter.Report(state, "");
    plainMeter.Report(state, "raw_", false);
    TPathMeter::ReportCpuRatio(state, engineMeter, plainMeter);
    ShowSize(state, "receipts", receipts);
}
BENCHMARK(BM_BranchNight)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

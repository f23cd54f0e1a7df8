// The dataset framework against the bare client layer: opening a TFIBDataSet over
// 100,000 item rows (HESTOVA_BENCH_ITEMS) and walking it, against fetching the same
// rows through fb::Query (target: at most 1.5x); posting 10,000 new rows
// (HESTOVA_BENCH_ROWS) with cached updates and applying them, against the same
// inserts through one prepared statement (target: at most 1.5x).
#include "benchdatabase.h"
#include "benchsize.h"

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Compares TFIBDataSet with fb::Query in two pairs of benchmarks, one reading items and one
// inserting them. All four share one database and one transaction, built at the first call of
// database(). The readers walk BENCHITEM and decode the same twelve columns on both sides. The
// writers fill BENCHNEWITEM with equal values from NewItem and roll back after each iteration, so
// each one starts from an empty table and BENCHITEM stays as it was filled.
const int kItems = BenchSize(BenchItems, 100000);
const int kInserts = BenchSize(BenchRows, 10000);

// Both tables are made from this one list, so the select for BENCHITEM also fits BENCHNEWITEM. The
// fill inserts without naming columns and depends on this order.
const char *const kItemColumns = "IT_ID INTEGER NOT NULL PRIMARY KEY, IT_CODE VARCHAR(25), IT_DESC VARCHAR(39),"
                                 " IT_DESC2 VARCHAR(39), ITT_ID INTEGER, VAT_ID INTEGER, IT_MARKUP NUMERIC(9,3),"
                                 " IT_SUPPRICE NUMERIC(12,3), IT_ACTIVE CHAR(1), IT_INSDATE DATE, REC_DATE TIMESTAMP,"
                                 " IT_LOTSIZE INTEGER";
// The order fixes the indexes used by both readers and by the dataset insert, from 0 for IT_ID to
// 11 for IT_LOTSIZE.
const char *const kSelectItems = "SELECT IT_ID, IT_CODE, IT_DESC, IT_DESC2, ITT_ID, VAT_ID, IT_MARKUP, IT_SUPPRICE,"
                                 " IT_ACTIVE, IT_INSDATE, REC_DATE, IT_LOTSIZE FROM BENCHITEM";
// Shared by both writers. The parameters carry the column names, so one side can bind them by name
// and the dataset can match them to its fields.
const char *const kInsertItem = "INSERT INTO BENCHNEWITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, ITT_ID, VAT_ID, IT_MARKUP,"
                                " IT_SUPPRICE, IT_ACTIVE, IT_INSDATE, REC_DATE, IT_LOTSIZE) VALUES (:IT_ID, :IT_CODE,"
                                " :IT_DESC, :IT_DESC2, :ITT_ID, :VAT_ID, :IT_MARKUP, :IT_SUPPRICE, :IT_ACTIVE,"
                                " :IT_INSDATE, :REC_DATE, :IT_LOTSIZE)";

// One database with the items and an empty table for new ones, made once per run.
struct ItemDatabase : BenchDatabase
{
    ItemDatabase()
        : BenchDatabase(QStringLiteral("ITEMS.FDB"))
    {
        for (const char *table : {"BENCHITEM", "BENCHNEWITEM"})
            fb::Query(&transaction, QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table), QLatin1String(kItemColumns)))
                .execute();
        // Firebird lets statements use a new table only after its creation is committed, so this
        // must come before the fill.
        transaction.commit();
        fb::Query fill(&transaction);
        fill.setParamCheck(false);
        // Row 8, for example, gets IT_CODE 'IT8', ITT_ID 3, VAT_ID 3 and IT_SUPPRICE 1.0.
        fill.setSql(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
            " INSERT INTO BENCHITEM VALUES (:I, 'IT' || :I, 'Είδος αποθήκης ' || :I, 'Είδος ' || :I, MOD(:I, 5),"
            " MOD(:I, 3) + 1, 24.5, :I / 8.0, 'A', CURRENT_DATE, CURRENT_TIMESTAMP, 1); I = I + 1; END END")
                        .arg(kItems));
        fill.execute();
        transaction.commit();
    }
};

ItemDatabase &database()
{
    // Built at the first call and kept until the program exits. The library may call a benchmark
    // function several times while it settles the iteration count, and the fill must not run again
    // each time.
    static ItemDatabase instance;
    return instance;
}

void BM_ItemsBareFetch(benchmark::State &state)
{
    ItemDatabase &db = database();
    fb::Query query(&db.transaction, QString::fromLatin1(kSelectItems));
    for (auto _ : state) {
        qint64 sum = 0;
        double total = 0;
        qsizetype chars = 0;
        query.execute();
        while (query.next()) {
            sum += query.asInt64(0) + query.asInt64(4) + query.asInt64(5) + query.asInt64(11);
            total += query.asDouble(6) + query.asDouble(7);
            chars += query.asString(1).size() + query.asString(2).size() + query.asString(3).size()
                + query.asString(8).size();
            benchmark::DoNotOptimize(query.asDate(9));
            benchmark::DoNotOptimize(query.asDateTime(10));
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
    }
    db.transaction.commit();
    state.SetItemsProcessed(state.iterations() * kItems);
    ShowSize(state, "items", kItems);
}

// Open, the walk and Close are all timed, so the cost of holding the records in the dataset counts
// as well as that of reading them.
void BM_ItemsDataSetOpenAndWalk(benchmark::State &state)
{
    ItemDatabase &db = database();
    TFIBDataSet items;
    items.SetTransaction(&db.transaction);
    items.SetSelectSQL(QString::fromLatin1(kSelectItems));
    for (auto _ : state) {
        qint64 sum = 0;
        double total = 0;
        qsizetype chars = 0;
        items.Open();
        // Taken again after each Open, so no field pointer is carried over a Close.
        const QList<TField *> f = items.Fields();
        items.First();
        while (!items.Eof()) {
            sum += f[0]->AsLargeInt() + f[4]->AsLargeInt() + f[5]->AsLargeInt() + f[11]->AsLargeInt();
            total += f[6]->AsFloat() + f[7]->AsFloat();
            chars += f[1]->AsString().size() + f[2]->AsString().size() + f[3]->AsString().size() + f[8]->AsString().size();
            benchmark::DoNotOptimize(f[9]->AsDate());
            benchmark::DoNotOptimize(f[10]->AsDateTime());
            items.Next();
        }
        items.Close();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
    }
    db.transaction.commit();
    state.SetItemsProcessed(state.iterations() * kItems);
    ShowSize(state, "items", kItems);
}

// The values of new item n, the same for both insert benchmarks.
struct NewItem
{
    int id;
    QString code;
    QString desc;
    // Must stay declared before stamp: members are initialised in declaration order, and stamp is
    // built from date.
    QDate date;
    QDateTime stamp;

    // The day stays within 1 to 28, so the date is valid for any positive n: 27 gives 28 January
    // and 28 gives 1 January.
    explicit NewItem(int n)
        : id(n), code(QStringLiteral("NEW%1").arg(n)), desc(QStringLiteral("Νέο είδος %1").arg(n)),
          date(2024, 1, 1 + n % 28), stamp(date, QTime(12, 0))
    {
    }
};

void BM_InsertPreparedStatement(benchmark::State &state)
{
    ItemDatabase &db = database();
    fb::Query insert(&db.transaction, QString::fromLatin1(kInsertItem));
    for (auto _ : state) {
        for (int n = 1; n <= kInserts; ++n) {
            // Built inside the timed loop on both sides, so formatting the strings costs each of
            // them the same.
            const NewItem item(n);
            insert.setParam(QStringLiteral("IT_ID"), item.id);
            insert.setParam(QStringLiteral("IT_CODE"), item.code);
            insert.setParam(QStringLiteral("IT_DESC"), item.desc);
            insert.setParam(QStringLiteral("IT_DESC2"), item.desc);
            insert.setParam(QStringLiteral("ITT_ID"), n % 5);
            insert.setParam(QStringLiteral("VAT_ID"), 1);
            insert.setParam(QStringLiteral("IT_MARKUP"), 24.5);
            insert.setParam(QStringLiteral("IT_SUPPRICE"), n / 8.0);
            insert.setParam(QStringLiteral("IT_ACTIVE"), QStringLiteral("A"));
            insert.setParam(QStringLiteral("IT_INSDATE"), item.date);
            insert.setParam(QStringLiteral("REC_DATE"), item.stamp);
            insert.setParam(QStringLiteral("IT_LOTSIZE"), 1);
            insert.execute();
        }
        // The rollback is left out of the timing. It also removes the rows, without which the next
        // iteration would insert IT_ID 1 again and break the primary key.
        state.PauseTiming();
        db.transaction.rollback();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
    ShowSize(state, "rows", kInserts);
}

void BM_InsertCachedUpdates(benchmark::State &state)
{
    ItemDatabase &db = database();
    TFIBDataSet items;
    items.SetTransaction(&db.transaction);
    // Points the same select at the empty table. The condition 1=0 returns no rows but still
    // describes the columns, which is all that appending needs.
    items.SetSelectSQL(QString::fromLatin1(kSelectItems).replace(QLatin1String("BENCHITEM"), QLatin1String("BENCHNEWITEM"))
                       + QStringLiteral(" WHERE 1=0"));
    items.SetInsertSQL(QString::fromLatin1(kInsertItem));
    // With cached updates, Post keeps each new row in the dataset and ApplyUpdates sends them to
    // the database, so both calls belong in the timed part.
    items.SetCachedUpdates(true);
    for (auto _ : state) {
        state.PauseTiming();
        items.Open();
        const QList<TField *> f = items.Fields();
        state.ResumeTiming();
        for (int n = 1; n <= kInserts; ++n) {
            const NewItem item(n);
            items.Append();
            f[0]->SetAsInteger(item.id);
            f[1]->SetAsString(item.code);
            f[2]->SetAsString(item.desc);
            f[3]->SetAsString(item.desc);
            // These values must stay equal to the parameters bound in BM_InsertPreparedStatement:
            // n = 8 gives ITT_ID 3 and IT_SUPPRICE 1.0 in both.
            f[4]->SetAsInteger(n % 5);
            f[5]->SetAsInteger(1);
            f[6]->SetAsFloat(24.5);
            f[7]->SetAsFloat(n / 8.0);
            f[8]->SetAsString(QStringLiteral("A"));
            f[9]->SetValue(item.date);
            f[10]->SetAsDateTime(item.stamp);
            f[11]->SetAsInteger(1);
            items.Post();
        }
        items.ApplyUpdates();
        state.PauseTiming();
        db.transaction.rollback();
        // Drops the posted records from the dataset, so the next Open starts without them.
        items.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
    ShowSize(state, "rows", kInserts);
}

// Steady state after a warm-up: the first open of a process also pays the kernel for
// the fresh pages of 100,000 records, which the bare fetch never holds.
BENCHMARK(BM_ItemsBareFetch)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);
BENCHMARK(BM_ItemsDataSetOpenAndWalk)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);
BENCHMARK(BM_InsertPreparedStatement)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);
BENCHMARK(BM_InsertCachedUpdates)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);

} // namespace

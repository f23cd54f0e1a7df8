// The item list of the item master over 100,000 items with two barcodes each:
// opening the list dataset with the item window's statement and reading its first
// screen, against the same statement fetched raw through the client layer for the
// same rows. Target: the list shows its first screen within 2x the raw fetch; the
// "ratio" counter of BM_ItemListFirstScreenRatio gives the figure.
#include "benchdatabase.h"

#include <items/forms/ItemListSql.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 100000;
// The rows a list grid shows on opening.
constexpr int kScreenRows = 40;

// A private copy of the upgraded template with the items and their price rows, made once per run.
// Every item has two barcodes, each with one price row in force since yesterday.
struct ItemListDatabase : BenchDatabase
{
    ItemListDatabase()
        : BenchDatabase(QStringLiteral("ITEMLIST.FDB"))
    {
        fb::Query fill(&transaction);
        fill.setParamCheck(false);
        fill.setSql(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE B INTEGER; BEGIN WHILE (I <= %1) DO BEGIN"
            " INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, ITT_ID, VAT_ID, IT_LOTSIZE, IT_SUPPRICE,"
            " IT_MARKUP, IT_ACTIVE, IT_INSDATE, REC_DATE, IT_TEXT1) VALUES (:I, 'IT' || LPAD(:I, 7, '0'),"
            " 'Είδος αποθήκης ' || :I, 'Είδος ' || :I, 0, 1, 1, :I / 8.0, 24.5, 'A', CURRENT_DATE, CURRENT_DATE,"
            " 'Κείμενο'); B = 1; WHILE (B <= 2) DO BEGIN"
            " INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IP_DATEVALID1, IT_DESC,"
            " IT_DESC2, VAT_CODE, IP_ACTIVE, IP_POINT) VALUES (2 * :I + :B, :I, '2' || LPAD(:I, 9, '0') || :B,"
            " :I / 4.0 + :B, :I / 5.0 + :B, CURRENT_DATE - 1, 'Είδος αποθήκης ' || :I, 'Είδος ' || :I, '1', 'A', 0);"
            " B = B + 1; END I = I + 1; END END")
                        .arg(kItems));
        fill.execute();
        transaction.commit();
    }
};

ItemListDatabase &database()
{
    static ItemListDatabase instance;
    return instance;
}

// Opens the item list as the item window does and reads every field of its first
// screen the way a grid paints it; returns the characters read.
qsizetype OpenListFirstScreen(TFIBDataSet &items)
{
    qsizetype chars = 0;
    items.Open();
    const QList<TField *> fields = items.Fields();
    items.First();
    for (int row = 0; row < kScreenRows && !items.Eof(); ++row) {
        for (const TField *field : fields)
            chars += field->AsString().size();
        items.Next();
    }
    items.Close();
    return chars;
}

// The same statement through the bare client layer, the same rows and columns read.
qsizetype FetchRawFirstScreen(fb::Query &query)
{
    qsizetype chars = 0;
    query.execute();
    const int columns = query.columnCount();
    for (int row = 0; row < kScreenRows && query.next(); ++row) {
        for (int i = 0; i < columns; ++i)
            chars += query.value(i).toString().size();
    }
    query.close();
    return chars;
}

void BM_ItemListRawFirstScreen(benchmark::State &state)
{
    ItemListDatabase &db = database();
    fb::Query query(&db.transaction, ItemListSelectSQL());
    for (auto _ : state)
        benchmark::DoNotOptimize(FetchRawFirstScreen(query));
    db.transaction.commit();
}

void BM_ItemListDataSetFirstScreen(benchmark::State &state)
{
    ItemListDatabase &db = database();
    TFIBDataSet items;
    items.SetTransaction(&db.transaction);
    items.SetSelectSQL(ItemListSelectSQL());
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenListFirstScreen(items));
    db.transaction.commit();
}

// Both paths in turn on every iteration, so that both see the same cache state;
// the iteration time is the list's, "raw_ms" the raw fetch's, "ratio" list / raw.
void BM_ItemListFirstScreenRatio(benchmark::State &state)
{
    ItemListDatabase &db = database();
    TFIBDataSet items;
    items.SetTransaction(&db.transaction);
    items.SetSelectSQL(ItemListSelectSQL());
    fb::Query query(&db.transaction, ItemListSelectSQL());
    qint64 listNs = 0;
    qint64 rawNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        benchmark::DoNotOptimize(FetchRawFirstScreen(query));
        const qint64 raw = timer.nsecsElapsed();
        timer.start();
        benchmark::DoNotOptimize(OpenListFirstScreen(items));
        const qint64 list = timer.nsecsElapsed();
        state.SetIterationTime(static_cast<double>(list) / 1e9);
        rawNs += raw;
        listNs += list;
    }
    db.transaction.commit();
    state.counters["raw_ms"] =
        benchmark::Counter(static_cast<double>(rawNs) / 1e6 / static_cast<double>(state.iterations()));
    state.counters["ratio"] =
        benchmark::Counter(rawNs > 0 ? static_cast<double>(listNs) / static_cast<double>(rawNs) : 0.0);
}

BENCHMARK(BM_ItemListRawFirstScreen)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(2);
BENCHMARK(BM_ItemListDataSetFirstScreen)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(2);
BENCHMARK(BM_ItemListFirstScreenRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinWarmUpTime(1)->MinTime(2);

} // namespace

BENCHMARK_MAIN();

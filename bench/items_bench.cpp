// The item list of the item master over 100,000 items (HESTOVA_BENCH_ITEMS) with two
// barcodes each, read by the list dataset as the item window sets it up (its
// statement, run order and pages of rows):
// - the first screen (40 rows, every field read) against the bare client layer
//   fetching the same 40 rows' item and price columns by a plain statement in the
//   order of the IT_CODE index; target: at most 3x;
// - scrolling to the end (every row read) against the bare client layer fetching
//   the whole result of the statement the dataset sends; target: at most 1.5x.
// The "ratio" counter of each benchmark gives the figure.
#include "benchdatabase.h"
#include "benchsize.h"

#include <items/master/ItemListSql.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/datasetmodel.h>
#include <core/data/datasource.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>

#include <limits>

namespace {

const int kItems = BenchSize(BenchItems, 100000);
// The rows a list grid shows on opening.
constexpr int kScreenRows = 40;

// A private copy of the upgraded template with the items and their price rows, made once per run.
// Every item has two barcodes, each with one price row in force since yesterday
// (prices repeat every 400,000 items: a price holds at most 214,748.3647).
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
            " MOD(:I, 400000) / 4.0 + :B, MOD(:I, 400000) / 5.0 + :B, CURRENT_DATE - 1, 'Είδος αποθήκης ' || :I, 'Είδος ' || :I, '1', 'A', 0);"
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

// The list dataset as the item window sets it up, on the bench transaction (it reads
// in a snapshot of its own on the same connection).
void SetUpList(TFIBDataSet &items, fb::Transaction &transaction)
{
    items.SetTransaction(&transaction);
    items.SetSelectSQL(ItemListSelectSQL());
    items.SetRunOrder(ItemListOrder());
    items.SetRowPages(ItemListPageRows);
}

// Opens the item list and reads every field of its first screen the way a grid
// paints it; returns the characters read.
qsizetype OpenListFirstScreen(TFIBDataSet &items)
{
    qsizetype chars = 0;
    items.Open();
    const QList<TField *> fields = items.Fields();
    for (int row = 0; row < kScreenRows; ++row)
        for (const TField *field : fields)
            chars += items.DisplayTextAt(row, *field).size();
    items.Close();
    return chars;
}

// Opens the item list and scrolls it to the end through the grid model, as a view
// asks for more rows; returns the rows read.
int OpenListScrollToEnd(TFIBDataSet &items, TDataSource &source, TDataSetModel &model)
{
    items.Open();
    source.SetDataSet(&items);
    model.SetDataSource(&source);
    while (model.canFetchMore({}))
        model.fetchMore({});
    const int rows = model.rowCount();
    model.SetDataSource(nullptr);
    items.Close();
    return rows;
}

// The bare client layer: the first rows of a statement, every column read.
qsizetype FetchRaw(fb::Query &query, int rows)
{
    qsizetype chars = 0;
    query.execute();
    const int columns = query.columnCount();
    for (int row = 0; row < rows && query.next(); ++row) {
        for (int i = 0; i < columns; ++i)
            chars += query.value(i).toString().size();
    }
    query.close();
    return chars;
}

// The item and price columns of the list, items in the order of the IT_CODE index.
QString PlainIndexOrderedSql()
{
    return QStringLiteral("SELECT IT.*, IP.IT_BARCODE, IP.IP_PRICE, IP.IP_WHPRICE, IP.IP_POINT, IP.VAT_CODE "
                          "FROM ITEM IT LEFT OUTER JOIN ITEMPRICE IP ON IP.IT_ID = IT.IT_ID ORDER BY IT.IT_CODE");
}

// The statement the list dataset sends for the list: the server's part of the order.
QString SentListSql()
{
    QString sql = ItemListSelectSQL();
    sql.truncate(sql.lastIndexOf(QStringLiteral("ORDER BY")));
    return sql + QStringLiteral("ORDER BY ") + ItemListOrder().section(QLatin1Char(','), 0, 0);
}

void BM_ItemListFirstScreenRatio(benchmark::State &state)
{
    ItemListDatabase &db = database();
    TFIBDataSet items;
    SetUpList(items, db.transaction);
    fb::Query query(&db.transaction, PlainIndexOrderedSql());
    RunRatio(state, [&] { return OpenListFirstScreen(items); }, [&] { return FetchRaw(query, kScreenRows); });
    db.transaction.commit();
    ShowSize(state, "items", kItems);
}

void BM_ItemListScrollToEndRatio(benchmark::State &state)
{
    ItemListDatabase &db = database();
    TFIBDataSet items;
    SetUpList(items, db.transaction);
    TDataSource source;
    TDataSetModel model;
    fb::Query query(&db.transaction, SentListSql());
    RunRatio(state, [&] { return OpenListScrollToEnd(items, source, model); },
             [&] { return FetchRaw(query, std::numeric_limits<int>::max()); });
    db.transaction.commit();
    ShowSize(state, "items", kItems);
}

BENCHMARK(BM_ItemListFirstScreenRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinWarmUpTime(1)->MinTime(2);
BENCHMARK(BM_ItemListScrollToEndRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();

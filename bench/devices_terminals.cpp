// The store terminals' item exchange, each against the bare client layer doing
// the same work in the same run:
// - importing 10,000 terminal records (half new items, half price changes of
//   existing barcodes) through the importer against the same inserts and updates
//   by plain prepared statements, each in one transaction; target: at most 1.5x;
// - building the store terminals' item list over 100,000 price rows against the
//   same SELECT fetched raw; target: at most 1.5x.
// HESTOVA_BENCH_ITEMS sets both the records imported and the price rows listed.
// The "ratio" counter of each benchmark gives the figure.
#include "benchdatabase.h"
#include "benchsize.h"

#include <devices/terminals/StoreItemImport.h>
#include <devices/terminals/StoreItemList.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>

#include <QDateTime>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

void run(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction);
    query.setParamCheck(false);
    query.setSql(sql);
    query.execute();
}

// VAT 1 mapped to the terminal letter "A" and items I1..In, each with the barcode B1..Bn.
struct ItemDatabase : BenchDatabase
{
    ItemDatabase(const QString &fileName, int items) : BenchDatabase(fileName)
    {
        transaction.start();
        run(transaction, QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
        run(transaction, QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (1, 4, 'A', 1)"));
        run(transaction, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                        "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_ACTIVE) "
                                        "VALUES (:I, 'I' || :I, 'Είδος ' || :I, 'Είδος ' || :I, 1, CURRENT_DATE, 'A'); "
                                        "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2, "
                                        "VAT_CODE, IP_DATEVALID1) VALUES (:I, :I, 'B' || :I, 10, 'Είδος ' || :I, "
                                        "'Είδος ' || :I, '1', CURRENT_DATE - 1); I = I + 1; END END")
                             .arg(items));
        run(transaction, QStringLiteral("SET GENERATOR ITEM_SEQ TO %1").arg(items + 1));
        run(transaction, QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO %1").arg(items + 1));
        transaction.commit();
    }
};

const int kRecords = BenchSize(BenchItems, 10000);
const int kListedItems = BenchSize(BenchItems, 100000);

void BM_TerminalItemImport(benchmark::State &state)
{
    ItemDatabase db(QStringLiteral("import.fdb"), kRecords / 2);
    // Records 1..n/2 change the price of an existing barcode, the rest are new items.
    TdxMemData list;
    DefineTerminalItemList(list);
    list.Open();
    std::vector<std::optional<TTerminalItemRecord>> records;
    for (int n = 1; n <= kRecords; ++n)
        records.push_back(TTerminalItemRecord{QStringLiteral("Είδος %1A").arg(n), QStringLiteral("I%1").arg(n),
                                              QStringLiteral("B%1").arg(n), QStringLiteral("1250"), QString()});
    FillTerminalItemList(records, list);

    const auto importer = [&] {
        db.transaction.start();
        TStoreItemImporter import(db.transaction, 4, false, true);
        import.ImportList(list);
        const auto errors = import.Errors().size();
        db.transaction.rollback();
        return errors;
    };
    const auto bare = [&] {
        db.transaction.start();
        fb::Query insertItem(&db.transaction,
                             QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, IT_INSDATE, REC_DATE, "
                                            "VAT_ID, IT_ACTIVE, ITT_ID) VALUES (GEN_ID(ITEM_SEQ, 1), :IT_CODE, :IT_DESC, "
                                            ":IT_DESC2, :D, :D, 1, 'A', 0) RETURNING IT_ID"));
        fb::Query insertPrice(&db.transaction,
                              QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, "
                                             "IP_PRICE, IP_DATEVALID1, IP_UPDATETIME, IP_UPDATETYPE, IT_ID, ITT_ID, "
                                             "IP_ACTIVE, IP_PRICEDATE) VALUES (GEN_ID(ITEMPRICE_SEQ, 1), :B, :T, :T, '1', "
                                             ":P, :D, :NOW, 8, :IT_ID, 0, 'A', :D)"));
        fb::Query updatePrice(&db.transaction,
                              QStringLiteral("UPDATE ITEMPRICE SET IT_ID = :IT_ID, IT_DESC2 = :T, IP_PRICEDATE = :D, "
                                             "VAT_CODE = '1', IP_PRICE = :P, IP_UPDATETIME = :NOW, IP_UPDATETYPE = 8 "
                                             "WHERE IT_BARCODE = :B"));
        const QDateTime now = QDateTime::currentDateTime();
        int done = 0;
        for (list.First(); !list.Eof(); list.Next()) {
            const QString code = list.FieldByName(QStringLiteral("IT_CODE")).AsString();
            const QString barcode = list.FieldByName(QStringLiteral("IT_BARCODE")).AsString();
            const QString text = list.FieldByName(QStringLiteral("IT_DESC2")).AsString();
            const double price = list.FieldByName(QStringLiteral("IP_PRICE")).AsFloat();
            if (code.mid(1).toInt() <= kRecords / 2) {
                updatePrice.setParam(QStringLiteral("IT_ID"), code.mid(1).toInt());
                updatePrice.setParam(QStringLiteral("T"), text);
                updatePrice.setParam(QStringLiteral("D"), now.date());
                updatePrice.setParam(QStringLiteral("P"), price);
                updatePrice.setParam(QStringLiteral("NOW"), now);
                updatePrice.setParam(QStringLiteral("B"), barcode);
                updatePrice.execute();
            } else {
                insertItem.setParam(QStringLiteral("IT_CODE"), code);
                insertItem.setParam(QStringLiteral("IT_DESC"), text);
                insertItem.setParam(QStringLiteral("IT_DESC2"), text);
                insertItem.setParam(QStringLiteral("D"), now.date());
                insertItem.execute();
                insertItem.next();
                const qint64 itemId = insertItem.asInt64(0);
                insertItem.close();
                insertPrice.setParam(QStringLiteral("B"), barcode);
                insertPrice.setParam(QStringLiteral("T"), text);
                insertPrice.setParam(QStringLiteral("P"), price);
                insertPrice.setParam(QStringLiteral("D"), now.date());
                insertPrice.setParam(QStringLiteral("NOW"), now);
                insertPrice.setParam(QStringLiteral("IT_ID"), itemId);
                insertPrice.execute();
            }
            ++done;
        }
        db.transaction.rollback();
        return done;
    };
    // Untimed before each path: the row versions the other path's rollback left
    // are collected by reading both tables through, so that neither path pays
    // for the other's (a large rollback leaves them to the next reader); the two
    // paths take turns at running first.
    const auto collect = [&] {
        db.transaction.start();
        for (const char *table : {"ITEM", "ITEMPRICE"})
            fb::SelectValue(db.transaction, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        db.transaction.commit();
    };
    RunRatio(state, importer, bare, collect, collect, true);
    ShowSize(state, "items", kRecords);
}
BENCHMARK(BM_TerminalItemImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_StoreTerminalList(benchmark::State &state)
{
    ItemDatabase db(QStringLiteral("list.fdb"), kListedItems);
    db.transaction.start();
    TdxMemData list;
    DefineStoreItemList(list);
    list.Open();
    const TStoreListFilter filter;
    const auto built = [&] { return BuildStoreItemList(db.transaction, filter, 0, list); };
    const auto raw = [&] {
        fb::Query query(&db.transaction, StoreListSql(filter, HasTerminalVatMapping(db.transaction)));
        query.execute();
        int rows = 0;
        const int columns = query.columnCount();
        while (query.next()) {
            for (int column = 0; column < columns; ++column)
                benchmark::DoNotOptimize(query.value(column));
            ++rows;
        }
        return rows;
    };
    RunRatio(state, built, raw);
    db.transaction.commit();
    ShowSize(state, "items", kListedItems);
}
BENCHMARK(BM_StoreTerminalList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();

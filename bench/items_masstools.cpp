// The mass sale-price change over the listed price rows of 50,000 items
// (HESTOVA_BENCH_ITEMS), one row each (RunMassPriceChange: each row's updates in
// its order, in blocks under one prepared statement) against one set-based UPDATE
// of the same rows with GEN_ID for the versions, each path on the stored rows.
// The "ratio" counter gives the cost of the run.
#include "benchdatabase.h"
#include "benchsize.h"

#include <items/masstools/MassPriceChange.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QList>

#include <benchmark/benchmark.h>

namespace masstoolsbench {

const int kRows = BenchSize(BenchItems, 50000);

struct MassPriceDatabase : BenchDatabase
{
    MassPriceDatabase()
        : BenchDatabase(QStringLiteral("MASSPRICE.FDB"))
    {
        fb::Query fill(&transaction);
        fill.setParamCheck(false);
        fill.setSql(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
            " INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, ITT_ID, VAT_ID, REC_DATE) VALUES (:I,"
            " 'MP' || LPAD(:I, 7, '0'), 'Είδος ' || :I, 'Είδος ' || :I, 0, 1, CURRENT_DATE);"
            " INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IP_DATEVALID1, VAT_CODE)"
            " VALUES (:I, :I, '5' || LPAD(:I, 11, '0'), 10, 8, CURRENT_DATE - 1, '1'); I = I + 1; END END")
                        .arg(kRows));
        fill.execute();
        transaction.commit();
        for (int n = 1; n <= kRows; ++n) {
            TMassPriceRow row;
            row.IpId = n;
            row.ItId = n;
            row.Barcode = QStringLiteral("5") + QString::number(n).rightJustified(11, QLatin1Char('0'));
            row.Values.Price = 10;
            rows.append(row);
        }
    }
    QList<TMassPriceRow> rows;
};

MassPriceDatabase &database()
{
    static MassPriceDatabase instance;
    return instance;
}

void BM_MassPriceChangeAgainstOneUpdate(benchmark::State &state)
{
    MassPriceDatabase &db = database();
    TMassPriceChange change;
    change.RetailFormula.Kind = TPriceFormulaKind::RetailPrice;
    change.RetailFormula.MultiplierText = QStringLiteral("1,1");
    // Both paths start from the stored rows: a row written a second time in one
    // transaction costs the engine far more than the first write.
    const auto restart = [&] {
        if (db.transaction.isActive())
            db.transaction.rollback();
        db.transaction.start();
    };
    RunRatio(
        state,
        [&] {
            RunMassPriceChange(db.transaction, db.rows, change);
            return 0;
        },
        [&] {
            fb::Query update(&db.transaction,
                             QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = 12, IP_UPDATETIME = CURRENT_TIMESTAMP, "
                                            "IP_UPDATETYPE = 9, IP_VERSION = GEN_ID(PRICEVER_SEQ, 1) "
                                            "WHERE IP_ID BETWEEN 1 AND :LAST AND IP_PRICE <> 12"));
            update.setParam(QStringLiteral("LAST"), kRows);
            update.execute();
            return update.rowsAffected();
        },
        restart, restart);
    if (db.transaction.isActive())
        db.transaction.rollback();
    ShowSize(state, "items", kRows);
}

} // namespace masstoolsbench

BENCHMARK(masstoolsbench::BM_MassPriceChangeAgainstOneUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

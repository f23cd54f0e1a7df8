// The item refresh from the ERP connector over 10,000 item records (ten batches:
// staging, new items and new price rows) against plain prepared INSERTs of the
// same rows into the staging table, committed every 1,000 rows. The iteration
// time is the refresh's, "raw_ms" the plain path's, "ratio" refresh / plain.
#include "benchdatabase.h"

#include <connectors/erp/RemoteRecords.h>
#include <connectors/imports/ItemRefresh.h>

#include <core/db/fbquery.h>

#include <QElapsedTimer>

namespace {

constexpr int RefreshRecords = 10000;
constexpr int RefreshCommitEvery = 1000;

TRemoteItemRecord RefreshRecord(int at)
{
    TRemoteItemRecord r;
    r.Code = QStringLiteral("R%1").arg(at, 6, 10, QLatin1Char('0'));
    r.Barcode = QStringLiteral("52%1").arg(at, 8, 10, QLatin1Char('0'));
    r.Description = QStringLiteral("ΕΙΔΟΣ %1").arg(at);
    r.VatCode = QStringLiteral("1");
    r.RetailPrice = 1 + at % 50;
    r.WholesalePrice = r.RetailPrice / 2;
    r.Sector = QStringLiteral("S%1").arg(at % 20);
    r.Markup = r.IvRatio = r.FixQuantity = r.StickerPrice = r.SuggestedPrice = r.RetailPrice1 = -1;
    r.Points = r.ItemType = r.BarcodeType = r.Department = r.WeighMode = -1;
    return r;
}

void RefreshExec(BenchDatabase &db, const QString &sql)
{
    db.transaction.start();
    fb::ExecuteWrite(db.transaction, sql);
    db.transaction.commit();
}

void BM_ItemRefreshFromConnector(benchmark::State &state)
{
    BenchDatabase db(QStringLiteral("itemrefresh.fdb"));
    RefreshExec(db, QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (901, 'Β', 13, 13)"));
    RefreshExec(db, QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (901, 6, '1', 901)"));
    QList<TRemoteItemRecord> records;
    for (int at = 0; at < RefreshRecords; ++at)
        records << RefreshRecord(at);
    qint64 rawNs = 0, refreshNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        RefreshExec(db, QStringLiteral("DELETE FROM ITEMPRICE WHERE IT_BARCODE STARTING WITH '52'"));
        RefreshExec(db, QStringLiteral("DELETE FROM ITEM WHERE IT_CODE STARTING WITH 'R'"));
        {
            TItemRefresh staging(db.connection, 6);
            staging.Start(); // an empty TMP_IMPORT of the refresh's layout for the plain path
        }
        timer.start();
        {
            db.transaction.start();
            fb::Query insert(&db.transaction, TItemRefresh::InsertSql());
            insert.prepare();
            int rows = 0;
            for (const TRemoteItemRecord &r : std::as_const(records)) {
                insert.clearParams();
                insert.setParam(QStringLiteral("IT_CODE"), r.Code);
                insert.setParam(QStringLiteral("IT_BARCODE"), r.Barcode);
                insert.setParam(QStringLiteral("IT_DESC"), r.Description);
                insert.setParam(QStringLiteral("VAT_ID"), 901);
                insert.setParam(QStringLiteral("VAT_CODE"), QStringLiteral("Β"));
                insert.setParam(QStringLiteral("IP_PRICE"), r.RetailPrice);
                insert.setParam(QStringLiteral("IP_WHPRICE"), r.WholesalePrice);
                insert.setParam(QStringLiteral("IT_SECTOR"), r.Sector);
                insert.setParam(QStringLiteral("IP_DATEVALID1"), QDate::currentDate());
                insert.execute();
                if (++rows % RefreshCommitEvery == 0)
                    db.transaction.commitRetaining();
            }
            db.transaction.commit();
        }
        rawNs += timer.nsecsElapsed();
        timer.start();
        {
            TItemRefresh refresh(db.connection, 6);
            refresh.Start();
            for (const TRemoteItemRecord &r : std::as_const(records))
                refresh.StageItemRecord(r);
            refresh.FinishItems();
            if (refresh.Count.Inserted[TItemRefresh::Items] != RefreshRecords)
                state.SkipWithError("the refresh did not insert every item");
        }
        const qint64 refreshTime = timer.nsecsElapsed();
        refreshNs += refreshTime;
        state.SetIterationTime(static_cast<double>(refreshTime) / 1e9);
    }
    state.counters["raw_ms"] = benchmark::Counter(static_cast<double>(rawNs) / 1e6 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(rawNs > 0 ? double(refreshNs) / double(rawNs) : 0.0);
}

} // namespace

BENCHMARK(BM_ItemRefreshFromConnector)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

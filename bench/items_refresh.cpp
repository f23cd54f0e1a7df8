// The item refresh from the ERP connector over 10,000 new item records
// (HESTOVA_BENCH_ITEMS; batches of 1,000: staging, new items and new price rows)
// against two plain paths, each of prepared INSERTs committed every 1,000 rows:
// the staging rows alone ("raw_ms", "ratio" refresh / plain), and every row the
// refresh writes, staging, ITEM and ITEMPRICE rows with the same values
// ("same_rows_ms", "ratio_same_rows").
// The iteration time is the refresh's; TPathMeter's counters are the refresh's
// ("cpu_s", "peak_mb", "rise_mb") and the plain staging path's ("raw_cpu_s",
// "raw_rise_mb"), "cpu_ratio" refresh CPU / staging CPU.
#include "benchdatabase.h"
#include "benchsize.h"

#include <connectors/erp/RemoteRecords.h>
#include <connectors/imports/ItemRefresh.h>

#include <core/db/fbquery.h>

#include <QElapsedTimer>
#include <QHash>

#include <functional>

namespace {

const int RefreshRecords = BenchSize(BenchItems, 10000);
constexpr int RefreshCommitEvery = 1000;
// The keys of the plain path's ITEM and ITEMPRICE rows, far above the sequences'.
constexpr int SameRowsFirstId = 50000000;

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

// The plain path: each record staged by a prepared INSERT of every staged
// column, then whatever more writes (the record and its place), committed every
// 1,000 records.
void PlainInserts(BenchDatabase &db, const QList<TRemoteItemRecord> &records,
                  const std::function<void(const TRemoteItemRecord &, int)> &more)
{
    const QStringList columns = TItemRefresh::StagedColumnNames();
    db.transaction.start();
    fb::Query staging(&db.transaction,
        QStringLiteral("INSERT INTO TMP_IMPORT (") + columns.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (:") + columns.join(QStringLiteral(", :")) + u')');
    staging.prepare();
    int rows = 0;
    for (const TRemoteItemRecord &r : records) {
        staging.clearParams();
        staging.setParam(QStringLiteral("IT_CODE"), r.Code);
        staging.setParam(QStringLiteral("IT_BARCODE"), r.Barcode);
        staging.setParam(QStringLiteral("IT_DESC"), r.Description);
        staging.setParam(QStringLiteral("VAT_ID"), 901);
        staging.setParam(QStringLiteral("VAT_CODE"), QStringLiteral("Β"));
        staging.setParam(QStringLiteral("IP_PRICE"), r.RetailPrice);
        staging.setParam(QStringLiteral("IP_WHPRICE"), r.WholesalePrice);
        staging.setParam(QStringLiteral("IT_SECTOR"), r.Sector);
        staging.setParam(QStringLiteral("IP_DATEVALID1"), QDate::currentDate());
        staging.execute();
        if (more)
            more(r, rows);
        if (++rows % RefreshCommitEvery == 0)
            db.transaction.commitRetaining();
    }
    db.transaction.commit();
}

// Deletes the rows of the records and reads both tables through, so that their
// old versions are collected before the next path is timed.
void RemoveRefreshRows(BenchDatabase &db)
{
    RefreshExec(db, QStringLiteral("DELETE FROM ITEMPRICE WHERE IT_BARCODE STARTING WITH '52'"));
    RefreshExec(db, QStringLiteral("DELETE FROM ITEM WHERE IT_CODE STARTING WITH 'R'"));
    db.transaction.start();
    for (const char *sql : {"SELECT COUNT(*) FROM ITEM", "SELECT COUNT(*) FROM ITEMPRICE",
                            "SELECT COUNT(*) FROM ITEM WHERE IT_CODE > ''", "SELECT COUNT(*) FROM ITEMPRICE WHERE "
                            "IT_BARCODE > ''"})
        fb::SelectValue(db.transaction, QString::fromLatin1(sql));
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
    // The features the refresh creates for the records' sectors, made beforehand
    // for the plain path of the same rows.
    QHash<QString, int> sectors;
    for (int at = 0; at < 20; ++at) {
        const QString code = QStringLiteral("S%1").arg(at);
        sectors.insert(code, 9100 + at);
        RefreshExec(db, QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) VALUES (%1, 1, '%2', "
                                       "'')").arg(9100 + at).arg(code));
    }
    qint64 rawNs = 0, refreshNs = 0, sameRowsNs = 0;
    QElapsedTimer timer;
    TPathMeter refreshMeter;
    TPathMeter rawMeter;
    for (auto _ : state) {
        RemoveRefreshRows(db);
        {
            TItemRefresh staging(db.connection, 6);
            staging.Start(); // an empty TMP_IMPORT of the refresh's layout for the plain path
        }
        rawMeter.Start();
        timer.start();
        PlainInserts(db, records, nullptr);
        rawNs += timer.nsecsElapsed();
        rawMeter.Stop();
        RefreshExec(db, QStringLiteral("DELETE FROM TMP_IMPORT"));
        timer.start();
        {
            fb::Query item(&db.transaction, QStringLiteral(
                "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, IF1_ID, IT_ACTIVE) VALUES (:IT_ID, "
                ":IT_CODE, :IT_DESC, :IT_DESC, 901, :IF1_ID, 'A')"));
            fb::Query price(&db.transaction, QStringLiteral(
                "INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, ITT_ID, IP_PRICE, IP_WHPRICE, "
                "IP_DATEVALID1, IP_UPDATETIME, IP_UPDATETYPE, IT_ID, ACC_PRICEID, IP_ACTIVE) VALUES (:IP_ID, "
                ":IT_BARCODE, :IT_DESC, :IT_DESC, 'Β', 0, :IP_PRICE, :IP_WHPRICE, CURRENT_DATE, CURRENT_TIMESTAMP, 1, "
                ":IT_ID, 0, 'A')"));
            PlainInserts(db, records, [&](const TRemoteItemRecord &r, int row) {
                const int id = SameRowsFirstId + row;
                item.setParam(QStringLiteral("IT_ID"), id);
                item.setParam(QStringLiteral("IT_CODE"), r.Code);
                item.setParam(QStringLiteral("IT_DESC"), r.Description);
                item.setParam(QStringLiteral("IF1_ID"), sectors.value(r.Sector));
                item.execute();
                price.setParam(QStringLiteral("IP_ID"), id);
                price.setParam(QStringLiteral("IT_BARCODE"), r.Barcode);
                price.setParam(QStringLiteral("IT_DESC"), r.Description);
                price.setParam(QStringLiteral("IP_PRICE"), r.RetailPrice);
                price.setParam(QStringLiteral("IP_WHPRICE"), r.WholesalePrice);
                price.setParam(QStringLiteral("IT_ID"), id);
                price.execute();
            });
        }
        sameRowsNs += timer.nsecsElapsed();
        RefreshExec(db, QStringLiteral("DELETE FROM TMP_IMPORT"));
        RemoveRefreshRows(db);
        refreshMeter.Start();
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
        refreshMeter.Stop();
        refreshNs += refreshTime;
        state.SetIterationTime(static_cast<double>(refreshTime) / 1e9);
    }
    state.counters["raw_ms"] = benchmark::Counter(static_cast<double>(rawNs) / 1e6 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(rawNs > 0 ? double(refreshNs) / double(rawNs) : 0.0);
    state.counters["same_rows_ms"] =
        benchmark::Counter(static_cast<double>(sameRowsNs) / 1e6 / double(state.iterations()));
    state.counters["ratio_same_rows"] =
        benchmark::Counter(sameRowsNs > 0 ? double(refreshNs) / double(sameRowsNs) : 0.0);
    refreshMeter.Report(state, "");
    rawMeter.Report(state, "raw_", false);
    TPathMeter::ReportCpuRatio(state, refreshMeter, rawMeter);
    ShowSize(state, "items", RefreshRecords);
}

} // namespace

BENCHMARK(BM_ItemRefreshFromConnector)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The item refresh from Smile files against plain prepared statements of the same
// rows committed every 1,000 rows: the items phase over a 100,000-record file (plain
// INSERTs), and the barcode, supplier-cost and price phases over files of one
// record per tenth item each against catalogues of 20,000, 50,000 and 100,000
// items (plain UPDATEs by key): a ratio that stays flat across the sizes is a cost
// that grows with the rows. HESTOVA_BENCH_ITEMS sets the items file's records and
// the one catalogue the price phases then run over. The iteration time is the
// refresh's, "raw_ms" the plain path's, "ratio" refresh time / plain time;
// TPathMeter's counters are the refresh's ("cpu_s", "peak_mb", "rise_mb") and the
// plain path's ("raw_cpu_s", "raw_rise_mb"), "cpu_ratio" refresh CPU / plain CPU.
// BM_ItemFilePriceStepsMatch compares the price phases' updates with the statements
// they replaced over a varied catalogue of 50,000 items (HESTOVA_BENCH_ITEMS too;
// the test does so at a small size).
#include "benchdatabase.h"
#include "benchsize.h"

#include <connectors/erp/RdbDM.h>
#include <connectors/files/ExchangeFiles.h>
#include <connectors/files/ItemFileRefresh.h>
#include <connectors/files/SmileDM.h>
#include <connectors/files/tests/fixedline.h>
#include <connectors/files/tests/pricestepscheck.h>

#include <core/db/fbquery.h>
#include <core/text/codepages.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

const int ItemCount = BenchSize(BenchItems, 100000);
constexpr int CommitEvery = 1000;

// Reads the Smile files with the connector's own line readers, without its item
// groups (which go through the program's main database module).
class ItemLinesReader final : public TRemoteDbaseDM
{
public:
    ItemLinesReader() : TRemoteDbaseDM(0) {}
    void ImportItems(const QString &source, int) override
    {
        readLines(source, QStringLiteral(".iim"),
            [this](const QString &line) { TSmileDBaseDM::ReadItemLine(line, RemoteItemRecord); });
    }
    void ImportItemLinks(const QString &source, int) override
    {
        readLines(source, QStringLiteral(".ILF"),
            [this](const QString &line) { TSmileDBaseDM::ReadLinkLine(line, RemoteItemLinkRecord); });
    }
    void ImportSupplierPrices(const QString &source, int) override
    {
        readLines(source, QStringLiteral(".HQT"),
            [this](const QString &line) { TSmileDBaseDM::ReadSupplierPriceLine(line, RemoteItemRecord); });
    }
    void ImportPrices(const QString &source, int) override
    {
        readLines(source, QStringLiteral(".ESP"),
            [this](const QString &line) { TSmileDBaseDM::ReadPriceLine(line, RemoteItemRecord); });
    }

private:
    void readLines(
        const QString &source, const QString &extension, const std::function<void(const QString &)> &read)
    {
        QFile file(ExchangeFiles::WithExtension(source, extension));
        if (!file.open(QIODevice::ReadOnly))
            return;
        while (!file.atEnd()) {
            QByteArray bytes = file.readLine();
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
            read(ExchangeFiles::DecodeLine(bytes, true));
            if (OnItem)
                OnItem(*this);
        }
    }
};

QString WriteItemFile(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("ITEMS.iim"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int at = 1; at <= ItemCount; ++at) {
        QString line(275, u' ');
        const auto put = [&line](int first, const QString &text) { line.replace(first - 1, text.size(), text); };
        put(7, QStringLiteral("B%1").arg(at, 7, 10, QLatin1Char('0')));
        put(19, QStringLiteral("ΕΙΔΟΣ %1").arg(at));
        put(79, QStringLiteral("%1").arg(at % 20, 2, 10, QLatin1Char('0')));
        put(178, QStringLiteral("3"));
        put(179, QStringLiteral("S%1").arg(at % 50));
        put(225, QStringLiteral("TM"));
        put(267, QStringLiteral("A20240301"));
        file.write(ConvertCodePage(line, CodePageDosGreek) + "\r\n");
    }
    return path;
}

void Exec(BenchDatabase &db, const QString &sql)
{
    fb::ExecuteWrite(db.transaction, sql);
    db.transaction.commit();
}

// Deletes the file's items and reads ITEM through, so that their old versions
// are collected before the next path is timed (neither path pays for the other's
// garbage).
void RemoveFileItems(BenchDatabase &db)
{
    Exec(db, QStringLiteral("DELETE FROM ITEM WHERE IT_CODE STARTING WITH 'B'"));
    for (const char *sql : {"SELECT COUNT(*) FROM ITEM", "SELECT COUNT(*) FROM ITEM WHERE IT_CODE > ''"})
        fb::SelectValue(db.transaction, QString::fromLatin1(sql));
    db.transaction.commit();
}

void BM_ItemFileRefreshItemsPhase(benchmark::State &state)
{
    BenchDatabase db(QStringLiteral("itemfiles.fdb"));
    const QString itemsFile = WriteItemFile(db.dir.path());
    qint64 rawNs = 0;
    qint64 refreshNs = 0;
    QElapsedTimer timer;
    TPathMeter refreshMeter;
    TPathMeter rawMeter;
    for (auto _ : state) {
        RemoveFileItems(db);
        rawMeter.Start();
        timer.start();
        {
            ItemLinesReader reader;
            fb::Query insert(&db.transaction, QStringLiteral(
                "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, IT_SUPCODE, IT_PARENT, IT_ACTIVE, "
                "IT_REVISION, IT_LOTSIZE, IT_INSDATE, REC_DATE) VALUES (GEN_ID(ITEM_SEQ, 1), :CODE, :DESCR, :DESCR, 0, "
                ":SUPCODE, :PARENT, 'A', :REVISION, :LOTSIZE, :RECDATE, :RECDATE)"));
            int rows = 0;
            reader.OnItem = [&](TRemoteDbaseDM &dm) {
                const TRemoteItemRecord &r = dm.RemoteItemRecord;
                insert.setParam(QStringLiteral("CODE"), r.Code);
                insert.setParam(QStringLiteral("DESCR"), r.Description);
                insert.setParam(QStringLiteral("SUPCODE"), r.SupplierItemCode);
                insert.setParam(QStringLiteral("PARENT"), r.ParentCode);
                insert.setParam(QStringLiteral("REVISION"), r.Revision);
                insert.setParam(QStringLiteral("LOTSIZE"), int(std::lround(r.LotSize)));
                insert.setParam(QStringLiteral("RECDATE"), r.InsertDate.date());
                insert.execute();
                if (++rows % CommitEvery == 0)
                    db.transaction.commitRetaining();
            };
            reader.ImportItems(itemsFile, 0);
            db.transaction.commit();
        }
        rawNs += timer.nsecsElapsed();
        rawMeter.Stop();
        RemoveFileItems(db);
        refreshMeter.Start();
        timer.start();
        {
            ItemLinesReader reader;
            TItemFileRefresh refresh(db.connection, reader);
            refresh.LogPath = QDir(db.dir.path()).filePath(QStringLiteral("ITEMLOG.TXT"));
            refresh.Run(itemsFile);
            if (refresh.Count.Added[TItemFileRefresh::Items] != ItemCount)
                state.SkipWithError("the refresh did not insert every item");
        }
        const qint64 refreshTime = timer.nsecsElapsed();
        refreshMeter.Stop();
        refreshNs += refreshTime;
        state.SetIterationTime(static_cast<double>(refreshTime) / 1e9);
    }
    state.counters["raw_ms"] = benchmark::Counter(static_cast<double>(rawNs) / 1e6 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(rawNs > 0 ? double(refreshNs) / double(rawNs) : 0.0);
    refreshMeter.Report(state, "");
    rawMeter.Report(state, "raw_", false);
    TPathMeter::ReportCpuRatio(state, refreshMeter, rawMeter);
    ShowSize(state, "items", ItemCount);
}

// The barcode, supplier-cost and price files of every tenth item of the catalogue:
// each record changes what its item or barcode row holds.
QString WritePriceFiles(const QString &folder, int records)
{
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    const auto write = [&folder, records](const QString &extension,
                           const std::function<QString(const QString &, int)> &line) {
        QFile file(QDir(folder).filePath(QStringLiteral("PRICES") + extension));
        file.open(QIODevice::WriteOnly);
        for (int at = 1; at <= records; ++at)
            file.write(
                ConvertCodePage(line(QStringLiteral("%1").arg(at * 10, 7, 10, QLatin1Char('0')), at * 10),
                    CodePageDosGreek)
                + "\r\n");
    };
    write(QStringLiteral(".ILF"), [&](const QString &code, int item) {
        return FixedLine({ { 7, code }, { 19, QStringLiteral("B%1").arg(item, 7, 10, QLatin1Char('0')) },
            { 32, QStringLiteral("2") }, { 33, yesterday } });
    });
    write(QStringLiteral(".HQT"), [&](const QString &code, int) {
        return FixedLine({ { 7, code }, { 14, QStringLiteral("01250") }, { 19, yesterday },
            { 27, QStringLiteral("3.40") } });
    });
    write(QStringLiteral(".ESP"), [&](const QString &code, int) {
        return FixedLine({ { 7, code }, { 19, yesterday }, { 27, QStringLiteral("4.90") } });
    });
    return QDir(folder).filePath(QStringLiteral("PRICES.iim"));
}

// Items "0000001".. with one open regular price row each (barcode "B0000001"..): the
// supplier-cost file gives an item code seven characters.
void FillCatalogue(BenchDatabase &db, int items)
{
    fb::Query fill(&db.transaction);
    fill.setParamCheck(false);
    fill.setSql(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (:I, LPAD(:I, 7, '0'), "
        "'ΕΙΔΟΣ ' || :I, 'ΕΙΔΟΣ', 0); "
        "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, ACC_PRICEID, IP_ACTIVE) "
        "VALUES "
        "(:I, :I, 'B' || LPAD(:I, 7, '0'), 1, CURRENT_DATE - 30, 0, 'A'); I = I + 1; END END")
                    .arg(items));
    fill.execute();
    db.transaction.commit();
}

// Puts back what either path changed and reads both tables through, so that the
// old versions are collected before the next path is timed.
void ResetCatalogue(BenchDatabase &db)
{
    Exec(db,
        QStringLiteral(
            "UPDATE ITEMPRICE SET IP_PRICE = 1, IP_DATEVALID1 = CURRENT_DATE - 30 WHERE IP_PRICE <> 1 "
            "OR IP_DATEVALID1 <> CURRENT_DATE - 30"));
    Exec(db,
        QStringLiteral(
            "UPDATE ITEM SET IT_SUPPRICE = 0, IT_NETCOST = NULL, IT_SUPLDATE = NULL, IT_SUGGPRICE = "
            "NULL WHERE IT_SUPLDATE IS NOT NULL OR IT_SUGGPRICE IS NOT NULL"));
    for (const char *sql : { "SELECT COUNT(*) FROM ITEM", "SELECT COUNT(*) FROM ITEMPRICE" })
        fb::SelectValue(db.transaction, QString::fromLatin1(sql));
    db.transaction.commit();
}

// The same rows by plain prepared UPDATEs, one per record and table, by key.
void PlainPriceUpdates(BenchDatabase &db, const QString &source)
{
    const QString open = QStringLiteral("IP_DATEVALID2 IS NULL AND ACC_PRICEID = 0");
    fb::Query barcode(&db.transaction,
        QStringLiteral("UPDATE ITEMPRICE SET IP_DATEVALID1 = :DATE, IP_ACTIVE = :ACTIVE, IP_VERSION = "
                       "GEN_ID(PRICEVER_SEQ, 1) WHERE IT_BARCODE = :BARCODE AND IP_DATEVALID1 <= "
                       "CURRENT_DATE AND ")
            + open);
    fb::Query cost(&db.transaction,
        QStringLiteral("UPDATE ITEM SET IT_SUPLDATE = :DATE, IT_SUPPRICE = :PRICE, "
                       "IT_NETCOST = :NETCOST WHERE IT_CODE = :CODE"));
    fb::Query price(&db.transaction,
        QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = :PRICE, IP_DATEVALID1 = :DATE, IP_VERSION = "
                       "GEN_ID(PRICEVER_SEQ, 1) WHERE IT_ID = (SELECT IT_ID FROM ITEM WHERE IT_CODE = "
                       ":CODE) AND IP_ACTIVE = 'A' AND ")
            + open);
    fb::Query suggested(
        &db.transaction, QStringLiteral("UPDATE ITEM SET IT_SUGGPRICE = :PRICE WHERE IT_CODE = :CODE"));
    int rows = 0;
    const auto committed = [&] {
        if (++rows % CommitEvery == 0)
            db.transaction.commitRetaining();
    };
    ItemLinesReader reader;
    reader.OnItem = [&](TRemoteDbaseDM &dm) {
        const TRemoteItemLinkRecord &r = dm.RemoteItemLinkRecord;
        barcode.setParam(QStringLiteral("DATE"), r.Date.date());
        barcode.setParam(QStringLiteral("ACTIVE"), r.Flag == u"2" ? QStringLiteral("A") : r.Flag);
        barcode.setParam(QStringLiteral("BARCODE"), r.LinkedCode);
        barcode.execute();
        committed();
    };
    reader.ImportItemLinks(source, 0);
    reader.OnItem = [&](TRemoteDbaseDM &dm) {
        const TRemoteItemRecord &r = dm.RemoteItemRecord;
        cost.setParam(QStringLiteral("DATE"), r.SupplierPriceDate.date());
        cost.setParam(QStringLiteral("PRICE"), r.SupplierPrice);
        cost.setParam(QStringLiteral("NETCOST"), r.NetCost);
        cost.setParam(QStringLiteral("CODE"), r.Code);
        cost.execute();
        committed();
    };
    reader.ImportSupplierPrices(source, 0);
    reader.OnItem = [&](TRemoteDbaseDM &dm) {
        const TRemoteItemRecord &r = dm.RemoteItemRecord;
        price.setParam(QStringLiteral("PRICE"), r.RetailPrice);
        price.setParam(QStringLiteral("DATE"), r.PriceDate.date());
        price.setParam(QStringLiteral("CODE"), r.Code);
        price.execute();
        suggested.setParam(QStringLiteral("PRICE"), r.RetailPrice);
        suggested.setParam(QStringLiteral("CODE"), r.Code);
        suggested.execute();
        committed();
    };
    reader.ImportPrices(source, 0);
    db.transaction.commit();
}

void BM_ItemFileRefreshPricePhases(benchmark::State &state)
{
    const int items = int(state.range(0));
    const int records = items / 10;
    BenchDatabase db(QStringLiteral("itemprices.fdb"));
    FillCatalogue(db, items);
    const QString source = WritePriceFiles(db.dir.path(), records);
    qint64 rawNs = 0;
    qint64 refreshNs = 0;
    QElapsedTimer timer;
    TPathMeter refreshMeter;
    TPathMeter rawMeter;
    for (auto _ : state) {
        ResetCatalogue(db);
        rawMeter.Start();
        timer.start();
        PlainPriceUpdates(db, source);
        rawNs += timer.nsecsElapsed();
        rawMeter.Stop();
        ResetCatalogue(db);
        refreshMeter.Start();
        timer.start();
        {
            ItemLinesReader reader;
            TItemFileRefresh refresh(db.connection, reader);
            refresh.LogPath = QDir(db.dir.path()).filePath(QStringLiteral("ITEMLOG.TXT"));
            refresh.Run(source);
            if (refresh.Count.Updated[TItemFileRefresh::Barcodes] != records
                || refresh.Count.Updated[TItemFileRefresh::Prices] != 2 * records)
                state.SkipWithError("the refresh did not update every barcode, cost and price");
        }
        const qint64 refreshTime = timer.nsecsElapsed();
        refreshMeter.Stop();
        refreshNs += refreshTime;
        state.SetIterationTime(static_cast<double>(refreshTime) / 1e9);
    }
    state.counters["raw_ms"]
        = benchmark::Counter(static_cast<double>(rawNs) / 1e6 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(rawNs > 0 ? double(refreshNs) / double(rawNs) : 0.0);
    refreshMeter.Report(state, "");
    rawMeter.Report(state, "raw_", false);
    TPathMeter::ReportCpuRatio(state, refreshMeter, rawMeter);
    ShowSize(state, "items", items);
}

// Not a speed figure: the rows the price phases' updates change against those the
// statements they replaced change, over 50,000 varied items and a batch of 1,000
// staged rows; "differences" must be 0. The time is the comparison's.
void BM_ItemFilePriceStepsMatch(benchmark::State &state)
{
    const int Items = BenchSize(BenchItems, 50000);
    BenchDatabase db(QStringLiteral("pricesteps.fdb"));
    PriceStepsCheck::FillCatalogue(db.transaction, Items);
    PriceStepsCheck::StageBatch(db.transaction, Items, 1000);
    int differences = 0;
    int changed = 0;
    for (auto _ : state) {
        for (const PriceStepsCheck::Step step : PriceStepsCheck::Steps) {
            const PriceStepsCheck::StepResult result = PriceStepsCheck::Compare(db.transaction, step);
            differences += int(result.differences.size()) + (result.count != result.referenceCount ? 1 : 0);
            changed += result.changedRows;
        }
    }
    state.counters["changed_rows"] = benchmark::Counter(double(changed));
    state.counters["differences"] = benchmark::Counter(double(differences));
    if (differences > 0)
        state.SkipWithError("the price phases' updates differ from the statements they replaced");
    ShowSize(state, "items", Items);
}

// The price phases' catalogues: 20,000, 50,000 and 100,000 items, or the one that
// HESTOVA_BENCH_ITEMS names.
void PriceCatalogues(benchmark::internal::Benchmark *benchmark)
{
    if (const int items = BenchSize(BenchItems, 0); items > 0)
        benchmark->Arg(items);
    else
        benchmark->Arg(20000)->Arg(50000)->Arg(100000);
}

} // namespace

BENCHMARK(BM_ItemFileRefreshItemsPhase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ItemFileRefreshPricePhases)
    ->Apply(PriceCatalogues)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ItemFilePriceStepsMatch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();

// The items phase of the item refresh from Smile files over a 100,000-record file
// against the same ITEM rows written by plain prepared INSERTs committed every
// 1,000 rows. The iteration time is the refresh's, "raw_ms" the plain path's,
// "ratio" refresh time / plain time.
#include "benchdatabase.h"

#include <connectors/erp/RdbDM.h>
#include <connectors/files/ExchangeFiles.h>
#include <connectors/files/ItemFileRefresh.h>
#include <connectors/files/SmileDM.h>

#include <core/db/fbquery.h>
#include <core/text/codepages.h>

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

constexpr int ItemCount = 100000;
constexpr int CommitEvery = 1000;

// Reads the ".iim" lines with the Smile connector's own line reader, without its
// item groups (which go through the program's main database module).
class ItemLinesReader final : public TRemoteDbaseDM
{
public:
    ItemLinesReader() : TRemoteDbaseDM(0) {}
    void ImportItems(const QString &source, int) override
    {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return;
        while (!file.atEnd()) {
            QByteArray bytes = file.readLine();
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
            TSmileDBaseDM::ReadItemLine(ExchangeFiles::DecodeLine(bytes, true), RemoteItemRecord);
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
    for (auto _ : state) {
        RemoveFileItems(db);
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
        RemoveFileItems(db);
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
        refreshNs += refreshTime;
        state.SetIterationTime(static_cast<double>(refreshTime) / 1e9);
    }
    state.counters["raw_ms"] = benchmark::Counter(static_cast<double>(rawNs) / 1e6 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(rawNs > 0 ? double(refreshNs) / double(rawNs) : 0.0);
}

} // namespace

BENCHMARK(BM_ItemFileRefreshItemsPhase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();

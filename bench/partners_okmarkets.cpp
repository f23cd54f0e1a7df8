// The OK Markets item import over a database that already holds the file's
// items: the run reads each line's barcode row and writes nothing. Against a
// plain prepared SELECT of the barcode row + UPDATE + commit of the same lines.
// The items are first stored by the import itself, which commits every write:
// on the program's synchronous database that is some 60,000 flushed commits, so
// the seeding runs with asynchronous writes and the timed runs with the
// program's own (synchronous) setting. The file has 20,000 item lines
// (HESTOVA_BENCH_ITEMS, at most 900,000: the file's item code has six digits).
#include "benchdatabase.h"
#include "benchsize.h"

#include <partners/okmarkets/OkItemImport.h>

#include <core/db/fbquery.h>

#include <QProcess>
#include <QStringList>

#include <stdexcept>

namespace {

const int Lines = BenchSize(BenchItems, 20000);
constexpr int MostLines = 900000;

// The database's write mode ("async" or "sync") set by gfix while nothing is attached.
void OkBenchWriteMode(BenchDatabase &db, const QString &path, const char *mode)
{
    db.connection.close();
    const int code = QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                                QStringLiteral("-write"), QLatin1String(mode), path});
    if (code != 0)
        throw std::runtime_error("gfix could not set the write mode");
    db.connection.open();
}

QString BenchItemLine(int n)
{
    QString line(200, u' ');
    const QString barcode = QStringLiteral("52%1").arg(n, 11, 10, QChar(u'0'));
    const QString code = QStringLiteral("%1").arg(100000 + n);
    line.replace(8, 13, barcode);
    line.replace(28, 6, code);
    line.replace(34, 20, QStringLiteral("Είδος %1").arg(n).leftJustified(20, u' '));
    line.replace(92, 6, QStringLiteral("000199"));
    line.replace(117, 1, QStringLiteral("2"));
    line.replace(120, 1, QString::number(n % 5));
    line.replace(121, 2, QStringLiteral("%1").arg(n % 7, 2, 10, QChar(u'0')));
    return line;
}

void BM_OkItemImportKnownItems(benchmark::State &state)
{
    ShowSize(state, "items", Lines);
    if (Lines > MostLines) {
        state.SkipWithError("the file's item codes have six digits: 900,000 lines at most");
        return;
    }
    BenchDatabase db(QStringLiteral("OKITEMS.FDB"));
    const QString path = db.dir.filePath(QStringLiteral("OKITEMS.FDB"));
    OkBenchWriteMode(db, path, "async");
    {
        fb::Query map(&db.transaction, QStringLiteral("UPDATE OKREF SET REF_ID = 1 WHERE REF_TYPE = 1 AND OK_RDATA = '2'"));
        map.execute();
        db.transaction.commit();
    }
    QStringList lines;
    for (int n = 0; n < Lines; ++n)
        lines << BenchItemLine(n);
    TOkItemSettings settings;
    {
        TOkItemImport first(db.transaction, settings);
        first.ImportItemLines(lines);
        db.transaction.commit();
    }
    OkBenchWriteMode(db, path, "sync");
    fb::Query select(&db.transaction, QStringLiteral("SELECT IP_ID, IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = :BARCODE "
                                                     "AND IP_DATEVALID1 IS NOT NULL AND IP_DATEVALID2 IS NULL"));
    fb::Query update(&db.transaction, QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = :PRICE WHERE IP_ID = :ID"));
    select.prepare();
    update.prepare();
    RunRatio(
        state,
        [&] {
            TOkItemImport import(db.transaction, settings);
            import.ImportItemLines(lines);
            db.transaction.commit();
            return import.StagedRows();
        },
        [&] {
            int n = 0;
            for (const QString &line : std::as_const(lines)) {
                select.setParam(QStringLiteral("BARCODE"), line.mid(8, 13));
                select.execute();
                if (select.next()) {
                    const qint64 id = select.asInt64(0);
                    const double price = select.asDouble(1);
                    select.close();
                    update.setParam(QStringLiteral("PRICE"), price);
                    update.setParam(QStringLiteral("ID"), id);
                    update.execute();
                    db.transaction.commitRetaining();
                    ++n;
                }
            }
            db.transaction.commit();
            return n;
        });
}

} // namespace

BENCHMARK(BM_OkItemImportKnownItems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Fetching 100,000 rows (HESTOVA_BENCH_ROWS) of a 10-column table through the
// client layer against the same fetch through the bare Firebird interface. Target:
// the layer costs at most 1.3x the bare fetch.
#include "benchdatabase.h"
#include "benchsize.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Reads every row of one generated table in two ways, through fb::Query and straight from
// Firebird's message buffer. Both benchmarks get the table from database() before their timed loop
// and share its connection and transaction, which each of them commits at the end. In the loop
// both decode all ten columns into sums, text lengths and a QDateTime, and pass these to
// DoNotOptimize so the compiler can't drop the work. What one side reads, the other must read too.
const int kRows = BenchSize(BenchRows, 100000);
// Both benchmarks read by position, from 0 for ID to 9 for COUNTER, so a new order here needs new
// indexes in both.
const char *const kSelect = "SELECT ID, CODE, NAME, PRICE, QTY, VAT, FLAG, CREATED, NOTE, COUNTER FROM BENCHROWS";

// One database with the table, made once per run.
struct RowsDatabase : BenchDatabase
{
    RowsDatabase()
        : BenchDatabase(QStringLiteral("BENCH.FDB"))
    {
        fb::Query(&transaction,
                  QStringLiteral("CREATE TABLE BENCHROWS (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(15), NAME VARCHAR(60),"
                                 " PRICE NUMERIC(15,4), QTY DOUBLE PRECISION, VAT SMALLINT, FLAG CHAR(1), CREATED TIMESTAMP,"
                                 " NOTE VARCHAR(40), COUNTER BIGINT)"))
            .execute();
        transaction.commit();
        fb::Query fill(&transaction);
        fill.setParamCheck(false);
        // Row 7, for example, gets CODE 'IT7', PRICE 1.0, QTY 3.5, VAT 3 and COUNTER 7000. No
        // column is left null, which the bare fetch relies on when it reads numbers without a null
        // check.
        fill.setSql(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
            " INSERT INTO BENCHROWS VALUES (:I, 'IT' || :I, 'Είδος αριθμός ' || :I, :I / 7.0, :I * 0.5, MOD(:I, 4),"
            " 'T', CURRENT_TIMESTAMP, 'Σημείωση', :I * 1000); I = I + 1; END END")
                        .arg(kRows));
        fill.execute();
        transaction.commit();
    }
};

RowsDatabase &database()
{
    static RowsDatabase instance;
    return instance;
}

void BM_FetchThroughLayer(benchmark::State &state)
{
    RowsDatabase &db = database();
    fb::Query query(&db.transaction, QString::fromLatin1(kSelect));
    for (auto _ : state) {
        qint64 sum = 0;
        double total = 0;
        qsizetype chars = 0;
        query.execute();
        while (query.next()) {
            sum += query.asInt64(0) + query.asInt64(5) + query.asInt64(9);
            total += query.asDouble(3) + query.asDouble(4);
            chars += query.asString(1).size() + query.asString(2).size() + query.asString(6).size()
                + query.asString(8).size();
            benchmark::DoNotOptimize(query.asDateTime(7));
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
    }
    db.transaction.commit();
    state.SetItemsProcessed(state.iterations() * kRows);
    ShowSize(state, "rows", kRows);
}

// The same rows read straight from the message buffer of the Firebird interface.
void BM_FetchBareInterface(benchmark::State &state)
{
    RowsDatabase &db = database();
    // The fill and both benchmarks end with a commit, so the transaction may be idle here, while
    // the raw calls below need a live handle.
    if (!db.transaction.isActive())
        db.transaction.start();
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper status(master->getStatus());
    Firebird::IAttachment *attachment = db.connection.attachment();
    Firebird::ITransaction *tra = db.transaction.handle();
    Firebird::IStatement *statement = attachment->prepare(&status, tra, 0, kSelect, 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    Firebird::IMessageMetadata *meta = statement->getOutputMetadata(&status);
    const unsigned length = meta->getMessageLength(&status);
    // Elements of eight bytes keep the buffer aligned for the 64-bit reads, and the extra one
    // covers the remainder: a length of 100 gives 13 elements, or 104 bytes.
    std::vector<qint64> storage(length / 8 + 1);
    auto *buffer = reinterpret_cast<unsigned char *>(storage.data());
    unsigned offsets[10];
    unsigned nulls[10];
    for (unsigned i = 0; i < 10; ++i) {
        offsets[i] = meta->getOffset(&status, i);
        nulls[i] = meta->getNullOffset(&status, i);
    }
    auto text = [&](unsigned i) {
        if (*reinterpret_cast<short *>(buffer + nulls[i]))
            return QString();
        const unsigned char *p = buffer + offsets[i];
        // The low bit of a Firebird type code only marks the column as nullable, so it is masked
        // off. A VARCHAR then starts with a two-byte length, followed by its text.
        if ((meta->getType(&status, i) & ~1u) == SQL_VARYING)
            return QString::fromUtf8(reinterpret_cast<const char *>(p + 2), *reinterpret_cast<const unsigned short *>(p));
        // A CHAR(1) in UTF-8 fills four bytes, padded with spaces, so FLAG arrives as 'T' and
        // three spaces and is cut to "T".
        QString s = QString::fromUtf8(reinterpret_cast<const char *>(p), 4);
        s.truncate(1);
        return s;
    };
    for (auto _ : state) {
        qint64 sum = 0;
        double total = 0;
        qsizetype chars = 0;
        Firebird::IResultSet *cursor = statement->openCursor(&status, tra, nullptr, nullptr, meta, 0);
        while (cursor->fetchNext(&status, buffer) == Firebird::IStatus::RESULT_OK) {
            sum += *reinterpret_cast<qint32 *>(buffer + offsets[0]) + *reinterpret_cast<short *>(buffer + offsets[5])
                + *reinterpret_cast<qint64 *>(buffer + offsets[9]);
            // NUMERIC(15,4) arrives as an integer scaled by 10,000, so a price of 1.0 is read as
            // 10000.
            total += static_cast<double>(*reinterpret_cast<qint64 *>(buffer + offsets[3])) / 10000.0
                + *reinterpret_cast<double *>(buffer + offsets[4]);
            chars += text(1).size() + text(2).size() + text(6).size() + text(8).size();
            // Firebird counts days from 17 November 1858, which is Julian day 2400001, and time in
            // ten-thousandths of a second: noon is 432,000,000, divided by 10 to give 43,200,000
            // ms.
            const auto *ts = reinterpret_cast<ISC_TIMESTAMP *>(buffer + offsets[7]);
            benchmark::DoNotOptimize(QDateTime(QDate::fromJulianDay(2400001 + ts->timestamp_date),
                                               QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts->timestamp_time / 10))));
        }
        cursor->close(&status);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
    }
    // The status goes last, since freeing the statement still reports through it.
    meta->release();
    statement->free(&status);
    status.dispose();
    db.transaction.commit();
    state.SetItemsProcessed(state.iterations() * kRows);
    ShowSize(state, "rows", kRows);
}

BENCHMARK(BM_FetchBareInterface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchThroughLayer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

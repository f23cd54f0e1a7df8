// The day's X and Z report of a station without a fiscal device, against the bare
// client layer reading the same day's receipts, in a database that holds 100,000
// receipts of the station (HESTOVA_BENCH_DOCUMENTS), all but the day's 1,000
// counted by the Z reports of the days before:
// - the X report: the running totals of the receipts no Z report counted;
// - the Z report: the same read, then the report stored with the receipts it
//   counted (rolled back untimed after each run, so that every run counts the day);
// both against a plain read of the day's receipts by their date (their VAT
// columns, every row fetched); target: at most 3x, and flat as the database grows;
// - the Z report also against that read with the bare writes of what it keeps (its
//   row, one row a receipt counted, so that no receipt is counted twice).
// The "ratio" counter of each benchmark gives the figure.
#include "benchdatabase.h"
#include "benchsize.h"

#include <pos/services/RetailStationZ.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

constexpr int kStation = 7;
constexpr int kDayReceipts = 1000;
const int kReceipts = std::max(BenchSize(BenchDocuments, 100000), kDayReceipts);
const QDate kDay(2026, 5, 11);

void Run(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction);
    query.setParamCheck(false);
    query.setSql(sql);
    query.execute();
}

// Receipts first..last of the station, 400 a day on the days before the day (or on
// the day itself), printed after they were stored as a till without a fiscal device
// prints them; one in ten of another station beside them.
QString ReceiptsSql(int first, int last, bool onTheDay)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE P INTEGER; DECLARE D DATE; BEGIN "
               "WHILE (I <= %2) DO BEGIN "
               "P = IIF(MOD(I, 10) = 0, %3 + 1, %3); "
               "D = %4; "
               "INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
               "RC_VATFLAG, RC_PRINTED, PA_ID, RC_OPERATOR, RC_VALUE, RC_NO, RC_TOTNV1, RC_TOTFV1, RC_TOTNV2, "
               "RC_TOTFV2) VALUES (:I, :P, :P, :D, '10:00', 46, 901, 50, 0, 1, 'F', 0, 5, 12.4, :I, 8.06, 1.94, "
               "2.12, 0.28); "
               "UPDATE RECEIPT SET RC_PRINTED = 'T' WHERE RC_ID = :I AND RC_POS = :P; "
               "I = I + 1; END END")
        .arg(first)
        .arg(last)
        .arg(kStation)
        .arg(onTheDay ? QStringLiteral("'%1'").arg(kDay.toString(Qt::ISODate))
                      : QStringLiteral("DATEADD(-1 - (%1 - I) / 400 DAY TO DATE '%2')")
                            .arg(last)
                            .arg(kDay.toString(Qt::ISODate)));
}

// The receipts, the days before counted by a Z report, and the day's receipts.
struct StationDatabase : BenchDatabase
{
    StationDatabase()
        : BenchDatabase(QStringLiteral("STATIONZ.FDB"))
    {
        transaction.start();
        Run(transaction, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) "
                                        "VALUES (901, 'ΑΛΠ', 'Αποδείξεις', 46)"));
        const int before = kReceipts - kDayReceipts;
        for (int first = 1; first <= before; first += 100000) {
            Run(transaction, ReceiptsSql(first, std::min(before, first + 99999), false));
            transaction.commitRetaining();
        }
        transaction.commit();
        // The days before, counted as the station's Z reports count them.
        fb::Transaction z(&connection);
        z.start();
        TStationZTotals totals = ReadStationZTotals(z, kStation, QDateTime(kDay.addDays(-1), QTime(23, 0)));
        StoreStationZReport(z, totals);
        z.commit();
        transaction.start();
        Run(transaction, ReceiptsSql(before + 1, kReceipts, true));
        transaction.commit();
    }
};

StationDatabase &database()
{
    static StationDatabase instance;
    return instance;
}

// The bare client layer: the day's receipts of the station by their date, every
// VAT column of every row read. Its plan names the date's index alone: the engine
// would also take the station's receipts of every day from the index on the station
// and the version, and the bare read would grow with the database.
double PlainDayRead(fb::Transaction &transaction)
{
    fb::Query query(&transaction,
        QStringLiteral("SELECT R.RC_DATE, R.RC_TIME, R.RC_TOTNV1, R.RC_TOTFV1, R.RC_TOTNV2, R.RC_TOTFV2, "
                       "R.RC_TOTNV3, R.RC_TOTFV3, R.RC_TOTNV4, R.RC_TOTFV4, R.RC_TOTNV5, R.RC_TOTFV5, R.RC_TOTNV6, "
                       "R.RC_TOTFV6, R.RC_TOTNV7, R.RC_TOTFV7, R.RC_TOTNV8, R.RC_TOTFV8 FROM RECEIPT R "
                       "WHERE R.RC_DATE = :D AND R.CA_POS = :POS PLAN (R INDEX (RECEIPT_INDX_DATE))"));
    query.setParam(QStringLiteral("D"), kDay);
    query.setParam(QStringLiteral("POS"), kStation);
    query.execute();
    double sum = 0.0;
    while (query.next())
        for (int i = 2; i < query.columnCount(); ++i)
            sum += query.isNull(i) ? 0.0 : query.asDouble(i);
    return sum;
}

// The bare client layer doing what a Z report writes: its row, and one row a receipt
// of the day (in one statement), then the day's plain read.
double PlainDayWrite(fb::Transaction &transaction)
{
    fb::Query report(&transaction,
        QStringLiteral("INSERT INTO ZREPORT (ZR_ID, ZR_POS, ZR_NO, ZR_DATE, ZR_TIME) VALUES (-1, :POS, -1, :D, '22:00')"));
    report.setParam(QStringLiteral("POS"), kStation);
    report.setParam(QStringLiteral("D"), kDay);
    report.execute();
    fb::Query rows(&transaction,
        QStringLiteral("INSERT INTO ZREPORTRECEIPT (RC_ID, RC_POS, ZR_ID) SELECT R.RC_ID, R.RC_POS, -1 FROM RECEIPT R "
                       "WHERE R.RC_DATE = :D AND R.CA_POS = :POS PLAN (R INDEX (RECEIPT_INDX_DATE))"));
    rows.setParam(QStringLiteral("POS"), kStation);
    rows.setParam(QStringLiteral("D"), kDay);
    rows.execute();
    return PlainDayRead(transaction);
}

// The report against the plain read of the day (or, with writes, against the plain
// read and the rows the report writes).
void StationReport(benchmark::State &state, bool zReport, bool writes = false)
{
    StationDatabase &db = database();
    const QDateTime now(kDay, QTime(22, 0));
    fb::Transaction own(&db.connection);
    fb::Transaction bare(&db.connection);
    int counted = 0;
    const auto rollBack = [&] {
        for (fb::Transaction *transaction : {&own, &bare})
            if (transaction->isActive())
                transaction->rollback();
    };
    RunRatio(
        state,
        [&] {
            own.start();
            // As the sales window takes them.
            TStationZTotals totals = zReport ? ReadStationZStart(own, kStation, now)
                                             : ReadStationZTotals(own, kStation, now);
            if (zReport)
                StoreStationZReport(own, totals);
            counted = totals.Receipts;
            return totals.Total();
        },
        [&] {
            bare.start();
            return writes ? PlainDayWrite(bare) : PlainDayRead(bare);
        },
        rollBack, rollBack);
    rollBack();
    if (counted != kDayReceipts * 9 / 10)
        state.SkipWithError("the report did not count the day's receipts of the station");
    ShowSize(state, "receipts", kReceipts);
}

void BM_StationXReport(benchmark::State &state)
{
    StationReport(state, false);
}
BENCHMARK(BM_StationXReport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void BM_StationZReport(benchmark::State &state)
{
    StationReport(state, true);
}
BENCHMARK(BM_StationZReport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

// The Z report against the bare read and the bare writes of the same rows.
void BM_StationZReportAgainstItsWrites(benchmark::State &state)
{
    StationReport(state, true, true);
}
BENCHMARK(BM_StationZReportAgainstItsWrites)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

} // namespace

// The general-ledger export of type 1 over a range of 10,000 documents
// (HESTOVA_BENCH_DOCUMENTS): building the article lines and writing the KEF file,
// against fetching the rows of the same three queries and doing nothing with them.
#include "benchdatabase.h"
#include "benchsize.h"

#include <connectors/gl/GlArticleQueries.h>
#include <connectors/gl/GlExportFiles.h>

#include <core/db/fbquery.h>

namespace {

const int kDocuments = BenchSize(BenchDocuments, 10000);
// The range is 31 + 28 + 31 = 90 days, both ends included. It must match the start date and the
// MOD(I, 90) in GlDatabase, or some documents fall outside the export.
const QDate kFirstDay(2026, 1, 1);
const QDate kLastDay(2026, 3, 31);

// Documents of one retail series spread over the range, each with two lines at
// the series' rate and a cash payment.
struct GlDatabase : BenchDatabase
{
    // Fills the private copy once, parents before the rows that name them: VAT rate, customer,
    // series and payment mode all take id 901, and the documents refer to them by it.
    GlDatabase() : BenchDatabase(QStringLiteral("GLBENCH.FDB"))
    {
        exec("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (901, 'Q', 24, 17)");
        exec("INSERT INTO VATGLREF (VAT_ID, VG_SALE, VG_VATSALE, VG_SALE2, VG_VATSALE2) "
             "VALUES (901, '70.00.24', '54.00.24', '70.02.17', '54.02.17')");
        exec("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME, ACC_GLCODE, ACC_VATFLAG, ACC_AFM) "
             "VALUES (901, 'C901', 1, 'ΠΕΛΑΤΗΣ', '30-00-0901', 1, '123456789')");
        exec("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_GLTRCODE, DS_GLTRPRT1, DS_GLVATPRT1, DS_GLMASK) "
             "VALUES (901, 'ΤΔΑ', 0, 7, '[C]', '[D]', '')");
        exec("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, PK_ID, PM_GLCODE, PM_GLTRCODE, PM_GLACC, REC_VERSION) "
             "VALUES (901, 901, 'ΜΕΤΡΗΤΑ', 1, '38.00', '5', '38.00', 1)");
        exec(QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN WHILE (I <= %1) DO BEGIN"
                 " D = DATE '2026-01-01' + MOD(I, 90);"
                 " INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE,"
                 " RC_VALUE, RC_TOTNV1, RC_VATFLAG, PA_ID, REC_VERSION) VALUES (:I, 1, :D, '10:00', 0, 901,"
                 " LPAD(:I, 6, '0'), 901, 0, 24.8, 20, 1, 1, 1);"
                 " INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_VALUE, IS_NETVALUE, VAT_CODE, VAT_DATA, IS_DATE,"
                 " IS_TIME, ACC_ID, REC_VERSION) VALUES (2 * :I, :I, 1, 12.4, 10, 'Q', 24, :D, '10:00', 901, 1);"
                 " INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_VALUE, IS_NETVALUE, VAT_CODE, VAT_DATA, IS_DATE,"
                 " IS_TIME, ACC_ID, REC_VERSION) VALUES (2 * :I + 1, :I, 1, 12.4, 10, 'Q', 24, :D, '10:00', 901, 1);"
                 " INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID,"
                 " REC_VERSION) VALUES (:I, :I, 1, 1, 901, 24.8, :D, '10:00', 901, 1);"
                 " I = I + 1; END END")
                 .arg(kDocuments));
    }
    // The literals hold Greek text, so they are decoded as UTF-8 before the other overload runs
    // them.
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }
    void exec(const QString &sql)
    {
        fb::Query query(&transaction);
        query.setParamCheck(false);
        query.setSql(sql);
        query.execute();
        // Makes each statement's rows permanent but keeps the transaction open for the next one.
        transaction.commitRetaining();
    }
};

// Built on the first call and kept until the process ends. The benchmark calls it before RunRatio,
// so the filling is not timed.
GlDatabase &database()
{
    static GlDatabase instance;
    return instance;
}

// Reads every column of every row and counts the values that are not null, so the bare path pays
// for the whole fetch. The date filter and its two parameters limit it to the days the export
// covers.
qsizetype FetchRaw(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction, ApplyGlDateFilter(sql));
    query.setParam(QStringLiteral("GLDATE1"), kFirstDay);
    query.setParam(QStringLiteral("GLDATE2"), kLastDay);
    query.execute();
    qsizetype values = 0;
    while (query.next())
        for (int i = 0; i < query.columnCount(); ++i)
            values += query.value(i).isNull() ? 0 : 1;
    return values;
}

void BM_GlExportType1(benchmark::State &state)
{
    GlDatabase &db = database();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kef.dat"));
    TGlExportRun run;
    run.FileType = TGlFileType::Kef;
    run.From = kFirstDay;
    run.To = kLastDay;
    // No prepare, between or alternate is passed, so on each iteration the bare fetch runs first
    // and the export second.
    RunRatio(
        state,
        [&] {
            const TGlArticleBuilder builder = BuildGlArticles(db.transaction, run);
            WriteExportFiles(run.FileType, builder.Lines(), builder.Customers(), file, QString());
            // The line count is returned only to give RunRatio a result the compiler must keep.
            return builder.Lines().size();
        },
        [&] {
            return FetchRaw(db.transaction, GlSalesQueryText()) + FetchRaw(db.transaction, GlPaymentQueryText()) +
                   FetchRaw(db.transaction, GlCustomerQueryText());
        });
    // Three iterations over 10,000 documents count as 30,000 items.
    state.SetItemsProcessed(state.iterations() * kDocuments);
    ShowSize(state, "documents", kDocuments);
}

} // namespace

// Manual time is required: RunRatio sets the iteration time to the export's share alone, whereas
// the loop's own clock would add the bare fetch to it.
BENCHMARK(BM_GlExportType1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

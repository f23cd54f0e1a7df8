// The report windows over a database of 1,000,000 sale lines (HESTOVA_BENCH_SALE_LINES;
// sales documents of 10 lines over 50 days and 10 cash desks, 1,000 items,
// HESTOVA_BENCH_ITEMS):
// - the item sales statistics with its default layout, timed from OK to the data
//   set handed to the print dialog (conditions, rewrite, open, fetch of every row
//   and the column table applied), against the same generated SELECT fetched
//   raw through fb::Query; target: at most 1.5x;
// - the hour buckets of the sales by hour, against their source SELECT fetched
//   raw; target: at most 1.5x.
// The "ratio" counter of each benchmark gives the figure.
#include "benchdatabase.h"
#include "benchsize.h"

#include <reports/forms/PrintBaseForm.h>
#include <reports/forms/PrintForm.h>
#include <reports/forms/SimplePrinterDialog.h>
#include <reports/engine/PrinterDialog.h>
#include <reports/windows/ReportWindowsRegistration.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QDate>

#include <memory>

namespace {

constexpr int kLinesPerDocument = 10;
// The division drops any remainder, so only whole documents are made: 1,000,000 lines give 100,000
// documents, while 1,005 would give 100 documents and 1,000 lines.
const int kDocuments = BenchSize(BenchSaleLines, 1000000) / kLinesPerDocument;
const int kItems = BenchSize(BenchItems, 1000);
constexpr int kDays = 50;

// Shows the line count the fill really makes, after rounding down to whole documents, not the size
// asked for.
void ShowSalesSize(benchmark::State &state)
{
    ShowSize(state, "sale_lines", kDocuments * kLinesPerDocument);
    ShowSize(state, "items", kItems);
}

// QApplication keeps references to argc and argv for its whole life, so they are static like the
// application itself. The platform variable must be set before the constructor, which reads it to
// choose the plugin.
QApplication &application()
{
    static int argc = 1;
    static char name[] = "reports_windows_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The database of the run, made once, with DataMod connected to it.
struct SalesDatabase : BenchDatabase
{
    // Fills the file through the base's own connection, then hands it over to DataMod, through
    // which the report windows read it.
    SalesDatabase()
        : BenchDatabase(QStringLiteral("SALES.FDB"))
    {
        fb::Query fill(&transaction);
        // The blocks below use :I, :D and :L as variables of their own, which must not be taken
        // for statement parameters.
        fill.setParamCheck(false);
        fill.setSql(QStringLiteral("UPDATE OR INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, REC_VERSION) "
                                   "VALUES (1, 'ΑΛΠ', 'Αποδείξεις', 0, 0) MATCHING (DS_ID)"));
        fill.execute();
        // Item, price and barcode all come from the same number I, so a sale line can name its
        // price and barcode without a lookup: item 42 has IP_ID 42 and barcode 520000000042.
        fill.setSql(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10) DO BEGIN"
            " INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (:I, :I, 'Ταμείο ' || :I, :I); I = I + 1; END"
            " I = 1; WHILE (I <= %1) DO BEGIN"
            " INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES (:I,"
            " 'IT' || LPAD(:I, 7, '0'), 'Είδος ' || :I, 'Είδος ' || :I, 1, CURRENT_DATE);"
            " INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IT_DESC2, IP_PRICE, IP_DATEVALID1, VAT_CODE)"
            " VALUES (:I, :I, '52' || LPAD(:I, 10, '0'), 'Είδος ' || :I, 'Είδος ' || :I, 2.5, '2020-01-01', '1');"
            " I = I + 1; END END")
                        .arg(kItems));
        fill.execute();
        fill.setSql(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE D INTEGER = 1; DECLARE L INTEGER; BEGIN WHILE (D <= %1) DO BEGIN"
            " INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_VATFLAG,"
            " RC_PRINTED, PA_ID, RC_NO, RC_VALUE, RC_TOTNV1, RC_TOTFV1, CA_POS) VALUES (:D, 1,"
            " DATEADD(MOD(:D, %2) DAY TO DATE '2024-03-01'), DATEADD(MOD(:D, 50000) SECOND TO TIME '08:00:00'),"
            " 0, 1, 501, 0, 1, 'F', 1, :D, 25, 20, 5, MOD(:D, 10) + 1);"
            " L = 1; WHILE (L <= %3) DO BEGIN"
            " INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, IS_PRICE, IS_VALUE,"
            " IS_NETVALUE, IS_DISC, IS_DATE, IS_TIME, ACC_ID, REC_VERSION) VALUES ((:D - 1) * %3 + :L, :D, 1, 0,"
            " MOD(:D * 7 + :L * 13, %4) + 1, '52' || LPAD(MOD(:D * 7 + :L * 13, %4) + 1, 10, '0'), 1, 2.5, 2.5,"
            " 2, 0, CURRENT_DATE, CURRENT_TIME, 501, 0); L = L + 1; END D = D + 1; END END")
                        .arg(kDocuments)
                        .arg(kDays)
                        .arg(kLinesPerDocument)
                        .arg(kItems));
        fill.execute();
        // DataMod reads over another connection, which sees only committed rows.
        transaction.commit();
        connection.close();
        CreateDataMod();
        DataMod->SetDatabaseName(dir.filePath(QStringLiteral("SALES.FDB")));
        DataMod->SetConnected(true);
        RegisterReportWindows(registry);
    }

    TFormRegistry registry;
};

// The application comes first because the windows are widgets; being built earlier, it is also
// destroyed after the database. Both benchmarks share the one instance, filled at the first call.
SalesDatabase &database()
{
    application();
    static SalesDatabase instance;
    return instance;
}

// Every row of a statement, every column read.
qsizetype FetchRaw(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction, sql);
    query.setParamCheck(false);
    qsizetype chars = 0;
    query.execute();
    const int columns = query.columnCount();
    while (query.next())
        for (int i = 0; i < columns; ++i)
            chars += query.value(i).toString().size();
    // The sum of the text lengths depends on every value, so none can go unread.
    return chars;
}

// A report window of the registry over the whole period.
template<typename Form>
std::unique_ptr<Form> OpenWindow(const QString &className)
{
    std::unique_ptr<Form> form(qobject_cast<Form *>(database().registry.Create(className)));
    // The unique_ptr owns the form; if closing also deleted it, it would be freed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    form->ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).SetValue(QDate(2024, 3, 1));
    // With 50 days this is 20 April, one day past the last receipt, so the whole period is inside.
    form->ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).SetValue(QDate(2024, 3, 1).addDays(kDays));
    return form;
}

void BM_SalesItemRunRatio(benchmark::State &state)
{
    database();
    auto form = OpenWindow<T_PrintForm>(QStringLiteral("TSalesItem"));
    int rows = 0;
    // Takes the place of showing a dialog: when the print dialog's turn comes its data set is
    // ready, so the rows are fetched and counted here. Answering mrCancel ends the run without
    // printing.
    form->ExecDialog = [&](QDialog &dialog) {
        if (&dialog == form->PrinterDialog) {
            TDataSet *data = form->PrinterDialog->DataSet();
            data->FetchAll();
            rows = data->RecordCount();
        }
        return int(mrCancel);
    };
    // A first run before the measured ones, needed because the SELECT for the raw side is read
    // from the data set afterwards.
    form->BtnOKClick();
    const QString generated = form->RepFDS->SelectSQL();
    fb::Transaction raw(&DataMod->IBase);
    raw.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    RunRatio(state, [&] { form->BtnOKClick(); return rows; }, [&] { return FetchRaw(raw, generated); });
    state.counters["rows"] = rows;
    // FetchRaw never commits, so its transaction may still be open after the last raw fetch.
    if (raw.isActive())
        raw.commit();
    ShowSalesSize(state);
}

void BM_SalesHourBucketsRatio(benchmark::State &state)
{
    database();
    auto form = OpenWindow<T_PrintBaseForm>(QStringLiteral("TReportSalesHour2"));
    int rows = 0;
    form->ExecDialog = [&](QDialog &dialog) {
        if (&dialog == form->PrinterDialog)
            rows = form->PrinterDialog->DataSet()->RecordCount();
        return int(mrCancel);
    };
    form->BtnOKClick();
    // The raw side reads the sale rows behind the buckets, not the few hour rows handed to the
    // dialog, so the ratio shows what the grouping adds.
    const QString source = form->ReportFDS->SelectSQL();
    fb::Transaction raw(&DataMod->IBase);
    raw.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    RunRatio(state, [&] { form->BtnOKClick(); return rows; }, [&] { return FetchRaw(raw, source); });
    state.counters["hours"] = rows;
    if (raw.isActive())
        raw.commit();
    ShowSalesSize(state);
}

} // namespace

// Manual time reports the time set for each iteration instead of the loop's own, and the fixed
// count keeps the library from choosing how often to repeat such long runs.
BENCHMARK(BM_SalesItemRunRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SalesHourBucketsRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

BENCHMARK_MAIN();

// The on-line cash-register host, each against the bare client layer doing the
// same work in the same run:
// - 1,000 item look-ups of codes found at the first pass over 100,000 price
//   rows (HESTOVA_BENCH_ITEMS) against the bare parameterised ITEMPRICE/GETPRICE select of the same
//   codes; target: at most 2x;
// - closing a receipt of 20 lines (HESTOVA_BENCH_DOCUMENT_LINES; 50 times) against the same rows written by
//   plain prepared INSERTs in one transaction; target: at most 1.5x.
// The "ratio" counter of each benchmark gives the figure.
#include "benchdatabase.h"
#include "benchsize.h"

#include <devices/cashregisters/CashRegisterDM.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/ui/MessageAnswerer.h>

#include <QApplication>
#include <QDateTime>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Measures TCashRegisterDM against prepared statements that do the same work on the same
// connection. Each benchmark builds its own HostDatabase, which fills a copy of the template and
// connects the global DataMod to it. It then gives RunRatio two lambdas, the host's side first and
// the bare side second. The bare side runs in a transaction of its own, so the set-up rows have to
// be committed before it starts. Code() picks the items for both sides.
const int kItems = BenchSize(BenchItems, 100000);
constexpr int kLookups = 1000;
constexpr int kReceipts = 50;
const int kLines = BenchSize(BenchDocumentLines, 20);

QApplication &application()
{
    // QApplication keeps references to argc and argv, so they are static and live as long as the
    // application object.
    static int argc = 1;
    static char name[] = "devices_registers_bench";
    static char *argv[] = {name, nullptr};
    // Qt reads the platform when the application is constructed, so this has to be set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void run(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction);
    query.setParamCheck(false);
    query.setSql(sql);
    query.execute();
}

// A copy of the template with the items B1..Bn, a retail customer and one
// register of this site, and DataMod connected to it.
struct HostDatabase
{
    // Members are destroyed after the destructor's body, so DestroyDataMod() runs before the
    // directory and the database in it are removed.
    QTemporaryDir dir;
    QString path;

    HostDatabase()
    {
        application();
        path = dir.filePath(QStringLiteral("host.fdb"));
        QFile::copy(QStringLiteral(HESTOVA_TEMPLATE_DB), path);
        // The copy takes over the template's permissions, so write access is set in case the
        // template is read-only.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        CreateDataMod();
        DataMod->SetDatabaseName(path);
        DataMod->SetConnected(true);
        fb::Transaction &t = DataMod->IBTransaction;
        if (!t.isActive())
            t.start();
        run(t, QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 13, 13)"));
        run(t, QStringLiteral("INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID, DP_CODE) VALUES (1, 1, 'Τ1', 1, 'D1')"));
        run(t, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (50, 2, '0001', 'Λ')"));
        // Row 3, for example, becomes item 3 with code 'I3' and a price row 3 with barcode 'B3' at
        // 2.5, dated from yesterday. The benchmarks look items up by that barcode and sell them at
        // that price.
        run(t, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                              "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_ACTIVE) "
                              "VALUES (:I, 'I' || :I, 'Είδος ' || :I, 'Είδος ' || :I, 1, CURRENT_DATE, 'A'); "
                              "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2, "
                              "VAT_CODE, DP_NO, IP_DATEVALID1) VALUES (:I, :I, 'B' || :I, 2.5, 'Είδος ' || :I, "
                              "'Είδος ' || :I, '1', 1, CURRENT_DATE - 1); I = I + 1; END END")
                   .arg(kItems));
        run(t, QStringLiteral("UPDATE OR INSERT INTO POSSETUP (PS_ID, PS_DESC, PS_TYPE) VALUES (1, 'Ο', 0) MATCHING (PS_ID)"));
        run(t, QStringLiteral("INSERT INTO CR (CR_ID, CRT_ID, CR_DESC, CR_ENABLE, CR_PCNAME, PS_ID) "
                              "VALUES (1, 14, 'Τ', 'T', 'PC', 1)"));
        // Makes the rows visible to other transactions while keeping this one active for the
        // settings that follow.
        t.commitRetaining();
        // This is the ACC_ID of the customer inserted above, and the bare inserts write the same
        // 50.
        SetAppInfoInt(QStringLiteral("CR_CUSTOMER"), 50);
        SetAppInfoInt(QStringLiteral("SERIALID"), 1000);
        t.commitRetaining();
    }
    ~HostDatabase() { DestroyDataMod(); }
};

// Spreads the look-ups over the table: with 100,000 items, n = 0, 1 and 2 give B1, B98 and B195,
// and a thousand look-ups never repeat a code. With fewer items codes can come round again, but
// the result stays within B1 to B followed by kItems, so the row exists. The cast keeps the
// product from overflowing an int.
QString Code(int n)
{
    return QStringLiteral("B%1").arg(1 + (static_cast<qint64>(n) * 97) % kItems);
}

void BM_OnlineItemLookup(benchmark::State &state)
{
    // Declared first so that it is destroyed last: the host, the bare transaction and the query
    // all use the DataMod it owns.
    HostDatabase db;
    const MessageAnswerer answerer([](const MessageRequest &) { return int(mrOk); });
    TCashRegisterDM host;
    host.DeviceNumber = 0;
    host.RowId = 1;
    fb::Transaction bareTransaction(&DataMod->IBase);
    bareTransaction.start();
    // GETPRICE names the price row that applies to the barcode, and the outer select keeps only
    // that row.
    fb::Query bare(&bareTransaction,
                   QStringLiteral("SELECT IP.IP_ID, IP.IP_PRICE, IP.IT_BARCODE, IP.IT_DESC2 FROM ITEMPRICE IP "
                                  "WHERE IP.IT_BARCODE = :CODE AND IP.IP_ID = (SELECT IP_ID FROM "
                                  "GETPRICE(IP.IT_BARCODE,0,0))"));
    // Prepared ahead of the loop, so the bare side's times cover binding, executing and fetching
    // only.
    bare.prepare();
    const auto looked = [&] {
        int found = 0;
        for (int n = 0; n < kLookups; ++n) {
            host.LookupItem(Code(n));
            found += host.ItemAnswer().Found;
        }
        return found;
    };
    const auto raw = [&] {
        int found = 0;
        for (int n = 0; n < kLookups; ++n) {
            bare.setParam(QStringLiteral("CODE"), Code(n));
            bare.execute();
            if (bare.next()) {
                benchmark::DoNotOptimize(bare.asDouble(1));
                benchmark::DoNotOptimize(bare.asString(3));
                ++found;
            }
            // Ends the cursor before the next code is bound, since at most one row was read from
            // it.
            bare.close();
        }
        return found;
    };
    RunRatio(state, looked, raw);
    bareTransaction.commit();
    ShowSize(state, "items", kItems);
}
BENCHMARK(BM_OnlineItemLookup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_OnlineReceiptClose(benchmark::State &state)
{
    HostDatabase db;
    const MessageAnswerer answerer([](const MessageRequest &) { return int(mrOk); });
    TCashRegisterDM host;
    host.DeviceNumber = 0;
    host.RowId = 1;
    // The lines are looked up before the timing: both sides write the same rows.
    std::vector<TOnlineItemRec> answers;
    for (int line = 0; line < kLines; ++line) {
        host.LookupItem(Code(line));
        // The vector holds its own copy, so later look-ups leave it unchanged. The bare side takes
        // its barcodes and price ids from here.
        answers.push_back(host.ItemAnswer());
    }
    fb::Transaction bareTransaction(&DataMod->IBase);
    bareTransaction.start();
    fb::Query header(&bareTransaction,
                     QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_NO, RC_KIND, "
                                    "RC_VALUE, RC_PRINTED, RC_STATE, RC_VATFLAG, ACC_ID, DS_ID, PA_ID, RC_TOTNV1, "
                                    "RC_TOTFV1) VALUES (:ID, 2001, 2001, :D, :T, :NO, 0, :V, 'T', 0, 1, 50, 0, 0, "
                                    ":NV, :FV)"));
    fb::Query lines(&bareTransaction,
                    QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_QUANT, IS_VALUE, IT_BARCODE, "
                                   "IS_KIND, IP_ID, VAT_CODE, VAT_DATA, IS_PRICE, IS_DISCP, IS_DISC, IS_NETVALUE, "
                                   "IS_DATE, IS_TIME, ACC_ID) VALUES (GEN_ID(ITEMSALE_SEQ, 1), :ID, 2001, 1, 2.5, "
                                   ":B, 0, :IP, '1', 13, 2.5, 0, 0, 2.21, :D, :T, 50)"));
    fb::Query payment(&bareTransaction,
                      QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_CURRVALUE, "
                                     "PT_DATE, PT_TIME, ACC_ID) VALUES (GEN_ID(PAYMENT_SEQ, 1), :ID, 2001, 41, :V, "
                                     ":V, :D, :T, 50)"));
    // The first call inserts the row for CR_NO 9 and later calls update it, so the table gains a
    // single row however many receipts are written.
    fb::Query numbering(&bareTransaction,
                        QStringLiteral("UPDATE OR INSERT INTO CRSEQUENCE (CR_NO, CR_SEQ) VALUES (9, :ID) "
                                       "MATCHING (CR_NO)"));
    int bareId = 100000;
    int receipt = 0;
    // Each iteration rings a receipt untimed and times its closing against the
    // same rows written bare.
    const auto ring = [&] {
        // AddSaleLine is given no code, so the look-up for a line has to come right before it.
        for (int line = 0; line < kLines; ++line) {
            host.LookupItem(answers[size_t(line)].Code);
            host.AddSaleLine(0, 1.0, 0.0, 2.5);
        }
    };
    const auto hosted = [&] {
        // Closes the receipt that ring has just filled. The total must match its lines: 20 lines
        // at 2.5 make 50.
        host.CloseReceipt(QString::number(++receipt), QDateTime::currentDateTime(), kLines * 2.5, 0.0);
        return receipt;
    };
    const auto raw = [&] {
        // Read once, so that all rows of the receipt carry the same date and time.
        const QDateTime now = QDateTime::currentDateTime();
        ++bareId;
        numbering.setParam(QStringLiteral("ID"), bareId);
        numbering.execute();
        for (int line = 0; line < kLines; ++line) {
            lines.setParam(QStringLiteral("ID"), bareId);
            lines.setParam(QStringLiteral("B"), answers[size_t(line)].Code);
            lines.setParam(QStringLiteral("IP"), answers[size_t(line)].PriceId);
            lines.setParam(QStringLiteral("D"), now.date());
            lines.setParam(QStringLiteral("T"), now.time());
            lines.execute();
        }
        payment.setParam(QStringLiteral("ID"), bareId);
        payment.setParam(QStringLiteral("V"), kLines * 2.5);
        payment.setParam(QStringLiteral("D"), now.date());
        payment.setParam(QStringLiteral("T"), now.time());
        payment.execute();
        header.setParam(QStringLiteral("ID"), bareId);
        header.setParam(QStringLiteral("D"), now.date());
        header.setParam(QStringLiteral("T"), now.time());
        header.setParam(QStringLiteral("NO"), QString::number(bareId));
        header.setParam(QStringLiteral("V"), kLines * 2.5);
        // The two shares add up to the price, 2.2125 + 0.2875 = 2.5, so 20 lines give 44.25 and
        // 5.75, together the 50 written as the receipt's value.
        header.setParam(QStringLiteral("NV"), kLines * 2.2125);
        header.setParam(QStringLiteral("FV"), kLines * 0.2875);
        header.execute();
        // The commit belongs to the measured work. Retaining keeps the transaction open, so the
        // next receipt can use the same prepared statements.
        bareTransaction.commitRetaining();
        return bareId;
    };
    RunRatio(state, hosted, raw, ring);
    bareTransaction.commit();
    ShowSize(state, "items", kItems);
    ShowSize(state, "document_lines", kLines);
}
// Manual time means that only what RunRatio reports is counted, which leaves the ringing of the
// lines out.
BENCHMARK(BM_OnlineReceiptClose)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kReceipts);

} // namespace

BENCHMARK_MAIN();

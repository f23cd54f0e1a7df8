// The sales window's database work, each against the bare client layer doing the
// same work in the same run:
// - one sale line end to end: the code typed into the engine, looked up by
//   FindRetailItem (the price line through GETPRICE, its VAT rate, the item's
//   components), checked, sent to the test device through the base request layer
//   and committed, against the bare look-up statement prepared once plus the
//   driver's sale-line call, over a catalogue of 2,000 items (HESTOVA_BENCH_ITEMS)
//   whose codes the lines take in turn, spread over it; target: at most 2x;
// - saving a 20-line receipt with one payment (series read, header, lines, payment,
//   one commit) by TRetailReceiptStore against plain prepared INSERTs of the same
//   rows, in the database of the same catalogue; target: at most 1.5x.
// The "ratio" counter of each benchmark gives the figure.
#include "benchdatabase.h"
#include <testsupport/retailaccess.h>
#include <testsupport/devices/possettings.h>
#include "benchsize.h"

#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/TRetailWindow.h>
#include <pos/engine/T_Retail.h>
#include <pos/window/TRetailItemLookup.h>
#include <pos/services/TRetailReceiptStore.h>

#include <devices/drivers/fiscal/testdevice/TTestPosDM.h>
#include <devices/fiscal/FiscRecords.h>

#include <core/db/fbquery.h>

#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void Run(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction, sql);
    query.execute();
}

const int kItems = BenchSize(BenchItems, 2000);

// The code of the n-th line: the catalogue's codes 100001.. in a spread order (7919
// is a prime), so that the lines reach every part of the catalogue.
QString LineCode(int n)
{
    return QString::number(100001 + (static_cast<qint64>(n) * 7919) % kItems);
}

// Items 1.. with the codes 100001.., each with one price line.
struct SalesDatabase : BenchDatabase
{
    SalesDatabase()
        : BenchDatabase(QStringLiteral("POSBENCH.FDB"))
    {
        Run(transaction, QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) "
                                        "VALUES (1, 'A', 24, 24, 1)"));
        Run(transaction, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
                                        "VALUES (50, 'ΑΛΠ', 0, 'T', 0, 1)"));
        fb::Query fill(&transaction);
        fill.setParamCheck(false);
        fill.setSql(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE C VARCHAR(12); BEGIN WHILE (I <= %1) DO BEGIN "
            "C = 100000 + :I; "
            "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
            "VALUES (:I, :C, 'Είδος', 'ΕΙΔΟΣ', 1, CURRENT_DATE); "
            "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IT_DESC2, VAT_CODE, DP_NO) "
            "VALUES (:I, :I, :C, 1.25, CURRENT_DATE, 'ΕΙΔΟΣ', 'A', 1); I = I + 1; END END")
                        .arg(kItems));
        fill.execute();
        transaction.commit();
    }
};

// The one database of the run: built once, before the first benchmark that needs it.
SalesDatabase &salesDatabase()
{
    static SalesDatabase instance;
    return instance;
}

const QString LookupSql = QStringLiteral(
    "SELECT I1.*,IT.* FROM ITEMPRICE I1 "
    "JOIN ITEM IT ON IT.IT_ID=I1.IT_ID AND ((IT.IT_ACTIVE<>'I') OR (IT.IT_ACTIVE IS NULL)) "
    "WHERE IT_BARCODE = :CODE AND IP_ID =(SELECT IP_ID FROM GETPRICE (I1.IT_BARCODE,0,:ACC_PRICEID))");

// The window of the sale-line benchmark: requests go to the base layer, keys
// nowhere, items through the item finder.
struct FinderHost final : TRetailHost
{
    FinderHost(TRetailRequestLayer &layer, TRetailItemFinder &finder)
        : layer(layer)
        , finder(finder)
    {
    }
    bool Answers(RetailHostCall call) const override
    {
        return call == RetailHostCall::Command || call == RetailHostCall::SendKeys;
    }
    qint32 Command(const QString &text, RetailRequest code, const TRetailRequestLine *line) override
    {
        return layer.RetailCommand(text, code, line);
    }
    bool SendKeys(const QString &) override { return true; }
    qint32 FindItem(const QString &code, qint32 mode, TItemRec &item) override
    {
        return finder.Find(code, mode, {}, item, {});
    }
    TRetailRequestLayer &layer;
    TRetailItemFinder &finder;
};

void BM_SaleLine(benchmark::State &state)
{
    SalesDatabase &db = salesDatabase();
    TTestPosDM driver;
    driver.SetVatRates({0, 24});
    TRetailWindow window;
    T_Retail engine;
    TRetailBaseRequests base(engine, &driver, window);
    engine.SetupSettings().VatTable[1] = {QChar(u'A'), 24};
    engine.Journal.SetPath(QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm/hestova-pos-window-bench.dat")
                             : QDir::temp().filePath(QStringLiteral("hestova-pos-window-bench.dat")));
    TRetailItemFinder finder(db.transaction);
    FinderHost host(base, finder);
    engine.SetHost(&host);
    engine.SetState(RetailState::Closed);
    engine.SetState(RetailState::Free);
    fb::Query bare(&db.transaction, LookupSql);
    bare.prepare();
    int n = 0;
    RunRatio(state,
             [&] {
                 engine.PlayMacro(LineCode(n) + QStringLiteral("[ENTER]"));
                 return engine.Receipt.Header().Total;
             },
             [&] {
                 bare.setParam(QStringLiteral("CODE"), LineCode(n));
                 bare.setParam(QStringLiteral("ACC_PRICEID"), 0);
                 bare.execute();
                 bare.next();
                 TFiscCmdRec command;
                 command.Description = bare.value(QStringLiteral("IT_DESC2")).toString();
                 command.Quantity = 1;
                 command.Price = bare.value(QStringLiteral("IP_PRICE")).toDouble();
                 command.Value = command.Price;
                 command.VatCode = bare.value(QStringLiteral("VAT_CODE")).toString();
                 command.Department = 1;
                 bare.close();
                 return driver.BuildAndSendLine(FiscalLineKind::Sale, command);
             },
             [&] { ++n; });
    engine.Journal.DeleteJournal();
    if (db.transaction.isActive())
        db.transaction.commit();
    ShowSize(state, "items", kItems);
}
BENCHMARK(BM_SaleLine)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SaveReceipt(benchmark::State &state)
{
    SalesDatabase &db = salesDatabase();
    T_Retail engine;
    // The receipt's header as the journal's read-back would put it.
    TStatusRec status = engine.Receipt.StatusRecord();
    TReceiptRec &receipt = status.Receipt;
    receipt.ReceiptDate = TRetailBaseRequests::ToDayNumber(QDateTime::currentDateTime());
    receipt.TransSeries = 50;
    receipt.Fiscal = 1;
    receipt.Total = 25.0;
    receipt.GrossByVat[0] = 25.0;
    receipt.NetByVat[0] = 20.16;
    engine.Receipt.RestoreStatus(status, TestReceiptKey());
    for (int i = 1; i <= 20; ++i) {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        line->rec.PriceId = i;
        line->rec.ItemId = i;
        line->rec.Code.setText(QString::number(100000 + i));
        line->rec.Quantity = 1;
        line->rec.Price = 1.25;
        line->rec.Amount = 1.25;
        line->rec.NetAmount = 1.01;
        line->rec.VatCode = 'A';
        line->rec.VatRate = 24;
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
    }
    TPayLineRec payment{};
    payment.Committed = 1;
    payment.Value = 25.0;
    payment.CurrencyAmount = 25.0;
    payment.PmId = 1;
    payment.PayKind = 41;
    engine.Receipt.AddPayment(payment, TestReceiptKey());
    TRetailReceiptStore store(db.transaction, engine);
    store.SiteNumber = 1;

    fb::Query header(&db.transaction, QStringLiteral(
        "INSERT INTO RECEIPT (RC_ID, RC_DATE, RC_TIME, RC_POS, CA_POS, RC_KIND, RC_OPERATOR, RC_CURRENCY, RC_VALUE, "
        "DS_ID, RC_BARCODE, RC_NO, RC_PRINTED, RC_STATE, ACC_ID, PA_ID, SD_ID, RC_VATFLAG, RC_DISC, RC_TOTNV1, "
        "RC_TOTFV1) VALUES (GEN_ID(RECEIPT_SEQ,1), CURRENT_DATE, CURRENT_TIME, 1, 1, 0, 0, 0, 25, 50, 'R', "
        ":NO, 'T', 0, 0, 0, 0, 1, 0, 20.16, 4.84) RETURNING RC_ID"));
    fb::Query line(&db.transaction, QStringLiteral(
        "INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IP_ID, IT_BARCODE, IS_KIND, IS_QUANT, IS_PRICE, IS_VALUE, "
        "IS_NETVALUE, IS_DISC, IS_DISCP, VAT_CODE, VAT_DATA, IS_QUANT2, IS_QUANT3, IS_DATE, IS_TIME, ACC_ID) "
        "VALUES (GEN_ID(ITEMSALE_SEQ,1), :RC_ID, 1, :IP_ID, :CODE, 0, 1, 1.25, 1.25, 1.01, 0, 0, 'A', 24, 0, 0, "
        "CURRENT_DATE, CURRENT_TIME, 0)"));
    fb::Query pay(&db.transaction, QStringLiteral(
        "INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PT_VALUE, PT_CURRVALUE, PM_ID, PK_ID, PT_DATE, PT_TIME, ACC_ID) "
        "VALUES (GEN_ID(PAYMENT_SEQ,1), :RC_ID, 1, 25, 25, 1, 41, CURRENT_DATE, CURRENT_TIME, 0)"));
    // Each save stores a number of its own: a series refuses a number it already
    // holds, and a refused save is not the path measured. The plain rows take
    // numbers from 500001 on, the store's from 1, counted on through the run's
    // repetitions (--benchmark_repetitions), which share the database.
    static int saved = 0;
    const int savedBefore = saved;
    RunRatio(state,
             [&] {
                 store.BeginReceiptSave();
                 const qint32 answer = store.SaveReceipt().Answer();
                 saved += answer == 1 ? 1 : 0;
                 return answer;
             },
             [&] {
                 header.setParam(QStringLiteral("NO"), QString::number(500001 + saved));
                 header.execute();
                 const qint64 id = header.next() ? header.asInt64(0) : 0;
                 header.close();
                 for (int i = 1; i <= 20; ++i) {
                     line.setParam(QStringLiteral("RC_ID"), id);
                     line.setParam(QStringLiteral("IP_ID"), i);
                     line.setParam(QStringLiteral("CODE"), QString::number(100000 + i));
                     line.execute();
                 }
                 pay.setParam(QStringLiteral("RC_ID"), id);
                 pay.execute();
                 db.transaction.commitRetaining();
                 return id;
             },
             [&] { engine.Receipt.SetReceiptNo(QStringLiteral("%1").arg(saved + 1, 6, 10, QChar(u'0')), TestReceiptKey()); });
    if (saved - savedBefore != static_cast<int>(state.iterations()))
        state.SkipWithError("the store refused a receipt: the ratio would time its refusal");
    if (db.transaction.isActive())
        db.transaction.commit();
    ShowSize(state, "items", kItems);
}
BENCHMARK(BM_SaveReceipt)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// The ZUV sales import: a 20,000-line "zuv_sales.txt" (HESTOVA_BENCH_SALE_LINES;
// 1,000 receipts of 20 lines over 500 items) against plain prepared INSERTs of the
// same receipt and line rows, each receipt committed on its own in both.
#include "benchdatabase.h"
#include "benchsize.h"

#include <partners/zuv/ZuvSalesImport.h>

#include <core/db/fbquery.h>
#include <core/text/codepages.h>

#include <QDate>

namespace {

constexpr int ZuvBenchItems = 500;
constexpr int ZuvBenchLinesPerReceipt = 20;
// Whole receipts only: 50 lines would give 2 receipts and 40 lines, and fewer than 20 none at all.
const int ZuvBenchReceipts = BenchSize(BenchSaleLines, 20000) / ZuvBenchLinesPerReceipt;

// Neither starts nor commits: the caller must have the transaction running and end it.
void ZuvBenchExec(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction, sql);
    query.execute();
}

// VAT codes, the retail customer, series 5 (imports) and 6 (plain rows), the items.
void ZuvBenchSetUp(fb::Transaction &transaction)
{
    transaction.start();
    // Each fragment carries the closing quote of the code, which the pattern opens: the first row
    // becomes VALUES (1, 'Α', 24, 0).
    const char *vat[] = {"Α', 24", "Β', 13", "Γ', 6"};
    for (int n = 0; n < 3; ++n)
        ZuvBenchExec(transaction, QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (%1, '%2, 0)")
                                      .arg(n + 1)
                                      .arg(QString::fromUtf8(vat[n])));
    ZuvBenchExec(transaction,
                 QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (900, 'ZUV', 'Λιανική', 2)"));
    for (int ds : {5, 6})
        ZuvBenchExec(transaction, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_NUMBER, DS_FLAG, WH_ID) "
                                                 "VALUES (%1, 'Z%1', 0, 0, 0, 1)")
                                      .arg(ds));
    // Item and price row share one id, which lets the plain rows use the item number as IP_ID. The
    // VAT ids rotate over the three above: item 1 gets 2, item 2 gets 3, item 3 gets 1.
    for (int id = 1; id <= ZuvBenchItems; ++id) {
        ZuvBenchExec(transaction, QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                                                 "VALUES (%1, '%1', 'Είδος', 'Είδος', %2, CURRENT_DATE)")
                                      .arg(id)
                                      .arg(id % 3 + 1));
        // Item 7 has barcode 5200000000007; the sales file writes the same code with two more
        // zeros in front. The price is dated from yesterday.
        ZuvBenchExec(transaction, QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                                                 "VALUES (%1, %1, '52%2', 1, CURRENT_DATE - 1)")
                                      .arg(id)
                                      .arg(id, 11, 10, QLatin1Char('0')));
    }
    transaction.commit();
}

// The file's lines: receipt r on day r / 2 of 2025 at till 01 or 02.
QStringList ZuvBenchLines()
{
    QStringList lines;
    for (int r = 0; r < ZuvBenchReceipts; ++r) {
        // Receipts 0 and 1 fall on 1 January, 2 and 3 on 2 January, and so on. No receipt number
        // is written, so the pair of date and till is what sets one receipt apart; 1,000 receipts
        // cover 500 days and run into 2026.
        const QString date = QDate(2025, 1, 1).addDays(r / 2).toString(QStringLiteral("dd/MM/yyyy"));
        const QString till = r % 2 ? QStringLiteral("02") : QStringLiteral("01");
        for (int n = 0; n < ZuvBenchLinesPerReceipt; ++n) {
            // Receipt 0 sells items 1 to 20, receipt 24 items 481 to 500, and receipt 25 starts
            // again at 1. The plain side repeats this formula, so the two must change together.
            const int item = (r * ZuvBenchLinesPerReceipt + n) % ZuvBenchItems + 1;
            // The first line of receipt 1 reads "01/01/2025 02 005200000000021 1,5 10.00 2,40",
            // with both comma and point as decimal signs.
            lines.append(date + u' ' + till + QStringLiteral(" 0052") + QString::number(item).rightJustified(11, u'0')
                         + QStringLiteral(" 1,5 10.00 2,40"));
        }
    }
    return lines;
}

void BM_ZuvSalesImport(benchmark::State &state)
{
    BenchDatabase db(QStringLiteral("ZUV.FDB"));
    ZuvBenchSetUp(db.transaction);
    const QStringList lines = ZuvBenchLines();
    TZuvSettings settings;
    // The slash is needed because the file name is appended directly below.
    settings.SalesPath = db.dir.path() + u'/';
    settings.Account = QStringLiteral("ZUV");
    settings.DsId = 5;
    // The two tills must be the ones ZuvBenchLines writes.
    settings.Pos1 = QStringLiteral("01");
    settings.RcPos1 = 4;
    settings.Pos2 = QStringLiteral("02");
    settings.RcPos2 = 5;
    QFile file(settings.SalesPath + QStringLiteral("zuv_sales.txt"));

    // Restores the same start for each run: the plain side reuses receipt ids from 1, so earlier
    // rows have to go, and the import counts as successful when the file is gone, so it is written
    // anew.
    const auto prepare = [&] {
        db.transaction.start();
        ZuvBenchExec(db.transaction, QStringLiteral("DELETE FROM ITEMSALE"));
        ZuvBenchExec(db.transaction, QStringLiteral("DELETE FROM RECEIPT"));
        db.transaction.commit();
        file.open(QIODevice::WriteOnly);
        // The text is held as Unicode and has to be encoded in the Greek Windows code page before
        // it is written as bytes.
        file.write(ConvertCodePage(lines.join(QStringLiteral("\r\n")), CodePageWindowsGreek));
        file.close();
    };
    const auto import = [&] {
        db.transaction.start();
        TZuvSalesImport importer(db.transaction, settings);
        importer.SiteNumber = 1;
        importer.ImportSales();
        db.transaction.commit();
        return !file.exists();
    };
    const auto plain = [&] {
        db.transaction.start();
        // The constants are the amounts of a file line: 10 net plus 2.40 makes 12.4, and 12.4 /
        // 1.5 rounds to 8.27. The VAT is the same for every item here.
        fb::Query line(&db.transaction,
                       QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IP_ID, IT_BARCODE, IS_KIND, VAT_CODE, "
                                      "VAT_DATA, IS_QUANT, IS_NETVALUE, IS_VALUE, IS_PRICE, IS_DATE, IS_TIME, ACC_ID) "
                                      "VALUES (GEN_ID(ITEMSALE_SEQ, 1), :RC, :POS, :IP, :BC, 0, 'Α', 24, 1.5, 10, 12.4, "
                                      "8.27, :D, CURRENT_TIME, 900)"));
        // The receipt value 248 is 20 lines of 12.4, so it depends on ZuvBenchLinesPerReceipt.
        fb::Query header(&db.transaction,
                         QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, "
                                        "RC_NO, ACC_ID, WH_ID, RC_VALUE, RC_STATE, RC_VATFLAG, PA_ID) VALUES (:RC, :POS, "
                                        ":POS, :D, CURRENT_TIME, 0, 6, '000001', 900, 1, 248, 0, 1, 0)"));
        line.prepare();
        header.prepare();
        for (int r = 0; r < ZuvBenchReceipts; ++r) {
            const QDate date = QDate(2025, 1, 1).addDays(r / 2);
            const int pos = 100 + r % 2;
            for (int n = 0; n < ZuvBenchLinesPerReceipt; ++n) {
                const int item = (r * ZuvBenchLinesPerReceipt + n) % ZuvBenchItems + 1;
                // The receipt id is chosen here, so the lines can be stored before their receipt's
                // row.
                line.setParam(QStringLiteral("RC"), r + 1);
                line.setParam(QStringLiteral("POS"), pos);
                line.setParam(QStringLiteral("IP"), item);
                // The explicit QString matters where QStringBuilder is on: there the sum is a
                // builder object, not a string.
                line.setParam(QStringLiteral("BC"), QString(QStringLiteral("52") + QString::number(item).rightJustified(11, u'0')));
                line.setParam(QStringLiteral("D"), date);
                line.execute();
            }
            header.setParam(QStringLiteral("RC"), r + 1);
            header.setParam(QStringLiteral("POS"), pos);
            header.setParam(QStringLiteral("D"), date);
            header.execute();
            // Commits this receipt but keeps the transaction's context, so the loop goes on with
            // the prepared statements and no new start.
            db.transaction.commitRetaining();
        }
        // Ends the retained transaction, since prepare and import each start their own.
        db.transaction.commit();
        return true;
    };
    RunRatio(state, import, plain, prepare);
    ShowSize(state, "sale_lines", ZuvBenchReceipts * ZuvBenchLinesPerReceipt);
}

} // namespace

// Two iterations only, timed by the seconds RunRatio hands over.
BENCHMARK(BM_ZuvSalesImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

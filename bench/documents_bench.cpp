// The document model's writes, each against the bare client layer doing the same
// work in the same run:
// - saving a new 50-line document (HESTOVA_BENCH_DOCUMENT_LINES) with one payment (numbering, header, lines,
//   payment, posting into the month and week rows of both totals, one transaction)
//   against plain prepared INSERT/UPDATE statements writing the same rows; target:
//   at most 1.5x;
// - editing a stored 50-line document (five lines' quantities and the header's
//   comment changed), saved with the lock of its stored header, the check of its
//   version and the reversal of the stored lines, against plain prepared UPDATE
//   statements of the same lines, total rows and header on a copy of it; target:
//   at most 1.2x of the save without the lock;
// - the rebuild of a year's totals over 100,000 lines (HESTOVA_BENCH_SALE_LINES, in
//   documents of 50 lines over 1,000 items, HESTOVA_BENCH_ITEMS, each item as often
//   as the next) against plain INSERT ... SELECT
//   statements of the same sums (after the same deletes);
// - the calculator's totals pass over 1,000 lines (HESTOVA_BENCH_DOCUMENT_LINES) (each line recalculated and its
//   stored values written, the eight VAT slots summed) against a plain loop summing
//   the same stored fields into the same slots;
// - the loyalty card totals rebuild over 100,000 documents with cards
//   (HESTOVA_BENCH_DOCUMENTS) against one
//   grouped query of the same sums;
// - importing 1,000 text lines (HESTOVA_BENCH_DOCUMENT_LINES) into a document (the line engine with its look-ups,
//   the lines kept by the headless document) against the bare GETPRICE look-ups of
//   the same barcodes by one prepared statement;
// - the stock closing of that year (closing rows into its last month, opening rows
//   of the next year, one transaction), each sample a first closing writing all its
//   rows (removed untimed before it), against bare set statements writing the same
//   rows into a copy of the stock totals with the same key and indexes (a DELETE,
//   an INSERT ... SELECT of the grouped sums at the cost, an INSERT ... SELECT of the
//   openings, one transaction); target: at most 1.5x. The same first closing, and a
//   closing repeated over unchanged totals (writing nothing), against one grouped
//   query reading the same sums.
// The "ratio" counter of each benchmark gives the figure.
#include "benchdatabase.h"
#include "benchsize.h"

#include <documents/import/HeadlessDocument.h>
#include <documents/import/LineImport.h>
#include <documents/model/DocumentCalculator.h>
#include <documents/model/DocumentSave.h>
#include <documents/model/CardTotals.h>
#include <documents/model/DocumentTotals.h>
#include <documents/model/YearClosing.h>

#include <core/data/ItemCost.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>

#include <QDate>
#include <QMap>
#include <QString>
#include <QTime>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int kLines = BenchSize(BenchDocumentLines, 50);
// The rebuild's and the closing's database: a year of sales lines in documents of 50
// lines, over items each sold as often as the next.
constexpr int kRebuildLinesPerDocument = 50;
const int kRebuildDocuments = BenchSize(BenchSaleLines, 100000) / kRebuildLinesPerDocument;
const int kRebuildItems = BenchSize(BenchItems, 1000);

void ShowYearSize(benchmark::State &state)
{
    ShowSize(state, "sale_lines", kRebuildDocuments * kRebuildLinesPerDocument);
    ShowSize(state, "items", kRebuildItems);
}
const QDate kDate(2026, 3, 10);

void run(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction);
    query.setParamCheck(false);
    query.setSql(sql);
    query.execute();
}

// The fiscal year 2026 with its months and weeks, items with one variant each, a
// customer and an automatically numbered sales series.
struct DocumentDatabase : BenchDatabase
{
    DocumentDatabase(const QString &fileName, int items) : BenchDatabase(fileName)
    {
        run(transaction, QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                                        "VALUES (1, '2026', '2026', '2026-01-01', '2026-12-31')"));
        run(transaction, QStringLiteral(
                             "EXECUTE BLOCK AS DECLARE M INTEGER = 1; DECLARE W INTEGER = 0; BEGIN "
                             "WHILE (M <= 12) DO BEGIN INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, "
                             "FP_DATE1, FP_DATE2) VALUES (:M, 1, 1, :M, DATEADD(:M - 1 MONTH TO DATE '2026-01-01'), "
                             "DATEADD(-1 DAY TO DATEADD(:M MONTH TO DATE '2026-01-01'))); M = M + 1; END "
                             "WHILE (W < 53) DO BEGIN INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_DATE1, "
                             "FP_DATE2) VALUES (101 + :W, 1, 2, :W + 1, DATEADD(7 * :W DAY TO DATE '2026-01-01'), "
                             "MINVALUE(DATEADD(7 * :W + 6 DAY TO DATE '2026-01-01'), DATE '2026-12-31')); W = W + 1; END "
                             "END"));
        run(transaction, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                        "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES "
                                        "(:I, 'I' || :I, 'Είδος', 'Είδος', 1, CURRENT_DATE); "
                                        "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                                        "VALUES (:I, :I, 'B' || :I, 10, CURRENT_DATE); I = I + 1; END END")
                             .arg(items));
        run(transaction, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) "
                                        "VALUES (10, 2, 'C001', 'Πελάτης')"));
        run(transaction, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                                        "DS_PRINTMODE) VALUES (10, 'ΤΠ', 1, 0, 'T', 0, 4)"));
        transaction.commit();
    }
};

DocumentDatabase &saveDatabase()
{
    static DocumentDatabase instance(QStringLiteral("DOCSAVE.FDB"), kLines);
    return instance;
}

// The document in the datasets, as a window leaves it before its save.
void FillDocument(const TDocumentSets &sets)
{
    TFIBDataSet &header = *sets.Header;
    header.Append();
    header.FieldByName(QStringLiteral("RC_POS")).SetAsInteger(1);
    header.FieldByName(QStringLiteral("RC_DATE")).SetValue(kDate);
    header.FieldByName(QStringLiteral("RC_TIME")).SetValue(QTime(10, 0));
    header.FieldByName(QStringLiteral("RC_KIND")).SetAsInteger(1);
    header.FieldByName(QStringLiteral("DS_ID")).SetAsInteger(10);
    header.FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(10);
    header.FieldByName(QStringLiteral("RC_STATE")).SetAsInteger(0);
    header.FieldByName(QStringLiteral("RC_VALUE")).SetAsFloat(kLines * 12.4);
    header.FieldByName(QStringLiteral("RC_TOTNV1")).SetAsFloat(kLines * 10.0);
    header.FieldByName(QStringLiteral("RC_VATFLAG")).SetAsInteger(1);
    header.FieldByName(QStringLiteral("RC_PRINTED")).SetAsString(QStringLiteral("F"));
    header.FieldByName(QStringLiteral("PA_ID")).SetAsInteger(0);
    header.FieldByName(QStringLiteral("WH_ID")).SetAsInteger(1);
    header.Post();
    for (int i = 1; i <= kLines; ++i) {
        TFIBDataSet &lines = *sets.Lines;
        lines.Append();
        lines.FieldByName(QStringLiteral("IS_KIND")).SetAsInteger(1);
        lines.FieldByName(QStringLiteral("IP_ID")).SetAsInteger(i);
        lines.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("B%1").arg(i));
        lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(1);
        lines.FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(10);
        lines.FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(10);
        lines.FieldByName(QStringLiteral("IS_VALUE")).SetAsFloat(12.4);
        lines.FieldByName(QStringLiteral("IS_DATE")).SetValue(kDate);
        lines.FieldByName(QStringLiteral("IS_TIME")).SetValue(QTime(10, 0));
        lines.FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(10);
        lines.Post();
    }
    TFIBDataSet &payments = *sets.Payments;
    payments.Append();
    payments.FieldByName(QStringLiteral("PK_ID")).SetAsInteger(41);
    payments.FieldByName(QStringLiteral("PT_VALUE")).SetAsFloat(kLines * 12.4);
    payments.FieldByName(QStringLiteral("PT_DATE")).SetValue(kDate);
    payments.FieldByName(QStringLiteral("PT_TIME")).SetValue(QTime(10, 0));
    payments.FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(10);
    payments.Post();
}

// The same rows by plain statements prepared in the saving transaction: the counter,
// header, lines and payment, and each total row updated, or inserted when missing.
int SavePlain(fb::Transaction &transaction)
{
    transaction.start();
    fb::Query counter(&transaction, QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = DS_NUMBER + 1 WHERE DS_ID = 10 "
                                                   "RETURNING DS_NUMBER"));
    counter.execute();
    const QString number = QString::asprintf("%6.6lld", static_cast<long long>(counter.asInt64(0)));
    fb::Query header(&transaction,
                     QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, "
                                    "ACC_ID, RC_STATE, RC_VALUE, RC_DISC, RC_VATFLAG, RC_PRINTED, RC_TRANSD, CA_POS, "
                                    "PA_ID, SD_ID, WH_ID, RC_TOTNV1, RC_TOTFV1) VALUES (GEN_ID(RECEIPT_SEQ, 1), 1, "
                                    ":RC_DATE, :RC_TIME, 1, 10, :RC_NO, 10, 0, :RC_VALUE, 0, 1, 'F', 'F', 1, 0, 0, 1, "
                                    ":NET, :VAT) RETURNING RC_ID"));
    header.setParam(QStringLiteral("RC_DATE"), kDate);
    header.setParam(QStringLiteral("RC_TIME"), QTime(10, 0));
    header.setParam(QStringLiteral("RC_NO"), number);
    header.setParam(QStringLiteral("RC_VALUE"), kLines * 12.4);
    header.setParam(QStringLiteral("NET"), kLines * 10.0);
    header.setParam(QStringLiteral("VAT"), kLines * 2.4);
    header.execute();
    const qint64 rcId = header.asInt64(0);
    fb::Query line(&transaction,
                   QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                                  "IS_PRICE, IS_NETVALUE, IS_VALUE, IS_DATE, IS_TIME, ACC_ID) VALUES "
                                  "(GEN_ID(ITEMSALE_SEQ, 1), :RC_ID, 1, 1, :IP_ID, :BARCODE, 1, 10, 10, 12.4, :D, "
                                  ":T, 10)"));
    fb::Query itemUpdate(&transaction,
                         QStringLiteral("UPDATE ITEMPTOTAL SET ITL_Q2 = ITL_Q2 + 1, ITL_V2 = ITL_V2 + 10, "
                                        "IT_BARCODE = :BARCODE WHERE IP_ID = :IP_ID AND ITL_TYPE = 1 AND WH_ID = 1 "
                                        "AND FP_ID = :FP_ID"));
    fb::Query itemInsert(&transaction,
                         QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, "
                                        "ITL_Q2, ITL_V1, ITL_V2, ITL_NVIQ, ITL_NVOQ, IT_BARCODE) VALUES (:IP_ID, "
                                        ":IP_ID, 1, :FP_ID, 1, 0, 1, 0, 10, 0, 0, :BARCODE)"));
    const int periods[] = {kDate.month(), 101 + (kDate.dayOfYear() - 1) / 7};
    for (int i = 1; i <= kLines; ++i) {
        const QString barcode = QStringLiteral("B%1").arg(i);
        line.setParam(QStringLiteral("RC_ID"), rcId);
        line.setParam(QStringLiteral("IP_ID"), i);
        line.setParam(QStringLiteral("BARCODE"), barcode);
        line.setParam(QStringLiteral("D"), kDate);
        line.setParam(QStringLiteral("T"), QTime(10, 0));
        line.execute();
        for (const int period : periods) {
            itemUpdate.setParam(QStringLiteral("IP_ID"), i);
            itemUpdate.setParam(QStringLiteral("FP_ID"), period);
            itemUpdate.setParam(QStringLiteral("BARCODE"), barcode);
            itemUpdate.execute();
            if (itemUpdate.rowsAffected() == 0) {
                itemInsert.setParam(QStringLiteral("IP_ID"), i);
                itemInsert.setParam(QStringLiteral("FP_ID"), period);
                itemInsert.setParam(QStringLiteral("BARCODE"), barcode);
                itemInsert.execute();
            }
        }
    }
    fb::Query payment(&transaction,
                      QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, "
                                     "ACC_ID) VALUES (GEN_ID(PAYMENT_SEQ, 1), :RC_ID, 1, 41, :V, :D, :T, 10)"));
    payment.setParam(QStringLiteral("RC_ID"), rcId);
    payment.setParam(QStringLiteral("V"), kLines * 12.4);
    payment.setParam(QStringLiteral("D"), kDate);
    payment.setParam(QStringLiteral("T"), QTime(10, 0));
    payment.execute();
    fb::Query accountUpdate(&transaction,
                            QStringLiteral("UPDATE ACCOUNTTOTAL SET ATL_V1 = ATL_V1 + :V1, ATL_V2 = ATL_V2 + :V2, "
                                           "ATL_TZR = ATL_TZR + :TZR WHERE ACC_ID = 10 AND ATL_TYPE = 1 AND "
                                           "FP_ID = :FP_ID"));
    fb::Query accountInsert(&transaction,
                            QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, "
                                           "ATL_TZR) VALUES (10, 1, :FP_ID, :V1, :V2, :TZR)"));
    const double figures[2][3] = {{kLines * 12.4, 0, kLines * 10.0}, {0, kLines * 12.4, 0}};
    for (const auto &figure : figures) {
        for (const int period : periods) {
            accountUpdate.setParam(QStringLiteral("V1"), figure[0]);
            accountUpdate.setParam(QStringLiteral("V2"), figure[1]);
            accountUpdate.setParam(QStringLiteral("TZR"), figure[2]);
            accountUpdate.setParam(QStringLiteral("FP_ID"), period);
            accountUpdate.execute();
            if (accountUpdate.rowsAffected() == 0) {
                accountInsert.setParam(QStringLiteral("V1"), figure[0]);
                accountInsert.setParam(QStringLiteral("V2"), figure[1]);
                accountInsert.setParam(QStringLiteral("TZR"), figure[2]);
                accountInsert.setParam(QStringLiteral("FP_ID"), period);
                accountInsert.execute();
            }
        }
    }
    transaction.commit();
    return int(rcId);
}

// The headless save of the save database's documents on a transaction of its own:
// every posting on, numbered from series 10.
struct SavingStation
{
    explicit SavingStation(DocumentDatabase &db)
        : saving(&db.connection)
        , documents(saving)
        , save(documents.Sets(), saving)
    {
        saving.setParams(db.transaction.params());
        save.Options().Switches = TPostingSwitches::All();
        save.Options().LocalWarehouse = 1;
        save.Options().CounterSeries = 10;
    }

    // A save that fails stops the benchmark with its message.
    bool Save(benchmark::State &state)
    {
        const TDocumentSaveResult result = save.Save();
        if (!result.Saved)
            state.SkipWithError(result.Message.toStdString().c_str());
        return result.Saved;
    }

    fb::Transaction saving;
    TDocumentDataSets documents;
    TDocumentSave save;
};

void BM_DocumentSaveRatio(benchmark::State &state)
{
    DocumentDatabase &db = saveDatabase();
    SavingStation station(db);
    fb::Transaction &saving = station.saving;
    TDocumentDataSets &documents = station.documents;
    RunRatio(
        state,
        [&] { return station.Save(state); },
        [&] { return SavePlain(db.transaction); },
        [&] {
            if (saving.isActive())
                saving.commit();
            documents.OpenNew();
            FillDocument(documents.Sets());
            saving.commit();
        });
    ShowSize(state, "document_lines", kLines);
}

constexpr int kEditedLines = 5;

// The edit by plain statements on the copy: each changed line's quantity, its stored
// quantity taken off and the new one added in the month and week rows, the header's comment.
bool EditPlain(fb::Transaction &transaction, int rcId, int round)
{
    transaction.start();
    fb::Query line(&transaction, QStringLiteral("UPDATE ITEMSALE SET IS_QUANT = :Q WHERE RC_ID = :RC_ID AND IS_POS = 1 "
                                                "AND IP_ID = :IP_ID RETURNING OLD.IS_QUANT"));
    fb::Query total(&transaction,
                    QStringLiteral("UPDATE ITEMPTOTAL SET ITL_Q2 = ITL_Q2 + :D, IT_BARCODE = :BARCODE WHERE IP_ID = "
                                   ":IP_ID AND ITL_TYPE = 1 AND WH_ID = 1 AND FP_ID = :FP_ID"));
    const int periods[] = {kDate.month(), 101 + (kDate.dayOfYear() - 1) / 7};
    for (int i = 1; i <= kEditedLines; ++i) {
        const double quant = 1 + (round + i) % 7;
        line.setParam(QStringLiteral("Q"), quant);
        line.setParam(QStringLiteral("RC_ID"), rcId);
        line.setParam(QStringLiteral("IP_ID"), i);
        line.execute();
        const double stored = line.asDouble(0);
        for (const int period : periods) {
            total.setParam(QStringLiteral("D"), quant - stored);
            total.setParam(QStringLiteral("BARCODE"), QStringLiteral("B%1").arg(i));
            total.setParam(QStringLiteral("IP_ID"), i);
            total.setParam(QStringLiteral("FP_ID"), period);
            total.execute();
        }
    }
    fb::Query header(&transaction, QStringLiteral("UPDATE RECEIPT SET RC_COMMENT = :C WHERE RC_ID = :RC_ID AND RC_POS = 1"));
    header.setParam(QStringLiteral("C"), QString::number(round));
    header.setParam(QStringLiteral("RC_ID"), rcId);
    header.execute();
    transaction.commit();
    return true;
}

void BM_DocumentEditRatio(benchmark::State &state)
{
    DocumentDatabase &db = saveDatabase();
    SavingStation station(db);
    fb::Transaction &saving = station.saving;
    TDocumentDataSets &documents = station.documents;
    TDocumentSave &save = station.save;
    // The edited document and the copy the plain statements edit.
    int stored[2] = {0, 0};
    for (int &rcId : stored) {
        saving.start();
        documents.OpenNew();
        FillDocument(documents.Sets());
        if (!save.Save().Saved) {
            state.SkipWithError("the document was not saved");
            return;
        }
        rcId = documents.Sets().Header->FieldByName(QStringLiteral("RC_ID")).AsInteger();
        saving.commit();
    }
    save.Options().CounterSeries = -1;
    int round = 0;
    RunRatio(
        state,
        [&] { return station.Save(state); },
        [&] { return EditPlain(db.transaction, stored[1], round); },
        [&] {
            if (saving.isActive())
                saving.commit();
            ++round;
            saving.start();
            documents.Open(stored[0], 1);
            const TDocumentSets sets = documents.Sets();
            sets.Lines->First();
            for (int i = 1; i <= kEditedLines; ++i, sets.Lines->Next()) {
                sets.Lines->Edit();
                sets.Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(1 + (round + i) % 7);
                sets.Lines->Post();
            }
            sets.Header->Edit();
            sets.Header->FieldByName(QStringLiteral("RC_COMMENT")).SetAsString(QString::number(round));
            sets.Header->Post();
        });
    ShowSize(state, "document_lines", kLines);
}

// 2,000 documents of 50 lines and a payment each over the year: every tenth of the
// cancelling kind, a third without warehouse; the n-th line of the year sells item
// n * 7919 modulo the items, so that every item is sold (7919 is a prime).
struct RebuildDatabase : DocumentDatabase
{
    RebuildDatabase() : DocumentDatabase(QStringLiteral("DOCREBUILD.FDB"), kRebuildItems)
    {
        transaction.start();
        run(transaction,
            QStringLiteral("EXECUTE BLOCK AS DECLARE D INTEGER = 1; DECLARE L INTEGER; BEGIN WHILE (D <= %1) DO BEGIN "
                           "INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                           "RC_STATE, RC_VALUE, RC_VATFLAG, RC_PRINTED, PA_ID, WH_ID, RC_TOTNV1) VALUES (:D, 1, "
                           "DATEADD(MOD(:D, 360) DAY TO DATE '2026-01-01'), '10:00', IIF(MOD(:D, 10) = 0, 143, 1), "
                           "10, LPAD(:D, 6, '0'), 10, 0, 620, 1, 'F', 0, IIF(MOD(:D, 3) = 0, NULL, 1 + MOD(:D, 2)), "
                           "500); L = 1; WHILE (L <= %2) DO BEGIN INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, "
                           "IP_ID, IS_QUANT, IS_NETVALUE, IS_VALUE, IS_DATE, IS_TIME, ACC_ID) VALUES (:D * 100 + :L, "
                           ":D, 1, 1, 1 + MOD(((:D - 1) * %2 + :L) * 7919, %3), :L, 10 * :L, 12.4 * :L, "
                           "DATEADD(MOD(:D, 360) DAY TO DATE '2026-01-01'), '10:00', 10); L = L + 1; END "
                           "INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                           "VALUES (:D, :D, 1, 41, 300, DATEADD(MOD(:D, 360) DAY TO DATE '2026-01-01'), '10:00', 10); "
                           "D = D + 1; END END")
                .arg(kRebuildDocuments)
                .arg(kRebuildLinesPerDocument)
                .arg(kRebuildItems));
        transaction.commit();
    }
};

RebuildDatabase &rebuildDatabase()
{
    static RebuildDatabase instance;
    return instance;
}

// The same sums by plain statements: no warehouse mapping, no empty-row filter.
bool RebuildPlain(fb::Transaction &transaction)
{
    transaction.start();
    run(transaction, QStringLiteral("DELETE FROM ITEMPTOTAL WHERE ITL_TYPE = 1 AND FP_ID IN "
                                    "(SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = 1)"));
    run(transaction, QStringLiteral("DELETE FROM ACCOUNTTOTAL WHERE ATL_TYPE = 1 AND FP_ID IN "
                                    "(SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = 1)"));
    run(transaction,
        QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2, "
                       "ITL_NVIQ, ITL_NVOQ) SELECT S.IP_ID, IP.IT_ID, 1, FP.FP_ID, R.WH_ID, "
                       "SUM(S.IS_QUANT * LK.DK_ST_IQF * HK.DK_CANC_F), SUM(S.IS_QUANT * LK.DK_ST_OQF * HK.DK_CANC_F), "
                       "SUM(S.IS_NETVALUE * LK.DK_ST_IVF * HK.DK_CANC_F), "
                       "SUM(S.IS_NETVALUE * LK.DK_ST_OVF * HK.DK_CANC_F), "
                       "SUM(S.IS_QUANT * LK.DK_ST_NVIF * HK.DK_CANC_F), SUM(S.IS_QUANT * LK.DK_ST_NVOF * HK.DK_CANC_F) "
                       "FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS "
                       "JOIN ITEMPRICE IP ON IP.IP_ID = S.IP_ID JOIN FISCALPERIOD FP ON FP.FY_ID = 1 AND "
                       "R.RC_DATE BETWEEN FP.FP_DATE1 AND FP.FP_DATE2 JOIN DOCKIND LK ON LK.DK_ID = S.IS_KIND "
                       "JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND WHERE R.RC_STATE IN (0, 6) "
                       "GROUP BY S.IP_ID, IP.IT_ID, FP.FP_ID, R.WH_ID"));
    run(transaction,
        QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) "
                       "SELECT M.ACC_ID, 1, M.FP_ID, SUM(M.V1), SUM(M.V2), SUM(M.TZR) FROM ("
                       "SELECT R.ACC_ID, FP.FP_ID, R.RC_VALUE * K.DK_AC_DF * K.DK_CANC_F AS V1, "
                       "R.RC_VALUE * K.DK_AC_CF * K.DK_CANC_F AS V2, "
                       "R.RC_TOTNV1 * (K.DK_AC_DF + K.DK_AC_CF) * K.DK_CANC_F AS TZR FROM RECEIPT R "
                       "JOIN FISCALPERIOD FP ON FP.FY_ID = 1 AND R.RC_DATE BETWEEN FP.FP_DATE1 AND FP.FP_DATE2 "
                       "JOIN DOCKIND K ON K.DK_ID = R.RC_KIND WHERE R.RC_STATE = 0 UNION ALL "
                       "SELECT R.ACC_ID, FP.FP_ID, P.PT_VALUE * PK.PK_AC_DF * K.DK_CANC_F, "
                       "P.PT_VALUE * PK.PK_AC_CF * K.DK_CANC_F, 0 FROM PAYMENT P JOIN RECEIPT R ON "
                       "R.RC_ID = P.RC_ID AND R.RC_POS = P.PT_POS JOIN FISCALPERIOD FP ON FP.FY_ID = 1 AND "
                       "R.RC_DATE BETWEEN FP.FP_DATE1 AND FP.FP_DATE2 JOIN PAYKIND PK ON PK.PK_ID = P.PK_ID "
                       "JOIN DOCKIND K ON K.DK_ID = R.RC_KIND WHERE R.RC_STATE = 0) M GROUP BY M.ACC_ID, M.FP_ID"));
    transaction.commit();
    return true;
}

void BM_RebuildRatio(benchmark::State &state)
{
    DocumentDatabase &db = rebuildDatabase();
    RunRatio(
        state,
        [&] {
            db.transaction.start();
            RebuildYearTotals(db.transaction, 1, 1);
            db.transaction.commit();
            return true;
        },
        [&] { return RebuildPlain(db.transaction); });
    ShowYearSize(state);
}

const int kImportLines = BenchSize(BenchDocumentLines, 1000);

DocumentDatabase &importDatabase()
{
    static DocumentDatabase instance(QStringLiteral("DOCIMPORT.FDB"), kImportLines);
    return instance;
}

void BM_LineImportRatio(benchmark::State &state)
{
    DocumentDatabase &db = importDatabase();
    QStringList lines;
    for (int i = 1; i <= kImportLines; ++i)
        lines.append(QStringLiteral("B%1 2 1,5").arg(i));
    fb::Transaction &transaction = db.transaction;
    transaction.start();
    RunRatio(
        state,
        [&] {
            THeadlessDocument document(transaction, 2);
            const TLineImportResult result = ImportDocumentLines(lines, TInsParam(), document, transaction);
            if (result.LinesAdded != kImportLines) {
                const QString why = QStringLiteral("lines missing (%1 of %2): %3")
                                        .arg(kImportLines - result.LinesAdded)
                                        .arg(kImportLines)
                                        .arg(result.Errors.value(0, result.Abort));
                state.SkipWithError(why.toUtf8().constData());
            }
            return result.LinesAdded;
        },
        [&] {
            fb::Query lookup(&transaction, QStringLiteral("SELECT IP_ID FROM GETPRICE(:BARCODE, 1, 0)"));
            int found = 0;
            for (int i = 1; i <= kImportLines; ++i) {
                lookup.setParam(QStringLiteral("BARCODE"), QStringLiteral("B%1").arg(i));
                lookup.execute();
                found += lookup.next() ? 1 : 0;
                lookup.close();
            }
            return found;
        });
    transaction.commit();
    ShowSize(state, "document_lines", kImportLines);
}

std::vector<TDocLine> CalculatorLines()
{
    static const char *const codes[] = {"1", "2", "3", "4", "A", "Z"};
    std::vector<TDocLine> lines(static_cast<std::size_t>(BenchSize(BenchDocumentLines, 1000)));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TDocLine &line = lines[i];
        line.Quant = 1 + static_cast<double>(i % 7);
        line.Price = 0.37 * static_cast<double>(i % 113) + 1;
        line.DiscP = static_cast<double>(i % 4) * 2.5;
        line.VatData = i % 3 == 0 ? 13 : 24;
        line.VatCode = QString::fromLatin1(codes[i % 6]);
        line.KindId = 1;
    }
    return lines;
}

void BM_TotalsPassRatio(benchmark::State &state)
{
    std::vector<TDocLine> lines = CalculatorLines();
    TLineContext context;
    context.HeaderDiscP = 3;
    context.HeaderKind.Id = 1;
    context.HeaderKind.Type = 2;
    context.HeaderKind.QuantOut = 1;
    RecalcTotals(lines, context, true);
    RunRatio(
        state,
        [&] { return RecalcTotals(lines, context, true).Net; },
        [&] {
            TDocTotals totals;
            for (const TDocLine &line : lines) {
                const double vat = line.Value - line.NetValue;
                totals.Quantity -= line.Quant;
                totals.Net += line.NetValue;
                totals.Vat += vat;
                totals.Gross += line.TotVal;
                const int slot = VatSlotOf(line.VatCode);
                if (slot >= 1 && slot <= 8) {
                    const std::size_t i = static_cast<std::size_t>(slot - 1);
                    totals.SlotGross[i] += line.TotVal;
                    totals.SlotNet[i] += line.NetValue;
                    totals.SlotVat[i] += vat;
                }
            }
            return totals.Net;
        });
    ShowSize(state, "document_lines", static_cast<double>(lines.size()));
}

const int kCardDocuments = BenchSize(BenchDocuments, 100000);
constexpr int kCards = 2000;

// 100,000 final documents over 2,000 cards at site 1: sales (kind 1), every tenth a
// cancelling one (143) and every twentieth a points document (210).
struct CardDatabase : BenchDatabase
{
    CardDatabase() : BenchDatabase(QStringLiteral("CARDS.FDB"))
    {
        run(transaction, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('SERIALID', 1) "
                                        "MATCHING (PRM_NAME)"));
        run(transaction, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                        "INSERT INTO CARD (CD_CODE, CD_DATE) VALUES ('K' || :I, CURRENT_DATE); "
                                        "I = I + 1; END END")
                             .arg(kCards));
        run(transaction, QStringLiteral("EXECUTE BLOCK AS DECLARE D INTEGER = 1; BEGIN WHILE (D <= %1) DO BEGIN "
                                        "INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, "
                                        "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_CARDNO, RC_PTDEB, RC_PTDEB2, "
                                        "RC_PTCRED, RC_PTCRED2, RC_VALUE) VALUES (:D, 1, DATE '2026-03-10', '10:00', "
                                        "IIF(MOD(:D, 20) = 0, 210, IIF(MOD(:D, 10) = 0, 143, 1)), 1, 1, 0, 0, 'F', 0, "
                                        "'K' || (MOD(:D, %2) + 1), MOD(:D, 7), MOD(:D, 3), MOD(:D, 5), 0, 10); "
                                        "D = D + 1; END END")
                             .arg(kCardDocuments)
                             .arg(kCards));
        transaction.commit();
    }
};

// The sums the rebuild posts, read by one grouped query.
bool CardSumsPlain(fb::Transaction &transaction)
{
    transaction.start();
    fb::Query query(&transaction,
                    QStringLiteral("SELECT COALESCE(RC.RC_CARDNO, ''), SUM(RC.RC_PTDEB * DK.DK_CANC_F), "
                                   "SUM(RC.RC_PTDEB2 * DK.DK_CANC_F), SUM(RC.RC_PTCRED * DK.DK_CANC_F), "
                                   "SUM(RC.RC_PTCRED2 * DK.DK_CANC_F), "
                                   "SUM(CASE WHEN DK.DK_CANC_F = -1 THEN -1 WHEN RC.RC_KIND <> 210 THEN 1 ELSE 0 END) "
                                   "FROM RECEIPT RC JOIN DOCKIND DK ON DK.DK_ID = RC.RC_KIND WHERE RC.RC_POS IN (1) "
                                   "AND RC.RC_STATE = 0 AND COALESCE(RC.RC_CARDNO, '') <> '' AND DK.DK_AC_DF = 1 "
                                   "GROUP BY 1"));
    query.execute();
    int rows = 0;
    while (query.next())
        ++rows;
    transaction.commit();
    return rows == kCards;
}

void BM_CardTotalsRebuildRatio(benchmark::State &state)
{
    static CardDatabase db;
    RunRatio(
        state,
        [&] {
            db.transaction.start();
            RebuildCardTotals(db.transaction, 1, CardTotalPositions(db.transaction, 1));
            db.transaction.commit();
            return true;
        },
        [&] { return CardSumsPlain(db.transaction); });
    ShowSize(state, "documents", kCardDocuments);
}

// The last month of 2026 and the first of 2027 in the closing's database: the
// periods the closing writes its closing and opening rows into.
constexpr int kClosingPeriod = 12;
constexpr int kOpeningPeriod = 201;

// The indexes of a table as "unique: columns" lines, in column order, names left out.
QStringList IndexShapes(fb::Transaction &transaction, const QString &table)
{
    fb::Query query(&transaction,
        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
                       "TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON "
                       "S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = :TABLE_NAME "
                       "ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
    query.setParam(QStringLiteral("TABLE_NAME"), table);
    query.execute();
    QMap<QString, QString> shapes;
    while (query.next()) {
        QString &shape = shapes[query.asString(0)];
        shape += shape.isEmpty() ? query.asString(1) + QStringLiteral(":") : QStringLiteral(",");
        shape += query.asString(2);
    }
    QStringList sorted = shapes.values();
    sorted.sort();
    return sorted;
}

// The rebuild database with its totals built, a next year of twelve months, and
// PLAINTOTAL: a copy of ITEMPTOTAL's rows in a table of the same columns, unique key
// and indexes, which the plain statements write the closing's rows into, so that
// both paths insert into indexes of the same size.
DocumentDatabase &closingDatabase()
{
    static DocumentDatabase &db = [] () -> DocumentDatabase & {
        DocumentDatabase &rebuilt = rebuildDatabase();
        rebuilt.transaction.start();
        RebuildYearTotals(rebuilt.transaction, 1, 1);
        run(rebuilt.transaction, QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                                                "VALUES (2, '2027', '2027', '2027-01-01', '2027-12-31')"));
        run(rebuilt.transaction,
            QStringLiteral("EXECUTE BLOCK AS DECLARE M INTEGER = 1; BEGIN WHILE (M <= 12) DO BEGIN "
                           "INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_DATE1, FP_DATE2) VALUES "
                           "(200 + :M, 2, 1, :M, DATEADD(:M - 1 MONTH TO DATE '2027-01-01'), "
                           "DATEADD(-1 DAY TO DATEADD(:M MONTH TO DATE '2027-01-01'))); M = M + 1; END END"));
        run(rebuilt.transaction, QStringLiteral("UPDATE ITEM SET IT_SUGGCOST = 2.5"));
        rebuilt.transaction.commit();
        rebuilt.transaction.start();
        for (const QString &sql :
            { QStringLiteral(
                  "CREATE TABLE PLAINTOTAL (IP_ID INTEGER, IT_ID INTEGER NOT NULL, ITL_TYPE INTEGER, "
                  "FP_ID INTEGER, WH_ID INTEGER, ITL_Q1 NUMERIC(18,3), ITL_Q2 NUMERIC(18,3), "
                  "ITL_V1 NUMERIC(18,3), ITL_V2 NUMERIC(18,3), ITL_NVIQ NUMERIC(12,3) DEFAULT 0, "
                  "ITL_NVOQ NUMERIC(12,3) DEFAULT 0, IT_BARCODE VARCHAR(25), "
                  "CONSTRAINT UNQ_PLAINTOTAL UNIQUE (IP_ID, ITL_TYPE, WH_ID, FP_ID))"),
                QStringLiteral("CREATE INDEX PLAINTOTAL_INDX_PERIOD ON PLAINTOTAL (FP_ID)"),
                QStringLiteral("CREATE INDEX PLAINTOTAL_INDX_ITID ON PLAINTOTAL (IT_ID)"),
                QStringLiteral("CREATE INDEX PLAINTOTAL_INDX_PERIODTYPE ON PLAINTOTAL (FP_ID, ITL_TYPE)") })
            run(rebuilt.transaction, sql);
        rebuilt.transaction.commit();
        rebuilt.transaction.start();
        run(rebuilt.transaction, QStringLiteral("INSERT INTO PLAINTOTAL SELECT * FROM ITEMPTOTAL"));
        rebuilt.transaction.commit();
        return rebuilt;
    }();
    return db;
}

// Untimed: the closing rows of 2026 and the opening rows of 2027 removed from both
// tables and committed, and their deleted versions collected by a read of each
// table, so that the next closing and the plain statements write every row anew.
// What is left to pay for after it falls on whichever path runs first: the closing
// benchmarks let the two paths take turns at running first.
void RemoveClosingRows(fb::Transaction &transaction)
{
    transaction.start();
    for (const char16_t *table : { u"ITEMPTOTAL", u"PLAINTOTAL" })
        run(transaction,
            QStringLiteral("DELETE FROM %1 WHERE ITL_TYPE = -1 AND FP_ID IN (SELECT FP_ID FROM "
                           "FISCALPERIOD WHERE FY_ID = 1) OR ITL_TYPE = 0 AND FP_ID IN (SELECT FP_ID "
                           "FROM FISCALPERIOD WHERE FY_ID = 2)")
                .arg(QString::fromUtf16(table)));
    transaction.commit();
    transaction.start();
    for (const char16_t *table : { u"ITEMPTOTAL", u"PLAINTOTAL" }) {
        fb::Query all(&transaction, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf16(table)));
        all.execute();
        all.next();
    }
    transaction.commit();
}

bool CloseStockOf2026(fb::Transaction &transaction)
{
    TYearClosing closing(transaction, 1, 2);
    return closing.CloseStock(2) == TClosingResult::Closed;
}

// The closing's rows written into PLAINTOTAL by bare set statements, one transaction:
// the closing and opening rows deleted, the closing rows inserted from the grouped
// totals (out - in, valued at the standard cost read per group into the same
// 4-decimal numeric), the opening rows from them (opposite figures, the value rounded
// to 2 decimals).
bool ClosingRowsPlain(fb::Transaction &transaction)
{
    transaction.start();
    run(transaction,
        QStringLiteral("DELETE FROM PLAINTOTAL WHERE FP_ID = %1 AND ITL_TYPE = -1 OR FP_ID = %2 AND "
                       "ITL_TYPE = 0")
            .arg(kClosingPeriod)
            .arg(kOpeningPeriod));
    run(transaction,
        QStringLiteral(
            "INSERT INTO PLAINTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, IT_BARCODE) "
            "SELECT G.IP_ID, G.IT_ID, -1, %1, G.WH_ID, G.Q, G.Q * CAST(COALESCE(%2, 0) AS NUMERIC(18,4)), "
            "G.BARCODE FROM (SELECT T.IP_ID, MAX(T.IT_ID) AS IT_ID, T.WH_ID, MAX(T.IT_BARCODE) AS BARCODE, "
            "SUM(COALESCE(T.ITL_Q2, 0)) - SUM(COALESCE(T.ITL_Q1, 0)) AS Q FROM PLAINTOTAL T "
            "JOIN FISCALPERIOD FP ON FP.FP_ID = T.FP_ID WHERE FP.FY_ID = 1 AND FP.FP_TYPE = 1 "
            "AND T.ITL_TYPE IN (0, 1) GROUP BY T.IP_ID, T.WH_ID) G")
            .arg(kClosingPeriod)
            .arg(ItemCostExpression(2, QStringLiteral("G.IT_ID"))));
    run(transaction,
        QStringLiteral(
            "INSERT INTO PLAINTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, IT_BARCODE) "
            "SELECT IP_ID, IT_ID, 0, %2, WH_ID, -ITL_Q1, ROUND(-ITL_V1, 2), IT_BARCODE FROM PLAINTOTAL "
            "WHERE FP_ID = %1 AND ITL_TYPE = -1")
            .arg(kClosingPeriod)
            .arg(kOpeningPeriod));
    transaction.commit();
    return true;
}

// Untimed, after the runs: the closing's rows in ITEMPTOTAL as a counter "rows",
// and an error when PLAINTOTAL does not hold the same rows.
void CheckSameRows(benchmark::State &state, fb::Transaction &transaction)
{
    // Each distinct row with the times it stands in either table, counted by one
    // grouping (in which nulls are alike), so that the check costs a sort however
    // many rows the closing wrote.
    const QString columns = QStringLiteral("IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2, "
                                           "ITL_NVIQ, ITL_NVOQ, IT_BARCODE");
    const QString rowsOf = QStringLiteral("SELECT %1, %2 FROM %3 WHERE FP_ID = %4 AND ITL_TYPE = -1 OR FP_ID = %5 "
                                          "AND ITL_TYPE = 0");
    transaction.start();
    fb::Query query(&transaction,
        QStringLiteral("SELECT (SELECT COUNT(*) FROM ITEMPTOTAL WHERE FP_ID = %1 AND ITL_TYPE = -1 OR FP_ID = %2 "
                       "AND ITL_TYPE = 0), COUNT(*) FROM (SELECT %3 FROM (%4 UNION ALL %5) GROUP BY %3 "
                       "HAVING SUM(IN_CLOSING) <> SUM(IN_PLAIN))")
            .arg(kClosingPeriod)
            .arg(kOpeningPeriod)
            .arg(columns,
                rowsOf.arg(columns, QStringLiteral("1 AS IN_CLOSING, 0 AS IN_PLAIN"), QStringLiteral("ITEMPTOTAL"))
                    .arg(kClosingPeriod)
                    .arg(kOpeningPeriod),
                rowsOf.arg(columns, QStringLiteral("0, 1"), QStringLiteral("PLAINTOTAL"))
                    .arg(kClosingPeriod)
                    .arg(kOpeningPeriod)));
    query.execute();
    query.next();
    const qint64 rows = query.asInt64(0);
    const qint64 differing = query.asInt64(1);
    const QStringList indexes = IndexShapes(transaction, QStringLiteral("ITEMPTOTAL"));
    const bool sameIndexes
        = !indexes.isEmpty() && indexes == IndexShapes(transaction, QStringLiteral("PLAINTOTAL"));
    transaction.commit();
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows));
    if (rows == 0 || differing != 0)
        state.SkipWithError("the plain statements did not write the closing's rows");
    else if (!sameIndexes)
        state.SkipWithError("PLAINTOTAL's indexes are not ITEMPTOTAL's");
}

// A first closing (every closing and opening row written) against the same rows
// written by set statements.
void BM_StockClosingRatio(benchmark::State &state)
{
    DocumentDatabase &db = closingDatabase();
    RunRatio(
        state, [&] { return CloseStockOf2026(db.transaction); },
        [&] { return ClosingRowsPlain(db.transaction); }, [&] { RemoveClosingRows(db.transaction); }, NothingToPrepare, true);
    CheckSameRows(state, db.transaction);
    ShowYearSize(state);
}

// The closing's sums read by one grouped query.
bool ClosingSumsPlain(fb::Transaction &transaction)
{
    transaction.start();
    fb::Query sums(&transaction,
                   QStringLiteral("SELECT T.IP_ID, T.WH_ID, SUM(T.ITL_Q2) - SUM(T.ITL_Q1) FROM ITEMPTOTAL T "
                                  "JOIN FISCALPERIOD FP ON FP.FP_ID = T.FP_ID WHERE FP.FY_ID = 1 AND FP.FP_TYPE = 1 "
                                  "AND T.ITL_TYPE IN (0, 1) GROUP BY T.IP_ID, T.WH_ID"));
    sums.execute();
    double total = 0;
    while (sums.next())
        total += sums.isNull(2) ? 0.0 : sums.asDouble(2);
    benchmark::DoNotOptimize(total);
    transaction.commit();
    return true;
}

// A first closing against the read of its sums alone.
void BM_StockClosingAgainstReadRatio(benchmark::State &state)
{
    DocumentDatabase &db = closingDatabase();
    RunRatio(
        state, [&] { return CloseStockOf2026(db.transaction); },
        [&] { return ClosingSumsPlain(db.transaction); }, [&] { RemoveClosingRows(db.transaction); }, NothingToPrepare, true);
    ShowYearSize(state);
}

// A closing run again over unchanged totals (it writes nothing) against the read of
// its sums.
void BM_StockClosingRepeatedRatio(benchmark::State &state)
{
    DocumentDatabase &db = closingDatabase();
    RunRatio(
        state, [&] { return CloseStockOf2026(db.transaction); },
        [&] { return ClosingSumsPlain(db.transaction); }, [&] { CloseStockOf2026(db.transaction); }, NothingToPrepare, true);
    ShowYearSize(state);
}

} // namespace

BENCHMARK(BM_LineImportRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinWarmUpTime(1)->MinTime(3);
BENCHMARK(BM_TotalsPassRatio)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(1);
BENCHMARK(BM_DocumentSaveRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinWarmUpTime(1)->MinTime(3);
BENCHMARK(BM_DocumentEditRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinWarmUpTime(1)->MinTime(3);
BENCHMARK(BM_RebuildRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CardTotalsRebuildRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_StockClosingRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_StockClosingAgainstReadRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_StockClosingRepeatedRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

BENCHMARK_MAIN();

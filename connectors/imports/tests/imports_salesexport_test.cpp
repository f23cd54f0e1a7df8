/*
 * Runs the two sales exports against a test database and checks what leaves it and what is marked
 * as sent. A test stores receipts, lines and payments through the fixture, then runs either
 * TErpSalesExport into a recording connector or TItemSalesTextFile into a temporary file. The
 * connector's lists, the run's counts and messages, or the decoded file are then compared with
 * literal text. The marks in IS_UPDTIME and PT_UPDTIME are the state carried from one run to the
 * next, so several tests run twice or more on the same rows. Two plain tests check the static
 * helpers without the fixture.
 */
#include "scriptedconnector.h"
#include "importsdb.h"

#include <connectors/imports/ItemSalesFile.h>
#include <connectors/imports/SalesExport.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>
#include <testsupport/datamodfixture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Takes stock lines, document lines and payments, refusing the stock lines of the codes in Refuse.
class RecordingConnector : public TScriptedConnector
{
public:
    // Looked up for stock lines alone; a code listed here can still be accepted as a document
    // line.
    QStringList Refuse;
    // Document lines of these item codes are refused (an ERP that does not know them).
    QStringList RefuseLines;
    // What was offered, in call order, refused entries included, so the size of a list is not the
    // number accepted.
    QStringList Stock, Lines, Payments;
    // "code|kind|quantity|value|net value" of each stock line.
    QStringList StockFigures;
    void ExportStockLine(const QString &code, const QString &, const QDateTime &date, double quantity, double value,
                         double netValue, int kind, int house, bool &ok) override
    {
        // The entry is recorded before the answer is given, which lets a test see a refused offer.
        // Doubles go through arg() in its short form, so 2.0 appears as "2" and 7.5 as "7.5" in
        // the expected strings.
        Stock << QStringLiteral("%1|%2|%3|%4").arg(code, date.date().toString(Qt::ISODate)).arg(quantity).arg(house);
        StockFigures << QStringLiteral("%1|%2|%3|%4|%5").arg(code).arg(kind).arg(quantity).arg(value).arg(netValue);
        ok = !Refuse.contains(code);
    }
    void ExportDocumentLine(const DocumentLine &line, bool &ok) override
    {
        // The fourth field is "new" when the exporter flags the line as opening a document and "-"
        // otherwise: a receipt with A1 and A2 gives "T01|000001|A1|new|2" and then
        // "T01|000001|A2|-|1".
        Lines << QStringLiteral("%1|%2|%3|%4|%5").arg(line.SeriesCode, line.DocNumber, line.ItemCode,
                                                      line.NewDocument ? QStringLiteral("new") : QStringLiteral("-"))
                     .arg(line.Quantity);
        ok = !RefuseLines.contains(line.ItemCode);
    }
    void ExportPayment(const Payment &payment, bool &ok) override
    {
        Payments << payment.SeriesCode + u'|' + payment.DocNumber + u'|' + QString::number(payment.Value);
        ok = true;
    }
};

// Stores a small shop and offers helpers that add sales to it. GoogleTest builds a new fixture
// object for each test, so the connector's lists start empty.
class SalesExportTest : public ImportsDbTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the inserts below go through exec(). Referenced
        // rows stand ahead of the rows that point at them. Values seen later in expected text
        // start here: CA_NO 4 and CA_HOUSE 3 in the file header, house 3 in the stock entries, and
        // T01 in place of the series' own code. Price 30 has no item on purpose, to give a sale
        // without an item code. Series 501 and 502 differ in DS_REFKIND, 1 against 0.
        ImportsDbTest::SetUp();
        for (const char *sql : {
                 "INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, 'Β', 13, 13)",
                 "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (1, 'A1', 'Α1', 'Α1', 1)",
                 "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (2, 'A2', 'Α2', 'Α2', 1)",
                 "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE) VALUES (10, 1, '5201')",
                 "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE) VALUES (20, 2, '5202')",
                 "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE) VALUES (30, NULL, '5203')",
                 "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_REFKIND, DS_REFCODE) VALUES (501, 'ΤΔΑ', 42, 1, 'T01')",
                 "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_REFKIND, DS_REFCODE) VALUES (502, 'ΤΧΣ', 42, 0, 'T02')",
                 "INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (700, 2, 'K1', 'ΠΕΛΑΤΗΣ')",
                 "INSERT INTO CASH (CA_ID, CA_NO, CA_POS, CA_HOUSE) VALUES (1, 4, 1, 3)"})
            exec(QString::fromUtf8(sql));
    }
    // The kind is written to RC_KIND separately from the DK_ID of the series, so a caller using
    // another series must pass the kind that matches it; 42 fits series 501 and 502. RC_VALUE is a
    // fixed 10 and does not follow the lines.
    void receipt(int id, int series, const QDate &date, const QString &number, int kind = 42)
    {
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, CA_POS, RC_VALUE, RC_VATFLAG, PA_ID) VALUES (%1, 1, '%2', '10:00', %5, %3, '%4', 700, 0, 1, 10, 1, 1)")
                 .arg(id)
                 .arg(date.toString(Qt::ISODate))
                 .arg(series)
                 .arg(number)
                 .arg(kind));
    }
    // Value and net value are both quantity times 2.5, so quantity 2 stores 5 and quantity -1
    // stores -2.5. The line's kind is independent of its receipt's kind, which is how a till
    // return is built: receipt kind 47 with a line of kind 0. The date is also passed separately
    // and must be the receipt's day.
    void line(int id, int receiptId, int priceId, double quantity, const QDate &date, int kind = 42)
    {
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, "
                            "IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID, VAT_CODE) VALUES (%1, %2, 1, %6, %3, %4, %5, %5, "
                            "'%7', '10:00', 700, 'Β')")
                 .arg(id)
                 .arg(receiptId)
                 .arg(priceId)
                 .arg(quantity)
                 .arg(quantity * 2.5)
                 .arg(kind)
                 .arg(date.toString(Qt::ISODate)));
    }
    void payment(int id, int receiptId, double amount)
    {
        // PT_DATE is the day the test is run, not the day of the receipt; the recorded payment
        // strings leave the date out for that reason to stay repeatable.
        exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                            "VALUES (%1, %2, 1, 1, %3, CURRENT_DATE, '10:00', 700)")
                 .arg(id)
                 .arg(receiptId)
                 .arg(amount));
    }
    // Counts the listed lines that no export has marked yet. The ids are pasted into the IN list
    // as text. An id without a row adds nothing, so a result of 0 proves marking only for lines
    // the test has inserted.
    int unmarked(const QString &lines)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE IS_UPDTIME IS NULL AND IS_ID IN (%1)").arg(lines))
            .toInt();
    }

    RecordingConnector connector;
    // Fixed rather than today's date, because the expected strings spell it out as 2026-03-02 and
    // 02-03-26.
    const QDate day = QDate(2026, 3, 2);
};

// Two receipts are stored alike except for their series. The one in 501 goes out under T01 with
// its payment; the one in 502, whose DS_REFKIND is 0, keeps its line unmarked and its payment of
// 20 unsent.
TEST_F(SalesExportTest, ASeriesWithoutBackOfficeKindIsNeverExportedAsDocumentOrPayment)
{
    receipt(1, 501, day, QStringLiteral("000001"));
    line(11, 1, 10, 2, day);
    line(12, 1, 20, 1, day);
    payment(1, 1, 10);
    receipt(2, 502, day, QStringLiteral("000002"));
    line(21, 2, 10, 5, day);
    payment(2, 2, 20);
    TErpSalesExport run(DataMod->IBase, connector);
    run.Option.DateFrom = day;
    run.Option.StockRetail = false;
    run.Run();
    EXPECT_EQ(connector.Lines, (QStringList{QStringLiteral("T01|000001|A1|new|2"), QStringLiteral("T01|000001|A2|-|1")}));
    EXPECT_EQ(connector.Payments, QStringList{QStringLiteral("T01|000001|10")});
    EXPECT_EQ(unmarked(QStringLiteral("11, 12")), 0);
    EXPECT_EQ(unmarked(QStringLiteral("21")), 1);
    // The run says which series it left out and where their back-office kind is set.
    EXPECT_EQ(run.Sent.UnmappedSeries, QStringList{QStringLiteral("ΤΧΣ")});
    // Only the end of the text is compared, as the counts of what was sent may come before this
    // sentence.
    EXPECT_TRUE(run.Sent.Text(QString()).endsWith(
        QStringLiteral("Τα παραστατικά των σειρών ΤΧΣ δεν στάλθηκαν ως παραστατικά: η σειρά δεν έχει \"Κωδ.Κίνησης\" "
                       "στο Βοηθητικά / Επικοινωνία / \"Αντιστοίχιση Παραστατικών\".")))
        << run.Sent.Text(QString()).toStdString();

    // The exported document's lines are marked, so its payment is not selected again.
    RecordingConnector again;
    // Same options on the same database. Receipt 2 still has an unmarked line here, yet it must
    // stay out again because its series still has no kind.
    TErpSalesExport second(DataMod->IBase, again);
    second.Option = run.Option;
    second.Run();
    EXPECT_TRUE(again.Lines.isEmpty());
    EXPECT_TRUE(again.Payments.isEmpty());
}

// A run counts only what the connector took and says so at its end, naming where
// the connector put it; a run that finds nothing says that nothing was written.
TEST_F(SalesExportTest, ARunSaysWhatTheConnectorTookOrThatThereWasNothing)
{
    receipt(1, 501, day, QStringLiteral("000001"));
    line(11, 1, 10, 2, day);
    line(12, 1, 20, 1, day);
    payment(1, 1, 10);
    // A2 is refused as stock but not as a document line, since RefuseLines stays empty. The one
    // sale therefore splits: A1 is settled by the stock export and A2 by the document export that
    // follows in the same run.
    connector.Refuse = {QStringLiteral("A2")};
    TErpSalesExport run(DataMod->IBase, connector);
    run.Option.DateFrom = day;
    run.Option.StockDocuments = true;
    run.Run();
    EXPECT_EQ(connector.Stock.size(), 2);
    EXPECT_EQ(run.Sent.StockLines, 1);
    // The stock export marked the accepted line: the documents send the refused one.
    EXPECT_EQ(connector.Lines.size(), 1);
    EXPECT_EQ(run.Sent.DocumentLines, 1);
    EXPECT_EQ(run.Sent.Payments, 1);
    EXPECT_EQ(run.Sent.Text(QStringLiteral("Στο φάκελο /srv/erp.")),
              QStringLiteral("Στάλθηκαν στην εμπορική εφαρμογή: γραμμές αποθήκης 1, γραμμές παραστατικών 1, "
                             "πληρωμές 1.\n"
                             "Στο φάκελο /srv/erp."));

    // A separate connector keeps the second run's records apart from the first. Nothing is left to
    // send by now, and the folder text handed to Text() must not appear in the message.
    RecordingConnector next;
    TErpSalesExport second(DataMod->IBase, next);
    second.Option = run.Option;
    second.Option.StockDocuments = false;
    second.Run();
    EXPECT_EQ(second.Sent.Text(QStringLiteral("Στο φάκελο /srv/erp.")),
              QStringLiteral("Δεν βρέθηκαν κινήσεις για ενημέρωση της εμπορικής εφαρμογής· δεν γράφτηκε τίποτα."));
}

TEST_F(SalesExportTest, ARefusedStockGroupStaysUnmarkedAndIsOfferedAgain)
{
    receipt(1, 501, day, QStringLiteral("000001"));
    line(11, 1, 10, 2, day);
    line(12, 1, 20, 1, day);
    // Never offered to the connector, as there is no code to send, but marked all the same;
    // otherwise it would be picked up by each later run.
    line(13, 1, 30, 1, day); // no item code
    receipt(2, 501, day.addDays(1), QStringLiteral("000002"));
    line(21, 2, 20, 4, day.addDays(1));
    connector.Refuse = {QStringLiteral("A2")};
    TErpSalesExport run(DataMod->IBase, connector);
    run.Option.DateFrom = day;
    run.Option.DateTo = day.addDays(2);
    run.Option.StockDocuments = run.Option.StockPurchases = true;
    // With document export on, the refused A2 lines would be sent as document lines and marked, as
    // in the test above, and there would be nothing left to offer again.
    run.Option.DocSales = false;
    run.Run();
    EXPECT_EQ(connector.Stock, (QStringList{QStringLiteral("A1|2026-03-02|2|3"), QStringLiteral("A2|2026-03-02|1|3"),
                                            QStringLiteral("A2|2026-03-03|4|3")}))
        << "one group per item and day";
    // One message per refused group, not per item: A2 fails on two days and is reported twice.
    EXPECT_EQ(run.Errors, (QStringList{QStringLiteral("Είδος: A2 δεν ενημερώθηκε."),
                                       QStringLiteral("Είδος: A2 δεν ενημερώθηκε.")}));
    EXPECT_EQ(unmarked(QStringLiteral("11, 13")), 0) << "accepted lines and lines without a code are marked";
    EXPECT_EQ(unmarked(QStringLiteral("12, 21")), 2);

    // This connector refuses nothing, so the two A2 groups are accepted and their lines marked. A1
    // must not return.
    RecordingConnector next;
    TErpSalesExport second(DataMod->IBase, next);
    second.Option = run.Option;
    second.Run();
    EXPECT_EQ(next.Stock, (QStringList{QStringLiteral("A2|2026-03-02|1|3"), QStringLiteral("A2|2026-03-03|4|3")}));
    EXPECT_EQ(unmarked(QStringLiteral("11, 12, 13, 21")), 0);
}

// A payment is sent once: lines of its document that the ERP refused are offered
// again by the next runs, the payment is not.
TEST_F(SalesExportTest, APaymentIsSentOnceWhileLinesOfItsDocumentWait)
{
    receipt(1, 501, day, QStringLiteral("000001"));
    line(11, 1, 10, 2, day);
    line(12, 1, 20, 1, day);
    payment(1, 1, 10);
    payment(2, 1, 5);
    receipt(2, 501, day, QStringLiteral("000002"));
    line(21, 2, 10, 1, day);
    payment(3, 2, 7);
    int payments = 0;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        // A new connector in each pass holds that pass's payments alone, so the sum over three
        // passes shows a repeat: 3 + 0 + 0 is right, while resending the payments of receipt 1
        // would give 3 + 2 + 2.
        RecordingConnector erp;
        erp.RefuseLines = {QStringLiteral("A2")};
        TErpSalesExport update(DataMod->IBase, erp);
        update.Option.DateFrom = day;
        update.Option.StockRetail = false;
        update.Run();
        payments += int(erp.Payments.size());
        EXPECT_EQ(update.Errors, QStringList{QStringLiteral("Είδος: A2 δεν ενημερώθηκε.")})
            << "the refused line is offered and counted again";
        EXPECT_EQ(unmarked(QStringLiteral("12")), 1);
    }
    EXPECT_EQ(payments, 3) << "each stored payment reached the ERP once";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE PT_UPDTIME IS NULL")).toInt(), 0);
}

// The stock the back office is told is the stock the totals hold: a sale of one
// piece and its return at the till (a return document whose line carries the till's
// sale kind) on one day leave nothing sold under the sale kind; a mixed receipt's
// taken-back line counts against its sale; a credit note keeps its own kind, which
// the back office maps to its returns.
TEST_F(SalesExportTest, ATillReturnCountsAgainstTheSalesOfItsKind)
{
    // DS_REFKIND 0 does no harm in these series, since document export is switched off below and
    // the stock export does not ask for it.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_REFKIND, DS_REFCODE) VALUES (503, 'ΑΛΠ', 0, 0, '')"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_REFKIND, DS_REFCODE) VALUES (504, 'ΑΠΕ', 47, 0, '')"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_REFKIND, DS_REFCODE) VALUES (505, 'ΠΤΕ', 44, 0, '')"));
    receipt(1, 503, day, QStringLiteral("000001"), 0);
    line(11, 1, 10, 1, day, 0);
    receipt(2, 504, day, QStringLiteral("000001"), 47);
    line(21, 2, 10, 1, day, 0);
    receipt(3, 503, day, QStringLiteral("000002"), 0);
    line(31, 3, 20, 3, day, 0);
    line(32, 3, 20, -1, day, 3);
    receipt(4, 505, day, QStringLiteral("000001"), 44);
    line(41, 4, 20, 1, day, 44);
    TErpSalesExport run(DataMod->IBase, connector);
    run.Option.DateFrom = day;
    run.Option.StockDocuments = true;
    run.Option.DocSales = false;
    run.Run();
    // Sorted because the order of the groups is not part of the check. A1 under kind 0 is 1 sold
    // less 1 returned, and the zero group is still sent. For A2 the taken-back piece stays a
    // separate entry of kind 3 with -1, and the credit note stays positive under kind 44.
    QStringList figures = connector.StockFigures;
    figures.sort();
    EXPECT_EQ(figures, (QStringList{QStringLiteral("A1|0|0|0|0"), QStringLiteral("A2|0|3|7.5|7.5"),
                                                   QStringLiteral("A2|3|-1|-2.5|-2.5"), QStringLiteral("A2|44|1|2.5|2.5")}));
}

TEST(SalesExportSeries, TheStockBoxesGiveTheirSeriesCondition)
{
    // The condition for retail receipts is built once and handed to the filter, which either
    // includes it or negates it.
    const QString retail = TErpSalesExport::RetailReceiptCondition(9, true);
    EXPECT_EQ(retail, QStringLiteral("R.DS_ID = 9"));
    // Each condition starts with " AND" so that it can follow an existing WHERE clause, and three
    // ticked boxes give an empty string, meaning no restriction. With purchases alone, the retail
    // half of the OR can never hold beside the NOT, so the condition comes down to type 1 outside
    // series 9.
    const struct
    {
        bool retail, documents, purchases;
        const char *condition;
    } cases[] = {
        {true, false, false, " AND (R.DS_ID = 9)"},
        {true, true, false, " AND DK.DK_TYPE <> 1"},
        {true, false, true, " AND ((R.DS_ID = 9) OR DK.DK_TYPE = 1)"},
        {true, true, true, ""},
        {false, true, false, " AND NOT (R.DS_ID = 9) AND DK.DK_TYPE <> 1"},
        {false, false, true, " AND NOT (R.DS_ID = 9) AND ((R.DS_ID = 9) OR DK.DK_TYPE = 1)"},
        {false, true, true, " AND NOT (R.DS_ID = 9)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TErpSalesExport::StockSeriesFilter(c.retail, c.documents, c.purchases, retail),
                  QString::fromUtf8(c.condition))
            << c.retail << c.documents << c.purchases;
    // A site whose RETAIL_DOCSERIES names no series has its retail receipts by kind.
    EXPECT_EQ(TErpSalesExport::RetailReceiptCondition(0, false),
              QStringLiteral("R.RC_KIND IN (0, 46, 47, 49, 146, 147, 149)"));
}

TEST(ItemSalesTextLines, FixedWidthsDigitsAndUnitPrices)
{
    const QDate date(2026, 3, 2);
    EXPECT_EQ(TItemSalesTextFile::HeaderLine(date, QStringLiteral("4"), 3),
              QStringLiteral("ΔΔ0000000 02-03-26 4              3 "));
    // The unit price is worked out from value and quantity: 5 / 2 gives 2,50, and a quantity of 0
    // gives 0,00 instead of a division. Codes are cut or padded to 13 characters. The last column
    // is a digit chosen by VAT code, and stays a blank for an empty code or "Z" so that the width
    // holds.
    const struct
    {
        const char *code;
        double quantity, value;
        const char *vat;
        const char *line;
    } cases[] = {
        {"A1", 2, 5, "Β", "A1            ΔΔ0000000 02-03-26 56       2,00       2,50       5,00 1"},
        {"A1", 0, 5, "Α", "A1            ΔΔ0000000 02-03-26 56       0,00       0,00       5,00 3"},
        {"12345678901234567", 1, 1.5, "Ε", "1234567890123 ΔΔ0000000 02-03-26 56       1,00       1,50       1,50 0"},
        {"A1", 1, 1, "", "A1            ΔΔ0000000 02-03-26 56       1,00       1,00       1,00  "},
        {"A1", 1, 1, "Z", "A1            ΔΔ0000000 02-03-26 56       1,00       1,00       1,00  "},
    };
    for (const auto &c : cases) {
        const QString line = TItemSalesTextFile::SalesLine(QString::fromUtf8(c.code), date, c.quantity, c.value,
                                                           QString::fromUtf8(c.vat));
        EXPECT_EQ(line, QString::fromUtf8(c.line));
        // 13 for the code, 9 for the document, 8 for the date, 2 for "56", three figures of 10 and
        // 1 for the VAT digit make 63; the seven separating spaces bring it to 70.
        EXPECT_EQ(line.size(), 70);
    }
}

TEST_F(SalesExportTest, TheTextFileIsDosGreekAndMarksTheWrittenReceipts)
{
    receipt(1, 501, day, QStringLiteral("000001"));
    line(11, 1, 10, 2, day);
    line(12, 1, 20, 0, day);
    receipt(2, 501, day.addDays(5), QStringLiteral("000002"));
    line(21, 2, 20, 1, day.addDays(5));
    TItemSalesTextFile file(DataMod->IBase);
    // Takes the period from the stored sales, here from the first receipt's day to the second's.
    // The end is then pulled back so that receipt 2 falls outside.
    file.DefaultPeriod();
    EXPECT_EQ(file.DateFrom, day);
    EXPECT_EQ(file.DateTo, day.addDays(5));
    file.DateTo = day.addDays(1);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("ITEMSALE.ASC"));
    ASSERT_TRUE(file.Write(path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The raw bytes are checked first because the next comparison decodes with the project's own
    // converter, and an error shared by writing and decoding would not show there.
    EXPECT_EQ(bytes.left(2), QByteArray("\x83\x83")) << "capital delta in code page 737";
    EXPECT_EQ(ConvertCodePage(bytes, CodePageDosGreek),
              QStringLiteral("ΔΔ0000000 02-03-26 4              3 \r\n"
                             "A1            ΔΔ0000000 02-03-26 56       2,00       2,50       5,00 1\r\n"
                             "A2            ΔΔ0000000 02-03-26 56       0,00       0,00       0,00 1\r\n"
                             "\r\n"));
    EXPECT_EQ(unmarked(QStringLiteral("11, 12")), 0);
    EXPECT_EQ(unmarked(QStringLiteral("21")), 1) << "outside the period";
    // A folder that does not exist makes Write() return false; it is not created.
    EXPECT_FALSE(file.Write(QDir(dir.path()).filePath(QStringLiteral("missing/ITEMSALE.ASC"))));
}

// The text file names no kind: a line tells a sale, or by its sign a return, as
// the totals count it. A till return (its line of the till's sale kind), a credit
// note and a line taken back in a sale all go against the sales; a sale and an
// invoice stay as stored.
TEST_F(SalesExportTest, TheTextFileTellsEveryReturnAgainstTheSales)
{
    // These series have DS_REFKIND 0 and still appear in the file: unlike the document export, the
    // text file does not need a back-office kind.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_REFKIND, DS_REFCODE) VALUES (503, 'ΑΛΠ', 0, 0, '')"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_REFKIND, DS_REFCODE) VALUES (504, 'ΑΠΕ', 47, 0, '')"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_REFKIND, DS_REFCODE) VALUES (505, 'ΠΤΕ', 44, 0, '')"));
    receipt(1, 503, day, QStringLiteral("000001"), 0);
    line(11, 1, 10, 1, day, 0);
    receipt(2, 504, day, QStringLiteral("000001"), 47);
    line(21, 2, 10, 1, day, 0);
    receipt(3, 503, day, QStringLiteral("000002"), 0);
    line(31, 3, 20, -1, day, 3);
    receipt(4, 505, day, QStringLiteral("000001"), 44);
    line(41, 4, 20, 1, day, 44);
    receipt(5, 501, day, QStringLiteral("000003"));
    line(51, 5, 20, 2, day);
    TItemSalesTextFile file(DataMod->IBase);
    file.DateFrom = file.DateTo = day;
    // Declared before the QFile, so the file is closed before the folder is removed at the end of
    // the test.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("ITEMSALE.ASC"));
    ASSERT_TRUE(file.Write(path)) << file.Error.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString header = QStringLiteral("ΔΔ0000000 02-03-26 4              3 \r\n");
    // Builds the single line of a receipt plus the empty line that closes it. The 12 spaces suit
    // two-character codes only, and the final 1 is the digit for the VAT code that line() stores.
    const auto sale = [](const char *code, const char *figures) -> QString {
        return QString::fromUtf8(code) + QStringLiteral("            ΔΔ0000000 02-03-26 56 ") + QString::fromUtf8(figures)
               + QStringLiteral(" 1\r\n\r\n");
    };
    // Receipts 2 and 4 are stored with +1 and must be turned to -1, while receipt 3 is stored with
    // -1 and must not be turned again. The unit price stays positive, as -2.5 / -1 is 2.5. The
    // credit note is negative here although the stock export sends it as +1, because there its
    // kind travels with it. The header holds no receipt number, so the same text serves for all
    // five.
    const QString expected = header + sale("A1", "      1,00       2,50       2,50") + header
                             + sale("A1", "     -1,00       2,50      -2,50") + header
                             + sale("A2", "     -1,00       2,50      -2,50") + header
                             + sale("A2", "     -1,00       2,50      -2,50") + header
                             + sale("A2", "      2,00       2,50       5,00");
    EXPECT_EQ(ConvertCodePage(written.readAll(), CodePageDosGreek), expected);
}

} // namespace

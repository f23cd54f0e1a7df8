/*
 * Runs whole transfers from the source database to the target and checks what arrives, in which
 * batches and with which messages. The helpers fill both databases with documents, accounts and
 * daily rows. Select then names a table, with a kind after the comma where it has several, and
 * optionally the version after which to start; the engine's Run does the work. Triggers and
 * exceptions created in the target make chosen steps fail. A test that runs again first builds a
 * new engine, and settings made on the old one have to be repeated.
 */
#include "transferfixture.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// A series of sales documents (kind 41, type 2) and one of purchases (kind 21, type 1).
void AddSeries(TIBData &db, int salesId, int purchasesId)
{
    // The codes are fixed and the ids come from the caller, so two databases can hold the same
    // series under different ids and show that it is matched by code.
    TransferTest::Exec(db, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (%1, 'ΤΔΑ', "
                                          "'Τιμολόγιο', 41)")
                               .arg(salesId));
    TransferTest::Exec(db, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (%1, 'ΤΑΓ', "
                                          "'Αγορά', 21)")
                               .arg(purchasesId));
}

// Type 1 is a supplier and 2 a customer in these tests. Code and name are pasted into the
// statement as they are, so they must not contain a single quote.
void AddAccount(TIBData &db, int id, const QString &code, int type, const QString &name)
{
    TransferTest::Exec(db, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (%1, '%2', "
                                          "'%3', %4)")
                               .arg(id)
                               .arg(code, name)
                               .arg(type));
}

// The document stands at position 7, so it is identified by RC_ID and RC_POS together, such as
// 1/7. Its number is the id padded to six digits: 1 gives '000001'.
void AddDocument(TIBData &db, int id, int series, int account)
{
    TransferTest::Exec(db, QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, "
                                          "ACC_ID, RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (%1, 7, "
                                          "'2024-03-01', '10:00', 0, %2, '%3', %4, 0, 0, 'F', 1)")
                               .arg(id)
                               .arg(series)
                               .arg(id, 6, 10, QChar(u'0'))
                               .arg(account));
}

// A line belongs to its document through RC_ID and IS_POS, so the 7 here has to stay equal to the
// RC_POS that AddDocument writes.
void AddLine(TIBData &db, int lineId, int document, int account, const QString &barcode)
{
    TransferTest::Exec(db, QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_DATE, IS_TIME, ACC_ID, "
                                          "IT_BARCODE, IS_QUANT) VALUES (%1, %2, 7, '2024-03-01', '10:00', %3, '%4', 1)")
                               .arg(lineId)
                               .arg(document)
                               .arg(account)
                               .arg(barcode));
}

// Tied to its document as the lines are, through RC_ID and the fixed position 7.
void AddPayment(TIBData &db, int paymentId, int document, int account)
{
    TransferTest::Exec(db, QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_DATE, PT_TIME, ACC_ID, "
                                          "PT_VALUE) VALUES (%1, %2, 7, 1, '2024-03-01', '10:00', %3, 12.5)")
                               .arg(paymentId)
                               .arg(document)
                               .arg(account));
}

// Daily barcode rows 1 .. count of one day and position, in version order.
void AddDailyBarcodes(TIBData &db, int count)
{
    // The loop runs inside the server as one statement. The quantity equals the row number, so the
    // sum over n rows is n(n+1)/2, and no barcode occurs twice.
    TransferTest::Exec(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                          "INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT) "
                                          "VALUES (:I, '2024-03-01', 1, 'B' || :I, :I); I = I + 1; END END")
                               .arg(count));
}

} // namespace

// The source document refers to supplier 50 and series 11, ids that mean nothing at the target.
// The supplier is missing there and must be created before the document can refer to it.
TEST_F(TransferTest, AMissingSupplierIsInsertedFirstAndTheDocumentGetsItsNewId)
{
    AddSeries(source, 10, 11);
    // Other ids than at the source, so a series id copied unchanged would show up as 11 instead of
    // 21.
    AddSeries(target, 20, 21);
    AddAccount(source, 50, QStringLiteral("S100"), 1, QStringLiteral("Προμηθευτής Α"));
    AddDocument(source, 1, 11, 50);
    // The next account number is 501, far from the source's 50, so the two cannot be confused in
    // the checks.
    Exec(target, QStringLiteral("ALTER SEQUENCE ACCOUNT_SEQ RESTART WITH 500"));

    Select(QStringLiteral("RECEIPT,1"));
    EXPECT_TRUE(RunOk());

    EXPECT_EQ(Count(target, QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_CODE='S100' AND ACC_TYPE=1")), 501);
    EXPECT_EQ(Value(target, QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID=501")).toString(),
        QStringLiteral("Προμηθευτής Α"));
    EXPECT_EQ(Count(target, QStringLiteral("SELECT ACC_ID FROM RECEIPT WHERE RC_ID=1 AND RC_POS=7")), 501);
    // The series is the target's own, found by its code.
    EXPECT_EQ(Count(target, QStringLiteral("SELECT DS_ID FROM RECEIPT WHERE RC_ID=1 AND RC_POS=7")), 21);
    // The supplier is announced before the document.
    const qsizetype supplier = messages.indexOf(QRegularExpression(QStringLiteral("^  Εισαγωγή \"Προμηθευτές\" : .*S100.*")));
    const qsizetype document = messages.indexOf(QRegularExpression(QStringLiteral("^  Εισαγωγή \"Παραστατικά Αγοράς\" : .*")));
    // A missing message has index -1, and the comparison after this one would then pass for a
    // document without its supplier. This check rules that out.
    EXPECT_GE(supplier, 0) << Messages();
    EXPECT_GT(document, supplier) << Messages();
    EXPECT_EQ(messages.value(0), QStringLiteral("Αρχείο : Παραστατικά Αγοράς"));
    EXPECT_EQ(levels.value(0), QStringLiteral("0/4"));
    // The levels run parallel to the messages, so one index serves both lists. The supplier's
    // first number is 1, one deeper than the table heading's 0.
    EXPECT_EQ(levels.value(supplier), QStringLiteral("1/0"));
}

// The target already holds document 1/7 with three old lines and a payment. The transfer has to
// remove these and insert the source's two lines and one payment, and a second transfer must not
// add to them.
TEST_F(TransferTest, ASalesDocumentReplacesItsLinesAndPaymentsOnce)
{
    AddSeries(source, 10, 11);
    AddSeries(target, 10, 11);
    AddAccount(source, 60, QStringLiteral("C1"), 2, QStringLiteral("Πελάτης"));
    AddAccount(target, 60, QStringLiteral("C1"), 2, QStringLiteral("Πελάτης"));
    AddDocument(source, 1, 10, 60);
    AddLine(source, 1, 1, 60, QStringLiteral("NEW1"));
    AddLine(source, 2, 1, 60, QStringLiteral("NEW2"));
    AddPayment(source, 1, 1, 60);
    AddDocument(target, 1, 10, 60);
    for (int line = 1; line <= 3; ++line)
        AddLine(target, line, 1, 60, QStringLiteral("OLD%1").arg(line));
    AddPayment(target, 1, 1, 60);
    // Numbers from 901 and 701 on mark the rows the transfer inserts, as the rows set up by hand
    // have ids from 1 to 3.
    Exec(target, QStringLiteral("ALTER SEQUENCE ITEMSALE_SEQ RESTART WITH 900"));
    Exec(target, QStringLiteral("ALTER SEQUENCE PAYMENT_SEQ RESTART WITH 700"));

    Select(QStringLiteral("RECEIPT,2"));
    EXPECT_TRUE(RunOk());

    const auto lines = fb::SelectRows(target.IBTransaction,
        QStringLiteral("SELECT IS_ID, IT_BARCODE, RC_ID, IS_POS FROM ITEMSALE ORDER BY IS_ID"));
    QStringList stored;
    while (lines->next())
        stored.append(QStringLiteral("%1 %2 %3/%4")
                          .arg(lines->asInt64(0))
                          .arg(lines->asString(1))
                          .arg(lines->asInt64(2))
                          .arg(lines->asInt64(3)));
    // The old lines are gone and the new ones have ids from the target's sequence, not the
    // source's 1 and 2, while the link 1/7 is kept.
    EXPECT_EQ(stored, QStringList({QStringLiteral("901 NEW1 1/7"), QStringLiteral("902 NEW2 1/7")}));
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM PAYMENT")), 1);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT PT_ID FROM PAYMENT")), 701);

    // The document changes at the source and travels again: its lines are replaced again, not added.
    Exec(source, QStringLiteral("UPDATE RECEIPT SET RC_COMMENT='Δεύτερη' WHERE RC_ID=1"));
    auto again = NewEngine();
    engine = std::move(again);
    // Starts after the version of the first run's last commit. The changed comment has given the
    // document a higher version, so it is found again.
    Select(QStringLiteral("RECEIPT,2"), commits.last());
    EXPECT_TRUE(RunOk());
    // Two and not four: the lines did not change, yet they are deleted and inserted again along
    // with their document.
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")), 2);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM PAYMENT")), 1);
    EXPECT_EQ(Value(target, QStringLiteral("SELECT RC_COMMENT FROM RECEIPT")).toString(), QStringLiteral("Δεύτερη"));
}

// 2500 rows at the default batch of 1000 make three commits, the last with 500 rows. A commit
// reports the version of the last row in it, so the first one equals that of row 1000.
TEST_F(TransferTest, RowsAreCommittedInBatches)
{
    AddDailyBarcodes(source, 2500);
    const int lastVersion = Count(source, QStringLiteral("SELECT MAX(REC_VERSION) FROM DAILYBARCODE"));
    const int version1000 = Count(source, QStringLiteral("SELECT REC_VERSION FROM DAILYBARCODE WHERE DB_ID=1000"));
    QList<int> progress;
    engine->OnProgress = [&progress](int value, int count) {
        // In a run between databases both arguments are the row count; there is no percentage as
        // in the import from a file.
        EXPECT_EQ(value, count);
        progress.append(count);
    };
    Select(QStringLiteral("DAILYBARCODE"));
    EXPECT_TRUE(RunOk());

    EXPECT_EQ(commits.size(), 3);
    EXPECT_EQ(commits.value(0), version1000);
    EXPECT_EQ(engine->RowsCommitted, 2500);
    EXPECT_EQ(engine->LastVersion, lastVersion);
    // One call for each of the 2500 rows and one at the end.
    EXPECT_EQ(progress.size(), 2501);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM DAILYBARCODE")), 2500);
    // The sum is 3126250. It catches a row that was lost while another came twice, which the count
    // alone would miss.
    EXPECT_EQ(Count(target, QStringLiteral("SELECT SUM(DB_QUANT) FROM DAILYBARCODE")), 2500 * 2501 / 2);
}

// The one commit reports version 0 and not the 77 the run started from, so a receiver of these
// versions cannot take the number as a place to resume from.
TEST_F(TransferTest, WithNoRowsTheRunCommitsOnceAtVersionZero)
{
    Select(QStringLiteral("DAILYBARCODE"), 77);
    EXPECT_TRUE(RunOk());
    EXPECT_EQ(commits, QList<int>({0}));
    EXPECT_EQ(engine->RowsCommitted, 0);
}

// The same customer is sent three times, and the later runs give no start version, so the row is
// read again. What prevents an update is the comparison of its fields with the stored row, not its
// version.
TEST_F(TransferTest, AnUnchangedRowIsNotUpdatedAndAChangedOneIs)
{
    AddAccount(source, 60, QStringLiteral("C1"), 2, QStringLiteral("Πελάτης"));
    Select(QStringLiteral("ACCOUNT,2"));
    EXPECT_TRUE(RunOk());
    // The target's own version changes when the row is written, so an equal number after the
    // second run shows that no update took place.
    const int stored = Count(target, QStringLiteral("SELECT REC_VERSION FROM ACCOUNT WHERE ACC_CODE='C1'"));

    // Cleared so that the list below holds the second run alone, which reports the table heading
    // and no row.
    messages.clear();
    engine = NewEngine();
    Select(QStringLiteral("ACCOUNT,2"));
    EXPECT_TRUE(RunOk());
    EXPECT_EQ(Count(target, QStringLiteral("SELECT REC_VERSION FROM ACCOUNT WHERE ACC_CODE='C1'")), stored);
    EXPECT_EQ(messages, QStringList({QStringLiteral("Αρχείο : Πελάτες")}));

    Exec(source, QStringLiteral("UPDATE ACCOUNT SET ACC_NAME='Πελάτης Β' WHERE ACC_ID=60"));
    messages.clear();
    engine = NewEngine();
    Select(QStringLiteral("ACCOUNT,2"));
    EXPECT_TRUE(RunOk());
    EXPECT_EQ(Value(target, QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_CODE='C1'")).toString(),
        QStringLiteral("Πελάτης Β"));
    ASSERT_EQ(messages.size(), 2) << Messages();
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("  Μεταβολή \"Πελάτες\" : "))) << Messages();
    // An update names the fields that differ, here only the one changed above.
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral(" (ACC_NAME)"))) << Messages();
}

TEST_F(TransferTest, ALocalItemIsInsertedButNeverUpdated)
{
    Exec(source, QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_LOCAL) "
                                "VALUES (5, 'I5', 'Τοπικό', 'Τοπικό', 1, '2024-03-01', 'F')"));
    // The dictionary carries no REC_DATE: a new item at the target takes the day it arrives.
    engine->SynchroLocalItems = true;
    // The first run has to insert the item, since the second part of the test needs a stored row
    // that could be overwritten.
    Select(QStringLiteral("ITEM"));
    EXPECT_TRUE(RunOk());
    EXPECT_EQ(Value(target, QStringLiteral("SELECT IT_LOCAL FROM ITEM WHERE IT_CODE='I5'")).toString(), QStringLiteral("F"));

    Exec(source, QStringLiteral("UPDATE ITEM SET IT_DESC='Αλλαγμένο' WHERE IT_ID=5"));
    engine = NewEngine();
    // The switch belongs to the engine object, so the new engine needs it set again.
    engine->SynchroLocalItems = true;
    Select(QStringLiteral("ITEM"));
    EXPECT_TRUE(RunOk());
    // The old description stays although the source row has changed and the run succeeds.
    EXPECT_EQ(Value(target, QStringLiteral("SELECT IT_DESC FROM ITEM WHERE IT_CODE='I5'")).toString(),
        QStringLiteral("Τοπικό"));
}

TEST_F(TransferTest, AFailedLookupTowardsAStoreIsReportedWithTheDirection)
{
    // A barcode longer than the store's column cannot be looked up there.
    Exec(source, QStringLiteral("ALTER TABLE DAILYBARCODE ALTER DB_BARCODE TYPE VARCHAR(40)"));
    Exec(source, QStringLiteral("INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE) VALUES "
                                "(1, '2024-03-01', 1, '1234567890123456789012345678901234567890')"));
    // Gives the lookup error its 1 as first digit, as in 120 below; the closing codes 03 and 01
    // stay without it.
    engine->Direction = 1;
    Select(QStringLiteral("DAILYBARCODE"));
    EXPECT_THROW(engine->Run(), ETransferError);
    EXPECT_TRUE(HasMessage(QStringLiteral("Σφάλμα (κωδ:120) κατά το άνοιγμα της εγγραφής (Ημερήσια αναφορά Barcode : )")))
        << Messages();
    EXPECT_TRUE(HasMessage(QStringLiteral("Σφάλμα (κωδ:03)"))) << Messages();
    // The summary of the whole run comes after the detailed messages, so it is the last one.
    EXPECT_EQ(messages.last(), QStringLiteral("Σφάλμα (κωδ:01) κατά το συνχρονισμό των δεδομένων"));
    EXPECT_EQ(engine->RowsCommitted, 0);
}

// A refused commit must leave version, row count and stored rows at the batch before, because the
// next run relies on that version to continue.
TEST_F(TransferTest, AFailedCommitEndsTheRunAtTheLastCommittedVersion)
{
    AddDailyBarcodes(source, 2500);
    const int version1000 = Count(source, QStringLiteral("SELECT REC_VERSION FROM DAILYBARCODE WHERE DB_ID=1000"));
    Exec(target, QStringLiteral("CREATE EXCEPTION E_TEST_COMMIT 'commit refused'"));
    // At the first commit the table has 1000 rows and passes, at the second 2000, which is over
    // 1500 and refused.
    Exec(target, QStringLiteral("CREATE TRIGGER TEST_COMMIT ON TRANSACTION COMMIT AS BEGIN "
                                "IF ((SELECT COUNT(*) FROM DAILYBARCODE) > 1500) THEN EXCEPTION E_TEST_COMMIT; END"));

    Select(QStringLiteral("DAILYBARCODE"));
    EXPECT_THROW(engine->Run(), ETransferError);
    EXPECT_TRUE(HasMessage(QStringLiteral("Σφάλμα (κωδ:02)"))) << Messages();
    EXPECT_EQ(messages.last(), QStringLiteral("Σφάλμα (κωδ:01) κατά το συνχρονισμό των δεδομένων"));
    // Only the commit that succeeded is reported, so a stored version is never ahead of the stored
    // rows.
    EXPECT_EQ(commits, QList<int>({version1000}));
    EXPECT_EQ(engine->LastVersion, version1000);
    EXPECT_EQ(engine->RowsCommitted, 1000);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM DAILYBARCODE")), 1000);

    // The next run resumes after the stored version and loses nothing.
    Exec(target, QStringLiteral("DROP TRIGGER TEST_COMMIT"));
    engine = NewEngine();
    Select(QStringLiteral("DAILYBARCODE"), version1000);
    EXPECT_TRUE(RunOk());
    // 2500 different barcodes show that none was lost, and the plain count after it that none of
    // the first 1000 came twice.
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(DISTINCT DB_BARCODE) FROM DAILYBARCODE")), 2500);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM DAILYBARCODE")), 2500);
}

// When the old lines cannot be deleted, the new ones must not be added beside them. Document 2 has
// two lines at the target and three at the source, so a run that went on would leave five.
TEST_F(TransferTest, AFailedDeleteOfOldLinesEndsTheRunWithoutDoublingThem)
{
    AddSeries(source, 10, 11);
    AddSeries(target, 10, 11);
    AddAccount(source, 60, QStringLiteral("C1"), 2, QStringLiteral("Πελάτης"));
    AddAccount(target, 60, QStringLiteral("C1"), 2, QStringLiteral("Πελάτης"));
    // A new document first, then one that the target holds with two old lines.
    AddDocument(source, 1, 10, 60);
    AddLine(source, 1, 1, 60, QStringLiteral("A1"));
    AddDocument(source, 2, 10, 60);
    for (int line = 2; line <= 4; ++line)
        AddLine(source, line, 2, 60, QStringLiteral("B%1").arg(line));
    AddDocument(target, 2, 10, 60);
    AddLine(target, 1, 2, 60, QStringLiteral("OLD1"));
    AddLine(target, 2, 2, 60, QStringLiteral("OLD2"));
    Exec(target, QStringLiteral("ALTER SEQUENCE ITEMSALE_SEQ RESTART WITH 900"));
    Exec(target, QStringLiteral("CREATE EXCEPTION E_TEST_DELETE 'delete refused'"));
    // The trigger fires per deleted row. Document 1 has no lines at the target, so it is not
    // affected; document 2 is the first to meet the trigger.
    Exec(target, QStringLiteral("CREATE TRIGGER TEST_NO_DELETE FOR ITEMSALE BEFORE DELETE AS BEGIN "
                                "EXCEPTION E_TEST_DELETE; END"));
    const int firstVersion = Count(source, QStringLiteral("SELECT REC_VERSION FROM RECEIPT WHERE RC_ID=1"));

    // One row a batch commits document 1 by itself. In a larger batch it would be lost together
    // with document 2, and the checks for version and count would say nothing.
    engine->SetCommitEvery(1);
    engine->Direction = 1;
    Select(QStringLiteral("RECEIPT,2"));
    EXPECT_THROW(engine->Run(), ETransferError);
    EXPECT_TRUE(HasMessage(QStringLiteral("Σφάλμα (κωδ:119)"))) << Messages();
    EXPECT_EQ(engine->LastVersion, firstVersion);
    EXPECT_EQ(engine->RowsCommitted, 1);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE RC_ID=1")), 1);
    // Still the two old lines, neither removed nor joined by B2 to B4.
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE RC_ID=2")), 2);
}

// Date, position and barcode form the key. Row 2 shares date and position with row 1 but has no
// barcode, so it becomes a row of its own and does not overwrite the quantity 5. Row 3 has none of
// the three and is left out, which makes two rows.
TEST_F(TransferTest, APartlyNullKeyMatchesNoOtherRowAndAnAllNullKeyIsSkipped)
{
    Exec(source, QStringLiteral("INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT) VALUES "
                                "(1, '2024-03-01', 1, 'A', 5)"));
    Exec(source, QStringLiteral("INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT) VALUES "
                                "(2, '2024-03-01', 1, NULL, 9)"));
    Exec(source, QStringLiteral("INSERT INTO DAILYBARCODE (DB_ID, DB_QUANT) VALUES (3, 11)"));
    Select(QStringLiteral("DAILYBARCODE"));
    EXPECT_TRUE(RunOk());
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM DAILYBARCODE")), 2);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT DB_QUANT FROM DAILYBARCODE WHERE DB_BARCODE='A'")), 5);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT DB_QUANT FROM DAILYBARCODE WHERE DB_BARCODE IS NULL")), 9);
}

// The store price match of a base price: which target row a run towards a store updates.
struct BasePriceCase
{
    const char *name;
    QList<int> targetStartDays;  // start dates of the target's active base rows, in days from today
    int expectedUpdatedStart;    // the start day of the row that gets the new price; 99 for a new row
};

// Adds the parameter to the fixture, so the cases differ only in the price rows the target starts
// with.
class StorePriceMatch : public TransferTest, public ::testing::WithParamInterface<BasePriceCase>
{
};

// The source has one base price of 9.5 that started yesterday. Of the target's rows, those
// starting after today do not count, and the latest of the others takes the price.
TEST_P(StorePriceMatch, ABasePriceGoesIntoTheRowInForceThatStartedLast)
{
    const BasePriceCase &c = GetParam();
    const QDate today = QDate::currentDate();
    const auto dateText = [&today](int days) { return today.addDays(days).toString(Qt::ISODate); };
    // The price 9.5 serves as a marker: the target's rows are set up with price 1, so a row with
    // 9.5 was written by the run.
    Exec(source, QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1, IP_PRICE, IP_ACTIVE, "
                                "ACC_PRICEID) VALUES (1, 1, 'P1', '%1', 9.5, 'A', 0)")
                           .arg(dateText(-1)));
    // Ids rise in the order of the list, so a case also fixes the order in which the target's rows
    // were entered.
    int id = 10;
    for (const int days : c.targetStartDays)
        Exec(target, QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1, IP_PRICE, "
                                    "IP_ACTIVE, ACC_PRICEID) VALUES (%1, 1, 'P1', '%2', 1, 'A', 0)")
                               .arg(id++)
                               .arg(dateText(days)));
    engine->Direction = 1;
    Select(QStringLiteral("ITEMPRICE,1"));
    EXPECT_TRUE(RunOk());

    const auto rows = fb::SelectRows(target.IBTransaction,
        QStringLiteral("SELECT IP_DATEVALID1, IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE='P1' ORDER BY IP_ID"));
    int updated = 0;
    int rowCount = 0;
    while (rows->next()) {
        ++rowCount;
        if (rows->asDouble(1) == 9.5) {
            ++updated;
            const int start = int(today.daysTo(rows->asDate(0)));
            // An updated row keeps its own start date, such as -5, although the source's is -1. A
            // new row takes the source's date, so 99 stands for an expected -1.
            EXPECT_EQ(c.expectedUpdatedStart == 99 ? -1 : c.expectedUpdatedStart, start) << c.name;
        }
    }
    EXPECT_EQ(updated, 1) << c.name;
    // The row count grows by one only where a new row is expected, so an update that also inserted
    // would fail here.
    EXPECT_EQ(rowCount, c.targetStartDays.size() + (c.expectedUpdatedStart == 99 ? 1 : 0)) << c.name;
}

// With starts at 10, -30 and -5 days the first lies in the future and -5 is later than -30, so -5
// is the answer. A start today already counts as in force, and a future row alone is left as it is
// beside a new one.
INSTANTIATE_TEST_SUITE_P(Cases, StorePriceMatch,
    ::testing::Values(BasePriceCase{"future row seen first", {10, -30, -5}, -5},
        BasePriceCase{"starting today", {-3, 0}, 0},
        BasePriceCase{"only a future row", {10}, 99},
        BasePriceCase{"no row", {}, 99}),
    [](const ::testing::TestParamInfo<BasePriceCase> &info) {
        std::string name = info.param.name;
        // Spaces are not allowed in test names, so "no row" becomes "no_row".
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// An item sent to a store that lacks its VAT category takes the category along: the
// store supplies the islands rate the dictionary does not carry (the normal rate).
TEST_F(TransferTest, AnItemBringsAlongAVatCategoryTheStoreLacks)
{
    Exec(source,
        QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (40, 'Z', 24, 17)"));
    Exec(source,
        QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES (501, "
                       "'I1', 'Είδος', 'Είδος', 40, CURRENT_DATE)"));
    Exec(source,
        QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1, IP_PRICE, IP_ACTIVE, "
                       "ACC_PRICEID) VALUES (601, 501, 'B1', '2024-01-01', 9.5, 'A', 0)"));
    // The category's new id will be 71, which differs from the source's 40 and shows whether the
    // item was given the target's id.
    Exec(target, QStringLiteral("ALTER SEQUENCE VAT_SEQ RESTART WITH 70"));
    // The test says something only if the category is really absent at the start.
    ASSERT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM VAT WHERE VAT_CODE = 'Z'")), 0);

    engine->Direction = 1;
    // Only prices are selected. The price needs its item and the item its VAT category, so the run
    // has to create them in the opposite order: category, item, price.
    Select(QStringLiteral("ITEMPRICE,1"));
    EXPECT_TRUE(RunOk());

    // Reading the category through the item checks the link as well as the rates. The source's
    // second rate 17 does not arrive; the row has 24.00 twice.
    EXPECT_EQ(Value(target,
                  QStringLiteral("SELECT V.VAT_ID || ' ' || V.VAT_DATA || ' ' || V.VAT_DATA2 FROM ITEM I "
                                 "JOIN VAT V ON V.VAT_ID = I.VAT_ID WHERE I.IT_CODE = 'I1'"))
                  .toString(),
        QStringLiteral("71 24.00 24.00"));
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = 'B1'")), 1);
}

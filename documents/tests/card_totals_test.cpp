/*
 * Checks the points totals of loyalty cards against a real test database. The fixture writes
 * documents with plain SQL, lets the database's triggers post them to CARDTOTAL, and reads the
 * rows back as short texts that can be compared at once. The same rows are then measured against
 * RebuildCardTotals, which computes them again from the documents. Further tests cover the
 * GETPOINTS procedure, the loyalty rules and presents in force today, and the card operations that
 * need no database.
 */
#include <documents/model/CardTotals.h>
#include <documents/model/LoyaltyRules.h>

#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Kinds of the template: 1 a sales kind, 143 its cancelling kind, 210 the points
// documents; this site is serial 1.
class CardTotalsTest : public DataModTest
{
protected:
    // The serial has to be stored before the cards are inserted: inserting a card creates its zero
    // row for the site only when a site serial is set. C1 and C2 therefore start every test as "0
    // 0 0 0 0".
    void SetUp() override
    {
        DataModTest::SetUp();
        exec(u"UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('SERIALID', 1) MATCHING (PRM_NAME)"_s);
        addCard(u"C1"_s);
        addCard(u"C2"_s);
    }

    static void exec(const QString &sql) { DataMod->ExecSQL(sql, true); }
    // Commits what is pending on the shared transaction and keeps it running, then selects. A call
    // therefore also ends any unsaved work of the test on that transaction.
    static QVariant value(const QString &sql)
    {
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction, sql);
    }
    // The code is pasted into the statement as it is, so it must hold no quote.
    static void addCard(const QString &code)
    {
        exec(u"INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE) VALUES ('%1', 'Μέλος', CURRENT_DATE)"_s.arg(code));
    }
    // Listed as first debit, second debit, first credit, second credit, the same order in which
    // total() prints them.
    struct Points
    {
        double Deb = 0, Deb2 = 0, Cred = 0, Cred2 = 0;
    };
    // A document of the kind with the card and points; returns its RC_ID.
    static int addDocument(int kind, const QString &card, Points points, int state = 0, int cardNum = 0,
                           int pos = 1)
    {
        // Shared by all tests of the process, so each document gets an RC_ID of its own, from 101
        // on. That is why deleteDocument() can find a document by RC_ID without its position.
        static int next = 100;
        const int id = ++next;
        // Each arg() fills the lowest marker still left, so the calls must follow the numbering
        // from %1 to %10. A card text with a percent sign and digits would be taken for a marker.
        // A null card is stored as NULL, any other in quotes.
        exec(u"INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_VATFLAG, "
             "RC_PRINTED, PA_ID, RC_CARDNO, RC_PTDEB, RC_PTDEB2, RC_PTCRED, RC_PTCRED2, RC_CARDNUM, RC_VALUE) "
             "VALUES (%1, %2, '2026-03-10', '10:00', %3, 1, 1, %4, 0, 'F', 1, %5, %6, %7, %8, %9, %10, 10)"_s.arg(id)
                 .arg(pos)
                 .arg(kind)
                 .arg(state)
                 .arg(card.isNull() ? u"NULL"_s : u"'"_s + card + u"'"_s)
                 .arg(points.Deb)
                 .arg(points.Deb2)
                 .arg(points.Cred)
                 .arg(points.Cred2)
                 .arg(cardNum));
        return id;
    }
    static void deleteDocument(int id) { exec(u"DELETE FROM RECEIPT WHERE RC_ID = %1"_s.arg(id)); }
    // "D1 D2 C1 C2 CNT" of the card's row of site 1; empty without a row.
    static QString total(const QString &card)
    {
        // A card has at most one row per position here, so the first row is the whole answer.
        const QStringList rows = totals(u"CD_POS = 1 AND CD_CODE = '%1'"_s.arg(card), false);
        return rows.isEmpty() ? QString() : rows.first();
    }
    // "CODE POS D1 D2 C1 C2 CNT PRESENTS" of the rows of the condition (without code,
    // position and presents when whole is false).
    static QStringList totals(const QString &condition, bool whole)
    {
        fb::Transaction &t = DataMod->IBTransaction;
        if (!t.isActive())
            t.start();
        // Commits first, as value() does, so pending work of the test is saved before the totals
        // are read.
        t.commitRetaining();
        fb::Query query(&t, u"SELECT CD_CODE, CD_POS, CTL_DEBIT1, CTL_DEBIT2, CTL_CREDIT1, CTL_CREDIT2, CTL_COUNTER, "
                            "CTL_PRESENTS FROM CARDTOTAL WHERE %1 ORDER BY CD_CODE, CD_POS"_s.arg(condition));
        query.execute();
        QStringList rows;
        while (query.next()) {
            QStringList row;
            // Columns 0 and 1 are the code and position and are kept as text. The figures go
            // through double, so they print without trailing zeros and 2.5 reads the same whatever
            // the scale of its column. The short form stops before the presents in column 7.
            for (int i = whole ? 0 : 2; i < (whole ? 8 : 7); ++i)
                row.append(i < 2 ? query.value(i).toString() : QString::number(query.asDouble(i)));
            rows.append(row.join(u' '));
        }
        return rows;
    }
    // Every row of CARDTOTAL, one text each.
    static QStringList allTotals() { return totals(u"1 = 1"_s, true); }
    // The rebuild of site 1 in a transaction of its own; the error text, empty on success.
    QString rebuild()
    {
        // A second connection sees only committed work, so changes to the documents must be
        // committed before the call. The transaction waits on conflicts, so an uncommitted change
        // to the same totals elsewhere could hold it up.
        fb::Connection connection;
        connection.setDatabaseName(db.path());
        connection.setParams({u"user_name=SYSDBA"_s});
        connection.open();
        fb::Transaction transaction;
        transaction.setConnection(&connection);
        transaction.setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
        transaction.start();
        try {
            RebuildCardTotals(transaction, 1, CardTotalPositions(transaction, 1));
            // Inside the try block, so a commit that fails is rolled back and reported like a
            // failed rebuild. Errors of opening or starting lie outside it and leave the method as
            // exceptions.
            transaction.commit();
        } catch (const std::exception &error) {
            transaction.rollback();
            return QString::fromUtf8(error.what());
        }
        return {};
    }
};

TEST_F(CardTotalsTest, GetPointsRowsByPosition)
{
    exec(u"INSERT INTO CARD (CD_CODE, CD_DATE) VALUES ('NOROW', CURRENT_DATE)"_s);
    // Inserting the card already created its zero row, which has to go for the case without
    // totals.
    exec(u"DELETE FROM CARDTOTAL WHERE CD_CODE = 'NOROW'"_s);
    addDocument(1, u"C1"_s, {5, 1, 2, 0});
    exec(u"INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_COUNTER) VALUES ('C1', 2, 7, 3)"_s);
    // The second argument selects the rows: -2 gives none, -1 one row for each position, 0 a
    // single sum over the positions and a positive number that position alone.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM GETPOINTS('C1', -2)"_s).toInt(), 0);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM GETPOINTS('C1', -1)"_s).toInt(), 2);
    // Position 1 holds 5 - 2 = 3 points from one document and position 2 holds 7 from three, so
    // the sum is 10 points and a count of 4. The summed row has no position, which COALESCE turns
    // into 0.
    EXPECT_EQ(value(u"SELECT CD_TPOINT1 || ' ' || CD_CNT || ' ' || COALESCE(CD_POS, 0) FROM GETPOINTS('C1', 0)"_s)
                  .toString(),
              u"10 4 0"_s);
    EXPECT_EQ(value(u"SELECT CD_TPOINT1 || ' ' || CD_POS FROM GETPOINTS('C1', 2)"_s).toString(), u"7 2"_s);
    // No totals: one row whose every value is empty.
    for (const QString &pos : {u"0"_s, u"1"_s}) {
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM GETPOINTS('NOROW', %1)"_s.arg(pos)).toInt(), 1);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM GETPOINTS('NOROW', %1) WHERE CD_CODE IS NULL AND CD_POS IS NULL "
                        "AND CD_TPOINT1 IS NULL AND CD_TPOINT2 IS NULL AND CD_DEBIT1 IS NULL AND CD_CREDIT1 IS NULL "
                        "AND CD_DEBIT2 IS NULL AND CD_CREDIT2 IS NULL AND CD_CNT IS NULL"_s.arg(pos))
                      .toInt(),
                  1);
    }
    // A card without a row reads as zeros through ReadCardTotals, where the procedure gives NULLs.
    const TCardTotals none = ReadCardTotals(DataMod->IBTransaction, u"NOROW"_s);
    EXPECT_EQ(none.Debit1 + none.Credit1 + none.Debit2 + none.Credit2, 0);
}

TEST_F(CardTotalsTest, ACardInsertedWithoutSiteSerialGetsNoRow)
{
    // With serial 0 neither inserting the card nor posting a document for it creates a row.
    exec(u"UPDATE APPINFO SET PRM_INT = 0 WHERE PRM_NAME = 'SERIALID'"_s);
    addCard(u"C9"_s);
    addDocument(1, u"C9"_s, {5, 0, 0, 0});
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM CARDTOTAL WHERE CD_CODE = 'C9'"_s).toInt(), 0);
    // C1 got its row in SetUp, while the serial was still 1, and keeps it.
    EXPECT_EQ(total(u"C1"_s), u"0 0 0 0 0"_s);
}

TEST_F(CardTotalsTest, CancellingSalesAndPointsDocumentsPostBothWays)
{
    const int sale = addDocument(1, u"C1"_s, {10, 4, 3, 1});
    EXPECT_EQ(total(u"C1"_s), u"10 4 3 1 1"_s);
    // A cancelling sales document subtracts its points and lowers the counter.
    const int cancel = addDocument(143, u"C1"_s, {6, 2, 1, 0});
    // 10 - 6, 4 - 2, 3 - 1 and 1 - 0 leave 4 2 2 1, and the counter goes from 1 back to 0.
    EXPECT_EQ(total(u"C1"_s), u"4 2 2 1 0"_s);
    // Deleting a document takes back exactly what its insert posted, here by adding the cancelled
    // points again.
    deleteDocument(cancel);
    EXPECT_EQ(total(u"C1"_s), u"10 4 3 1 1"_s);
    // A points document changes the points, never the counter.
    const int points = addDocument(LoyaltyPointsKind, u"C1"_s, {-10, 0, 0, 0});
    // The negative amount is added as it stands: 10 - 10 = 0 while the counter remains 1.
    EXPECT_EQ(total(u"C1"_s), u"0 4 3 1 1"_s);
    deleteDocument(points);
    EXPECT_EQ(total(u"C1"_s), u"10 4 3 1 1"_s);
    deleteDocument(sale);
    EXPECT_EQ(total(u"C1"_s), u"0 0 0 0 0"_s);
}

TEST_F(CardTotalsTest, PendingSkippedAndUncountedDocumentsPostNothing)
{
    // A pending document, one marked to be skipped and one of a kind that does not count.
    const int pending = addDocument(1, u"C1"_s, {5, 0, 0, 0}, 1);
    const int skipped = addDocument(1, u"C1"_s, {7, 0, 0, 0}, 0, 2);
    const int other = addDocument(47, u"C1"_s, {9, 0, 0, 0});
    addDocument(1, u""_s, {9, 0, 0, 0});
    EXPECT_EQ(total(u"C1"_s), u"0 0 0 0 0"_s);
    // Deleting them must be as silent as inserting them; a delete that posted would leave negative
    // totals.
    for (int id : {pending, skipped, other})
        deleteDocument(id);
    EXPECT_EQ(total(u"C1"_s), u"0 0 0 0 0"_s);
    // A document marked 1 posts and has its mark set back to 0.
    const int marked = addDocument(1, u"C1"_s, {1, 0, 0, 0}, 0, 1);
    EXPECT_EQ(value(u"SELECT RC_CARDNUM FROM RECEIPT WHERE RC_ID = %1"_s.arg(marked)).toInt(), 0);
    EXPECT_EQ(total(u"C1"_s), u"1 0 0 0 1"_s);
}

TEST_F(CardTotalsTest, UpdatesReachTheTotalsThroughTheRebuildOnly)
{
    const int sale = addDocument(1, u"C1"_s, {10, 0, 0, 0});
    const int pending = addDocument(1, u"C1"_s, {5, 0, 0, 0}, 1);
    // Neither the new amount nor the release from pending reaches the row, which still shows the
    // 10 posted at insert.
    exec(u"UPDATE RECEIPT SET RC_PTDEB = 30 WHERE RC_ID = %1"_s.arg(sale));
    exec(u"UPDATE RECEIPT SET RC_STATE = 0 WHERE RC_ID = %1"_s.arg(pending));
    EXPECT_EQ(total(u"C1"_s), u"10 0 0 0 1"_s);
    ASSERT_EQ(rebuild(), QString());
    // The rebuild reads the documents as they now are: 30 + 5 = 35 points from two documents.
    EXPECT_EQ(total(u"C1"_s), u"35 0 0 0 2"_s);
}

TEST_F(CardTotalsTest, TheRebuildGivesWhatTheTriggersGave)
{
    // Presents and a row of position 2 are set up first, as figures that the rebuild must not
    // touch.
    exec(u"UPDATE CARDTOTAL SET CTL_PRESENTS = 4 WHERE CD_CODE = 'C2'"_s);
    exec(u"INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_COUNTER) VALUES ('C1', 2, 7, 3)"_s);
    // A card whose documents arrive before its row: the trigger creates it.
    const int early = addDocument(1, u"C3"_s, {2, 0, 0, 0});
    const int a = addDocument(1, u"C1"_s, {10, 4, 3, 1});
    // The cancelling document outlives the sale a, so site 1's row of C1 ends below zero: debit -6
    // and counter -1.
    addDocument(143, u"C1"_s, {6, 2, 1, 0});
    addDocument(LoyaltyPointsKind, u"C2"_s, {-1, 0, 0, 0});
    addDocument(1, u"C2"_s, {3.5, 0, 0, 0});
    const int b = addDocument(1, u"C2"_s, {8, 0, 0, 0});
    // One pending and one skipped document, which the rebuild has to leave out just as the
    // triggers did.
    addDocument(1, u"C1"_s, {4, 0, 0, 0}, 1);
    addDocument(1, u"C1"_s, {4, 0, 0, 0}, 0, 2);
    deleteDocument(b);
    deleteDocument(a);
    addDocument(1, u"C3"_s, {1, 1, 1, 1});
    const QStringList byTriggers = allTotals();
    // Two documents were posted for C3, yet the second one found the row made by the first.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM CARDTOTAL WHERE CD_CODE = 'C3'"_s).toInt(), 1) << early;

    // Rows of this site changed by hand, one deleted: the rebuild brings them back.
    exec(u"UPDATE CARDTOTAL SET CTL_DEBIT1 = 99, CTL_COUNTER = 9 WHERE CD_POS = 1"_s);
    exec(u"DELETE FROM CARDTOTAL WHERE CD_CODE = 'C3'"_s);
    ASSERT_EQ(rebuild(), QString());
    EXPECT_EQ(allTotals(), byTriggers);
    // Another site's row and the presents are left alone.
    EXPECT_TRUE(byTriggers.contains(u"C1 2 7 0 0 0 3 0"_s)) << byTriggers.join(u"; ").toStdString();
    // C2 holds -1 + 3.5 = 2.5 points. The 8 came and went with its document, and the points
    // document is not counted, so the counter is 1. The 4 presents set by hand are still there.
    EXPECT_TRUE(byTriggers.contains(u"C2 1 2.5 0 0 0 1 4"_s)) << byTriggers.join(u"; ").toStdString();
}

TEST_F(CardTotalsTest, TheRebuildCountsTheBranchCashRegisters)
{
    // Gives the branch the serial of this site, which ties its cash registers to the site's
    // totals.
    exec(u"UPDATE BRANCH SET BR_SN = 1 WHERE BR_ID = 1"_s);
    exec(u"INSERT INTO CASH (CA_ID, CA_NO, CA_POS, BR_ID) VALUES (1, 1, 31, 1)"_s);
    addDocument(1, u"C1"_s, {5, 0, 0, 0}, 0, 0, 31);
    addDocument(1, u"C1"_s, {9, 0, 0, 0}, 0, 0, 77);  // a position of no register of this branch
    fb::Transaction &t = DataMod->IBTransaction;
    // CardTotalPositions gets the shared transaction stopped here, whereas rebuild() passes one
    // already started.
    if (t.isActive())
        t.commit();
    // The site's own position is in the list beside that of the register.
    EXPECT_EQ(CardTotalPositions(t, 1), (QList<int>{1, 31}));
    ASSERT_EQ(rebuild(), QString());
    // Position 31 counts towards the row of site 1 and 77 does not, so the total is 5 and not 14.
    EXPECT_EQ(total(u"C1"_s), u"5 0 0 0 1"_s);
}

TEST_F(CardTotalsTest, AFailingRebuildLeavesTheTotalsAsTheyWere)
{
    addDocument(1, u"C1"_s, {10, 0, 0, 0});
    // Posted before the refusing trigger exists, so the 2000 gets into the totals without an
    // error.
    addDocument(1, u"C2"_s, {2000, 0, 0, 0});
    const QStringList before = allTotals();
    exec(u"CREATE EXCEPTION TEST_REFUSED 'Το σύνολο απορρίφθηκε'"_s);
    // The exception must exist before the trigger that names it. From here on an update of C1 to
    // 10 passes while one of C2 to 2000 is refused, so the rebuild fails on real data.
    exec(u"CREATE TRIGGER TEST_CARDTOTAL_REFUSE FOR CARDTOTAL ACTIVE BEFORE UPDATE POSITION 5 AS BEGIN "
         "IF (NEW.CTL_DEBIT1 > 1000) THEN EXCEPTION TEST_REFUSED; END"_s);
    const QString error = rebuild();
    EXPECT_TRUE(error.contains(u"Το σύνολο απορρίφθηκε"_s)) << error.toStdString();
    // Whatever the rebuild had already written was rolled back with it.
    EXPECT_EQ(allTotals(), before);
}

TEST_F(CardTotalsTest, CardWithDocumentsAndGivenPresents)
{
    EXPECT_FALSE(CardHasDocuments(DataMod->IBTransaction, u"C2"_s));
    // Even a pending document without any points makes the card one that has documents.
    const int id = addDocument(1, u"C2"_s, {}, 1);
    EXPECT_TRUE(CardHasDocuments(DataMod->IBTransaction, u"C2"_s));

    fb::Transaction &t = DataMod->IBTransaction;
    // With neither a present nor a bonus given the call stores nothing, although it has a
    // description. The next call names present 5 and leaves the only row, as the count of 1 below
    // shows.
    InsertReceiptPresent(t, id, 1, 0, 0, u"Τίποτα"_s);
    InsertReceiptPresent(t, id, 1, 5, 0, u"Δώρο"_s);
    t.commitRetaining();
    EXPECT_EQ(value(u"SELECT COUNT(*) || ' ' || MAX(PR_ID) || ' ' || MAX(BN_ID) || ' ' || MAX(RP_DESC) "
                    "FROM RECEIPTPRESENT WHERE RC_ID = %1 AND RC_POS = 1"_s.arg(id))
                  .toString(),
              u"1 5 0 Δώρο"_s);
}

TEST_F(CardTotalsTest, LoyaltyDataReadsTheRulesAndPresentsOfTheDay)
{
    // The three rules test the date range: the first began yesterday and ends today, the second is
    // valid today only and the third ended yesterday. Both end days belong to the range, so two
    // rules remain.
    exec(u"INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE1, BN_DATE2, BN_TYPE, BN_MODE, BN_VALUE, BN_DATA, "
         "BN_EXCEPTION, VAT_ID, REC_VERSION) VALUES (1, '1', 'Α', CURRENT_DATE - 1, CURRENT_DATE, 9, 2, 50, 10, 'T', 1, 0)"_s);
    exec(u"INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE1, BN_DATE2, BN_TYPE, BN_MODE, BN_VALUE, BN_DATA, "
         "REC_VERSION) VALUES (2, '2', 'Β', CURRENT_DATE, CURRENT_DATE, 1, 3, 20, 5, 0)"_s);
    exec(u"INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE1, BN_DATE2, BN_TYPE, BN_MODE, BN_VALUE, BN_DATA, "
         "REC_VERSION) VALUES (3, '3', 'Γ', CURRENT_DATE - 9, CURRENT_DATE - 1, 1, 1, 0, 5, 0)"_s);
    exec(u"INSERT INTO BONUSITEM (BI_ID, BN_ID, BI_BARCODE, BI_TYPE, REC_VERSION) VALUES (1, 1, 'B7', 1, 0)"_s);
    exec(u"INSERT INTO PRESENT (PR_ID, PR_CODE, PR_DESC, PR_DATE1, PR_DATE2, PR_TYPE, PR_MODE, PR_VALUE, PR_DATA) "
         "VALUES (4, '4', 'Δώρο', CURRENT_DATE, CURRENT_DATE + 5, 1, 2, 3, 100)"_s);
    addDocument(1, u"C1"_s, {40, 2, 10, 0});

    fb::Transaction &t = DataMod->IBTransaction;
    const TCardBalance balance = ReadCardBalance(t, u"C1"_s);
    // The balance is debit less credit for each sort of points: 40 - 10 = 30 and 2 - 0 = 2.
    EXPECT_EQ(balance.Points1, 30);
    EXPECT_EQ(balance.Points2, 2);
    TLoyaltyData data(t);
    const TLoyaltyInputs inputs = data.Read(balance.Points1, balance.Points2);
    ASSERT_EQ(inputs.Rules.size(), 2);
    // Rule 2 has type 1 and rule 1 has type 9, so the type decides the order and not the id.
    EXPECT_EQ(inputs.Rules[0].Id, 2);  // ordered by type
    EXPECT_EQ(inputs.Rules[1].Id, 1);
    EXPECT_TRUE(inputs.Rules[1].Exception);
    EXPECT_EQ(inputs.Rules[1].Filters.VatId, 1);
    // The column was left NULL in the insert and must read as no filter, not as a filter on 0.
    EXPECT_FALSE(inputs.Rules[1].Filters.IttId.has_value());
    ASSERT_EQ(inputs.Presents.size(), 1);
    EXPECT_EQ(inputs.Presents[0].Data, 100);
    // The listed barcode belongs to rule 1 alone, so the same barcode is not listed for rule 2.
    EXPECT_TRUE(inputs.IsListed(1, u"B7"_s));
    EXPECT_FALSE(inputs.IsListed(2, u"B7"_s));
    EXPECT_FALSE(inputs.Attributes(u"NONE"_s).has_value());
}

TEST(CardOperationsTest, PresetsAndTheirLimits)
{
    // The limit itself is too small on either side of zero; an amount must exceed 0.0001 to count
    // as a preset. The range checked below, on the contrary, includes both its ends.
    EXPECT_FALSE(IsPointsPreset(0.0001));
    EXPECT_FALSE(IsPointsPreset(-0.0001));
    EXPECT_TRUE(IsPointsPreset(0.00011));
    EXPECT_TRUE(PointsAmountInRange(100000000));
    EXPECT_TRUE(PointsAmountInRange(-100000000));
    EXPECT_FALSE(PointsAmountInRange(100000000.01));
    EXPECT_FALSE(PointsAmountInRange(-100000001));
    const TCardTotals totals{10, 3, 7, 2};
    // The totals hold both figures of the first points and then both of the second, while the
    // amounts alternate between the two sorts. Zeroing the first sort of 10, 3, 7, 2 therefore
    // gives -10, 0, -3, 0, and the second 0, -7, 0, -2.
    EXPECT_EQ(ZeroingPresets(totals, true, false), (TPointAmounts{-10, 0, -3, 0}));
    EXPECT_EQ(ZeroingPresets(totals, false, true), (TPointAmounts{0, -7, 0, -2}));
    EXPECT_EQ(ZeroingPresets(totals, false, false), (TPointAmounts{}));
}

TEST(CardOperationsTest, ATransferMakesTheSecondDocumentOnlyAfterTheFirstWasSaved)
{
    const TCardTotals totals{10, 3, 7, 2};
    QList<TPointsDocumentRequest> asked;
    int saved = 0;
    // Stands in for the dialog: it records the request and reports it as saved while no more than
    // saved requests have been made. It reads both variables by reference, so asked must be
    // cleared before each new transfer.
    const TPointsDocumentOpener opener = [&](const TPointsDocumentRequest &request) {
        asked.append(request);
        return asked.size() <= saved;
    };
    saved = 2;
    // The result is the number of documents saved. The first takes the points off card A with
    // reversed signs, the second puts the same amounts on card B, and each comment names the other
    // card.
    EXPECT_EQ(TransferCardPoints(u"A"_s, totals, u"B"_s, opener), 2);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].CardCode, u"A"_s);
    EXPECT_EQ(asked[0].Presets, (TPointAmounts{-10, -7, -3, -2}));
    EXPECT_EQ(asked[0].Comment, u"Μεταφορά σε κάρτα B"_s);
    EXPECT_EQ(asked[1].CardCode, u"B"_s);
    EXPECT_EQ(asked[1].Presets, (TPointAmounts{10, 7, 3, 2}));
    EXPECT_EQ(asked[1].Comment, u"Μεταφορά απο κάρτα A"_s);
    // The first dialog cancelled: nothing more.
    asked.clear();
    saved = 0;
    EXPECT_EQ(TransferCardPoints(u"A"_s, totals, u"B"_s, opener), 0);
    // The refused request was still recorded, so exactly one was asked and none followed it.
    EXPECT_EQ(asked.size(), 1);
    asked.clear();
    // Without a target card no dialog is opened at all.
    EXPECT_EQ(TransferCardPoints(u"A"_s, totals, QString(), opener), 0);
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace

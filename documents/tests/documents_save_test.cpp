/*
 * Checks how a save numbers a document, what it stores, and what happens when it fails or meets
 * another station. A save takes its number from the series' counter, writes the rows and totals
 * and marks a converted source in one transaction, so a failure gives all of it back, and a lock
 * conflict makes it run again from the start. The tests with two stations drive the other
 * station's save step by step (BeginTry, TakeNumber, ApplyAll, then the commit) to hold its locks
 * while the station under test saves in a thread. Results are read back with SQL and with the
 * totals of the fixture.
 */
#include "documentsfixture.h"

#include <documents/model/DocumentModel.h>
#include <documents/model/DocumentNumbering.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>

#include <testsupport/storedrows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {


using NumberingTest = DocumentsTest;

TEST_F(NumberingTest, NextNumberFollowsTheSeriesOrTheCounterItShares)
{
    // Series 13 has a number 5 of its own, but it is numbered from the counter of series 10, named
    // in DS2_ID.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, DS2_ID, "
                        "DS_PRINTMODE) VALUES (13, 'ΚΟΙ', 1, 5, 'T', 1, 10, 4)"));
    // One below a number of seven digits, to show that the six-digit format does not cut longer
    // numbers.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, DS_PRINTMODE) "
                        "VALUES (14, 'ΜΕΓ', 1, 1234566, 'T', 0, 4)"));
    fb::Transaction &transaction = DataMod->IBTransaction;
    // The transaction is shared with other code and may already be running.
    if (!transaction.isActive())
        transaction.start();
    struct Expected
    {
        int series;
        QString number;
        // Series whose counter the number comes from; -1 when there is none to take from.
        int counter;
        QString code; // the series' own code, whichever counter numbers it; empty: no series
    };
    // Series 10 stands at 41, so it proposes 42. Series 13 proposes the same 42, since asking for
    // a proposal uses nothing up. Series 12 is numbered by hand and series 99 does not exist.
    for (const Expected &expected : { Expected { 10, QStringLiteral("000042"), 10, QStringLiteral("ΤΠ") },
             Expected { 13, QStringLiteral("000042"), 10, QStringLiteral("ΚΟΙ") },
             Expected { 12, QString(), -1, QStringLiteral("ΧΕΙ") },
             Expected { 14, QStringLiteral("1234567"), 14, QStringLiteral("ΜΕΓ") },
             Expected { 99, QString(), -1, QString() } }) {
        const TDocNumberProposal proposal = GetNextDocNumber(transaction, expected.series);
        EXPECT_EQ(proposal.Number, expected.number) << expected.series;
        EXPECT_EQ(proposal.CounterSeries, expected.counter) << expected.series;
        // Found tells the two cases without a number apart: series 12 exists and has its code,
        // series 99 has neither.
        EXPECT_EQ(proposal.Found, !expected.code.isEmpty()) << expected.series;
        EXPECT_EQ(proposal.SeriesCode, expected.code) << expected.series;
    }
    EXPECT_EQ(FormatDocNumber(7), QStringLiteral("000007"));
    // Asking for a proposal of an unknown series gives an empty answer, but taking a number from
    // it is an error.
    EXPECT_THROW(TakeDocNumber(transaction, 99), std::exception);
}

TEST_F(NumberingTest, ANewDocumentIsNumberedAtSaveAndAHandNumberedOneKeepsItsNumber)
{
    const TDocumentSaveResult first = saveNew(*station, 10, March, {{11, 1, 10}});
    ASSERT_TRUE(first.Saved) << first.Message.toStdString();
    EXPECT_EQ(first.Number, QStringLiteral("000042"));
    // The counter holds the last number given, so it moves from 41 to 42 together with the save.
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 42);

    newDocument(*station, 12, March, {{11, 1, 10}});
    station->Sets->Sets().Header->Edit();
    station->Sets->Sets().Header->FieldByName(QStringLiteral("RC_NO")).SetAsString(QStringLiteral("Α-17"));
    // The header is still in edit, without a Post; the typed number has to reach the stored
    // document all the same.
    const TDocumentSaveResult typed = station->Save->Save();
    ASSERT_TRUE(typed.Saved);
    EXPECT_EQ(typed.Number, QStringLiteral("Α-17"));
    // A typed number does not touch the counter of its series.
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 12")).toInt(), 0);
}

TEST_F(NumberingTest, ASaveFailingAfterItsNumberLeavesTheCounterAsItWas)
{
    newDocument(*station, 10, March, {{11, 1, 10}});
    TFIBDataSet &lines = *station->Sets->Sets().Lines;
    lines.Edit();
    lines.FieldByName(QStringLiteral("IS_TIME")).Clear(); // the column is required
    lines.Post();
    const TDocumentSaveResult failed = station->Save->Save();
    EXPECT_FALSE(failed.Saved);
    EXPECT_FALSE(failed.Message.isEmpty());
    // A missing required value is no lock conflict, so running the save again could not help and
    // it stops after one attempt.
    EXPECT_EQ(failed.Attempts, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 41);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);
    // The totals are rolled back with the rows and the counter.
    EXPECT_TRUE(totalRows().isEmpty());

    // Corrected, the same document saves with the number it was first given.
    lines.Edit();
    lines.FieldByName(QStringLiteral("IS_TIME")).SetValue(QTime(10, 0));
    lines.Post();
    const TDocumentSaveResult saved = station->Save->Save();
    ASSERT_TRUE(saved.Saved) << saved.Message.toStdString();
    // The failed save gave 42 back, so the counter stood at 41 and the same number is taken again.
    // The datasets kept the document, so only the faulty field had to be corrected.
    EXPECT_EQ(saved.Number, QStringLiteral("000042"));
}

// A series whose counter is behind the numbers it holds (a fiscal device numbered
// its documents, or the counter was set back): the counter moves past every number
// the series holds at the site in the document's year. A row another site
// replicated or a document of another year holds no number here.
struct HeldNumberCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ between cases.
    const char *name;
    int site;
    QDate date;
    // The number that the new document is expected to get.
    const char *saved;
    // Where the counter of series 10 must stand after the save.
    int counterAfter;
};

class NumberingHeld : public NumberingTest, public ::testing::WithParamInterface<HeldNumberCase>
{
};

TEST_P(NumberingHeld, TheCounterMovesPastTheNumbersItsSeriesHolds)
{
    const HeldNumberCase &c = GetParam();
    // Written with plain SQL, past the save, so the counter stays at 41 while 42 and 43 are
    // already held.
    for (const char *number : {"000042", "000043"})
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VALUE, RC_VATFLAG, RC_PRINTED, PA_ID, REC_VERSION) VALUES "
                            "(GEN_ID(RECEIPT_SEQ, 1), %1, '%2', '09:00:00', 21, 10, '%3', 0, 0, 1, 1, 'T', 1, 1)")
                 .arg(c.site)
                 .arg(c.date.toString(Qt::ISODate), QLatin1String(number)));
    const TDocumentSaveResult saved = saveNew(*station, 10, March, {{11, 1, 10}});
    ASSERT_TRUE(saved.Saved) << saved.Message.toStdString();
    EXPECT_EQ(saved.Number, QLatin1String(c.saved));
    // The counter has to jump along with the number: left at 41, the next save would have to
    // search past the same numbers again.
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), c.counterAfter);
}

// In the first case 42 and 43 are held at the same site in the same year, so the save gets 44. In
// the other two the site or the year differs, the held rows do not count, and the save gets 42.
INSTANTIATE_TEST_SUITE_P(Holders, NumberingHeld,
    ::testing::Values(HeldNumberCase{"SameSiteAndYear", 1, March.addDays(-5), "000044", 44},
                      HeldNumberCase{"AnotherSite", 2, March.addDays(-5), "000042", 42},
                      HeldNumberCase{"AnotherYear", 1, March.addYears(-1), "000042", 42}),
    [](const ::testing::TestParamInfo<HeldNumberCase> &info) { return std::string(info.param.name); });

// Another station saves into the same series at the same moment: it holds the counter
// until it commits, the waiting save meets the update conflict and runs again.
TEST_F(NumberingTest, TwoStationsSavingAtOnceGetTwoNumbers)
{
    // A station with its own connection to the same database, so that its locks really stand in
    // the way of the first station.
    Station other(databasePath(), DataMod->IBase.params());
    newDocument(other, 10, March, {{11, 1, 10}});
    other.Save->BeginTry();
    // Changes the counter row of series 10 and leaves it uncommitted; from here on another save in
    // this series has to wait.
    EXPECT_EQ(other.Save->TakeNumber(true), QStringLiteral("000042"));
    other.Save->ApplyAll(false);

    newDocument(*station, 10, March, {{12, 2, 20}});
    TDocumentSaveResult ours;
    // Save blocks until the other station commits, and that commit is made by this thread, so the
    // call needs a thread of its own.
    std::thread saving([&] { ours = station->Save->Save(); });
    // Gives the save time to reach the locked counter. Without the wait the commit could come
    // first, and the save would succeed in one attempt.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    other.Save->MarkConversionSource();
    other.Transaction.commit();
    // The result is written by the thread, so it may be read only after the join.
    saving.join();

    ASSERT_TRUE(ours.Saved) << ours.Message.toStdString();
    EXPECT_EQ(ours.Number, QStringLiteral("000043"));
    // The first attempt ended in the conflict; the second read the committed counter and took 43.
    EXPECT_EQ(ours.Attempts, 2);
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 43);
    // The inner query sorts the numbers before they are joined, so the text does not depend on the
    // order of storage.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(RC_NO, ',') FROM (SELECT RC_NO FROM RECEIPT ORDER BY RC_NO)"))
                  .toString(),
              QStringLiteral("000042,000043"));
    EXPECT_EQ(itemTotal(11, monthOf(March)), QStringLiteral("0 1 0 10"));
    // The abandoned attempt left nothing in the totals: quantity 2 and value 20 are counted once.
    EXPECT_EQ(itemTotal(12, monthOf(March)), QStringLiteral("0 2 0 20"));
}

// Another station, saving in another series, holds a total row this save adds to:
// the retried save is numbered again, so the counter keeps up with the numbers given.
// Every column of every row the headless save stores, new and after an edit of its
// lines and payments, as it wrote them before the rows went through the row writer;
// the edit gives the header a new REC_VERSION, though only lines and payments changed.
TEST_F(NumberingTest, TheStoredRowsKeepEveryColumnWhenNewAndWhenEdited)
{
    // The order of the cases matters. They share one database, and the keys and each table's
    // REC_VERSION run on: the first case uses receipt versions 1 and 2, so the second begins with
    // RC_ID=2 and REC_VERSION=3.
    const struct
    {
        const char *name;
        int series;
        QList<Line> lines;
        QList<Payment> payments;
        // Rows expected after the first save: header, lines, then payments. For series 12 there is
        // no RC_NO, as it is numbered by hand and nothing was typed.
        QStringList rows;
        // Rows expected after the edit. A line that was not changed keeps its REC_VERSION: in the
        // first case the second line stays at 2 while the first goes from 1 to 3.
        QStringList edited;
    } cases[] = {
        {"numbered series, two lines, a payment", 10, {{11, 2, 20}, {12, 1, 7.5, 1}}, {{41, 30.8}}, {"RECEIPT: RC_ID=1; RC_POS=1; RC_DATE=2026-03-10; RC_TIME=10:00:00.000; RC_KIND=1; DS_ID=10; "
                                                                                                      "RC_NO=000042; ACC_ID=10; RC_STATE=0; RC_VALUE=34.100; RC_TOTNV1=27.500; RC_VATFLAG=1; "
                                                                                                      "RC_PRINTED=F; PA_ID=0; RC_CARDNUM=0; REC_VERSION=1",
                                                                                                     "ITEMSALE: IS_ID=1; RC_ID=1; IS_POS=1; IS_KIND=1; IP_ID=11; IT_BARCODE=B11; IS_QUANT=2.000; "
                                                                                                      "IS_NETVALUE=20.000; IS_VALUE=24.80; IS_DATE=2026-03-10; IS_TIME=10:00:00.000; ACC_ID=10; "
                                                                                                      "REC_VERSION=1",
                                                                                                     "ITEMSALE: IS_ID=2; RC_ID=1; IS_POS=1; IS_KIND=1; IP_ID=12; IT_BARCODE=B12; IS_QUANT=1.000; "
                                                                                                      "IS_NETVALUE=7.500; IS_VALUE=9.30; IS_DATE=2026-03-10; IS_TIME=10:00:00.000; ACC_ID=10; "
                                                                                                      "REC_VERSION=2",
                                                                                                     "PAYMENT: PT_ID=1; RC_ID=1; PT_POS=1; PK_ID=41; PT_VALUE=30.800; PT_DATE=2026-03-10; "
                                                                                                      "PT_TIME=10:00:00.000; ACC_ID=10; REC_VERSION=1"}, {"RECEIPT: RC_ID=1; RC_POS=1; RC_DATE=2026-03-10; RC_TIME=10:00:00.000; RC_KIND=1; DS_ID=10; "
                                                                                                                                                           "RC_NO=000042; ACC_ID=10; RC_STATE=0; RC_VALUE=34.100; RC_TOTNV1=27.500; RC_VATFLAG=1; "
                                                                                                                                                           "RC_PRINTED=F; PA_ID=0; RC_CARDNUM=0; REC_VERSION=2",
                                                                                                                                                          "ITEMSALE: IS_ID=1; RC_ID=1; IS_POS=1; IS_KIND=1; IP_ID=11; IT_BARCODE=B11; IS_QUANT=3.000; "
                                                                                                                                                           "IS_NETVALUE=20.000; IS_VALUE=24.80; IS_DATE=2026-03-10; IS_TIME=10:00:00.000; ACC_ID=10; "
                                                                                                                                                           "IS_COMMENT=Σχόλιο γραμμής; REC_VERSION=3",
                                                                                                                                                          "ITEMSALE: IS_ID=2; RC_ID=1; IS_POS=1; IS_KIND=1; IP_ID=12; IT_BARCODE=B12; IS_QUANT=1.000; "
                                                                                                                                                           "IS_NETVALUE=7.500; IS_VALUE=9.30; IS_DATE=2026-03-10; IS_TIME=10:00:00.000; ACC_ID=10; "
                                                                                                                                                           "REC_VERSION=2",
                                                                                                                                                          "PAYMENT: PT_ID=1; RC_ID=1; PT_POS=1; PK_ID=41; PT_VALUE=40.000; PT_DATE=2026-03-10; "
                                                                                                                                                           "PT_TIME=10:00:00.000; ACC_ID=10; REC_VERSION=2"}},
        {"series numbered by hand, no payment", 12, {{11, 1, 10}}, {}, {"RECEIPT: RC_ID=2; RC_POS=1; RC_DATE=2026-03-10; RC_TIME=10:00:00.000; RC_KIND=1; DS_ID=12; "
                                                                         "ACC_ID=10; RC_STATE=0; RC_VALUE=12.400; RC_TOTNV1=10.000; RC_VATFLAG=1; RC_PRINTED=F; "
                                                                         "PA_ID=0; RC_CARDNUM=0; REC_VERSION=3",
                                                                        "ITEMSALE: IS_ID=3; RC_ID=2; IS_POS=1; IS_KIND=1; IP_ID=11; IT_BARCODE=B11; IS_QUANT=1.000; "
                                                                         "IS_NETVALUE=10.000; IS_VALUE=12.40; IS_DATE=2026-03-10; IS_TIME=10:00:00.000; ACC_ID=10; "
                                                                         "REC_VERSION=4"}, {"RECEIPT: RC_ID=2; RC_POS=1; RC_DATE=2026-03-10; RC_TIME=10:00:00.000; RC_KIND=1; DS_ID=12; "
                                                                                             "ACC_ID=10; RC_STATE=0; RC_VALUE=12.400; RC_TOTNV1=10.000; RC_VATFLAG=1; RC_PRINTED=F; "
                                                                                             "PA_ID=0; RC_CARDNUM=0; REC_VERSION=4",
                                                                                            "ITEMSALE: IS_ID=3; RC_ID=2; IS_POS=1; IS_KIND=1; IP_ID=11; IT_BARCODE=B11; IS_QUANT=3.000; "
                                                                                             "IS_NETVALUE=10.000; IS_VALUE=12.40; IS_DATE=2026-03-10; IS_TIME=10:00:00.000; ACC_ID=10; "
                                                                                             "IS_COMMENT=Σχόλιο γραμμής; REC_VERSION=5"}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const TDocumentSaveResult saved = saveNew(*station, test.series, March, test.lines, test.payments);
        ASSERT_TRUE(saved.Saved) << saved.Message.toStdString();
        const int rcId = lastDocument();
        EXPECT_EQ(StoredDocumentRows(DataMod->IBTransaction, rcId, 1), test.rows);

        open(*station, rcId);
        TFIBDataSet &lines = *station->Sets->Sets().Lines;
        lines.First();
        lines.Edit();
        // Only the quantity is set, so the line's net and gross values and the header's sums must
        // stay: 27.5 net is still 34.1 with VAT.
        lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(3);
        lines.FieldByName(QStringLiteral("IS_COMMENT")).SetAsString(QStringLiteral("Σχόλιο γραμμής"));
        lines.Post();
        TFIBDataSet &payments = *station->Sets->Sets().Payments;
        // The second case has no payment, so there is no row to edit.
        if (!payments.IsEmpty()) {
            payments.Edit();
            payments.FieldByName(QStringLiteral("PT_VALUE")).SetAsFloat(40);
            payments.Post();
        }
        const TDocumentSaveResult edited = station->Save->Save();
        ASSERT_TRUE(edited.Saved) << edited.Message.toStdString();
        DataMod->IBTransaction.commitRetaining();
        EXPECT_EQ(StoredDocumentRows(DataMod->IBTransaction, rcId, 1), test.edited);
    }
}

// The parameter says whether the total rows exist before the two saves meet: true makes them
// collide on an update, false on an insert.
class TotalRowConflictTest : public DocumentsTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TotalRowConflictTest, ALockConflictOnATotalRowNeverGivesOneNumberTwice)
{
    // Both the month's and the week's row are needed, because a line posts to both.
    if (GetParam()) // the rows exist: the waiting save meets an update conflict
        for (int period : {monthOf(March), weekOf(March)})
            exec(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, "
                                "ITL_V2) VALUES (11, 1, 1, %1, 1, 0, 0, 0, 0)")
                     .arg(period));
    // else the other station inserts them and the waiting save meets the unique key
    Station other(databasePath(), DataMod->IBase.params());
    // The other station uses series 11, so the two saves do not meet on a counter and only the
    // total rows are contended.
    newDocument(other, 11, March, {{11, 1, 10}});
    other.Save->BeginTry();
    other.Save->TakeNumber(true);
    // Writes the document and its totals and leaves them uncommitted, which is what the other save
    // runs into.
    other.Save->ApplyAll(false);

    newDocument(*station, 10, March, {{11, 3, 30}});
    TDocumentSaveResult ours;
    std::thread saving([&] { ours = station->Save->Save(); });
    // Time for the save to take its number and reach the locked total rows before the other
    // station commits.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    other.Transaction.commit();
    saving.join();

    ASSERT_TRUE(ours.Saved) << ours.Message.toStdString();
    EXPECT_EQ(ours.Attempts, 2);
    // The first attempt had already taken 42. Its rollback returned the number with everything
    // else, so the second attempt takes 42 again and no gap is left.
    EXPECT_EQ(ours.Number, QStringLiteral("000042"));
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 42);
    // Series 11 subtracts, so both documents together give 3 - 1 = 2 in quantity and 30 - 10 = 20
    // in value.
    EXPECT_EQ(itemTotal(11, monthOf(March)), QStringLiteral("0 2 0 20"));
    EXPECT_EQ(itemTotal(11, weekOf(March)), QStringLiteral("0 2 0 20"));
    const TDocumentSaveResult next = saveNew(*station, 10, March, {{12, 1, 1}});
    // The next document must go on to 43; getting 42 again would mean that the counter had not
    // followed the number given.
    EXPECT_EQ(next.Number, QStringLiteral("000043"));
}

// Runs the test for false and for true, named New and Stored after the state of the total rows.
INSTANTIATE_TEST_SUITE_P(Rows, TotalRowConflictTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("Stored") : std::string("New");
                         });

TEST_F(NumberingTest, TheConvertedDocumentIsMarkedInTheSaveOrTheSaveFails)
{
    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 1, 10}}).Saved);
    const int source = lastDocument();
    newDocument(*station, 10, March, {{11, 1, 10}});
    station->Save->Options().PendingMode = true;
    // The source document's id, a 1, and the reference text it already carries, which is empty
    // here.
    station->Save->Options().Source = {source, 1, QString()};
    ASSERT_TRUE(station->Save->Save().Saved);
    // The flag T and the reference are read as one text. The reference is made of "@ ", the code
    // of the new document's series and its number.
    EXPECT_EQ(value(QStringLiteral("SELECT RC_TRANSD || RC_REFDOC FROM RECEIPT WHERE RC_ID = %1").arg(source))
                  .toString(),
              QStringLiteral("T@ ΤΠ000043"));
    // A successful save clears the source, so the next document of the same window does not mark
    // it again.
    EXPECT_FALSE(station->Save->Options().Source.IsSet());

    newDocument(*station, 10, March, {{11, 1, 10}});
    // The existing reference is handed over, and the new one must be added after a comma instead
    // of replacing it.
    station->Save->Options().Source = {source, 1, QStringLiteral("@ ΤΠ000043")};
    ASSERT_TRUE(station->Save->Save().Saved);
    EXPECT_EQ(value(QStringLiteral("SELECT RC_REFDOC FROM RECEIPT WHERE RC_ID = %1").arg(source)).toString(),
              QStringLiteral("@ ΤΠ000043, @ ΤΠ000044"));

    // The mark does not fit: the save is rolled back and told, the counter untouched.
    const QStringList totals = totalRows();
    newDocument(*station, 10, March, {{11, 1, 10}});
    // The mark would add 12 characters, a comma and a blank followed by "@ ΤΠ000045", to the 299
    // already there, which is more than the column takes.
    station->Save->Options().Source = {source, 1, QString(299, u'x')};
    const TDocumentSaveResult failed = station->Save->Save();
    EXPECT_FALSE(failed.Saved);
    EXPECT_FALSE(failed.Message.isEmpty());
    // The failing save would have been number 45; the counter stays at 44, the last one stored.
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 44);
    // The source and its two conversions are stored; the third conversion left no header behind.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 3);
    EXPECT_EQ(totalRows(), totals);
}

} // namespace

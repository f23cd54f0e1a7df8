/*
 * Checks how saving a document moves the period totals of items and accounts, against a real
 * database. A test saves through saveNew, or opens a stored document, edits its datasets and calls
 * Save, then compares the totals as text. An item total such as "0 3 0 30" holds the quantity
 * second and its net value fourth; an account total such as "37.2 10 30" holds the gross value,
 * the payments and the net value. An empty text means that no total row exists, which differs from
 * a row that came back to zeros. The last test compares the posted rows with a rebuild from the
 * stored documents.
 */
#include "documentsfixture.h"

#include <documents/model/DocumentTotals.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>

#include <gtest/gtest.h>

namespace {

// Lies in another month and week than the fixture's March date, so that moving a document between
// the two changes both kinds of period.
const QDate April(2026, 4, 20);

using PostingTest = DocumentsTest;

// One save object serves a window's whole life: the periods and kinds a save posts
// by are the ones stored when that save runs, not when the first one ran.
TEST_F(PostingTest, ALaterSaveOfTheSameWindowPostsIntoAPeriodAddedMeanwhile)
{
    // This first save runs before the new period and the changed factor exist; anything it kept
    // for later saves would be out of date below.
    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 3, 30}}).Saved);
    exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                        "VALUES (300, 1, 3, 1, 'Τρίμηνο', '2026-01-01', '2026-03-31')"));
    // Doubles the quantity factor of the kind and leaves its value factor alone.
    exec(QStringLiteral("UPDATE DOCKIND SET DK_ST_OQF = 2 WHERE DK_ID = (SELECT DK_ID FROM DOCSERIES WHERE DS_ID = 10)"));

    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 2, 20}}).Saved);
    // Only the second save reaches the new period: quantity 2 times factor 2 gives 4, and the
    // value stays 20.
    EXPECT_EQ(itemTotal(11, 300), QStringLiteral("0 4 0 20"));
    // The month has both saves: 3 + 4 = 7 in quantity and 30 + 20 = 50 in value.
    EXPECT_EQ(itemTotal(11, monthOf(March)), QStringLiteral("0 7 0 50"));
}

TEST_F(PostingTest, ALineMovesItsMonthAndWeekAndAnEditPostsTheDifference)
{
    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 3, 30}}).Saved);
    EXPECT_EQ(itemTotal(11, monthOf(March)), QStringLiteral("0 3 0 30"));
    EXPECT_EQ(itemTotal(11, weekOf(March)), QStringLiteral("0 3 0 30"));
    // Net 30 with 24% VAT is 37.2; the document has no payment, so the middle figure is 0.
    EXPECT_EQ(accountTotal(10, monthOf(March)), QStringLiteral("37.2 0 30"));

    open(*station, lastDocument());
    TFIBDataSet &lines = *station->Sets->Sets().Lines;
    lines.First();
    lines.Edit();
    lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(5);
    lines.FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(50);
    lines.Post();
    const TDocumentSaveResult edited = station->Save->Save();
    ASSERT_TRUE(edited.Saved) << edited.Message.toStdString();
    // Only the difference may be added: 3 + 2 = 5. Posting the edited line in full would give 8.
    EXPECT_EQ(itemTotal(11, monthOf(March)), QStringLiteral("0 5 0 50"));
    EXPECT_EQ(itemTotal(11, weekOf(March)), QStringLiteral("0 5 0 50"));

    // Deleting the line subtracts what is stored; the row keeps its barcode.
    open(*station, lastDocument());
    station->Sets->Sets().Lines->First();
    station->Sets->Sets().Lines->Delete();
    // The new line goes into the same save as the deletion, so one save has to subtract barcode 11
    // and add barcode 21.
    station->Sets->Sets().Lines->Append();
    station->Sets->Sets().Lines->FieldByName(QStringLiteral("IS_KIND")).SetAsInteger(1);
    station->Sets->Sets().Lines->FieldByName(QStringLiteral("IP_ID")).SetAsInteger(21);
    station->Sets->Sets().Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(1);
    station->Sets->Sets().Lines->FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(7);
    station->Sets->Sets().Lines->FieldByName(QStringLiteral("IS_DATE")).SetValue(March);
    station->Sets->Sets().Lines->FieldByName(QStringLiteral("IS_TIME")).SetValue(QTime(10, 0));
    station->Sets->Sets().Lines->FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(10);
    station->Sets->Sets().Lines->Post();
    ASSERT_TRUE(station->Save->Save().Saved);
    // The row stays with zeros after its only line is gone; it is not deleted.
    EXPECT_EQ(itemTotal(11, monthOf(March)), QStringLiteral("0 0 0 0"));
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPTOTAL WHERE IP_ID = 11 AND FP_ID = 3")).toString(),
              QStringLiteral("B11"));
    EXPECT_EQ(itemTotal(21, monthOf(March)), QStringLiteral("0 1 0 7"));
}

TEST_F(PostingTest, ACancellingDocumentKindSubtractsAndAKindOfSignZeroMovesNothing)
{
    // Series 11 has kind 143 (sign -1); its lines carry the stock factors of kind 1.
    ASSERT_TRUE(saveNew(*station, 11, March, {{11, 3, 30, 1}}).Saved);
    // Quantity 3 and value 30 are multiplied by the sign -1 of the document kind.
    EXPECT_EQ(itemTotal(11, monthOf(March)), QStringLiteral("0 -3 0 -30"));
    EXPECT_EQ(itemTotal(11, weekOf(March)), QStringLiteral("0 -3 0 -30"));
    // Kind 18 stores its lines and header but posts nothing.
    exec(QStringLiteral("UPDATE DOCSERIES SET DK_ID = 18 WHERE DS_ID = 12"));
    ASSERT_TRUE(saveNew(*station, 12, April, {{12, 4, 40, 18}}).Saved);
    // The empty text shows that no row was created, not even one of zeros.
    EXPECT_EQ(itemTotal(12, monthOf(April)), QString());
    EXPECT_EQ(accountTotal(10, monthOf(April)), QString());
}

TEST_F(PostingTest, OneSaveMovingTheHeaderToAnotherMonthAndEditingItsLinesLeavesNothingInTheOldMonth)
{
    // The lines add up to net 40, which is 49.6 with VAT, and the payment is 20.
    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 3, 30}, {12, 1, 10}}, {{41, 20}}).Saved);
    EXPECT_EQ(accountTotal(10, monthOf(March)), QStringLiteral("49.6 20 40"));

    open(*station, lastDocument());
    const TDocumentSets sets = station->Sets->Sets();
    sets.Header->Edit();
    sets.Header->FieldByName(QStringLiteral("RC_DATE")).SetValue(April);
    // Date and warehouse change together, so the old amounts must be subtracted under the old
    // month and warehouse and the new ones added under the new.
    sets.Header->FieldByName(QStringLiteral("WH_ID")).SetAsInteger(2);
    sets.Header->Post();
    sets.Lines->First();
    sets.Lines->Edit();
    sets.Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(4);
    // Only the first line is edited; the second is left alone on purpose, to show that it follows
    // its header.
    sets.Lines->FieldByName(QStringLiteral("IS_DATE")).SetValue(April);
    sets.Lines->Post();
    sets.Payments->First();
    sets.Payments->Edit();
    sets.Payments->FieldByName(QStringLiteral("PT_VALUE")).SetAsFloat(25);
    sets.Payments->FieldByName(QStringLiteral("PT_DATE")).SetValue(April);
    sets.Payments->Post();
    const TDocumentSaveResult saved = station->Save->Save();
    ASSERT_TRUE(saved.Saved) << saved.Message.toStdString();

    // Both the month and the week of the old date must return to zero, for the edited line, the
    // untouched line and the account.
    for (int period : {monthOf(March), weekOf(March)}) {
        EXPECT_EQ(itemTotal(11, period), QStringLiteral("0 0 0 0")) << period;
        EXPECT_EQ(itemTotal(12, period), QStringLiteral("0 0 0 0")) << period;
        EXPECT_EQ(accountTotal(10, period), QStringLiteral("0 0 0")) << period;
    }
    // The untouched line moves with its header too, into the new warehouse.
    EXPECT_EQ(itemTotal(11, monthOf(April), 2), QStringLiteral("0 4 0 30"));
    EXPECT_EQ(itemTotal(12, monthOf(April), 2), QStringLiteral("0 1 0 10"));
    // The payment is now 25. Gross and net stay as they were, since the edit changed a quantity
    // and no value.
    EXPECT_EQ(accountTotal(10, monthOf(April)), QStringLiteral("49.6 25 40"));
}

TEST_F(PostingTest, StatesPostAsTheyShouldAndAFinalisedDocumentIsAddedInFull)
{
    // The last argument is the header's state. A document in state 4 is stored without moving any
    // total.
    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 3, 30}}, {{41, 10}}, 4).Saved);
    EXPECT_EQ(itemTotal(11, monthOf(March)), QString());
    EXPECT_EQ(accountTotal(10, monthOf(March)), QString());

    open(*station, lastDocument());
    const TDocumentSets sets = station->Sets->Sets();
    sets.Header->Edit();
    // Nothing was posted in state 4, so going to state 0 has to add the whole document; a
    // difference against the stored rows would be zero.
    sets.Header->FieldByName(QStringLiteral("RC_STATE")).SetAsInteger(0);
    sets.Header->Post();
    ASSERT_TRUE(station->Save->Save().Saved);
    // The header posts, and its unchanged line and payment follow it.
    EXPECT_EQ(accountTotal(10, monthOf(March)), QStringLiteral("37.2 10 30"));
    EXPECT_EQ(itemTotal(11, monthOf(March)), QStringLiteral("0 3 0 30"));

    // A stock document (state 6) posts its lines only.
    ASSERT_TRUE(saveNew(*station, 10, April, {{21, 2, 8}}, {{41, 5}}, 6).Saved);
    EXPECT_EQ(itemTotal(21, monthOf(April)), QStringLiteral("0 2 0 8"));
    EXPECT_EQ(accountTotal(10, monthOf(April)), QString());
}

TEST_F(PostingTest, ALineOfAHeaderWithoutWarehousePostsUnderTheLocalWarehouse)
{
    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 1, 10}}).Saved);
    // The last argument names warehouse 1. The save before it leaves the warehouse out and must
    // land in the same total row, giving 1 + 2 = 3.
    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 2, 20}}, {}, 0, 1).Saved);
    EXPECT_EQ(itemTotal(11, monthOf(March), 1), QStringLiteral("0 3 0 30"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPTOTAL WHERE WH_ID IS NULL")).toInt(), 0);
    // One row for the month proves that the two saves were not split over two warehouses.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPTOTAL WHERE IP_ID = 11 AND FP_ID = 3")).toInt(), 1);
}

TEST_F(PostingTest, SwitchesOffPostNothing)
{
    newDocument(*station, 10, March, {{11, 3, 30}}, {{41, 10}});
    // The first switch leaves the account totals on, the second turns the item totals off. They
    // are set on the save object before it runs.
    station->Save->Options().Switches = {true, false};
    ASSERT_TRUE(station->Save->Save().Saved);
    EXPECT_EQ(itemTotal(11, monthOf(March)), QString());
    EXPECT_EQ(accountTotal(10, monthOf(March)), QStringLiteral("37.2 10 30"));
}

TEST_F(PostingTest, AFailingTotalStatementFailsTheWholeSave)
{
    // The line of quantity 3 passes this check and the one of 5000 breaks it, so the failure comes
    // from a total and not from the document's own rows.
    exec(QStringLiteral("ALTER TABLE ITEMPTOTAL ADD CONSTRAINT CHK_TEST_Q2 CHECK (ITL_Q2 < 1000)"));
    const TDocumentSaveResult result = saveNew(*station, 10, March, {{11, 3, 30}, {12, 5000, 10}});
    EXPECT_FALSE(result.Saved);
    EXPECT_FALSE(result.Message.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPTOTAL")).toInt(), 0);
    // The counter is back at 41 as well: the number was taken in the same transaction as the rows.
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 41);
}

// Inserts, edits, deletes, state changes and payments (of their header's party, of
// another party, and without a party of their own, which book under the header's),
// then the rebuild of the year: the same rows as the posting left.
TEST_F(PostingTest, RebuildOfTheYearGivesTheRowsThePostingLeft)
{
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (11, 2, 'C002', 'Πελάτης Β')"));
    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 3, 30}, {21, 2, 14}}, {{41, 20}}).Saved);
    const int first = lastDocument();
    // The third value of a payment is its party: 0 stores none, 11 is another party than the
    // header's, and leaving it out gives the header's.
    ASSERT_TRUE(saveNew(*station, 10, March, {{12, 1, 5}}, {{41, 5, 0}, {41, 4, 11}, {42, 2, 0}}).Saved);
    const int partyless = lastDocument();
    ASSERT_TRUE(saveNew(*station, 11, April, {{12, 1, 6}}, {{47, 3, 0}}).Saved);
    ASSERT_TRUE(saveNew(*station, 11, March, {{12, 1, 9}}, {{47, 3}}).Saved);
    ASSERT_TRUE(saveNew(*station, 10, April, {{11, 5, 55}}, {}, 0, 2).Saved);
    const int third = lastDocument();
    // Pending in state 4, so nothing of it is posted until it is opened again below.
    ASSERT_TRUE(saveNew(*station, 10, QDate(2026, 1, 1), {{21, 7, 70}}, {{42, 70}}, 4).Saved);
    const int pending = lastDocument();

    open(*station, first);
    TDocumentSets sets = station->Sets->Sets();
    sets.Header->Edit();
    sets.Header->FieldByName(QStringLiteral("RC_DATE")).SetValue(QDate(2026, 5, 2));
    sets.Header->Post();
    sets.Lines->First();
    sets.Lines->Delete();
    sets.Payments->First();
    sets.Payments->Edit();
    sets.Payments->FieldByName(QStringLiteral("PT_VALUE")).SetAsFloat(11);
    sets.Payments->Post();
    ASSERT_TRUE(station->Save->Save().Saved);

    open(*station, pending);
    sets = station->Sets->Sets();
    sets.Header->Edit();
    // The state and a quantity change in one save. The line must be added in full with its new 6,
    // not as the difference of 6 against the stored 7.
    sets.Header->FieldByName(QStringLiteral("RC_STATE")).SetAsInteger(0);
    sets.Header->Post();
    sets.Lines->First();
    sets.Lines->Edit();
    sets.Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(6);
    sets.Lines->Post();
    ASSERT_TRUE(station->Save->Save().Saved);

    // A new party and date: the payments without a party move to the new one.
    open(*station, partyless);
    sets = station->Sets->Sets();
    sets.Header->Edit();
    sets.Header->FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(11);
    sets.Header->FieldByName(QStringLiteral("RC_DATE")).SetValue(QDate(2026, 6, 3));
    sets.Header->Post();
    ASSERT_TRUE(station->Save->Save().Saved);
    // The party-less payments 5 and 2 moved to account 11 and join the 4 that was its own: 11.
    // They stay in March by their own date, while the header's value went to June.
    EXPECT_EQ(accountTotal(11, monthOf(March)), QStringLiteral("0 11 0"));

    open(*station, third);
    // With true the save deletes the document, so its amounts must leave the totals too.
    ASSERT_TRUE(station->Save->Save(true).Saved);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE RC_ID = %1").arg(third)).toInt(), 0);

    const QStringList posted = totalRows();
    // Two empty lists would be equal as well, so the comparison below needs rows to compare.
    ASSERT_FALSE(posted.isEmpty());
    fb::Transaction &transaction = DataMod->IBTransaction;
    RebuildYearTotals(transaction, 1, 1);
    // Makes the rebuild permanent and keeps the transaction open for the second rebuild below.
    transaction.commitRetaining();
    EXPECT_EQ(totalRows(), posted);

    // The rebuild of one item rewrites its rows alone, the same again.
    exec(QStringLiteral("UPDATE ITEMPTOTAL SET ITL_Q2 = 999 WHERE IT_ID = 2"));
    // The quantities of item 2 were just set to 999, so equal rows afterwards prove that they were
    // computed again and that the other items were left as they were.
    RebuildItemStockTotals(transaction, 2, 1, 1);
    transaction.commitRetaining();
    EXPECT_EQ(totalRows(), posted);
}

} // namespace

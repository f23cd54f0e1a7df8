/*
 * Tests how presents and points are offered on a sale and recorded with it. The header and the
 * line live in memory and reach the rules through one access structure, together with the card's
 * state, the transaction and a callback. OfferSalesPresents changes the header and the state,
 * asking its questions through hooks that the tests replace; StoreSalesPresents later writes the
 * record in the transaction it is given, and the caller commits or rolls back. The last test looks
 * at the list of presents by itself.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/DocPresentListForm.h>
#include <documents/forms/SalesLoyalty.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbtransaction.h>

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A sales window's document as the loyalty rules reach it: a header payable 2.50
// (or more) with card C1, one line, a rule earning 12 points on any document and a
// present needing 100 points for a discount of 3.
class SalesLoyaltyTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        execute(u"UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('SERIALID', 1) MATCHING (PRM_NAME)"_s);
        execute(u"INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE) VALUES ('C1', 'Μέλος', CURRENT_DATE)"_s);
        // The bonus, like the present below it, starts and ends on the current date, so it is
        // valid on the day of the run.
        execute(u"INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE1, BN_DATE2, BN_TYPE, BN_MODE, BN_VALUE, BN_DATA, "
                "REC_VERSION) VALUES (1, '1', 'Α', CURRENT_DATE, CURRENT_DATE, 1, 2, 1, 12, 0)"_s);
        execute(u"INSERT INTO PRESENT (PR_ID, PR_CODE, PR_DESC, PR_DATE1, PR_DATE2, PR_TYPE, PR_MODE, PR_VALUE, PR_DATA) "
                "VALUES (4, '4', 'Δώρο', CURRENT_DATE, CURRENT_DATE, 1, 2, 3, 100)"_s);
        // The fields have to be defined before the data set is opened; the amounts not filled in
        // afterwards read as 0.
        for (const char *name : {"RC_ID", "RC_POS"})
            header.AddField(QLatin1String(name), ftInteger);
        for (const char *name : {"RC_VALUE", "RC_DISC", "RC_DISCP", "RC_PTDEB", "RC_PTDEB2", "RC_PTCRED"})
            header.AddField(QLatin1String(name), ftFloat);
        header.Open();
        header.Append();
        header.FieldByName(u"RC_ID"_s).SetAsInteger(77);
        header.FieldByName(u"RC_POS"_s).SetAsInteger(1);
        header.FieldByName(u"RC_VALUE"_s).SetAsFloat(2.5);
        header.Post();
        lines.AddField(u"IT_BARCODE"_s, ftString, 25);
        lines.AddField(u"LINEVAL"_s, ftFloat);
        lines.Open();
        lines.Append();
        lines.FieldByName(u"IT_BARCODE"_s).SetAsString(u"B1"_s);
        lines.FieldByName(u"LINEVAL"_s).SetAsFloat(2.5);
        lines.Post();
        state.CardCode = u"C1"_s;
        // With the 12 points this document earns the card comes to 102, so the present at 100 is
        // within reach only if those are counted.
        state.CardPoints1 = 90;
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        // Holds the addresses of the fixture's own members, so what the rules change can be read
        // from them directly. The callback just counts its calls.
        access = {&header, &lines, &state, &DataMod->IBTransaction, [this] { ++payments; }, nullptr};
    }

    int presentRows() { return committed(u"SELECT COUNT(*) FROM RECEIPTPRESENT WHERE RC_ID = 77"_s).toInt(); }

    TdxMemData header;
    TdxMemData lines;
    TSalesLoyaltyState state;
    TSalesLoyaltyAccess access;
    int payments = 0;
    // The tests assign to the shared object behind PresentOfferDialogs(); this member spans one
    // test, as GoogleTest builds a new fixture for each.
    const TScopedHook<TPresentOfferDialogs> dialogs{PresentOfferDialogs()};
};

TEST_F(SalesLoyaltyTest, APresentReachingThePayableChangesNothingAndIsNotRecorded)
{
    QStringList asked;
    double offeredPoints = 0;
    // Answers yes and keeps the question, so the test can check both its wording and that it was
    // asked once.
    PresentOfferDialogs().Ask = [&asked](const QString &question) {
        asked.append(question);
        return true;
    };
    PresentOfferDialogs().Choose = [&offeredPoints](const QString &, const QString &, double points1, double,
                                                    QWidget *) -> std::optional<TPresent> {
        offeredPoints = points1;
        return TPresent{4, u"Δώρο"_s, 1, 2, 3, 100};
    };
    OfferSalesPresents(access);
    EXPECT_EQ(asked, QStringList{u"Υπάρχουν Δώρα ! \r\nΝα αποδοθούν;"_s});
    // 90 points on the card and 12 from this document.
    EXPECT_EQ(offeredPoints, 102);
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_PTDEB"_s).AsFloat(), 12);
    // The discount of 3 exceeds the 2.50 payable, so neither discount nor spent points are
    // entered, while the 12 earned above stay.
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_DISC"_s).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_PTCRED"_s).AsFloat(), 0);
    EXPECT_FALSE(state.PresentApplied);
    EXPECT_EQ(payments, 0);
    // Called although no present was applied, as a save would do; it has to leave the table empty.
    StoreSalesPresents(access, DataMod->IBTransaction);
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(presentRows(), 0);
}

TEST_F(SalesLoyaltyTest, AnAppliedPresentIsRecordedOnceInTheSavingTransaction)
{
    // Raises the payable to 20, so that the discount of 3 fits and the present can be applied.
    header.Edit();
    header.FieldByName(u"RC_VALUE"_s).SetAsFloat(20);
    header.Post();
    PresentOfferDialogs().Ask = [](const QString &) { return true; };
    PresentOfferDialogs().Choose = [](const QString &card, const QString &name, double, double,
                                      QWidget *) -> std::optional<TPresent> {
        EXPECT_EQ(card, u"C1"_s);
        EXPECT_EQ(name, u"Μέλος"_s);
        return TPresent{4, u"Δώρο"_s, 1, 2, 3, 100};
    };
    OfferSalesPresents(access);
    EXPECT_TRUE(state.PresentApplied);
    EXPECT_EQ(payments, 1);
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_DISC"_s).AsFloat(), 3);
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_PTCRED"_s).AsFloat(), 100);
    EXPECT_EQ(presentRows(), 0) << "nothing is written before the document is saved";
    // No recalculation after the present.
    header.Edit();
    // The 0 serves as a marker: a recalculation would put the earned 12 back.
    header.FieldByName(u"RC_PTDEB"_s).SetAsFloat(0);
    header.Post();
    RecalcSalesLoyalty(access, false);
    EXPECT_DOUBLE_EQ(header.FieldByName(u"RC_PTDEB"_s).AsFloat(), 0);

    // A save rolled back and tried again stores the row once.
    fb::Transaction &saving = DataMod->IBTransaction;
    // The rollback takes the row away, so the next call must write it again; a note in memory
    // saying "already stored" would lose it. The two calls after that must still leave one row.
    StoreSalesPresents(access, saving);
    saving.rollbackRetaining();
    EXPECT_EQ(presentRows(), 0);
    StoreSalesPresents(access, saving);
    StoreSalesPresents(access, saving);
    saving.commitRetaining();
    // Reads as one row, present 4, bonus 0 and the description. A NULL in any part would make the
    // whole string NULL.
    EXPECT_EQ(committed(u"SELECT COUNT(*) || ' ' || MAX(PR_ID) || ' ' || MAX(BN_ID) || ' ' || MAX(RP_DESC) "
                        "FROM RECEIPTPRESENT WHERE RC_ID = 77 AND RC_POS = 1"_s)
                  .toString(),
              u"1 4 0 Δώρο"_s);
}

TEST_F(SalesLoyaltyTest, ThePresentListMarksWhatThePointsDoNotReach)
{
    // Adds a present for 20 points next to the one for 100, so that a card with 50 points reaches
    // one and not the other.
    execute(u"INSERT INTO PRESENT (PR_ID, PR_CODE, PR_DESC, PR_DATE1, PR_DATE2, PR_TYPE, PR_MODE, PR_VALUE, PR_DATA) "
            "VALUES (5, '5', 'Μικρό', CURRENT_DATE, CURRENT_DATE, 1, 2, 1, 20)"_s);
    TDocPresentListForm list;
    list.SetCard(u"C1"_s, u"Μέλος"_s, 50, 0);
    ASSERT_EQ(list.PresentFDS->RecordCount(), 2);
    EXPECT_FALSE(list.Unreachable(0));
    EXPECT_TRUE(list.Unreachable(1));
    // Moves to the present needing 100 points. Chosen() still returns it, so being marked
    // unreachable does not by itself keep a row from being returned.
    list.PresentFDS->Last();
    ASSERT_TRUE(list.Chosen().has_value());
    EXPECT_EQ(list.Chosen()->Id, 4);
    EXPECT_EQ(list.windowTitle(), u"Λίστα Δώρων"_s);
}

} // namespace

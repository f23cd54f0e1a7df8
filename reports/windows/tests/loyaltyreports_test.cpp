/*
 * Checks the loyalty card list and the loyalty journal on two stores and two cards. The shared
 * set-up gives card C1 totals at two positions and card C2 none, so the card list has to cope with
 * both situations. The journal test adds its own documents and links just one of them to a card.
 */
#include "reportwindowsfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LoyaltyReportsTest : public ReportWindowsTest
{
protected:
    void SetUp() override
    {
        ReportWindowsTest::SetUp();
        // The existing stores are removed first, so that A01 and A02 are the only ones the card
        // list can join to.
        Exec(u"DELETE FROM BRANCH"_s);
        Exec(u"INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (1, 'A01', 'Κέντρο', 1)"_s);
        Exec(u"INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (2, 'A02', 'Λιμάνι', 2)"_s);
        // The marker %1 occurs twice in the text and a single arg call fills both, giving each
        // card its code and a name that contains it.
        for (const char *code : {"C1", "C2"})
            Exec(u"INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, REC_VERSION) VALUES ('%1', 'Πελάτης %1', "
                 "'2024-01-01', 1)"_s.arg(QLatin1String(code)));
        // Position 1 holds 10 debit and 2 credit points, which the list shows as 10 - 2 = 8 for
        // store A01. Position 2 below holds 5 and 0, shown as 5 for A02.
        Exec(u"INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_CREDIT1, CTL_COUNTER, REC_VERSION) "
             "VALUES ('C1', 1, 10, 2, 3, 1)"_s);
        Exec(u"INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_CREDIT1, CTL_COUNTER, REC_VERSION) "
             "VALUES ('C1', 2, 5, 0, 1, 1)"_s);
    }
};

TEST_F(LoyaltyReportsTest, ACardIsListedOncePerStoreWithTotalsAndOnceWithout)
{
    TReportFormBase *form = Open(u"TReportLoycard"_s);
    ASSERT_TRUE(form);
    Run(*form);
    ASSERT_EQ(Rows.size(), 3u) << Messages.join(u'|').toStdString();
    // The rows are looked up by card and store, so the test does not depend on their order. A card
    // without totals has no store and gets the key "C2/".
    std::map<QString, QVariantMap> rows;
    for (const QVariantMap &row : Rows)
        rows[row.value(u"CD_CODE"_s).toString() + u'/' + row.value(u"BR_CODE"_s).toString()] = row;
    // Asserted before the lookup because operator[] of a map would insert an empty row for a
    // missing key and hide the real cause.
    ASSERT_TRUE(rows.count(u"C1/A01"_s));
    EXPECT_EQ(rows[u"C1/A01"_s].value(u"CD_TPOINT1"_s).toInt(), 8);
    ASSERT_TRUE(rows.count(u"C1/A02"_s));
    EXPECT_EQ(rows[u"C1/A02"_s].value(u"CD_TPOINT1"_s).toInt(), 5);
    ASSERT_TRUE(rows.count(u"C2/"_s));
    EXPECT_TRUE(rows[u"C2/"_s].value(u"CD_TPOINT1"_s).isNull());
}

TEST_F(LoyaltyReportsTest, OnlyDocumentsWithACardAreListed)
{
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 30);
    AddDocument(2, QDate(2024, 3, 5), u"11:00"_s, 20);
    // Document 2 keeps no card number, which is the reason it must be absent from the journal.
    Exec(u"UPDATE RECEIPT SET RC_CARDNO = 'C1', RC_PTDEB = 3 WHERE RC_ID = 1"_s);
    TReportFormBase *form = Open(u"TReportLoyJournal"_s);
    ASSERT_TRUE(form);
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
    Run(*form);
    ASSERT_EQ(Rows.size(), 1u) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Rows[0].value(u"CD_CODE"_s).toString(), u"C1");
    EXPECT_DOUBLE_EQ(Rows[0].value(u"RC_PTDEB"_s).toDouble(), 3);
}

} // namespace

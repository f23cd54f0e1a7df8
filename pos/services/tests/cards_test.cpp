/*
 * Checks the loyalty card searches, the card totals and the customer card against a live database.
 * Rows are written with plain SQL through Exec, the service functions then read or save them
 * through Tr(), and the results are compared. Every card test starts from the same three cards, so
 * the expected lists depend on their phones and active flags.
 */
#include "servicesfixture.h"

#include <pos/services/RetailCards.h>
#include <pos/services/RetailCustomers.h>

using namespace Qt::StringLiterals;

namespace {

// Two active loyalty cards and an inactive one, all reachable by "69".
class CardsTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        AddCard(u"C100"_s, u"Άλφα"_s, u"'T'"_s, u"6944000001"_s);
        AddCard(u"C200"_s, u"Βήτα"_s, u"'T'"_s, u"6944000002"_s);
        AddCard(u"C300"_s, u"Γάμμα"_s, u"'F'"_s, u"6944000001"_s);
    }

    // The active flag is spliced into the statement as SQL text, so callers pass it with its
    // quotes, as 'T' or 'F'. The other values are bound as parameters.
    static void AddCard(const QString &code, const QString &name, const QString &active, const QString &phone)
    {
        Exec(u"INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, CD_ACTIVE, CD_PHONE2) VALUES (:C, :N, CURRENT_DATE, "_s
                 + active + u", :P)"_s,
             {{u"C"_s, code}, {u"N"_s, name}, {u"P"_s, phone}});
    }

    static QStringList Codes(const QList<TRetailCard> &cards)
    {
        QStringList codes;
        for (const TRetailCard &card : cards)
            codes << card.Code;
        return codes;
    }
};

TEST_F(CardsTest, ActiveCardsMatchByLikeOnNamePhonesAndCodeAsParameters)
{
    EXPECT_EQ(Codes(SearchCards(Tr(), u"6944*"_s)), (QStringList{u"C100"_s, u"C200"_s})) << "by phone, active ones only, ordered by name";
    EXPECT_EQ(Codes(SearchCards(Tr(), u"C2*"_s)), QStringList{u"C200"_s});
    EXPECT_EQ(Codes(SearchCards(Tr(), u"Βήτα"_s)), QStringList{u"C200"_s});
    // Pasted into the statement this text would close the quote and make the condition true for
    // all cards; bound as a value it matches none.
    EXPECT_TRUE(SearchCards(Tr(), u"' OR ''='"_s).isEmpty());
    EXPECT_EQ(Codes(CardsByPhone(Tr(), u"6944000001"_s)), (QStringList{u"C100"_s, u"C300"_s}))
        << "the phone's cards, active or not";
}

TEST_F(CardsTest, PointsVisitsAndTodaysLastReceipt)
{
    Exec(u"UPDATE OR INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_CREDIT1, CTL_DEBIT2, CTL_COUNTER) "
         "VALUES ('C100', 1, 30, 5, 4, 2) MATCHING (CD_CODE, CD_POS)"_s);
    Exec(u"UPDATE OR INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_COUNTER) "
         "VALUES ('C100', 2, 10, 6) MATCHING (CD_CODE, CD_POS)"_s);
    // Site 1 gives 30 - 5 = 25 and site 2 gives 10, together 35. With 1 as last argument the
    // answer is 4, which stands only in CTL_DEBIT2.
    EXPECT_EQ(ReadCardPoints(Tr(), u"C100"_s, 0), 35) << "every site's points";
    EXPECT_EQ(ReadCardPoints(Tr(), u"C100"_s, 1), 4);
    EXPECT_EQ(ReadCardPoints(Tr(), u"X"_s, 0), 0);
    EXPECT_EQ(ReadCardCounter(Tr(), u"C100"_s, 2), 6) << "the site's own visits";
    EXPECT_EQ(ReadCardCounter(Tr(), u"C100"_s, 9), 0);

    EXPECT_FALSE(LastCardReceiptTime(Tr(), u"C100"_s).isValid());
    for (const auto &[id, time] : {std::pair{1, QTime(9, 10)}, std::pair{2, QTime(17, 45)}})
        Exec(u"INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_VATFLAG, "
             "RC_PRINTED, PA_ID, RC_OPERATOR, RC_VALUE, RC_NO, RC_CARDNO) VALUES (:ID, 7, 7, CURRENT_DATE, :T, 46, 3, 50, "
             "0, 1, 'T', 0, 5, 1, '000077', 'C100')"_s,
             {{u"ID"_s, id}, {u"T"_s, time}});
    EXPECT_EQ(LastCardReceiptTime(Tr(), u"C100"_s), QTime(17, 45));
}

TEST_F(CardsTest, TheCustomerCardKeepsItsCommentsAndPlace)
{
    Exec(u"INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_PHONE1, ACC_COMMENTS) "
         "VALUES (901, 2, 'K1', 'Κάππα', '2101112222', 'πάνω από το φαρμακείο')"_s);
    // A given phone decides alone: the unknown number below finds nothing although id 901 exists.
    std::optional<TRetailCustomer> card = ReadCustomerCard(Tr(), u"2101112222"_s, 0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->Id, 901);
    EXPECT_EQ(card->Comments, u"πάνω από το φαρμακείο"_s);
    EXPECT_EQ(ReadCustomerCard(Tr(), QString(), 901)->Code, u"K1"_s) << "without a phone by id";
    EXPECT_FALSE(ReadCustomerCard(Tr(), u"2100000000"_s, 901));

    card->Latitude = u"37.9"_s;
    card->Longitude = u"23.7"_s;
    // The length is passed because the bytes hold a zero; without it the array would end after
    // four bytes.
    card->Map = QByteArray("\x89PNG\0\1", 6);
    QString error;
    ASSERT_TRUE(SaveCustomerCard(Tr(), *card, error)) << qPrintable(error);
    EXPECT_EQ(Value(u"SELECT ACC_LATITUDE FROM ACCOUNT WHERE ACC_ID = 901"_s).toString(), u"37.9"_s);
    EXPECT_EQ(ReadCustomerCard(Tr(), QString(), 901)->Map, QByteArray("\x89PNG\0\1", 6));

    // A customer of the search carries no comments: saving it leaves them.
    TRetailCustomer searched = SearchCustomers(Tr(), u"Κάππα"_s).value(0);
    // value(0) of an empty list gives a default customer, so the id is checked before anything is
    // saved.
    ASSERT_EQ(searched.Id, 901);
    ASSERT_TRUE(SaveCustomerCard(Tr(), searched, error)) << qPrintable(error);
    EXPECT_EQ(ReadCustomerCard(Tr(), QString(), 901)->Comments, u"πάνω από το φαρμακείο"_s);
}

} // namespace

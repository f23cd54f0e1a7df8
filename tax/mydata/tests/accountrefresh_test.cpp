/*
 * Checks how TAccountRefresh lists the accounts of one ACC_TYPE and writes registry answers into
 * their ACCOUNT rows. The tests start from the same four accounts and one tax office, inserted
 * through the transaction the refresh itself is given. Answers come from a lambda passed to Run or
 * are handed straight to RefreshAccount; only the last test calls LookupAFM, at a local port where
 * it is expected to fail. Results are read back by SQL and from the Errors list, whose rows follow
 * the order in which the accounts were tried.
 */
#include <tax/mydata/AccountRefresh.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include "testsupport/datamodfixture.h"

#include <gtest/gtest.h>

namespace {

// Builds a successful answer: Called is set, with no error code and no failure text. The street
// number is deliberately seven characters long, and nothing here feeds ACC_JOB, so a test can see
// both the shortening of the one and the clearing of the other.
TAfmLookupResult Answer(const QString &name, const QString &doyCode = QStringLiteral("1104"))
{
    TAfmLookupResult result;
    result.Called = true;
    TResponseInfo &r = result.Response;
    r.Name = name;
    r.CommerTitle = QStringLiteral("ΤΙΤΛΟΣ");
    r.PostalAddress = QStringLiteral("ΟΔΟΣ ΕΡΜΟΥ");
    r.PostalAddressNo = QStringLiteral("1234567");
    r.PostalArea = QStringLiteral("ΑΘΗΝΑ");
    r.PostalZipCode = QStringLiteral("10563");
    r.DoyCode = doyCode;
    r.DoyDescr = QStringLiteral("Δ΄ ΑΘΗΝΩΝ");
    r.NormalVatFlag = QStringLiteral("Y");
    return result;
}

} // namespace

// Customers 1..3 (one exempt, one of the islands, one without a country), a supplier, and
// the tax office 1104 as DOY_ID 7.
class AccountRefreshTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        exec("INSERT INTO DOY (DOY_ID, DOY_CODE, DOY_NAME) VALUES (7, '1104', 'Δ ΑΘΗΝΩΝ')");
        exec("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, ACC_VATFLAG, CN_CODE, ACC_JOB, "
             "REC_VERSION) VALUES (901, 'C1', 'ΠΑΛΙΟ 1', 2, '094014201', 0, 'CY', 'ΠΑΛΙΟ', 0)");
        exec("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, ACC_VATFLAG, CN_CODE, REC_VERSION) "
             "VALUES (902, 'C2', 'ΠΑΛΙΟ 2', 2, '094014202', 2, NULL, 0)");
        // This row has type 2 like the two above, so only its code '-1' can keep it out of the
        // lists.
        exec("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, REC_VERSION) "
             "VALUES (903, '-1', 'ΚΡΥΦΟ', 2, '094014203', 0)");
        exec("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, REC_VERSION) "
             "VALUES (904, 'S1', 'ΠΡΟΜΗΘΕΥΤΗΣ', 1, '094014204', 0)");
    }
    // Writes in the transaction TAccountRefresh also works in, so the rows are visible to it
    // without a commit.
    void exec(const char *sql) { fb::ExecuteWrite(DataMod->IBTransaction, QString::fromUtf8(sql)); }
    QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }
};

TEST_F(AccountRefreshTest, ListLeavesOutMinusOneAndRemovedCodes)
{
    TAccountRefresh refresh(DataMod->IBTransaction, 2);
    // Three accounts have type 2, yet the count is 2 with nothing excluded: '-1' is left out even
    // when the caller does not name it.
    EXPECT_EQ(refresh.CountAccounts({}), 2);
    const QList<TRefreshAccount> accounts = refresh.Accounts({QStringLiteral("-1")});
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0].Code, QStringLiteral("C1"));
    EXPECT_EQ(accounts[1].VatFlag, 2);
    EXPECT_EQ(refresh.CountAccounts({QStringLiteral("-1"), QStringLiteral("C1")}), 1);
    // The quote would end a string literal if the code were pasted into the SQL and change the
    // condition. The count stays 2 because the text is only compared with codes and matches none.
    EXPECT_EQ(refresh.CountAccounts({QStringLiteral("x') OR (1=1")}), 2);
    EXPECT_EQ(TAccountRefresh(DataMod->IBTransaction, 1).CountAccounts({}), 1);
}

TEST_F(AccountRefreshTest, RunWritesTheRegistryButKeepsRegimeAndCountry)
{
    TAccountRefresh refresh(DataMod->IBTransaction, 2);
    QStringList asked;
    int lastDone = 0;
    refresh.Run(refresh.Accounts({}), {QStringLiteral("U"), QStringLiteral("P"), QStringLiteral("123"), {}},
                [&asked](const TRequestInfo &request) {
                    // Recording each number asked for proves one lookup per account, in list
                    // order. The last digit picks the office code: 094014201 gets 1104, which is
                    // in DOY, and 094014202 gets 9999, which is not.
                    asked.append(request.AfmCalledFor);
                    TAfmLookupResult result = Answer(QString(45, u'Α'), request.AfmCalledFor.endsWith(u'1')
                                                                              ? QStringLiteral("1104")
                                                                              : QStringLiteral("9999"));
                    return result;
                },
                [&lastDone](int done) { lastDone = done; });
    EXPECT_EQ(asked, (QStringList{QStringLiteral("094014201"), QStringLiteral("094014202")}));
    EXPECT_EQ(lastDone, 2);
    EXPECT_TRUE(refresh.Errors.isEmpty());
    // 45 letters are answered and 39 are stored, so a long name is shortened instead of failing
    // the update.
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QString(39, u'Α'));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_ADDR1NO FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QStringLiteral("12345"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_CITY FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QStringLiteral("ΑΘΗΝΑ"));
    EXPECT_EQ(value(QStringLiteral("SELECT DOY_ID FROM ACCOUNT WHERE ACC_ID = 901")).toInt(), 7);
    // An office code missing from DOY leaves no usable DOY_ID (null also reads as 0 here), but the
    // account is still updated.
    EXPECT_EQ(value(QStringLiteral("SELECT DOY_ID FROM ACCOUNT WHERE ACC_ID = 902")).toInt(), 0);
    // The old trade is cleared, not kept, when the answer brings none.
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_JOB FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_VATFLAG FROM ACCOUNT WHERE ACC_ID = 901")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_VATFLAG FROM ACCOUNT WHERE ACC_ID = 902")).toInt(), 2);
    // An existing country survives the refresh; the account below, which had NULL, gets GR.
    EXPECT_EQ(value(QStringLiteral("SELECT CN_CODE FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QStringLiteral("CY"));
    EXPECT_EQ(value(QStringLiteral("SELECT CN_CODE FROM ACCOUNT WHERE ACC_ID = 902")).toString(), QStringLiteral("GR"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_AFM FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QStringLiteral("094014201"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 904")).toString(), QStringLiteral("ΠΡΟΜΗΘΕΥΤΗΣ"));
    // The office's name is the answer's own description, so it is stored even for account 902,
    // whose code 9999 matched no DOY row.
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_DOY FROM ACCOUNT WHERE ACC_ID = 902")).toString(), QStringLiteral("Δ΄ ΑΘΗΝΩΝ"));
}

TEST_F(AccountRefreshTest, RefusalFailureAndDatabaseErrorBecomeErrorRows)
{
    TAccountRefresh refresh(DataMod->IBTransaction, 2);
    const QList<TRefreshAccount> accounts = refresh.Accounts({});
    TAfmLookupResult refused;
    refused.Called = true;
    // The registry answered but refused the number; the error row must carry a Greek explanation
    // in place of this code.
    refused.Response.ErrorCode = QStringLiteral("RG_WS_PUBLIC_WRONG_AFM");
    EXPECT_FALSE(refresh.RefreshAccount(accounts[0], refused));
    TAfmLookupResult failed;
    failed.Failure = QStringLiteral("Couldn't connect to server");
    EXPECT_FALSE(refresh.RefreshAccount(accounts[1], failed));
    // Only the copy in memory gets the bad country, so the answer is good and it is the database
    // that rejects the update.
    TRefreshAccount wrongCountry = accounts[1];
    wrongCountry.CountryCode = QStringLiteral("ZZZZ");
    EXPECT_FALSE(refresh.RefreshAccount(wrongCountry, Answer(QStringLiteral("ΝΕΟ"))));
    ASSERT_EQ(refresh.Errors.size(), 3);
    EXPECT_EQ(refresh.Errors[0].Afm, QStringLiteral("094014201"));
    // A refusal brings no name, so the row's name is empty and not the stored one; the third row
    // below shows the answer's name, ΝΕΟ.
    EXPECT_EQ(refresh.Errors[0].Name, QString());
    EXPECT_EQ(refresh.Errors[0].Comment, QStringLiteral("Δεν βρέθηκαν στοιχεία γι αυτό το ΑΦΜ"));
    EXPECT_EQ(refresh.Errors[1].Comment, QStringLiteral("Couldn't connect to server"));
    EXPECT_EQ(refresh.Errors[2].Name, QStringLiteral("ΝΕΟ"));
    EXPECT_FALSE(refresh.Errors[2].Comment.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QStringLiteral("ΠΑΛΙΟ 1"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 902")).toString(), QStringLiteral("ΠΑΛΙΟ 2"));
    // The same account succeeds with its proper country, which shows that the database error
    // before it left the transaction usable.
    EXPECT_TRUE(refresh.RefreshAccount(accounts[1], Answer(QStringLiteral("ΝΕΟ"))));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 902")).toString(), QStringLiteral("ΝΕΟ"));
}

TEST_F(AccountRefreshTest, UnreachableRegistryAddsAnErrorRowAndChangesNoAccount)
{
    TAccountRefresh refresh(DataMod->IBTransaction, 2);
    refresh.Run(refresh.Accounts({}), {QStringLiteral("U"), QStringLiteral("P"), QStringLiteral("123"), {}},
                [](const TRequestInfo &request) { return LookupAFM(request, QStringLiteral("https://127.0.0.1:1")); });
    // One row per account: the first failed lookup does not stop the run.
    ASSERT_EQ(refresh.Errors.size(), 2);
    EXPECT_EQ(refresh.Errors[0].Afm, QStringLiteral("094014201"));
    EXPECT_FALSE(refresh.Errors[0].Comment.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QStringLiteral("ΠΑΛΙΟ 1"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_JOB FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QStringLiteral("ΠΑΛΙΟ"));
    // The default country GR is written only with a successful answer, so the NULL must still be
    // there.
    EXPECT_EQ(value(QStringLiteral("SELECT CN_CODE FROM ACCOUNT WHERE ACC_ID = 902")).isNull(), true);
}

/*
 * Checks how customers are searched, chosen, stored and recognised by phone, how calls are logged,
 * and when a card counts as expired. Each test starts from nine accounts whose ids, codes and
 * phones the expectations name directly. Searches either return a list or go through SelectRecord,
 * which calls a chooser function only when there is more than one match and then fills the
 * customer from the row the chooser left current.
 */
#include "servicesfixture.h"

#include <pos/services/RetailCustomers.h>

#include <core/data/dataset.h>
#include <core/db/fbquery.h>

using namespace Qt::StringLiterals;

namespace {

// Customers that each match "69" in one of the six searched columns, a supplier
// with the same phone, another customer and an apostrophe in a name.
class CustomersTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        AddAccount(901, 2, u"C1"_s, u"Άλφα"_s, {{u"ACC_PHONE1"_s, u"6944111222"_s}});
        AddAccount(902, 2, u"C2"_s, u"Βήτα"_s, {{u"ACC_PHONE2"_s, u"6977000000"_s}});
        AddAccount(903, 2, u"C3"_s, u"Γάμμα"_s, {{u"ACC_MOBILE"_s, u"6900000001"_s}});
        AddAccount(904, 2, u"C4"_s, u"Δέλτα"_s, {{u"ACC_AFM"_s, u"690000000"_s}});
        AddAccount(905, 2, u"C5"_s, u"69 Club"_s, {});
        AddAccount(906, 2, u"C6"_s, u"Ζήτα"_s, {{u"ACC_ADDR1"_s, u"69ης Οδός"_s}});
        AddAccount(907, 1, u"S1"_s, u"Προμηθευτής"_s, {{u"ACC_PHONE1"_s, u"6944111222"_s}});
        AddAccount(908, 2, u"C8"_s, u"Ήτα"_s, {{u"ACC_PHONE1"_s, u"2101234567"_s}});
        AddAccount(909, 2, u"C9"_s, u"O'Brien"_s, {});
    }

    // The keys of the map become both column names and parameter names, so they have to be real
    // ACCOUNT columns: ACC_AFM adds ", ACC_AFM" to the one list and ", :ACC_AFM" to the other. The
    // values are bound, which lets names such as O'Brien through.
    static void AddAccount(int id, int type, const QString &code, const QString &name, const QVariantMap &more)
    {
        QString columns = u"ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME"_s;
        QString values = u":ID, :TYPE, :CODE, :NAME"_s;
        QVariantMap params = {{u"ID"_s, id}, {u"TYPE"_s, type}, {u"CODE"_s, code}, {u"NAME"_s, name}};
        for (auto it = more.begin(); it != more.end(); ++it) {
            columns += u", "_s + it.key();
            values += u", :"_s + it.key();
            params.insert(it.key(), it.value());
        }
        Exec(u"INSERT INTO ACCOUNT ("_s + columns + u") VALUES ("_s + values + u")"_s, params);
    }

    static QStringList Codes(const QList<TRetailCustomer> &customers)
    {
        QStringList codes;
        for (const TRetailCustomer &customer : customers)
            codes.append(customer.Code);
        // Sorted here so that the comparison does not depend on the order of the search.
        codes.sort();
        return codes;
    }
};

TEST_F(CustomersTest, StarSearchesTheSixColumnsWithLikeAndPlainTextByEquality)
{
    // The supplier S1 has a matching phone too and stays out because of its account type.
    EXPECT_EQ(Codes(SearchCustomers(Tr(), u"69*"_s)),
              (QStringList{u"C1"_s, u"C2"_s, u"C3"_s, u"C4"_s, u"C5"_s, u"C6"_s}));
    // Without the star the whole value must be equal, and 6944 is only the start of a stored
    // phone.
    EXPECT_TRUE(SearchCustomers(Tr(), u"6944"_s).isEmpty());
    EXPECT_EQ(Codes(SearchCustomers(Tr(), u"6944111222"_s)), QStringList{u"C1"_s});
    EXPECT_EQ(Codes(SearchCustomers(Tr(), u"O'Brien"_s)), QStringList{u"C9"_s});
    EXPECT_EQ(Codes(SearchCustomers(Tr(), u"O'B*"_s)), QStringList{u"C9"_s});
    EXPECT_TRUE(SearchCustomers(Tr(), u"' OR 1=1 OR ''='"_s).isEmpty());
}

TEST_F(CustomersTest, OneMatchIsTakenWithoutTheChooser)
{
    int shown = 0;
    // Takes the last row the search offers.
    const TCustomerChooser chooser = [&shown](TDataSet &rows) {
        ++shown;
        rows.Last();
        return true;
    };
    TRetailCustomer customer;
    // The result 1 means that a customer was taken, here the only match, and its fields are filled
    // in.
    EXPECT_EQ(SelectRecord(Tr(), u"6944111222"_s, chooser, customer), 1);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(customer.Id, 901);
    EXPECT_EQ(customer.Name, u"Άλφα"_s);
    EXPECT_EQ(customer.Phone1, u"6944111222"_s);

    EXPECT_EQ(SelectRecord(Tr(), u"69*"_s, chooser, customer), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(customer.Code, u"C6"_s) << "the row the chooser stopped on, by name Ζήτα last";
    // A chooser that returns false gives 2, the same result as a search without matches, so a
    // caller cannot tell the two apart by it.
    EXPECT_EQ(SelectRecord(Tr(), u"69*"_s, [](TDataSet &) { return false; }, customer), 2);
    EXPECT_EQ(SelectRecord(Tr(), u"000"_s, chooser, customer), 2);
}

// A search that matches a whole large customer table shows its first rows
// without reading the rest.
TEST_F(CustomersTest, TheChooserGetsTheRowsAsTheyAreRead)
{
    fb::Query fill(&Tr());
    fill.setParamCheck(false);
    // The number is padded to five digits so that the names sort in the order of I.
    fill.setSql(u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3000) DO BEGIN "
                "INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (10000 + :I, 2, 'M' || :I, "
                "'ΜΑΖΙΚΟΣ ' || LPAD(:I, 5, '0')); I = I + 1; END END"_s);
    fill.execute();
    // Starts at -1 so that a chooser that was never called fails the check for more than one row.
    int fetched = -1;
    TRetailCustomer customer;
    EXPECT_EQ(SelectRecord(Tr(), u"ΜΑΖΙΚΟΣ*"_s,
                           [&fetched](TDataSet &rows) {
                               // Read before moving, as a move may fetch further rows.
                               fetched = rows.FetchedCount();
                               // Two rows on from 00000 is 00002, the name expected below.
                               rows.MoveBy(2);
                               return true;
                           },
                           customer),
              1);
    EXPECT_GT(fetched, 1);
    EXPECT_LT(fetched, 3000) << "the chooser opens on what its first screen needs";
    EXPECT_EQ(customer.Name, u"ΜΑΖΙΚΟΣ 00002"_s);
}

TEST_F(CustomersTest, ASupplierIsNotFoundByPhone)
{
    const std::optional<TRetailCustomer> caller = FindCustomerByPhone(Tr(), u"6944111222"_s);
    ASSERT_TRUE(caller);
    EXPECT_EQ(caller->Id, 901);
    // With customer 901 gone only the supplier still has this number, and the search must come
    // back empty.
    Exec(u"DELETE FROM ACCOUNT WHERE ACC_ID = 901"_s);
    EXPECT_FALSE(FindCustomerByPhone(Tr(), u"6944111222"_s));
    // An unknown caller is shown by the number itself.
    EXPECT_EQ(FindCallerName(Tr(), u"6944111222"_s), u"6944111222"_s);
    EXPECT_EQ(FindCallerName(Tr(), u"6977000000"_s), u"Βήτα"_s);
    EXPECT_EQ(FindCustomerIdByCode(Tr(), u"C2"_s), 902);
    EXPECT_EQ(FindCustomerIdByCode(Tr(), u"S1"_s), -1);
}

TEST_F(CustomersTest, CallsAreLoggedAndListedOncePerCall)
{
    const QDateTime now = QDateTime::currentDateTime();
    LogCall(Tr(), 7, 1, u"6944111222"_s, 1, now);
    // Logged one second later, so the order of the history is certain: this call is expected
    // first. An empty number is stored as Α.Α.
    LogCall(Tr(), 7, 1, QString(), 2, now.addSecs(1));
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM CALLLOG"_s).toInt(), 2);
    EXPECT_EQ(Value(u"SELECT CL_PHONE FROM CALLLOG WHERE CL_STATUS = 2"_s).toString(), u"Α.Α."_s);
    const QList<TCallHistoryRow> rows = CallHistory(Tr());
    // Two accounts share the phone of the first call. A join on the phone alone would list that
    // call twice.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Phone, u"Α.Α."_s);
    EXPECT_EQ(rows[1].Code, u"C1"_s);
    EXPECT_EQ(rows[1].Name, u"Άλφα"_s);
    EXPECT_EQ(rows[1].Line, 1);
    EXPECT_EQ(rows[1].UserName, u"Διαχειριστής"_s);
}

TEST_F(CustomersTest, ACardExpiresTheDayAfterItsExpiry)
{
    // Only the dates count. At 23:59 a card that expires at 00:00 of the same day is still valid,
    // one that expired a minute before midnight of the day before is not, and one without an
    // expiry date does not expire.
    const QDateTime now(QDate(2026, 5, 11), QTime(23, 59));
    EXPECT_FALSE(CardExpired(now, QDateTime(QDate(2026, 5, 11), QTime(0, 0))));
    EXPECT_TRUE(CardExpired(now, QDateTime(QDate(2026, 5, 10), QTime(23, 59))));
    EXPECT_FALSE(CardExpired(now, QDateTime()));
}

TEST_F(CustomersTest, IncompleteCustomerCardIsNotStored)
{
    TRetailCustomer customer;
    // A negative id marks a customer not stored yet.
    customer.Id = -1;
    customer.Code = u"C10"_s;
    customer.Name = u"Νέος"_s;
    QString error;
    const int before = Value(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt();
    EXPECT_FALSE(SaveCustomerCard(Tr(), customer, error));
    EXPECT_EQ(error, u"Ελλειπή στοιχεία πελάτη\r\nΗ εγγραφή δεν θα καταχωρηθεί"_s);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt(), before);

    // One phone, even the second, is enough to complete the card.
    customer.Phone2 = u"2310000000"_s;
    ASSERT_TRUE(SaveCustomerCard(Tr(), customer, error)) << qPrintable(error);
    // The save writes the new id back into the customer. The second save depends on it to update
    // that row, which the final count of before + 1 confirms.
    EXPECT_GT(customer.Id, 0);
    EXPECT_EQ(Value(u"SELECT ACC_PHONE2 FROM ACCOUNT WHERE ACC_CODE = 'C10' AND ACC_TYPE = 2"_s).toString(),
              u"2310000000"_s);
    customer.Name = u"Νέος Πελάτης"_s;
    ASSERT_TRUE(SaveCustomerCard(Tr(), customer, error));
    EXPECT_EQ(Value(u"SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = :ID"_s, {{u"ID"_s, customer.Id}}).toString(),
              u"Νέος Πελάτης"_s);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM ACCOUNT"_s).toInt(), before + 1);
}

} // namespace

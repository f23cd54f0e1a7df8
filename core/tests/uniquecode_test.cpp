#include <core/data/dataseterror.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/UniqueCode.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

#include <array>
#include <barrier>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

void insertItem(fb::Transaction &transaction, qint64 id, const QString &code)
{
    fb::Query insert(&transaction, u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC2, VAT_ID, REC_DATE, REC_VERSION) "
                                   u"VALUES (:ID, :CODE, 'Είδος', 1, CURRENT_DATE, 0)"_s);
    insert.setParam(u"ID"_s, id);
    insert.setParam(u"CODE"_s, code);
    insert.execute();
}

void insertAccount(fb::Transaction &transaction, int id, int type, const QString &code)
{
    fb::Query insert(&transaction, u"INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, REC_VERSION) "
                                   u"VALUES (:ID, :TYPE, :CODE, 'Πελάτης', 0)"_s);
    insert.setParam(u"ID"_s, id);
    insert.setParam(u"TYPE"_s, type);
    insert.setParam(u"CODE"_s, code);
    insert.execute();
}

class UniqueCodeTest : public DataModTest
{
protected:
    fb::Transaction &transaction() { return DataMod->IBTransaction; }
};

TEST_F(UniqueCodeTest, TheDatabaseRefusesACodeStoredTwiceWithinItsKind)
{
    insertItem(transaction(), 1, u"1001"_s);
    try {
        insertItem(transaction(), 2, u"1001"_s);
        FAIL() << "stored twice";
    } catch (const fb::DatabaseError &error) {
        EXPECT_TRUE(IsCodeClash(error, ItemCodeRule())) << error.message().toStdString();
        EXPECT_FALSE(IsCodeClash(error, AccountCodeRule(2, 15)));
    }
    insertAccount(transaction(), 901, 2, u"C001"_s);
    insertAccount(transaction(), 902, 1, u"C001"_s);
    try {
        insertAccount(transaction(), 903, 2, u"C001"_s);
        FAIL() << "stored twice";
    } catch (const fb::DatabaseError &error) {
        EXPECT_TRUE(IsCodeClash(error, AccountCodeRule(2, 15))) << error.message().toStdString();
    }
}

TEST_F(UniqueCodeTest, AFreeCodeStaysANumberedOneMovesOnATypedOneIsRefused)
{
    insertItem(transaction(), 1, u"AB0041"_s);
    insertItem(transaction(), 2, u"AB0042"_s);
    const TCodeRule rule = ItemCodeRule();
    EXPECT_EQ(FreeCode(transaction(), rule, u"AB0050"_s, u"AB*"_s, QVariant()), u"AB0050"_s);
    EXPECT_EQ(FreeCode(transaction(), rule, u"AB0042"_s, u"AB*"_s, QVariant()), u"AB0043"_s);
    // The row itself never clashes with its own code.
    EXPECT_EQ(FreeCode(transaction(), rule, u"AB0042"_s, QString(), 2), u"AB0042"_s);
    try {
        FreeCode(transaction(), rule, u"AB0041"_s, QString(), 7);
        FAIL() << "a typed duplicate was accepted";
    } catch (const DataSetError &error) {
        EXPECT_EQ(error.message(), u"Ο κωδικός υπάρχει ήδη\r\n(AB0041)"_s);
    }
    // Codes of another kind of account do not count.
    insertAccount(transaction(), 901, 1, u"C001"_s);
    EXPECT_EQ(FreeCode(transaction(), AccountCodeRule(2, 15), u"C001"_s, QString(), QVariant()), u"C001"_s);
    EXPECT_THROW(FreeCode(transaction(), AccountCodeRule(1, 15), u"C001"_s, QString(), QVariant()), DataSetError);
}

// Another station stored the code between the check and the send: the constraint
// refuses the send, the work is rolled back and the next free code is sent.
TEST_F(UniqueCodeTest, ASendRefusedByTheConstraintIsSentAgainWithTheNextCode)
{
    insertItem(transaction(), 1, u"AB0041"_s);
    transaction().commitRetaining();
    int sends = 0;
    int undos = 0;
    const QString stored = SendWithFreeCode(
        transaction(), ItemCodeRule(), u"AB0042"_s, u"AB*"_s, QVariant(),
        [&](const QString &code) {
            if (++sends == 1) {
                fb::Connection other;
                other.setDatabaseName(DataMod->IBase.databaseName());
                other.setParams(DataMod->IBase.params());
                other.open();
                fb::Transaction station(&other);
                station.start();
                insertItem(station, 2, code);
                station.commit();
            }
            insertItem(transaction(), 10 + sends, code);
        },
        [&] { ++undos; });
    EXPECT_EQ(stored, u"AB0043"_s);
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(undos, 1);
    transaction().commitRetaining();
    EXPECT_EQ(fb::SelectValue(transaction(), u"SELECT IT_ID FROM ITEM WHERE IT_CODE = 'AB0043'"_s).toInt(), 12);
    EXPECT_EQ(fb::SelectValue(transaction(), u"SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'AB0042'"_s).toInt(), 1);

    // Any other failure is the caller's.
    EXPECT_THROW(SendWithFreeCode(
                     transaction(), ItemCodeRule(), u"AB0050"_s, u"AB*"_s, QVariant(),
                     [&](const QString &code) { insertItem(transaction(), 1, code); }, {}),
                 fb::DatabaseError);
}

// One station's connection to the database at path and its transaction (read
// committed, record versions, waiting on locks), not started.
struct StationConnection
{
    StationConnection(const QString &path, const QStringList &params)
    {
        connection.setDatabaseName(path);
        connection.setParams(params);
        connection.open();
        transaction.setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
    }
    fb::Connection connection;
    fb::Transaction transaction{&connection};
};

struct Station
{
    QStringList codes;
    int renumbered = 0;
    QString failure;
};

// Two stations on the database at path number new items from the prefix "ST" at the
// same moment, round after round, each in a transaction of its own connection.
std::array<Station, 2> NumberAtTheSameMoment(const QString &path, const QStringList &params, int rounds)
{
    std::barrier together(2);
    std::array<Station, 2> stations;
    const auto run = [&](Station &station) {
        try {
            StationConnection own(path, params);
            fb::Transaction &transaction = own.transaction;
            for (int round = 0; round < rounds; ++round) {
                together.arrive_and_wait();
                transaction.start();
                const QString proposed = NextCode(transaction, u"ST*"_s, u"IT_CODE"_s, u"ITEM"_s, {}, 15);
                const qint64 id = fb::GeneratorValue(transaction, u"ITEM_SEQ"_s);
                const QString code = SendWithFreeCode(
                    transaction, ItemCodeRule(), proposed, u"ST*"_s, QVariant(),
                    [&](const QString &c) { insertItem(transaction, id, c); }, {});
                transaction.commit();
                station.codes.append(code);
                station.renumbered += code != proposed;
            }
        } catch (const std::exception &error) {
            station.failure = QString::fromUtf8(error.what());
            together.arrive_and_drop();
        }
    };
    std::thread first(run, std::ref(stations[0]));
    std::thread second(run, std::ref(stations[1]));
    first.join();
    second.join();
    return stations;
}

// Every round stored one item per station, each with a code of its own.
void ExpectDistinctCodes(const std::array<Station, 2> &stations, int rounds)
{
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    for (const Station &station : stations) {
        EXPECT_TRUE(station.failure.isEmpty()) << station.failure.toStdString();
        EXPECT_EQ(station.codes.size(), rounds);
    }
    QStringList all = stations[0].codes + stations[1].codes;
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 2 * rounds);
    // The two stations met on the same code: the later one moved on.
    EXPECT_GT(stations[0].renumbered + stations[1].renumbered, 0);
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, u"SELECT COUNT(DISTINCT IT_CODE) FROM ITEM WHERE IT_CODE STARTING 'ST'"_s)
                  .toInt(),
              2 * rounds);
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, u"SELECT COUNT(*) FROM ITEM WHERE IT_CODE STARTING 'ST'"_s).toInt(),
              2 * rounds);
}

// Two stations number new items from the same prefix at the same moment, round after
// round, on a server database: every item keeps a code of its own.
TEST(UniqueCodeTcp, TwoStationsNumberingFromOnePrefixStoreDistinctCodes)
{
    const QString server = TestDatabase::serverPrefix();
    if (server.isEmpty())
        GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
    TestDatabase db;
    const QString path = server + u':' + db.path();
    ScopedDataMod dataMod(path);
    ASSERT_TRUE(DataMod->GetConnected());
    constexpr int Rounds = 300;
    ExpectDistinctCodes(NumberAtTheSameMoment(path, DataMod->IBase.params(), Rounds), Rounds);
}

// A database whose upgrade could not add the item codes' key (codes stored twice
// before): the stations still never store one code twice, and a numbered save is never
// refused because the other station took its code.
TEST_F(UniqueCodeTest, WithoutTheKeyTwoStationsNumberingFromOnePrefixStoreDistinctCodes)
{
    DataMod->ExecSQL(u"ALTER TABLE ITEM DROP CONSTRAINT UNQ_ITEM_CODE"_s, true);
    constexpr int Rounds = 150;
    ExpectDistinctCodes(NumberAtTheSameMoment(DataMod->IBase.databaseName(), DataMod->IBase.params(), Rounds), Rounds);
}

// While one station holds the claim (its item sent, not yet committed) the other
// waits for it and then takes the next code.
TEST_F(UniqueCodeTest, WithoutTheKeyASecondClaimWaitsForTheFirstToEnd)
{
    DataMod->ExecSQL(u"ALTER TABLE ITEM DROP CONSTRAINT UNQ_ITEM_CODE"_s, true);
    StationConnection firstStation(DataMod->IBase.databaseName(), DataMod->IBase.params());
    fb::Transaction &first = firstStation.transaction;
    first.start();
    EXPECT_EQ(SendWithFreeCode(first, ItemCodeRule(), u"AB0001"_s, u"AB*"_s, QVariant(),
                               [&](const QString &c) { insertItem(first, 1, c); }, {}),
              u"AB0001"_s);

    QString secondCode;
    QString failure;
    std::thread second([&] {
        try {
            StationConnection secondStation(DataMod->IBase.databaseName(), DataMod->IBase.params());
            fb::Transaction &transaction = secondStation.transaction;
            transaction.start();
            secondCode = SendWithFreeCode(transaction, ItemCodeRule(), u"AB0001"_s, u"AB*"_s, QVariant(),
                                          [&](const QString &c) { insertItem(transaction, 2, c); }, {});
            transaction.commit();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    first.commit();
    second.join();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(secondCode, u"AB0002"_s);
}

} // namespace

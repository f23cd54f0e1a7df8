/*
 * Checks the ODBC layer at two levels: connection strings and a failed open run with the driver
 * manager alone, while the OdbcPeerTest cases need a live PostgreSQL server. The fixture opens one
 * connection per test, derives a table name from the test and drops that table before and after
 * the body. Each peer test then drives statements on that shared connection and checks values, row
 * statuses, transactions or error states through fresh queries.
 */
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcError.h>
#include <connectors/odbc/OdbcStatement.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

using odbc::RowStatus;

TEST(OdbcConnectionStringTest, PairsParseAndBuildBackWithBracesWhereNeeded)
{
    // Spaces around a key and its value are dropped, as in " Port = 5439". Inside braces a
    // semicolon is plain text and a doubled closing brace stands for one, so {a;b}}c} reads as
    // a;b}c.
    const auto pairs = odbc::ParseConnectionString(
        QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1; Port = 5439;PWD={a;b}}c};Extra=x"));
    ASSERT_EQ(pairs.size(), 5);
    EXPECT_EQ(pairs[0], qMakePair(QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")));
    EXPECT_EQ(pairs[2], qMakePair(QStringLiteral("Port"), QStringLiteral("5439")));
    EXPECT_EQ(pairs[3], qMakePair(QStringLiteral("PWD"), QStringLiteral("a;b}c")));
    // The driver name loses its braces because a space does not need them. The PWD value keeps
    // them, since its semicolon would otherwise end the pair early.
    EXPECT_EQ(odbc::BuildConnectionString(pairs),
              QStringLiteral("Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=5439;PWD={a;b}}c};Extra=x"));
    EXPECT_TRUE(odbc::ParseConnectionString(QString()).isEmpty());
}

TEST(OdbcConnectionTest, AnUnknownDataSourceFailsWithTheDriverManagersStateAndText)
{
    odbc::Connection connection;
    try {
        connection.Open(QStringLiteral("DSN=NoSuchHestovaSource;UID=u;PWD=secret-word"));
        FAIL() << "opened";
    } catch (const odbc::Error &error) {
        EXPECT_EQ(error.SqlState(), QStringLiteral("IM002"));
        EXPECT_FALSE(error.Text().isEmpty());
        // The error text may end up in a message or log, so the password of the connection string
        // must not appear in it.
        EXPECT_FALSE(error.Text().contains(QStringLiteral("secret-word")));
    }
    EXPECT_FALSE(connection.IsOpen());
}

// Tests against the PostgreSQL peer (scripts/postgres-server); skipped without it.
class OdbcPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString target = qEnvironmentVariable("HESTOVA_ODBC_TEST");
        // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does.
        // That is why TearDown asks IsOpen before it touches the table.
        if (target.isEmpty())
            GTEST_SKIP() << "HESTOVA_ODBC_TEST is not set (scripts/postgres-server)";
        connection.Open(target);
        table = QStringLiteral("odbc_t_%1").arg(::testing::UnitTest::GetInstance()->random_seed())
                + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
        // Removes a table left behind by an earlier run that ended before its TearDown.
        odbc::Statement drop(connection);
        drop.ExecDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    }
    void TearDown() override
    {
        if (!connection.IsOpen())
            return;
        // A test can stop halfway with autocommit off. Switching it on first lets the DROP commit
        // by itself instead of being lost with the connection.
        connection.SetAutoCommit(true);
        odbc::Statement drop(connection);
        drop.ExecDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    }
    qint64 count()
    {
        // A separate statement leaves the caller's prepared insert untouched. The check is
        // EXPECT_TRUE because the ASSERT macros return without a value and so do not compile in a
        // function that returns qint64.
        odbc::Statement query(connection);
        query.ExecDirect(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
        EXPECT_TRUE(query.Next());
        return query.Value(QStringLiteral("n")).toLongLong();
    }

    odbc::Connection connection;
    QString table;
};

TEST_F(OdbcPeerTest, EveryKindAndNullRoundTrips)
{
    odbc::Statement create(connection);
    create.ExecDirect(QStringLiteral("CREATE TABLE ") + table
                      + QStringLiteral(" (I INTEGER, B BIGINT, D DOUBLE PRECISION, F BOOLEAN, T VARCHAR(40), "
                                       "X BYTEA, DA DATE, TI TIME, TS TIMESTAMP)"));
    // The values sit where a lossy conversion shows: 9007199254740993 is 2^53 + 1, which a double
    // would round to 9007199254740992. The byte array needs its explicit length 3 because its
    // first byte is zero, and the 250 milliseconds check the fraction of a second.
    const QVariantList values{42,
                              qlonglong(9007199254740993LL),
                              -1.25,
                              true,
                              QStringLiteral("Γάλα «1L»"),
                              QByteArray("\x00\x01\xff", 3),
                              QDate(2026, 12, 13),
                              QTime(23, 59, 58),
                              QDateTime(QDate(2026, 2, 28), QTime(8, 30, 15, 250))};
    odbc::Statement insert(connection);
    insert.Prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insert.Execute(values);
    EXPECT_EQ(insert.RowsAffected(), 1);
    QVariantList nulls;
    for (int i = 0; i < values.size(); ++i)
        nulls << QVariant();
    // The same prepared statement runs again with invalid QVariants, so NULL must bind in place of
    // the types used before.
    insert.Execute(nulls);

    odbc::Statement select(connection);
    select.ExecDirect(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY I NULLS LAST"));
    ASSERT_EQ(select.ColumnCount(), 9);
    ASSERT_TRUE(select.Next());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(select.Value(i), values.at(i)) << i;
    EXPECT_EQ(select.Value(QStringLiteral("t")), values.at(4)) << "names without regard to case";
    ASSERT_TRUE(select.Next());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_TRUE(select.Value(i).isNull()) << i;
    EXPECT_FALSE(select.Next());
    EXPECT_THROW(select.Value(QStringLiteral("NOPE")), odbc::Error);
}

TEST_F(OdbcPeerTest, AnArrayInsertWithOneBadRowReportsThatRowAndStoresTheRest)
{
    odbc::Statement create(connection);
    create.ExecDirect(QStringLiteral("CREATE TABLE ") + table
                      + QStringLiteral(" (ID INTEGER PRIMARY KEY, NAME VARCHAR(10) NOT NULL)"));
    odbc::Statement insert(connection);
    insert.Prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (ID, NAME) VALUES (?, ?)"));
    // Row 2 breaks the NOT NULL rule of NAME and appears as statuses[1]. The other three must be
    // stored, which relies on autocommit being on for this connection.
    const QList<RowStatus> statuses = insert.ExecuteArray({{1, QStringLiteral("ένα")},
                                                           {2, QVariant()},
                                                           {3, QStringLiteral("τρία")},
                                                           {4, QStringLiteral("τέσσερα")}});
    ASSERT_EQ(statuses.size(), 4);
    EXPECT_EQ(statuses[1], RowStatus::Error);
    for (int row : {0, 2, 3})
        EXPECT_TRUE(statuses[row] == RowStatus::Success || statuses[row] == RowStatus::SuccessWithInfo) << row;
    EXPECT_FALSE(insert.ArrayErrors().isEmpty());
    EXPECT_EQ(count(), 3);
}

TEST_F(OdbcPeerTest, WithoutAutocommitARollbackUndoesAndACommitKeeps)
{
    odbc::Statement create(connection);
    create.ExecDirect(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (ID INTEGER)"));
    // The table is created before autocommit goes off, so the rollback below undoes the row and
    // not the table.
    connection.SetAutoCommit(false);
    odbc::Statement insert(connection);
    insert.Prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (?)"));
    insert.Execute({1});
    connection.Rollback();
    EXPECT_EQ(count(), 0);
    // The insert is not prepared again: the statement must remain usable after a rollback.
    insert.Execute({2});
    connection.Commit();
    connection.SetAutoCommit(true);
    EXPECT_EQ(count(), 1);
}

TEST_F(OdbcPeerTest, AFailingStatementCarriesItsSqlState)
{
    odbc::Statement bad(connection);
    try {
        bad.ExecDirect(QStringLiteral("SELECT * FROM no_such_hestova_table"));
        FAIL() << "ran";
    } catch (const odbc::Error &error) {
        // 42P01 is PostgreSQL's own state for an undefined table, so the server's code has to
        // arrive unchanged.
        EXPECT_EQ(error.SqlState(), QStringLiteral("42P01"));
        EXPECT_TRUE(error.Text().contains(QStringLiteral("no_such_hestova_table")));
    }
    // These two checks need the data source and the driver registered under exactly these names on
    // the test machine.
    EXPECT_TRUE(odbc::DataSources().contains(QStringLiteral("HestovaTest")));
    EXPECT_TRUE(odbc::Drivers().contains(QStringLiteral("PostgreSQL Unicode")));
}

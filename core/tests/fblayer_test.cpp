/*
 * Exercises the Firebird layer against a live database, from binding and fetching values to
 * transactions, cached statements, events and the service manager. A connection holds the
 * attachment, a transaction is tied to it, and queries run in that transaction, starting it when
 * it is not active. The fixture opens the connection and leaves each test to create its own tables
 * through exec, which commits so that the next statement finds them. Results are checked by
 * reading back what the server stored, often after a commit, a rollback or a reconnection.
 */
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbevents.h>
#include <core/db/fbquery.h>
#include <core/db/fbservice.h>
#include <core/db/fbstatementcache.h>
#include <core/db/fbtransaction.h>

#include <testsupport/testdatabase.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QStringList sysdba()
{
    // The fallback applies when the variable is unset; a variable set to an empty text sends an
    // empty password.
    return {QStringLiteral("user_name=SYSDBA"),
            QStringLiteral("password=") + qEnvironmentVariable("HESTOVA_DB_PASSWORD", QStringLiteral("plumbgrid"))};
}

class FbLayerTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The name and the parameters have to be in place before open uses them. The transaction
        // is configured here but not started; the first statement starts it. With read_committed
        // and rec_version a read takes the latest committed version of a row, and wait makes a
        // conflicting write wait for the other transaction to end.
        connection.setDatabaseName(db.path());
        connection.setParams(sysdba());
        connection.open();
        transaction.setConnection(&connection);
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    }

    // Runs one statement and commits it while keeping the transaction active, because Firebird
    // completes DDL at the commit and a table could not be used before it. A statement that throws
    // skips the commit and leaves the transaction as it was, so a test that expects the failure
    // may have to roll back itself.
    void exec(const QString &sql)
    {
        fb::Query q(&transaction, sql);
        q.execute();
        transaction.commitRetaining();
    }

    // Declared before the transaction, so it is destroyed after it and the transaction never
    // outlives the connection it points to.
    fb::Connection connection;
    fb::Transaction transaction;
};

TEST_F(FbLayerTest, EveryColumnKindRoundTripsThroughNamedParameters)
{
    exec(QStringLiteral(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, SM SMALLINT, BI BIGINT, AMT NUMERIC(15,4), D DOUBLE PRECISION,"
        " FL CHAR(1), NAME VARCHAR(20), DT DATE, TM TIME, TS TIMESTAMP, MEMO BLOB SUB_TYPE TEXT, PIC BLOB, OK BOOLEAN)"));
    fb::Query insert(&transaction,
                     QStringLiteral("INSERT INTO T VALUES (:ID, :SM, :BI, :AMT, :D, :FL, :NAME, :DT, :TM, :TS, :MEMO, :PIC, :OK)"));
    // In UTF-8 this text takes 80000 bytes, more than the 65535 that one blob segment can hold, so
    // writing and reading it has to go through several segments.
    const QString longMemo = QString(40000, QChar(0x03A9));
    // The lower-case name binds :ID, which shows that parameter names are matched without regard
    // to case.
    insert.setParam(QStringLiteral("id"), 1);
    insert.setParam(QStringLiteral("SM"), -7);
    insert.setParam(QStringLiteral("BI"), Q_INT64_C(9000000000));
    // NUMERIC(15,4) is kept as a scaled integer, here 26750, and has to come back as 2.675
    // although the column is reported as Numeric and not as a floating kind.
    insert.setParam(QStringLiteral("AMT"), 2.675);
    insert.setParam(QStringLiteral("D"), 0.1);
    insert.setParam(QStringLiteral("FL"), QStringLiteral("Ά"));
    insert.setParam(QStringLiteral("NAME"), QStringLiteral("Άλφα 'x'"));
    insert.setParam(QStringLiteral("DT"), QDate(2026, 12, 12));
    insert.setParam(QStringLiteral("TM"), QTime(13, 14, 15, 160));
    insert.setParam(QStringLiteral("TS"), QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5)));
    insert.setParam(QStringLiteral("MEMO"), longMemo);
    // The length is given because the bytes start with a zero; without it QByteArray would stop
    // there and the blob would be empty.
    insert.setParam(QStringLiteral("PIC"), QByteArray("\x00\xff\x10", 3));
    insert.setParam(QStringLiteral("OK"), true);
    insert.execute();
    EXPECT_EQ(insert.rowsAffected(), 1);
    // Clearing drops the first row's values, so the eleven columns not set again are stored as
    // NULL and do not repeat that row.
    insert.clearParams();
    insert.setParam(QStringLiteral("ID"), 2);
    insert.setParam(QStringLiteral("NAME"), QStringLiteral("β"));
    insert.execute();

    fb::Query select(&transaction, QStringLiteral("SELECT * FROM T ORDER BY ID"));
    select.execute();
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.value(QStringLiteral("SM")).toInt(), -7);
    EXPECT_EQ(select.asInt64(select.columnIndex(QStringLiteral("BI"))), Q_INT64_C(9000000000));
    EXPECT_EQ(select.column(select.columnIndex(QStringLiteral("AMT"))).kind, fb::ColumnKind::Numeric);
    EXPECT_DOUBLE_EQ(select.value(QStringLiteral("AMT")).toDouble(), 2.675);
    EXPECT_DOUBLE_EQ(select.value(QStringLiteral("D")).toDouble(), 0.1);
    EXPECT_EQ(select.value(QStringLiteral("FL")).toString(), QStringLiteral("Ά"));
    EXPECT_EQ(select.value(QStringLiteral("NAME")).toString(), QStringLiteral("Άλφα 'x'"));
    // The declared length is in characters, so it stays 20 whatever number of bytes the character
    // set needs for each.
    EXPECT_EQ(select.column(select.columnIndex(QStringLiteral("NAME"))).length, 20);
    EXPECT_EQ(select.value(QStringLiteral("DT")).toDate(), QDate(2026, 12, 12));
    EXPECT_EQ(select.value(QStringLiteral("TM")).toTime(), QTime(13, 14, 15, 160));
    EXPECT_EQ(select.value(QStringLiteral("TS")).toDateTime(), QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(select.value(QStringLiteral("MEMO")).toString(), longMemo);
    EXPECT_EQ(select.value(QStringLiteral("PIC")).toByteArray(), QByteArray("\x00\xff\x10", 3));
    EXPECT_TRUE(select.value(QStringLiteral("OK")).toBool());
    ASSERT_TRUE(select.next());
    for (const char *column : {"SM", "AMT", "FL", "DT", "TS", "MEMO", "PIC", "OK"}) {
        EXPECT_TRUE(select.isNull(select.columnIndex(QString::fromLatin1(column)))) << column;
        // NULL comes back as an invalid QVariant, which keeps it apart from a zero or an empty
        // text.
        EXPECT_FALSE(select.value(QString::fromLatin1(column)).isValid()) << column;
    }
    EXPECT_EQ(select.value(QStringLiteral("NAME")).toString(), QStringLiteral("β"));
    EXPECT_FALSE(select.next());
    // Fetching past the last row closes the cursor, with no separate call to close.
    EXPECT_FALSE(select.isOpen());
}

TEST_F(FbLayerTest, ParametersInsideLiteralsAndCommentsAreText)
{
    // The line comment ends at the newline, so the WHERE clause is live SQL and :E counts. :A lies
    // in a literal, :C in a block comment and :D in the line comment, which leaves B and E;
    // setting C is then refused as an unknown name.
    fb::Query q(&transaction, QStringLiteral("SELECT ':A' || CAST(:B AS VARCHAR(5)) /* :C */ FROM DUAL -- :D\n WHERE D = :E"));
    EXPECT_EQ(q.paramNames(), (QStringList{QStringLiteral("B"), QStringLiteral("E")}));
    q.setParam(QStringLiteral("B"), QStringLiteral("x"));
    q.setParam(QStringLiteral("E"), QStringLiteral("X"));
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.asString(0), QStringLiteral(":Ax"));
    EXPECT_THROW(q.setParam(QStringLiteral("C"), 1), fb::UsageError);
}

TEST_F(FbLayerTest, RepeatedParameterNameTakesOneValue)
{
    fb::Query q(&transaction, QStringLiteral("SELECT 1 FROM DUAL WHERE :V = 'X' AND D = :V"));
    // One call fills both places where :V stands; if the second stayed NULL, D = :V would not be
    // true and no row would come back.
    q.setParam(QStringLiteral("V"), QStringLiteral("X"));
    q.execute();
    EXPECT_TRUE(q.next());
}

TEST_F(FbLayerTest, WithoutParameterCheckColonsReachTheServer)
{
    exec(QStringLiteral("CREATE TABLE K (N INTEGER)"));
    fb::Query q(&transaction);
    // Switched off before the text is given, because :X here is a variable of the block and not a
    // parameter to bind. The colon has to reach the server as written.
    q.setParamCheck(false);
    q.setSql(QStringLiteral("EXECUTE BLOCK AS DECLARE X INTEGER = 5; BEGIN INSERT INTO K VALUES (:X); END"));
    q.execute();
    EXPECT_EQ(fb::SelectValue(transaction, QStringLiteral("SELECT N FROM K")).toInt(), 5);
}

TEST_F(FbLayerTest, SelectRowsStartsTheTransactionBindsByNameAndLeavesTheCursorOpen)
{
    exec(QStringLiteral("CREATE TABLE S (ID INTEGER, NAME VARCHAR(10))"));
    exec(QStringLiteral("INSERT INTO S VALUES (1, 'Άλφα')"));
    exec(QStringLiteral("INSERT INTO S VALUES (2, 'Βήτα')"));
    exec(QStringLiteral("INSERT INTO S VALUES (3, 'Γάμμα')"));
    // A hard commit, unlike the one in exec, leaves no active transaction, so SelectRows has to
    // start it itself.
    transaction.commit();
    ASSERT_FALSE(transaction.isActive());

    const std::unique_ptr<fb::Query> rows = fb::SelectRows(
        transaction, QStringLiteral("SELECT ID, NAME FROM S WHERE ID >= :LOW AND NAME <> :SKIP ORDER BY ID DESC"),
        {{QStringLiteral("LOW"), 1}, {QStringLiteral("SKIP"), QStringLiteral("Βήτα")}});
    EXPECT_TRUE(transaction.isActive());
    ASSERT_TRUE(rows->isOpen());
    QStringList read;
    // LOW = 1 admits all three rows, SKIP drops the second, and the descending order gives 3
    // before 1.
    while (rows->next())
        read << QString::number(rows->asInt64(0)) + u'=' + rows->asString(1);
    EXPECT_EQ(read, (QStringList{QStringLiteral("3=Γάμμα"), QStringLiteral("1=Άλφα")}));

    const std::unique_ptr<fb::Query> all = fb::SelectRows(transaction, QStringLiteral("SELECT ID FROM S ORDER BY ID"));
    QList<qint64> ids;
    while (all->next())
        ids << all->asInt64(0);
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3}));

    // OTHER does not occur in the statement, so binding it throws instead of being ignored.
    EXPECT_THROW(fb::SelectRows(transaction, QStringLiteral("SELECT ID FROM S WHERE ID = :ID"),
                                {{QStringLiteral("OTHER"), 1}}),
                 fb::UsageError);
}

// SelectRows runs reads only: every statement that writes is refused before it
// runs, and ExecuteWrite runs it.
TEST_F(FbLayerTest, SelectRowsRefusesEveryStatementThatWritesAndExecuteWriteRunsIt)
{
    exec(QStringLiteral("CREATE TABLE W (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10))"));
    exec(QStringLiteral("CREATE PROCEDURE ADD_W AS BEGIN INSERT INTO W VALUES (9, 'π'); END"));
    exec(QStringLiteral("INSERT INTO W VALUES (1, 'α')"));
    exec(QStringLiteral("INSERT INTO W VALUES (2, 'β')"));
    // Reads the table back as one line of id=name pairs, so one comparison shows a row added,
    // changed or lost.
    const auto stored = [this] {
        QStringList rows;
        const std::unique_ptr<fb::Query> all
            = fb::SelectRows(transaction, QStringLiteral("SELECT ID, NAME FROM W ORDER BY ID"));
        while (all->next())
            rows << QString::number(all->asInt64(0)) + u'=' + all->asString(1);
        return rows.join(u',');
    };
    const QString before = stored();
    ASSERT_EQ(before, QStringLiteral("1=α,2=β"));

    // The list includes statements that give back rows or values, such as INSERT with RETURNING,
    // so having a result is not enough to pass as a read.
    const char *const writes[] = {
        "INSERT INTO W VALUES (:ID, 'γ')",
        "INSERT INTO W VALUES (:ID, 'γ') RETURNING ID",
        "UPDATE W SET NAME = 'δ' WHERE ID >= :ID",
        "DELETE FROM W WHERE ID >= :ID",
        "UPDATE OR INSERT INTO W (ID, NAME) VALUES (:ID, 'ε') MATCHING (ID)",
        "MERGE INTO W USING RDB$DATABASE ON W.ID = :ID WHEN NOT MATCHED THEN INSERT VALUES (:ID, 'ζ')",
        "EXECUTE PROCEDURE ADD_W",
        "CREATE TABLE W2 (N INTEGER)",
    };
    for (const char *write : writes) {
        const QString sql = QString::fromUtf8(write);
        // ID is passed just to the statements that use it. An unknown name throws the same
        // UsageError and would hide whether the write itself was refused.
        const QVariantMap params
            = sql.contains(u":ID") ? QVariantMap { { QStringLiteral("ID"), 1 } } : QVariantMap {};
        EXPECT_THROW(fb::SelectRows(transaction, sql, params), fb::UsageError) << write;
    }
    EXPECT_EQ(stored(), before);
    // A table made by the refused CREATE would not show in stored, so the system table is asked
    // for it.
    EXPECT_EQ(fb::SelectValue(transaction,
                  QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'W2'"))
                  .toInt(),
        0);

    const std::unique_ptr<fb::Query> inserted = fb::ExecuteWrite(transaction,
        QStringLiteral("INSERT INTO W VALUES (:ID, 'γ') RETURNING ID"), { { QStringLiteral("ID"), 3 } });
    // The values of RETURNING can be read straight after the call, without next.
    EXPECT_EQ(inserted->value(0).toInt(), 3);
    const std::unique_ptr<fb::Query> updated = fb::ExecuteWrite(transaction,
        QStringLiteral("UPDATE W SET NAME = 'δ' WHERE ID >= :ID"), { { QStringLiteral("ID"), 2 } });
    EXPECT_EQ(updated->rowsAffected(), 2);
    fb::ExecuteWrite(transaction, QStringLiteral("EXECUTE PROCEDURE ADD_W"));
    // The update reached rows 2 and 3. Row 9 was added by the procedure afterwards and so keeps
    // its own name.
    EXPECT_EQ(stored(), QStringLiteral("1=α,2=δ,3=δ,9=π"));
}

TEST_F(FbLayerTest, PlanNamesTheAccessPathOfEachTable)
{
    exec(QStringLiteral("CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10))"));
    fb::Query byKey(&transaction, QStringLiteral("SELECT NAME FROM P WHERE ID = :ID"));
    // The plan is known once the statement is prepared, so :ID needs no value and nothing is
    // executed. The lookup by primary key reports INDEX, while the query without a condition
    // reports NATURAL, Firebird's word for reading the whole table.
    const QString keyPlan = byKey.plan();
    EXPECT_TRUE(keyPlan.startsWith(u"PLAN")) << keyPlan.toStdString();
    EXPECT_TRUE(keyPlan.contains(u"INDEX")) << keyPlan.toStdString();
    fb::Query scan(&transaction, QStringLiteral("SELECT NAME FROM P"));
    EXPECT_TRUE(scan.plan().contains(u"NATURAL"));
    fb::Query wrong(&transaction, QStringLiteral("SELECT NOPE FROM P"));
    // An unknown column is found while preparing, so asking for the plan is enough to raise the
    // server's error.
    EXPECT_THROW(wrong.plan(), fb::DatabaseError);
}

TEST_F(FbLayerTest, ServerErrorsCarrySqlCodeAndMessage)
{
    exec(QStringLiteral("CREATE TABLE U (ID INTEGER NOT NULL PRIMARY KEY)"));
    exec(QStringLiteral("INSERT INTO U VALUES (1)"));
    try {
        exec(QStringLiteral("INSERT INTO U VALUES (1)"));
        FAIL() << "duplicate key accepted";
    } catch (const fb::DatabaseError &e) {
        // -803 is Firebird's SQL code for a duplicate value in a unique key, and -206 below the
        // one for an unknown column. The failed insert leaves the transaction usable for the next
        // statement.
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_TRUE(e.message().contains(QStringLiteral("PRIMARY"))) << e.message().toStdString();
    }
    try {
        exec(QStringLiteral("SELECT NOPE FROM DUAL"));
        FAIL() << "unknown column accepted";
    } catch (const fb::DatabaseError &e) {
        EXPECT_EQ(e.sqlCode(), -206);
    }
}

TEST_F(FbLayerTest, RetainingAndHardEndsOfATransaction)
{
    exec(QStringLiteral("CREATE TABLE R (N INTEGER)"));
    fb::Query insert(&transaction, QStringLiteral("INSERT INTO R VALUES (:N)"));
    insert.setParam(QStringLiteral("N"), 1);
    insert.execute();
    // The prepared insert serves all three rounds. Row 1 is kept by the retaining commit, row 2 is
    // undone by the retaining rollback, which leaves the transaction active, and row 3 is undone
    // by the hard rollback, which ends it. The final read starts a new transaction and lists 1
    // alone.
    transaction.commitRetaining();
    EXPECT_TRUE(transaction.isActive());
    insert.setParam(QStringLiteral("N"), 2);
    insert.execute();
    transaction.rollbackRetaining();
    EXPECT_TRUE(transaction.isActive());
    insert.setParam(QStringLiteral("N"), 3);
    insert.execute();
    transaction.rollback();
    EXPECT_FALSE(transaction.isActive());
    EXPECT_EQ(fb::SelectValue(transaction, QStringLiteral("SELECT LIST(N) FROM R")).toString(), QStringLiteral("1"));
}

TEST_F(FbLayerTest, StatementCacheReusesAStatementAcrossCommitsUntilCleared)
{
    exec(QStringLiteral("CREATE TABLE S (N INTEGER)"));
    fb::StatementCache cache(&transaction);
    const QString insert = QStringLiteral("INSERT INTO S VALUES (1)");
    const QString sum = QStringLiteral("SELECT SUM(N) FROM S");
    // The reference is kept to compare addresses later: the same text must give the same query
    // object, even after a commit.
    fb::Query &first = cache.statement(insert);
    EXPECT_EQ(cache.execute(insert), 1);
    transaction.commit();
    EXPECT_EQ(cache.execute(insert), 1) << "the statement outlives the transaction it ran in";
    EXPECT_EQ(&cache.statement(insert), &first);
    fb::Query &total = cache.select(sum);
    ASSERT_TRUE(total.next());
    // Two inserts of 1 make 2; after the third, the same cached select must read 3 and not go on
    // from its old cursor.
    EXPECT_EQ(total.asInt64(0), 2);
    cache.execute(insert);
    fb::Query &again = cache.select(sum);
    ASSERT_TRUE(again.next()) << "a select runs again with a fresh cursor";
    EXPECT_EQ(again.asInt64(0), 3);
    transaction.commit();

    EXPECT_THROW(exec(QStringLiteral("DROP TABLE S")), fb::DatabaseError) << "prepared statements hold the table";
    // The refused DROP can leave its transaction active, with the drop still pending in it. It is
    // rolled back so that the next attempt starts clean.
    if (transaction.isActive())
        transaction.rollback();
    // Clearing releases the prepared statements that held the table, and the same DROP then
    // succeeds. The references first, total and again must not be used after this.
    cache.clear();
    exec(QStringLiteral("DROP TABLE S"));
    // An invalid value means that no row was found, so the table is gone from the system tables.
    EXPECT_FALSE(fb::SelectValue(transaction, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'S'"))
                     .isValid());
}

TEST_F(FbLayerTest, StatementsSurviveAReconnection)
{
    fb::Query q(&transaction, QStringLiteral("SELECT D FROM DUAL"));
    q.execute();
    ASSERT_TRUE(q.next());
    // The connection closes while the query still has an open cursor. This ends the transaction,
    // and the same query object must then run on the new attachment without being given its text
    // again.
    connection.close();
    EXPECT_FALSE(transaction.isActive());
    connection.open();
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.asString(0), QStringLiteral("X"));
}

TEST_F(FbLayerTest, ConnectionEndsAnActiveTransactionByItsDefaultAction)
{
    exec(QStringLiteral("CREATE TABLE C (N INTEGER)"));
    exec(QStringLiteral("INSERT INTO C VALUES (1)"));
    connection.close();
    connection.open();
    transaction.setDefaultAction(fb::Transaction::EndAction::Rollback);
    // The temporary query is gone at the end of this line, but its insert stays uncommitted in the
    // active transaction. Closing the connection ends that transaction by the default action, here
    // a rollback, so row 2 is lost and the count is 1. The first row was committed by exec.
    fb::Query(&transaction, QStringLiteral("INSERT INTO C VALUES (2)")).execute();
    connection.close();
    connection.open();
    EXPECT_EQ(fb::SelectValue(transaction, QStringLiteral("SELECT COUNT(*) FROM C")).toInt(), 1);
}

TEST_F(FbLayerTest, GeneratorsAndDatabaseInformation)
{
    exec(QStringLiteral("CREATE GENERATOR FBTEST_SEQ"));
    // A new generator stands at 0, so the default step gives 1 and a step of 10 then gives 11.
    EXPECT_EQ(fb::GeneratorValue(transaction, QStringLiteral("FBTEST_SEQ")), 1);
    EXPECT_EQ(fb::GeneratorValue(transaction, QStringLiteral("FBTEST_SEQ"), 10), 11);
    // A generator's name is part of the SQL text and cannot be bound as a parameter, so text that
    // is no plain name is refused before it becomes a statement.
    EXPECT_THROW(fb::GeneratorValue(transaction, QStringLiteral("X_SEQ, 1) FROM DUAL; --")), fb::UsageError);

    EXPECT_TRUE(connection.serverVersion().contains(QStringLiteral("Firebird 3."))) << connection.serverVersion().toStdString();
    // Major 12 and minor 0 are the on-disk structure of databases created by Firebird 3.0.
    EXPECT_EQ(connection.odsMajorVersion(), 12);
    EXPECT_EQ(connection.odsMinorVersion(), 0);
    EXPECT_EQ(connection.pageSize(), 8192);
    EXPECT_EQ(connection.attachedUserNames(), QStringList{QStringLiteral("SYSDBA")});
}

TEST_F(FbLayerTest, PostedEventsReachTheListener)
{
    fb::EventListener listener(&connection);
    QSignalSpy spy(&listener, &fb::EventListener::eventAlert);
    listener.setEvents({QStringLiteral("SCENARIOCHANGED"), QStringLiteral("OTHER")});
    listener.registerEvents();
    // Keeps the event loop turning until enough alerts have arrived or five seconds have passed.
    // It does not fail by itself on a timeout, so the caller checks the count afterwards.
    auto waitFor = [&](qsizetype count) {
        QDeadlineTimer deadline(5000);
        while (spy.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    // The server answers a new registration at once with the current counts.
    QDeadlineTimer settle(500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // That first answer reports counts from before the registration and must not appear as an
    // alert.
    ASSERT_TRUE(spy.isEmpty());
    // Firebird delivers events at the commit, which exec makes, and adds up equal ones: two posts
    // give one alert with a count of 2.
    exec(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'SCENARIOCHANGED'; POST_EVENT 'SCENARIOCHANGED'; END"));
    waitFor(1);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("SCENARIOCHANGED"));
    EXPECT_EQ(spy.at(0).at(1).toInt(), 2);
    listener.unregisterEvents();
    exec(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'OTHER'; END"));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    // OTHER was among the registered names, so a count still at 1 comes from unregistering and not
    // from an unknown event.
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(FbLayerTest, BackupRestoreAndSweepThroughTheServiceManager)
{
    exec(QStringLiteral("CREATE TABLE B (S VARCHAR(10))"));
    exec(QStringLiteral("INSERT INTO B VALUES ('Ωμέγα')"));
    connection.close();

    const QString backup = db.folder() + QStringLiteral("/copy.gbk");
    const QString restored = db.folder() + QStringLiteral("/restored.fdb");
    fb::ServiceManager services;
    services.setUser(QStringLiteral("SYSDBA"));
    services.attach();
    QStringList lines;
    services.backup(db.path(), backup, [&](const QString &line) { lines.append(line); });
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_FALSE(lines.isEmpty());
    // Emptied so that the next check sees the lines of the restore and not those left by the
    // backup.
    lines.clear();
    // The page size differs from the 8192 of the source database, so finding 16384 in the copy
    // proves that the argument was used.
    services.restore(backup, restored, 16384, [&](const QString &line) { lines.append(line); });
    EXPECT_FALSE(lines.isEmpty());
    // An interval of 0 turns off Firebird's automatic sweep. The value is read back below from the
    // monitoring table of the restored database.
    services.setSweepInterval(restored, 0);
    services.detach();

    fb::Connection copy;
    copy.setDatabaseName(restored);
    copy.setParams(sysdba());
    copy.open();
    EXPECT_EQ(copy.pageSize(), 16384);
    fb::Transaction tr(&copy);
    EXPECT_EQ(fb::SelectValue(tr, QStringLiteral("SELECT S FROM B")).toString(), QStringLiteral("Ωμέγα"));
    EXPECT_EQ(fb::SelectValue(tr, QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), 0);
}

TEST(FbServerTest, ConnectsOverTcpWithTheConfiguredPassword)
{
    const QString server = TestDatabase::serverPrefix();
    // Checked before the database is made; the skip returns from the test here, so a machine
    // without a server reports it as skipped and not as failed.
    if (server.isEmpty())
        GTEST_SKIP() << "no Firebird server on loopback (scripts/firebird-server start)";
    TestDatabase db;
    fb::Connection connection;
    // The server prefix before the path makes the client connect over the network, where the
    // server checks the password, instead of opening the file itself.
    connection.setDatabaseName(server + QStringLiteral(":") + db.path());
    connection.setParams(sysdba());
    // The server runs as this user and opens the copied file itself.
    connection.open();
    fb::Transaction tr(&connection);
    EXPECT_EQ(fb::SelectValue(tr, QStringLiteral("SELECT D FROM DUAL")).toString(), QStringLiteral("X"));
    EXPECT_TRUE(connection.serverVersion().contains(QStringLiteral("Firebird 3."))) << connection.serverVersion().toStdString();

    fb::Connection wrong;
    wrong.setDatabaseName(server + QStringLiteral(":") + db.path());
    wrong.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=not-the-password")});
    try {
        wrong.open();
        FAIL() << "a wrong password was accepted";
    } catch (const fb::DatabaseError &e) {
        // The refusal has to arrive as a DatabaseError with Firebird's own error code, not as an
        // error without one.
        EXPECT_NE(e.gdsCode(), 0);
    }
}

} // namespace

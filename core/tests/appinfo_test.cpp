/*
 * Exercises the APPINFO parameter functions, the single-value look-up and update, and the code
 * generator against a real database. The fixture supplies DataMod and the database; results are
 * checked by direct SQL as well as through the getters, so a wrong column or a missing row cannot
 * hide behind a matching getter. Where a commit matters, a second connection does the reading. The
 * code generator has a table of cases that run through one parameterised test.
 */
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>

#include <testsupport/datamodfixture.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QVariant selectValue(const QString &sql, const QVariantMap &params = {})
{
    // Runs in the main transaction, so it also sees changes that are not yet committed.
    return fb::SelectValue(DataMod->IBTransaction, sql, params);
}

QVariant column(const QString &column, const QString &key)
{
    // A column name cannot be a query parameter, so it is joined into the text; the key is passed
    // as a parameter.
    return selectValue(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM APPINFO WHERE PRM_NAME = :K"),
                       {{QStringLiteral("K"), key}});
}

int rowCount(const QString &key)
{
    return selectValue(QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_NAME = :K"), {{QStringLiteral("K"), key}})
        .toInt();
}

// What another connection sees: only committed work.
QVariant committedValue(const QString &path, const QString &sql)
{
    // A connection of its own is needed, as the main transaction would see its own uncommitted
    // work. It borrows the parameters of the main connection so that both log in alike.
    fb::Connection connection;
    connection.setDatabaseName(path);
    connection.setParams(DataMod->IBase.params());
    connection.open();
    fb::Transaction transaction(&connection);
    // With rec_version the reader gets the latest committed version of a row even while another
    // transaction holds a newer uncommitted one.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    return fb::SelectValue(transaction, sql);
}

class AppInfoTest : public DataModTest
{
};

TEST_F(AppInfoTest, AMissingParameterIsCreatedWithTheFirstReadersDefault)
{
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("F")), QStringLiteral("F"));
    EXPECT_EQ(column(QStringLiteral("PRM_VALUE"), QStringLiteral("ONLINE_UPDATE")).toString(), QStringLiteral("F"));
    EXPECT_TRUE(column(QStringLiteral("PRM_DESC"), QStringLiteral("ONLINE_UPDATE")).isNull());
    EXPECT_TRUE(column(QStringLiteral("PRM_TYPE"), QStringLiteral("ONLINE_UPDATE")).isNull());
    // The row now exists, so the second reader's "T" is ignored.
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("T")), QStringLiteral("F"));
    // Reading a missing parameter must also commit the new row, not just insert it.
    EXPECT_EQ(committedValue(db.path(), QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'ONLINE_UPDATE'"))
                  .toString(),
              QStringLiteral("F"));

    EXPECT_EQ(GetAppInfoData(QStringLiteral("BACKUP_DIRECTORY"), QStringLiteral("/var/backups/Αρχεία")),
              QStringLiteral("/var/backups/Αρχεία"));
    EXPECT_EQ(column(QStringLiteral("PRM_DATA"), QStringLiteral("BACKUP_DIRECTORY")).toString(),
              QStringLiteral("/var/backups/Αρχεία"));
    // Each kind of parameter has its own column; creating a data parameter must leave the text
    // column null.
    EXPECT_TRUE(column(QStringLiteral("PRM_VALUE"), QStringLiteral("BACKUP_DIRECTORY")).isNull());

    EXPECT_EQ(GetAppInfoInt(QStringLiteral("SERIALID"), 7), 7);
    EXPECT_EQ(column(QStringLiteral("PRM_INT"), QStringLiteral("SERIALID")).toInt(), 7);

    const QDateTime date(QDate(2024, 3, 1), QTime(10, 30));
    EXPECT_EQ(GetAppInfoDate(QStringLiteral("LAST_CLOSEDATE"), date), date);
    EXPECT_EQ(column(QStringLiteral("PRM_DATE"), QStringLiteral("LAST_CLOSEDATE")).toDateTime(), date);
    // An invalid default date still creates the row, just without a date, as the count below
    // shows.
    EXPECT_FALSE(GetAppInfoDate(QStringLiteral("MYDATA_DOCDATE"), QDateTime()).isValid());
    EXPECT_EQ(rowCount(QStringLiteral("MYDATA_DOCDATE")), 1);
}

TEST_F(AppInfoTest, NullsReadAsEmptyAndKeepTheirRow)
{
    // One row with every value column null serves all four getters. Since the row exists, the
    // defaults 7 and "x" must not be used, and reading must not write them into it.
    DataMod->ExecSQL(QStringLiteral("INSERT INTO APPINFO (PRM_NAME) VALUES ('EMPTY')"), true);
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("EMPTY"), 7), 0);
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("EMPTY"), QStringLiteral("x")), QString());
    EXPECT_EQ(GetAppInfoData(QStringLiteral("EMPTY"), QStringLiteral("x")), QString());
    EXPECT_FALSE(GetAppInfoDate(QStringLiteral("EMPTY"), QDateTime::currentDateTime()).isValid());
    EXPECT_TRUE(column(QStringLiteral("PRM_INT"), QStringLiteral("EMPTY")).isNull());
    EXPECT_TRUE(column(QStringLiteral("PRM_VALUE"), QStringLiteral("EMPTY")).isNull());
}

TEST_F(AppInfoTest, SettersUpdateOrInsertAndCommit)
{
    SetAppInfoValue(QStringLiteral("DBVERSION"), QStringLiteral("1.964"));
    SetAppInfoValue(QStringLiteral("COMPANY_NAME"), QStringLiteral("Κατάστημα Α.Ε."));
    // 5,000 characters show that PRM_DATA takes far longer text than PRM_VALUE, and the Greek
    // letter that it survives the character set.
    SetAppInfoData(QStringLiteral("TRIG_DOCSERIES"), QString(5000, u'Ω'));
    SetAppInfoInt(QStringLiteral("FiscalYearId"), 12);
    // The second store has to update the row of the first: the value ends at 13 and the row count
    // stays 1.
    SetAppInfoInt(QStringLiteral("FiscalYearId"), 13);
    const QDateTime date(QDate(2023, 12, 31), QTime(23, 59, 58));
    SetAppInfoDate(QStringLiteral("LAST_CLOSEDATE"), date);

    EXPECT_EQ(GetAppInfoValue(QStringLiteral("DBVERSION"), {}), QStringLiteral("1.964"));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("COMPANY_NAME"), {}), QStringLiteral("Κατάστημα Α.Ε."));
    EXPECT_EQ(GetAppInfoData(QStringLiteral("TRIG_DOCSERIES"), {}), QString(5000, u'Ω'));
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("FiscalYearId"), 0), 13);
    EXPECT_EQ(GetAppInfoDate(QStringLiteral("LAST_CLOSEDATE"), {}), date);
    EXPECT_EQ(rowCount(QStringLiteral("FiscalYearId")), 1);
    // Checked over the second connection, since a setter that forgot to commit would still pass
    // the getter checks above.
    EXPECT_EQ(committedValue(db.path(), QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'FiscalYearId'")).toInt(),
              13);
    EXPECT_EQ(committedValue(db.path(), QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'DBVERSION'")).toString(),
              QStringLiteral("1.964"));
}

TEST_F(AppInfoTest, AFailedStoreIsAbsorbed)
{
    const QString tooLong(80, u'x');  // PRM_VALUE holds 65 characters
    EXPECT_NO_THROW(SetAppInfoValue(QStringLiteral("NEWKEY"), tooLong));
    EXPECT_EQ(rowCount(QStringLiteral("NEWKEY")), 0);
    // The same failure on an existing key must keep the old value. The test counts on DBVERSION
    // already holding 1.964, as it does not set it.
    EXPECT_NO_THROW(SetAppInfoValue(QStringLiteral("DBVERSION"), tooLong));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("DBVERSION"), {}), QStringLiteral("1.964"));
    // The failed statement must not take the main transaction down with it, because later calls go
    // on using it.
    EXPECT_TRUE(DataMod->IBTransaction.isActive());
    // A key longer than the key column has no row and cannot get one: the default comes back.
    EXPECT_EQ(GetAppInfoValue(QString(50, u'K'), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(AppInfoTest, LookupValueReadsOneValueOrResetsTheResult)
{
    // The old text makes it visible whether the look-up really replaced the result.
    QVariant value = QStringLiteral("old");
    EXPECT_TRUE(LookupValue(QStringLiteral("PRM_VALUE"), QStringLiteral("APPINFO"), QStringLiteral("PRM_NAME"),
                            QStringLiteral("DBVERSION"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("1.964"));
    // The table name is passed with its double quotes, which the name check has to let through.
    EXPECT_TRUE(LookupValue(QStringLiteral("TEXT"), QStringLiteral("\"YESNO\""), QStringLiteral("BOOL"), QStringLiteral("T"),
                            value));
    EXPECT_EQ(value.toString(), QStringLiteral("Ναι"));
    // The row is found but its column is null: the answer is true with a null value, unlike a
    // missing row, which gives false.
    EXPECT_TRUE(LookupValue(QStringLiteral("PRM_INT"), QStringLiteral("APPINFO"), QStringLiteral("PRM_NAME"),
                            QStringLiteral("DBVERSION"), value));
    EXPECT_TRUE(value.isNull());

    // Without a row the result is reset by the type it held: text becomes empty and an int becomes
    // 0, but a double keeps its value, here 2.5.
    value = QStringLiteral("old");
    EXPECT_FALSE(LookupValue(QStringLiteral("PRM_VALUE"), QStringLiteral("APPINFO"), QStringLiteral("PRM_NAME"),
                             QStringLiteral("NOPE"), value));
    EXPECT_EQ(value, QVariant(QString()));
    value = 42;
    EXPECT_FALSE(LookupValue(QStringLiteral("PRM_INT"), QStringLiteral("APPINFO"), QStringLiteral("PRM_NAME"),
                             QStringLiteral("NOPE"), value));
    EXPECT_EQ(value, QVariant(0));
    value = 2.5;
    EXPECT_FALSE(LookupValue(QStringLiteral("PRM_INT"), QStringLiteral("APPINFO"), QStringLiteral("PRM_NAME"),
                             QStringLiteral("NOPE"), value));
    EXPECT_EQ(value, QVariant(2.5));

    // A table with an integer key shows that keys need not be text; the update below passes the
    // same key as a 64-bit integer.
    DataMod->ExecSQL(QStringLiteral("CREATE TABLE NUMBERED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"), true);
    DataMod->ExecSQL(QStringLiteral("INSERT INTO NUMBERED VALUES (7, 'επτά')"), true);
    EXPECT_TRUE(LookupValue(QStringLiteral("NAME"), QStringLiteral("NUMBERED"), QStringLiteral("ID"), 7, value));
    EXPECT_EQ(value.toString(), QStringLiteral("επτά"));
    EXPECT_TRUE(UpdateFieldValue(QStringLiteral("NAME"), QStringLiteral("NUMBERED"), QStringLiteral("ID"),
                                 QStringLiteral("οκτώ"), Q_INT64_C(7)));
    EXPECT_EQ(selectValue(QStringLiteral("SELECT NAME FROM NUMBERED WHERE ID = 7")).toString(), QStringLiteral("οκτώ"));
}

TEST_F(AppInfoTest, TypedKeysNeverChangeTheStatement)
{
    // The apostrophe would end a string literal if the key were pasted into the statement, so a
    // correct round trip shows it travels as a value.
    SetAppInfoValue(QStringLiteral("O'BRIEN"), QStringLiteral("quoted"));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("O'BRIEN"), {}), QStringLiteral("quoted"));

    QVariant value = QString();
    // Pasted into the SQL, this key would make the condition true for every row. As a value it
    // matches no name, so nothing is found here and nothing is changed by the update below.
    EXPECT_FALSE(LookupValue(QStringLiteral("PRM_VALUE"), QStringLiteral("APPINFO"), QStringLiteral("PRM_NAME"),
                             QStringLiteral("X' OR '1'='1"), value));
    UpdateFieldValue(QStringLiteral("PRM_VALUE"), QStringLiteral("APPINFO"), QStringLiteral("PRM_NAME"),
                     QStringLiteral("hacked"), QStringLiteral("X' OR '1'='1"));
    EXPECT_EQ(selectValue(QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_VALUE = 'hacked'")).toInt(), 0);
}

TEST_F(AppInfoTest, KeysWithoutAConditionAreRefused)
{
    const int rows = selectValue(QStringLiteral("SELECT COUNT(*) FROM APPINFO")).toInt();
    QVariant value = QStringLiteral("old");
    // An empty text, a fractional number and an invalid variant give no usable condition. Both
    // functions must return false instead of running a statement that touches the whole table.
    for (const QVariant &key : {QVariant(QString()), QVariant(1.5), QVariant()}) {
        EXPECT_FALSE(LookupValue(QStringLiteral("PRM_VALUE"), QStringLiteral("APPINFO"), QStringLiteral("PRM_NAME"), key,
                                 value));
        EXPECT_FALSE(UpdateFieldValue(QStringLiteral("PRM_VALUE"), QStringLiteral("APPINFO"), QStringLiteral("PRM_NAME"),
                                      QStringLiteral("everything"), key));
    }
    EXPECT_EQ(selectValue(QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_VALUE = 'everything'")).toInt(), 0);
    EXPECT_EQ(selectValue(QStringLiteral("SELECT COUNT(*) FROM APPINFO")).toInt(), rows);
}

TEST_F(AppInfoTest, OnlyNamesAreAcceptedForTablesAndColumns)
{
    QVariant value;
    const QString key = QStringLiteral("DBVERSION");
    const QString app = QStringLiteral("APPINFO");
    const QString name = QStringLiteral("PRM_NAME");
    // Table and column names do become part of the statement, so anything but a plain or quoted
    // name must raise UsageError. The calls try the value column, the table and the key column in
    // turn, then the updated column and the code column.
    EXPECT_THROW(LookupValue(QStringLiteral("PRM_VALUE FROM APPINFO --"), app, name, key, value), fb::UsageError);
    EXPECT_THROW(LookupValue(QStringLiteral("PRM_VALUE"), QStringLiteral("APPINFO; DELETE FROM APPINFO"), name, key, value),
                 fb::UsageError);
    EXPECT_THROW(LookupValue(QStringLiteral("PRM_VALUE"), app, QStringLiteral("1=1 OR PRM_NAME"), key, value), fb::UsageError);
    EXPECT_THROW(UpdateFieldValue(QStringLiteral("PRM_VALUE=NULL, PRM_INT"), app, name, 1, key), fb::UsageError);
    // A quote inside a quoted name would end it early.
    EXPECT_THROW(LookupValue(QStringLiteral("\"A\" B\""), app, name, key, value), fb::UsageError);
    EXPECT_THROW(NextCode(QStringLiteral("A*"), QStringLiteral("PRM_NAME)"), app, {}, 6), fb::UsageError);
    // The counterpart: a properly quoted column is accepted and returns its value.
    EXPECT_TRUE(LookupValue(QStringLiteral("\"PRM_VALUE\""), app, name, key, value));
    EXPECT_EQ(value.toString(), QStringLiteral("1.964"));
}

TEST_F(AppInfoTest, NewGuidKeyGivesThirtyTwoHexDigits)
{
    const QString a = NewGuidKey();
    const QString b = NewGuidKey();
    EXPECT_EQ(a.size(), 32);
    EXPECT_FALSE(a.contains(u'-'));
    // Stricter than the size check: the digits must be upper-case hexadecimal.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

// One row of the code generator's table: the codes stored beforehand, the arguments of the call
// and the code expected back. The texts are UTF-16 literals, so Greek prefixes can stand next to
// Latin ones, and the test converts them to QString.
struct NextCodeCase
{
    std::vector<const char16_t *> stored;  // codes of kind 1
    const char16_t *pattern;
    int width;
    const char16_t *condition;
    const char16_t *expected;
};

// GoogleTest finds this function by its name and argument type and uses it to describe a case,
// instead of dumping the bytes of the struct.
void PrintTo(const NextCodeCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.pattern).toStdString() << " width " << c.width;
}

// Joins the database fixture with the case parameter, so each case runs as a test of its own.
class NextCodeTest : public DataModTest, public ::testing::WithParamInterface<NextCodeCase>
{
};

TEST_P(NextCodeTest, GivesTheNextFreeCode)
{
    const NextCodeCase &c = GetParam();
    DataMod->ExecSQL(QStringLiteral("CREATE TABLE CODES (CODE VARCHAR(24), KIND INTEGER)"), true);
    // A code of another kind, higher than the AB codes in the table. It must be ignored under
    // KIND=1 and is the reason why the case with an empty condition expects AB0051 rather than
    // AB0042.
    DataMod->ExecSQL(QStringLiteral("INSERT INTO CODES VALUES ('AB0050', 2)"), true);
    DataMod->IBTransaction.start();
    for (const char16_t *code : c.stored) {
        fb::Query insert(&DataMod->IBTransaction, QStringLiteral("INSERT INTO CODES VALUES (:C, 1)"));
        insert.setParam(QStringLiteral("C"), QString::fromUtf16(code));
        insert.execute();
    }
    // Commits the stored codes but keeps the transaction open for the call that follows.
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(NextCode(QString::fromUtf16(c.pattern), QStringLiteral("CODE"), QStringLiteral("CODES"),
                       QString::fromUtf16(c.condition), c.width),
              QString::fromUtf16(c.expected));
}

// A pattern without a mark comes back as it is. With "*" or "=" the highest code under the prefix
// is raised by one and keeps its zeros: AB0041 gives AB0042 and AB0099 gives AB0100. AB0005, which
// fills the width of 6, wins over AB9, but AB9 alone gives AB10. With nothing stored the number
// starts at 1, a code ending in a letter gets a 1 appended, and text after the mark is ignored.
// The last case holds more digits than 64 bits can count and is returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    Patterns, NextCodeTest,
    ::testing::Values(NextCodeCase{{}, u"AB12", 6, u"KIND=1", u"AB12"},
                      NextCodeCase{{}, u"10*", 15, u"KIND=1", u"101"},
                      NextCodeCase{{u"AB0007", u"AB0041"}, u"AB*", 6, u"KIND=1", u"AB0042"},
                      NextCodeCase{{u"AB0007", u"AB0041"}, u"AB=", 6, u"KIND=1", u"AB0042"},
                      NextCodeCase{{u"AB0007", u"AB0041"}, u"AB*", 6, u"", u"AB0051"},
                      NextCodeCase{{u"AB9", u"AB0005"}, u"AB*", 6, u"KIND=1", u"AB0006"},
                      NextCodeCase{{}, u"AB*", 6, u"KIND=1", u"AB1"},
                      NextCodeCase{{u"AB9"}, u"AB*", 6, u"KIND=1", u"AB10"},
                      NextCodeCase{{u"AB0099"}, u"AB*", 6, u"KIND=1", u"AB0100"},
                      NextCodeCase{{u"AB00X"}, u"AB*", 5, u"KIND=1", u"AB00X1"},
                      NextCodeCase{{u"12"}, u"12*", 2, u"KIND=1", u"121"},
                      NextCodeCase{{u"ΠΕΛ007"}, u"ΠΕΛ*", 6, u"KIND=1", u"ΠΕΛ008"},
                      NextCodeCase{{u"AB0041"}, u"AB*XYZ", 6, u"KIND=1", u"AB0042"},
                      NextCodeCase{{u"A99999999999999999999"}, u"A*", 21, u"KIND=1", u"A99999999999999999999"}));

TEST_F(AppInfoTest, NextCodeWorksOnColumnsNarrowerThanTheWidth)
{
    // The column holds 6 characters while the call asks for a width of 15; the look-up must still
    // find AB0041 and not fail on the longer width.
    DataMod->ExecSQL(QStringLiteral("CREATE TABLE SHORTCODES (CODE VARCHAR(6))"), true);
    DataMod->ExecSQL(QStringLiteral("INSERT INTO SHORTCODES VALUES ('AB0041')"), true);
    EXPECT_EQ(NextCode(QStringLiteral("AB*"), QStringLiteral("CODE"), QStringLiteral("SHORTCODES"), {}, 15),
              QStringLiteral("AB0042"));
}

TEST_F(AppInfoTest, NextCodeRaisesForAMissingColumn)
{
    // NOCOLUMN is well formed and passes the name check, so the refusal comes from the server as
    // DatabaseError, not UsageError, and must reach the caller.
    EXPECT_THROW(NextCode(QStringLiteral("A*"), QStringLiteral("NOCOLUMN"), QStringLiteral("APPINFO"), {}, 6),
                 fb::DatabaseError);
}

} // namespace

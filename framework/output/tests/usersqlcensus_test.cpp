#include <framework/output/UserSql.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/security/SLib.h>

#include <testsupport/datamodfixture.h>

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The record separator of the station's settings texts.
const QChar RS(0x1E);

QStringList Names(const QString &sql)
{
    QStringList list;
    auto query = fb::SelectRows(DataMod->IBTransaction, sql);
    while (query->next())
        list << query->asString(0).trimmed();
    list.sort();
    return list;
}

// The schema gives the report role SELECT on every table and view except the
// tables of the secrets' census (and what reads them), EXECUTE on the reading
// procedures only, and nothing else; PUBLIC holds nothing on the program's
// objects. Each table of the census but the settings has its view of the other
// columns for reports, and nothing the role reads or runs reads a secret column.
// A table added later without its grant shows here.
TEST_F(DataModTest, ReportRoleHoldsWhatAReportMayReadAndNothingElse)
{
    QStringList denied;
    for (const QString &column : SecretColumns())
        if (!denied.contains(column.section(u'.', 0, 0)))
            denied << column.section(u'.', 0, 0);
    QStringList readable = Names(u"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s);
    for (const QString &table : denied)
        readable.removeAll(table);
    EXPECT_EQ(Names(u"SELECT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '"_s + UserSqlRole
                    + u"' AND RDB$PRIVILEGE = 'S' AND RDB$OBJECT_TYPE = 0"_s)
                  .join(u' ')
                  .toStdString(),
              readable.join(u' ').toStdString());
    EXPECT_EQ(Names(u"SELECT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '"_s + UserSqlRole
                    + u"' AND RDB$PRIVILEGE = 'X'"_s),
              Names(u"SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                    u"AND RDB$PROCEDURE_NAME <> 'INSERTITEM'"_s));
    EXPECT_EQ(Names(u"SELECT RDB$PRIVILEGE || ' ' || RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '"_s
                    + UserSqlRole + u"' AND RDB$PRIVILEGE NOT IN ('S', 'X')"_s),
              QStringList{});
    EXPECT_EQ(Names(u"SELECT P.RDB$PRIVILEGE || ' ' || P.RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES P "
                    u"WHERE P.RDB$USER = 'PUBLIC' AND (EXISTS (SELECT 1 FROM RDB$RELATIONS R WHERE "
                    u"R.RDB$RELATION_NAME = P.RDB$RELATION_NAME AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0) "
                    u"OR EXISTS (SELECT 1 FROM RDB$PROCEDURES R WHERE R.RDB$PROCEDURE_NAME = P.RDB$RELATION_NAME "
                    u"AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0) OR EXISTS (SELECT 1 FROM RDB$GENERATORS R WHERE "
                    u"R.RDB$GENERATOR_NAME = P.RDB$RELATION_NAME AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0))"_s),
              QStringList{});
    // The views of the census tables: every column of the table but its secrets.
    for (const QString &table : std::as_const(denied)) {
        const QString view = SecretFreeView(table);
        if (view.isEmpty())
            continue;
        const QString columns = u"SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '"_s;
        QStringList expected = Names(columns + table + u'\'');
        for (const QString &secret : SecretColumns())
            if (secret.section(u'.', 0, 0) == table)
                expected.removeAll(secret.section(u'.', 1));
        EXPECT_EQ(Names(columns + view + u'\''), expected) << view.toStdString();
        EXPECT_TRUE(readable.contains(view)) << view.toStdString();
    }
    // Nothing the role reads or runs reads a secret column for it.
    QStringList secretDependencies;
    for (const QString &secret : SecretColumns())
        secretDependencies << u"(D.RDB$DEPENDED_ON_NAME = '"_s + secret.section(u'.', 0, 0)
                                  + u"' AND D.RDB$FIELD_NAME = '"_s + secret.section(u'.', 1) + u"')"_s;
    EXPECT_EQ(Names(u"SELECT D.RDB$DEPENDENT_NAME FROM RDB$DEPENDENCIES D JOIN RDB$USER_PRIVILEGES P ON "
                    u"P.RDB$RELATION_NAME = D.RDB$DEPENDENT_NAME AND P.RDB$USER = '"_s
                    + UserSqlRole + u"' WHERE "_s + secretDependencies.join(u" OR "_s)),
              QStringList{});
}

// Every secret of the census holds a marker of its own, stored as the program
// stores that secret (scrambled where the program scrambles it, packed where it
// is packed); a report that could read one would find the marker or its stored
// form in what it reads.
class SecretCensusTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // How each secret of the census is planted; a secret added to the census
        // without a way to plant it fails the test below.
        m_plant = {
            {u"USERS.USER_KEY"_s, [this] { exec(u"UPDATE USERS SET USER_KEY = :V"_s, mark(u"HASH"_s)); }},
            {u"USERS.USER_SALT"_s, [this] { exec(u"UPDATE USERS SET USER_SALT = :V"_s, mark(u"SALT"_s)); }},
            {u"FTP.FTP_PASSWORD"_s,
             [this] {
                 exec(u"INSERT INTO FTP (FTP_ID, FTP_CODE, FTP_DESC, FTP_IP, FTP_PORT, FTP_USERNAME, FTP_PASSWORD, "
                      u"FTP_PASSIVE) VALUES (1, 'F1', 'Αρχεία', '10.0.0.1', 21, 'up', :V, 'T')"_s,
                      ScrambledPasswordText(mark(u"FTP"_s)));
             }},
            {u"ESHOP.ES_AUTH"_s,
             [this] {
                 exec(u"INSERT INTO ESHOP (ES_ID, ES_CODE, ES_DESC, ES_DOMAIN, ES_AUTH) VALUES (1, 'E1', 'Κατάστημα', "
                      u"'shop.example', :V)"_s,
                      QString(u"Basic "_s + mark(u"ESHOP"_s)));
             }},
            {u"REMOTE.RM_DATA"_s,
             [this] {
                 // The ERP password at offset 128 of its settings record, and the
                 // staging connection string with its PWD=.
                 QByteArray erp(256, '\0');
                 erp.replace(128, mark(u"ERP"_s).size(), mark(u"ERP"_s).toLatin1());
                 exec(u"INSERT INTO REMOTE (RM_ID, RM_DATA) VALUES (6, :V)"_s, erp);
                 exec(u"INSERT INTO REMOTE (RM_ID, RM_DATA) VALUES (7, :V)"_s,
                      QByteArray("Driver={SQL Server};Server=erp;UID=sa;PWD=" + mark(u"STAGING"_s).toLatin1() + ';'));
             }},
            {u"RETAILCLIENT.RC_CASHTERMINAL"_s,
             [this] {
                 exec(u"UPDATE RETAILCLIENT SET RC_CASHTERMINAL = :V"_s,
                      QString(QStringList{u"10.0.0.2"_s, u"50301"_s, u"1"_s, u"1"_s, u"cashier"_s,
                                          mark(u"CASHMACHINE"_s)}
                                  .join(RS)
                              + RS));
             }},
            {u"RETAILCLIENT.RC_ADVDISPLAY"_s,
             [this] {
                 exec(u"UPDATE RETAILCLIENT SET RC_ADVDISPLAY = :V"_s,
                      QString(QStringList{u"1"_s, u"/pictures"_s, u"screen"_s,
                                          ScrambledPasswordText(mark(u"ADVERTISER"_s)), u"10.0.0.3"_s, u"21"_s}
                                  .join(RS)
                              + RS));
             }},
            {u"STORE_TERMINALS.ST_GUID"_s,
             [this] {
                 exec(u"INSERT INTO STORE_TERMINALS (ST_ID, ST_NAME, ST_GUID, ST_TYPE) VALUES (1, 'Φορητό 1', :V, 0)"_s,
                      mark(u"DEVICE"_s));
             }},
            {u"APPINFO.PRM_VALUE"_s,
             [this] {
                 for (const QString &key : {u"MAIL_PASSWORD"_s, u"PROVIDER_PASSWORD"_s, u"AFMINFO_PASSWORD"_s,
                                            u"CLOUD_KEY"_s, u"REPORT_USER_PASSWORD"_s})
                     exec(u"UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('"_s + key + u"', :V)"_s,
                          ScrambledPasswordText(mark(key)));
             }},
            {u"APPINFO.PRM_DATA"_s,
             [this] {
                 exec(u"UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_DATA) VALUES ('MYDATA_KEY', :V)"_s,
                      ScrambledPasswordText(mark(u"MYDATA"_s)));
             }},
        };
    }

    // A marker of its own for each secret; the stored forms are searched for too.
    QString mark(const QString &what)
    {
        const QString marker = u"CENSUS-"_s + what;
        if (!m_markers.contains(marker))
            m_markers << marker;
        return marker;
    }

    void exec(const QString &sql, const QVariant &value)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.setParam(u"V"_s, value);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    // Every value of every row of the relation, as text.
    static QStringList values(fb::Query &query)
    {
        QStringList texts;
        while (query.next()) {
            for (int i = 0; i < query.columnCount(); ++i) {
                const QVariant value = query.value(i);
                texts << (value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray())
                                                                   : value.toString());
            }
        }
        return texts;
    }

    // The markers found in texts, as typed or scrambled as stored.
    QStringList found(const QStringList &texts) const
    {
        QStringList hits;
        for (const QString &marker : m_markers) {
            const QString scrambled = ScrambledPasswordText(marker);
            for (const QString &text : texts) {
                if (text.contains(marker, Qt::CaseInsensitive) || text.contains(scrambled, Qt::CaseInsensitive)) {
                    hits << marker;
                    break;
                }
            }
        }
        return hits;
    }

    QMap<QString, std::function<void()>> m_plant;
    QStringList m_markers;
};

// The report user reads every table and view the role may read and finds no
// marker; the program's own connection finds each, so the markers are there.
TEST_F(SecretCensusTest, NoRelationTheReportRoleReadsHoldsASecret)
{
    QStringList census = SecretColumns();
    census.sort();
    ASSERT_EQ(m_plant.keys().join(u' ').toStdString(), census.join(u' ').toStdString());
    for (const auto &plant : std::as_const(m_plant))
        plant();

    QStringList stored;
    for (const QString &column : std::as_const(census)) {
        const QString table = column.section(u'.', 0, 0);
        fb::Query query(&DataMod->IBTransaction, u"SELECT "_s + column.section(u'.', 1) + u" FROM "_s + table);
        query.execute();
        stored << values(query);
    }
    ASSERT_EQ(found(stored), m_markers);

    const QStringList relations =
        Names(u"SELECT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '"_s + UserSqlRole
              + u"' AND RDB$PRIVILEGE = 'S' AND RDB$OBJECT_TYPE IN (0, 1)"_s);
    ASSERT_GT(relations.size(), 100);
    TUserSqlSession session;
    QStringList leaks;
    for (const QString &relation : relations) {
        session.Rollback();
        fb::Query query(&session.Transaction(), u"SELECT * FROM \""_s + relation + u'"');
        query.execute();
        for (const QString &hit : found(values(query)))
            leaks << relation + u": "_s + hit;
    }
    EXPECT_TRUE(leaks.isEmpty()) << leaks.join(u'\n').toStdString();
}

// A column whose name says it holds a password, key, token, secret, salt, PIN or
// a device's id is either in the census or named here with what it holds instead.
TEST_F(DataModTest, EveryColumnNamedLikeASecretIsInTheCensus)
{
    const QSet<QString> notSecrets{
        u"DEPARTMENT.DP_KEY"_s,             // the department's key on the till
        u"PAYMODE.PM_KEY"_s,                // the pay mode's key on the till
        u"POSSETUP.PS_KEYBOARD"_s,          // the keyboard model of a POS group
        u"PROVIDER.PR_AUTHENTICATION_CODE"_s, // the code the provider prints on the invoice
        u"RETAILCLIENT.RC_KEYS"_s,          // the station's key map
        u"SYNCHROITEMDETAIL.SD_FKEY"_s,     // a field's number in the branch update
        u"VKEY.VK_KEY"_s,                   // a virtual key's name
    };
    static const QRegularExpression secretName(
        u"PASSW|PWD|PSW|KEY|TOKEN|SECRET|SALT|AUTH|CREDENTIAL|GUID|DEVICE_?ID|(^|_)PIN($|_)|(^|_)PASS($|_)"_s);
    const QStringList columns = Names(
        u"SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
        u"JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        u"WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"_s);
    ASSERT_GT(columns.size(), 1000);
    QStringList unlisted;
    for (const QString &column : columns) {
        if (secretName.match(column.section(u'.', 1)).hasMatch() && !SecretColumns().contains(column)
            && !notSecrets.contains(column))
            unlisted << column;
    }
    EXPECT_TRUE(unlisted.isEmpty()) << unlisted.join(u' ').toStdString();
}

} // namespace

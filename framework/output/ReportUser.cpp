#include "ReportUserAccount.h"
#include "UserSql.h"

#include <core/db/DatabasePath.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/security/SLib.h>
#include <core/text/debugtrace.h>
#include <core/usersettings.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>

namespace {

// The server's codes of a log-in its security database refuses (a Srp server
// answers an unknown user with the second).
constexpr long LoginRefusedCode = 335544472;
constexpr long LoginErrorCode = 335545106;

// The password every earlier report user was made with, published with the
// program: never used again.
const QString PublishedReportPassword = QStringLiteral("rpt-read");
// The settings row that keeps the password the program made (scrambled).
const QString ReportPasswordKey = QStringLiteral("REPORT_USER_PASSWORD");
// Its length: 32 characters of the salt alphabet (some 195 bits), 64 hexadecimal
// digits scrambled, which PRM_VALUE holds.
constexpr int MadePasswordLength = 32;

// The settings row that keeps the database's own report user: the name in
// PRM_VALUE, the database's file name it was made for in PRM_DATA.
const QString ReportNameKey = QStringLiteral("REPORT_USER_NAME");
// The names the program makes: the prefix and twelve hexadecimal digits.
const QString MadeNamePrefix = QStringLiteral("HESTOVA_RPT_");
constexpr int MadeNameDigits = 12;
// The report user every database on a server once shared (the setting's former
// default).
const QString SharedReportUser = QStringLiteral("HESTOVA_REPORT");
// The tag of a made user in the server's security database that names the
// database file it was made for.
const QString HomeTag = QStringLiteral("HESTOVA_DATABASE");
// The longest text a tag holds.
constexpr int HomeTagLength = 255;
// The server's code of a database file it could not open (with the I/O error).
constexpr long FileOpenErrorCode = 335544734;
// The settings row's marker by which a database tells itself reached by another name.
const QString SameDatabaseVariable = QStringLiteral("HESTOVA_SAME_DATABASE");

const QString Trace = QStringLiteral("ReportUser");

QString SqlText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString SqlName(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

bool OverServer(const QString &path)
{
    DatabaseProtocol protocol = DatabaseProtocol::Local;
    QString server;
    QString file;
    ParseDatabasePath(path, protocol, server, file);
    return protocol != DatabaseProtocol::Local;
}

bool IsMadeName(const QString &name)
{
    static const QRegularExpression made(u'^' + MadeNamePrefix + QStringLiteral("[0-9A-F]{%1}$").arg(MadeNameDigits));
    return made.match(name).hasMatch();
}

// Runs one statement of the administrator on the main connection, committed on
// its own.
void RunAsAdministrator(fb::Connection &main, const QString &sql)
{
    fb::Transaction transaction(&main);
    transaction.start();
    fb::Query statement(&transaction, sql);
    statement.setParamCheck(false);
    statement.execute();
    statement.close();
    transaction.commit();
}

// A read on the main connection, in a transaction of its own.
void ReadOnMain(fb::Connection &main, const QString &sql, const QVariantMap &params,
                const std::function<void(fb::Query &)> &row)
{
    fb::Transaction transaction(&main);
    transaction.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    transaction.start();
    const auto query = fb::SelectRows(transaction, sql, params);
    while (query->next())
        row(*query);
    query->close();
    transaction.rollback();
}

QVariant ReadValueOnMain(fb::Connection &main, const QString &sql, const QVariantMap &params = {})
{
    QVariant value;
    ReadOnMain(main, sql, params, [&](fb::Query &query) {
        if (!value.isValid())
            value = query.value(0);
    });
    return value;
}

QString StoredSetting(fb::Connection &main, const QString &key)
{
    return ReadValueOnMain(main, QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = :NAME"),
                           {{QStringLiteral("NAME"), key}})
        .toString()
        .trimmed();
}

bool IsLoginRefusal(const fb::DatabaseError &error)
{
    return error.gdsCode() == LoginRefusedCode || error.gdsCode() == LoginErrorCode;
}

// The report user logs in over the server with password.
bool ReportUserLogsIn(const QString &database, const QString &user, const QString &password)
{
    fb::Connection probe;
    probe.setDatabaseName(database);
    probe.setParams({QStringLiteral("user_name=") + user, QStringLiteral("password=") + password,
                     QStringLiteral("sql_role_name=") + UserSqlRole});
    try {
        probe.open();
    } catch (const fb::DatabaseError &error) {
        if (IsLoginRefusal(error))
            return false;
        throw;
    }
    probe.close();
    return true;
}

// The server's security database lists user to the main connection (an
// administrator's sees every user, any other only its own).
bool ListedUser(fb::Connection &main, const QString &user)
{
    return ReadValueOnMain(main, QStringLiteral("SELECT 1 FROM SEC$USERS WHERE SEC$USER_NAME = :USR"),
                           {{QStringLiteral("USR"), user}})
        .isValid();
}

// Makes the report user with password, or (changeExisting) gives an existing one
// that password; NoRights when the user exists and is to be kept, or when the
// main connection may not. A user the program makes for its database (home, the
// database's file name) carries that name in its tag, by which the starts of
// the server's databases tell a user no database names any more.
TReportUserRenewal MakeReportUser(fb::Connection &main, const QString &user, const QString &password,
                                  bool changeExisting, const QString &home = QString())
{
    const bool known = ListedUser(main, user);
    if (known && !changeExisting)
        return TReportUserRenewal::NoRights;
    QString sql = (known ? QStringLiteral("ALTER USER ") : QStringLiteral("CREATE USER ")) + user
        + QStringLiteral(" PASSWORD ") + SqlText(password);
    if (!home.isEmpty() && home.size() <= HomeTagLength)
        sql += QStringLiteral(" TAGS (") + HomeTag + QStringLiteral(" = ") + SqlText(home) + u')';
    try {
        RunAsAdministrator(main, sql);
    } catch (const fb::DatabaseError &error) {
        AddDebugTrace(Trace, user + QStringLiteral(": not made or changed: ") + QString::number(error.gdsCode()));
        return TReportUserRenewal::NoRights;
    }
    AddDebugTrace(Trace, user + (known ? QStringLiteral(": password changed") : QStringLiteral(": made")));
    return known ? TReportUserRenewal::Changed : TReportUserRenewal::Created;
}

// The role is granted to the user once per database (the user's name is not
// known to the schema).
void GrantReportRole(fb::Connection &main, const QString &user)
{
    const bool granted =
        ReadValueOnMain(main,
                        QStringLiteral("SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :USR "
                                       "AND RDB$RELATION_NAME = :ROLE AND RDB$PRIVILEGE = 'M'"),
                        {{QStringLiteral("USR"), user}, {QStringLiteral("ROLE"), UserSqlRole}})
            .isValid();
    if (!granted)
        RunAsAdministrator(main, QStringLiteral("GRANT ") + UserSqlRole + QStringLiteral(" TO ") + user);
}

// Takes the role, in this database only, from the report users it had before
// current: the shared one and those the program made under another file name.
// Another database's grants are its own, so nothing there changes. Refusals are
// traced.
void RevokeFormerReportUsers(fb::Connection &main, const QString &current)
{
    QList<QPair<QString, QString>> holders; // user, grantor
    ReadOnMain(main,
               QStringLiteral("SELECT TRIM(RDB$USER), TRIM(RDB$GRANTOR) FROM RDB$USER_PRIVILEGES "
                              "WHERE RDB$RELATION_NAME = :ROLE AND RDB$PRIVILEGE = 'M' AND RDB$USER_TYPE = 8"),
               {{QStringLiteral("ROLE"), UserSqlRole}},
               [&](fb::Query &query) { holders.append({query.asString(0), query.asString(1)}); });
    for (const auto &[user, grantor] : std::as_const(holders)) {
        if (user == current || (user != SharedReportUser && !IsMadeName(user)))
            continue;
        try {
            RunAsAdministrator(main, QStringLiteral("REVOKE ") + UserSqlRole + QStringLiteral(" FROM ") + SqlName(user)
                                         + QStringLiteral(" GRANTED BY ") + SqlName(grantor));
            AddDebugTrace(Trace, user + QStringLiteral(": role taken"));
        } catch (const fb::DatabaseError &error) {
            AddDebugTrace(Trace, user + QStringLiteral(": role not taken: ") + QString::number(error.gdsCode()));
        }
    }
}

// The shared user of the earlier versions is dropped when it still logs in with
// the password they published: no database's reports use that one (a database
// of the version that gave it a password of its own makes it anew at its
// station's next start). One that logs in with a password a database made
// serves the databases not yet upgraded, copies of this one among them (which
// share its password): it stays, and reads nothing of an upgraded database.
void DropPublishedSharedUser(fb::Connection &main)
{
    if (!ListedUser(main, SharedReportUser))
        return;
    try {
        if (!ReportUserLogsIn(main.databaseName(), SharedReportUser, PublishedReportPassword))
            return;
        RunAsAdministrator(main, QStringLiteral("DROP USER ") + SharedReportUser);
        AddDebugTrace(Trace, SharedReportUser + QStringLiteral(": dropped (the published password)"));
    } catch (const std::exception &error) {
        AddDebugTrace(Trace, SharedReportUser + QStringLiteral(": not dropped: ") + QString::fromUtf8(error.what()));
    }
}

// What a database file of the server says of the report users: none is there
// (the server cannot open it), it is the main connection's own database reached
// by that name, or another database naming the user it keeps (empty when none).
struct THomeOfUser
{
    enum Kind { Gone, ThisDatabase, Other, Unknown } kind = Unknown;
    QString Named;
};

// Looks at the database file of the server of main, as main's user (an
// administrator), its connection triggers not run. token is the value main's
// attachment holds in SameDatabaseVariable.
THomeOfUser LookAtDatabase(fb::Connection &main, const QString &file, const QString &token)
{
    DatabaseProtocol protocol = DatabaseProtocol::Local;
    QString server;
    QString mainFile;
    ParseDatabasePath(main.databaseName(), protocol, server, mainFile);
    if (protocol != DatabaseProtocol::TCP)
        return {};
    fb::Connection probe;
    probe.setDatabaseName(server + u':' + file);
    QStringList params;
    for (const QString &name : {QStringLiteral("user_name"), QStringLiteral("password")})
        params << name + u'=' + main.param(name);
    params << QStringLiteral("no_db_triggers");
    probe.setParams(params);
    try {
        probe.open();
    } catch (const fb::DatabaseError &error) {
        if (error.holds(FileOpenErrorCode))
            return {THomeOfUser::Gone, {}};
        AddDebugTrace(Trace, file + QStringLiteral(": not looked at: ") + QString::number(error.gdsCode()));
        return {};
    }
    THomeOfUser home;
    try {
        bool same = false;
        ReadOnMain(probe,
                   QStringLiteral("SELECT 1 FROM MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = :NAME "
                                  "AND MON$VARIABLE_VALUE = :TOKEN"),
                   {{QStringLiteral("NAME"), SameDatabaseVariable}, {QStringLiteral("TOKEN"), token}},
                   [&](fb::Query &) { same = true; });
        if (same) {
            home.kind = THomeOfUser::ThisDatabase;
        } else {
            home.kind = THomeOfUser::Other;
            try {
                home.Named = StoredSetting(probe, ReportNameKey);
            } catch (const fb::DatabaseError &) {
                // Not one of the program's databases: it names none.
            }
        }
    } catch (const fb::DatabaseError &error) {
        AddDebugTrace(Trace, file + QStringLiteral(": not read: ") + QString::number(error.gdsCode()));
        home = {};
    }
    try {
        probe.close();
    } catch (const fb::DatabaseError &) {
    }
    return home;
}

// Main's attachment holds a token of its own for the while: an attachment of
// another name that sees it is to the same database.
class TSameDatabaseMark
{
public:
    explicit TSameDatabaseMark(fb::Connection &main) : m_main(main), m_token(RandomString(24))
    {
        set(m_token);
    }
    ~TSameDatabaseMark()
    {
        try {
            set(QString());
        } catch (const std::exception &) {
            // The attachment ends with its variables.
        }
    }
    const QString &Token() const { return m_token; }

private:
    void set(const QString &value)
    {
        fb::Transaction transaction(&m_main);
        transaction.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        transaction.start();
        fb::SelectValue(transaction,
                        QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', :NAME, :VAL) FROM RDB$DATABASE"),
                        {{QStringLiteral("NAME"), SameDatabaseVariable},
                         {QStringLiteral("VAL"), value.isEmpty() ? QVariant() : QVariant(value)}});
        transaction.commit();
    }

    fb::Connection &m_main;
    const QString m_token;
};

// The users the program made for the server's databases that no database names
// any more are dropped: each made user's tag names the database file it was made
// for; a file the server cannot open, this database reached by another name
// (which keeps own), or another database that keeps another user does not name
// it. A database that cannot be looked at keeps its user. Users made before
// their databases tagged them are left until their own database's start tags
// them. A user dropped while its database lives is made again, with its name and
// password, at that database's next start or report. Refusals are traced.
int DropUnnamedReportUsers(fb::Connection &main, const QString &own)
{
    QList<QPair<QString, QString>> tagged; // user, its database file
    ReadOnMain(main,
               QStringLiteral("SELECT TRIM(A.SEC$USER_NAME), A.SEC$VALUE FROM SEC$USER_ATTRIBUTES A "
                              "WHERE A.SEC$KEY = :TAG AND A.SEC$USER_NAME STARTING WITH :PREFIX"),
               {{QStringLiteral("TAG"), HomeTag}, {QStringLiteral("PREFIX"), MadeNamePrefix}},
               [&](fb::Query &query) { tagged.append({query.asString(0), query.asString(1)}); });
    if (tagged.isEmpty())
        return 0;
    const TSameDatabaseMark mark(main);
    int dropped = 0;
    for (const auto &[user, file] : std::as_const(tagged)) {
        if (user == own || !IsMadeName(user))
            continue;
        const THomeOfUser home = LookAtDatabase(main, file, mark.Token());
        const bool unnamed = home.kind == THomeOfUser::Gone || home.kind == THomeOfUser::ThisDatabase
            || (home.kind == THomeOfUser::Other && home.Named != user);
        if (!unnamed)
            continue;
        try {
            RunAsAdministrator(main, QStringLiteral("DROP USER ") + SqlName(user));
            ++dropped;
            AddDebugTrace(Trace, user + QStringLiteral(": dropped, no database names it"));
        } catch (const fb::DatabaseError &error) {
            AddDebugTrace(Trace, user + QStringLiteral(": not dropped: ") + QString::number(error.gdsCode()));
        }
    }
    return dropped;
}

// The tag of the database's own made user names the file it was made for.
void TagOwnReportUser(fb::Connection &main, const QString &user, const QString &home)
{
    if (!IsMadeName(user) || home.isEmpty() || home.size() > HomeTagLength)
        return;
    try {
        const QString tagged =
            ReadValueOnMain(main,
                            QStringLiteral("SELECT SEC$VALUE FROM SEC$USER_ATTRIBUTES WHERE SEC$USER_NAME = :USR "
                                           "AND SEC$KEY = :TAG"),
                            {{QStringLiteral("USR"), user}, {QStringLiteral("TAG"), HomeTag}})
                .toString();
        if (tagged == home)
            return;
        RunAsAdministrator(main, QStringLiteral("ALTER USER ") + user + QStringLiteral(" TAGS (") + HomeTag
                                     + QStringLiteral(" = ") + SqlText(home) + u')');
    } catch (const fb::DatabaseError &error) {
        AddDebugTrace(Trace, user + QStringLiteral(": not tagged: ") + QString::number(error.gdsCode()));
    }
}

// The database's file name as the server knows it.
QString DatabaseFileName(fb::Connection &main)
{
    return ReadValueOnMain(main, QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")).toString().trimmed();
}

struct TStoredName
{
    bool Exists = false;
    QString Name;
    QString MadeFor;
};

TStoredName StoredReportName(fb::Connection &main)
{
    TStoredName stored;
    ReadOnMain(main, QStringLiteral("SELECT PRM_VALUE, PRM_DATA FROM APPINFO WHERE PRM_NAME = :NAME"),
               {{QStringLiteral("NAME"), ReportNameKey}}, [&](fb::Query &query) {
                   stored.Exists = true;
                   stored.Name = query.asString(0).trimmed();
                   stored.MadeFor = query.asString(1).trimmed();
               });
    return stored;
}

QString MadeName()
{
    QString digits;
    for (int i = 0; i < MadeNameDigits; ++i)
        digits += QString::number(QRandomGenerator::system()->bounded(16), 16).toUpper();
    return MadeNamePrefix + digits;
}

// Keeps made as the database's report user in place of stored, for file, with no
// password yet; false when another station changed the row meanwhile.
bool KeepReportName(fb::Connection &main, const TStoredName &stored, const QString &made, const QString &file)
{
    try {
        fb::Transaction transaction(&main);
        transaction.setParams({QStringLiteral("write"), QStringLiteral("read_committed"),
                               QStringLiteral("rec_version"), QStringLiteral("wait")});
        transaction.start();
        if (stored.Exists) {
            const auto update = fb::ExecuteWrite(
                transaction,
                QStringLiteral("UPDATE APPINFO SET PRM_VALUE = :NEW, PRM_DATA = :FILE WHERE PRM_NAME = :NAME "
                               "AND COALESCE(TRIM(PRM_VALUE), '') = :OLD"),
                {{QStringLiteral("NEW"), made},
                 {QStringLiteral("FILE"), file},
                 {QStringLiteral("NAME"), ReportNameKey},
                 {QStringLiteral("OLD"), stored.Name}});
            if (update->rowsAffected() != 1) {
                transaction.rollback();
                return false;
            }
        } else {
            fb::ExecuteWrite(transaction,
                             QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE, PRM_DATA) VALUES (:NAME, :NEW, "
                                            ":FILE)"),
                             {{QStringLiteral("NAME"), ReportNameKey},
                              {QStringLiteral("NEW"), made},
                              {QStringLiteral("FILE"), file}});
        }
        // A new user gets a password of its own; the same user, moved, keeps its own.
        if (made != stored.Name)
            fb::ExecuteWrite(transaction, QStringLiteral("UPDATE APPINFO SET PRM_VALUE = NULL WHERE PRM_NAME = :NAME"),
                             {{QStringLiteral("NAME"), ReportPasswordKey}});
        transaction.commit();
        return true;
    } catch (const fb::DatabaseError &) {
        // Another station kept its own meanwhile.
        return false;
    }
}

// The database's own report user and the file it was made for: made when it has
// none. A database whose file name is no longer the one kept looks at that file:
// the same database reached by another name (a link) keeps its user as it is; a
// file the server no longer opens (the database was moved or renamed) hands the
// user over to the new name; another database there (this is a copy of it)
// makes a user of its own, and so does a database that cannot tell.
TStoredName OwnReportUser(fb::Connection &main)
{
    const QString file = DatabaseFileName(main);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const TStoredName stored = StoredReportName(main);
        if (IsMadeName(stored.Name) && stored.MadeFor == file)
            return stored;
        QString made = MadeName();
        if (IsMadeName(stored.Name) && !stored.MadeFor.isEmpty()) {
            const TSameDatabaseMark mark(main);
            const THomeOfUser home = LookAtDatabase(main, stored.MadeFor, mark.Token());
            if (home.kind == THomeOfUser::ThisDatabase)
                return stored;
            if (home.kind == THomeOfUser::Gone)
                made = stored.Name;
        }
        if (!KeepReportName(main, stored, made, file))
            continue;
        AddDebugTrace(Trace, made + QStringLiteral(": the database's report user"));
        RevokeFormerReportUsers(main, made);
        return {true, made, file};
    }
    throw fb::UsageError(QStringLiteral("ReportUser: the database keeps no report user"));
}

// The name a site set for its reports, in capitals; empty when none.
QString SiteReportUserName()
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]{0,30}$"));
    const QString name =
        ConfiguredValue("HESTOVA_REPORT_USER", QStringLiteral("ReportUser"), QString()).trimmed().toUpper();
    if (!name.isEmpty() && !plain.match(name).hasMatch())
        throw fb::UsageError(QStringLiteral("ReportUser: ") + name);
    return name;
}

} // namespace

QString UserSqlUserName(fb::Connection &main)
{
    const QString site = SiteReportUserName();
    return site.isEmpty() ? OwnReportUser(main).Name : site;
}

QString ReportUserPassword(fb::Connection &main)
{
    const QString own = ConfiguredValue("HESTOVA_REPORT_PASSWORD", QStringLiteral("ReportPassword"), QString());
    if (!own.isEmpty() && own != PublishedReportPassword)
        return own;
    QString stored = StoredSetting(main, ReportPasswordKey);
    if (stored.isEmpty()) {
        // The first station that needs it makes it; of two at once, the one whose
        // row the key keeps wins and the other reads it.
        try {
            fb::Transaction transaction(&main);
            transaction.setParams({QStringLiteral("write"), QStringLiteral("read_committed"),
                                   QStringLiteral("rec_version"), QStringLiteral("wait")});
            transaction.start();
            fb::ExecuteWrite(transaction,
                             QStringLiteral("MERGE INTO APPINFO A USING (SELECT CAST(:NAME AS VARCHAR(41)) AS N, "
                                            "CAST(:VAL AS VARCHAR(65)) AS V FROM RDB$DATABASE) S ON A.PRM_NAME = S.N "
                                            "WHEN MATCHED AND COALESCE(TRIM(A.PRM_VALUE), '') = '' THEN UPDATE SET "
                                            "PRM_VALUE = S.V WHEN NOT MATCHED THEN INSERT (PRM_NAME, PRM_VALUE) "
                                            "VALUES (S.N, S.V)"),
                             {{QStringLiteral("NAME"), ReportPasswordKey},
                              {QStringLiteral("VAL"), ScrambledPasswordText(RandomString(MadePasswordLength))}});
            transaction.commit();
        } catch (const fb::DatabaseError &) {
            // Another station stored its own meanwhile.
        }
        stored = StoredSetting(main, ReportPasswordKey);
    }
    return PasswordFromScrambledText(stored);
}

TReportUserRenewal RenewReportUser(fb::Connection &main)
{
    if (!OverServer(main.databaseName()))
        return TReportUserRenewal::Local;
    const QString site = SiteReportUserName();
    const TStoredName own = site.isEmpty() ? OwnReportUser(main) : TStoredName{true, site, QString()};
    const QString &user = own.Name;
    try {
        GrantReportRole(main, user);
    } catch (const fb::DatabaseError &error) {
        AddDebugTrace(Trace, user + QStringLiteral(": role not granted: ") + QString::number(error.gdsCode()));
        return TReportUserRenewal::NoRights;
    }
    // A user the site names is the site's: the program's own users of before
    // keep what the site gave them.
    if (site.isEmpty())
        RevokeFormerReportUsers(main, user);
    // The password the earlier versions published never logs in again, and the
    // users no database of the server names any more are gone.
    DropPublishedSharedUser(main);
    try {
        DropUnnamedReportUsers(main, user);
    } catch (const fb::DatabaseError &error) {
        AddDebugTrace(Trace, QStringLiteral("report users not looked at: ") + QString::number(error.gdsCode()));
    }
    const QString password = ReportUserPassword(main);
    TReportUserRenewal renewal = TReportUserRenewal::NoRights;
    // A user the server does not list is made at once, before a log-in that would
    // fail (the server delays an address whose log-ins keep failing); a station
    // that sees no other user than its own tries the log-in all the same.
    if (!ListedUser(main, user)
        && MakeReportUser(main, user, password, false, own.MadeFor) == TReportUserRenewal::Created)
        return TReportUserRenewal::Created;
    if (ReportUserLogsIn(main.databaseName(), user, password))
        renewal = TReportUserRenewal::Ready;
    else
        renewal = MakeReportUser(main, user, password, true, own.MadeFor);
    TagOwnReportUser(main, user, own.MadeFor);
    return renewal;
}

TReportLogin PrepareReportLogin(fb::Connection &main)
{
    TReportLogin login;
    const QString site = SiteReportUserName();
    const TStoredName own = site.isEmpty() ? OwnReportUser(main) : TStoredName{true, site, QString()};
    login.User = own.Name;
    login.Home = own.MadeFor;
    GrantReportRole(main, login.User);
    // The embedded engine trusts the name given; a server asks its security database.
    login.Server = OverServer(main.databaseName());
    if (login.Server)
        login.Password = ReportUserPassword(main);
    return login;
}

bool CreateMissingReportUser(fb::Connection &main, const TReportLogin &login)
{
    return login.Server
        && MakeReportUser(main, login.User, login.Password, false, login.Home) == TReportUserRenewal::Created;
}

#include "UserSql.h"

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/db/DatabasePath.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/security/SLib.h>
#include <core/text/debugtrace.h>
#include <core/usersettings.h>

#include <QEventLoop>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

bool IsWordStart(QChar c)
{
    return c.isLetter();
}

bool IsWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The closing delimiter of a q'..' literal opened with open.
QChar ClosingDelimiter(QChar open)
{
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

bool IsName(const TSqlToken &token)
{
    return token.Type == TSqlToken::Word || token.Type == TSqlToken::QuotedName;
}

bool IsWord(const QList<TSqlToken> &tokens, qsizetype index, const QString &word)
{
    return index < tokens.size() && tokens.at(index).Type == TSqlToken::Word && tokens.at(index).Value == word;
}

// A generator call: GEN_ID(...) or NEXT VALUE FOR.
bool CallsGenerator(const QList<TSqlToken> &tokens, qsizetype index)
{
    const TSqlToken &token = tokens.at(index);
    if (!IsName(token))
        return false;
    return token.Value == u"GEN_ID" || (token.Value == u"NEXT" && IsWord(tokens, index + 1, QStringLiteral("VALUE")));
}

QSet<QString> SecretColumnNames()
{
    QSet<QString> names;
    for (const QString &column : SecretColumns())
        names.insert(column.section(u'.', 1));
    return names;
}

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

QString SqlText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

bool OverServer(const QString &path)
{
    DatabaseProtocol protocol = DatabaseProtocol::Local;
    QString server;
    QString file;
    ParseDatabasePath(path, protocol, server, file);
    return protocol != DatabaseProtocol::Local;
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

// The first value of a read on the main connection, in a transaction of its own.
QVariant ReadOnMain(fb::Connection &main, const QString &sql, const QVariantMap &params)
{
    fb::Transaction transaction(&main);
    transaction.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    transaction.start();
    const QVariant value = fb::SelectValue(transaction, sql, params);
    transaction.rollback();
    return value;
}

QString StoredReportPassword(fb::Connection &main)
{
    return ReadOnMain(main, QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = :NAME"),
                      {{QStringLiteral("NAME"), ReportPasswordKey}})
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

// Makes the report user with password, or (changeExisting) gives an existing one
// that password; NoRights when the user exists and is to be kept, or when the
// main connection may not.
TReportUserRenewal MakeReportUser(fb::Connection &main, const QString &user, const QString &password,
                                  bool changeExisting)
{
    const bool known = ReadOnMain(main, QStringLiteral("SELECT 1 FROM SEC$USERS WHERE SEC$USER_NAME = :USR"),
                                  {{QStringLiteral("USR"), user}})
                           .isValid();
    if (known && !changeExisting)
        return TReportUserRenewal::NoRights;
    try {
        RunAsAdministrator(main, (known ? QStringLiteral("ALTER USER ") : QStringLiteral("CREATE USER ")) + user
                                     + QStringLiteral(" PASSWORD ") + SqlText(password));
    } catch (const fb::DatabaseError &error) {
        AddDebugTrace(QStringLiteral("ReportUser"),
                      user + QStringLiteral(": not made or changed: ") + QString::number(error.gdsCode()));
        return TReportUserRenewal::NoRights;
    }
    AddDebugTrace(QStringLiteral("ReportUser"), user + (known ? QStringLiteral(": password changed")
                                                             : QStringLiteral(": made")));
    return known ? TReportUserRenewal::Changed : TReportUserRenewal::Created;
}

// The role is granted to the user once per database (the user's name is a
// setting, so the schema cannot name it).
void GrantReportRole(fb::Connection &main, const QString &user)
{
    fb::Transaction transaction(&main);
    transaction.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    transaction.start();
    const bool granted = fb::SelectValue(transaction,
                                         QStringLiteral("SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :USR "
                                                        "AND RDB$RELATION_NAME = :ROLE AND RDB$PRIVILEGE = 'M'"),
                                         {{QStringLiteral("USR"), user}, {QStringLiteral("ROLE"), UserSqlRole}})
                             .isValid();
    transaction.rollback();
    if (!granted)
        RunAsAdministrator(main, QStringLiteral("GRANT ") + UserSqlRole + QStringLiteral(" TO ") + user);
}

} // namespace

bool TokenizeSql(const QString &text, QList<TSqlToken> &tokens)
{
    tokens.clear();
    const qsizetype size = text.size();
    qsizetype i = 0;
    const auto at = [&](qsizetype index) { return index < size ? text.at(index) : QChar(); };
    while (i < size) {
        const QChar c = text.at(i);
        if (c.isSpace() || c.isNull()) {
            ++i;
        } else if (c == u'-' && at(i + 1) == u'-') {
            // The server ends a line comment at a line feed; ending it at a carriage
            // return as well only ever looks at more of the text.
            while (i < size && text.at(i) != u'\n' && text.at(i) != u'\r')
                ++i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0)
                return false;
            i = close + 2;
        } else if ((c == u'q' || c == u'Q') && at(i + 1) == u'\'' && i + 2 < size) {
            const QString close = QString(ClosingDelimiter(text.at(i + 2))) + u'\'';
            const qsizetype end = text.indexOf(close, i + 3);
            if (end < 0)
                return false;
            tokens.append({TSqlToken::Text, text.mid(i + 3, end - i - 3)});
            i = end + 2;
        } else if (c == u'\'' || c == u'"') {
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < size) {
                if (text.at(j) == c) {
                    if (at(j + 1) == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            if (!closed)
                return false;
            tokens.append({c == u'\'' ? TSqlToken::Text : TSqlToken::QuotedName, value});
            i = j;
        } else if (IsWordStart(c)) {
            qsizetype j = i + 1;
            while (j < size && IsWordPart(text.at(j)))
                ++j;
            tokens.append({TSqlToken::Word, text.mid(i, j - i).toUpper()});
            i = j;
        } else if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            qsizetype j = i + 1;
            while (j < size && (IsWordPart(text.at(j)) || text.at(j) == u'.'))
                ++j;
            tokens.append({TSqlToken::Number, text.mid(i, j - i)});
            i = j;
        } else {
            tokens.append({TSqlToken::Symbol, QString(c)});
            ++i;
        }
    }
    return true;
}

const QStringList &ForbiddenWords()
{
    static const QStringList words{QStringLiteral("APPINFO"), QStringLiteral("CONFIG"), QStringLiteral("COMMIT"),
                                   QStringLiteral("ALTER"),   QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                   QStringLiteral("DELETE"),  QStringLiteral("DROP")};
    return words;
}

bool IsQueryAllowed(const QString &text)
{
    QList<TSqlToken> tokens;
    if (!TokenizeSql(text, tokens))
        return false;
    for (const TSqlToken &token : std::as_const(tokens)) {
        if (IsName(token) && ForbiddenWords().contains(token.Value))
            return false;
    }
    return true;
}

const QStringList &SecretColumns()
{
    static const QStringList columns{
        // The operators' password hashes and salts.
        QStringLiteral("USERS.USER_KEY"), QStringLiteral("USERS.USER_SALT"),
        // The FTP sites' passwords, scrambled.
        QStringLiteral("FTP.FTP_PASSWORD"),
        // The e-shop's Authorization value.
        QStringLiteral("ESHOP.ES_AUTH"),
        // The connectors' settings records: the ERP password, the staging
        // connection string with its password.
        QStringLiteral("REMOTE.RM_DATA"),
        // The station's cash machine text with its password, and the
        // advertising screen's text with its FTP password (scrambled).
        QStringLiteral("RETAILCLIENT.RC_CASHTERMINAL"), QStringLiteral("RETAILCLIENT.RC_ADVDISPLAY"),
        // The settings: the mail, tax platform, provider, tax registry and cloud
        // passwords and keys, the report user's password.
        QStringLiteral("APPINFO.PRM_VALUE"), QStringLiteral("APPINFO.PRM_DATA")};
    return columns;
}

QString SecretFreeView(const QString &table)
{
    return table == u"APPINFO" ? QString() : table + QStringLiteral("_REPORT");
}

TUserSqlRefusal CheckUserSqlText(const QString &text)
{
    QList<TSqlToken> tokens;
    if (!TokenizeSql(text, tokens) || tokens.isEmpty())
        return TUserSqlRefusal::NotOneSelect;
    if (tokens.last().Type == TSqlToken::Symbol && tokens.last().Value == u";")
        tokens.removeLast();
    if (tokens.isEmpty() || !(IsWord(tokens, 0, QStringLiteral("SELECT")) || IsWord(tokens, 0, QStringLiteral("WITH"))))
        return TUserSqlRefusal::NotOneSelect;
    for (const TSqlToken &token : std::as_const(tokens)) {
        if (token.Type == TSqlToken::Symbol && token.Value == u";")
            return TUserSqlRefusal::NotOneSelect;
    }
    const QSet<QString> secrets = SecretColumnNames();
    TUserSqlRefusal refusal = TUserSqlRefusal::None;
    for (qsizetype i = 0; i < tokens.size() && refusal == TUserSqlRefusal::None; ++i) {
        const TSqlToken &token = tokens.at(i);
        if (!IsName(token))
            continue;
        if (ForbiddenWords().contains(token.Value) || CallsGenerator(tokens, i))
            refusal = TUserSqlRefusal::Forbidden;
        else if (secrets.contains(token.Value))
            refusal = TUserSqlRefusal::Secret;
    }
    return refusal;
}


QString UserSqlUserName()
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]{0,30}$"));
    const QString name =
        ConfiguredValue("HESTOVA_REPORT_USER", QStringLiteral("ReportUser"), QStringLiteral("HESTOVA_REPORT")).trimmed().toUpper();
    if (!plain.match(name).hasMatch())
        throw fb::UsageError(QStringLiteral("ReportUser: ") + name);
    return name;
}

QString ReportUserPassword(fb::Connection &main)
{
    const QString own = ConfiguredValue("HESTOVA_REPORT_PASSWORD", QStringLiteral("ReportPassword"), QString());
    if (!own.isEmpty() && own != PublishedReportPassword)
        return own;
    QString stored = StoredReportPassword(main);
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
        stored = StoredReportPassword(main);
    }
    return PasswordFromScrambledText(stored);
}

TReportUserRenewal RenewReportUser(fb::Connection &main)
{
    if (!OverServer(main.databaseName()))
        return TReportUserRenewal::Local;
    const QString user = UserSqlUserName();
    try {
        GrantReportRole(main, user);
    } catch (const fb::DatabaseError &error) {
        AddDebugTrace(QStringLiteral("ReportUser"),
                      user + QStringLiteral(": role not granted: ") + QString::number(error.gdsCode()));
        return TReportUserRenewal::NoRights;
    }
    const QString password = ReportUserPassword(main);
    if (ReportUserLogsIn(main.databaseName(), user, password))
        return TReportUserRenewal::Ready;
    return MakeReportUser(main, user, password, true);
}

TUserSqlSession::TUserSqlSession(fb::Connection *main) : m_main(main) {}

TUserSqlSession::~TUserSqlSession()
{
    try {
        Rollback();
    } catch (const std::exception &) {
        // Nothing was written; the attachment closes with the session.
    }
    m_transaction.reset();
}

fb::Transaction &TUserSqlSession::Transaction()
{
    if (!m_connection || !m_connection->isConnected())
        open();
    if (!m_transaction->isActive())
        m_transaction->start();
    return *m_transaction;
}

void TUserSqlSession::RequireQueryExpression(const QString &sql)
{
    QString text = sql.trimmed();
    if (text.endsWith(u';'))
        text.chop(1);
    // A sub-query holds a query expression and nothing else; the line break ends
    // a line comment at the end of the text.
    fb::Query subQuery(&Transaction(),
                       QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (") + text + QStringLiteral("\n)"));
    subQuery.prepare();
}

void TUserSqlSession::Rollback()
{
    if (m_transaction && m_transaction->isActive())
        m_transaction->rollback();
}

bool TUserSqlSession::OpenOffThread(TDataSet &dataSet, bool readAll)
{
    if (m_running)
        throw fb::UsageError(QStringLiteral("TUserSqlSession: a statement runs already"));
    // The log-in happens here, before the worker starts.
    Transaction();
    m_cancelAsked = false;
    m_running = true;
    dataSet.DisableControls();
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker([&] {
        try {
            dataSet.Open();
            if (readAll)
                dataSet.FetchAll();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A cancel that reaches the server between two of the worker's calls finds
    // nothing to stop, so it is asked again until the work has ended.
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, &loop, [this] {
        if (m_cancelAsked)
            m_connection->cancelOperation();
    });
    again.start(100);
    if (!done)
        loop.exec();
    // The program may be ending, which ends every event loop at once: the work is
    // stopped, not waited for.
    while (!done) {
        m_cancelAsked = true;
        m_connection->cancelOperation();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    again.stop();
    m_running = false;
    bool cancelled = false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const fb::DatabaseError &error) {
            cancelled = m_cancelAsked && error.holds(fb::Connection::CancelledCode);
        } catch (...) {
        }
        try {
            dataSet.Close();
        } catch (const std::exception &) {
            // The cursor went with the statement's failure.
        }
    }
    dataSet.EnableControls();
    if (cancelled) {
        Rollback();
        return false;
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

void TUserSqlSession::Cancel()
{
    if (!m_running)
        return;
    m_cancelAsked = true;
    m_connection->cancelOperation();
}

void TUserSqlSession::open()
{
    if (!m_main && !DataMod)
        throw fb::UsageError(QStringLiteral("TUserSqlSession: no database"));
    fb::Connection &main = m_main ? *m_main : DataMod->IBase;
    const QString user = UserSqlUserName();
    GrantReportRole(main, user);
    m_transaction.reset();
    m_connection = std::make_unique<fb::Connection>();
    m_connection->setDatabaseName(main.databaseName());
    QStringList params{QStringLiteral("user_name=") + user, QStringLiteral("sql_role_name=") + UserSqlRole};
    // The embedded engine trusts the name given; a server asks its security database.
    const bool server = OverServer(main.databaseName());
    QString password;
    if (server) {
        password = ReportUserPassword(main);
        params << QStringLiteral("password=") + password;
    }
    m_connection->setParams(params);
    try {
        m_connection->open();
    } catch (const fb::DatabaseError &error) {
        // A server that does not know the user yet gets it from its administrator;
        // a user that logs in with another password waits for a station's start.
        if (!server || !IsLoginRefusal(error)
            || MakeReportUser(main, user, password, false) != TReportUserRenewal::Created)
            throw;
        m_connection->open();
    }
    m_transaction = std::make_unique<fb::Transaction>(m_connection.get());
    m_transaction->setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                              QStringLiteral("wait")});
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
    // A user named like the owner or an administrator would read everything.
    m_transaction->start();
    bool privileged = true;
    try {
        fb::Query probe(m_transaction.get(), QStringLiteral("SELECT FIRST 0 USER_KEY FROM USERS"));
        probe.execute();
    } catch (const fb::DatabaseError &) {
        privileged = false;
    }
    m_transaction->rollback();
    if (privileged) {
        m_transaction.reset();
        m_connection.reset();
        throw fb::UsageError(QStringLiteral("ReportUser: ") + user + QStringLiteral(" reads the operators"));
    }
}

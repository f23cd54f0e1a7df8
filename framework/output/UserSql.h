#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class TDataSet;

namespace fb {
class Connection;
class Transaction;
} // namespace fb

// The statements users write for their reports (the report list and the designer
// run them the same way). What guards the database is the database itself: a
// statement runs on an attachment of its own (TUserSqlSession), as the report
// user in the role HESTOVA_REPORTS, which the schema gives SELECT on the tables
// and views a report may read and EXECUTE on the reading procedures, and nothing
// else (no operators, FTP passwords or settings, no generator, no writing
// procedure), in a read-only transaction; the server prepares the text as a
// sub-query first, so that only a query expression runs (never EXECUTE
// BLOCK, whose EXECUTE STATEMENT could attach as another user). The checks of
// the text below come first only to name a refusal plainly.

// One word of a statement as the server reads it.
struct TSqlToken
{
    enum Kind { Word, QuotedName, Text, Number, Symbol };
    Kind Type = Symbol;
    QString Value; // a word in capitals; a quoted name as it is; a text without its quotes
};

// The tokens of text, comments and white space left out; false when a comment,
// literal or quoted name is not closed (the server would refuse the text).
bool TokenizeSql(const QString &text, QList<TSqlToken> &tokens);

// Why a user statement does not run.
enum class TUserSqlRefusal {
    None,         // it may run
    NotOneSelect, // empty, not a SELECT, or more than one statement
    Forbidden,    // a forbidden word or a generator call
    Secret,       // it names a secret column
};

// The words no user statement holds: the designer's list (the program's own tables
// APPINFO and CONFIG, and the writing statements).
const QStringList &ForbiddenWords();

// No forbidden word stands as a word of its own anywhere in text (a word inside a
// longer name is not one; quoting or line breaks do not hide one).
bool IsQueryAllowed(const QString &text);

// Every column the program keeps a password, key, token, connection string or
// PIN in, as TABLE.COLUMN (packed settings texts and records included): the
// operators' hashes and salts, the FTP passwords, the e-shop's Authorization, the
// connectors' settings records, the station's cash machine and advertising screen
// texts, and the settings. The report role reads none of their tables; reports
// read each through the view SecretFreeView(table), its other columns.
const QStringList &SecretColumns();
// The view a table of SecretColumns() is read through by reports: TABLE_REPORT;
// none for the settings (APPINFO), which reports do not read at all.
QString SecretFreeView(const QString &table);

// The statement's own words: one SELECT, no forbidden word, no generator, no name
// of a secret column.
TUserSqlRefusal CheckUserSqlText(const QString &text);

// The role that holds what a report may read (granted by the upgrade script).
inline const QString UserSqlRole = QStringLiteral("HESTOVA_REPORTS");

// The database user user statements run as: the setting HESTOVA_REPORT_USER /
// "ReportUser" (default "HESTOVA_REPORT") in capitals. Throws fb::UsageError
// when it is not a plain name (letters, digits, "_" and "$", up to 31).
QString UserSqlUserName();

// The report user's password over a server, never logged or shown: the site's own
// setting HESTOVA_REPORT_PASSWORD / "ReportPassword" when one is set (the
// published default "rpt-read" counts as none), else the password the program
// made, long and random, kept scrambled in the settings row REPORT_USER_PASSWORD,
// which only the program's own connection reads; the first station that needs it
// makes and stores it.
QString ReportUserPassword(fb::Connection &main);

// What a station's start did about the report user.
enum class TReportUserRenewal {
    Local,    // the database is opened without a server: no network account
    Ready,    // the user logs in with ReportUserPassword()
    Created,  // the user was made with it
    Changed,  // the user's password (the published default, or any other) became it
    NoRights, // the user does not log in with it and this station may not change that
};

// At a station's start, over a server: the report user logs in with
// ReportUserPassword() afterwards, when the main connection has the rights to
// create the user or change its password. Rights refused are traced, not thrown.
TReportUserRenewal RenewReportUser(fb::Connection &main);

// The attachment and read-only transaction user statements run in, for one
// window. The attachment is opened at the first Transaction(): the main
// connection's database, as UserSqlUserName() in UserSqlRole; over a server with
// ReportUserPassword(). The main connection grants the role to the user when it
// lacks it and, over a server whose security database does not know the user,
// creates it (both need its administrator's rights). An attachment that can read
// the operators is not used: it throws.
class TUserSqlSession final
{
public:
    // main: the station's connection (DataMod's when null).
    explicit TUserSqlSession(fb::Connection *main = nullptr);
    ~TUserSqlSession();
    TUserSqlSession(const TUserSqlSession &) = delete;
    TUserSqlSession &operator=(const TUserSqlSession &) = delete;

    // The read-only transaction (read committed, record versions, wait; rolled
    // back when it ends), started.
    fb::Transaction &Transaction();
    // Throws the server's error unless it reads sql as one query expression (what
    // a sub-query may hold): no EXECUTE BLOCK, no other statement.
    void RequireQueryExpression(const QString &sql);
    // Rolls the transaction back; the attachment stays.
    void Rollback();

    // Opens dataSet, a statement on this session's transaction, and with readAll
    // reads every row, on a worker thread of its own while this (the UI) thread
    // keeps handling its events; returns when that has ended. The dataset's
    // controls hear nothing meanwhile and are told once at the end; nothing else
    // may touch the dataset or this session until then. True when done; false
    // when Cancel() stopped it: the dataset is closed and the transaction rolled
    // back, so nothing stays open. The server's other errors are rethrown here,
    // the dataset closed.
    bool OpenOffThread(TDataSet &dataSet, bool readAll);
    // Asks the server to stop what OpenOffThread runs (any thread, at any time).
    void Cancel();
    bool Running() const { return m_running; }

private:
    void open();
    fb::Connection *m_main;
    std::unique_ptr<fb::Connection> m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelAsked{false};
};

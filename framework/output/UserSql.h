#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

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
// texts, the ids the listed handhelds present to the store server, and the
// settings. The report role reads none of their tables; reports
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

// The database user a database's reports run as: the site's own setting
// HESTOVA_REPORT_USER / "ReportUser" when one is set, in capitals, else the
// database's own report user, "HESTOVA_RPT_" and twelve hexadecimal digits drawn
// at random, kept in the settings row REPORT_USER_NAME with the database's file
// name as the server knows it. A server's users serve all its databases, so no
// two databases share one: the first station that needs it makes it, and a
// database whose file name is no longer the one kept makes a new one with a new
// password when another database is there (it is a copy), keeps it when that
// file is itself by another name, and takes it over when the file is gone (it
// was moved). Making one takes the role, in this database only, from the report
// users it had before. Throws fb::UsageError when the setting is not a plain
// name (letters, digits, "_" and "$", up to 31) or no name could be kept.
QString UserSqlUserName(fb::Connection &main);

// The report user's password over a server, never logged or shown: the site's own
// setting HESTOVA_REPORT_PASSWORD / "ReportPassword" when one is set (the
// published default "rpt-read" counts as none), else the password the program
// made for the database's report user, long and random, kept scrambled in the
// settings row REPORT_USER_PASSWORD, which only the program's own connection
// reads; the first station that needs it makes and stores it.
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
// create the user or change its password, and no report user the database had
// before holds the role in it; the shared user of the earlier versions no longer
// logs in with the password they published (it is dropped), and the users the
// program made that no database of the server names any more are dropped (each
// is tagged with the database file it was made for). Rights refused are traced,
// not thrown.
TReportUserRenewal RenewReportUser(fb::Connection &main);

// The attachment and read-only transaction user statements run in, for one
// window. The attachment is opened at the first Transaction(), and again after a
// stop: the main connection's database, as UserSqlUserName() in UserSqlRole; over
// a server with ReportUserPassword(). The main connection grants the role to the
// user when it lacks it and, over a server whose security database does not know
// the user, creates it (both need its administrator's rights). An attachment that
// can read the operators is not used: it throws.
class TUserSqlSession final
{
public:
    // main: the station's connection (DataMod's when null).
    explicit TUserSqlSession(fb::Connection *main = nullptr);
    ~TUserSqlSession();
    TUserSqlSession(const TUserSqlSession &) = delete;
    TUserSqlSession &operator=(const TUserSqlSession &) = delete;

    // The read-only transaction (read committed, record versions, wait; rolled
    // back when it ends), started. The object stays the same for the session's
    // life, whatever attachment it runs on.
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
    // when Cancel() stopped it, whatever the statement did meanwhile: the dataset
    // is closed and the attachment ended, so nothing stays open on the server and
    // the next statement runs on a fresh attachment. The server's other errors
    // are rethrown here, the dataset closed.
    bool OpenOffThread(TDataSet &dataSet, bool readAll);
    // Stops what OpenOffThread runs (any thread, while it runs): the server is
    // asked to cancel the statement, again every StopStep, and when it has not
    // ended within StopGrace (a sort is not stopped by a cancel) the attachment
    // is ended, which stops it on the server at once.
    void Cancel();
    bool Running() const { return m_running; }

    static constexpr int StopStep = 50;   // ms
    static constexpr int StopGrace = 300; // ms

private:
    void open();
    void pressStop();
    void endAttachment();
    fb::Connection *m_main;
    std::unique_ptr<fb::Connection> m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelAsked{false};
    std::atomic<bool> m_aborted{false};
    std::atomic<qint64> m_stopAskedAt{0}; // ms of the steady clock, 0 before a stop
    std::mutex m_stopLock;                // a stop and the attachment's end, one at a time
};

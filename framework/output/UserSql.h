#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace fb {
class Query;
class Transaction;
} // namespace fb

// The guard of the statements users write for their reports (the report list and
// the designer run the same one). A user statement is read by a small SQL lexer
// that knows comments, string literals (also q'..' ones), quoted identifiers and
// line breaks, so no spelling hides a word from it: it must be one SELECT (or
// WITH ... SELECT), call no generator (GEN_ID, NEXT VALUE FOR), no stored
// procedure or function that writes, and read no table that holds a secret,
// whatever it selects from it: the tables the server itself will read are taken
// from its plan, so derived tables, common table expressions, sub-selects, unions
// and views hide none, and the procedures and functions it calls are walked.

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
    Forbidden,    // a forbidden word, a generator call or a procedure or function that writes
    Secret,       // it reads a table that holds a secret
};

// The words no user statement holds: the designer's list (the program's own tables
// APPINFO and CONFIG, and the writing statements).
const QStringList &ForbiddenWords();

// No forbidden word stands as a word of its own anywhere in text (a word inside a
// longer name is not one; quoting or line breaks do not hide one).
bool IsQueryAllowed(const QString &text);

// The columns no user report reads, as TABLE.COLUMN: the operators' password hashes
// and salts, the FTP passwords.
const QStringList &SecretColumns();

// A table no user report reads at all: one of SecretColumns, the server's users
// and monitoring tables (SEC$, MON$), the security database's own (PLG$) and its
// authentication mappings and creators.
bool IsSecretRelation(const QString &name);

// The statement's own words: one SELECT, no forbidden word, no generator, no name
// of a secret column.
TUserSqlRefusal CheckUserSqlText(const QString &text);

// CheckUserSqlText and the database objects the statement names: every stored
// procedure, function or package it calls (and those they call) neither writes
// nor calls a generator, and no view or routine it reads from reads a secret table.
TUserSqlRefusal CheckUserSql(fb::Transaction &transaction, const QString &text);

// After the prepare, by the server's own plan: no table the statement reads is a
// secret one, and every procedure it reads from passes as in CheckUserSql. A plan
// that names nothing read is not trusted.
TUserSqlRefusal CheckReadRelations(fb::Query &prepared);

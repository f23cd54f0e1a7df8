#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class TIBData;

namespace fb {
class Transaction;
}

// Named parameters of the database (table APPINFO) on the main database module. A
// getter of a parameter that has no row creates the row with the default and returns
// the default; a setter updates the row or inserts it. Every store commits the main
// transaction (retaining); a failed store is rolled back (retaining) and ignored.
QString GetAppInfoValue(const QString &key, const QString &defaultValue);
QString GetAppInfoData(const QString &key, const QString &defaultValue);
int GetAppInfoInt(const QString &key, int defaultValue);
// A stored Null (no date) reads as an invalid date-time.
QDateTime GetAppInfoDate(const QString &key, const QDateTime &defaultValue);
void SetAppInfoValue(const QString &key, const QString &value);
void SetAppInfoData(const QString &key, const QString &value);
void SetAppInfoInt(const QString &key, int value);
void SetAppInfoDate(const QString &key, const QDateTime &value);

// Reads field of the first row of table whose keyField equals keyValue (an integer or
// a non-empty text) on the main transaction. Without a row (or with a key of another
// kind, or a text longer than MaxStatementText) the result is false and an integer or
// text value is reset to 0 or empty; with one, value is its field (Null when the field
// is Null). A text key with characters the database cannot hold (or a NUL) raises
// UnstorableTextError naming keyField before any statement runs. Field, table and key
// field must be plain column and table names.
bool LookupValue(const QString &field, const QString &table, const QString &keyField, const QVariant &keyValue,
                 QVariant &value);

// Sets field to value in the row of table whose keyField equals keyValue (an integer
// or a non-empty text) and commits the main transaction (retaining); false, with the
// transaction rolled back (retaining), when the update fails or the key is unusable
// (a text key or value the database cannot hold is refused before any statement).
bool UpdateFieldValue(const QString &field, const QString &table, const QString &keyField, const QVariant &value,
                      const QVariant &keyValue);

// Completes a typed code pattern with "*" or "=" (read as "%") into the next free code
// of field in table: the highest stored code of the prefix, longest first from width
// characters down, with its trailing number increased by 1 keeping its zero padding
// ("AB*" with AB0041 stored gives AB0042, with nothing stored AB1). A pattern without
// a wildcard comes back unchanged. condition is an extra condition written by the
// program; database defaults to the main database module. A pattern the database
// cannot hold raises UnstorableTextError naming field before any statement runs.
QString NextCode(const QString &pattern, const QString &field, const QString &table, const QString &condition,
                 int width, TIBData *database = nullptr);
// The same on a transaction of the caller's, such as the one a save runs in.
QString NextCode(fb::Transaction &transaction, const QString &pattern, const QString &field, const QString &table,
                 const QString &condition, int width);

// A new unique key from the server: 32 hexadecimal characters.
QString NewGuidKey();

#pragma once

#include <QString>

class QDate;

// Builders of the WHERE part of a search from what the user typed. Each appends
// to the caller's condition text: " AND " first when it is not empty, then the
// condition and one blank. Typed values never change the statement: text goes
// between single quotes with embedded quotes doubled, unquoted values must be
// numbers. Text the database cannot hold (storabletext.h) is refused before
// anything is appended: UnstorableTextError names the field.

// The value as an SQL string literal: between single quotes, each quote doubled;
// UnstorableTextError for text the database cannot hold.
QString SqlQuoted(const QString &value);

void AddCondition(QString &condition, const QString &expression);
// field=value for a plain number (digits with an optional sign and "." fraction);
// nothing for an empty value or anything else.
void AddEqualsCondition(QString &condition, const QString &value, const QString &field);
// The field compared with the typed value: "*" is the wildcard and makes "="
// a LIKE, "<>" a NOT LIKE and "is" an IS NULL; fields whose name holds CODE are
// compared as typed, others upper-cased in the Greek collation PXW_GREEK.
// Nothing for an empty value.
void BuildLikeCondition(QString &condition, const QString &field, const QString &op, const QString &value);
// field>='from' (or LIKE when it holds a wildcard) and field<='to' (only
// without a wildcard); "*" is read as "%"; empty values add nothing.
void AddRangeCondition(QString &condition, const QString &fromValue, const QString &toValue, const QString &field);
// field>= 'dd.mm.yyyy' and field<= 'dd.mm.yyyy', each only for a valid date.
void AddDateRangeCondition(QString &condition, const QString &field, const QDate &fromDate, const QDate &toDate);

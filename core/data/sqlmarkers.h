#pragma once

#include <QString>
#include <QStringList>

// The filter and order markers of select statements: "/*FLT<n>*/" where the
// condition of line n goes and "/*ORD<n>*/" where the sort order of line n goes.

// The text with its ASCII letters upper-cased; every other character stays.
QString UpperAscii(const QString &text);

// The statement (upper-cased) with each non-blank condition at its filter markers:
// "WHERE condition" where no WHERE starts within ten characters before the marker,
// "(condition) AND " where one does. Blank conditions leave their marker as a comment.
QString ApplyFilterMarkers(const QString &baseSql, const QStringList &filters);

// The statement (upper-cased) with each non-blank order at its order markers. The
// marker stays, so a later order replaces the list that follows it; without an
// "ORDER BY" within thirteen characters before the marker one is put before it.
QString ApplyOrderMarkers(const QString &sql, const QStringList &orders);

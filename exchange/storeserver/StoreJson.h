#pragma once

#include <QList>
#include <QString>

namespace fb {
class Query;
}

// The small JSON dialect the store handhelds speak with the store server: the
// row writer, the login writer, the reader that turns a posted body into
// "name=value" lines, and the helpers the resources use on those lines.

// Every "/*FLD<n>*/" of the statement replaced by the value (case matters).
QString ReplaceFieldMarker(int n, const QString &value, const QString &sql);

// The rows of the open query, from the next one its cursor gives to the last, as
// the handhelds read them: "[", one object per row with a line per column, "]",
// every line ending with CR LF. Reads the cursor to its end.
QString DataSetToJson(fb::Query &query);

// The login answer on one line: USER_ID and USER_NAME of the first row, and
// USER_RIGHTS, one object per row of the columns from the third on. Reads the
// cursor to its end.
QString LoginRowsToJson(fb::Query &query);

// The members of a JSON text as "name=value" lines joined by CR LF; the objects
// of an array as "<n>. name=value, name=value", numbered from 1. Inside double
// quotation marks every character but the mark itself is text; escapes are not
// read.
QString JsonToParamLines(const QString &json);

// The text with every backslash made "/", every double quotation mark a single
// one and every control character a blank, so that it stands in a JSON string.
QString JsonSafeText(const QString &text);

// Whether a parameter name holds the lower-case letters "id" (userid, wh_id).
bool IsIdParamName(const QString &name);

// A value longer than two characters that starts with a single quotation mark
// loses its first and last characters; any other value stays as it is.
QString StripParamQuotes(const QString &value);

// The types 0..8 among the given ones, ascending and joined by "," ("1,8"); "0"
// when none is.
QString StoreDocTypeList(const QList<int> &types);

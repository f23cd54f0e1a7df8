#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts of the store server's request log and pipeline, kept apart from the
// server so that their rules can be checked without a connection.

// One log line: the time as "dd/MM/yyyy hh:mm:ss.zzz" in exactly 23 characters,
// " : " and the text.
QString StoreLogLine(const QDateTime &when, const QString &text);

// The request's parameters as one text: each "name=value" line trimmed and the
// lines joined by ", ".
QString JoinParamLines(const QStringList &lines);

// The parameter text as it is logged: from the first "password=" to the end
// everything is replaced by "password=*********".
QString MaskPasswordParams(const QString &params);

// The resource name of a request path: the first "/api.kestrano/v1/store/"
// removed (matched exactly), then lower-cased; a path without it keeps its whole
// text.
QString StripBasePath(const QString &path);

// The credentials of an "Authorization" header of any scheme: the Base64 text
// after the scheme decoded, the user before the first ":", the password after it.
// False when the text has no ":".
bool ParseAuthorization(const QByteArray &header, QString &user, QString &password);

// Whether two secrets are equal, in a time that does not depend on where they differ.
bool SameSecret(const QString &a, const QString &b);

// The body of an answer without content: "<HTML><BODY><B>", the status, a blank,
// the reason and "</B></BODY></HTML>". The reason is HTML-escaped and loses its
// line breaks, so a server message cannot break the page.
QByteArray DefaultAnswerBody(int status, const QString &reason);

// Whether a "deviceid" header names a device: 1 to 50 characters (the length of
// ST_GUID), each a printable ASCII character other than the blank.
bool IsWellFormedDeviceId(const QString &deviceId);

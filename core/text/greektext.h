#pragma once

#include <QByteArray>
#include <QString>

// Upper-case Greek with accents kept only on the first letter of a word (a
// blank starts a word); Latin letters stay as they are.
QString GreekCapitals(const QString &text);
// GreekCapitals, then the Latin letters a to z upper-cased.
QString GreekUpperCase(const QString &text);

// UTF-8 for the web peers (myDATA, the handheld server, the e-invoicing provider).
inline QByteArray GreekLettersToUtf8(const QString &text) { return text.toUtf8(); }
inline QByteArray ConvertToUtf8(const QString &text) { return text.toUtf8(); }
inline QByteArray Cp1253ToUtf8(const QString &text) { return text.toUtf8(); }
// Text from a UTF-8 answer (myDATA, the provider, the tax web service).
inline QString Utf8ToGreekLetters(const QByteArray &utf8) { return QString::fromUtf8(utf8); }

// Greek characters as hexadecimal character references ("Α" gives "&#x391;"),
// "&" as "&#38;" and "'" as "&#39;"; everything else copied (the e-shop link).
QString GreekToHtmlEntities(const QString &text);

// The percent escapes the cloud sales upload sends back, by fixed replacements:
// "%20", "%3a", "%2c", "%28", "%29" and the lower-case escapes of the UTF-8
// sequences of the Greek letters (not Ϊ Ϋ ΐ ΰ); other escapes stay.
QString UrlDecodeGreek(const QString &text);

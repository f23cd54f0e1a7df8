#pragma once

#include <QString>

// Where the cloud service's CPV descriptions are asked for and with which account:
// the scheme and host of CLOUD_URL, CLOUD_USER and the plain CLOUD_KEY.
struct TCpvServiceAccess
{
    QString CloudUrl;
    QString User;
    QString Key;
};

// The path of the CPV descriptions on the cloud service's host.
inline constexpr char CpvCodePath[] = "/rest/101/cpvcode/";

// The description of a CPV code from the cloud service: GET of the path and the code
// (percent-encoded, so a "/" or "?" in it stays part of the code) with basic
// authentication, 6 s to connect and 10 s to read. Empty on any failure; failure,
// when given, then says why (an empty CLOUD_URL is named).
QString FetchCpvDescription(const QString &code, const TCpvServiceAccess &access, QString *failure = nullptr);

// The value of key in a JSON text by a plain scan: backslash-quote pairs removed,
// a quoted value up to the next quote, a bare one up to ",", "}" or a quote, trimmed.
QString ExtractJsonValue(const QString &json, const QString &key);

#pragma once

#include <QString>
#include <QStringList>

// What one registry call is given: the service's user name and plain password,
// the VAT number of the legal representative who asks and the VAT number looked up.
struct TRequestInfo
{
    QString UserName;
    QString Password;
    QString AfmCalledBy;
    QString AfmCalledFor;
};

// The registry's answer, each field the text of its reply element; ErrorCode is
// not empty when the service refused the query.
struct TResponseInfo
{
    QString ErrorCode;
    QString ErrorDescr;
    QString Name;
    QString DoyCode;
    QString DoyDescr;
    QString CommerTitle;
    QString DeactivationDescr;
    QString NormalVatFlag;
    QString PostalAddress;
    QString PostalAddressNo;
    QString PostalArea;
    QString PostalZipCode;
    QString MainActivity;
};

// The registry service's address: scheme and host, the fixed path appended
// (HESTOVA_TAX_REGISTRY_URL or Settings/TaxRegistryUrl; the tax authority's
// public host by default).
QString TaxRegistryUrl();
// The path of the service method on the registry's host.
inline constexpr char TaxRegistryPath[] = "/wsaade/RgWsPublic2/RgWsPublic2";

// The SOAP 1.2 client of the registry's method rgWsPublic2AfmMethod. It lives for
// one call: the request goes through the program's HTTPS client (peer checked,
// time-outs), the answer is read by plain text scans of its element names.
class TWS_AADE final
{
public:
    // Scheme and host of the service; the path is appended.
    QString BaseUrl = TaxRegistryUrl();
    // The last answer's text.
    QString ResponseText;
    QStringList Activities;
    TResponseInfo Answer;
    // Why the last call failed (no address, no connection, TLS, an HTTP error status).
    QString LastError;

    // One call: true when an answer came back and was parsed into Answer (also
    // when the answer carries an error code); false, with Answer as it was and
    // LastError set, when the request failed.
    bool CallAfmMethod(const TRequestInfo &request);

    // The request text: the four values XML-escaped, so a password with "<" or "&"
    // and a VAT number with "</" stay values.
    static QString RequestEnvelope(const TRequestInfo &request);
    // The text after the first "<name>" of ResponseText up to the next "<", its
    // character references decoded; empty when there is none (a prefixed element
    // or one with attributes does not match).
    QString GetTagValue(const QString &name) const;
    void ParseResponse(const QString &text);
    // Every firm_act_descr of ResponseText, in order, into Activities.
    void ParseActivities();
};

// A registry value as it is kept: trimmed of blanks and control characters at
// both ends, then each pair of blanks made one in a single pass (four become two).
QString CollapseRegistryBlanks(const QString &value);

// The outcome of a look-up: Called is false when the call failed (Failure says
// why, Response is empty); otherwise Response holds the registry's answer, a
// refusal among them (ErrorCode not empty).
struct TAfmLookupResult
{
    bool Called = false;
    QString Failure;
    TResponseInfo Response;
    QStringList Activities;
};

// The look-up every caller uses: one call, each field trimmed and its blank pairs
// collapsed, MainActivity the first activity treated the same way.
TAfmLookupResult LookupAFM(const TRequestInfo &request, const QString &baseUrl = TaxRegistryUrl());

// The registry's reading of NormalVatFlag for a person: "Κανονικό" for exactly "Y",
// else "Απαλλαγή".
QString VatRegimeText(const QString &normalVatFlag);

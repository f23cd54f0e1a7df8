/*
 * Asks the tax registry about one VAT number over SOAP and turns the reply into tidied plain
 * texts. A look-up builds the envelope, posts it and, once the exchange completes, stores the
 * reply text, from which each field is cut by searching for its literal opening tag. The tag
 * readers share that stored text, so it must be set before they run. Character references are
 * decoded as a value is cut out; blanks are tidied later, when LookupAFM copies the answer into
 * its result. A failed exchange ends early with a message and no parsing.
 */
#include "TaxRegistry.h"

#include <core/net/HttpsClient.h>
#include <core/text/greektext.h>
#include <core/usersettings.h>

#include <QCoreApplication>

namespace {

// Looks texts up under the context "TWS_AADE", also for the free functions here, so their
// translations must be filed there. Without a translation Qt returns the Greek source text itself.
QString TrRegistry(const char *text)
{
    return QCoreApplication::translate("TWS_AADE", text);
}

// The named references of XML and every numeric one, decimal or hexadecimal; an
// unknown or broken reference stays as written.
QString DecodeCharacterReferences(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const qsizetype end = c == u'&' ? text.indexOf(u';', i + 1) : -1;
        // A reference counts only when its ";" is at most 12 characters after the "&";
        // "&#x10FFFF;" needs 9. A lone "&" in running text is therefore copied as it is, even if a
        // ";" follows much later.
        if (end < 0 || end - i > 12) {
            out.append(c);
            ++i;
            continue;
        }
        const QStringView name = QStringView(text).mid(i + 1, end - i - 1);
        QString decoded;
        if (name == u"amp")
            decoded = QStringLiteral("&");
        else if (name == u"lt")
            decoded = QStringLiteral("<");
        else if (name == u"gt")
            decoded = QStringLiteral(">");
        else if (name == u"quot")
            decoded = QStringLiteral("\"");
        else if (name == u"apos")
            decoded = QStringLiteral("'");
        else if (name.startsWith(u'#') && name.size() > 1) {
            bool ok = false;
            const uint code = name.at(1) == u'x' || name.at(1) == u'X' ? name.mid(2).toUInt(&ok, 16)
                                                                        : name.mid(1).toUInt(&ok, 10);
            // Zero, values above the Unicode range and the surrogate halves D800 to DFFF are no
            // characters, so they leave decoded empty and the reference is kept as written.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t point = code;
                decoded = QString::fromUcs4(&point, 1);
            }
        }
        if (decoded.isEmpty()) {
            // Only the "&" is copied and the scan goes on right behind it, so a good reference
            // inside the rejected stretch is still found: "&x&amp;" gives "&x&".
            out.append(c);
            ++i;
            continue;
        }
        out.append(decoded);
        // Continuing behind the ";" keeps the decoded character out of the scan, so nothing is
        // decoded twice: "&amp;lt;" becomes "&lt;", not "<".
        i = end + 1;
    }
    return out;
}

// The text after position up to the next "<" or the end.
QString TextUpToTag(const QString &text, qsizetype from)
{
    const qsizetype end = text.indexOf(u'<', from);
    return text.mid(from, end < 0 ? -1 : end - from);
}

bool IsBlankOrControl(QChar c)
{
    // Covers tab and line breaks as well as the space, but not the no-break space U+00A0, which
    // stays in the value.
    return c.unicode() <= 0x20;
}

} // namespace

QString TaxRegistryUrl()
{
    return ConfiguredValue("HESTOVA_TAX_REGISTRY_URL", QStringLiteral("TaxRegistryUrl"),
                           QStringLiteral("https://www1.gsis.gr"));
}

QString TWS_AADE::RequestEnvelope(const TRequestInfo &request)
{
    // The values stand only as element text, never inside an attribute, so escaping the markup
    // characters is enough to keep the envelope well formed.
    const auto value = [](const QString &text) { return text.toHtmlEscaped(); };
    return QStringLiteral("<env:Envelope")
        + QStringLiteral(" xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"")
        + QStringLiteral(" xmlns:ns1=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\"")
        + QStringLiteral(" xmlns:ns2=\"http://rgwspublic2/RgWsPublic2Service\"")
        + QStringLiteral(" xmlns:ns3=\"http://rgwspublic2/RgWsPublic2\"") + QStringLiteral(">")
        + QStringLiteral("<env:Header>   <ns1:Security>      <ns1:UsernameToken>         <ns1:Username>")
        + value(request.UserName) + QStringLiteral("</ns1:Username>") + QStringLiteral("         <ns1:Password>")
        + value(request.Password) + QStringLiteral("</ns1:Password>") + QStringLiteral("      </ns1:UsernameToken>")
        + QStringLiteral("   </ns1:Security>") + QStringLiteral(" </env:Header>") + QStringLiteral(" <env:Body>")
        + QStringLiteral("    <ns2:rgWsPublic2AfmMethod>") + QStringLiteral("       <ns2:INPUT_REC>")
        + QStringLiteral("          <ns3:afm_called_by>") + value(request.AfmCalledBy)
        + QStringLiteral("</ns3:afm_called_by>") + QStringLiteral("          <ns3:afm_called_for>")
        + value(request.AfmCalledFor) + QStringLiteral("</ns3:afm_called_for>")
        + QStringLiteral("          <ns3:as_on_date>2100-02-20</ns3:as_on_date>")
        + QStringLiteral("       </ns2:INPUT_REC>") + QStringLiteral("    </ns2:rgWsPublic2AfmMethod>")
        + QStringLiteral(" </env:Body>") + QStringLiteral("</env:Envelope>");
}

bool TWS_AADE::CallAfmMethod(const TRequestInfo &request)
{
    LastError.clear();
    const QString base = BaseUrl.trimmed();
    if (base.isEmpty()) {
        LastError = TrRegistry("Δεν έχει οριστεί η διεύθυνση της υπηρεσίας μητρώου "
                       "(ρύθμιση TaxRegistryUrl ή HESTOVA_TAX_REGISTRY_URL)");
        return false;
    }
    QString url = base;
    while (url.endsWith(u'/'))
        url.chop(1);
    url += QLatin1String(TaxRegistryPath);
    THttpsClient http;
    http.SetContentType(QStringLiteral("application/soap+xml"));
    http.SetTimeouts({10000, 30000});
    const THttpResult result = http.Post(url, GreekLettersToUtf8(RequestEnvelope(request)));
    // Leaving before ParseResponse keeps ResponseText, Activities and Answer from the previous
    // call, so the return value must be checked before they are read.
    if (!result.Completed) {
        LastError = result.Error;
        return false;
    }
    ParseResponse(Utf8ToGreekLetters(result.Body));
    return true;
}

QString TWS_AADE::GetTagValue(const QString &name) const
{
    // The closing ">" is part of the search, so "doy" does not stop at "<doy_descr>" nor
    // "postal_address" at "<postal_address_no>". An absent element and an empty one both give an
    // empty string.
    const QString open = u'<' + name + u'>';
    const qsizetype at = ResponseText.indexOf(open);
    if (at < 0)
        return QString();
    return DecodeCharacterReferences(TextUpToTag(ResponseText, at + open.size()));
}

void TWS_AADE::ParseResponse(const QString &text)
{
    // Must come first, since GetTagValue and ParseActivities read ResponseText. Each field below
    // is assigned even when its element is absent, so nothing of an earlier reply survives.
    // MainActivity is not set here; LookupAFM derives it in its own result.
    ResponseText = text;
    Answer.ErrorCode = GetTagValue(QStringLiteral("error_code"));
    Answer.ErrorDescr = GetTagValue(QStringLiteral("error_descr"));
    Answer.DoyCode = GetTagValue(QStringLiteral("doy"));
    Answer.DoyDescr = GetTagValue(QStringLiteral("doy_descr"));
    Answer.Name = GetTagValue(QStringLiteral("onomasia"));
    Answer.CommerTitle = GetTagValue(QStringLiteral("commer_title"));
    Answer.PostalAddress = GetTagValue(QStringLiteral("postal_address"));
    Answer.PostalAddressNo = GetTagValue(QStringLiteral("postal_address_no"));
    Answer.PostalZipCode = GetTagValue(QStringLiteral("postal_zip_code"));
    Answer.PostalArea = GetTagValue(QStringLiteral("postal_area_description"));
    Answer.NormalVatFlag = GetTagValue(QStringLiteral("normal_vat_system_flag"));
    Answer.DeactivationDescr = GetTagValue(QStringLiteral("deactivation_flag_descr"));
    ParseActivities();
}

void TWS_AADE::ParseActivities()
{
    static const QString open = QStringLiteral("<firm_act_descr>");
    Activities.clear();
    qsizetype at = ResponseText.indexOf(open);
    while (at >= 0) {
        const qsizetype from = at + open.size();
        const QString value = TextUpToTag(ResponseText, from);
        Activities.append(DecodeCharacterReferences(value));
        // The step uses the length of the raw text, not of the decoded one: "A &amp; B" takes 9
        // characters in the reply but 5 once decoded. An empty element still moves the search past
        // its tag, so the loop ends.
        at = ResponseText.indexOf(open, from + value.size());
    }
}

QString CollapseRegistryBlanks(const QString &value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && IsBlankOrControl(value.at(begin)))
        ++begin;
    while (end > begin && IsBlankOrControl(value.at(end - 1)))
        --end;
    // The pass does not look again at what it has replaced, so three blanks become two. Only pairs
    // of spaces are joined; a tab or line break inside the value stays. A value of blanks alone
    // ends up empty.
    return value.mid(begin, end - begin).replace(QStringLiteral("  "), QStringLiteral(" "));
}

TAfmLookupResult LookupAFM(const TRequestInfo &request, const QString &baseUrl)
{
    TAfmLookupResult result;
    TWS_AADE service;
    service.BaseUrl = baseUrl;
    if (!service.CallAfmMethod(request)) {
        result.Failure = service.LastError;
        return result;
    }
    result.Called = true;
    const TResponseInfo &answer = service.Answer;
    TResponseInfo &response = result.Response;
    // The first pair is spelled out because the list takes its element type from it; the other
    // braces are converted to that type. A new field of TResponseInfo needs a line both here and
    // in ParseResponse, otherwise it stays empty in the result.
    for (auto [to, from] : {std::pair{&response.ErrorCode, &answer.ErrorCode},
                            {&response.ErrorDescr, &answer.ErrorDescr},
                            {&response.Name, &answer.Name},
                            {&response.DoyCode, &answer.DoyCode},
                            {&response.DoyDescr, &answer.DoyDescr},
                            {&response.CommerTitle, &answer.CommerTitle},
                            {&response.DeactivationDescr, &answer.DeactivationDescr},
                            {&response.NormalVatFlag, &answer.NormalVatFlag},
                            {&response.PostalAddress, &answer.PostalAddress},
                            {&response.PostalAddressNo, &answer.PostalAddressNo},
                            {&response.PostalArea, &answer.PostalArea},
                            {&response.PostalZipCode, &answer.PostalZipCode}})
        *to = CollapseRegistryBlanks(*from);
    // The list keeps the activities as they were read; just MainActivity is collapsed, so it can
    // differ in blanks from the first entry.
    result.Activities = service.Activities;
    if (!result.Activities.isEmpty())
        response.MainActivity = CollapseRegistryBlanks(result.Activities.first());
    return result;
}

QString VatRegimeText(const QString &normalVatFlag)
{
    // An empty flag is not "Y" either, so the text says something about the taxpayer only after a
    // look-up whose reply held the element.
    return normalVatFlag == u"Y" ? TrRegistry("Κανονικό") : TrRegistry("Απαλλαγή");
}

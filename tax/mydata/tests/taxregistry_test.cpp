/*
 * Tests the taxpayer registry lookup and the CPV description lookup at two levels. The plain tests
 * hand text straight to the envelope builder, the response parser and the JSON scan and compare
 * exact results. The fixture tests run LookupAFM and FetchCpvDescription against a local HTTPS
 * stub: each sets the stub's answer, makes the call, checks the outcome and, in most cases,
 * inspects the requests the stub recorded. A new answer set on the stub serves the calls that
 * follow it, so the order of steps within a test matters.
 */
#include <testsupport/net/httpsstub.h>

#include <tax/mydata/CpvService.h>
#include <tax/mydata/TaxRegistry.h>

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The inner text goes in unescaped, so a caller writes its own tags and entities and can also pass
// malformed references.
std::string RegistryAnswer(const std::string &inner)
{
    return "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
           "<srvc:rgWsPublic2AfmMethodResponse><srvc:result><rg_ws_public2_result_rtType>"
        + inner + "</rg_ws_public2_result_rtType></srvc:result></srvc:rgWsPublic2AfmMethodResponse>"
                  "</env:Body></env:Envelope>";
}

// The password holds < and & on purpose: a request that left them unescaped would fail the
// envelope checks.
TRequestInfo Request(const QString &afm = QStringLiteral("094014201"))
{
    return {QStringLiteral("USR1"), QStringLiteral("p<a&ss"), QStringLiteral("123456789"), afm};
}

} // namespace

// The registry's service and the cloud service, both on one stub that trusts the fixture's CA.
class TaxRegistryCall : public ::testing::Test
{
protected:
    // The certificates are made once and shared by the suite's tests through the static pointer,
    // while each test gets a stub of its own.
    static void SetUpTestSuite() { certificates = std::make_unique<TTestCertificates>(QStringLiteral("Registry CA")); }
    static void TearDownTestSuite() { certificates.reset(); }
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to use a
        // stub that was not created.
        ASSERT_TRUE(certificates->IsValid());
        qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(certificates->CaFile()));
        stub = std::make_unique<THttpsStub>(*certificates);
    }
    void TearDown() override { qunsetenv("HESTOVA_HTTPS_CA_FILE"); }
    // Cuts the last character, the slash, off the stub's address, because the path LookupAFM adds
    // brings its own leading slash.
    QString host() const { return stub->Url().chopped(1); }

    static std::unique_ptr<TTestCertificates> certificates;
    std::unique_ptr<THttpsStub> stub;
};

std::unique_ptr<TTestCertificates> TaxRegistryCall::certificates;

TEST(TaxRegistryEnvelope, FixedDateAndEscapedValues)
{
    // The number contains the closing tag of its own element; unescaped, it would end that element
    // early and inject <x> into the request.
    const QString text = TWS_AADE::RequestEnvelope(Request(QStringLiteral("12&</ns3:afm_called_for><x>")));
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns1=\"http://docs.oasis-open.org/wss/"
        "2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" xmlns:ns2=\"http://rgwspublic2/RgWsPublic2Service\" "
        "xmlns:ns3=\"http://rgwspublic2/RgWsPublic2\"><env:Header>   <ns1:Security>      <ns1:UsernameToken>         "
        "<ns1:Username>USR1</ns1:Username>         <ns1:Password>p&lt;a&amp;ss</ns1:Password>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<ns3:as_on_date>2100-02-20</ns3:as_on_date>")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<ns3:afm_called_for>12&amp;&lt;/ns3:afm_called_for&gt;&lt;x&gt;</ns3:afm_called_for>")));
    // One match means the only real closing tag is the envelope's own, and the one in the value
    // stayed text.
    EXPECT_EQ(text.count(QStringLiteral("</ns3:afm_called_for>")), 1);
    EXPECT_TRUE(text.endsWith(QStringLiteral("       </ns2:INPUT_REC>    </ns2:rgWsPublic2AfmMethod> </env:Body></env:Envelope>")));
}

TEST(TaxRegistryParse, TagValuesReferencesAndPrefixes)
{
    TWS_AADE service;
    // The name mixes a named entity, a decimal and a hexadecimal reference (913 is Α, 0x392 is Β),
    // an unknown entity and a lone ampersand. The last two must come through unchanged.
    service.ParseResponse(QString::fromStdString(RegistryAnswer(
        "<error_code></error_code><onomasia>Α &amp; Β &#913;&#x392; &bogus; &</onomasia><doy>1104</doy>"
        "<ns:commer_title>ΤΙΤΛΟΣ</ns:commer_title><postal_address attr=\"1\">ΟΔΟΣ</postal_address>"
        "<firm_act_descr>ΛΙΑΝΙΚΟ</firm_act_descr><firm_act_descr>ΧΟΝΔΡΙΚΟ &lt;Α&gt;</firm_act_descr>")));
    EXPECT_EQ(service.Answer.Name, QStringLiteral("Α & Β ΑΒ &bogus; &"));
    EXPECT_EQ(service.Answer.DoyCode, QStringLiteral("1104"));
    // A tag with a prefix or with attributes does not match the plain name, so both fields stay
    // empty although the answer holds text for them.
    EXPECT_EQ(service.Answer.CommerTitle, QString());
    EXPECT_EQ(service.Answer.PostalAddress, QString());
    EXPECT_EQ(service.Answer.ErrorCode, QString());
    // Repeated activity tags are collected in document order, and their entities are decoded too,
    // so &lt;Α&gt; ends up as <Α>.
    EXPECT_EQ(service.Activities, (QStringList{QStringLiteral("ΛΙΑΝΙΚΟ"), QStringLiteral("ΧΟΝΔΡΙΚΟ <Α>")}));
}

TEST(TaxRegistryParse, APrefixedNameReadsEmpty)
{
    TWS_AADE service;
    service.ParseResponse(QString::fromStdString(RegistryAnswer("<ns3:onomasia>ΑΛΦΑ</ns3:onomasia><doy>1104</doy>")));
    EXPECT_EQ(service.Answer.Name, QString());
    EXPECT_EQ(service.Answer.DoyCode, QStringLiteral("1104"));
    EXPECT_TRUE(service.Activities.isEmpty());
}

TEST(TaxRegistryParse, VatRegimeAndBlanks)
{
    EXPECT_EQ(VatRegimeText(QStringLiteral("Y")), QStringLiteral("Κανονικό"));
    // The comparison is case-sensitive: a small y gives the same text as an empty flag.
    EXPECT_EQ(VatRegimeText(QStringLiteral("y")), QStringLiteral("Απαλλαγή"));
    EXPECT_EQ(VatRegimeText(QString()), QStringLiteral("Απαλλαγή"));
    // The ends are trimmed and each pair of blanks becomes one in a single pass: four blanks leave
    // two, two leave one. Collapsing repeatedly until no pair is left would break this
    // expectation.
    EXPECT_EQ(CollapseRegistryBlanks(QStringLiteral(" \tΑ    Β  Γ\r\n")), QStringLiteral("Α  Β Γ"));
}

TEST_F(TaxRegistryCall, AnswerIsReadTrimmedAndCollapsed)
{
    // The self-closed error_code must read as empty, since a non-empty code marks a refusal.
    stub->Answer(200, RegistryAnswer("<error_code/><onomasia>  ΑΛΦΑ    ΒΗΤΑ &amp; ΣΙΑ  </onomasia>"
                                     "<doy>1104</doy><doy_descr>Δ΄ ΑΘΗΝΩΝ</doy_descr><normal_vat_system_flag>Y"
                                     "</normal_vat_system_flag><postal_zip_code>10431</postal_zip_code>"
                                     "<firm_act_descr> ΠΩΛΗΣΗ  ΤΡΟΦΙΜΩΝ </firm_act_descr>"));
    const TAfmLookupResult result = LookupAFM(Request(QStringLiteral("094014201")), host());
    ASSERT_TRUE(result.Called) << result.Failure.toStdString();
    EXPECT_EQ(result.Response.Name, QStringLiteral("ΑΛΦΑ  ΒΗΤΑ & ΣΙΑ"));
    EXPECT_EQ(result.Response.DoyDescr, QStringLiteral("Δ΄ ΑΘΗΝΩΝ"));
    EXPECT_EQ(result.Response.NormalVatFlag, QStringLiteral("Y"));
    EXPECT_EQ(result.Response.PostalZipCode, QStringLiteral("10431"));
    EXPECT_EQ(result.Response.MainActivity, QStringLiteral("ΠΩΛΗΣΗ ΤΡΟΦΙΜΩΝ"));
    EXPECT_TRUE(result.Response.ErrorCode.isEmpty());
    const auto requests = stub->Requests();
    // Fatal on purpose, because the checks below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/wsaade/RgWsPublic2/RgWsPublic2");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/soap+xml");
    EXPECT_NE(requests[0].body.find("<ns1:Password>p&lt;a&amp;ss</ns1:Password>"), std::string::npos);
    EXPECT_NE(requests[0].body.find("<ns3:afm_called_for>094014201</ns3:afm_called_for>"), std::string::npos);
}

TEST_F(TaxRegistryCall, RefusalIsAnAnswerFailureIsNot)
{
    stub->Answer(200, RegistryAnswer("<error_code>RG_WS_PUBLIC_WRONG_AFM</error_code>"
                                     "<error_descr>Ο Α.Φ.Μ. δεν είναι έγκυρος</error_descr>"));
    TAfmLookupResult refused = LookupAFM(Request(), host());
    // Called tells that the registry answered, not that it accepted the number; a refusal is found
    // in ErrorCode.
    EXPECT_TRUE(refused.Called);
    EXPECT_EQ(refused.Response.ErrorCode, QStringLiteral("RG_WS_PUBLIC_WRONG_AFM"));
    EXPECT_EQ(refused.Response.ErrorDescr, QStringLiteral("Ο Α.Φ.Μ. δεν είναι έγκυρος"));

    stub->Answer(500, "<env:Fault>boom</env:Fault>");
    const TAfmLookupResult failed = LookupAFM(Request(), host());
    EXPECT_FALSE(failed.Called);
    EXPECT_TRUE(failed.Failure.contains(QStringLiteral("500"))) << failed.Failure.toStdString();
    EXPECT_TRUE(failed.Response.Name.isEmpty());

    const TAfmLookupResult unset = LookupAFM(Request(), QString());
    EXPECT_FALSE(unset.Called);
    EXPECT_TRUE(unset.Failure.contains(QStringLiteral("TaxRegistryUrl")));
    // Still two requests: the lookup with an empty host fails before anything reaches the stub.
    EXPECT_EQ(stub->Requests().size(), 2u);
}

TEST_F(TaxRegistryCall, UnreachableRegistryFails)
{
    // The address must be read first, since host() dereferences the stub that the next line
    // destroys.
    const QString closed = host();
    stub.reset();
    const TAfmLookupResult failed = LookupAFM(Request(), closed);
    EXPECT_FALSE(failed.Called);
    EXPECT_FALSE(failed.Failure.isEmpty());
}

TEST_F(TaxRegistryCall, CpvDescriptionFromTheCloud)
{
    stub->Answer(200, "{\"cpv_code\": \"15511000-3\", \"cpv_desc\": \"Γάλα\"}");
    const TCpvServiceAccess access{stub->Url(QStringLiteral("rest/100/")), QStringLiteral("CU"), QStringLiteral("k:ey")};
    // Starts non-empty to prove that a successful call clears the text left by an earlier failure.
    QString failure = QStringLiteral("stale");
    EXPECT_EQ(FetchCpvDescription(QStringLiteral("15511000-3"), access, &failure), QStringLiteral("Γάλα"));
    EXPECT_TRUE(failure.isEmpty());
    EXPECT_EQ(FetchCpvDescription(QStringLiteral("1/../x?y=1#z"), access), QStringLiteral("Γάλα"));
    const auto requests = stub->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/rest/101/cpvcode/15511000-3");
    // The colon inside the key stays as it is: Basic credentials split at the first colon, giving
    // CU and k:ey.
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic " + QByteArray("CU:k:ey").toBase64().toStdString());
    // Slashes, the question mark, the equals sign and the hash are percent-encoded, so the whole
    // code stays one path segment and cannot climb out of it or start a query.
    EXPECT_EQ(requests[1].target, "/rest/101/cpvcode/1%2F..%2Fx%3Fy%3D1%23z");

    // The body carries a readable description to prove that the status decides and the text of an
    // error reply is not returned.
    stub->Answer(401, "{\"cpv_desc\": \"not to be read\"}");
    EXPECT_EQ(FetchCpvDescription(QStringLiteral("15511000-3"), access, &failure), QString());
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(FetchCpvDescription(QStringLiteral("1"), TCpvServiceAccess{}, &failure), QString());
    EXPECT_TRUE(failure.contains(QStringLiteral("CLOUD_URL")));
}

TEST(CpvJson, ValueScan)
{
    // The scan is looser than a JSON parser: a bare number is returned as text, escaped quotes
    // vanish together with their backslashes, a missing key gives an empty string, and an
    // unterminated value runs to the end of the input.
    struct Case
    {
        const char *json, *value;
    } cases[] = {
        {"{\"cpv_desc\":\"Γάλα\"}", "Γάλα"},
        {"{\"cpv_desc\": \"Γάλα αγελάδας\", \"x\": 1}", "Γάλα αγελάδας"},
        {"{\"cpv_desc\": 15511000}", "15511000"},
        {"{\"cpv_desc\":\"Το \\\"καλό\\\" γάλα\"}", "Το καλό γάλα"},
        {"{\"other\":\"x\"}", ""},
        {"{\"cpv_desc\":\"ατελές", "ατελές"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractJsonValue(QString::fromUtf8(c.json), QStringLiteral("cpv_desc")), QString::fromUtf8(c.value))
            << c.json;
}

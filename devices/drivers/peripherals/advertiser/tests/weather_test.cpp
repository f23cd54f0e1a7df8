/*
 * Tests the weather module in three stages: the parser with fixed XML, the whole request against a
 * local HTTPS server, and the default settings. The fixture points the address, the key and the
 * trusted certificate at the local server through environment variables, which the code reads when
 * a request is made. One more test goes through the station hook that RegisterAdvertiser sets, to
 * check how each kind of failure reaches the caller.
 */
#include "devices/drivers/peripherals/advertiser/AdvertiserRegistration.h"
#include "devices/drivers/peripherals/advertiser/WeatherModule.h"

#include <testsupport/net/httpsstub.h>

#include <testsupport/scopedhook.h>

#include <devices/station/StationHooks.h>

#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The values are chosen for edge cases: -0.5 tests the rounding of a half, and the small first
// letter of the description tests the capital.
const char *const AthensAnswer =
    R"(<?xml version="1.0" encoding="UTF-8"?><current><city id="264371" name="Αθήνα"><country>GR</country></city>)"
    R"(<temperature value="-0.5" min="-1" max="2" unit="celsius"/><humidity value="81" unit="%"/>)"
    R"(<weather number="803" value="σποραδικές νεφώσεις" icon="04n"/></current>)";

TEST(WeatherXml, AnswerFillsTheRecord)
{
    TWeatherRec weather;
    TOpenWeatherDModule::ParseWeatherXml(AthensAnswer, weather);
    EXPECT_EQ(weather.Temperature, QStringLiteral("-1")); // half away from zero
    EXPECT_EQ(weather.City, QStringLiteral("Αθήνα"));
    EXPECT_EQ(weather.Humidity, QStringLiteral("81"));
    EXPECT_EQ(weather.Description, QStringLiteral("Σποραδικές νεφώσεις"));
    EXPECT_EQ(weather.Icon, QStringLiteral("04n"));
}

TEST(WeatherXml, MissingElementsStayEmptyAndGarbageThrows)
{
    TWeatherRec weather;
    // There is no city, and the temperature is not a number. Both must end up empty without an
    // exception, while the humidity is still read.
    TOpenWeatherDModule::ParseWeatherXml("<current><humidity value=\"40\"/><temperature value=\"x\"/></current>",
                                         weather);
    EXPECT_TRUE(weather.City.isEmpty());
    EXPECT_TRUE(weather.Temperature.isEmpty());
    EXPECT_EQ(weather.Humidity, QStringLiteral("40"));
    TWeatherRec untouched;
    // An empty answer counts as no answer and must not throw.
    TOpenWeatherDModule::ParseWeatherXml(QByteArray(), untouched);
    EXPECT_TRUE(untouched.Humidity.isEmpty());
    try {
        // The text breaks off inside a tag, so libxml returns no document.
        TOpenWeatherDModule::ParseWeatherXml("<current><city", weather);
        FAIL() << "no error for a broken answer";
    } catch (const EWeatherXmlError &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("XML Load error:")));
    }
}

TEST(WeatherXml, TemperatureColours)
{
    // The cases sit on the edges of the bands: 15 still belongs to the lower band and 16 to the
    // next, and 41 is the first value above the table.
    const std::pair<const char *, QColor> cases[] = {
        {"0", QColor(54, 38, 147)},    {"-3", QColor(54, 38, 147)},   {"", QColor(54, 38, 147)},
        {"1", QColor(31, 63, 171)},    {"10", QColor(30, 125, 172)},  {"15", QColor(29, 173, 173)},
        {"16", QColor(23, 147, 30)},   {"21", QColor(113, 188, 29)},  {"30", QColor(232, 172, 32)},
        {"35", QColor(235, 100, 35)},  {"40", QColor(248, 67, 22)},   {"41", QColor(174, 0, 0)},
    };
    for (const auto &[text, colour] : cases)
        EXPECT_EQ(TemperatureColour(QString::fromLatin1(text)), colour) << text;
}

// The certificates are made once for all tests of the fixture, while each test gets a new server
// and so an empty list of requests.
class WeatherService : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { certificates = std::make_unique<TTestCertificates>(QStringLiteral("Weather CA")); }
    static void TearDownTestSuite() { certificates.reset(); }

    void SetUp() override
    {
        // If this fails, the test body does not run, but TearDown still does.
        ASSERT_TRUE(certificates->IsValid());
        stub = std::make_unique<THttpsStub>(*certificates);
        // The client checks certificates, so it has to be told about the authority that signed the
        // server's.
        qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(certificates->CaFile()));
        qputenv("HESTOVA_WEATHER_ADDRESS", stub->Url().toUtf8());
        qputenv("HESTOVA_WEATHER_KEY", "0123456789abcdef0123456789abcdef");
    }
    void TearDown() override
    {
        // Environment variables outlive the test, and the test of the defaults needs them unset.
        qunsetenv("HESTOVA_HTTPS_CA_FILE");
        qunsetenv("HESTOVA_WEATHER_ADDRESS");
        qunsetenv("HESTOVA_WEATHER_KEY");
        stub.reset();
    }

    static std::unique_ptr<TTestCertificates> certificates;
    std::unique_ptr<THttpsStub> stub;
};

// A static member that is not inline needs this definition outside the class.
std::unique_ptr<TTestCertificates> WeatherService::certificates;

TEST_F(WeatherService, RequestCarriesTheEncodedCityAndTheKey)
{
    stub->Answer(200, AthensAnswer);
    TWeatherRec weather;
    // The city contains "&q=x", which would become a second q parameter if it were not escaped.
    TOpenWeatherDModule().GetWeather(QStringLiteral("Άγιος Νικόλαος&q=x"), weather);
    EXPECT_EQ(weather.Temperature, QStringLiteral("-1"));
    const std::vector<THttpsStub::Request> requests = stub->Requests();
    ASSERT_EQ(requests.size(), 1u);
    const QString target = QString::fromStdString(requests[0].target);
    // The first letter of the city is the bytes CE 86 in UTF-8.
    EXPECT_TRUE(target.startsWith(QStringLiteral("/data/2.5/weather?q=%CE%86")));
    const QUrlQuery query(target.section(u'?', 1));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("Άγιος Νικόλαος&q=x"));
    // Exactly one q shows that the "&" inside the city did not split the query.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("q")).size(), 1);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("appid")), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(target.endsWith(QStringLiteral("&mode=xml&units=metric&lang=el")));
}

TEST_F(WeatherService, StationTestReportsTemperatureOrTheXmlError)
{
    // RegisterAdvertiser replaces a hook of the whole process, so the hooks are wrapped first.
    const TScopedHook hooks(StationHooks());
    RegisterAdvertiser();
    ASSERT_TRUE(StationHooks().CurrentTemperature);
    QString temperature;
    QString error;
    stub->Answer(200, AthensAnswer);
    EXPECT_TRUE(StationHooks().CurrentTemperature(QStringLiteral("Αθήνα"), temperature, error));
    EXPECT_EQ(temperature, QStringLiteral("-1"));

    stub->Answer(200, "not xml at all <");
    // An answer that is not XML is the case where the hook returns false and fills the error text.
    EXPECT_FALSE(StationHooks().CurrentTemperature(QStringLiteral("Αθήνα"), temperature, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("XML Load error:")));

    // A failed request leaves the answer empty.
    stub->Answer(500, AthensAnswer);
    // The old text makes sure that the look-up really overwrites the temperature. The result is
    // still true, because a failed request throws nothing.
    temperature = QStringLiteral("old");
    EXPECT_TRUE(StationHooks().CurrentTemperature(QStringLiteral("Αθήνα"), temperature, error));
    EXPECT_TRUE(temperature.isEmpty());
}

TEST_F(WeatherService, UnknownCertificateGivesNoWeather)
{
    // Without this file the server's certificate comes from an unknown authority. A good answer is
    // waiting, so an empty temperature shows that the connection was refused.
    qunsetenv("HESTOVA_HTTPS_CA_FILE");
    stub->Answer(200, AthensAnswer);
    TWeatherRec weather;
    TOpenWeatherDModule().GetWeather(QStringLiteral("Αθήνα"), weather);
    EXPECT_TRUE(weather.Temperature.isEmpty());
}

// Stands outside the fixture, which would set the very variables that must be missing here.
TEST(WeatherSettings, DefaultKeyAndAddress)
{
    qunsetenv("HESTOVA_WEATHER_KEY");
    qunsetenv("HESTOVA_WEATHER_ADDRESS");
    EXPECT_EQ(TOpenWeatherDModule::ServiceKey(), QStringLiteral("4b6e2a9f07d1c853e6a4f29b0c7d5e18"));
    // The capital Pi is the bytes CE A0 in UTF-8, so the check covers the default address and the
    // escaping together.
    EXPECT_TRUE(TOpenWeatherDModule::RequestUrl(QStringLiteral("Πάτρα")).startsWith(
        QStringLiteral("https://api.openweathermap.org/data/2.5/weather?q=%CE%A0")));
}

} // namespace

/*
 * Asks the weather service for a city and turns its XML answer into a TWeatherRec. GetWeather
 * builds the address with RequestUrl, fetches it and hands the body to ParseWeatherXml, which can
 * also be called alone with a ready answer. The two kinds of failure differ: a request that does
 * not complete leaves the record as it was, while an answer that cannot be parsed throws
 * EWeatherXmlError. TemperatureColour works apart from this, on the rounded temperature text.
 */
#include "WeatherModule.h"

#include <core/net/HttpsClient.h>
#include <core/text/greekletters.h>
#include <core/usersettings.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <memory>

namespace WeatherService {

constexpr int ConnectMs = 5000;
constexpr int ReadMs = 15000;

// Searches the direct children of the root, not deeper levels, and the first element of that name
// decides. A missing element and a missing attribute both give an empty text.
QString Attribute(xmlNodePtr root, const char *element, const char *attribute)
{
    for (xmlNodePtr node = root->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(element)) != 0)
            continue;
        // xmlGetProp returns a copy that the caller owns, so it is converted first and then
        // released with xmlFree.
        xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(attribute));
        if (!value)
            return QString();
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
        xmlFree(value);
        return text;
    }
    return QString();
}

// Lets a unique_ptr own the libxml document, so it is also freed when parsing ends in an
// exception.
struct TDocFree
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

} // namespace WeatherService

EWeatherXmlError::EWeatherXmlError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString TOpenWeatherDModule::ServiceAddress()
{
    return ConfiguredValue("HESTOVA_WEATHER_ADDRESS", QStringLiteral("WeatherAddress"),
                           QStringLiteral("https://api.openweathermap.org"));
}

QString TOpenWeatherDModule::ServiceKey()
{
    return ConfiguredValue("HESTOVA_WEATHER_KEY", QStringLiteral("WeatherKey"),
                           QStringLiteral("4b6e2a9f07d1c853e6a4f29b0c7d5e18"));
}

QString TOpenWeatherDModule::RequestUrl(const QString &city)
{
    QString address = ServiceAddress();
    // The path added below starts with a slash, so trailing ones are removed from the configured
    // address to avoid a double slash.
    while (address.endsWith(u'/'))
        address.chop(1);
    // City and key are escaped, so a city such as "x&q=y" stays a single q value and cannot add
    // parameters.
    return address + QStringLiteral("/data/2.5/weather?q=") + THttpsClient::EscapeQueryValue(city)
           + QStringLiteral("&appid=") + THttpsClient::EscapeQueryValue(ServiceKey())
           + QStringLiteral("&mode=xml&units=metric&lang=el");
}

void TOpenWeatherDModule::GetWeather(const QString &city, TWeatherRec &weather)
{
    THttpsClient client;
    const THttpResult result = client.Get(RequestUrl(city), THttpTimeouts{WeatherService::ConnectMs,
                                                                          WeatherService::ReadMs, 0});
    // A request that did not complete is passed on as an empty body, which the parser ignores.
    ParseWeatherXml(result.Completed ? result.Body : QByteArray(), weather);
}

void TOpenWeatherDModule::ParseWeatherXml(const QByteArray &answer, TWeatherRec &weather)
{
    // The record is not cleared here, so one that is used again keeps its earlier values.
    if (answer.isEmpty())
        return;
    // libxml keeps its last error between calls. Without the reset an old error could be reported
    // as the reason below.
    xmlResetLastError();
    // The options keep libxml from loading anything over the network and from printing its
    // messages. The reason for a failure is fetched with xmlGetLastError instead.
    const std::unique_ptr<xmlDoc, WeatherService::TDocFree> doc(
        xmlReadMemory(answer.constData(), int(answer.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) {
        const xmlError *error = xmlGetLastError();
        const QString reason = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                                       : QStringLiteral("Document is empty");
        throw EWeatherXmlError(QStringLiteral("XML Load error:") + reason);
    }
    using WeatherService::Attribute;
    QString temperature = Attribute(root, "temperature", "value");
    if (!temperature.isEmpty()) {
        bool ok = false;
        const double degrees = temperature.toDouble(&ok);
        // lround rounds halves away from zero: "20.6" becomes "21" and "-0.5" becomes "-1". Text
        // that is not a number gives an empty temperature and no exception.
        temperature = ok ? QString::number(std::lround(degrees)) : QString();
    }
    weather.Temperature = temperature;
    weather.City = Attribute(root, "city", "name");
    QString description = Attribute(root, "weather", "value");
    if (!description.isEmpty())
        description[0] = GreekLetters::AccentedCapital(description.at(0));
    weather.Description = description;
    weather.Humidity = Attribute(root, "humidity", "value");
    weather.Icon = Attribute(root, "weather", "icon");
}

QColor TemperatureColour(const QString &temperature)
{
    bool ok = false;
    const int degrees = temperature.trimmed().toInt(&ok);
    // toInt accepts whole numbers only, so a text like "20.6" counts as unreadable. Pass the
    // rounded text from the record.
    if (!ok || degrees <= 0)
        return QColor(54, 38, 147);
    struct TBand
    {
        int upTo;
        QColor colour;
    };
    // The limits must stay in rising order because the first band that fits wins. They are
    // inclusive: 20 takes the band of 20, while 21 goes on to the band of 25.
    static const TBand bands[] = {
        {5, QColor(31, 63, 171)},   {10, QColor(30, 125, 172)}, {15, QColor(29, 173, 173)},
        {20, QColor(23, 147, 30)},  {25, QColor(113, 188, 29)}, {30, QColor(232, 172, 32)},
        {35, QColor(235, 100, 35)}, {40, QColor(248, 67, 22)},
    };
    for (const TBand &band : bands) {
        if (degrees <= band.upTo)
            return band.colour;
    }
    return QColor(174, 0, 0);
}

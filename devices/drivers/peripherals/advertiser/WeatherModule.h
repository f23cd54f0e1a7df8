#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <stdexcept>

// The current weather of a city as the advertiser screen shows it.
struct TWeatherRec
{
    QString Temperature; // whole degrees
    QString City;
    QString Humidity;
    QString Description; // first letter a capital
    QString Icon;        // the service's icon text ("10d")
};

// An answer of the weather service that is not XML.
class EWeatherXmlError final : public std::runtime_error
{
public:
    explicit EWeatherXmlError(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// The weather web service: an HTTPS GET of /data/2.5/weather for a city (XML,
// metric, Greek) under the address of the setting "WeatherAddress" (environment
// HESTOVA_WEATHER_ADDRESS) with the key of the setting "WeatherKey" (environment
// HESTOVA_WEATHER_KEY), whose defaults are the service's address and the
// program's key. TLS 1.2 or newer, certificate and host checked, 5 seconds to
// connect.
class TOpenWeatherDModule final
{
public:
    static QString ServiceAddress();
    static QString ServiceKey();
    // The request's address for a city (the city percent-encoded).
    static QString RequestUrl(const QString &city);

    // The weather of a city; a failed request leaves the record empty, an
    // answer that is not XML throws EWeatherXmlError.
    void GetWeather(const QString &city, TWeatherRec &weather);
    // Fills the record from an answer; nothing for an empty one.
    static void ParseWeatherXml(const QByteArray &answer, TWeatherRec &weather);
};

// The colour of a temperature text by whole degrees (0 or below, or
// unreadable, the coldest).
QColor TemperatureColour(const QString &temperature);

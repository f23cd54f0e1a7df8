/*
 * Fills three program-wide entry points with lambdas, so nothing is built until one of them is
 * called. The window factory loads the settings before handing the form over, and the weather hook
 * turns an exception into a false result with a text.
 */
#include "AdvertiserRegistration.h"

#include "AdvertiserDataModule.h"
#include "AdvertiserForm.h"
#include "WeatherModule.h"

#include <devices/holders/DriverFactories.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/station/StationHooks.h>

void RegisterAdvertiser()
{
    PeripheralRegistry().Advertisers[1] = [](const QString &settings) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<TAdvertiserForm>();
        form->LoadParams(settings);
        return form;
    };
    registerTerminalDrivers({{1701, [] { return std::make_unique<TAdvertiserDataModule>(); }}});
    StationHooks().CurrentTemperature = [](const QString &city, QString &temperature, QString &error) {
        TWeatherRec weather;
        try {
            TOpenWeatherDModule().GetWeather(city, weather);
        } catch (const EWeatherXmlError &failure) {
            error = failure.Message();
            return false;
        }
        // A failed request also gets here: it throws nothing, leaves the record empty and so gives
        // true with an empty temperature.
        temperature = weather.Temperature;
        return true;
    };
}

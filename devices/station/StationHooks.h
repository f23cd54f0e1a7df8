#pragma once

#include <QString>

#include <functional>

// What the station set-up form asks of the peripheral drivers that are not
// part of the device framework: the card-terminal provider's pairing and the
// weather module. Empty until the peripheral drivers fill them; the form then
// says the function is not available.
struct TStationHooks
{
    // Sends a pairing request to a card terminal (provider code "019") and
    // answers its terminal id; false with the reason in error.
    std::function<bool(const QString &host, int port, int timeoutSeconds, QString &terminalId, QString &error)>
        PairCardTerminal;
    // The current temperature text of a city; false with the reason in error.
    std::function<bool(const QString &city, QString &temperature, QString &error)> CurrentTemperature;
};

// The program-wide hooks (a test may keep them with TScopedHook).
TStationHooks &StationHooks();

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The vendor library of the DIGI Web Prime display and drawer. There is none on
// this system: WebPrimeLibraryLoader() stays empty in the program (the drivers
// then report the library missing), and tests put a fake in its place.
class TWebPrimeLibrary
{
public:
    virtual ~TWebPrimeLibrary() = default;
    // Whether the display's entries (connect, disconnect, backlight, code page, send) were found.
    virtual bool HasDisplayEntries() const = 0;
    virtual int ConnectLcd() = 0;
    virtual int DisconnectLcd() = 0;
    virtual void SetBacklight(int on) = 0;
    virtual void SetCodePage(int codePage) = 0;
    // The six texts: amount of line 1, amount of line 2, text of line 1, label of
    // line 1, text of line 2, label of line 2. 1 is success.
    virtual int SendDataToLcd(const QStringList &texts) = 0;
    // The entry "_OpenCashBox@0" was found.
    virtual bool HasOpenCashBox() const = 0;
    // Calls it: 1 is success.
    virtual int OpenCashBox() = 0;
};
std::function<std::unique_ptr<TWebPrimeLibrary>()> &WebPrimeLibraryLoader();
// The text shown when the library cannot be loaded.
QString WebPrimeLibraryMissingText();

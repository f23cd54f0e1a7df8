#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What a tax-registry look-up is given: the registry's user name and plain
// password, the tax id that asks and the tax id to find.
struct TTaxRegistryRequest
{
    QString UserName;
    QString Password;
    QString CalledBy;
    QString TaxId;
};

// The registry's entry of a tax id; ErrorCode is empty on success.
struct TTaxRegistryEntry
{
    QString ErrorCode;
    QString ErrorText;
    QString Name;
    QString CommercialTitle;
    QString Street;
    QString StreetNo;
    QString PostCode;
    QString Area;
    QString TaxOfficeCode;
    QString TaxOfficeName;
    QStringList Activities;
};

// A place as the address-search dialog takes and gives it back.
struct TMapLocation
{
    QString Address;
    QString Area;
    QString PostCode;
    QString Latitude;
    QString Longitude;
    QByteArray Picture;
};

// The tax-registry look-up and the address-search dialog that the party cards
// (trading parties, loyalty cards, the till's customer card) call. Filled by the
// tax platform and the map layer; until then the callers say that the function
// is not available.
struct TPartyLookupHooks
{
    std::function<TTaxRegistryEntry(const TTaxRegistryRequest &request)> LookupTaxId;
    // True, with the place the user chose, when the dialog closes with OK.
    std::function<bool(QWidget *parent, TMapLocation &location)> PickMapLocation;
};
TPartyLookupHooks &PartyLookupHooks();

// "Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"
QString LookupNotAvailableText();

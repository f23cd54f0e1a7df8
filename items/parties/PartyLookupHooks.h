#pragma once

#include <QList>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TDataSet;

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
    // "Y" for the normal VAT regime.
    QString VatSystemFlag;
    // Active or deactivated, as the registry words it.
    QString DeactivationText;
    QStringList Activities;
    // The first activity, trimmed with its blank pairs collapsed.
    QString MainActivity;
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
    // A call that fails answers with a non-empty ErrorCode and the reason in ErrorText.
    std::function<TTaxRegistryEntry(const TTaxRegistryRequest &request)> LookupTaxId;
    // The registry's dialog over an entry for taxId; true when the user accepts it.
    std::function<bool(QWidget *parent, const QString &taxId, const TTaxRegistryEntry &entry)> ShowTaxRegistryEntry;
    // True, with the place the user chose, when the dialog closes with OK.
    std::function<bool(QWidget *parent, TMapLocation &location)> PickMapLocation;
};
TPartyLookupHooks &PartyLookupHooks();

// The registry's credentials from APPINFO (AFMINFO_USERNAME, the unscrambled
// AFMINFO_PASSWORD, AFMINFO_AFM) and the tax id to find.
TTaxRegistryRequest TaxRegistryRequestFromSettings(const QString &taxId);

// An account column the registry's answer fills, with the value cut to the column's width.
struct TAccountColumnValue
{
    const char *Column;
    QString Value;
};
// The address columns of an account that a registry answer fills, in the account
// window's and the till's customer card's order.
QList<TAccountColumnValue> TaxRegistryAddressColumns(const TTaxRegistryEntry &entry);

// The columns of a record that hold its place: address, area, post code,
// latitude, longitude and the stored map picture.
struct TMapLocationColumns
{
    const char *Address;
    const char *Area;
    const char *PostCode;
    const char *Latitude;
    const char *Longitude;
    const char *Picture;
};
// The place a record holds, as the address-search dialog takes it.
TMapLocation MapLocationOf(const TDataSet &record, const TMapLocationColumns &columns);
// Puts the place chosen in the address-search dialog into the record (in edit): when
// MAP_REPLACET is not "F" the address and area (Greek capitals when MAP_UPPERCASE is
// not "F") and the post code, each cut to its field; always the coordinates and the picture.
void ApplyMapLocation(TDataSet &record, const TMapLocationColumns &columns, const TMapLocation &location);

// "Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"
QString LookupNotAvailableText();

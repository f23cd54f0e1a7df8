/*
 * Links the party cards to look-ups that other layers supply, and moves data between those
 * look-ups and database records. One accessor gives out the shared hook table; a request is built
 * from stored settings, and the entry that comes back is spread over account columns. For the map,
 * MapLocationOf reads a place out of a record and ApplyMapLocation writes the chosen one back
 * through the same column names, so tables with different columns share this code.
 */
#include "PartyLookupHooks.h"

#include <core/data/AppInfo.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/numbers/EConvertError.h>
#include <core/security/SLib.h>
#include <core/text/greektext.h>

#include <QCoreApplication>

TPartyLookupHooks &PartyLookupHooks()
{
    // Built at the first call and shared from then on; the reference lets a layer fill its hook
    // for later callers.
    static TPartyLookupHooks hooks;
    return hooks;
}

QString LookupNotAvailableText()
{
    return QCoreApplication::translate("PartyLookupHooks", "Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση");
}

TTaxRegistryRequest TaxRegistryRequestFromSettings(const QString &taxId)
{
    TTaxRegistryRequest request;
    request.UserName = GetAppInfoValue(QStringLiteral("AFMINFO_USERNAME"), QString());
    try {
        request.Password = PasswordFromScrambledText(GetAppInfoValue(QStringLiteral("AFMINFO_PASSWORD"), QString()));
    } catch (const EConvertError &) {
        // A stored password that does not unscramble becomes an empty one, so the caller still
        // gets a request and no exception.
        request.Password.clear();
    }
    request.CalledBy = GetAppInfoValue(QStringLiteral("AFMINFO_AFM"), QString());
    request.TaxId = taxId;
    return request;
}

QList<TAccountColumnValue> TaxRegistryAddressColumns(const TTaxRegistryEntry &entry)
{
    return {{"ACC_NAME", entry.Name.left(39)},       {"ACC_DNAME", entry.CommercialTitle.left(39)},
            {"ACC_ADDR1", entry.Street.left(50)},    {"ACC_ADDR1NO", entry.StreetNo.left(5)},
            {"ACC_AREA", entry.Area.left(19)},       {"ACC_ZIP", entry.PostCode.left(7)},
            {"ACC_DOY", entry.TaxOfficeName.left(19)}};
}

TMapLocation MapLocationOf(const TDataSet &record, const TMapLocationColumns &columns)
{
    const auto text = [&](const char *name) { return record.FieldByName(QLatin1String(name)).AsString(); };
    TMapLocation location;
    location.Address = text(columns.Address);
    location.Area = text(columns.Area);
    location.PostCode = text(columns.PostCode);
    location.Latitude = text(columns.Latitude).trimmed();
    location.Longitude = text(columns.Longitude).trimmed();
    location.Picture = record.FieldByName(QLatin1String(columns.Picture)).AsBytes();
    return location;
}

void ApplyMapLocation(TDataSet &record, const TMapLocationColumns &columns, const TMapLocation &location)
{
    const auto put = [&](const char *name, const QString &value) {
        TField &field = record.FieldByName(QLatin1String(name));
        // A field that reports no size takes the whole text; with size 5, "123456" is stored as
        // "12345".
        field.SetAsString(field.Size() > 0 ? value.left(field.Size()) : value);
    };
    // A missing key counts as F, so the record keeps its own address until the setting is switched
    // on.
    if (GetAppInfoValue(QStringLiteral("MAP_REPLACET"), QStringLiteral("F")) != u"F") {
        const bool upper = GetAppInfoValue(QStringLiteral("MAP_UPPERCASE"), QStringLiteral("F")) != u"F";
        put(columns.Address, upper ? GreekUpperCase(location.Address) : location.Address);
        put(columns.Area, upper ? GreekUpperCase(location.Area) : location.Area);
        put(columns.PostCode, location.PostCode);
    }
    put(columns.Latitude, location.Latitude);
    put(columns.Longitude, location.Longitude);
    record.FieldByName(QLatin1String(columns.Picture)).SetValue(location.Picture);
}

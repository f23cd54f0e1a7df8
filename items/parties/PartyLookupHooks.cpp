#include "PartyLookupHooks.h"

#include <core/data/AppInfo.h>
#include <core/numbers/EConvertError.h>
#include <core/security/SLib.h>

#include <QCoreApplication>

TPartyLookupHooks &PartyLookupHooks()
{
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

#include "PartyLookupHooks.h"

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

#include "TRetailPayments.h"

const TPayModeRec *TRetailPayments::FindPayMode(qint32 code) const
{
    for (const TPayModeRec &mode : PayModes) {
        if ((code == -1 && mode.PayKind == RetailPayKind::Cash) || (code == -2 && mode.PayKind == RetailPayKind::Card) || (code >= 0 && mode.Code == code))
            return &mode;
    }
    return nullptr;
}

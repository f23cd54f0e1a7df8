#include "TRetailPayments.h"

const TPayModeRec *TRetailPayments::FindPayMode(qint32 code) const
{
    for (const TPayModeRec &mode : PayModes) {
        if ((code == -1 && mode.PayKind == 41) || (code == -2 && mode.PayKind == 42) || (code >= 0 && mode.Code == code))
            return &mode;
    }
    return nullptr;
}

/*
 * Finds a pay mode in the station's list and builds the card terminal's request for a payment
 * line.
 */
#include "TRetailPayments.h"

const TPayModeRec *TRetailPayments::FindPayMode(qint32 code) const
{
    for (const TPayModeRec &mode : m_payModes) {
        // First match in list order wins; codes below -2 match nothing.
        if ((code == -1 && mode.PayKind == RetailPayKind::Cash) || (code == -2 && mode.PayKind == RetailPayKind::Card) || (code >= 0 && mode.Code == code))
            return &mode;
    }
    return nullptr;
}

TCardTerminalRequest TRetailPayments::CardRequest(const TPayLineRec &payment) const
{
    return {payment.EftTerminal, m_eftText1, m_eftText2};
}

/*
 * Gives callers one shared hook table, created empty on first use.
 */
#include "LoyaltyHooks.h"

TLoyaltyHooks &LoyaltyHooks()
{
    static TLoyaltyHooks hooks;
    return hooks;
}

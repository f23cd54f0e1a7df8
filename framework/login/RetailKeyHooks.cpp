/*
 * Keeps the one shared hook set, built on first use.
 */
#include "RetailKeyHooks.h"

TRetailKeyHooks &RetailKeyHooks()
{
    static TRetailKeyHooks hooks;
    return hooks;
}

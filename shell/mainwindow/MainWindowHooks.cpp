/*
 * Holds the single ERP link, made with empty hooks on first use.
 */
#include "MainWindowHooks.h"

TMainWindowErpLink &MainWindowErpLink()
{
    static TMainWindowErpLink link;
    return link;
}

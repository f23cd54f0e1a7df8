/*
 * Holds one shared dialog function, created empty on the first call.
 */
#include "BranchStockDriver.h"

TBranchStockDialog &BranchStockDialog()
{
    static TBranchStockDialog dialog;
    return dialog;
}

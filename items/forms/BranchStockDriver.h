#pragma once

#include <functional>

class QWidget;

// Shows the stock of the price row priceRowId per branch and warehouse in the
// fiscal year fiscalYearId, modally over parent. The commercial documents fill it
// at start-up; until then the item window has no such dialog.
using TBranchStockDialog = std::function<void(QWidget *parent, int priceRowId, int fiscalYearId)>;

TBranchStockDialog &BranchStockDialog();

#pragma once

#include <QString>

// What the windows say while on-line posting of their totals is switched off
// (ONLINE_UPDATE for the party totals, ONLINE_UPDATE_ITEM for the stock totals):
// the figures read from the totals then follow the documents only after a
// re-update. Empty while posting is on.
QString PartyPostingNote();
QString StockPostingNote();

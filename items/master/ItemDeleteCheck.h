#pragma once

namespace fb {
class Transaction;
}

// True when a document line (ITEMSALE) refers to any of the item's price rows:
// barcode rows, offers or customer prices.
bool ItemHasMovements(fb::Transaction &transaction, int itemId);

// The check before an item is deleted: an item with document lines is refused with
// the information box "Το είδος έχει κινηθεί. Δεν διαγράφεται" (false); true otherwise.
bool ItemMayBeDeleted(fb::Transaction &transaction, int itemId);

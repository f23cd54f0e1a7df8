#pragma once

namespace fb {
class Transaction;
}

// Stores SYNCHRO_LOCAL_ITEMS ("T" or "F"); switching on first marks every item and
// item price as the head office's own ("UPDATE ITEM SET IT_LOCAL = 'T'", "UPDATE
// ITEMPRICE SET IP_LOCAL = 'T'"). The marking and the stored setting commit
// (retaining) together; an error rolls all of it back and gives false.
bool StoreSynchroLocalItems(fb::Transaction &transaction, bool on);

// "UPDATE ITEMPRICE SET IP_INFORM = 'F'": no price row waits to be sent by barcode;
// committed (retaining), false with nothing changed on an error.
bool ResetBarcodeInform(fb::Transaction &transaction);

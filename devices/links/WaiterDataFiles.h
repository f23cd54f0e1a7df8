#pragma once

#include <QByteArray>

namespace fb {
class Transaction;
}

// The data files the waiter handhelds load: the menu ("items.dat", "items.idx"),
// the add-ons ("addons.dat", "addons.idx") and the users ("users.dat"). Integers
// are 32-bit little-endian, texts code page 1253 cut and space-filled to their
// fields. A database error ends a file at the record reached.

// Record sizes of the three data files.
inline constexpr int WaiterItemRecordSize = 63;
inline constexpr int WaiterAddonRecordSize = 34;
inline constexpr int WaiterUserRecordSize = 35;

// One record per key of the waiter touch-key group, by level and key number:
// item keys ("<barcode>[PLU]") whose barcode is found and menu keys
// ("<menu>[MENU]"); the index holds each level's first record and count.
void BuildWaiterItemsFile(fb::Transaction &transaction, int group, QByteArray &data, QByteArray &index);
// One record per add-on, grouped by add-on group; the index holds each group's
// IF_ID, first record and count.
void BuildWaiterAddonsFile(fb::Transaction &transaction, QByteArray &data, QByteArray &index);
// One record per user by USER_ID: name, a blank password field (the user table
// keeps no password text) and the id right-aligned.
void BuildWaiterUsersFile(fb::Transaction &transaction, QByteArray &data);

// The files of a kind as the waiter link asks for them (1 items, 2 add-ons,
// 3 users; the users have no index); any other kind gives empty texts.
void BuildWaiterDataFile(
    fb::Transaction &transaction, int group, int kind, QByteArray &data, QByteArray &index);

// A colour stored as 0x00BBGGRR as the handhelds take it: 0x00RRGGBB.
qint32 WaiterColor(qint32 storedColor);
// A price in ten-thousandths as the handhelds take it: hundredths, rounded half
// away from zero.
qint32 WaiterPrice(qint64 tenThousandths);

#pragma once

#include "FnbRules.h"

#include <QList>
#include <QString>

#include <optional>

namespace fb {
class Transaction;
}

// The touch keys of a waiter-terminal group in POSTOUCHKEY, on the caller's
// transaction (nothing here commits).

// The columns and values a new waiter-terminal group (POSSETUP, PS_TYPE 1) starts with.
QList<std::pair<QString, QVariant>> WaiterGroupDefaults();

// Deletes the menu keys (above 200) of one menu, or of every menu when menu is empty.
void DeleteWaiterMenuKeys(fb::Transaction &transaction, int group, std::optional<int> menu);

// Fills a menu with the items of a barcode range ("*" a wildcard in from; empty
// ends bound nothing): when there are items, the menu's keys are replaced, 15
// items a page from page 0, each key captioned with IT_DESC and running
// IT_BARCODE + "[PLU]". Returns the keys stored (0: nothing changed).
int FillWaiterMenu(fb::Transaction &transaction, int group, int menu, const QString &from, const QString &to);

// Every key of the group in key-number order.
QList<TWaiterTouchKey> ReadWaiterKeys(fb::Transaction &transaction, int group);

// Writes keys as a touch-key file; false with the error when it cannot be written.
bool WriteWaiterKeyFile(const QString &fileName, const QList<TWaiterTouchKey> &keys, QString &error);
// Reads a touch-key file; false with the error (and no keys) when it cannot be read.
bool ReadWaiterKeyFile(const QString &fileName, QList<TWaiterTouchKey> &keys, QString &error);

// Replaces the group's menu keys by the keys of a file: deletes the keys above
// 200, then stores each key numbered above 60; a key that cannot be stored (a
// missing required value, a number already used in its menu) is dropped.
// Returns the keys stored.
int LoadWaiterKeys(fb::Transaction &transaction, int group, const QList<TWaiterTouchKey> &keys);

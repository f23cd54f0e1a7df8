#pragma once

#include <QString>

namespace fb {
class Transaction;
}

// Automatic numbers of supplier orders. A profile keeps the last number it gave
// (ORDERPARAM.ORP_NUMBER); a new order shows the next one when the profile is
// picked, and the save takes the number for real by raising the counter inside
// the saving transaction, so two stations saving orders of one profile at the
// same time never get the same number.

// The number as an order shows it: six digits ("000042").
QString FormatOrderNumber(int number);

// Raises the profile's counter by one in the transaction and returns the new
// value; -1 when the profile does not exist.
int TakeOrderNumber(fb::Transaction &transaction, int profileId);

// The ORD_NO to store for a new order: the number taken at save, unless the
// user typed over the number shown when the profile was picked (then what he
// typed stays).
QString OrderNumberToStore(const QString &current, const QString &shown, int taken);

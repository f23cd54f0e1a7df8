#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}

// The cash-drawer shift of an operator on today's date: its moves are receipts
// whose payments carry the pay kinds 1 (opening), 2 (deposit), 3 (withdrawal) and
// 4 (closing).

// Whether a move of kind is allowed: 0 allowed, 1 already opened, 3 not opened,
// 4 already closed. Always 0 without shifts.
int GetCashState(fb::Transaction &transaction, bool shiftsEnabled, int userId, int kind);

// Locks the operator's shift for the transaction's life (an APPINFO row of the
// operator, written): a till movement of the same operator in another
// transaction waits for this one to end, then meets an update conflict.
void LockCashShift(fb::Transaction &transaction, int userId);

// The operator's cash of today: takings and drawer moves in cash, less withdrawals
// and the change handed out over a payment of any pay mode.
double GetCashTotal(fb::Transaction &transaction, int userId);

// Whether the operator's cash takings of today pass limit; each payment counts
// once with its own cash factor. Always false without shifts.
bool CashAboveLimit(fb::Transaction &transaction, bool shiftsEnabled, int userId, int limit);

// The moves of today as lines "hh:nn - pay mode amount sign": for kind 4 all of
// them in time order, for any other kind only the last move of that kind.
QStringList CashReportLines(fb::Transaction &transaction, int userId, int kind, int currencyDecimals,
                            const QString &currencySign);

// Takes the next card-terminal reference (APPINFO ECR_RF_NO) in one update and
// commits it, so that two tills never share a number and a failed card
// transaction keeps its number too.
int NextEftReference(fb::Transaction &transaction);

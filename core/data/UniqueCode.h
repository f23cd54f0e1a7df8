#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace fb {
class DatabaseError;
class Transaction;
}

// A code column whose values are unique: item codes, account codes of one kind.
// The database's unique constraint refuses a second row with a stored code; a code
// another station is storing at the same moment makes the second save wait for
// the first one and then fail on the constraint.
struct TCodeRule
{
    QString Table;      // "ITEM"
    QString Column;     // "IT_CODE"
    QString KeyColumn;  // "IT_ID": a row never clashes with its own code
    QString Condition;  // written by the program ("ACC_TYPE=2"); empty for none
    QString Constraint; // the unique constraint's name
    int Width = 15;     // the width NextCode numbers within
};

// Item codes (ITEM.IT_CODE) and account codes of one kind (ACCOUNT.ACC_CODE with
// ACC_TYPE), with the names of their unique constraints.
TCodeRule ItemCodeRule();
TCodeRule AccountCodeRule(int accType, int width);

// How many times a save takes the next free code after another station stored its
// code first before it gives up with "Ο κωδικός υπάρχει ήδη".
constexpr int MaxCodeClaims = 50;

// Where the database lacks the rule's unique constraint (codes stored twice before
// the upgrade could add it), nothing stops two stations that both found a code free
// from both storing it. There every claim of a code takes a lock first: the APPINFO
// row "CODECLAIM_" + table, written in transaction and so held until it ends; a
// station that finds it held waits for the other to end and then looks at the codes
// again. With the constraint in place nothing is locked.
void LockCodeClaims(fb::Transaction &transaction, const TCodeRule &rule);

// Whether a row other than the one with key (Null: none) holds code, as transaction sees it.
bool CodeHeldElsewhere(fb::Transaction &transaction, const TCodeRule &rule, const QString &code,
                       const QVariant &key);

// True for a send the rule's unique constraint refused.
bool IsCodeClash(const fb::DatabaseError &error, const TCodeRule &rule);

// "Ο κωδικός υπάρχει ήδη" with the code.
QString DuplicateCodeMessage(const QString &code);

// The code a row with key may take, as transaction sees the stored rows: code itself
// when no other row holds it; for a code numbered from pattern ("AB*") the next free
// code of that pattern (numbered again while other stations store the ones it finds,
// at most MaxCodeClaims times); a typed code (empty pattern) another row holds is
// refused with DataSetError (DuplicateCodeMessage), as is a pattern whose number
// cannot grow.
QString FreeCode(fb::Transaction &transaction, const TCodeRule &rule, const QString &code, const QString &pattern,
                 const QVariant &key);

// Stores a row whose code must stay unique, inside transaction, and returns the code
// it was stored with. code is the row's code now; pattern the text it was numbered
// from ("AB*"), empty when the user typed the code whole; key the row's key.
// Before each send the code claims are locked (LockCodeClaims) and the code goes
// through FreeCode in the transaction. send(code) sends the row with that code; when
// the constraint refuses it (another station stored the code meanwhile) the
// transaction is rolled back (retaining), undo() marks the row unsent and the code is
// checked again, at most MaxCodeClaims times. Any other failure is passed on as it is.
QString SendWithFreeCode(fb::Transaction &transaction, const TCodeRule &rule, const QString &code,
                         const QString &pattern, const QVariant &key,
                         const std::function<void(const QString &code)> &send, const std::function<void()> &undo);

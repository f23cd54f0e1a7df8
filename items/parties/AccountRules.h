#pragma once

#include <QString>

namespace fb {
class Transaction;
}

// Kinds of trading party (ACCOUNT.ACC_TYPE).
enum TAccountType : int {
    atSupplier = 1,
    atCustomer = 2,
    atExpense = 3,
    atIncome = 4,
    atInventory = 5,
    atStore = 6,
};

// Right id (JOB_ID) of the record window of an account type; 0 for the fixed types.
int AccountTypeJobId(int accType);

// Greek tax id (ΑΦΜ) check: -1 for a blank or non-digit text, -2 for a wrong length,
// -4 for a failed check digit, else the number of the 2nd and 3rd digits (0..99).
// legalForm is set to the legal form the code names ("Λανθασμένο Α.Φ.Μ." for -4..-2,
// empty for -1) and left as it was for codes that name none.
int ClassifyTaxId(const QString &text, QString &legalForm);

// The longest code of an account type: SUPPLIERCODE_MAXDIGITS for suppliers,
// CUSTOMERCODE_MAXDIGITS for customers (default 15, stored when missing), else 15.
int AccountCodeLength(int accType);

// 1 when credit balances show with a positive sign (SUPPLIER_REMAIN "T"), else 0.
int CreditSignFlag();

// A typed account code: a pattern ending in "*" or "=" becomes the next free code of
// that prefix among the accounts of the type, any other text comes back as typed.
QString NextAccountCode(const QString &typed, int accType, int width);

// Adds job to the profession list ACCOUNTJOB when no row has it yet; false when the
// job is blank, already listed or the insert failed (which the save ignores).
bool AddAccountJob(fb::Transaction &transaction, const QString &job);

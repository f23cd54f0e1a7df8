#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}
class TTotalRows;

// Opening balances of accounts (customers, suppliers, expense and income
// accounts): ACCOUNTTOTAL rows of type 0 in the opening period of the year.

// An account of one type with its present opening debit and credit.
struct TOpeningAccount
{
    int AccId = 0;
    QString Code;
    QString Name;
    double Debit = 0;  // present opening ATL_V1
    double Credit = 0; // present opening ATL_V2
};

// The account of the type with the code, and its opening figures in the period;
// false when no account of the type has the code.
bool FindOpeningAccount(fb::Transaction &transaction, int accType, const QString &code, int fpId,
                        TOpeningAccount &account);

// An entry: adds debit and credit to the account's opening row of the period, or
// inserts the row; entering an account twice adds up.
void AddAccountOpening(TTotalRows &rows, int fpId, int accId, double debit, double credit);

// One line of an opening-balance text file: "code debit credit", separated by
// blanks, either "," or "." the decimal mark.
struct TAccountOpeningLine
{
    QString Code;
    double Debit = 0;
    double Credit = 0;
};

enum class TOpeningLineRead
{
    Empty,      // no code: skipped without notice
    Read,       // code and both amounts
    Unreadable, // an amount that is not a number (or missing)
};

TOpeningLineRead ParseAccountOpeningLine(const QString &text, TAccountOpeningLine &line);

// A file's lines resolved against the accounts of a type: the lines to enter and,
// word for word, the lines left out (amounts that do not convert, codes that are no
// account of the type).
struct TAccountOpeningImport
{
    QList<TOpeningAccount> Accounts; // found, with the present opening figures
    QList<TAccountOpeningLine> Lines; // the same order
    QStringList LeftOut;
};

TAccountOpeningImport ReadAccountOpeningLines(fb::Transaction &transaction, int accType, int fpId,
                                              const QStringList &textLines);

#pragma once

#include "TaxRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace fb {
class Transaction;
}

// One account as the refresh needs it.
struct TRefreshAccount
{
    qint64 AccId = 0;
    QString Code;
    QString Afm;
    QString CountryCode;
    int VatFlag = 1;
};

// A row of the refresh's error list: the account's VAT number, the registered
// name (when the update itself failed) and the reason.
struct TRefreshError
{
    QString Afm;
    QString Name;
    QString Comment;
};

// The registry look-up the refresh calls for each account.
using TAfmLookupFunction = std::function<TAfmLookupResult(const TRequestInfo &request)>;

// The bulk refresh of the customers (ACC_TYPE 2) or suppliers (1) from the tax
// registry: each listed account's name, title, address, tax office and activity
// are overwritten with the registry's data; its VAT number, country and VAT regime
// stay its own. A refusal or a failed call becomes an error row and leaves the
// account as it was; a database error on one account does too, and the run goes on.
class TAccountRefresh final
{
public:
    TAccountRefresh(fb::Transaction &transaction, int accountType);

    // The list's statement: every field of the accounts of the type whose code is
    // not among excludedCodes (which always holds "-1"), in code order.
    static QString ListSql(int accountType, const QStringList &excludedCodes);
    // How many accounts the list holds.
    int CountAccounts(const QStringList &excludedCodes) const;
    // The accounts of the list, all of them, in its order.
    QList<TRefreshAccount> Accounts(const QStringList &excludedCodes) const;

    // DOY_ID of the tax office with this code; 0 when there is none.
    int FindDoyId(const QString &doyCode) const;
    // Writes one account from a look-up, or adds its error row. True when written.
    bool RefreshAccount(const TRefreshAccount &account, const TAfmLookupResult &lookup);
    // The whole run over accounts: credentials from request (its AfmCalledFor set
    // per account), progress after each account with how many are done. Commits
    // (retaining) at the end.
    void Run(const QList<TRefreshAccount> &accounts, TRequestInfo request, const TAfmLookupFunction &lookup,
             const std::function<void(int done)> &progress = {});

    QList<TRefreshError> Errors;

private:
    void AddErrorRow(const QString &afm, const QString &name, const QString &comment);

    fb::Transaction &m_transaction;
    int m_accountType;
};

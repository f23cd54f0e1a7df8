/*
 * Lists the accounts of one type and overwrites each with what a registry look-up returned.
 * ListSql is the common source for both the count and the rows, so the two agree on which accounts
 * are in. Run takes the accounts one by one, hands each look-up to RefreshAccount, and commits
 * once at the end. Failures gather in Errors, which is added to and not cleared here, so a second
 * run on the same object keeps the earlier rows.
 */
#include "AccountRefresh.h"

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/sqlconditions.h>

#include <QCoreApplication>

namespace {

// Each named parameter is bound in RefreshAccount, so a column added here needs a setParam there.
// The type in the WHERE clause keeps an update within the accounts this object was made for.
const char *const UpdateSql =
    "UPDATE ACCOUNT ACC SET ACC.ACC_NAME =:ACC_NAME, ACC.ACC_DNAME =:ACC_DNAME, ACC.ACC_ADDR1 =:ACC_ADDR1, "
    "ACC.ACC_ADDR1NO =:ACC_ADDR1NO, ACC.ACC_AREA =:ACC_AREA, ACC.ACC_ZIP =:ACC_ZIP, ACC.ACC_DOY =:ACC_DOY, "
    "ACC.DOY_ID =:DOY_ID, ACC.ACC_CITY =:ACC_CITY, ACC.CN_CODE =:CN_CODE, ACC_VATFLAG =:ACC_VATFLAG, "
    "ACC_JOB=:ACC_JOB WHERE ACC.ACC_ID=:ACC_ID AND ACC.ACC_TYPE=:ACC_TYPE";

QString RefreshTr(const char *text)
{
    // The context is part of the key under which translations are found; with another one, the
    // source text would be shown.
    return QCoreApplication::translate("TAccountAFMForm", text);
}

} // namespace

TAccountRefresh::TAccountRefresh(fb::Transaction &transaction, int accountType)
    : m_transaction(transaction), m_accountType(accountType)
{
}

QString TAccountRefresh::ListSql(int accountType, const QStringList &excludedCodes)
{
    // Starting with '-1' keeps the NOT IN list from being empty, which SQL does not accept. The
    // loop skips that code so that it is not listed twice: {"-1", "C1"} gives ('-1','C1').
    // Accounts with a null code drop out too, since NOT IN is not true for null.
    QStringList quoted{QStringLiteral("'-1'")};
    for (const QString &code : excludedCodes)
        if (code != u"-1")
            quoted.append(SqlQuoted(code));
    return QStringLiteral("SELECT * FROM ACCOUNT WHERE ACC_TYPE = %1 AND ACC_CODE NOT IN (%2) ORDER BY ACC_CODE")
        .arg(accountType)
        .arg(quoted.join(u','));
}

int TAccountRefresh::CountAccounts(const QStringList &excludedCodes) const
{
    QString sql = ListSql(m_accountType, excludedCodes);
    // Works on the text of ListSql, so both fragments must match its wording exactly. The order is
    // removed because a count gives a single row.
    sql.replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT COUNT(*)"));
    sql.remove(QStringLiteral(" ORDER BY ACC_CODE"));
    return fb::SelectValue(m_transaction, sql).toInt();
}

QList<TRefreshAccount> TAccountRefresh::Accounts(const QStringList &excludedCodes) const
{
    QList<TRefreshAccount> accounts;
    const auto query = fb::SelectRows(m_transaction, ListSql(m_accountType, excludedCodes));
    const int id = query->columnIndex(QStringLiteral("ACC_ID"));
    const int code = query->columnIndex(QStringLiteral("ACC_CODE"));
    const int afm = query->columnIndex(QStringLiteral("ACC_AFM"));
    const int country = query->columnIndex(QStringLiteral("CN_CODE"));
    const int vat = query->columnIndex(QStringLiteral("ACC_VATFLAG"));
    // The values must follow the field order of TRefreshAccount. A null VAT flag is read as 1, and
    // RefreshAccount later writes that 1 back.
    while (query->next())
        accounts.append({query->asInt64(id), query->asString(code), query->asString(afm), query->asString(country),
                         query->isNull(vat) ? 1 : int(query->asInt64(vat))});
    return accounts;
}

int TAccountRefresh::FindDoyId(const QString &doyCode) const
{
    const QVariant id = fb::SelectValue(m_transaction, QStringLiteral("SELECT D.DOY_ID FROM DOY D WHERE D.DOY_CODE=:DOY_CODE"),
                                        {{QStringLiteral("DOY_CODE"), doyCode}});
    return id.isValid() && !id.isNull() ? id.toInt() : 0;
}

void TAccountRefresh::AddErrorRow(const QString &afm, const QString &name, const QString &comment)
{
    Errors.append({afm.left(20), name.left(200), comment.left(200)});
}

bool TAccountRefresh::RefreshAccount(const TRefreshAccount &account, const TAfmLookupResult &lookup)
{
    // Checked first, because the response means something only if the call was made.
    if (!lookup.Called) {
        AddErrorRow(account.Afm, QString(), lookup.Failure);
        return false;
    }
    const TResponseInfo &r = lookup.Response;
    if (!r.ErrorCode.isEmpty()) {
        AddErrorRow(account.Afm, QString(), RefreshTr("Δεν βρέθηκαν στοιχεία γι αυτό το ΑΦΜ"));
        return false;
    }
    // Only database errors become an error row; any other exception leaves Run before its commit.
    try {
        fb::Query update(&m_transaction, QLatin1String(UpdateSql));
        // Each text is cut to a fixed length before it is bound, so a street number of
        // 12345678901234567890 is stored as 12345. The postal area fills two columns, at 19 and at
        // 50 characters.
        update.setParam(QStringLiteral("ACC_NAME"), r.Name.left(39));
        update.setParam(QStringLiteral("ACC_DNAME"), r.CommerTitle.left(39));
        update.setParam(QStringLiteral("ACC_ADDR1"), r.PostalAddress.left(50));
        update.setParam(QStringLiteral("ACC_ADDR1NO"), r.PostalAddressNo.left(5));
        update.setParam(QStringLiteral("ACC_AREA"), r.PostalArea.left(19));
        update.setParam(QStringLiteral("ACC_ZIP"), r.PostalZipCode.left(7));
        update.setParam(QStringLiteral("ACC_DOY"), r.DoyDescr.left(19));
        update.setParam(QStringLiteral("DOY_ID"), FindDoyId(r.DoyCode));
        update.setParam(QStringLiteral("ACC_CITY"), r.PostalArea.left(50));
        update.setParam(QStringLiteral("ACC_JOB"), r.MainActivity.left(29));
        update.setParam(QStringLiteral("CN_CODE"),
                        account.CountryCode.isEmpty() ? QStringLiteral("GR") : account.CountryCode);
        update.setParam(QStringLiteral("ACC_VATFLAG"), account.VatFlag);
        update.setParam(QStringLiteral("ACC_ID"), account.AccId);
        update.setParam(QStringLiteral("ACC_TYPE"), m_accountType);
        update.execute();
    } catch (const fb::DatabaseError &error) {
        AddErrorRow(account.Afm, r.Name.left(50), error.message().left(200));
        return false;
    }
    return true;
}

void TAccountRefresh::Run(const QList<TRefreshAccount> &accounts, TRequestInfo request,
                          const TAfmLookupFunction &lookup, const std::function<void(int done)> &progress)
{
    int done = 0;
    for (const TRefreshAccount &account : accounts) {
        // The request is Run's own copy, so the caller's stays unchanged.
        request.AfmCalledFor = account.Afm;
        // The result can be ignored, as a failure has already left its row in Errors.
        RefreshAccount(account, lookup(request));
        ++done;
        if (progress)
            progress(done);
    }
    m_transaction.commitRetaining();
}

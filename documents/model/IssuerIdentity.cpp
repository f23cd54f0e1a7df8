/*
 * Warns that a fiscal document is going out without the issuer's tax number, once per database
 * while the program runs. WarnMissingIssuerTaxId goes from the setting to the set of databases
 * already told and then to the document query, so the query runs only when a warning is still
 * possible.
 */
#include "IssuerIdentity.h"

#include <core/data/AppInfo.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

#include <set>

namespace {

// The databases whose user has been told, for the run of the program.
std::set<QString> &ToldDatabases()
{
    static std::set<QString> told;
    return told;
}

QString DatabaseOf(fb::Transaction &transaction)
{
    // Transactions without a connection share the empty name, and so share one warning.
    return transaction.connection() ? transaction.connection()->databaseName() : QString();
}

} // namespace

QString MissingIssuerTaxIdText()
{
    return QCoreApplication::translate(
        "TIssuerIdentity",
        "Το Α.Φ.Μ. της επιχείρησης δεν έχει οριστεί: το παραστατικό εκδίδεται χωρίς το Α.Φ.Μ. του εκδότη. "
        "Ορίστε το, με τη Δ.Ο.Υ. και τα άλλα στοιχεία της επιχείρησης, στο Βοηθητικά / Παράμετροι / Εφαρμογής / "
        "\"Στοιχεία Καταστήματος\".");
}

bool IsFiscalDocument(fb::Transaction &transaction, int rcId, int rcPos)
{
    // The outer join keeps a series that has an INV_CODE but no document kind. A document without
    // a series row yields nothing and counts as not fiscal.
    const QVariant fiscal = fb::SelectValue(
        transaction,
        QStringLiteral("SELECT 1 FROM RECEIPT R JOIN DOCSERIES S ON S.DS_ID = R.DS_ID "
                       "LEFT JOIN DOCKIND K ON K.DK_ID = S.DK_ID "
                       "WHERE R.RC_ID = :RC_ID AND R.RC_POS = :RC_POS AND (COALESCE(TRIM(S.INV_CODE), '') <> '' "
                       "OR (K.DK_TYPE = 2 AND K.DK_ID NOT IN (51, 59)))"),
        {{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}});
    return !fiscal.isNull() && fiscal.isValid();
}

bool WarnMissingIssuerTaxId(fb::Transaction &transaction, int rcId, int rcPos,
                            const std::function<void(const QString &text)> &tell)
{
    if (!GetAppInfoValue(QStringLiteral("COMPANY_AFM"), QString()).trimmed().isEmpty())
        return false;
    const QString database = DatabaseOf(transaction);
    if (ToldDatabases().count(database) || !IsFiscalDocument(transaction, rcId, rcPos))
        return false;
    // Marked after the fiscal test, so an order does not use up the warning, and before tell, so a
    // call made from within tell stays silent. The mark is set even when tell is empty.
    ToldDatabases().insert(database);
    if (tell)
        tell(MissingIssuerTaxIdText());
    return true;
}

void ResetIssuerTaxIdWarnings()
{
    ToldDatabases().clear();
}

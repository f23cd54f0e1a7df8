/*
 * Collects the rules for trading parties: right ids per account type, the tax id check, code
 * length and numbering, the balance sign setting and the profession list. ClassifyTaxId does its
 * check without the database and uses LegalFormText to name the result, while the code and sign
 * rules depend on application settings or existing accounts. AddAccountJob writes in the caller's
 * transaction and leaves committing to the caller.
 */
#include "AccountRules.h"

#include <core/data/AppInfo.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

int AccountTypeJobId(int accType)
{
    switch (accType) {
    case atSupplier:
        return 30001;
    case atCustomer:
        return 20001;
    case atExpense:
        return 80002;
    case atIncome:
        return 80004;
    default:
        return 0;
    }
}

namespace {

// Takes the code computed by ClassifyTaxId, negative error codes included. An empty result means
// that the code names no legal form, which the caller uses to leave its text alone.
QString LegalFormText(int code)
{
    if (code >= 0 && code <= 59)
        return QCoreApplication::translate("AccountRules", "Φυσικό Πρόσωπο");
    if ((code >= 81 && code <= 84) || code == 91 || code == 92)
        return QCoreApplication::translate("AccountRules", "Ομόρυθμη Εταιρεία");
    switch (code) {
    case 90:
        return QCoreApplication::translate("AccountRules", "Νομικό Πρόσωπο μη κερδ. χαρακτήρα");
    case 93:
        return QCoreApplication::translate("AccountRules", "Ετερόρυθμη Εταιρεία");
    case 94:
        return QCoreApplication::translate("AccountRules", "Ανώνυμη Εταιρεία");
    case 95:
        return QCoreApplication::translate("AccountRules", "Εταιρεία Περιορισμένης Ευθύνης");
    case 96:
        return QCoreApplication::translate("AccountRules", "Συνεταιρισμός");
    case 97:
        return QCoreApplication::translate("AccountRules", "Κοινοπραξία-Κοινωνία");
    case 98:
        return QCoreApplication::translate("AccountRules", "Αλλοδαπή Εταιρεία");
    case -4:
    case -3:
    case -2:
        return QCoreApplication::translate("AccountRules", "Λανθασμένο Α.Φ.Μ.");
    default:
        return QString();
    }
}

} // namespace

int ClassifyTaxId(const QString &text, QString &legalForm)
{
    QString compact = text;
    // The copy without spaces serves only to detect blank text. The loop checks the original, so a
    // digit string with a space in it also returns -1.
    compact.remove(u' ');
    bool digitsOnly = !compact.isEmpty();
    for (const QChar c : text)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    if (!digitsOnly) {
        legalForm = QString();
        return -1;
    }
    int code = -1;
    if (text.size() != 9) {
        code = -2;
    } else {
        // The first eight digits are weighted 256, 128, down to 2. For 12345678 the sum is 1004
        // and 1004 % 11 is 3, so the ninth digit must be 3. The final % 10 turns a remainder of 10
        // into 0. On success digits two and three form the code, here 23.
        int sum = 0;
        for (int p = 0; p < 8; ++p)
            sum += (text.at(p).unicode() - u'0') << (8 - p);
        const int check = (sum % 11) % 10;
        const int last = text.at(8).unicode() - u'0';
        code = check != last ? -4 : text.mid(1, 2).toInt();
    }
    const QString form = LegalFormText(code);
    if (!form.isEmpty())
        legalForm = form;
    return code;
}

int AccountCodeLength(int accType)
{
    if (accType == atSupplier)
        return GetAppInfoInt(QStringLiteral("SUPPLIERCODE_MAXDIGITS"), 15);
    if (accType == atCustomer)
        return GetAppInfoInt(QStringLiteral("CUSTOMERCODE_MAXDIGITS"), 15);
    return 15;
}

int CreditSignFlag()
{
    return GetAppInfoValue(QStringLiteral("SUPPLIER_REMAIN"), QStringLiteral("F")) == u"T" ? 1 : 0;
}

QString NextAccountCode(const QString &typed, int accType, int width)
{
    // The type condition limits the numbering to accounts of the same kind, so suppliers and
    // customers can have separate code sequences.
    return NextCode(typed, QStringLiteral("ACC_CODE"), QStringLiteral("ACCOUNT"),
                    QStringLiteral("ACC_TYPE=") + QString::number(accType), width);
}

bool AddAccountJob(fb::Transaction &transaction, const QString &job)
{
    // Trimming is only for the blank test. The text is compared and stored as passed, so a leading
    // space makes a different profession.
    if (job.trimmed().isEmpty())
        return false;
    try {
        const QVariant known = fb::SelectValue(transaction, QStringLiteral("SELECT COUNT(*) FROM ACCOUNTJOB WHERE AJ_DESC = :AJ_DESC"),
                                               {{QStringLiteral("AJ_DESC"), job}});
        if (known.toInt() > 0)
            return false;
        // The key is drawn from the ACCOUNTJOB_SEQ generator within the insert itself, so no
        // separate query for an id is needed.
        fb::Query insert(&transaction, QStringLiteral("INSERT INTO ACCOUNTJOB (AJ_ID, AJ_DESC, REC_VERSION) "
                                                      "VALUES (GEN_ID(ACCOUNTJOB_SEQ, 1), :AJ_DESC, 0)"));
        insert.setParam(QStringLiteral("AJ_DESC"), job);
        insert.execute();
        return true;
    } catch (const fb::DatabaseError &) {
        // A database error from either the count or the insert ends here as false, so the caller
        // cannot tell it from a blank or already listed job.
        return false;
    }
}

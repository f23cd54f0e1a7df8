#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}

// The three accounting files an OK Markets member store sends to the chain: the
// trading parties ("Marketer-<today>.csv"), the documents with their lines and
// the retail days ("Documents-from-<from>-to-<to>.csv") and the payments
// ("Payment-from-<from>-to-<to>.csv"). Fields separated by ";", CR LF, Windows
// Greek, no header line; a file is written only when it has lines.
namespace OkAccountingFiles {

// "YYYYDDMM": 15 March 2024 is "20241503".
QString FormatFileDate(const QDate &date);
// A number text rounded half away from zero to 2 decimals, shortest text, "."
// decimal mark ("12,3456" gives "12.35", "2,000" gives "2"); a text that is not a
// number with "," made ".".
QString FormatAmount(const QString &text);
QString FormatAmount(double value);
// The header id of a retail day: site number, then day, month and year without
// leading zeros (site 12 on 5 March 2024 gives "12532024").
QString RetailHeaderId(int site, const QDate &date);

// What a run needs besides the database.
struct TSettings
{
    QString ShopNo;      // OK_SHOPNO
    QString CompanyCode; // OK_COMPANY_CODE
    int Site = 0;        // SERIALID
    QDate Today;         // names the accounts file
};

// The header lists of the files over DATE1 and DATE2, as the export window shows
// them: trading parties, payments of documents, payments of retail days,
// documents, retail days by party type, retail days for the Z summaries.
QString AccountListSql();
QString PaymentListSql();
QString RetailPaymentListSql();
QString DocumentListSql();
QString SalesListSql();
QString ZListSql();

// The lines of each file, collected from the database for a date range.
QStringList AccountLines(fb::Transaction &transaction, const QDate &from, const QDate &to, const TSettings &settings);
QStringList PaymentLines(fb::Transaction &transaction, const QDate &from, const QDate &to, const TSettings &settings);
QStringList DocumentLines(fb::Transaction &transaction, const QDate &from, const QDate &to, const TSettings &settings);

// The names of the three files of a run.
QString AccountsFileName(const QDate &today);
QString PaymentsFileName(const QDate &from, const QDate &to);
QString DocumentsFileName(const QDate &from, const QDate &to);

// Writes the lines under a temporary name in folder and renames it when it is
// complete, so that no partial file is ever left under the real name; nothing
// for no lines. False when the file could not be written.
bool WriteFile(const QString &folder, const QString &name, const QStringList &lines);

} // namespace OkAccountingFiles

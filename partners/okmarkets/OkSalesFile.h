#pragma once

#include <QDate>
#include <QString>

namespace fb {
class Transaction;
}

// The daily sales file of an OK Markets member store: "OK_MasterSalesData_" +
// shop number in the program folder, one TAB-separated line per item of every
// retail receipt (kinds 0, 43, 46) of a date range, CR LF, Windows Greek.
namespace OkSalesFile {

// The remote and local name of the sales file.
QString FileName(const QString &shopNo);

// The receipt list of the dialog's grid and of the file: RC_DATE, RC_TIME, RC_ID,
// RC_POS, DS_CODE, RC_NO, CA_DESC, DK_ID, DOC_CODE, DOC_CODE1, with the
// parameters DATE1 and DATE2; endIncluded chooses RC_DATE <= DATE2 over < DATE2.
QString ReceiptListSql(bool endIncluded);

// Writes the sales file of the receipts of the list to fileName (replacing it,
// whole: TExportFile) and returns its number of lines; with no line nothing is
// written. When an error interrupts the run nothing is written and the error
// travels on; a file that cannot be written raises its words
// (std::runtime_error); an earlier file stays as it was in both cases.
int Write(fb::Transaction &transaction, const QDate &from, const QDate &to, bool endIncluded, const QString &shopNo,
          const QString &fileName);

// A date as a whole number of days from 30 December 1899.
qint64 DayNumber(const QDate &date);

} // namespace OkSalesFile

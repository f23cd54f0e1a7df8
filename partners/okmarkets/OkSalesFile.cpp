/*
 * Turns the receipts of a date range into the TAB-separated lines of the chain's sales file. Write
 * runs ReceiptListSql once, then for each receipt a prepared query that sums its items by code and
 * barcode, and gathers the lines in memory. Save joins them and passes them to WriteExportFile
 * after the last receipt has been read. A document code is either the receipt's own series and
 * number or a counter carried from one receipt to the next, so the ORDER BY of the list decides
 * part of what is written.
 */
#include "OkSalesFile.h"

#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>
#include <core/text/exportfiles.h>

#include <QStringList>
#include <QTime>

#include <stdexcept>

namespace OkSalesFile {

namespace {

QString Number(double value)
{
    return FloatToStrWithSeparator(value, u',');
}

// The file is written beside its name and takes it whole (TExportFile); a file
// that cannot be written raises its words, the earlier file staying as it was.
void Save(const QStringList &lines, const QString &fileName)
{
    if (lines.isEmpty())
        return;
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    QString error;
    if (!WriteExportFile(fileName, ConvertCodePage(text, CodePageNone), error))
        throw std::runtime_error(error.toStdString());
}

} // namespace

QString FileName(const QString &shopNo)
{
    return QStringLiteral("OK_MasterSalesData_") + shopNo;
}

// 15 March 2024 gives 45366; a date before 30 December 1899 gives a negative number.
qint64 DayNumber(const QDate &date)
{
    return QDate(1899, 12, 30).daysTo(date);
}

// Write reads these columns by position (0 the date, 8 DOC_CODE, 9 DOC_CODE1), so a column added
// or moved here must be followed there. The code takes the first two characters of CA_ID: series
// ΑΛ, CA_ID 123 and number 5 give ΑΛ_POS12_5. A null RC_NO leaves the code ending in the
// underscore; without COALESCE the whole text would be null.
QString ReceiptListSql(bool endIncluded)
{
    // With the end day left out, a next run that starts on DATE2 repeats no receipt of this one.
    const QString filter = endIncluded ? QStringLiteral("R.RC_DATE>=:DATE1 AND R.RC_DATE<=:DATE2")
                                       : QStringLiteral("R.RC_DATE>=:DATE1 AND R.RC_DATE<:DATE2");
    return QStringLiteral(
               "SELECT R.RC_DATE, R.RC_TIME, R.RC_ID, R.RC_POS, DS.DS_CODE, R.RC_NO, C.CA_DESC, DS.DK_ID, "
               "DS.DS_CODE || '_POS' || SUBSTRING(CAST(C.CA_ID AS VARCHAR(11)) FROM 1 FOR 2) || '_' || "
               "COALESCE(R.RC_NO, '') AS DOC_CODE, "
               "DS.DS_CODE || '_POS' || SUBSTRING(CAST(C.CA_ID AS VARCHAR(11)) FROM 1 FOR 2) || '_' AS DOC_CODE1 "
               "FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
               "JOIN CASH C ON C.CA_POS = R.RC_POS "
               "WHERE R.RC_STATE = 0 AND DK.DK_TYPE = 2 AND DK.DK_ID IN (0, 43, 46) AND %FILTER% "
               "ORDER BY R.RC_DATE, R.RC_POS, DS.DS_CODE")
        .replace(QStringLiteral("%FILTER%"), filter);
}

int Write(fb::Transaction &transaction, const QDate &from, const QDate &to, bool endIncluded, const QString &shopNo,
          const QString &fileName)
{
    QStringList lines;
    try {
        auto receipts = fb::SelectRows(transaction, ReceiptListSql(endIncluded),
                                       {{QStringLiteral("DATE1"), from}, {QStringLiteral("DATE2"), to}});
        // Items with IT_FLAGS 1 or 2 go out under IT_SUPCODE. The others get the shop number
        // before their own code, or before the barcode when that code is blank: shop 1234 and A1
        // give 1234_A1. Rows of one receipt with the same code and barcode become one line, and
        // MAX(IS_ID) stands for the group in the line's key.
        fb::Query items(&transaction,
                        QStringLiteral("SELECT CODE, SUM(IS_QUANT), SUM(IS_NETVALUE), SUM(IS_VALUE), MAX(IS_ID), "
                                       "IT_BARCODE FROM (SELECT CASE WHEN IT.IT_FLAGS IN (1, 2) THEN IT.IT_SUPCODE "
                                       "ELSE :SHOPNO || COALESCE(NULLIF(TRIM(IT.IT_CODE), ''), S.IT_BARCODE) END AS CODE, "
                                       "S.IS_QUANT, S.IS_NETVALUE, S.IS_VALUE, S.IS_ID, S.IT_BARCODE FROM ITEMSALE S "
                                       "JOIN ITEMPRICE IP ON IP.IP_ID = S.IP_ID JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                                       "WHERE S.RC_ID = :RCID AND S.IS_POS = :RCPOS) GROUP BY CODE, IT_BARCODE"));
        items.prepare();
        int previousDesk = -1;
        QString previousDate;
        int counter = 0;
        while (receipts->next()) {
            const QDate date = receipts->asDate(0);
            const QTime time = receipts->asTime(1);
            const qint64 rcId = receipts->asInt64(2);
            const int pos = static_cast<int>(receipts->asInt64(3));
            const QString series = receipts->asString(4).trimmed();
            const QString dateText = date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00");
            QString docCode = receipts->asString(8);
            // Kind 43 keeps its DOC_CODE and leaves the counter alone. The others are numbered
            // from 1 within a desk and day, across series, as in ΑΛ_POS1_000001. The reset
            // compares with the previous counted receipt, so it relies on the list being sorted by
            // date and then desk.
            if (receipts->asInt64(7) != 43) {
                if (pos != previousDesk || dateText != previousDate)
                    counter = 0;
                ++counter;
                docCode = receipts->asString(9) + QStringLiteral("%1").arg(counter, 6, 10, QChar(u'0'));
                previousDesk = pos;
                previousDate = dateText;
            }
            items.setParam(QStringLiteral("SHOPNO"), QString(shopNo + u'_'));
            items.setParam(QStringLiteral("RCID"), rcId);
            items.setParam(QStringLiteral("RCPOS"), pos);
            items.execute();
            int lineNo = 0;
            while (items.next()) {
                ++lineNo;
                // The parts are joined without a separator: day 45356, desk 1, receipt 2 and item
                // row 7 give 45356127.
                const QString key = QString::number(DayNumber(date)) + QString::number(pos) + QString::number(rcId)
                                    + QString::number(items.asInt64(4));
                lines << QStringList{docCode,
                                     dateText,
                                     QString::number(lineNo),
                                     items.asString(0).trimmed(),
                                     Number(items.asDouble(1)),
                                     Number(items.asDouble(2)),
                                     Number(items.asDouble(3)),
                                     key,
                                     shopNo,
                                     series,
                                     date.toString(QStringLiteral("dd/MM/yyyy")) + u' '
                                         + time.toString(QStringLiteral("hh:mm:ss")),
                                     items.asString(5).trimmed()}
                             .join(u'\t');
            }
        }
    } catch (...) {
        // A run the database stopped writes nothing: a part of the range, sent,
        // would move the day of the last sale past receipts the chain never got.
        throw;
    }
    Save(lines, fileName);
    return static_cast<int>(lines.size());
}

} // namespace OkSalesFile

/*
 * Writes the item list of the ZUV export as a text file of fixed-width lines in the Greek Windows
 * code page. ZuvItemSelect gives the SQL for the rows, and ExportItems pulls rows through a
 * callback, keeps those ZuvItemExported accepts and joins their ZuvItemLine texts. ZuvItemMarked
 * is a separate warning and does not decide what is written.
 */
#include "ZuvItemExport.h"

#include "ZuvSettings.h"

#include <core/text/codepages.h>
#include <core/text/exportfiles.h>

#include <QDir>
#include <QFileInfo>

namespace ZuvItemExport {

bool DigitsOnly(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Compared with 0 to 9 directly, as QChar::isDigit would also accept the digits of other
        // scripts.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString Field(const QString &text, int width)
{
    // The last argument makes it cut as well as pad, so the fields after this one keep their
    // columns.
    return text.leftJustified(width, u' ', true);
}

} // namespace ZuvItemExport

using namespace ZuvItemExport;

QString ZuvItemSelect()
{
    return QStringLiteral(
        "SELECT IT.IT_CODE, IP.IT_BARCODE, "
        "CASE V.VAT_CODE WHEN 'Α' THEN 1 WHEN 'Β' THEN 2 WHEN 'Γ' THEN 3 WHEN 'Δ' THEN 4 WHEN 'Ε' THEN 5 END AS VAT_ID, "
        "IP.IT_DESC, IIF(IT.ITT_ID=0, 1, 2) AS STOCK_UNIT, COALESCE(IP.IP_PRICE, 0) AS IP_PRICE "
        "FROM ITEMPRICE IP LEFT OUTER JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
        "LEFT OUTER JOIN VAT V ON V.VAT_ID = IT.VAT_ID "
        "WHERE IT.IT_ACTIVE='A' AND IP.IP_UPDATETIME BETWEEN :IPDATE1 AND :IPDATE2 "
        "AND IP.IP_ID = (SELECT GP.IP_ID FROM GETPRICE(IP.IT_BARCODE, 0, 0) GP)");
}

QDateTime ZuvDayEnd(const QDate &date)
{
    return QDateTime(date, QTime(23, 59, 59));
}

bool ZuvItemExported(const TZuvItemRow &row)
{
    if (row.Barcode.size() == 13 && row.StockUnit == 2)
        return true;
    return DigitsOnly(row.Code) && DigitsOnly(row.Barcode) && row.Code.size() <= 14 && row.Barcode.size() <= 14
           && row.StockUnit == 1;
}

bool ZuvItemMarked(const TZuvItemRow &row)
{
    // Not the opposite of ZuvItemExported: a weighed item with a 13-character barcode and letters
    // in its code is both exported and marked, and one with an 8-digit barcode and a short numeric
    // code is neither.
    return !DigitsOnly(row.Code) || !DigitsOnly(row.Barcode) || row.Code.size() > 14 || row.Barcode.size() > 14
           || ((row.Barcode.size() == 5 || row.Barcode.size() == 7) && row.StockUnit == 2);
}

QString ZuvItemLine(const TZuvItemRow &row)
{
    const QString vat = row.VatId.isNull() ? QString() : QString::number(row.VatId.toInt());
    // "%-8.2f" with the program's decimal comma: never cut.
    const QString price = QString::number(row.Price, 'f', 2).replace(u'.', u',').leftJustified(8);
    // The widths before the price add up to 147, so it starts at column 148. It comes last, where
    // a longer price shifts nothing.
    return Field(row.Code, 14) + Field(QString(), 10) + Field(row.Barcode, 14) + Field(QString(), 11) + Field(vat, 1)
           + Field(QString(), 13) + Field(row.Desc, 56) + Field(QString(), 15)
           + Field(QString::number(row.StockUnit), 1) + Field(QString(), 12) + price;
}

TZuvExportResult ExportItems(const std::function<bool(TZuvItemRow &row)> &nextRow, const QString &itemPath)
{
    TZuvItemRow row;
    // Asked before anything is written. If rows come but none passes the rule, an empty file is
    // written instead.
    if (!nextRow(row))
        return TZuvExportResult::Nothing;
    const QString fileName = ZuvItemFileName(itemPath);
    QString text;
    do {
        if (ZuvItemExported(row))
            text += ZuvItemLine(row) + QStringLiteral("\r\n");
        // Cleared so that a value nextRow does not set is not carried over from the row before.
        row = TZuvItemRow();
    } while (nextRow(row));
    // The file is replaced whole (TExportFile): a failed write leaves the partner
    // the earlier file, not a cut one or none.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QString error;
    return WriteExportFile(fileName, ConvertCodePage(text, CodePageWindowsGreek), error)
               ? TZuvExportResult::Written
               : TZuvExportResult::WriteFailed;
}

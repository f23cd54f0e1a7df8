/*
 * Turns text rows into order lines and collects the rows it cannot place. ImportOrderLines cuts a
 * row into fields, then asks the target in a fixed order: Known translates the barcode, HasLine
 * looks for a duplicate, AppendLine adds the line. KnownOrderBarcode is a database lookup of the
 * shape Known needs; the caller connects the two. A refused row does not stop the rows after it.
 */
#include "OrderLineImport.h"

#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>
#include <QVariant>

#include <exception>

namespace orderlineimport {
namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("OrderLineImport", text);
}

// Moves pos past the field it returns, so fields must be asked for in column order. Past the end
// it gives an empty text, which lets short rows through.
QString NextField(qsizetype &pos, const QString &line, QChar separator)
{
    QString field;
    if (pos < line.size())
        NextCsvToken(pos, line, field, separator);
    return field.trimmed();
}

} // namespace
} // namespace orderlineimport

std::optional<QString> KnownOrderBarcode(fb::Transaction &transaction, const QString &barcode, int importMode,
                                         bool okMarkets)
{
    const QVariantMap params{{QStringLiteral("IT_BARCODE"), barcode}};
    if (importMode == 2) {
        const QVariant found = fb::SelectValue(
            transaction, QStringLiteral("SELECT IT_BARCODE FROM GETPRICE(:IT_BARCODE, 1, 0)"), params);
        // A null result counts as unknown too. The scanned barcode itself is returned, not the one
        // found.
        if (found.isValid() && !found.isNull())
            return barcode;
        return std::nullopt;
    }
    QVariant found = fb::SelectValue(
        transaction, QStringLiteral("SELECT FIRST 1 IT_BARCODE FROM ORDERLINETMP WHERE IT_BARCODE = :IT_BARCODE"),
        params);
    if (found.isValid())
        return found.toString();
    if (!okMarkets)
        return std::nullopt;
    // If the scanned barcode belongs to an item with supplier code 100200, the list row with
    // IT_CODE 100200 supplies the barcode.
    found = fb::SelectValue(transaction,
                            QStringLiteral("SELECT FIRST 1 T.IT_BARCODE FROM ITEMPRICE IP "
                                           "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                                           "JOIN ORDERLINETMP T ON T.IT_CODE = IT.IT_SUPCODE "
                                           "WHERE IP.IT_BARCODE = :IT_BARCODE"),
                            params);
    if (found.isValid())
        return found.toString();
    return std::nullopt;
}

QList<TOrderImportError> ImportOrderLines(const QStringList &lines, QChar separator, bool withDescription,
                                          const TOrderLineTarget &target)
{
    using orderlineimport::NextField;
    using orderlineimport::Tr;
    QList<TOrderImportError> errors;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        qsizetype pos = 0;
        TOrderImportError row;
        row.Barcode = NextField(pos, line, separator);
        row.Quant = NextField(pos, line, separator);
        if (withDescription)
            row.Name = NextField(pos, line, separator);
        if (row.Barcode.isEmpty())
            continue;
        try {
            // From here on the translated barcode is used, so two scanned barcodes that stand for
            // one list row count as duplicates. The error row keeps the barcode as scanned.
            const std::optional<QString> barcode = target.Known(row.Barcode);
            if (!barcode) {
                row.Comment = Tr("Άγνωστο barcode");
            } else if (target.HasLine(*barcode)) {
                row.Comment = Tr("Το barcode υπάρχει ξανά.");
            } else {
                target.AppendLine(*barcode, TextToFloat(row.Quant));
                // Only an added line skips the append to errors below; the other outcomes fall
                // through to it.
                continue;
            }
        } catch (const std::exception &) {
            row.Comment = Tr("Μη αναμενόμενο σφάλμα");
        }
        errors.append(row);
    }
    return errors;
}

/*
 * Reads every PRINTER row and filters by kind after decoding PR_DATA, where the marks are stored.
 */
#include "OfferedPrinters.h"

#include "PrinterDataRecord.h"

#include <core/db/fbquery.h>

QList<TOfferedPrinter> OfferedPrinters(fb::Transaction &transaction, TPrinterKind kind)
{
    QList<TOfferedPrinter> printers;
    fb::Query query(&transaction, QStringLiteral("SELECT PR.PR_ID, PR.PR_DESC, PR.PR_DATA FROM PRINTER PR"));
    query.execute();
    while (query.next()) {
        // A null PR_DATA decodes to zero marks, so that printer is offered for neither kind.
        const PrinterDataRecord record = PrinterDataRecord::FromBytes(query.isNull(2) ? QByteArray() : query.asBytes(2));
        if ((kind == TPrinterKind::Text ? record.TextPrinter : record.GraphicsPrinter) != 0)
            printers.append({int(query.asInt64(0)), query.isNull(1) ? QString() : query.asString(1)});
    }
    return printers;
}

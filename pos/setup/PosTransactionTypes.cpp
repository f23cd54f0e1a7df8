/*
 * Reads the POSTRANSACTION rows into plain structs in one pass. The station's "code=series" lines
 * are first parsed into a lookup by code, which the row loop consults before falling back to the
 * row's own DS_ID. The query runs in the caller's transaction, and nothing is kept between calls.
 */
#include "PosTransactionTypes.h"

#include <core/db/fbquery.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

std::vector<TPosTransactionType> ReadPosTransactionTypes(fb::Transaction &transaction, const QString &stationSeries)
{
    QHash<int, int> series;
    for (const QString &line : stationSeries.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        // A line without "=" leaves idOk false and is skipped, as is one whose numbers do not
        // parse: "5=12" gives code 5 series 12, "5=" gives nothing. A code named twice keeps its
        // last line.
        const qsizetype equals = line.indexOf(u'=');
        bool codeOk = false;
        bool idOk = false;
        const int code = line.left(equals).trimmed().toInt(&codeOk);
        const int id = equals < 0 ? 0 : line.mid(equals + 1).trimmed().toInt(&idOk);
        if (codeOk && idOk)
            series.insert(code, id);
    }
    std::vector<TPosTransactionType> types;
    fb::Query query(&transaction, QStringLiteral("SELECT * FROM POSTRANSACTION PTR ORDER BY PTR.PTR_CODE"));
    query.execute();
    // Only "T" counts as set; a null reads as empty text and so as false.
    const auto flag = [&query](const char *column) { return query.value(QLatin1String(column)).toString() == u"T"; };
    while (query.next()) {
        TPosTransactionType type;
        type.Id = query.value(QStringLiteral("PTR_ID")).toInt();
        type.Code = query.value(QStringLiteral("PTR_CODE")).toInt();
        type.Description = query.value(QStringLiteral("PTR_DESC")).toString().left(29);
        type.SeriesId = series.value(type.Code, query.value(QStringLiteral("DS_ID")).toInt());
        type.Fiscal = flag("PTR_FISCAL");
        type.Operation = query.value(QStringLiteral("PTR_OPERATION")).toInt();
        type.RequestCode = query.value(QStringLiteral("PTR_REQCODE")).toInt();
        type.Print = flag("PTR_PRINT");
        type.EnableInvoice = flag("PTR_ENABLEINVOICE");
        type.CheckTaxId = flag("PTR_CHECK_AFM");
        const bool printForm = type.Operation == 3;
        type.Packing = !printForm || flag("PTR_PACKING");
        type.ShareDiscount = !printForm || flag("PTR_SHDISC");
        types.push_back(type);
    }
    return types;
}

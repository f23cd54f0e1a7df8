/*
 * Works out which path a printer has on a given computer and how the built-in PDF printer names
 * its output. A definition is read in one query, and the computer's own path, if it has one, wins
 * over the printer's default.
 */
#include "PrinterPath.h"

#include <core/appfolder.h>
#include <core/db/fbquery.h>
#include <core/text/environment.h>

#include <QDir>

QString EffectivePrinterPath(const QVariant &portPath, const QString &defaultPath)
{
    const QString port = portPath.isNull() ? QString() : portPath.toString();
    return port.isEmpty() ? defaultPath : port;
}

std::optional<TPrinterDefinition> ReadPrinterDefinition(fb::Transaction &transaction, int printerId,
                                                        const QString &pcName)
{
    // The computer name is tested in the join condition and not in WHERE. A printer without a row
    // for this computer is therefore still returned, with a null PP_PATH that leads to the default
    // path.
    fb::Query query(&transaction, QStringLiteral("SELECT PR.PR_ID, PR.PR_DESC, PR.PR_PATH, PR.PR_DATA, PP.PP_PATH "
                                                 "FROM PRINTER PR "
                                                 "LEFT OUTER JOIN PRINTERPORT PP ON PR.PR_ID = PP.PR_ID "
                                                 "AND PP.PP_PCNAME = :PP_PCNAME "
                                                 "WHERE PR.PR_ID = :PR_ID"));
    query.setParam(QStringLiteral("PP_PCNAME"), pcName);
    query.setParam(QStringLiteral("PR_ID"), printerId);
    query.execute();
    if (!query.next())
        return std::nullopt;
    TPrinterDefinition printer;
    printer.Id = int(query.asInt64(0));
    printer.Description = query.isNull(1) ? QString() : query.asString(1);
    printer.Path = EffectivePrinterPath(query.value(4), query.isNull(2) ? QString() : query.asString(2));
    printer.Data = PrinterDataRecord::FromBytes(query.isNull(3) ? QByteArray() : query.asBytes(3));
    query.close();
    return printer;
}

std::optional<TPrinterDefinition> ReadPrinterDefinition(fb::Transaction &transaction, int printerId)
{
    return ReadPrinterDefinition(transaction, printerId, GetPCName());
}

QString PrinterPathOnThisComputer(fb::Transaction &transaction, int printerId)
{
    const std::optional<TPrinterDefinition> printer = ReadPrinterDefinition(transaction, printerId);
    return printer ? printer->Path : QString();
}

const QString &PdfPrinterName()
{
    // A function-local static is built once on first use, so the returned reference stays valid
    // for callers.
    static const QString name = QStringLiteral("Kestrano Print to PDF");
    return name;
}

QString PdfPrinterFolder()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices"));
}

QString PdfPrinterFileName(const QString &title)
{
    QString name;
    for (const QChar c : title) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            name += u'_';
        else
            name += c;
    }
    // Single dots survive: "a.b" is kept, while "a...b" becomes "a_.b".
    while (name.contains(QStringLiteral("..")))
        name.replace(QStringLiteral(".."), QStringLiteral("_"));
    name = name.trimmed();
    // A title that is empty, blank or a lone dot would leave no usable name, so it gives
    // "document.pdf".
    if (name.isEmpty() || name == u".")
        name = QStringLiteral("document");
    return name + QStringLiteral(".pdf");
}

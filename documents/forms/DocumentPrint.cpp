/*
 * Holds the print handler in a function-local static, created on first use and returned by
 * reference, so that an assignment through that reference serves the print requests that follow.
 */
#include "DocumentPrint.h"

#include <core/ui/Dlgs.h>

#include <QCoreApplication>

TDocumentPrintHandler &DocumentPrintHandler()
{
    static TDocumentPrintHandler handler;
    return handler;
}

void PrintDocument(const TDocumentPrintRequest &request)
{
    if (const TDocumentPrintHandler &handler = DocumentPrintHandler()) {
        handler(request);
        return;
    }
    if (!request.AfterSave)
        ShowMessageKind(QCoreApplication::translate("TDocForm", "Η εκτύπωση δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"),
                        QString(), MessageIcon::Warning);
}

/*
 * Connects callers to a print dialog that the reports supply at start-up as a function. Until then
 * the preview call just returns false, which ShowPrintDestination turns into a message.
 */
#include "PrintDestination.h"

#include <core/ui/Dlgs.h>

#include <QCoreApplication>

TPrintDestinationDialog &PrintDestinationDialog()
{
    // Created on first use, so it can be filled whatever the initialisation order.
    static TPrintDestinationDialog dialog;
    return dialog;
}

bool ShowPrintDestination(TDataSet &data, const QString &title, QWidget *parent, TPrintDestination destination)
{
    if (PreviewPrintDestination(data, title, destination, parent))
        return true;
    ShowMessageKind(QCoreApplication::translate("PrintDestination",
                                                "Η εκτύπωση δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"),
                    QString(), MessageIcon::Information);
    return false;
}

bool PreviewPrintDestination(TDataSet &data, const QString &title, TPrintDestination destination, QWidget *parent)
{
    // Calling an empty std::function would throw.
    if (!PrintDestinationDialog())
        return false;
    PrintDestinationDialog()(data, title, parent, destination);
    return true;
}

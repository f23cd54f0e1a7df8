/*
 * Shows the reports' print dialog through a replaceable function, or a message while none is set.
 */
#include "PrintDestination.h"

#include <core/ui/Dlgs.h>

#include <QCoreApplication>

// Returns a reference so that start-up code can assign the function; it is built empty on the
// first call.
TPrintDestinationDialog &PrintDestinationDialog()
{
    static TPrintDestinationDialog dialog;
    return dialog;
}

void ShowPrintDestination(TDataSet &data, const QString &title, QWidget *parent)
{
    if (PrintDestinationDialog()) {
        PrintDestinationDialog()(data, title, parent);
        return;
    }
    ShowMessageKind(QCoreApplication::translate("PrintDestination",
                                                "Η εκτύπωση δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"),
                    QString(), 2);
}

/*
 * Picks the translated sentence by pending alone: zero gives the nothing-to-send text, otherwise 3
 * and 5 fill %1 and %2.
 */
#include "PendingSendReport.h"

#include <QCoreApplication>

QString PendingSendReportText(int accepted, int pending)
{
    if (pending == 0)
        return QCoreApplication::translate("TPendingSend", "Δεν υπάρχουν εκκρεμή παραστατικά για αποστολή.");
    return QCoreApplication::translate("TPendingSend", "Στάλθηκαν %1 από %2 εκκρεμή παραστατικά.")
        .arg(accepted)
        .arg(pending);
}

/*
 * Joins the translated text and a suffix; step & 3 wraps 4 back to 0.
 */
#include "WaitingText.h"

#include <QCoreApplication>

QString WaitingText(int step)
{
    static const char *const steps[] = {"", " .", " . . ", " . . ."};
    return QCoreApplication::translate("PeripheralForms", "Παρακαλώ περιμένετε") + QLatin1String(steps[step & 3]);
}

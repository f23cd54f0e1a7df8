/*
 * Keeps the one printer dialog function of the process, empty until one is assigned.
 */
#include "PrinterChoice.h"

TPrinterChoiceDialog &PrinterChoiceDialog()
{
    static TPrinterChoiceDialog dialog;
    return dialog;
}

#pragma once

#include <framework/printing/PrinterChoice.h>

#include <QList>
#include <QString>

namespace fb {
class Transaction;
}

// A printer the choice dialogs offer.
struct TOfferedPrinter
{
    int Id = 0;
    QString Description;
};

// Every PRINTER row whose record marks it for kind (TextPrinter or
// GraphicsPrinter not 0), in the order the table returns them.
QList<TOfferedPrinter> OfferedPrinters(fb::Transaction &transaction, TPrinterKind kind);

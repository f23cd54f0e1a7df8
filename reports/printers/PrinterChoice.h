#pragma once

#include <QList>
#include <QString>

namespace fb {
class Transaction;
}

// The kind of printing a printer is chosen for.
enum class TPrinterKind { Text, Graphic };

// A printer the choice dialogs offer.
struct TOfferedPrinter
{
    int Id = 0;
    QString Description;
};

// Every PRINTER row whose record marks it for kind (TextPrinter or
// GraphicsPrinter not 0), in the order the table returns them.
QList<TOfferedPrinter> OfferedPrinters(fb::Transaction &transaction, TPrinterKind kind);

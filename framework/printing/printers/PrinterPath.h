#pragma once

#include "PrinterDataRecord.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace fb {
class Transaction;
}

// The path of a printer on a computer: PP_PATH of the computer's PRINTERPORT row
// when that row exists and its path is not empty, else PR_PATH. A path is only
// ever the name of a printer queue (or, for the print forms, a fiscal printer's
// description): callers hand it to the printing system by name and never open it
// as a file or run it.
QString EffectivePrinterPath(const QVariant &portPath, const QString &defaultPath);

// The printer path that writes PDF files into the program folder's "_Invoices"
// instead of a printer queue: offered among the paths of every computer, so that
// documents print without any printer installed.
const QString &PdfPrinterName();
// The folder that printer writes into: "_Invoices" in the program folder.
QString PdfPrinterFolder();
// The PDF file name of a title: separators, "..", ":" and control characters
// replaced, ".pdf" appended.
QString PdfPrinterFileName(const QString &title);

// One PRINTER row as this computer sees it.
struct TPrinterDefinition
{
    int Id = 0;
    QString Description;
    // EffectivePrinterPath for the computer asked about.
    QString Path;
    // PR_DATA read the tolerant way (PrinterDataRecord::FromBytes).
    PrinterDataRecord Data;
};

// The printer printerId with its path on the computer pcName; none when PRINTER
// has no such row. Reads on the given transaction.
std::optional<TPrinterDefinition> ReadPrinterDefinition(fb::Transaction &transaction, int printerId,
                                                        const QString &pcName);
// The same for this computer (GetPCName()).
std::optional<TPrinterDefinition> ReadPrinterDefinition(fb::Transaction &transaction, int printerId);

// The path of printerId on this computer; empty when the printer does not exist
// or has no path.
QString PrinterPathOnThisComputer(fb::Transaction &transaction, int printerId);

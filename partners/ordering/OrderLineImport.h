#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace fb {
class Transaction;
}

// Lines added to a supplier order from text: a file of scanned barcodes, a
// portable terminal's order files or a store-terminal document.

// A line the import could not place, as the error list "Κατάσταση λαθών" shows it.
struct TOrderImportError
{
    QString Barcode;
    QString Name;
    QString Quant;
    QString Comment;
};

// Whether a scanned barcode may become a line, and the barcode the line takes.
// Import mode 2 asks the item master (GETPRICE); the other modes the supplier
// list, and with OK Markets also an item whose supplier code is a list row's
// code (the line then takes that row's barcode). Nothing when unknown.
std::optional<QString> KnownOrderBarcode(fb::Transaction &transaction, const QString &barcode, int importMode,
                                         bool okMarkets);

// What the import needs of the order's lines.
struct TOrderLineTarget
{
    // The barcode a known scanned barcode stands for; nothing when unknown.
    std::function<std::optional<QString>(const QString &barcode)> Known;
    // An order line with the barcode exists already.
    std::function<bool(const QString &barcode)> HasLine;
    // Appends and posts a line; throws when the line cannot be added.
    std::function<void(const QString &barcode, double quantity)> AppendLine;
};

// Reads barcode, quantity and (withDescription) description from each line and
// adds the known barcodes; the rest come back as errors: "Άγνωστο barcode",
// "Το barcode υπάρχει ξανά." or "Μη αναμενόμενο σφάλμα". Blank barcodes are skipped.
QList<TOrderImportError> ImportOrderLines(const QStringList &lines, QChar separator, bool withDescription,
                                          const TOrderLineTarget &target);

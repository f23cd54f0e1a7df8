#pragma once

#include <QString>

#include <functional>

class T_Retail;

namespace fb {
class Transaction;
}

// The stored receipt whose series asks for extra printed copies.
struct TReceiptCopies
{
    fb::Transaction *Transaction = nullptr;
    T_Retail *Engine = nullptr;   // the POS keys answer the questions
    qint32 SeriesId = 0;
    qint32 ReceiptId = 0;
    qint32 SiteNumber = 0;
    QString Title;          // series code + document number
    bool HasCard = false;   // the receipt carries a loyalty card
    // Some sale line carries add-ons (forms of add-on items print only then).
    bool HasLineAddOns = false;
    // Shows a text in the print panel of the status bar (empty clears it).
    std::function<void(const QString &text)> ShowStatus;
};

// Prints the copies listed for the series (DOCSERIESPRINT, in DSP_NO order):
// print mode 1 asks with Yes as default, 2 asks with No, 3 prints without
// asking, any other mode not at all; DSP_COPIES copies each. A form for card
// receipts (document kind 7) is skipped for a receipt without a card. A failed
// copy is told to the operator and the next one follows.
void PrintReceiptCopies(const TReceiptCopies &receipt);

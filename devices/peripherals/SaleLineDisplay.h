#pragma once

#include <QString>

// A screen display that shows the receipt's lines and total itself (the
// maker's second screen display); the POS driver hands it every line.
class TSaleLineDisplay
{
public:
    virtual ~TSaleLineDisplay() = default;
    // Line n >= 1 adds line n with the receipt's total, 0 starts a new
    // receipt, -1 is a price check (the item's description, code and unit
    // price), -2 refreshes the panels; other negative numbers only add a line.
    // The header is the transaction's name.
    virtual void ShowSaleLine(qint32 line, qint32 kind, const QString &description, const QString &code,
                              const QString &header, double total, double value, double price,
                              double quantity) = 0;
};

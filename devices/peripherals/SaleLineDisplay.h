#pragma once

#include <QString>

// A screen display that shows the receipt's lines and total itself (the
// maker's second screen display); the POS driver hands it every line.
class TSaleLineDisplay
{
public:
    virtual ~TSaleLineDisplay() = default;
    // line n >= 1 adds line n, 0 starts a new receipt, -1 shows the total
    // panel, -2 refreshes the panels.
    virtual void ShowSaleLine(qint32 line, qint32 kind, const QString &info, const QString &code,
                              const QString &description, double quantity, double price, double value,
                              double total) = 0;
};

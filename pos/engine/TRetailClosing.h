#pragma once

#include <QString>
#include <QtGlobal>

class TRetailReceipt;

// The closing of the receipt: the number, date and document kind it is stored
// with, as the device or the series give them, and a packing receipt's lines
// folded for the store. The device's request layer and the receipt store reach
// the receipt only through these; the engine holds it as Closing.
class TRetailClosing
{
public:
    explicit TRetailClosing(TRetailReceipt &receipt) : m_receipt(receipt) {}
    TRetailClosing(const TRetailClosing &) = delete;
    TRetailClosing &operator=(const TRetailClosing &) = delete;

    // The receipt's number and date, as the device or the series give them (an
    // empty number: the series numbers none).
    void NumberReceipt(const QString &number);
    void DateReceipt(double day);
    // The document kind of the receipt's series, as the store reads it.
    void TakeDocumentKind(qint32 kind);
    // A packing receipt stored without a device: each void, refund and discount
    // merges into the sale it corrects.
    void MergeLineCorrections();

private:
    TRetailReceipt &m_receipt;
};

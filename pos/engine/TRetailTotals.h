#pragma once

#include "RetailRecords.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

// One VAT category of the station: slots 1 to 8 of the engine's VAT table.
struct TVatSlot
{
    QChar Letter;
    double Rate = 0.0;
};

// The slot (1 to 8) of a VAT letter in the table: the letter itself, or its place
// counted from the first slot's letter (a-h, A-H, 1-8, Α-Θ, α-θ). A zero
// character is found at slot 0; an empty text is not found.
bool FindVatSlotIn(const std::array<TVatSlot, 9> &table, const QString &text, qint32 &index);

// The receipt's totals over its sale lines and the computation of each line.
// Line computation is memoised: a line whose record still holds what its last
// computation left is not computed again, unless something the computation
// reads outside the line changed (the context). While a sale line is checked and
// committed the totals of the leading committed lines are kept, so a commit
// costs the same at the thousandth line as at the tenth.
class TRetailTotals
{
public:
    using Lines = std::vector<std::unique_ptr<TSaleLine>>;

    // What the computation reads outside the lines: the receipt's kind and
    // discount display, the currency decimals and the VAT table. A change of any
    // of them starts a new epoch: every memo made before is stale.
    void SetContext(const TReceiptRec &receipt, qint32 decimals, const std::array<TVatSlot, 9> &vat);
    // The line computed in the context last set.
    void ComputeLine(TSaleLine &sale);
    // The receipt's totals over its lines (amounts, points, items, the sums per
    // VAT category, the subtotal discount shared out), in the context last set.
    void Recalc(TReceiptRec &receipt, Lines &lines);
    // Set while a sale line is checked and committed: the totals of the committed
    // lines are taken as kept. Every other computation checks every line.
    void SetTrustCommitted(bool trust) { m_trustCommitted = trust; }

private:
    static bool MemoMatches(const TSaleLine &line, quint64 epoch);

    quint64 m_epoch = 1;
    qint32 m_receiptKind = 0;
    quint8 m_showDiscounts = 0;
    qint32 m_decimals = 2;
    std::array<TVatSlot, 9> m_vat{};
    // The receipt totals over the leading committed lines, none of them with a
    // subtotal discount share. A committed line is never changed again except by
    // a subtotal discount, so those lines need no new computation; each carries
    // its stamp, which a line put in its place does not.
    struct CommittedTotals
    {
        quint64 Epoch = 0;
        std::vector<const TSaleLine *> Lines;
        double Total = 0.0;
        qint32 Points = 0;
        double ItemCount = 0.0;
        std::array<double, 8> Gross{};
        std::array<double, 8> Net{};
    };
    CommittedTotals m_committed;
    quint64 m_nextStamp = 1;
    bool m_trustCommitted = false;
};

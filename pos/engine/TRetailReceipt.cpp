#include "TRetailReceipt.h"

#include <algorithm>
#include <cstddef>

TSaleLine *TRetailReceipt::CurrentLine() const
{
    const qint32 n = Status.Receipt.SaleCount;
    if (n < 1 || std::size_t(n) > SaleLines.size())
        return nullptr;
    return SaleLines[std::size_t(n - 1)].get();
}

bool TRetailReceipt::SaleHasLines() const
{
    return std::any_of(SaleLines.cbegin(), SaleLines.cend(), [](const auto &line) { return line->rec.Committed != 0; });
}

double TRetailReceipt::SumByItem(const QString &code) const
{
    double sum = 0.0;
    for (const auto &line : SaleLines) {
        if (line->rec.Code.text() == code)
            sum += line->rec.Quantity;
    }
    return sum;
}

#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace fb {
class Transaction;
}

// The cash desks (CASH) and their Z reports, without the windows.

// A typed network address with commas made dots and blanks removed; empty
// (none) when it then holds exactly three dots and what remains without them
// is not all digits. Any other text is accepted as normalised.
std::optional<QString> NormaliseDeskAddress(const QString &typed);

// The POS numbers of receipts without a desk get one each, numbered on after
// the highest CA_NO and described "<prefix><n>". withDeskColumn adds the
// CA_POS values of receipts after their RC_POS values (the record form's
// command). Runs on the transaction without committing; the count added.
int AddInitialDesks(fb::Transaction &transaction, const QString &prefix, bool withDeskColumn);

// The VAT rate of each category 1..8 by the first VAT row (in VAT_CODE order)
// whose letter gives it; 0 where none does.
std::array<double, 9> CategoryVatRates(fb::Transaction &transaction);

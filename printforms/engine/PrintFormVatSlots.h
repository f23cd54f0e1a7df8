#pragma once

#include <array>
#include <optional>

namespace fb {
class Transaction;
}

// The applied VAT rate of each of a document's eight VAT slots (RC_TOTNVn and
// RC_TOTFVn; element 0 unused), read from the lines that make the slot up: the
// lines of one VAT code, else of one applied rate, whose net and VAT add up to the
// slot's stored figures. The writers number the slots each their own way (the till
// by the place of the code among the site's VAT codes in code order, the document
// windows by the code's letter), so the stored figures decide. A slot without
// figures, or whose figures no group of lines gives, has no rate here.
std::array<std::optional<double>, 9> DocumentVatSlotRates(fb::Transaction &transaction, int rcId, int rcPos);

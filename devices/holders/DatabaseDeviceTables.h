#pragma once

#include <devices/fiscal/PosTables.h>

namespace fb {
class Transaction;
}

// The VAT rates and departments of the database as a driver takes them.

// Element k the rate (VAT_DATA) of the VAT codes of category k (VatCodeToIndex
// of the code's first character); codes without a category are left out.
TArrVatData ReadDatabaseVatRates(fb::Transaction &transaction);
// Element DP_NO (numbers from 1; others left out): the VAT category of the
// department's VAT code, its default-for-VAT flag (DEP_DEFVAT "T") and the first
// 19 characters of DP_DESC; missing numbers in between stay empty.
TArrDepData ReadDatabaseDepartments(fb::Transaction &transaction);

#pragma once

#include <documents/model/DocumentCalculator.h>
#include <documents/model/DocumentModel.h>

// What the current series switches on in the entry form; re-read whenever the
// shown document or its series changes.
struct TDocSeriesSettings
{
    // The kind of the series and its flags.
    TDocKind Kind;
    int SeriesFlags = 0;     // DS_FLAG
    int Restrictions = 0;    // RS_FLAG: read-only fields (TSeriesRestriction)
    // The automatic line price and the VAT-inclusive-price flag of the form.
    TPriceSource PriceSource = TPriceSource::None;
    bool IncludesVat = false;
    bool StrictPayment = false;
    bool DateCheck = false;
    bool PartyComment = false;
    bool NewLineAfterItem = false;
    bool QuantityFromValue = false;
    bool CascadeDiscount = false;  // DS_CALCDISCP
    bool SupplierDiscount = false; // DS_SUPPDISCP
    bool Recalc = false;           // DS_RECALC
    bool UniqueDocument = false;   // DS_DOCUNIQUE
    bool PublicSector = false;     // DS_B2G
    bool Representative = false;   // DS_SHOWACC2: the representative fields shown
    bool CodeToTaxNo = false;      // DS_CODETOAFM: the representative by tax number
    // Payment mode of the series (PM_ID, PM_CODE; 0 none).
    int PayModeId = 0;
    int PayModeCode = 0;
};

// RS_FLAG bits: the fields a series makes read-only.
namespace TSeriesRestriction {
constexpr int Price = 1 << 0;
constexpr int LineDiscount = 1 << 1;
constexpr int LineValue = 1 << 2;
constexpr int Quantity = 1 << 3;
constexpr int HeaderPercent = 1 << 4;
constexpr int HeaderDiscount = 1 << 5;
constexpr int Payable = 1 << 6;
constexpr int Date = 1 << 7;
constexpr int Till = 1 << 8;
constexpr int Operator = 1 << 9;
constexpr int VatAnalysis = 1 << 10;
} // namespace TSeriesRestriction

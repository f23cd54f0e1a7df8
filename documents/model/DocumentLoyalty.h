#pragma once

#include "LoyaltyRules.h"

class TDataSet;

// The loyalty rules on a document held in datasets, as the sales window holds it:
// the header (RC_VALUE, RC_DISC, RC_DISCP, RC_PTDEB, RC_PTDEB2, RC_PTCRED) and the
// lines (IT_BARCODE, IP_POINT, IS_QUANT, IS_PRICE, IS_DISCP, LINEVAL and the
// window's own HL and DS). A field the dataset lacks reads as 0 and is not
// written. The lines are walked from the first with the controls disabled, and
// the current line is kept.

// Runs the engine and writes back what it changed: the points always, the
// discounts and line marks only where a rule set them. False when nothing ran (no
// card, or a present was applied).
bool RunLoyaltyOnDataSets(TLoyaltyEngine &engine, bool hasCard, TDataSet &header, TDataSet &lines, bool finalRun);

// The chosen present on the header (see TLoyaltyEngine::ApplyPresent); true when
// it was applied and written.
bool ApplyPresentToHeader(TLoyaltyEngine &engine, const TPresent &present, TDataSet &header);

// The header values the engine reads.
TLoyaltyHeader ReadLoyaltyHeader(const TDataSet &header);

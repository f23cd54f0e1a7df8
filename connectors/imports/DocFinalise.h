#pragma once

namespace fb {
class Transaction;
}
struct TPostingSwitches;

// The new key of a finalised temporary document.
struct TFinalisedKey
{
    int RcId = 0;
    int RcPos = 0;
};

// "Μετατροπή" of a temporary document (state 4): on the transaction, the
// document moves to a new RC_ID from RECEIPT_SEQ and this site's position
// (RC_POS, CA_POS, IS_POS, PT_POS = site), becomes final (state 0) with its
// series' kind on header and lines, keeps its number and series, and is posted
// into the totals as a new document. The caller commits, or rolls back on an
// exception.
TFinalisedKey FinaliseTemporaryDocument(fb::Transaction &transaction, int rcId, int rcPos, int site,
                                        const TPostingSwitches &switches);

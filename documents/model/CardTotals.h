#pragma once

#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace fb {
class Transaction;
}

// Loyalty cards: the per-site point totals (CARDTOTAL, kept by the database
// triggers on document inserts and deletes) and what the card windows need
// without widgets.

// The document kind of the points documents.
constexpr int LoyaltyPointsKind = 210;
// The document type of the points documents' series.
constexpr int LoyaltyPointsDocType = 10;

// This site's serial number (APPINFO SERIALID); 0 when not set.
int SiteSerialId(fb::Transaction &transaction);

// The positions whose documents count for this site: the site itself, then the
// cash registers of the branch whose serial is the site's.
QList<int> CardTotalPositions(fb::Transaction &transaction, int site);

// Rebuilds this site's CARDTOTAL rows from the documents of the positions, by the
// triggers' rule: final documents (RC_STATE 0) with a card, of a kind that counts
// for cards (DK_AC_DF 1) and not marked to be skipped (RC_CARDNUM 2), add their
// points times DK_CANC_F; the visit counter counts +1 for such a document of a
// non-cancelling kind other than the points kind and -1 for a cancelling one. Every
// row of the site is set to zero first (CTL_PRESENTS is left alone) and a card with
// documents but no row of the site gets one. On the caller's transaction, which
// the caller commits or rolls back as one unit; a failing statement throws.
void RebuildCardTotals(fb::Transaction &transaction, int site, const QList<int> &positions);

// A document (any RECEIPT row) carries the card.
bool CardHasDocuments(fb::Transaction &transaction, const QString &cardCode);

// The card's totals over all sites (GETPOINTS(code, 0)); zero without totals.
struct TCardTotals
{
    double Debit1 = 0;
    double Credit1 = 0;
    double Debit2 = 0;
    double Credit2 = 0;
};
TCardTotals ReadCardTotals(fb::Transaction &transaction, const QString &cardCode);

// The four amounts of a points document in the order RC_PTDEB, RC_PTDEB2,
// RC_PTCRED, RC_PTCRED2.
using TPointAmounts = std::array<double, 4>;

// A preset amount of magnitude 0.0001 or less is not preset.
bool IsPointsPreset(double amount);
// An amount of a points document lies within -100000000 ... 100000000.
bool PointsAmountInRange(double amount);

// The presets that take a card's totals to zero (box 1: collection 1, box 2:
// collection 2).
TPointAmounts ZeroingPresets(const TCardTotals &totals, bool collection1, bool collection2);
// The presets that move the totals onto a card (negate them to take them off).
TPointAmounts TransferPresets(const TCardTotals &totals, int sign);

// One points document a card operation asks for: the card, its presets and the
// comment; the opener shows it and answers whether it was saved.
struct TPointsDocumentRequest
{
    QString CardCode;
    TPointAmounts Presets{};
    QString Comment;
};
using TPointsDocumentOpener = std::function<bool(const TPointsDocumentRequest &)>;

// A transfer of the source card's totals to the target: a document taking them off
// the source and, only once that one was saved, a document adding them to the
// target. The number of documents saved (0, 1 or 2).
int TransferCardPoints(const QString &sourceCode, const TCardTotals &sourceTotals, const QString &targetCode,
                       const TPointsDocumentOpener &open);

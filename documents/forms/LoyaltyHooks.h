#pragma once

#include <QString>

#include <functional>

class TSalesDocForm;

namespace fb {
class Transaction;
}

// What the sales window keeps of the card on its document for the loyalty rules.
// A new document clears it; a card selection sets the card and its balances and
// clears the birthday gift.
struct TSalesLoyaltyState
{
    // The document's card code (empty: no card).
    QString CardCode;
    // The card's points balances of collections 1 and 2 over all sites, as the
    // card look-up brought them.
    double CardPoints1 = 0;
    double CardPoints2 = 0;
    // The user accepted the birthday gift for this document.
    bool BirthdayGift = false;
    // A present was applied: no later recalculation of this document.
    bool PresentApplied = false;
    // The presents of the day that the card's points reach.
    bool PresentsAvailable = false;
    // Set while the rules write header fields, sum the lines or highlight a line,
    // so that the window's change handlers do not start them again.
    bool EngineWriting = false;
    bool SummingLines = false;
    bool SettingHighlight = false;
};

// The loyalty rules of a sales document that carries a card: the bonus rules that
// earn points and give discounts, the birthday rewards and the presents offered at
// saving. The sales window calls them only through these hooks, which the loyalty
// subsystem fills at start-up; each one left empty does nothing, so until then a
// document with a card records its card, visit and points columns as entered and
// no rule applies. The window keeps the state the rules share in
// TSalesDocForm::Loyalty.
struct TLoyaltyHooks
{
    // The document's points and discounts again, after a change of the payable
    // amount or when the document enters edit (finalRun false) and from the offer of
    // presents (finalRun true).
    std::function<void(TSalesDocForm &form, bool finalRun)> RecalcLoyalty;
    // The user said Yes to saving: the presents the card's points reach.
    std::function<void(TSalesDocForm &form)> OfferPresents;
    // In the saving transaction, after the header is written (RC_ID and RC_POS are
    // known): records the presents given on the document. An exception fails the
    // save.
    std::function<void(TSalesDocForm &form, fb::Transaction &transaction)> StorePresents;
};

TLoyaltyHooks &LoyaltyHooks();

#pragma once

#include "LoyaltyHooks.h"

#include <documents/model/LoyaltyRules.h>

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TDataSet;

// What the loyalty rules reach of a sales window: its header and lines (the lines
// with IP_POINT, LINEVAL and the window's HL and DS), the loyalty state it keeps,
// its transaction and its payment step.
struct TSalesLoyaltyAccess
{
    TDataSet *Header = nullptr;
    TDataSet *Lines = nullptr;
    TSalesLoyaltyState *State = nullptr;
    fb::Transaction *Transaction = nullptr;
    // Clears the payments-entered mark and runs the payment step again.
    std::function<void()> RepeatPayments;
    QWidget *Owner = nullptr;
};

// The sales window gives the loyalty rules their access to it here (one line where
// the window is built: SalesLoyaltyAccess() = [](TSalesDocForm &form) { ... };).
// Until it does, the hooks do nothing.
std::function<TSalesLoyaltyAccess(TSalesDocForm &form)> &SalesLoyaltyAccess();

// The offer of presents, replaceable for tests: the question "Υπάρχουν Δώρα !
// \r\nΝα αποδοθούν;" (true: Yes) and the present list (the chosen present; empty
// when cancelled).
struct TPresentOfferDialogs
{
    std::function<bool(const QString &question)> Ask;
    std::function<std::optional<TPresent>(const QString &card, const QString &name, double points1, double points2,
                                          QWidget *owner)>
        Choose;
};
TPresentOfferDialogs &PresentOfferDialogs();

// The rules on the document (see TLoyaltyEngine::Recalc), the header's points and
// discounts written with the state's engine-writing mark set.
void RecalcSalesLoyalty(const TSalesLoyaltyAccess &access, bool finalRun);
// At save confirmation: the final run, then the presents the points reach offered;
// a chosen money present that stays below the payable is applied, the payments are
// taken again and the present is kept for StoreSalesPresents.
void OfferSalesPresents(const TSalesLoyaltyAccess &access);
// In the saving transaction after the header is written: the present applied to the
// document becomes its RECEIPTPRESENT row. A failing insert fails the save.
void StoreSalesPresents(const TSalesLoyaltyAccess &access, fb::Transaction &transaction);

// Fills LoyaltyHooks() with the functions above over SalesLoyaltyAccess().
void InstallLoyaltyHooks();

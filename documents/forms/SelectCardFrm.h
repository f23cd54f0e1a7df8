#pragma once

#include <documents/model/CardTotals.h>

#include <framework/recordforms/GenDbForm.h>

#include <QString>

#include <optional>

class TFIBDataSet;

// A card chosen in "Επιλογή κάρτας", with its totals over all sites.
struct TPickedCard
{
    QString Code;
    TCardTotals Totals;
    double Balance1 = 0; // CD_TPOINT1
    double Balance2 = 0; // CD_TPOINT2
};

// "Επιλογή κάρτας": the cards with, for both collections, the points earned ("Σύν. Αγορών"),
// spent ("Σύν. Δώρων") and left ("ΥΠΟΛΟΙΠΟ") over all sites; a list to choose from, never
// edited. OK keeps the current card and closes; cancelling keeps nothing.
class TSelectCardFrm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TSelectCardFrm(QWidget *parent = nullptr);
    ~TSelectCardFrm() override;

    // The card kept by OK; empty until then.
    std::optional<TPickedCard> Chosen;

    TFIBDataSet *CardFDS;

protected:
    void FormShow() override;

private:
    void KeepCurrent();
};

// Shows the picker modally; the card chosen, empty when cancelled or when no card is current.
std::optional<TPickedCard> PickCard(QWidget *owner);

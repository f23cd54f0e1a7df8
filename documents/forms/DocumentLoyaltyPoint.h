#pragma once

#include "DocForm.h"

#include <documents/model/CardTotals.h>

#include <QString>

class QLabel;
class QToolButton;
class TDBEdit;

// "Πόντοι Κάρτας": a points document (a RECEIPT of a type-10 series, kind 210) that
// changes a card's points by hand: "Αλλαγή Πόντων" (RC_PTDEB, RC_PTDEB2) and
// "Αλλαγή Δώρων" (RC_PTCRED, RC_PTCRED2), each with a sign button, beside the card's
// current balances. The caller gives the card, up to four presets (an amount of
// magnitude 0.0001 or less is no preset and stays editable; a preset one is fixed)
// and a comment before the window is shown. The database posts the amounts into
// the card's totals when the document is stored or deleted.
class TDocumentLoyaltyPoint final : public TDocForm
{
    Q_OBJECT
public:
    explicit TDocumentLoyaltyPoint(QWidget *parent = nullptr);

    // What the new document starts with.
    void SetRequest(const TPointsDocumentRequest &request);

    void SetDocumentDefaults() override;

    // The sign button of an amount column.
    void NegateAmount(const QString &field);

    TDBEdit *EdCard;
    QLabel *LblCardName;
    QLabel *LblBalance1;
    QLabel *LblBalance2;
    TDBEdit *EdAmount[4];

private:
    void ShowCard();
    void CheckAmounts(bool &result);

    TPointsDocumentRequest m_request;
};

// A points document for the request in a window of its own, modal, or unattended
// (filled, saved and closed without questions); true when it was saved.
bool RunPointsDocument(const TPointsDocumentRequest &request, bool unattended, QWidget *owner);

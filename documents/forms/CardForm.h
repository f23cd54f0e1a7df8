#pragma once

#include "SelectCardFrm.h"

#include <documents/model/CardTotals.h>

#include <framework/recordforms/GenDbForm.h>

#include <QDate>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class TDataSource;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TFIBDataSet;
class TFormRegistry;

// "Κάρτες Πιστότητας": the loyalty cards with their member data and category
// ("Σταθερά"), their totals over all sites with the card's documents and the
// analysis by site ("Κίνηση"), and the ledger by bonus rule or present
// ("Καρτέλα"). The point operations ("Μηδενισμός", "Προσθαφαίρεση", the transfers)
// open points documents; a card that a document carries is never deleted.
class TCardForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TCardForm(QWidget *parent = nullptr);
    ~TCardForm() override;

    // The point operations on the current card.
    void ZeroPoints();
    void AddPoints();
    void TransferToCard();
    void TransferFromCard();
    // A double-click on the card's documents: the document in its own window, modal
    // (type 10 in the points document window, others in the sales document window).
    void OpenCurrentDocument();
    // "Ανάλυση Καταστημάτων": the totals per site.
    void ShowSiteAnalysis();
    // "Χάρτης": the address search over the card's place; OK takes the place into the record.
    void BtnMapClick();
    // "Δώρα" / "Πόντοι": switches the ledger between the bonus rules and the presents.
    void ToggleLedger();
    // The ledger's documents for the selected rule or present between the dates.
    void OpenLedgerDocuments();

    // Replaceable for tests: the points document (saved: true), the card picker (the
    // chosen card with its totals, empty when cancelled) and the site analysis list.
    TPointsDocumentOpener OpenDocument;
    std::function<std::optional<TPickedCard>()> PickCard;
    std::function<void(TDataSet &sites)> ShowSites;
    // The registered record window of a class on a condition, modal (false: not available).
    std::function<bool(const QString &className, const QString &condition, int rightId)> OpenDocumentWindow;

    TFIBDataSet *CardFDS;
    TFIBDataSet *CardModeFDS;
    TFIBDataSet *DocumentsFDS;
    TFIBDataSet *BonusFDS;
    TFIBDataSet *PresentFDS;
    TFIBDataSet *LedgerFDS;
    TDataSource *DocumentsSource;
    TDataSource *LedgerListSource;
    TDataSource *LedgerSource;
    QCheckBox *ChkActive;
    QPushButton *BtnMap;
    QPushButton *BtnSites;
    QToolButton *BtnLedger;
    QWidget *PanStartDates;
    QLabel *LblStartDates;
    TDBGrid *DocumentsGrid;
    TDBGrid *LedgerListGrid;
    TDBGrid *LedgerGrid;
    QLabel *LblLedgerSums;
    TDBDateEdit *EdLedgerFrom;
    TDBDateEdit *EdLedgerTo;
    QWidget *TabMoves;
    QWidget *TabLedger;
    bool ShowingPresents() const { return m_presents; }
    QDate LedgerFrom;
    QDate LedgerTo;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void BuildFixedPage();
    void BuildMovesPage();
    void BuildLedgerPage();
    QString CurrentCode() const;
    TCardTotals CurrentTotals();
    void AfterOperation();
    void PageChanged();
    void LedgerSelectionChanged();
    void RunTransfer(const QString &source, const TCardTotals &sourceTotals, const QString &target);

    QDate m_start1;
    QDate m_start2;
    bool m_presents = false;
    bool m_settingCode = false;
};

// The card windows by class name (the card form).
void RegisterCardForms(TFormRegistry &registry);

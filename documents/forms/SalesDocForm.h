#pragma once

#include "DocumentForm.h"
#include "LoyaltyHooks.h"

#include <documents/model/SalesEntry.h>

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QTimer;
class TFormRegistry;
class TReceiptForm;

// "Πωλήσεις": the sales documents (series whose kind has DK_TYPE 2). Beside the
// entry form it keeps a loyalty card on the document (its visit and birthday
// checks, the card panel and the points columns), reads the shop's weight and value
// barcodes on the lines, checks the number against the customer's documents of the
// year, calls the loyalty rules through LoyaltyHooks() and, after every save, the
// transmission of the document to the tax platform and the provider.
class TSalesDocForm : public TDocumentForm
{
    Q_OBJECT
public:
    explicit TSalesDocForm(QWidget *parent = nullptr);
    ~TSalesDocForm() override;

    // A new document: the card panel hidden, no card, no present applied.
    void SetDocumentDefaults() override;
    // A final document of the customer with the same series and number in the
    // working date's year, other than this one; the base's answer when the check fails.
    bool IsDuplicateDocument() override;
    // The user said Yes to saving: the presents of the loyalty rules.
    void SaveConfirmed() override;

    // The card field's text (typed or scanned): selects the active card, its visit
    // and birthdays, or clears the card with its points.
    void DocumentFDSCD_CODESetText(TField &field, const QString &text);
    // The line's barcode: the shop's barcode rules, then the item look-up.
    void LineBarcodeSetText(TField &field, const QString &text);
    // The card panel is shown exactly when the document carries a card.
    void UpdateCardPanel();
    // Does the document count as a visit of its card?
    bool IsVisitCounted();
    // The card's members with a birthday today: asks whether to give the gift.
    void CheckCardBirthdays();
    // The card's window on the document's card; the deliverer's window.
    void CdCodeDblClick();
    void DelivCodeDblClick() override;
    // A linked item (IT_LINKCODE, such as a deposit container) is added on the line
    // after its main item with the same quantity: the new line after the main one
    // starts the timer, which enters it.
    void Timer1Timer();
    // Leaving the lines with a linked item pending appends the line that takes it.
    void DetailGridExit();
    // The linked item's barcode waiting for its line; empty for none.
    QString PendingLinkCode() const { return m_linkCode; }
    // "Εισπράξεις/Προκαταβολές": a customer receipt window for the document's customer,
    // modal, as a normal window.
    void MenuIncomeClick();

    // What the loyalty rules share with the window.
    TSalesLoyaltyState &Loyalty() { return m_loyalty; }
    const TSalesLoyaltyState &Loyalty() const { return m_loyalty; }
    // The rules of the shop's barcodes, read when the window is created.
    const std::vector<TBarcodeRule> &BarcodeRules() const { return m_barcodeRules; }
    // The entry of the line being typed: the matched rule's type, weight and value.
    const TBarcodeEntry &LineEntry() const { return m_lineEntry; }
    // The visit interval (LOYALTYCARDS_TIMERANGE) as the visit test counts it.
    double VisitThresholdValue() const { return m_visitThreshold; }

    // Replaceable for tests: the computer's date and time, and the modal showing of
    // the customer receipt window (which frees itself when it closes).
    struct TSalesDialogs
    {
        std::function<QDateTime()> Now;
        std::function<void(TReceiptForm &receipts)> ShowReceipts;
    };
    const TSalesDialogs &SalesDialogs() const { return m_salesDialogs; }
    void SetSalesDialogs(TSalesDialogs dialogs) { m_salesDialogs = std::move(dialogs); }

protected:
    void FormCreate() override;
    // After the entry form's item steps, at the line's post at the latest.
    void LineBeforePost(TDataSet &line) override;
    // The entry form's line steps, then the card points and the price list's discount.
    void StrnSrcDataChange(TField *field) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSalesLoyaltyState m_loyalty;
    TSalesDialogs m_salesDialogs;
    // The active cards with their totals over all sites, the card field's look-up.
    TFIBDataSet *CardFDS;
    // The item of a barcode at the base price list.
    TFIBDataSet *BaseItemFDS;
    TDBEdit *EdCardCode;
    // Under the lines: card code, name, visits, points earned, spent and balances; tests
    // find them by their object names.
    QWidget *PanCard;
    TDBEdit *EdCardName;

    void DeclareCard();
    void WidenLines();
    void BuildCardPanel();
    void HeaderChanged(TField *field);
    void LineChanged(TField *field);
    // Once the entry form has taken a line's item: the weight or value its code
    // carries, the price list's discount, and the linked item it brings.
    void ApplyLineEntry();
    // TIMOKATALOGOS_POSOSTO, while a line's item is copied: the base price (retail or
    // wholesale) instead of the customer's price-list price; the price list's discount
    // is kept for the line.
    void ApplyPriceListDiscount(const char *priceField);
    void RecalcLoyalty(bool finalRun);
    // The card name in its normal look, or green and bold for a birthday.
    void MarkCardName(bool birthday);

    std::vector<TBarcodeRule> m_barcodeRules;
    TBarcodeEntry m_lineEntry;
    double m_visitThreshold = 0;
    QString m_linkCode;
    // The price list's discount for the line being looked up; none outside the look-up.
    std::optional<double> m_priceListDiscount;
    // A line's item was looked up and its entry is still to be applied.
    bool m_entryPending = false;
    QTimer *m_linkTimer;
};

// Registers the sales document window.
void RegisterSalesDocForms(TFormRegistry &registry);

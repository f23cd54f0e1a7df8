#pragma once

#include "DocumentForm.h"
#include "SalesDocForm.h"

#include <QStringList>

#include <functional>

class TFormRegistry;

// An empty text typed into a line's barcode is refused silently: the line keeps
// its barcode. Any other text goes on to the field's own handling (the item look-up).
void RefuseEmptyBarcodeText(TField &barcode);

// "Αγορές": purchase documents from suppliers. Besides the entry form it checks
// duplicates by supplier, series and number within the working year, sends the
// saved document on by its series' send mode, offers the sale-price
// recalculation from the new costs and, for a series with a linked series
// (DS3_ID), saves a copy of the document there: same number and reference, the
// source marked converted in the copy's saving transaction.
class TPurchaseDocForm : public TDocumentForm
{
    Q_OBJECT
public:
    explicit TPurchaseDocForm(QWidget *parent = nullptr);
    ~TPurchaseDocForm() override;

    bool IsDuplicateDocument() override;
    // The representative's supplier window.
    void DelivCodeDblClick() override;
    // The jobs-menu entry "Επανακοστολόγιση ειδών παρ/κού": only on stored documents.
    void MenuReCalcPriceClick();
    // The recalculation window on the document, when the settings and the kind or series ask for it.
    void RecalcSalePrices(bool afterSave);
    // The linked copy in the series' DS3_ID; nothing for a series without one.
    void CreateLinkedDocument();

    // The sale-price recalculation after saving (PURCHASE_RECALCSALEPRICES or
    // PURCHASE_WHRECALCSALEPRICES "T"); off on supplier orders.
    bool RecalcEnabled() const { return m_recalcEnabled; }

    // Replaceable for tests: the recalculation window on the document, and the
    // linked copy shown to the user with the source lines it could not enter.
    struct TPurchaseDialogs
    {
        std::function<void(TPurchaseDocForm &form)> RunRecalcPrices;
        std::function<void(TPurchaseDocForm &copy, const QStringList &unentered)> ShowLinkedCopy;
    };
    const TPurchaseDialogs &PurchaseDialogs() const { return m_purchaseDialogs; }
    void SetPurchaseDialogs(TPurchaseDialogs dialogs) { m_purchaseDialogs = std::move(dialogs); }

protected:
    // orders: the supplier order form (no default series, no recalculation, order kinds only).
    TPurchaseDocForm(bool orders, QWidget *parent);
    void FormCreate() override;
    void SetDocumentDefaults() override;
    void DocumentSaved(TApplyMode mode) override;

private:
    bool m_recalcEnabled = true;
    // This form is the linked copy being made: it makes no copy of its own.
    bool m_linkedCopyRunning = false;
    TPurchaseDialogs m_purchaseDialogs;
    bool m_orders = false;
};

// "Παραγγελίες σε Προμηθευτή": supplier orders, restricted to kinds with DK_OR_AWF <> 0.
class TPurchaseOrderForm final : public TPurchaseDocForm
{
    Q_OBJECT
public:
    explicit TPurchaseOrderForm(QWidget *parent = nullptr);

protected:
    void FormCreate() override;
};

// "Παραγγελίες Πελατών": customer orders, restricted to kinds with DK_OR_RSF <> 0,
// never starting with a default series.
class TSalesOrderForm final : public TSalesDocForm
{
    Q_OBJECT
public:
    explicit TSalesOrderForm(QWidget *parent = nullptr);
    void SetDocumentDefaults() override;

protected:
    void FormCreate() override;
};

// Lists only documents and series of order kinds: kindFlag is DK_OR_AWF or DK_OR_RSF.
void RestrictToOrderKinds(TDocForm &form, const QString &kindFlag);

// Registers TPurchaseDocForm, TPurchaseOrderForm and TSalesOrderForm.
void RegisterPurchaseForms(TFormRegistry &registry);

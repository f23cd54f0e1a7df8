#pragma once

#include "DocForm.h"
#include "DocPay.h"
#include "DocumentFormFaces.h"
#include "DocumentLines.h"
#include "DocumentPayments.h"
#include "DocumentSeriesSettings.h"

#include <documents/model/DocumentCalculator.h>
#include <documents/model/DocumentModel.h>
#include <documents/model/DocumentRowWriter.h>

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TCSDocDataSet;
class TDataSet;
class TDataSource;
class TdxMemData;
class TField;
class TFIBDataSet;

// The entry form of every document with item lines and payments: purchases,
// sales, orders, production and the pending variants derive from it. It adds to
// the document base form the lines (StrnFDS over ITEMSALE, the item look-up
// ItemFDS through GETPRICE at the party's price list), the payments (PaymentFDS
// over PAYMENT), the arithmetic of lines and totals with the eight VAT slots, the
// payable / discount / percent cycle, the stock check of sales lines, the payment
// analysis and the confirmations of the save. Everything the series switches is
// read on every DocumentChanged.
//
// The parts it holds, the lines' arithmetic, the payments, the line imports, the
// transformations and the document-file jobs, see of it only the face each asks of it
// (TDocumentLinesFace, TDocumentPaymentsFace, TDocumentLineImportFace,
// TDocumentConversionFace, TDocumentFilesFace): the form implements them privately, so
// that it alone hands itself to them. Its dialogs (the line detail, the cascaded discount,
// the VAT analysis) read the form through TDocumentDialogFace, which holds only what the
// form shows publicly and which it implements publicly, so that whoever runs a dialog
// hands it the form.
//
// A descendant sets the document type through the constructor and may replace the
// item look-up statement (ItemFDS->SetSelectSQL before the window opens), add line
// columns, and extend the hooks below.
class TDocumentForm : public TDocForm,
                      public TPaymentOwner,
                      public TDocumentDialogFace,
                      private TDocumentLinesFace,
                      private TDocumentPaymentsFace,
                      private TDocumentLineImportFace,
                      private TDocumentConversionFace,
                      private TDocumentFilesFace
{
    Q_OBJECT
public:
    // docType: 1 purchase, 2 sales, 9 production, ... (DK_TYPE).
    explicit TDocumentForm(int docType, QWidget *parent = nullptr);
    ~TDocumentForm() override;

    // Virtual operations of the document forms.
    void SetDocumentDefaults() override;
    void DocumentChanged() override;
    // mode 1 stores into the records, 0 fills the display fields; full: over all lines,
    // else only the header figures from the last pass.
    void RecalcTotals(int mode, bool full) override;
    void CalcLineFields(int mode) override;
    bool CanEnterDetailColumn(int column) override;
    void DetailAfterScroll(TDataSet &detail) override;
    void DoEscape() override;
    void CopyLookupValues(TField &field) override;
    void ShowView(int page) override;

    // The lines' arithmetic, the header's totals and the payable cycle (TDocumentLines).
    TDocumentLines &Lines() { return m_lines; }
    const TDocumentLines &Lines() const { return m_lines; }

    // Payments: the rows, their sums and their analysis (TDocumentPayments).
    TDocumentPayments &Payments() final { return m_payments; }
    const TDocumentPayments &Payments() const { return m_payments; }
    void RefreshPayments(int mode) override;
    // The party balance found when the party was chosen (debit - credit).
    double AccountBalance() const final { return m_accountBalance; }

    // Dialogs and buttons.
    void ShowLineDetails() final;
    // Double-click on the second party (representative or recipient): nothing here;
    // the purchase and sales forms open that party's window.
    virtual void DelivCodeDblClick() {}
    // RC_VALUE from the slot totals and the slot totals spread over the lines (after the VAT analysis).
    void TotalsFromVatSlots();

    // What the payment dialog reads of the form.
    TDataSource *PaymentSource() const override { return PaymentSrc; }
    TDataSource *HeaderSource() const override;
    bool StrictPayment() const override { return m_series.StrictPayment; }
    double PaymentsPaid() const override { return m_payments.Paid(); }
    double LinesGross() const override { return m_lines.Totals().Gross; }
    bool FillingPaymentRow() const override { return m_payments.FillingPaymentRow(); }
    fb::Transaction &PaymentTransaction() const override { return IBTransaction(); }

    const TDocSeriesSettings &Series() const final { return m_series; }
    const TDocTotals &Totals() const final { return m_lines.Totals(); }
    // Whether the document is paid: one that is not never proposes a payment nor
    // opens the payment analysis.
    bool TakesPayments() const override { return true; }
    // Whether a totals pass recalculates the lines' values from price, quantity and
    // discount; one whose lines carry their own values only sums them into the header.
    bool LinesFollowPrices() const override { return true; }
    // A question (Yes/No, defaultYes) answered Yes while unattended; a warning shown unless unattended.
    bool AskYes(const QString &text, bool defaultYes) final;
    void Warn(const QString &text) final;

    // Automation: lines are being imported by code rather than typed.
    bool ImportingLines() const final { return m_importingLines; }
    void SetImportingLines(bool on) final { m_importingLines = on; }
    // The discount of the party goes to the header rather than to each line.
    bool AccountDiscInTotal() const final { return m_accountDiscInTotal; }
    // A mailed document is shown to the user before it is sent (MAIL_PREVIEW).
    bool MailPreview() const final { return m_mailPreview; }
    // The default payment mode of the payment type (PM_CODE on purchases, PM_CODE1 on sales).
    int DefaultPayMode() const final { return m_defaultPayMode; }

    // Replaceable for tests and descendants: the payment dialog TDocPaymentForm
    // (modal), the cascaded-discount dialog, the VAT analysis, the line detail and
    // the card dialog TPaymentCardForm. Each returns whether it was accepted.
    struct TDialogs
    {
        std::function<bool(TDocumentForm &form)> RunPaymentDialog;
        std::function<bool(TDocumentForm &form)> RunVatDialog;
        std::function<bool(TDocumentForm &form)> RunLineDialog;
        std::function<bool(TDocumentForm &form)> RunDiscountDialog;
        // The card dialog of the current payment row, opened after a card mode was chosen.
        std::function<bool(TDocumentForm &form)> RunCardDialog;
        // The e-invoice document pre-check of the save (its warnings shown unless
        // unattended); true lets the save go on.
        std::function<bool(TDocumentForm &form)> CheckEInvoice;
        // The server's date (replaceable for the date check).
        std::function<QDate()> ServerDate;
    };
    const TDialogs &Dialogs() const { return m_dialogs; }
    void SetDialogs(TDialogs dialogs) { m_dialogs = std::move(dialogs); }

    // The document's lines (ITEMSALE) and payments (PAYMENT) as the form shows them.
    TFIBDataSet &LinesDataSet() const final { return *StrnFDS; }
    TFIBDataSet &PaymentsDataSet() const final { return *PaymentFDS; }

protected:
    // The lines; the item look-up, whose statement a descendant may replace before the
    // window opens; the footer with its VAT and payment buttons, which a descendant
    // that is not paid hides.
    TFIBDataSet *StrnFDS;
    TFIBDataSet *ItemFDS;
    QWidget *PanFooter;
    QPushButton *PayBtn;
    QPushButton *VatBtn;

    // The statements of a detail dataset over ITEMSALE or PAYMENT as the writers
    // write it, the key drawn from the table's generator at post.
    static void SetDetailStatements(TFIBDataSet &dataSet, TDocumentTable table, TDocumentWriters writers);
    // The representative's window (className, rightId) on "ACC_ID = " + ACC2_ID; nothing without one.
    void OpenRepresentativeWindow(const QString &className, int rightId);

    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Hooks of the descendants.
    // The discount a new item line starts with (the party's, or the supplier's price list).
    virtual double ItemLineDiscount();
    // Checks of a line before it is posted; Abort() (or a refusal) keeps the line in edit.
    virtual void LineBeforePost(TDataSet &line);
    // The stock check of a sales line (WH_ORDERLIMIT of the document's warehouse).
    virtual void CheckLineStock(TDataSet &line);
    // The confirmations of a save in their order; false refuses the save.
    virtual bool ConfirmSave();
    // After the save's commit (the sales and purchase forms send the document on).
    virtual void DocumentSaved(TApplyMode mode);
    // A field of the current line changed (the line source's data change): the item,
    // quantity, price and discount steps of the line.
    virtual void StrnSrcDataChange(TField *field);

    // The e-invoice warnings about the item of the current line (barcode: its barcode field).
    void CheckEInvoiceLine(const TField &barcode);

private:
    // The rest of the faces the lines and the payments hold of the form.
    TDataSet &Header() const final;
    bool RecalculationSuspended() const final { return RecalcSuspended; }
    void SetRecalculationSuspended(bool on) final { RecalcSuspended = on; }
    bool HandlersOff() const final { return GetEventsDisabled(); }
    void SetHandlersOff(bool off) final { SetEventsDisabled(off); }
    void ForgetPaymentAnalysis() final { m_payments.SetPaymentsAnalysed(false); }
    TDataSet *PayModeLookup() const final { return PayModeLookupFDS; }
    fb::Transaction &Transaction() const final { return IBTransaction(); }
    int DocumentType() const final { return DocType(); }
    int CashMode() const final { return CashPayMode(); }
    bool Pending() const final { return PendingMode; }
    bool PaymentDialogSkipped() const final { return SkipPaymentDialog; }
    void OpenPaymentDialog() final;
    void OpenCardDialog() final;
    void QueueStep(std::function<void()> step) final;
    // The rest of the faces the dialogs, the line imports, the transformations and the
    // document-file jobs hold of the form.
    QWidget &Window() final { return *this; }
    QWidget *LineGrid() const final;
    QMenu &LinePopup() const final { return *PopupMenu; }
    QMenu &JobsMenu() const final { return *PopupMenuJobs; }
    QWidget &ButtonPanel() const final;
    QWidget &JobsBar() const final;
    TField &HeaderField(const QString &name) const final { return DocField(name); }
    QDate LockedUntil() const final { return LockDate(); }
    int CounterSeriesId() const final { return CounterSeries; }
    int ViewPage() const final { return GetView(); }
    T_GenBase *RecordCycle() const final { return Controller(); }
    TFormState RecordState() const final { return GetState(); }
    void StartNewDocument() final { GoInsert(); }
    bool SaveDocument() final { return SaveRecord(); }
    QString SaveRefusal() const final { return LastRefusal(); }
    void CancelDocument() final { GoCancel(); }
    TDocumentLineImport *LineImport() const final;
    bool KnownBarcode(const QString &barcode) final { return BarcodeExists(barcode); }
    void SilenceLookup(bool on) final { SetSilentLookup(on); }
    bool RunsUnattended() const final { return Unattended(); }
    void SetRunsUnattended(bool on) final { SetUnattended(on); }
    void SetPaymentDialogSkipped(bool on) final { SkipPaymentDialog = on; }
    bool BalanceNoticeOff() const final { return NoBalanceNotice; }
    void SetBalanceNoticeOff(bool off) final { NoBalanceNotice = off; }
    bool MassDeleting() const final { return MassDeletion; }
    void SetMassDeleting(bool on) final { MassDeletion = on; }
    void SetImportClaim(const TDocumentClaim &claim) final;
    void SetPending(bool on) final { PendingMode = on; }
    void SetSource(const TConversionSource &source) final;
    const QList<TConversionSource> &SourcesAdded() const final { return AddedSources; }
    void AddSource(const TConversionSource &source) final;

    // The commands and steps only the form itself runs.

    // May Enter or Tab stop in the line grid's column?
    bool CanWalkToDetailColumn(int column);
    // Recalculation: RecalcTotals(1, true) unless suspended.
    void Recalculate();
    void ShowAccountBalance();
    // A notice about the party just chosen. It is chosen while the focus leaves its
    // code, so the notice waits until that move is over and the events the user gave
    // meanwhile (a click on the lines) have run; when it closes, the focus goes back
    // to where the user had put it.
    void QueuePartyNotice(const QString &text);
    // The representative fields of purchases and sales follow the series' DS_SHOWACC2,
    // the code edit showing the tax number under DS_CODETOAFM.
    void UpdateRepresentativeFields();
    void PayBtnClick();
    void VatBtnClick();
    // The cascaded discount of the current line.
    void CascadeDiscountClick();
    // The cascaded-discount button (SpeedButton1) sits in the IS_DISCP cell of the current
    // line, right-aligned and as high as the cell, while the series has DS_CALCDISCP.
    void PlaceCascadeButton();
    // 0 plain lines, 1 lines with colour and size, 2 the colour x size matrix by item.
    void SetLineView(int view);
    int LineView() const { return m_lineView; }
    // Shows or hides line grid columns by field name.
    void ShowLineColumns(const QStringList &names, bool visible);
    // Prices and defaults of a line.
    double LastPurchasePrice(const QString &barcode);
    double PriceListDiscount(const QString &barcode, int accountId);
    // Stock change of the current line by the header kind (or the line's own).
    double LineStockQuantity(TDataSet &line) const;

    TDialogs m_dialogs;
    bool m_importingLines = false;
    bool m_accountDiscInTotal = true;
    bool m_colorEnabled = false;
    bool m_mailPreview = false;
    int m_defaultPayMode = 0;

    // The form's datasets and widgets; tests find the widgets by their object names.
    TFIBDataSet *PaymentFDS;
    TFIBDataSet *WhouseFDS;
    TFIBDataSet *PaytypeFDS;
    TFIBDataSet *SendTypeFDS;
    TDataSource *PaymentSrc;
    // The representative (ACC2_ID): typed by code, looked up in DelivFDS (parties of the form's type).
    TFIBDataSet *DelivFDS;
    QWidget *PanRepresentative;
    TDBEdit *AccCode2Edt;
    TDBEdit *AccDescEdt;
    // The footer's payable percent and totals; the cascaded-discount button of the line grid.
    QLineEdit *DiscPEdt;
    QLabel *LblNet;
    QLabel *LblVat;
    QLabel *LblQuantity;
    QToolButton *SpeedButton1;

    void BuildRepresentative();
    void BuildCascadeButton();
    // The button follows the grid's painting (scrolls, resizes, moves of the current line).
    void QueueCascadeButtonPlace();
    bool m_cascadePlacePending = false;

    struct TGuards
    {
        bool HeaderSpread = false;
        bool LineAfterPost = false;
    };

    void DeclareLines();
    void DeclarePayments();
    void DeclareLookups();
    void BuildFooter();
    void ReadSeriesSettings();
    void ApplySeriesRestrictions();
    void HeaderDataChange(TField *field);
    void LineDataChange(TField *field);
    void ItemChosen();
    void ItemLookedUp();
    void LineDefaults(TDataSet &line);
    void LineBeforePostChecks(TDataSet &line);
    void UpdateHeaderDisplayTotals();
    // The footer's quantity, net and VAT from the lines' totals.
    void ShowFooterTotals();
    // Writes the header's field into every line's and payment's own column of it.
    void SpreadHeaderValue(const char *headerName, const char *lineName, const char *paymentName);
    void DiscPEdtExit();
    // The line grid lost the focus: a line without item is dropped, any other posted (or dropped when refused).
    void DetailGridExit();
    void ShowPartyNotices();
    bool Editing() const;
    // The header has a record (a new one being inserted included).
    bool HasHeader() const;
    bool HeaderEditing() const;

    // The form's own look-ups: the payment modes by code, the second item look-up, the item's
    // last cost, its stock in the warehouse, its price rows; the colour x size matrix of the lines.
    TFIBDataSet *PayModeCodeFDS = nullptr;
    TFIBDataSet *Item2FDS;
    TFIBDataSet *PriceQry;
    TFIBDataSet *FinanceQry;
    TFIBDataSet *ItemPriceQry;
    TCSDocDataSet *DocCDS;
    TDataSource *m_matrixSource = nullptr;
    TDocumentPayments m_payments{*this};
    TDocumentLines m_lines{*this, [this] { ShowFooterTotals(); }};
    TDocSeriesSettings m_series;
    TGuards m_guards;
    int m_lineView = 0;
    bool m_itemPending = false;
    // The sales settings of a new line after an item and of the quantity from the value.
    bool m_salesNewLine = false;
    bool m_salesQuantityFromValue = false;
    bool m_footerChanged = false;
    double m_accountBalance = 0;
    QStringList m_partyNotices;
    int m_lineNumber = 0;
};

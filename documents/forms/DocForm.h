#pragma once

#include <framework/recordforms/FormLists.h>

#include <documents/model/DocumentSave.h>

#include <framework/recordforms/GenDbForm.h>

#include <QDate>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QToolButton;
class TDataSet;
class TDataSource;
class TDBDateEdit;
class TDBEdit;
class TDBLookupComboBox;
class TFDBGrid;
class TField;
class TFIBDataSet;

// The base window of every document form: the header of a document (RECEIPT,
// with its series, kind, party and tax-platform mark) as master and one detail
// grid for the lines or payments a descendant gives it. The base owns what every
// document kind shares: the document type, the series list and numbering, the
// defaults of a new header, the refusals of edit and delete, the header events of
// the record cycle, the posting of the save (TDocumentSave: the number is taken,
// header, lines and payments posted and the source of a conversion marked in the
// saving transaction, retried as one unit), the ready comments and the virtual
// operations its descendants fill in.
//
// Code drives the form without dialogs through its automation flags: unattended
// (saves confirm themselves, questions are answered Yes and refusals are only
// kept in LastRefusal), skip the payment dialog and no balance notice.
class TDocForm : public T_GenDbForm
{
    Q_OBJECT
public:
    // docType: the DK_TYPE the form works on.
    explicit TDocForm(int docType, QWidget *parent = nullptr);
    ~TDocForm() override;

    // The virtual operations of the document forms.
    // Default values of a new header.
    virtual void SetDocumentDefaults();
    // The current header or its series changed; nothing here.
    virtual void DocumentChanged();
    // Header totals from the lines and payments; nothing here.
    virtual void RecalcTotals(int mode, bool full);
    // The calculated fields of the current detail row; nothing here.
    virtual void CalcLineFields(int mode);
    // May the detail grid's column take the cursor? Here: a visible column whose field is not read-only.
    virtual bool CanEnterDetailColumn(int column);
    // The number the current series proposes (empty: none) and the series whose
    // counter the save takes it from (CounterSeries).
    virtual QString GetNextDocNumber();
    virtual void DetailAfterScroll(TDataSet &detail);
    virtual void DetailBeforeScroll(TDataSet &detail);
    virtual void DetailAfterInsert(TDataSet &detail);
    virtual void DetailCalcFields(TDataSet &detail);
    // Another final document with the same party, series and number in the date's year; false here.
    virtual bool IsDuplicateDocument();
    // Form-neutral field names: the first "DOC_" becomes "RC_", then the first "DL_" becomes "IS_".
    virtual QString MapFieldName(const QString &name) const;

    // The header field of a form-neutral name.
    TField &DocField(const QString &name) const;

    // Automation flags.
    bool Unattended() const { return m_unattended; }
    void SetUnattended(bool on);
    bool SkipPaymentDialog = false;
    bool NoBalanceNotice = false;
    // A mass deletion runs: a printed document is deleted without asking.
    bool MassDeletion = false;
    // The last refusal of an edit, delete or save, for code that drives the form.
    QString LastRefusal() const { return m_lastRefusal; }

    int DocType() const { return m_docType; }
    int PartyType() const { return m_partyType; }
    int PayKindType() const { return m_payKindType; }
    // Series of every type are listed (set before the window opens).
    bool AllTypes = false;
    QDate LockDate() const { return m_lockDate; }
    // The series (DS_ID) a new document starts with; -1 none.
    int DefaultSeries = -1;
    // The party code a new document takes when its series gives none.
    QString DefaultPartyCode;
    // The series whose counter the next save of a new document takes; -1 none.
    int CounterSeries = -1;
    // A new document entered from a file: its identity, claimed by its save (a
    // document of it stored already refuses the save). Set by the import for each save.
    TDocumentClaim ImportClaim;
    // PM_CODE of the first cash payment mode of the form's side; 0 none.
    int CashPayMode() const { return m_cashPayMode; }
    // The document being saved is made from others: every change but a delete posts as an
    // insert, and the source below is marked converted.
    bool PendingMode = false;
    TConversionSource Source;
    // Documents whose lines were added to the one being entered (mass
    // transformation): marked transformed by its save, forgotten at cancel.
    QList<TConversionSource> AddedSources;
    // The states the list shows (pending windows list states 1 and 2) and the state
    // whose rows are drawn red and struck out.
    QString ListStates = QStringLiteral("DOC.RC_STATE = 0");
    int StruckOutState = 3; // rsStruckOut
    // The window stays in pending mode from creation to destruction (pending documents).
    bool KeepPendingMode = false;
    bool RecalcSuspended = false;
    bool Deleting() const { return m_deleting; }

    // The ready comments: the chosen comment is added to RC_COMMENT.
    void ReadyCommentClick();
    // The party's master window, modal, on the header's party.
    void PartyDblClick(QWidget *edit);
    // A double-click on the party's code, name or tax number (edit): PartyDblClick.
    virtual void AccCodeDblClick(QWidget *edit);
    // The box "Εκτ": puts the header into edit and writes RC_PRINTED.
    void PrintedBoxClick();
    void PrintClick();
    // Prints the document the header shows (after its save, or from the print button) and takes
    // the printed mark the print stores as this window's own.
    void PrintHeldDocument(bool afterSave);

    // A new document: the first empty of series, number, party code and date takes
    // the focus; with all of them filled the lines do.
    bool FocusFirstControl() override;
    // In the header, Escape goes on to the lines once series, date and party are
    // filled; elsewhere it goes to OK, and on OK it acts as in every record window.
    void DoEscape() override;

    // The detail grid's pop-up entries: a new row at the end of the detail, with the
    // cursor on its first column; the current detail row deleted.
    void MenuNewDetailClick() override;
    void MenuDeleteDetailClick() override;

    // Existence test of the descendants' imports.
    bool BarcodeExists(const QString &barcode);

    // Replaceable for tests: the modal record window of a party, and the pick list
    // of ready comments (the chosen CO_COMMEND, empty for none).
    std::function<bool(const QString &className, const QString &condition, int rightId)> OpenPartyWindow;
    std::function<QString(TDataSet &comments)> PickComment;

    TFIBDataSet *DocumentFDS;
    TFIBDataSet *DocSeriesFDS;
    TFIBDataSet *AccountFDS;
    TDataSource *DocSeriesSource;
    TDataSet *CommendFDS;
    TDataSet *PayKindFDS;
    TDataSet *PayModeFDS;
    TDataSet *PayModeLookupFDS;
    TDBLookupComboBox *SeriesBox;
    TDBEdit *EdNumber;
    TDBDateEdit *EdDate;
    TDBEdit *EdPartyCode;
    TDBEdit *EdPartyName;
    TDBEdit *EdPartyTaxNo;
    TDBEdit *EdComment;
    QToolButton *BtnComment;
    QCheckBox *ChkPrinted;
    QCheckBox *ChkTransferred;
    TDBEdit *EdPayable;
    QWidget *PanHeader;
    TFDBGrid *DetailGrid;
    TDataSource *DetailSource;

    // The detail dataset (lines or payments); null until a descendant sets it.
    TFIBDataSet *Detail() const { return m_detail; }
    // The save of the document: posting and numbering.
    TDocumentSave &DocumentSave() { return *m_save; }

    // The rectangle of a detail grid cell in its viewport; empty outside the grid's rows and
    // columns. Descendants draw their own things into cells with it.
    QRect DetailCellRect(int column, int row) const;

protected:
    // The jobs tool bar (ToolBar1) is shown while an entry of PopupMenuJobs is visible.
    void UpdateJobsToolBar();
    // A list or look-up dataset of the form (tag -1) over sql on the form's transaction.
    TFIBDataSet *FormDataSet(const char *name, const QString &sql);
    // A header look-up box on field over the form's list (CashFDS, SellerFDS): key stored, shown listed.
    TDBLookupComboBox *HeaderLookupBox(QWidget *parent, const char *name, const char *field, const char *list,
                                       const char *key, const char *shown);
    // A descendant gives the form its detail: the lines (ITEMSALE) or payments
    // (PAYMENT) of the header, linked to the master source.
    void SetDetail(TFIBDataSet *detail, bool payments);
    // The payments of a form whose detail is its lines: linked to the header, saved and
    // posted with the document.
    void SetPayments(TFIBDataSet *payments);
    // Shows a refusal (unless unattended) and keeps it; true when text is not empty.
    bool Refuse(const QString &text);
    // A question answered Yes without showing it while unattended.
    bool Confirm(const QString &text);
    void FormCreate() override;
    void FormShow() override;
    // The list of a new window: the documents of the working date.
    void SetDefaultFilter(QString &condition) override;
    // A typed pay-mode code that is not a mode of this form's kind is named as such.
    QString LookupNotFound(TField &field) override;
    void closeEvent(QCloseEvent *event) override;
    // The save the close's question asked for is refused on a value the lines refused.
    void SaveConfirmed() override;
    // The window is closing over a value the lines refused: the close's question alone
    // decides what becomes of the changes, the save's own checks waiting for a save.
    bool ClosingOverRefusal() const { return m_refusedAtClose; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window is closing over a value the lines refused (its message shown).
    bool m_refusedAtClose = false;
    void BuildHeaderPanel();
    void DeclareHeader();
    void CreateSave();
    void HeaderFieldChanged(TField *field);
    void SeriesChanged();
    void CheckDateNotLocked();
    bool HeaderStoredAndMarked(QDate &storedDate, bool &marked);
    // The save's options from the form: operator, lock date, counter, pending mode and source.
    void FillSaveOptions();
    void ActionEdit(bool &result);
    void ActionBeforeDelete(bool &result);
    void ActionBeforePost(bool &result);
    void ActionBeforeCacheUpd(TApplyMode mode);
    void ActionAfterCacheUpd(TApplyMode mode);
    void ActionRecordChanged(TRecordState mode);
    void ActionCancel(bool &result);
    void ActionSetFilter(bool &result, QString &filter);
    QString ActionCaption();

    int m_docType;
    int m_partyType = 0;
    int m_payKindType = 0;
    QDate m_lockDate;
    int m_cashPayMode = 0;
    bool m_unattended = false;
    bool m_deleting = false;
    bool m_savingNew = false;
    QString m_lastRefusal;
    TFIBDataSet *m_detail = nullptr;
    bool m_detailPayments = false;
    TFIBDataSet *m_payments = nullptr;
    std::unique_ptr<TDocumentSave> m_save;
    TFormLists m_lists;
};

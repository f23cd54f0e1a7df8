#pragma once

// The faces the entry form's jobs and dialogs hold of it: each an interface with only what
// that part reads of the form and calls on it. The entry form (TDocumentForm) implements
// them; a part never sees the form itself, so a part reaching past its face stops the
// compiler. The lines' and the payments' faces are in their own headers.

#include "DocumentSeriesSettings.h"

#include <core/forms/FormAction.h>

#include <QDate>
#include <QList>
#include <QString>

class QMenu;
class QWidget;
class T_GenBase;
class TDataSet;
class TDocumentLineImport;
class TDocumentPayments;
class TField;
class TFIBDataSet;
struct TConversionSource;
struct TDocumentClaim;
namespace fb {
class Transaction;
}

// What the line detail, the cascaded discount and the VAT analysis read of the form: the
// window they open over, the header and the lines, the transaction and the series. Everything
// on it the form shows publicly as well, so the form is this face to whoever runs a dialog
// (its own defaults, a descendant's or a test's replacement).
class TDocumentDialogFace
{
public:
    virtual QWidget &Window() = 0;
    virtual TDataSet &Header() const = 0;
    virtual TFIBDataSet &LinesDataSet() const = 0;
    virtual fb::Transaction &Transaction() const = 0;
    virtual const TDocSeriesSettings &Series() const = 0;

protected:
    ~TDocumentDialogFace() = default;
};

// What the line imports and the line grid's keys read of the form and call on it: the window
// (the parent of their dialogs, closed after an import that failed), the line grid, its
// popup and the jobs menu, the header's fields by name, the lines, the transaction, the type
// and lock date, the importing mark, the silent look-up, the recalculation suspended and run,
// whether the party's discount goes to the header, the line detail and the cancel of the
// document.
class TDocumentLineImportFace
{
public:
    virtual QWidget &Window() = 0;
    // The line grid; null while the form has none.
    virtual QWidget *LineGrid() const = 0;
    virtual QMenu &LinePopup() const = 0;
    virtual QMenu &JobsMenu() const = 0;
    virtual TField &HeaderField(const QString &name) const = 0;
    virtual TFIBDataSet &LinesDataSet() const = 0;
    virtual fb::Transaction &Transaction() const = 0;
    virtual int DocumentType() const = 0;
    virtual QDate LockedUntil() const = 0;
    virtual void SetImportingLines(bool on) = 0;
    virtual void SilenceLookup(bool on) = 0;
    virtual void SetRecalculationSuspended(bool on) = 0;
    virtual void RecalcTotals(int mode, bool full) = 0;
    virtual bool AccountDiscInTotal() const = 0;
    virtual void ShowLineDetails() = 0;
    virtual void CancelDocument() = 0;

protected:
    ~TDocumentLineImportFace() = default;
};

// What the transformations read of the form and call on it: the window (the parent of their
// dialogs, its caption, its place among the main window's children), the jobs menu, the
// header and the lines, the transaction and the type, the record cycle's state and a new
// document started, the line imports, the importing mark, the silent look-up, the
// recalculation suspended and run, and what the save of the new document marks: the pending
// mark, the source transformed and the sources added.
class TDocumentConversionFace
{
public:
    virtual QWidget &Window() = 0;
    virtual QMenu &JobsMenu() const = 0;
    virtual TDataSet &Header() const = 0;
    virtual TFIBDataSet &LinesDataSet() const = 0;
    virtual fb::Transaction &Transaction() const = 0;
    virtual int DocumentType() const = 0;
    virtual TFormState RecordState() const = 0;
    virtual void StartNewDocument() = 0;
    // The line imports; null before the form is created.
    virtual TDocumentLineImport *LineImport() const = 0;
    virtual bool KnownBarcode(const QString &barcode) = 0;
    virtual void SetImportingLines(bool on) = 0;
    virtual void SilenceLookup(bool on) = 0;
    virtual void SetRecalculationSuspended(bool on) = 0;
    virtual void RecalcTotals(int mode, bool full) = 0;
    virtual void SetPending(bool on) = 0;
    virtual void SetSource(const TConversionSource &source) = 0;
    virtual const QList<TConversionSource> &SourcesAdded() const = 0;
    virtual void AddSource(const TConversionSource &source) = 0;

protected:
    ~TDocumentConversionFace() = default;
};

// What the document-file jobs read of the form and call on it: the window (the parent of
// their dialogs, its caption), its button panel and jobs tool bar hidden during an import, the
// jobs menu, the page shown and the record cycle (its state, a new document, the save and its
// refusal, the cancel, the deletion of a listed document), the header and the lines, the
// transaction, the type, the lock date and the counter series, the line imports and the
// payments, the importing mark, the silent look-up, the unattended, skipped-payment-dialog,
// balance-notice and mass-deletion marks, the claim of an imported document and the mail
// preview.
class TDocumentFilesFace
{
public:
    virtual QWidget &Window() = 0;
    virtual QWidget &ButtonPanel() const = 0;
    virtual QWidget &JobsBar() const = 0;
    virtual QMenu &JobsMenu() const = 0;
    virtual int ViewPage() const = 0;
    // The record cycle; null before the form is created.
    virtual T_GenBase *RecordCycle() const = 0;
    virtual TFormState RecordState() const = 0;
    virtual void StartNewDocument() = 0;
    virtual bool SaveDocument() = 0;
    virtual QString SaveRefusal() const = 0;
    virtual void CancelDocument() = 0;
    virtual TDataSet &Header() const = 0;
    virtual TFIBDataSet &LinesDataSet() const = 0;
    virtual fb::Transaction &Transaction() const = 0;
    virtual int DocumentType() const = 0;
    virtual QDate LockedUntil() const = 0;
    virtual int CounterSeriesId() const = 0;
    // The line imports; null before the form is created.
    virtual TDocumentLineImport *LineImport() const = 0;
    virtual TDocumentPayments &Payments() = 0;
    virtual bool KnownBarcode(const QString &barcode) = 0;
    virtual bool ImportingLines() const = 0;
    virtual void SetImportingLines(bool on) = 0;
    virtual void SilenceLookup(bool on) = 0;
    virtual bool RunsUnattended() const = 0;
    virtual void SetRunsUnattended(bool on) = 0;
    virtual bool PaymentDialogSkipped() const = 0;
    virtual void SetPaymentDialogSkipped(bool on) = 0;
    virtual bool BalanceNoticeOff() const = 0;
    virtual void SetBalanceNoticeOff(bool off) = 0;
    virtual bool MassDeleting() const = 0;
    virtual void SetMassDeleting(bool on) = 0;
    virtual void SetImportClaim(const TDocumentClaim &claim) = 0;
    virtual bool MailPreview() const = 0;

protected:
    ~TDocumentFilesFace() = default;
};

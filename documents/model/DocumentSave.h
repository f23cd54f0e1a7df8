#pragma once

#include "DocumentClaim.h"
#include "DocumentPosting.h"

#include <core/data/dataseterror.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class TFIBDataSet;
class QObject;

namespace fb {
class Transaction;
}

// The datasets of one document, in cached updates on the saving transaction:
// the header over RECEIPT (required), its lines over ITEMSALE and its payments
// over PAYMENT (either may be null).
struct TDocumentSets
{
    TFIBDataSet *Header = nullptr;
    TFIBDataSet *Lines = nullptr;
    TFIBDataSet *Payments = nullptr;
};

// How a source is marked by the save of the document made from it.
enum class TConversionMark {
    Transformed, // RC_TRANSD "T", the saved document named in its RC_REFDOC
    Invoiced,    // a pending document converted: RC_STATE 2
};

// The document converted into the one being saved (conversion, copy, pending
// documents): marked converted, RC_TRANSD "T", with the saved document named in
// its RC_REFDOC (or, for a pending document, given state 2), in the saving transaction.
struct TConversionSource
{
    int RcId = 0;
    int RcPos = 0;
    QString RefDoc; // the source's RC_REFDOC before this save
    TConversionMark Mark = TConversionMark::Transformed;
    bool IsSet() const { return RcId > 0 && RcPos > 0; }
};

struct TDocumentSaveOptions
{
    TPostingSwitches Switches = TPostingSwitches::FromSettings();
    int LocalWarehouse = ::LocalWarehouse();
    // A new document is numbered from this series' counter at save (TakeDocNumber);
    // -1 keeps its RC_NO. GetNextDocNumber tells it.
    int CounterSeries = -1;
    // The document is made from others (conversion, copy, pending documents): every
    // change but a delete posts as an insert, nothing stored is subtracted.
    bool PendingMode = false;
    TConversionSource Source;
    // Further sources whose lines were added (mass transformation), marked
    // transformed whatever the pending mode, each with the saved document
    // appended to its RC_REFDOC as stored at that moment.
    QList<TConversionSource> AddedSources;
    // The series code the saved document is named by in the source's RC_REFDOC.
    QString SeriesCode;
    // The working date and time: a new document dated that day takes its time at
    // save. Invalid: RC_TIME stays.
    QDateTime WorkingNow;
    // The checks of the save (DocumentChecks.h): the operator's group and the lock date.
    int UserGroup = 0;
    QDate LockDate;
    // Tries of the whole unit after a lock conflict.
    int Attempts = 3;
    // A new document from a file or a peer: its identity, claimed at the start of
    // every try (DocumentClaim.h); a document of the identity stored already, or by
    // another run meanwhile, refuses the save (TDocumentSaveResult::AlreadyStored).
    TDocumentClaim Claim;
};

struct TDocumentSaveResult
{
    bool Saved = false;
    QString Number;  // RC_NO as saved
    QString Message; // why not, for the user
    int Attempts = 0;
    // Refused: the stored document is not the one the datasets were opened on.
    bool Stale = false;
    // Refused: a document of the claimed identity is stored (Options().Claim).
    bool AlreadyStored = false;
};

// A save refused because a document of the identity it claims is stored already,
// or was stored by another run while this one waited for its claim.
class TAlreadyStoredError final : public DataSetError
{
public:
    TAlreadyStoredError();
};

// A save refused because the document is no longer stored as this station opened
// it: another station deleted it or saved it since. Nothing of the save is stored;
// the datasets keep their changes for the user to reopen the document and enter them again.
class TStaleDocumentError final : public DataSetError
{
public:
    TStaleDocumentError();
};

// The save of one document: header, lines and payments in one transaction, in
// this order: the counter update with its read-back (a new document of a numbered
// series), the header, the lines and the payments, each change posted into the
// totals before its own statement runs (a deleted header after its lines and
// payments), the conversion mark of the source, the commit. A lock conflict rolls
// the whole unit back and runs it again, numbering and conversion mark included,
// so a number is never given twice and a failed save consumes none; any other
// failure, a failing total statement or conversion mark too, rolls back and is
// reported.
//
// A save works on the document as stored at that moment, not on the copy the
// datasets read when it was opened: each try first locks the stored header by
// an update that gives it a new REC_VERSION, and only while the stored version is
// still the one the header dataset read (or the one this object's last save of
// it stored). Otherwise the save is refused (TStaleDocumentError). Every save of a
// stored document thus changes its header's version, and a station that saves
// lines or payments of a document holds its header locked until the commit, so a
// delete of the document waits for it: no line or payment outlives its header.
// The header dataset must carry REC_VERSION.
//
// While it lives the object is the apply-time update handler of the three
// datasets (TFIBDataSet::OnUpdateRecord), so a record cycle that applies them
// itself posts through it too: it then calls BeginTry, TakeNumber and
// MarkConversionSource inside its retried unit (its before-apply step, run again
// after every rollback) and ApplyAll, or its own sends, afterwards.
class TDocumentSave
{
public:
    TDocumentSave(const TDocumentSets &sets, fb::Transaction &transaction);
    ~TDocumentSave();
    TDocumentSave(const TDocumentSave &) = delete;
    TDocumentSave &operator=(const TDocumentSave &) = delete;

    TDocumentSaveOptions &Options();

    // Why this save may not run ("Δεν επιτρέπεται ...", "Δεν υπάρχουν κινήσεις ..."),
    // empty when it may: the header's current record against the stored document.
    QString SaveRefusal(bool deleting);

    // A new document with a claim (Options().Claim): the identity claimed on the
    // saving transaction, or TAlreadyStoredError thrown. Nothing without a claim.
    void ClaimIdentity();

    // The steps of one try, on the saving transaction (started by the caller).
    // A fresh posting state: kinds, periods and the stored header read anew; the
    // stored document of the header's current record (deleting: of the record noted
    // by the last BeginTry before the delete) locked, or TStaleDocumentError thrown.
    void BeginTry(bool deleting = false);
    // A new document with a counter series: the number taken into RC_NO (header
    // posted); a new document dated the working day: RC_TIME. Returns RC_NO.
    QString TakeNumber(bool newDocument);
    // Sends the datasets' changes: header, lines, payments; a deleted header last.
    void ApplyAll(bool deleting);
    // The sources of a conversion, marked converted; throws when it fails.
    void MarkConversionSource();
    // After the header's statement: the version it was stored with, held as this
    // station's once the transaction commits (Committed).
    void HeaderStored();
    // The try's transaction committed.
    void Committed();
    // A change this station made to a stored header outside a save (its own print's printed
    // mark), which moved its REC_VERSION from before to after: when before is the version this
    // station holds of the document the header's current record shows (as read, or as its last
    // save stored it), after is held as this station's, so that the next save is not refused as
    // over another station's change. False when it is not (another station changed it
    // meanwhile, or the record shows another document): the next save is refused as it should be.
    bool TakeOwnChange(int rcId, int rcPos, const QVariant &before, const QVariant &after);

    // The whole save, checks first; nothing thrown. On success the datasets' changes
    // are committed (CommitUpdates); on failure they are unsent again for another try.
    // deleting: the document the header shows is deleted, its lines and payments
    // first (the checks run before anything is deleted in the datasets; a failed
    // delete puts the rows back).
    TDocumentSaveResult Save(bool deleting = false);

    // The posting of the running try, kept with its statements for the next save
    // (null before the first BeginTry).
    TDocumentPosting *Posting();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Plain datasets of one document for headless writers (tests, imports, benches):
// every column a writer sets, keys from RECEIPT_SEQ, ITEMSALE_SEQ and
// PAYMENT_SEQ at post, lines and payments as details of the header, all in cached
// updates on the given transaction. Open(rcId, rcPos) reads a stored document;
// OpenNew() an empty one to Append into.
class TDocumentDataSets
{
public:
    TDocumentDataSets(fb::Transaction &transaction, QObject *parent = nullptr);
    ~TDocumentDataSets();
    void Open(int rcId, int rcPos);
    void OpenNew();
    TDocumentSets Sets() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

/*
 * Saves or deletes one receipt document, a header with optional lines and payments, in a database
 * transaction together with its postings to accounts and items. Save first asks for a refusal,
 * then runs up to a set number of tries: lock the stored header, claim and number a new document,
 * apply the datasets, mark the documents it was converted from, commit. Applying a dataset calls
 * back into the handlers set by the constructor, which pass new and stored values to the posting
 * object before the row's own statement runs. Versions stored by earlier saves are remembered, so
 * a header record that was not reopened can be saved again. TDocumentDataSets supplies datasets
 * wired for this work.
 */
#include "DocumentSave.h"

#include "DocumentChecks.h"
#include "DocumentModel.h"
#include "DocumentNumbering.h"
#include "DocumentRowWriter.h"
#include "DocumentTransform.h"

#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/data/fibdataset.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbstatementcache.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

using TValueOf = std::function<QVariant(const QString &)>;

// Adds the numbered fields from 1 up to count. A null or absent field adds 0, because an empty
// QVariant converts to 0.
double sumOf(const TValueOf &value, const QString &prefix, int count)
{
    double sum = 0;
    for (int i = 1; i <= count; ++i)
        sum += value(prefix + QString::number(i)).toDouble();
    return sum;
}

// Reads by field name through a function, so one mapping serves both the new values of an update
// and the current record of a dataset.
TPostedHeader headerFrom(const TValueOf &value)
{
    TPostedHeader header;
    header.RcId = value(QStringLiteral("RC_ID")).toInt();
    header.RcPos = value(QStringLiteral("RC_POS")).toInt();
    header.Date = value(QStringLiteral("RC_DATE")).toDate();
    header.WhId = value(QStringLiteral("WH_ID"));
    header.Kind = value(QStringLiteral("RC_KIND")).toInt();
    const QVariant state = value(QStringLiteral("RC_STATE"));
    // A null state becomes -1, which keeps it apart from a stored state 0; toInt alone would turn
    // both into 0.
    header.State = state.isNull() ? -1 : state.toInt();
    header.AccId = value(QStringLiteral("ACC_ID")).toInt();
    header.Value = value(QStringLiteral("RC_VALUE")).toDouble();
    // Sums RC_TOTNV1 to RC_TOTNV8.
    header.NetTotal = sumOf(value, QStringLiteral("RC_TOTNV"), 8);
    return header;
}

// IP_ID and IT_ID stay variants, so a null id remains null, while a null quantity, value or kind
// becomes 0.
TPostedLine lineFrom(const TValueOf &value)
{
    TPostedLine line;
    line.IpId = value(QStringLiteral("IP_ID"));
    line.ItId = value(QStringLiteral("IT_ID"));
    line.Barcode = value(QStringLiteral("IT_BARCODE")).toString();
    line.Quant = value(QStringLiteral("IS_QUANT")).toDouble();
    line.NetValue = value(QStringLiteral("IS_NETVALUE")).toDouble();
    line.Kind = value(QStringLiteral("IS_KIND")).toInt();
    return line;
}

TPostedPayment paymentFrom(const TValueOf &value)
{
    TPostedPayment payment;
    payment.AccId = value(QStringLiteral("ACC_ID")).toInt();
    payment.PkId = value(QStringLiteral("PK_ID")).toInt();
    payment.Value = value(QStringLiteral("PT_VALUE")).toDouble();
    payment.Date = value(QStringLiteral("PT_DATE")).toDate();
    return payment;
}

// The returned function holds a reference to the dataset and reads whatever record is current when
// it is called, so it must not outlive the dataset. An unknown field name gives an invalid
// variant, which the readers above turn into their defaults.
TValueOf currentOf(TDataSet &dataSet)
{
    return [&dataSet](const QString &name) {
        const TField *field = dataSet.FindField(name);
        return field ? field->Value() : QVariant();
    };
}

// Edits still open in a record must be posted first, or the checks and ApplyUpdates would work
// without them. A dataset in another state is left alone, and so is a null pointer, as lines and
// payments are optional.
void postPending(TDataSet *dataSet)
{
    if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert))
        dataSet->Post();
}

// Nulls are settled before the numbers, since toLongLong turns null into 0: null and null match,
// null and 0 do not, 7 and 7 do.
bool sameVersion(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toLongLong() == b.toLongLong();
}

} // namespace

// Named, not anonymous: the Impl below holds these, and a member of an anonymous type
// draws a warning once this file is compiled in a unity batch.
namespace documentsave_detail {

using TDocumentKey = std::pair<int, int>;

// A stored document as a header record shows it: its key and the REC_VERSION read
// with it (null for a record this station inserted).
struct TOpenedDocument
{
    // RC_ID first, RC_POS second.
    TDocumentKey Key;
    QVariant Read;
};

// The version this station's save stored, for a header record that still shows Read.
struct THeldVersion
{
    // Ties the entry to one reading of the record. If the header is reopened and shows another
    // version, the entry no longer applies.
    QVariant Read;
    QVariant Stored;
};

} // namespace documentsave_detail

namespace {

using documentsave_detail::TDocumentKey;
using documentsave_detail::TOpenedDocument;
using documentsave_detail::THeldVersion;

} // namespace

// Thrown when the lock finds no header with the expected version, or when a line or payment to be
// changed is no longer stored. Save reports it through Stale and does not try again.
TStaleDocumentError::TStaleDocumentError()
    : DataSetError(QCoreApplication::translate("TDocumentSave",
                                               "Το παραστατικό άλλαξε ή διαγράφηκε από άλλο σταθμό. "
                                               "Ανοίξτε το ξανά και καταχωρήστε τις αλλαγές σας."))
{
}

TAlreadyStoredError::TAlreadyStoredError()
    : DataSetError(QCoreApplication::translate("TDocumentSave", "Το παραστατικό είναι ήδη καταχωρημένο."))
{
}

// The state here lives for different spans: options, held versions and prepared statements last
// across saves, while storedHeaders and storedThisTry belong to one try and are cleared by
// BeginTry.
struct TDocumentSave::Impl
{
    Impl(const TDocumentSets &sets, fb::Transaction &transaction)
        : sets(sets)
        , transaction(transaction)
        , statements(&transaction)
    {
    }

    TDocumentSets sets;
    // Held by reference and also used by the kept statements, so the transaction must outlive this
    // object.
    fb::Transaction &transaction;
    TDocumentSaveOptions options;
    std::unique_ptr<TDocumentPosting> posting;
    // An entry without a header means that the lookup was made and found nothing, so the database
    // is not asked again in the same try.
    std::map<TDocumentKey, std::optional<TPostedHeader>> storedHeaders;
    // The stored document the running save works on; none for a new one.
    std::optional<TOpenedDocument> opened;
    // Versions of documents this object saved; the one the running try stored.
    std::map<TDocumentKey, THeldVersion> held;
    // Kept apart from held until the commit succeeds; a try that is rolled back must not leave a
    // version behind that the database does not have.
    std::optional<std::pair<TDocumentKey, THeldVersion>> storedThisTry;
    // The datasets whose handler this is, watched: a window may free them first.
    std::vector<QPointer<TFIBDataSet>> handled;

    // Statements of every save, prepared once for the object's life.
    fb::StatementCache statements;
    fb::Query &kept(const QString &sql) { return statements.statement(sql); }
    // The first column of the first row of a kept select; invalid without a row.
    QVariant keptValue(const QString &sql, int rcId, int rcPos)
    {
        fb::Query &select = kept(sql);
        select.setParam(QStringLiteral("RC_ID"), rcId);
        select.setParam(QStringLiteral("RC_POS"), rcPos);
        select.execute();
        // The value is taken before the cursor is closed, and the close leaves the kept statement
        // ready for its next run.
        const QVariant value = select.next() ? select.value(0) : QVariant();
        select.close();
        return value;
    }

    // The header handler needs either switch, since a header change can touch both accounts and
    // items. Lines look at Items alone and payments at Accounts alone.
    bool postsAnything() const { return options.Switches.Accounts || options.Switches.Items; }

    // Built on first use from the options of that moment. After a failed try Save drops the
    // object, so the next call builds a new one.
    TDocumentPosting &currentPosting()
    {
        if (!posting)
            posting = std::make_unique<TDocumentPosting>(transaction, options.Switches, options.LocalWarehouse);
        return *posting;
    }

    // The posting of a new try: its statements kept from the last save when the
    // options still post the same way, its read tables read again.
    void startPosting()
    {
        // Switches and warehouse are given to the posting object when it is built, so a change in
        // either calls for a new object instead of a restart.
        if (posting
            && (posting->Switches().Accounts != options.Switches.Accounts
                || posting->Switches().Items != options.Switches.Items
                || posting->LocalWarehouse() != options.LocalWarehouse))
            posting.reset();
        currentPosting().StartSave();
    }

    // The header as stored before this try wrote it; read once per try.
    const TPostedHeader *storedHeader(int rcId, int rcPos)
    {
        // The pointer returned below points into the map. It stays good while other headers are
        // added, because std::map does not move its entries, but ends with the clear in BeginTry.
        auto found = storedHeaders.find({rcId, rcPos});
        if (found == storedHeaders.end()) {
            TPostedHeader header;
            std::optional<TPostedHeader> stored;
            if (currentPosting().ReadStoredHeader(rcId, rcPos, header))
                stored = header;
            found = storedHeaders.emplace(std::make_pair(rcId, rcPos), stored).first;
        }
        return found->second ? &*found->second : nullptr;
    }

    // In pending mode an edited row posts as if it were new: a stored quantity of 3 changed to 5
    // posts 5 with no old side, where a normal edit passes both 5 and 3. Deletes stay deletes.
    // This affects the posting alone; the dataset still runs the statement of the update's real
    // kind.
    TUpdateKind postingKind(const TFIBUpdate &update) const
    {
        return options.PendingMode && update.Kind() != ukDelete ? ukInsert : update.Kind();
    }

    TPostedHeader newHeaderFor(const TFIBUpdate &update)
    {
        // A detail carrying its header's values posts with them.
        if (update.HasField(QStringLiteral("RC_STATE")) && update.HasField(QStringLiteral("IS_DATE"))
            && update.HasField(QStringLiteral("RC_KIND")) && update.HasField(QStringLiteral("WH_ID"))) {
            TPostedHeader header = headerFrom([&update](const QString &name) { return update.Value(name); });
            // The field test above does not ask for RC_DATE, so the date comes from the detail's
            // own IS_DATE.
            header.Date = update.Value(QStringLiteral("IS_DATE")).toDate();
            return header;
        }
        // Otherwise the values come from the header's current record, edits included.
        return headerFrom(currentOf(*sets.Header));
    }

    // Posts the difference between the new header and the stored one. An insert has no stored side
    // and a delete no new side; the missing side is passed as null.
    TUpdateAction headerChanged(const TFIBUpdate &update)
    {
        if (!postsAnything())
            return TUpdateAction::RunStatement;
        const TUpdateKind kind = postingKind(update);
        std::optional<TPostedHeader> fresh;
        if (kind != ukDelete)
            fresh = headerFrom([&update](const QString &name) { return update.Value(name); });
        // The old key finds the stored row even when the edit changed the key.
        const int rcId = update.OldValue(QStringLiteral("RC_ID")).toInt();
        const int rcPos = update.OldValue(QStringLiteral("RC_POS")).toInt();
        const TPostedHeader *stored = kind != ukInsert ? storedHeader(rcId, rcPos) : nullptr;
        currentPosting().PostReceiptChange(fresh ? &*fresh : nullptr, stored);
        if (stored && fresh) {
            // The document's rows follow the header; from here on they stand under it.
            currentPosting().MoveDocument(*fresh, *stored);
            // Lines and payments applied later in this try take their old side from this cache. If
            // the account changes from 5 to 7, their stored values now stand under 7, and taking
            // them back from 5 would undo them twice there. The copy keeps the old key, the one it
            // is filed under. Since stored points to this same entry, it must not be read as the
            // old header after the assignment.
            TPostedHeader moved = *fresh;
            moved.RcId = rcId;
            moved.RcPos = rcPos;
            storedHeaders[{rcId, rcPos}] = moved;
        }
        return TUpdateAction::RunStatement;
    }

    // The old side is read from the database and not from the dataset's old values, so what is
    // taken back is what is really stored.
    TUpdateAction lineChanged(const TFIBUpdate &update)
    {
        if (!options.Switches.Items)
            return TUpdateAction::RunStatement;
        const TUpdateKind kind = postingKind(update);
        std::optional<TPostedLine> fresh;
        std::optional<TPostedHeader> freshHeader;
        if (kind != ukDelete) {
            fresh = lineFrom([&update](const QString &name) { return update.Value(name); });
            freshHeader = newHeaderFor(update);
        }
        TPostedLine stored;
        const TPostedHeader *storedHeaderOfLine = nullptr;
        int rcId = 0;
        int rcPos = 0;
        if (kind != ukInsert) {
            // An edited or deleted line that is no longer stored means that the document changed
            // elsewhere, so the whole try is given up.
            if (!currentPosting().ReadStoredLine(update.OldValue(QStringLiteral("IS_ID")).toInt(), stored, rcId, rcPos))
                throw TStaleDocumentError();
            storedHeaderOfLine = storedHeader(rcId, rcPos);
        }
        // The stored line is passed only together with its stored header; without the header both
        // are null and nothing is taken back.
        currentPosting().PostItemSaleChange(fresh ? &*fresh : nullptr, freshHeader ? &*freshHeader : nullptr,
                                            storedHeaderOfLine ? &stored : nullptr, storedHeaderOfLine);
        return TUpdateAction::RunStatement;
    }

    // Works like lineChanged, with one difference: the new side takes its header from the header
    // dataset, as no payment is checked for header values of its own.
    TUpdateAction paymentChanged(const TFIBUpdate &update)
    {
        if (!options.Switches.Accounts)
            return TUpdateAction::RunStatement;
        const TUpdateKind kind = postingKind(update);
        std::optional<TPostedPayment> fresh;
        std::optional<TPostedHeader> freshHeader;
        if (kind != ukDelete) {
            fresh = paymentFrom([&update](const QString &name) { return update.Value(name); });
            freshHeader = headerFrom(currentOf(*sets.Header));
        }
        TPostedPayment stored;
        const TPostedHeader *storedHeaderOfPayment = nullptr;
        int rcId = 0;
        int rcPos = 0;
        if (kind != ukInsert) {
            if (!currentPosting().ReadStoredPayment(update.OldValue(QStringLiteral("PT_ID")).toInt(), stored, rcId,
                                                    rcPos))
                throw TStaleDocumentError();
            storedHeaderOfPayment = storedHeader(rcId, rcPos);
        }
        currentPosting().PostPaymentChange(fresh ? &*fresh : nullptr, freshHeader ? &*freshHeader : nullptr,
                                           storedHeaderOfPayment ? &stored : nullptr, storedHeaderOfPayment);
        return TUpdateAction::RunStatement;
    }

    // The document of the header's current record, noted as the one this save works on.
    void noteOpened()
    {
        TFIBDataSet &header = *sets.Header;
        if (!header.Active() || header.IsEmpty())
            return;
        // A new document has no stored row to lock, and clearing opened makes lockOpened return at
        // once.
        if (headerIsNew()) {
            opened.reset();
            return;
        }
        // Old values give the key and version as they were read, whatever has been typed into the
        // record since.
        opened = TOpenedDocument{{header.FieldByName(QStringLiteral("RC_ID")).OldValue().toInt(),
                                  header.FieldByName(QStringLiteral("RC_POS")).OldValue().toInt()},
                                 header.FieldByName(QStringLiteral("REC_VERSION")).OldValue()};
    }

    // Locks the stored header of the opened document while it is still the version
    // this station holds; the update gives it a new version, so every save of a
    // document changes it. Another station's change or delete committed while this
    // one waited on the lock is a change too.
    void lockOpened()
    {
        if (!opened)
            return;
        // Example: the record was read at version 7 and this station's save stored 8. The record
        // still shows 7, so 8 is expected. Once the header is reopened it shows 8, the entry for 7
        // no longer matches, and 8 is expected again, now from the record itself.
        QVariant expected = opened->Read;
        const auto ours = held.find(opened->Key);
        if (ours != held.end() && sameVersion(ours->second.Read, opened->Read))
            expected = ours->second.Stored;
        // With no known version the WHERE below could match nothing, because SQL comparison with
        // null is not true. A null Read is still fine when a held entry supplies the stored
        // version, as after this station inserted the document.
        if (expected.isNull())
            throw TStaleDocumentError();
        fb::Query &lock = kept(QStringLiteral("UPDATE RECEIPT SET REC_VERSION = REC_VERSION WHERE RC_ID = :RC_ID "
                                              "AND RC_POS = :RC_POS AND REC_VERSION = :REC_VERSION"));
        lock.setParam(QStringLiteral("RC_ID"), opened->Key.first);
        lock.setParam(QStringLiteral("RC_POS"), opened->Key.second);
        lock.setParam(QStringLiteral("REC_VERSION"), expected);
        try {
            lock.execute();
        } catch (const fb::DatabaseError &error) {
            constexpr long erased = 335544382; // the header was deleted by a transaction committed meanwhile
            // Turning a lock conflict into a stale error here also keeps it out of Save's retry,
            // which is for conflicts met later in the try.
            if (IsLockConflict(error) || error.gdsCode() == erased)
                throw TStaleDocumentError();
            throw;
        }
        // No row matched: the header has another version or is gone.
        if (lock.rowsAffected() == 0)
            throw TStaleDocumentError();
    }

    // A new record is in insert state until it is posted, and after that is known by its update
    // status until its insert is committed to the dataset; both must be tested.
    bool headerIsNew() const
    {
        return sets.Header->State() == dsInsert || sets.Header->UpdateStatus() == usInserted;
    }

    // The sets a refusal names fields from.
    QList<TDataSet *> refusalSets() const
    {
        QList<TDataSet *> list;
        for (TFIBDataSet *dataSet : all())
            list.append(dataSet);
        return list;
    }

    std::vector<TFIBDataSet *> all() const
    {
        // Header first, and optional sets left out when null, so callers can loop without testing
        // the pointers.
        std::vector<TFIBDataSet *> list{sets.Header};
        if (sets.Lines)
            list.push_back(sets.Lines);
        if (sets.Payments)
            list.push_back(sets.Payments);
        return list;
    }

    QString seriesCode()
    {
        // A code set in the options saves the query. The one read from the database is trimmed
        // because RC_NO is joined directly to it.
        if (!options.SeriesCode.isEmpty())
            return options.SeriesCode;
        return fb::SelectValue(transaction, QStringLiteral("SELECT DS_CODE FROM DOCSERIES WHERE DS_ID = :DS_ID"),
                               {{QStringLiteral("DS_ID"), sets.Header->FieldByName(QStringLiteral("DS_ID")).Value()}})
            .toString()
            .trimmed();
    }
};

TDocumentSave::TDocumentSave(const TDocumentSets &sets, fb::Transaction &transaction)
    : m(std::make_unique<Impl>(sets, transaction))
{
    // Checked before a handler is attached, so a failed construction leaves the datasets
    // untouched.
    if (!sets.Header)
        throw DataSetError(QStringLiteral("TDocumentSave: no header dataset"));
    // The handlers capture this object and replace any the datasets had. They run inside
    // ApplyUpdates, once per changed row, before the row's statement.
    sets.Header->OnUpdateRecord = [this](const TFIBUpdate &update) { return m->headerChanged(update); };
    if (sets.Lines)
        sets.Lines->OnUpdateRecord = [this](const TFIBUpdate &update) { return m->lineChanged(update); };
    if (sets.Payments)
        sets.Payments->OnUpdateRecord = [this](const TFIBUpdate &update) { return m->paymentChanged(update); };
    for (TFIBDataSet *dataSet : m->all())
        m->handled.emplace_back(dataSet);
}

TDocumentSave::~TDocumentSave()
{
    // A dataset that outlives this object would otherwise call a handler with a dead pointer.
    // QPointer turns null for those already destroyed.
    for (const QPointer<TFIBDataSet> &dataSet : m->handled)
        if (dataSet)
            dataSet->OnUpdateRecord = nullptr;
}

TDocumentSaveOptions &TDocumentSave::Options()
{
    return m->options;
}

TDocumentPosting *TDocumentSave::Posting()
{
    // Null until a posting is first needed, and again after a failed try.
    return m->posting.get();
}

// Returns an empty string when the save or delete may go on. A new document is judged by its own
// date; a stored one by the date and marks in the database, so editing the date on screen does not
// get round the check.
QString TDocumentSave::SaveRefusal(bool deleting)
{
    TFIBDataSet &header = *m->sets.Header;
    const TDocumentSaveOptions &options = m->options;
    const QDate date = header.FieldByName(QStringLiteral("RC_DATE")).AsDate();
    if (!deleting) {
        // Payments are counted only where there is no lines dataset, as in a document made of
        // payments alone.
        TFIBDataSet *details = m->sets.Lines ? m->sets.Lines : m->sets.Payments;
        if (details) {
            const QString refusal = NoLinesRefusal(details->RecordCount());
            if (!refusal.isEmpty())
                return refusal;
        }
    }
    if (m->headerIsNew())
        return InsertRefusal(date, options.LockDate);
    const int rcId = header.FieldByName(QStringLiteral("RC_ID")).OldValue().toInt();
    const int rcPos = header.FieldByName(QStringLiteral("RC_POS")).OldValue().toInt();
    const QVariant stored =
        m->keptValue(QStringLiteral("SELECT RC_DATE FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"), rcId, rcPos);
    // Without a stored row the record's own date stands in; lockOpened then reports the missing
    // header as stale.
    const QDate storedDate = stored.isValid() ? stored.toDate() : date;
    const bool marked = HasDocumentMarks(m->kept(DocumentMarksSql()), rcId, rcPos);
    if (deleting)
        return DeleteRefusal(options.UserGroup, storedDate, options.LockDate, marked);
    QString refusal = EditRefusal(options.UserGroup, storedDate, options.LockDate, marked);
    // A changed date has to pass twice: the stored date as an edit, and the new date as if the
    // document were being entered on it.
    if (refusal.isEmpty() && date != storedDate)
        refusal = InsertRefusal(date, options.LockDate);
    return refusal;
}

// The claim is made in the try's transaction, before the document is numbered or written. Any
// result but Claimed ends the save, and Save reports it as AlreadyStored.
void TDocumentSave::ClaimIdentity()
{
    const TDocumentClaim &claim = m->options.Claim;
    if (!claim.IsSet() || !m->headerIsNew())
        return;
    TFIBDataSet &header = *m->sets.Header;
    const int rcId = header.FieldByName(QStringLiteral("RC_ID")).AsInteger();
    const int rcPos = header.FieldByName(QStringLiteral("RC_POS")).AsInteger();
    if (ClaimDocument(m->transaction, claim, rcId, rcPos) != TClaimResult::Claimed)
        throw TAlreadyStoredError();
}

// Starts a try from a clean state and locks the header before anything is written, so a stale
// document stops here.
void TDocumentSave::BeginTry(bool deleting)
{
    m->storedHeaders.clear();
    m->storedThisTry.reset();
    m->startPosting();
    // For a delete the header record has already left the dataset, so Save noted it earlier.
    if (!deleting)
        m->noteOpened();
    m->lockOpened();
}

void TDocumentSave::HeaderStored()
{
    TFIBDataSet &header = *m->sets.Header;
    if (!header.Active() || header.IsEmpty())
        return;
    const TDocumentKey key{header.FieldByName(QStringLiteral("RC_ID")).AsInteger(),
                           header.FieldByName(QStringLiteral("RC_POS")).AsInteger()};
    // The version is read back after the rows are written and before the commit, in the same
    // transaction, as the update in lockOpened does not tell which version resulted.
    const QVariant stored = m->keptValue(
        QStringLiteral("SELECT REC_VERSION FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"), key.first, key.second);
    // The old value of REC_VERSION is still the one that was read, since CommitUpdates has not run
    // yet.
    if (!stored.isNull())
        m->storedThisTry = {key, {header.FieldByName(QStringLiteral("REC_VERSION")).OldValue(), stored}};
}

// Must follow a successful commit; only then is the stored version one that the next save may
// expect.
void TDocumentSave::Committed()
{
    if (m->storedThisTry)
        m->held[m->storedThisTry->first] = m->storedThisTry->second;
    m->storedThisTry.reset();
}

// Accepts a change made to the open document outside Save, so that the next save does not take it
// for another station's. Example: read at 7, held as 8, and a change from 8 to 9 is reported: the
// entry becomes 7 and 9, and lockOpened will expect 9. Had the change started from 10, something
// unknown came between, so false is returned and nothing is recorded.
bool TDocumentSave::TakeOwnChange(int rcId, int rcPos, const QVariant &before, const QVariant &after)
{
    TFIBDataSet &header = *m->sets.Header;
    if (!header.Active() || header.IsEmpty() || m->headerIsNew() || before.isNull() || after.isNull())
        return false;
    const TDocumentKey key{header.FieldByName(QStringLiteral("RC_ID")).OldValue().toInt(),
                           header.FieldByName(QStringLiteral("RC_POS")).OldValue().toInt()};
    // The change must concern the document that the header record shows.
    if (key != TDocumentKey{rcId, rcPos})
        return false;
    const QVariant read = header.FieldByName(QStringLiteral("REC_VERSION")).OldValue();
    QVariant known = read;
    if (const auto ours = m->held.find(key); ours != m->held.end() && sameVersion(ours->second.Read, read))
        known = ours->second.Stored;
    if (!sameVersion(known, before))
        return false;
    m->held[key] = THeldVersion{read, after};
    return true;
}

// Returns the document's RC_NO whether or not a number was taken now. Numbering and time stamp are
// for new documents, and each try of one takes its number again within its own transaction.
QString TDocumentSave::TakeNumber(bool newDocument)
{
    TFIBDataSet &header = *m->sets.Header;
    const TDocumentSaveOptions &options = m->options;
    // A negative CounterSeries leaves the number as entered.
    const bool number = newDocument && options.CounterSeries >= 0;
    const QDate date = header.FieldByName(QStringLiteral("RC_DATE")).AsDate();
    // The time is stamped only when the document is dated on the working day; for another date the
    // present time would mean nothing.
    const bool stamp = newDocument && options.WorkingNow.isValid() && date == options.WorkingNow.date();
    if (number || stamp) {
        const bool editing = header.State() == dsEdit || header.State() == dsInsert;
        if (!editing)
            header.Edit();
        if (number) {
            // The counter moves past the numbers the document's series holds already
            // (a fiscal device's, another series' sharing the counter), the series
            // locked so that what another station stores into it meanwhile is seen.
            const TSeriesNumbers series{header.FieldByName(QStringLiteral("DS_ID")).AsInteger(),
                                        header.FieldByName(QStringLiteral("RC_POS")).AsInteger(), date};
            // The lock here is for a document series that differs from the counter's own, the case
            // where its numbers can move without the counter.
            if (series.DsId != options.CounterSeries)
                LockSeriesNumbers(m->transaction, series.DsId);
            header.FieldByName(QStringLiteral("RC_NO"))
                .SetAsString(FormatDocNumber(TakeSeriesNumber(m->transaction, options.CounterSeries, series)));
        }
        if (stamp)
            header.FieldByName(QStringLiteral("RC_TIME")).SetValue(options.WorkingNow.time());
        // Posted back to the record so that ApplyAll, which comes next, writes number and time
        // with the header.
        header.Post();
    }
    return header.FieldByName(QStringLiteral("RC_NO")).AsString();
}

// On a save the header goes first, so that lines and payments post against a header already moved
// to its new values. On a delete it goes last, because their handlers still have to read the
// stored header to take their postings back.
void TDocumentSave::ApplyAll(bool deleting)
{
    TDocumentSets &sets = m->sets;
    if (!deleting)
        sets.Header->ApplyUpdates();
    if (sets.Lines)
        sets.Lines->ApplyUpdates();
    if (sets.Payments)
        sets.Payments->ApplyUpdates();
    if (deleting)
        sets.Header->ApplyUpdates();
}

// Runs after TakeNumber, since the reference written to the sources contains the new number. It
// shares the document's transaction, so sources are not marked for a document that was rolled
// back.
void TDocumentSave::MarkConversionSource()
{
    const TConversionSource &source = m->options.Source;
    const QList<TConversionSource> &added = m->options.AddedSources;
    if (!source.IsSet() && added.isEmpty())
        return;
    // A series code A and number 12 give A12.
    const QString saved = m->seriesCode() + m->sets.Header->FieldByName(QStringLiteral("RC_NO")).AsString();
    const auto run = [this](const QString &sql, const TConversionSource &row, const QString &refDoc) {
        fb::Query mark(&m->transaction, sql);
        // A null reference means that the statement has no RC_REFDOC parameter; an empty but
        // non-null one is still bound.
        if (!refDoc.isNull())
            mark.setParam(QStringLiteral("RC_REFDOC"), refDoc);
        mark.setParam(QStringLiteral("RC_ID"), row.RcId);
        mark.setParam(QStringLiteral("RC_POS"), row.RcPos);
        mark.execute();
    };
    if (source.IsSet() && source.Mark == TConversionMark::Invoiced) {
        // A converted pending document becomes a valid one: its header posts from now on.
        TPostedHeader stored;
        // Read before the UPDATE below changes the state, so that the posting sees the old and the
        // new state as two different headers.
        if (m->options.Switches.Accounts && m->currentPosting().ReadStoredHeader(source.RcId, source.RcPos, stored)) {
            TPostedHeader invoiced = stored;
            invoiced.State = rsInvoiced;
            m->currentPosting().PostReceiptChange(&invoiced, &stored);
        }
        run(QStringLiteral("UPDATE RECEIPT SET RC_STATE = 2 WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"), source,
            QString());
    } else if (source.IsSet())
        run(QStringLiteral("UPDATE RECEIPT SET RC_TRANSD = 'T', RC_REFDOC = :RC_REFDOC "
                           "WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
            source, TransformedReference(source.RefDoc, saved));
    for (const TConversionSource &row : added) {
        // The stored reference of this moment: another target saved meanwhile is kept.
        const QString stored =
            fb::SelectValue(m->transaction,
                            QStringLiteral("SELECT RC_REFDOC FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
                            {{QStringLiteral("RC_ID"), row.RcId}, {QStringLiteral("RC_POS"), row.RcPos}})
                .toString();
        run(QStringLiteral("UPDATE RECEIPT SET RC_TRANSD = 'T', RC_REFDOC = :RC_REFDOC "
                           "WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
            row, TransformedReference(stored, saved));
    }
}

// Failures in the checks and in the tries come back in the result instead of being thrown.
TDocumentSaveResult TDocumentSave::Save(bool deleting)
{
    TDocumentSaveResult result;
    const std::vector<TFIBDataSet *> dataSets = m->all();
    // Decides who ends the transaction. One started here is committed or rolled back fully; one
    // the caller had active is ended with the retaining forms, which keep it active but also
    // commit or undo the work the caller had already done in it.
    const bool ownTransaction = !m->transaction.isActive();
    try {
        for (TFIBDataSet *dataSet : dataSets)
            postPending(dataSet);
        result.Message = SaveRefusal(deleting);
    } catch (const fb::DatabaseError &error) {
        result.Message = RefusalInWords(error, m->refusalSets());
    } catch (const std::exception &error) {
        result.Message = QString::fromUtf8(error.what());
    }
    // A refusal returns before any record is deleted or any try begins.
    if (!result.Message.isEmpty())
        return result;
    if (deleting) {
        // Key and version must be noted now; after the deletes below the header set may be empty.
        m->noteOpened();
        for (TFIBDataSet *dataSet : {m->sets.Lines, m->sets.Payments})
            if (dataSet)
                while (!dataSet->IsEmpty()) {
                    // Each delete shortens the set, so the loop goes back to the first record
                    // until none is left. ApplyAll carries the deletes to the database.
                    dataSet->First();
                    dataSet->Delete();
                }
        if (!m->sets.Header->IsEmpty())
            m->sets.Header->Delete();
    }

    // Settled before the first ApplyUpdates and kept for all tries.
    const bool newDocument = !deleting && m->headerIsNew();
    // At least one try is made, even when Attempts is 0 or negative.
    const int attempts = std::max(1, m->options.Attempts);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        result.Attempts = attempt;
        bool retry = false;
        try {
            // After a full rollback the transaction is no longer active, so a further try starts
            // it again.
            if (!m->transaction.isActive())
                m->transaction.start();
            BeginTry(deleting);
            if (newDocument)
                ClaimIdentity();
            result.Number = TakeNumber(newDocument);
            ApplyAll(deleting);
            MarkConversionSource();
            if (!deleting)
                HeaderStored();
            if (ownTransaction)
                m->transaction.commit();
            else
                m->transaction.commitRetaining();
            Committed();
            // The cached changes are dropped only after the database commit; had that failed, they
            // would be needed for UnapplyUpdates.
            for (TFIBDataSet *dataSet : dataSets)
                dataSet->CommitUpdates();
            // These options describe the document just saved. Left in place, the next save would
            // mark the same sources again or post edits as new rows.
            m->options.Source = {};
            m->options.AddedSources.clear();
            m->options.PendingMode = false;
            result.Saved = true;
            return result;
        } catch (const fb::DatabaseError &error) {
            // A conflict over a lock or a totals key can pass once the other transaction ends, so
            // it is worth another try. With 3 attempts, a conflict in the third is final.
            retry = (IsLockConflict(error) || IsTotalsKeyConflict(error)) && attempt < attempts;
            result.Message = RefusalInWords(error, m->refusalSets());
        } catch (const TStaleDocumentError &error) {
            // This and the next error derive from DataSetError, so they are caught ahead of it or
            // their flags would not be set.
            result.Stale = true;
            result.Message = error.message();
        } catch (const TAlreadyStoredError &error) {
            result.AlreadyStored = true;
            result.Message = error.message();
        } catch (const DataSetError &error) {
            result.Message = error.message();
        } catch (const std::exception &error) {
            result.Message = QString::fromUtf8(error.what());
        }
        // The posting object worked with rows that are about to be rolled back, so it is dropped
        // and not reused.
        m->posting.reset();
        try {
            if (m->transaction.isActive()) {
                if (ownTransaction)
                    m->transaction.rollback();
                else
                    m->transaction.rollbackRetaining();
            }
            // Makes the applied changes pending again, for the next try to apply or for the user
            // to keep on screen.
            for (TFIBDataSet *dataSet : dataSets)
                dataSet->UnapplyUpdates();
        } catch (const std::exception &) {
            // If the cleanup itself fails, the state is unknown and no further try is made.
            retry = false;
        }
        if (!retry)
            break;
    }
    // Reached only when nothing was saved. The records deleted above are restored to the datasets,
    // while a failed save keeps the user's edits.
    if (deleting) {
        for (TFIBDataSet *dataSet : dataSets)
            dataSet->CancelUpdates();
    }
    return result;
}

namespace {

// The statements of one document table as the headless writers write it, the
// select by the document's key (with the columns read but never written).
void setStatements(TFIBDataSet &dataSet, TDocumentTable table, const QString &where, const QStringList &readOnly = {})
{
    // The extra columns go into the select alone; the writing statements are set from table and
    // writer, without them.
    const QStringList columns = DocumentColumns(table, dwHeadless) + readOnly;
    dataSet.SetSelectSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                             .arg(columns.join(QStringLiteral(", ")), DocumentTableName(table), where,
                                  DocumentKey(table).constFirst()));
    SetDocumentStatements(dataSet, table, dwHeadless);
    // Changes must wait in the cache, as Save applies them inside a try and may have to take them
    // back.
    dataSet.SetCachedUpdates(true);
}

} // namespace

struct TDocumentDataSets::Impl
{
    explicit Impl(fb::Transaction &transaction) : transaction(transaction) {}
    fb::Transaction &transaction;
    TFIBDataSet *header = nullptr;
    TFIBDataSet *lines = nullptr;
    TFIBDataSet *payments = nullptr;
    // Filled only when there is no parent; otherwise the QObject parent deletes the datasets, and
    // owning them here too would delete them twice.
    std::vector<std::unique_ptr<TFIBDataSet>> owned;
};

TDocumentDataSets::TDocumentDataSets(fb::Transaction &transaction, QObject *parent)
    : m(std::make_unique<Impl>(transaction))
{
    auto make = [this, parent, &transaction] {
        auto *dataSet = new TFIBDataSet(parent);
        if (!parent)
            m->owned.emplace_back(dataSet);
        dataSet->SetTransaction(&transaction);
        return dataSet;
    };
    m->header = make();
    m->lines = make();
    m->payments = make();
    m->header->SetName(QStringLiteral("DocumentFDS"));
    m->lines->SetName(QStringLiteral("ItemSaleFDS"));
    m->payments->SetName(QStringLiteral("PaymentFDS"));

    // REC_VERSION is read so that lockOpened can compare it, but is not written with the record.
    setStatements(*m->header, TDocumentTable::Receipt, QStringLiteral("RC_ID = :RC_ID AND RC_POS = :RC_POS"),
                  {QStringLiteral("REC_VERSION")});
    // The position column has another name in each table, but the parameter is RC_POS throughout,
    // so Open can fill every set in the same way.
    setStatements(*m->lines, TDocumentTable::ItemSale, QStringLiteral("RC_ID = :RC_ID AND IS_POS = :RC_POS"));
    setStatements(*m->payments, TDocumentTable::Payment, QStringLiteral("RC_ID = :RC_ID AND PT_POS = :RC_POS"));

    // Keys from the generators as a record is added; lines and payments belong to the current header.
    m->header->OnNewRecord = [this](TDataSet &dataSet) {
        dataSet.FieldByName(QStringLiteral("RC_ID"))
            .SetAsLargeInt(fb::GeneratorValue(m->transaction, QStringLiteral("RECEIPT_SEQ")));
    };
    auto detailKeys = [this](const QString &keyField, const QString &generator, const QString &posField) {
        return [this, keyField, generator, posField](TDataSet &dataSet) {
            // The generator supplies the key when the record is added, before any save. Generators
            // do not follow a rollback, so an abandoned record leaves a gap in the numbers.
            dataSet.FieldByName(keyField).SetAsLargeInt(fb::GeneratorValue(m->transaction, generator));
            // Copied when the detail is added, so the header record must already have its RC_ID
            // and RC_POS.
            dataSet.FieldByName(QStringLiteral("RC_ID")).SetValue(m->header->FieldByName(QStringLiteral("RC_ID")).Value());
            dataSet.FieldByName(posField).SetValue(m->header->FieldByName(QStringLiteral("RC_POS")).Value());
        };
    };
    m->lines->OnNewRecord = detailKeys(QStringLiteral("IS_ID"), QStringLiteral("ITEMSALE_SEQ"), QStringLiteral("IS_POS"));
    m->payments->OnNewRecord =
        detailKeys(QStringLiteral("PT_ID"), QStringLiteral("PAYMENT_SEQ"), QStringLiteral("PT_POS"));
}

TDocumentDataSets::~TDocumentDataSets() = default;

void TDocumentDataSets::Open(int rcId, int rcPos)
{
    for (TFIBDataSet *dataSet : {m->header, m->lines, m->payments}) {
        // Closed before the parameters change, so that the Open below runs the select again for
        // the new key.
        dataSet->Close();
        dataSet->ParamByName(QStringLiteral("RC_ID")).SetValue(rcId);
        dataSet->ParamByName(QStringLiteral("RC_POS")).SetValue(rcPos);
        dataSet->Open();
    }
}

void TDocumentDataSets::OpenNew()
{
    // A key that no document is expected to have opens the sets with their fields and without
    // rows, ready for new records.
    Open(-1, -1);
}

TDocumentSets TDocumentDataSets::Sets() const
{
    // Hands out plain pointers; ownership stays with this object or with the parent.
    return {m->header, m->lines, m->payments};
}

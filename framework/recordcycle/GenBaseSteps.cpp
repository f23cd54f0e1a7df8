/*
 * Carries out the steps of the cycle: insert, edit, cancel, delete and save of a master record
 * with its detail lines. A step holds a StepScope, asks the form's action object for leave,
 * changes the datasets and returns whether it succeeded. Saving posts into the cached updates,
 * sends them in one transaction, commits, and only then clears the caches. When sending fails the
 * transaction is rolled back and the caches are marked unsent again, so the user's input survives.
 * A unique code is made free before the save and dealt with again while sending, and m_codeBefore
 * remembers the user's code between the two.
 */
#include "GenBase.h"

#include "GenBaseLinks.h"
#include "GenFormHost.h"

#include <core/data/dataset.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/data/DataMod.h>
#include <core/data/UniqueCode.h>
#include <core/db/fberror.h>
#include <core/db/fbtransaction.h>
#include <core/text/storabletext.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

namespace {

// Counts the first try too: with 3, lock conflicts on the first and second attempt are retried and
// the third is passed to the caller.
constexpr int MaxApplyAttempts = 3;

// A record field the user must fill: the cycle names it before the post.
void CheckRequiredFields(TDataSet &dataSet)
{
    // A record not being edited has nothing to post. Read-only and calculated fields are left out
    // because the user cannot fill them, and the first empty field ends the check.
    if (dataSet.State() != dsEdit && dataSet.State() != dsInsert)
        return;
    for (TField *field : dataSet.Fields())
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull())
            throw DataSetError(QCoreApplication::translate("T_GenBase", "Ανεπαρκή στοιχεία: ") + field->DisplayName());
}

bool IsTextField(const TField &field)
{
    // Joined and calculated texts are not of kind fkData and are left out, since they are not
    // columns of the record itself.
    return field.FieldKind() == fkData && (field.DataType() == ftString || field.DataType() == ftMemo);
}

// The text fields of the records a save sends, before anything is sent: the record in
// edit or insert and every record with a change waiting.
void CheckStorableRecords(TDataSet &dataSet)
{
    if (!dataSet.Active())
        return;
    QList<TField *> texts;
    for (TField *field : dataSet.Fields())
        if (IsTextField(*field))
            texts.append(field);
    if (texts.isEmpty())
        return;
    // Only what the save sends: the record being edited and the changed records.
    if (dataSet.State() == dsEdit || dataSet.State() == dsInsert)
        for (TField *field : std::as_const(texts))
            CheckStorableText(field->AsString(), field->DisplayName(), -1);
    // Earlier changes may wait in rows other than the current one. They are read by row number,
    // which leaves the current record where it is.
    for (const int row : dataSet.ChangedRows())
        for (TField *field : std::as_const(texts))
            CheckStorableText(dataSet.ValueAt(row, *field).toString(), field->DisplayName(), -1);
}

} // namespace

// Merely remembers the two flags; the step sets them as it needs. Since the values found are given
// back, and not plain false, a step run inside another leaves the outer one's settings intact.
T_GenBase::StepScope::StepScope(T_GenBase &cycle)
    : m_cycle(cycle), m_events(cycle.m_eventsDisabled), m_controls(cycle.m_controlsDisabled)
{
}

T_GenBase::StepScope::~StepScope()
{
    m_cycle.SetControlsDisabled(m_controls);
    m_cycle.SetEventsDisabled(m_events);
}

// The transaction a save, delete or cancel works in: the Firebird master's own, otherwise the
// shared one of DataMod. It can be null, so callers test it.
fb::Transaction *T_GenBase::MasterTransaction() const
{
    if (TFIBDataSet *master = FibMaster())
        return master->Transaction();
    return DataMod ? &DataMod->IBTransaction : nullptr;
}

void T_GenBase::RollbackRetaining()
{
    // The retaining form undoes the changes but keeps the transaction's context, so the step can
    // go on working in it, for instance to send again.
    fb::Transaction *transaction = MasterTransaction();
    if (transaction && transaction->isActive())
        transaction->rollbackRetaining();
}

// Rethrows the exception being handled to sort it by type, so it may be called only from inside a
// catch block; without a current exception the bare throw ends the program. EAbort stays silent
// because the refusing code has already spoken, and a type not listed here passes on to the
// caller.
void T_GenBase::ReportError()
{
    try {
        throw;
    } catch (const EAbort &) {
    } catch (const fb::DatabaseError &error) {
        ShowMessageKind(RefusalInWords(error, QList<TDataSet *>{m_master} + Details()), QString(), MessageIcon::Error);
    } catch (const DataSetError &error) {
        ShowMessageKind(error.message(), QString(), MessageIcon::Error);
    }
}

bool T_GenBase::InsertStep()
{
    StepScope scope(*this);
    SetControlsDisabled(true);
    // Muting events silences just the form's handlers; the cycle's own work, such as the default
    // values of a new record, still runs.
    if (m_layout == fmRec)
        SetEventsDisabled(true);
    SetDetailsDetached(false);
    if (!m_form.FormAction().DoInsert())
        return false;
    // The fmRec layout inserts at the current position, the lists append at the end. An exception,
    // such as an Abort from a handler, ends the step without a message and the flags are given
    // back by the scope.
    try {
        if (m_layout == fmRec)
            m_master->Insert();
        else
            m_master->Append();
    } catch (const std::exception &) {
        return false;
    }
    m_queuedNotify = rsInsert;
    return true;
}

bool T_GenBase::EditStep()
{
    StepScope scope(*this);
    if (m_layout == fmRec)
        SetEventsDisabled(true);
    // Must come before Edit: the master's BeforeEdit hook takes disabled controls as the sign that
    // the cycle itself is editing, and would otherwise start this action again.
    SetControlsDisabled(true);
    if (!m_form.FormAction().DoEdit())
        return false;
    try {
        m_master->Edit();
    } catch (const std::exception &) {
        return false;
    }
    // Marked as soon as editing starts, before anything is typed, so leaving the record in the
    // fmDual layout counts it as changed.
    ModifiedMark = true;
    return true;
}

bool T_GenBase::CancelStep()
{
    bool done = false;
    {
        StepScope scope(*this);
        SetControlsDisabled(true);
        SetEventsDisabled(true);
        // The details are detached while rows are thrown away, so they do not follow each move of
        // the master; they are attached again after the scope has ended and read for the record
        // finally shown.
        SetDetailsDetached(true);
        if (m_form.FormAction().DoBeforeCancel() && CancelChanges()) {
            m_form.FormAction().DoCancel();
            done = true;
        }
        SetEventsDisabled(false);
        SetControlsDisabled(false);
    }
    SetDetailsDetached(false);
    // When the cancelled record was the only one there is no record left to announce.
    if (done && !m_master->IsEmpty())
        m_queuedNotify = rsBrowse;
    return done;
}

// Drops unsaved work, details before master. Cancel gives up the row in edit and CancelUpdates the
// rows already posted to the cache, so both are needed. The rollback then undoes what was written
// in the transaction before.
bool T_GenBase::CancelChanges()
{
    try {
        for (const auto &link : m_links) {
            if (!IsFib(link->dataSet))
                continue;
            link->dataSet->Cancel();
            if (link->dataSet->CachedUpdates())
                link->dataSet->CancelUpdates();
        }
        if (FibMaster()) {
            const bool inserting = m_master->State() == dsInsert;
            m_master->Cancel();
            if (m_master->CachedUpdates()) {
                // Dropping the cache can move the current record, so the position is kept and
                // sought again. After an insert there is no place to return to, and a row that
                // cannot be found again is no reason to fail the cancel.
                const TBookmark bookmark = m_master->IsEmpty() ? TBookmark() : m_master->Bookmark();
                m_master->CancelUpdates();
                if (!inserting && !m_master->IsEmpty()) {
                    try {
                        m_master->GotoBookmark(bookmark);
                    } catch (const std::exception &) {
                    }
                }
            }
            RollbackRetaining();
        } else {
            m_master->Cancel();
        }
        ModifiedMark = false;
        return true;
    } catch (const std::exception &) {
        // A second failure here is swallowed so that it does not hide the first; once the inner
        // handler ends, the first exception is current again and is the one ReportError tells.
        try {
            RollbackRetaining();
        } catch (const std::exception &) {
        }
        ReportError();
        return false;
    }
}

bool T_GenBase::DeleteStep()
{
    // Taken before the form or the details can move the master, so a refused or failed delete
    // returns to the same record if it still exists.
    const TBookmark bookmark = m_master->IsEmpty() ? TBookmark() : m_master->Bookmark();
    bool done = false;
    {
        StepScope scope(*this);
        SetControlsDisabled(true);
        if (m_layout == fmRec)
            SetEventsDisabled(true);
        SetDetailsDetached(false);
        m_form.SetDeleteButtonDown(true);
        if (m_form.FormAction().DoBeforeDelete() && DeleteRecord()) {
            m_form.FormAction().DoAfterDelete();
            done = true;
        } else if (bookmark && m_master->BookmarkValid(bookmark)) {
            m_master->GotoBookmark(bookmark);
        }
    }
    if (done)
        m_queuedNotify = rsBrowse;
    m_form.SetDeleteButtonDown(false);
    return done;
}

// Deletes the lines and then the master in the caches, and sends it all with ApplyAll. Returns
// false after undoing and reporting a failure.
bool T_GenBase::DeleteRecord()
{
    try {
        for (const auto &link : m_links) {
            TDataSet *detail = link->dataSet;
            // A detail without parameters does not depend on the master record, so its rows may
            // belong to others and must stay.
            if (!IsFib(detail) || detail->Params().Count() == 0)
                continue;
            detail->First();
            while (!detail->IsEmpty())
                detail->Delete();
        }
        if (!FibMaster()) {
            m_master->Delete();
            return true;
        }
        // The fmRec layout commits at once, the fmDual layout when its last record is gone. In the
        // other cases the delete has been sent, but the transaction is left uncommitted and the
        // caches uncleared at this point.
        m_master->Delete();
        ApplyAll(amDelete);
        if (m_layout == fmRec || (m_layout == fmDual && m_master->IsEmpty())) {
            if (fb::Transaction *transaction = MasterTransaction())
                transaction->commitRetaining();
            CommitCachedUpdates();
        }
        return true;
    } catch (const std::exception &) {
        // Brings the record back on the screen as well as in the database: the cached delete is
        // dropped, then the sent statements are rolled back.
        try {
            if (FibMaster())
                m_master->CancelUpdates();
            RollbackRetaining();
        } catch (const std::exception &) {
        }
        ReportError();
        return false;
    }
}

// Runs the checks in order and stops at the first refusal: storable text and a free code, the
// form's validation, its before-post action, then the post itself. The user is told of a changed
// code only after success, when the new code is really stored.
bool T_GenBase::SaveStep()
{
    SetDetailsDetached(true);
    StepScope scope(*this);
    SetControlsDisabled(true);
    SetEventsDisabled(true);
    // The dash means that the form gave no reason: if DoValidate refuses and leaves it unchanged,
    // the general message takes its place.
    QString message = QStringLiteral("-");
    bool saved = false;
    m_codeBefore.clear();
    try {
        // The branch is empty because ClaimCodeBeforeSave has already reported its error.
        if (!ClaimCodeBeforeSave()) {
        } else if (!m_form.FormAction().DoValidate(message)) {
            if (message == QLatin1String("-"))
                message = QCoreApplication::translate("T_GenBase", "Λανθασμένα ή ανεπαρκή στοιχεία");
            ShowMessageKind(message, QString(), MessageIcon::Warning);
        } else if (m_form.FormAction().DoBeforePost()) {
            saved = PostAndApply();
        }
    } catch (const EAbort &) {
        // A check that refused with its own message (a value typed into a grid the window hands
        // back before its save) ends the save silently.
        saved = false;
    }
    if (saved)
        TellCodeChanged();
    m_codeBefore.clear();
    SetEventsDisabled(false);
    SetControlsDisabled(false);
    return saved;
}

// Posts the master into its cache and, when the save must reach the database, sends and commits
// everything. The order is fixed: DoBeforeCacheUpd may write in the same transaction, so it
// precedes the sending, and DoAfterCacheUpd runs after the commit.
bool T_GenBase::PostAndApply()
{
    const TApplyMode mode = m_state == fsInsert ? amInsert : amEdit;
    TFormAction &action = m_form.FormAction();
    try {
        if (m_master->State() != dsBrowse) {
            CheckRequiredFields(*m_master);
            m_master->Post();
        }
        action.DoAfterPost();
        // A plain save of the list layouts keeps the record's changes for the OK button or the
        // closing, but a line's changes cannot wait so: the lines are read again for the next
        // record the list moves to (a new one too), and what they held would go unstored.
        const bool apply = m_layout == fmRec || ApplyFlag || ClosingFlag || DetailsChanged();
        if (apply) {
            action.DoBeforeCacheUpd(mode);
            if (FibMaster()) {
                ApplyAll(mode);
                // The caches are cleared after the database commit. Were it the other way round, a
                // failed commit would leave nothing for UnapplyAll to mark for the next try.
                if (fb::Transaction *transaction = MasterTransaction())
                    transaction->commitRetaining();
                CommitCachedUpdates();
            }
            action.DoAfterCacheUpd(mode);
        }
        ModifiedMark = false;
        return true;
    } catch (const std::exception &) {
        if (FibMaster()) {
            // Puts the user back where the save began: the database work is undone, the changes
            // count as unsent and the record is open for correction. A failure in this part does
            // not replace the error being reported.
            try {
                RollbackRetaining();
                UnapplyAll();
                if (m_master->State() == dsBrowse && !m_master->IsEmpty())
                    m_master->Edit();
            } catch (const std::exception &) {
            }
        }
        ReportError();
        return false;
    }
}

bool T_GenBase::DetailsChanged() const
{
    for (const auto &link : m_links) {
        const TDataSet &detail = *link->dataSet;
        if (!IsFib(&detail) || !detail.Active())
            continue;
        // A line merely opened for editing does not count until a value in it changes; lines
        // already posted count through their waiting updates.
        const bool editing = detail.State() == dsEdit || detail.State() == dsInsert;
        if ((editing && detail.Modified()) || detail.UpdatesPending())
            return true;
    }
    return false;
}

void T_GenBase::CheckStorableFields()
{
    CheckStorableRecords(*m_master);
    for (const auto &link : m_links)
        CheckStorableRecords(*link->dataSet);
}

// Returns the code field if this save has to secure its code, and null if there is nothing to do:
// a delete, no unique code on the form, no Firebird master or transaction, or a blank code.
TField *T_GenBase::CodeToClaim(TApplyMode mode) const
{
    TUniqueCodeField *unique = mode == amDelete ? nullptr : m_form.UniqueCode();
    if (!unique || !FibMaster() || !MasterTransaction() || !m_master->Active())
        return nullptr;
    TField *field = m_master->FindField(unique->Field);
    if (!field || field->AsString().trimmed().isEmpty())
        return nullptr;
    // A stored record keeps its code unless the user changed it, so codes stored twice
    // before the database refused duplicates do not stop other changes.
    const bool inserted = m_master->State() == dsInsert || m_master->UpdateStatus() == usInserted;
    if (!inserted && field->OldValue().toString() == field->AsString())
        return nullptr;
    return field;
}

void T_GenBase::SetMasterCode(TField &codeField, const QString &code)
{
    const QString from = codeField.AsString();
    const bool editing = m_master->State() == dsEdit || m_master->State() == dsInsert;
    // A posted master is opened for the change and posted again, one still being edited is left
    // open, so the caller finds the dataset in the state it had.
    if (!editing)
        m_master->Edit();
    codeField.SetAsString(code);
    if (!editing)
        m_master->Post();
    // Keeps the first code alone: if A1 becomes A2 before the save and A3 while sending, the user
    // is told that A1 became A3. CodeChanged, in contrast, is called for each change.
    if (m_codeBefore.isEmpty())
        m_codeBefore = from;
    if (TUniqueCodeField *unique = m_form.UniqueCode(); unique && unique->CodeChanged)
        unique->CodeChanged(from, code);
}

// Does what can be settled before the form validates: refuses text the database cannot hold and
// exchanges a taken code for a free one. Validation and the before-post action thus see the code
// about to be sent.
bool T_GenBase::ClaimCodeBeforeSave()
{
    try {
        CheckStorableFields();
        TField *codeField = CodeToClaim(m_state == fsInsert ? amInsert : amEdit);
        if (!codeField)
            return true;
        const TUniqueCodeField &unique = *m_form.UniqueCode();
        const QString code = FreeCode(*MasterTransaction(), unique.Rule, codeField->AsString(), unique.Pattern,
                                      m_master->FieldByName(unique.Rule.KeyColumn).Value());
        if (code != codeField->AsString())
            SetMasterCode(*codeField, code);
        return true;
    } catch (const std::exception &) {
        ReportError();
        return false;
    }
}

void T_GenBase::TellCodeChanged()
{
    TUniqueCodeField *unique = m_form.UniqueCode();
    TField *codeField = unique ? m_master->FindField(unique->Field) : nullptr;
    // No message when no code was exchanged, or when the exchanges ended at the code the user
    // typed.
    if (m_codeBefore.isEmpty() || !codeField || codeField->AsString() == m_codeBefore)
        return;
    ShowMessageKind(QCoreApplication::translate("T_GenBase", "Ο κωδικός %1 καταχωρήθηκε στο μεταξύ σε άλλη εγγραφή.\r\n"
                                                             "Η εγγραφή αποθηκεύτηκε με τον κωδικό %2")
                        .arg(m_codeBefore, codeField->AsString()),
                    QString(), MessageIcon::Information);
}

// Sends the changes, with a unique code to secure if there is one. Another station can take the
// code after ClaimCodeBeforeSave, so the sending is handed over as a function that accepts a code,
// writes it into the master if it differs, and sends.
void T_GenBase::ApplyAll(TApplyMode mode)
{
    TField *codeField = CodeToClaim(mode);
    if (!codeField) {
        SendAll(mode);
        return;
    }
    const TUniqueCodeField &unique = *m_form.UniqueCode();
    SendWithFreeCode(
        *MasterTransaction(), unique.Rule, codeField->AsString(), unique.Pattern,
        m_master->FieldByName(unique.Rule.KeyColumn).Value(),
        [this, mode, codeField](const QString &code) {
            if (code != codeField->AsString())
                SetMasterCode(*codeField, code);
            SendAll(mode);
        },
        // The rollback undid the work the form did in the transaction before the send.
        [this, mode] {
            UnapplyAll();
            m_form.FormAction().DoBeforeCacheUpd(mode);
        });
}

void T_GenBase::SendAll(TApplyMode mode)
{
    // A new master must exist before the lines that refer to it. An edit or delete in the fmRec
    // layout sends the lines first, so a deleted master goes after its lines.
    const bool masterFirst = mode == amInsert || m_layout == fmDual || m_layout == fmGrid;
    for (int attempt = 1;; ++attempt) {
        try {
            // Rows another station changed meanwhile, in any of the datasets, are told at once
            // (each taking the values it has now), so that the next save, made knowing, stores.
            std::vector<TRowChangedError> refused;
            const auto send = [&refused](TDataSet &dataSet) {
                try {
                    dataSet.ApplyUpdates();
                } catch (const TRowChangedError &changed) {
                    refused.push_back(changed);
                }
            };
            if (masterFirst)
                send(*m_master);
            for (const auto &link : m_links)
                if (IsFib(link->dataSet))
                    send(*link->dataSet);
            if (!masterFirst)
                send(*m_master);
            if (!refused.empty())
                throw TRowChangedError::Joined(refused);
            return;
        } catch (const fb::DatabaseError &error) {
            if (IsLockConflict(error) && attempt < MaxApplyAttempts) {
                // The rollback undid what the before-apply step wrote (a document's
                // number from its series counter, a conversion mark): it runs again, so
                // the retried unit gives a new number instead of repeating the old one.
                RollbackRetaining();
                UnapplyAll();
                m_form.FormAction().DoBeforeCacheUpd(mode);
                continue;
            }
            // A delete that failed for good must not stay in the caches, or the next save would
            // send it again. Inserts and edits are kept, because the user can correct them.
            if (mode == amDelete) {
                for (const auto &link : m_links)
                    if (IsFib(link->dataSet))
                        link->dataSet->CancelUpdates();
                m_master->CancelUpdates();
            }
            throw;
        }
    }
}

// Marks sent changes as waiting again. It belongs after a rollback: the database has forgotten
// them, and without this the next ApplyUpdates would take them as already sent.
void T_GenBase::UnapplyAll()
{
    m_master->UnapplyUpdates();
    for (const auto &link : m_links)
        if (IsFib(link->dataSet))
            link->dataSet->UnapplyUpdates();
}

// Clears the caches once their changes are committed; called earlier, it would lose what a retry
// needs.
void T_GenBase::CommitCachedUpdates()
{
    m_master->CommitUpdates();
    for (const auto &link : m_links)
        if (IsFib(link->dataSet))
            link->dataSet->CommitUpdates();
}

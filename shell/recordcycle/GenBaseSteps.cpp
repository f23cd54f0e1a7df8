/*
 * Carries out the steps of a record's cycle: insert, edit, cancel, delete and save. Each step
 * switches controls and events off, asks the form's action for leave, works on the master and its
 * linked detail datasets, and reports success as a bool. Changes are cached first; ApplyAll sends
 * them to the database, then the transaction is committed and only after that are the caches
 * cleared. On failure the transaction is rolled back, the caches are put back or dropped, and
 * ReportError tells the user.
 */
#include "GenBase.h"

#include "GenBaseLinks.h"
#include "GenFormHost.h"

#include <core/data/dataset.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/db/DataMod.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

namespace {

// Counts the first try too: a lock conflict is tried again after attempts 1 and 2, and the third
// one is passed on.
constexpr int MaxApplyAttempts = 3;

// A record field the user must fill: the cycle names it before the post.
void CheckRequiredFields(TDataSet &dataSet)
{
    if (dataSet.State() != dsEdit && dataSet.State() != dsInsert)
        return;
    // Read-only fields and those that are not fkData are left out, as the user cannot fill them.
    // The first empty one in field order ends the check, so the message names one field at a time.
    for (TField *field : dataSet.Fields())
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull())
            throw DataSetError(QCoreApplication::translate("T_GenBase", "Ανεπαρκή στοιχεία: ") + field->DisplayName());
}

} // namespace

// Remembers both switches as they are on entry. The destructor puts them back on every way out, so
// a step run inside another one does not switch on what the outer one had switched off.
T_GenBase::StepScope::StepScope(T_GenBase &cycle)
    : m_cycle(cycle), m_events(cycle.m_eventsDisabled), m_controls(cycle.m_controlsDisabled)
{
}

T_GenBase::StepScope::~StepScope()
{
    m_cycle.SetControlsDisabled(m_controls);
    m_cycle.SetEventsDisabled(m_events);
}

// The result may be null when there is neither a database master nor a DataMod, so callers test it
// before use.
fb::Transaction *T_GenBase::MasterTransaction() const
{
    if (TFIBDataSet *master = FibMaster())
        return master->Transaction();
    return DataMod ? &DataMod->IBTransaction : nullptr;
}

// The retaining form undoes the changes but keeps the transaction open for the datasets that use
// it.
void T_GenBase::RollbackRetaining()
{
    fb::Transaction *transaction = MasterTransaction();
    if (transaction && transaction->isActive())
        transaction->rollbackRetaining();
}

// To be called only from inside a catch block: it throws the current exception again to sort it by
// type, and with none in flight the program would terminate. EAbort ends silently, and types not
// listed here pass on to the caller.
void T_GenBase::ReportError()
{
    try {
        throw;
    } catch (const EAbort &) {
    } catch (const fb::DatabaseError &error) {
        ShowMessageKind(TranslateIBError(error.message(), error.sqlCode()), QString(), MessageIcon::Error);
    } catch (const DataSetError &error) {
        ShowMessageKind(error.message(), QString(), MessageIcon::Error);
    }
}

bool T_GenBase::InsertStep()
{
    StepScope scope(*this);
    SetControlsDisabled(true);
    if (m_layout == fmRec)
        SetEventsDisabled(true);
    SetDetailsDetached(false);
    if (!m_form.FormAction().DoInsert())
        return false;
    try {
        // In the fmRec layout the new record goes in at the current position, in the others at the
        // end.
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
    SetControlsDisabled(true);
    if (!m_form.FormAction().DoEdit())
        return false;
    try {
        m_master->Edit();
    } catch (const std::exception &) {
        return false;
    }
    // Set as soon as editing begins, before any field has changed; CancelChanges and PostAndApply
    // clear it.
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
        SetDetailsDetached(true);
        if (m_form.FormAction().DoBeforeCancel() && CancelChanges()) {
            m_form.FormAction().DoCancel();
            done = true;
        }
        // Both are switched on here, and then the scope's end puts back the state found on entry,
        // which may be off.
        SetEventsDisabled(false);
        SetControlsDisabled(false);
    }
    // The details are attached again after the scope has closed, whether the cancel succeeded or
    // not.
    SetDetailsDetached(false);
    if (done && !m_master->IsEmpty())
        m_queuedNotify = rsBrowse;
    return done;
}

bool T_GenBase::CancelChanges()
{
    try {
        // The details are cancelled before the master, while its record is still the current one.
        for (const auto &link : m_links) {
            if (!IsFib(link->dataSet))
                continue;
            link->dataSet->Cancel();
            if (link->dataSet->CachedUpdates())
                link->dataSet->CancelUpdates();
        }
        if (FibMaster()) {
            // Read before Cancel, which ends the insert state. A record that was being inserted is
            // gone afterwards, so there is no place to return to.
            const bool inserting = m_master->State() == dsInsert;
            m_master->Cancel();
            if (m_master->CachedUpdates()) {
                const TBookmark bookmark = m_master->IsEmpty() ? TBookmark() : m_master->Bookmark();
                m_master->CancelUpdates();
                if (!inserting && !m_master->IsEmpty()) {
                    try {
                        // By now the changes are already dropped, so a bookmark that no longer
                        // fits costs only the position and is ignored.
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
        // A failure of the rollback itself is swallowed here, so ReportError still finds the first
        // exception as the current one.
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
    // Taken before anything is touched, so a refused or failed deletion can go back to the record
    // if it is still there.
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

bool T_GenBase::DeleteRecord()
{
    try {
        for (const auto &link : m_links) {
            TDataSet *detail = link->dataSet;
            // A detail without parameters has nothing to narrow it to the master's record, and
            // emptying it could take rows of other records.
            if (!IsFib(detail) || detail->Params().Count() == 0)
                continue;
            detail->First();
            // Each deletion brings the next row into place, so the loop ends when none is left.
            while (!detail->IsEmpty())
                detail->Delete();
        }
        if (!FibMaster()) {
            m_master->Delete();
            return true;
        }
        m_master->Delete();
        ApplyAll(amDelete);
        // The dual layout commits only when its last master record is gone: with three records,
        // the first two deletions stay in the open transaction. Layouts other than these two do
        // not commit here.
        if (m_layout == fmRec || (m_layout == fmDual && m_master->IsEmpty())) {
            if (fb::Transaction *transaction = MasterTransaction())
                transaction->commitRetaining();
            CommitCachedUpdates();
        }
        return true;
    } catch (const std::exception &) {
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

bool T_GenBase::SaveStep()
{
    SetDetailsDetached(true);
    StepScope scope(*this);
    SetControlsDisabled(true);
    SetEventsDisabled(true);
    // The dash marks a message not set: a DoValidate that refuses without giving a reason gets the
    // general text.
    QString message = QStringLiteral("-");
    bool saved = false;
    if (!m_form.FormAction().DoValidate(message)) {
        if (message == QLatin1String("-"))
            message = QCoreApplication::translate("T_GenBase", "Λανθασμένα ή ανεπαρκή στοιχεία");
        ShowMessageKind(message, QString(), MessageIcon::Warning);
    } else if (m_form.FormAction().DoBeforePost()) {
        saved = PostAndApply();
    }
    SetEventsDisabled(false);
    SetControlsDisabled(false);
    return saved;
}

bool T_GenBase::PostAndApply()
{
    // Taken from the cycle's state, because the master may already be in browse when this runs.
    const TApplyMode mode = m_state == fsInsert ? amInsert : amEdit;
    TFormAction &action = m_form.FormAction();
    // Without one of these the record is posted to the cache only, and nothing is sent to the
    // database yet.
    const bool apply = m_layout == fmRec || ApplyFlag || ClosingFlag;
    try {
        if (m_master->State() != dsBrowse) {
            CheckRequiredFields(*m_master);
            m_master->Post();
        }
        action.DoAfterPost();
        if (apply) {
            action.DoBeforeCacheUpd(mode);
            if (FibMaster()) {
                ApplyAll(mode);
                // The commit comes before the caches are cleared. If it fails, the cached changes
                // are still there for the handler below to recover.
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
            try {
                // After the rollback the database has none of the changes, so they are made
                // pending again, and a master already posted goes back to edit for the user to
                // correct and save.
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

void T_GenBase::ApplyAll(TApplyMode mode)
{
    // An insert sends the master first, so that the detail rows find it in the database. Edits and
    // deletions send it last, except in the dual and grid layouts.
    const bool masterFirst = mode == amInsert || m_layout == fmDual || m_layout == fmGrid;
    for (int attempt = 1;; ++attempt) {
        try {
            if (masterFirst)
                m_master->ApplyUpdates();
            for (const auto &link : m_links)
                if (IsFib(link->dataSet))
                    link->dataSet->ApplyUpdates();
            if (!masterFirst)
                m_master->ApplyUpdates();
            return;
        } catch (const fb::DatabaseError &error) {
            // Some datasets may have been applied before the conflict, so everything is undone and
            // the whole sequence starts again from the first one.
            if (IsLockConflict(error) && attempt < MaxApplyAttempts) {
                RollbackRetaining();
                UnapplyAll();
                continue;
            }
            // A failed deletion drops its cached changes here, which brings the rows back; inserts
            // and edits keep theirs for PostAndApply.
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

// Makes changes already sent count as pending, so the next ApplyUpdates sends them again. It
// belongs after a rollback.
void T_GenBase::UnapplyAll()
{
    m_master->UnapplyUpdates();
    for (const auto &link : m_links)
        if (IsFib(link->dataSet))
            link->dataSet->UnapplyUpdates();
}

// Called once the transaction has been committed; from then on the cached changes can no longer be
// unapplied or cancelled.
void T_GenBase::CommitCachedUpdates()
{
    m_master->CommitUpdates();
    for (const auto &link : m_links)
        if (IsFib(link->dataSet))
            link->dataSet->CommitUpdates();
}

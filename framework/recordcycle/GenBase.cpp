/*
 * Carries a record window from one state to the next. RunAction passes an action to DoAction,
 * which checks the right, gets an answer from the user, saves or discards the pending record by
 * that answer, maps the action to a state and page, and then opens that state. These steps share
 * m_state, m_page and m_layout, and their order matters: the pending record is settled while
 * m_state still holds the old state. Opening a state may queue a notification in m_queuedNotify,
 * which RunAction sends after the page is shown. SetFilter leaves controls disabled and details
 * detached, and a later ShowPage sorts both out.
 */
#include "GenBase.h"

#include "GenBaseLinks.h"
#include "GenFormHost.h"

#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

namespace {

// The class is no QObject and has no tr() of its own. The context must match the one in the
// QT_TRANSLATE_NOOP marks, or the warnings are not found in the translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("T_GenBase", text);
}

} // namespace

T_GenBase::~T_GenBase()
{
    // Undone in reverse, so that a handler replaced twice ends up with the value it had before the
    // first replacement.
    for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it)
        (*it)();
}

QList<TDataSet *> T_GenBase::Details() const
{
    QList<TDataSet *> details;
    for (const auto &link : m_links)
        details.append(link->dataSet);
    return details;
}

bool T_GenBase::IsFib(const TDataSet *dataSet) const
{
    return qobject_cast<const TFIBDataSet *>(dataSet) != nullptr;
}

// Null when the master is another kind of dataset; callers then skip filtering and cached updates.
TFIBDataSet *T_GenBase::FibMaster() const
{
    return qobject_cast<TFIBDataSet *>(m_master);
}

bool T_GenBase::RunAction(TAction action, TPage page)
{
    m_queuedNotify = 0;
    // A plain page change skips the whole cycle: no right is checked and nothing is saved or
    // discarded. After a refusal the form is shown m_state again, because MapState may already
    // have displayed a passing state.
    if (action != acPage && !DoAction(action)) {
        m_form.ShowFormState(m_state);
        return false;
    }
    // DoAction has already shown the page its state calls for. The caller's page wins over it,
    // unless it is pgKeep: a search run with pgKeep stays on the page that Search chose.
    ShowPage(page);
    if (m_queuedNotify)
        NotifyRecordChanged(static_cast<TRecordState>(m_queuedNotify));
    m_form.ShowFormState(m_state);
    return true;
}

bool T_GenBase::SaveRecord()
{
    ApplyFlag = true;
    bool saved = false;
    // The flag must cover this one save only, so it is cleared on an exception too before that
    // goes on to the caller.
    try {
        saved = RunAction(acSave, pgKeep);
    } catch (...) {
        ApplyFlag = false;
        throw;
    }
    ApplyFlag = false;
    return saved;
}

void T_GenBase::SetLayout(int layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    m_form.ApplyLayout(layout);
}

void T_GenBase::ShowPage(int page)
{
    SetControlsDisabled(false);
    // pgKeep stands for the current page here, so even a call that changes no page brings the
    // details' link back in step with the layout. In fmRec the details are detached while the list
    // shows and attached again on the record page; in other layouts they stay attached.
    const int shown = page == pgKeep ? m_page : page;
    const bool detach = m_layout == fmRec && shown == pgList;
    if (detach != m_detailsDetached)
        SetDetailsDetached(detach);
    if (page == pgKeep)
        return;
    if (m_layout == fmGrid)
        page = pgList;
    if (page == m_page)
        return;
    // Set before the form is told, so that a handler reading Page() gets the new page.
    m_page = page;
    m_form.ShowView(page);
    m_form.FormAction().DoEditModeChange();
}

bool T_GenBase::SetEventsDisabled(bool on)
{
    m_eventsDisabled = on;
    return on;
}

void T_GenBase::SetControlsDisabled(bool on)
{
    // Acts only on a change of the flag, so repeated calls with the same value do not pile up
    // disables on the datasets. In the grid layout just the flag is kept and the datasets are left
    // alone.
    if (on != m_controlsDisabled && m_layout != fmGrid) {
        QList<TDataSet *> sets = Details();
        sets.prepend(m_master);
        for (TDataSet *dataSet : sets) {
            if (on)
                dataSet->DisableControls();
            else
                dataSet->EnableControls();
        }
    }
    m_controlsDisabled = on;
}

void T_GenBase::SetDetailsDetached(bool on)
{
    if (on == m_detailsDetached)
        return;
    m_detailsDetached = on;
    for (const auto &link : m_links)
        link->dataSet->SetDataSource(on ? nullptr : link->source);
}

bool T_GenBase::DataSetsModified() const
{
    // For a record being typed this looks at the record itself, otherwise at the cached updates.
    // The callers test UpdatesPending() as well, since an untouched record in edit may sit beside
    // earlier changes still waiting. A master that is not a TFIBDataSet is never counted.
    auto changed = [](const TDataSet *dataSet) {
        return (dataSet->State() == dsEdit || dataSet->State() == dsInsert) ? dataSet->Modified()
                                                                              : dataSet->UpdatesPending();
    };
    if (IsFib(m_master) && (changed(m_master) || m_master->UpdatesPending()))
        return true;
    for (const auto &link : m_links)
        if (changed(link->dataSet) || link->dataSet->UpdatesPending())
            return true;
    return false;
}

bool T_GenBase::IsModified()
{
    return m_form.FormAction().DoModified(ModifiedMark || DataSetsModified());
}

void T_GenBase::SetModified(bool on)
{
    if (on == ModifiedMark)
        return;
    // Marking a record that is merely browsed first takes the form into edit; clearing the mark
    // changes no state.
    if (on && m_state != fsInsert && m_state != fsEdit)
        RunAction(acEdit, TPage(m_page));
    ModifiedMark = on;
}

bool T_GenBase::GoPrior()
{
    return MoveMaster(false);
}

bool T_GenBase::GoNext()
{
    return MoveMaster(true);
}

// True means the move raised no exception, not that there was another record: at either end of the
// set it is still true.
bool T_GenBase::MoveMaster(bool forward)
{
    TCursorGuard hourglass;
    try {
        if (forward)
            m_master->Next();
        else
            m_master->Prior();
    } catch (...) {
        return false;
    }
    hourglass.Restore();
    if (m_page == pgRecord)
        m_form.FocusFirstControl();
    return true;
}

void T_GenBase::SetFilter(const QString &condition)
{
    // Both come before the filter, so that neither the details nor the controls follow the master
    // while its rows change. ShowPage ends the disabling and decides whether the details are
    // linked again.
    SetDetailsDetached(true);
    SetControlsDisabled(true);
    QString text = condition;
    // The form may rewrite the text, so the master gets the result and not the caller's condition.
    m_form.FormAction().DoSetFilter(text);
    if (TFIBDataSet *master = FibMaster())
        master->SetFilter(text);
}

void T_GenBase::ShowModalOnRecords(const QString &condition)
{
    SetLayout(fmRec);
    // Leaving first settles any pending record; the condition is applied after that.
    RunAction(acLeave, pgList);
    if (TFIBDataSet *master = FibMaster()) {
        SetFilter(condition);
        OpenMode = master->IsEmpty() ? 0 : 3;
    } else {
        OpenMode = 3;
    }
    m_form.ShowModalDialog();
}

bool T_GenBase::DoAction(int action)
{
    // Kept before MapState, which may overwrite m_state with the action's number. EnterState needs
    // the real old state to go back after a refused edit or a search given up.
    const TFormState oldState = m_state;
    if (!CheckRight(action))
        return false;
    const int answer = ConfirmAction(action);
    if (answer == mrCancel)
        return false;
    if (!SettlePending(action, answer))
        return false;
    TFormState newState = m_state;
    int page = m_page;
    MapState(action, newState, page);
    m_state = newState;
    // The page is passed by reference: a search replaces it once it knows how many rows it found.
    if (!EnterState(action, oldState, page))
        return false;
    m_form.ShowFormState(m_state);
    m_form.FormAction().DoStateChange(m_state, oldState);
    ShowPage(page);
    return true;
}

bool T_GenBase::CheckRight(int action)
{
    const char *warning = nullptr;
    switch (action) {
    case acNew:
        if (!Rights.Insert)
            warning = QT_TRANSLATE_NOOP("T_GenBase", "Δεν επιτρέπεται καταχώρηση νέων εγγραφών");
        break;
    case acEdit:
        if (!Rights.Edit)
            warning = QT_TRANSLATE_NOOP("T_GenBase", "Δεν επιτρέπεται μεταβολή εγγραφών");
        break;
    case acBrowse:
    case acSearch:
        if (!Rights.View)
            warning = QT_TRANSLATE_NOOP("T_GenBase", "Δεν επιτρέπεται προβολή εγγραφών");
        break;
    case acDelete:
        if (!Rights.Delete)
            warning = QT_TRANSLATE_NOOP("T_GenBase", "Δεν επιτρέπεται διαγραφή εγγραφών");
        break;
    // Cancel, save and leave need no right of their own.
    default:
        break;
    }
    if (!warning)
        return true;
    ShowMessageKind(tr(warning), QString(), MessageIcon::Warning);
    return false;
}

int T_GenBase::ConfirmAction(int action)
{
    switch (action) {
    case acEdit:
        return m_state == fsEdit || m_state == fsBrowse ? mrYes : mrCancel;
    case acDelete:
        // Deleting a record still being inserted means dropping it, so the question is the one for
        // cancelling. An untouched new record gives mrCancel and the action stops.
        if (m_state == fsInsert)
            return IsModified() ? ConfirmCancel() : mrCancel;
        if (m_state == fsEdit || m_state == fsBrowse)
            return ConfirmDelete();
        return mrCancel;
    case acCancel:
        return ConfirmCancel();
    default:
        return ConfirmSave(action);
    }
}

int T_GenBase::ConfirmDelete()
{
    m_form.SetDeleteButtonDown(true);
    int answer = mrYes;
    if (!SilentDelete)
        answer = AskQuestion(tr("Να διαγραφεί η εγγραφή ;"), QString(), mrNo);
    m_form.SetDeleteButtonDown(false);
    return answer == mrYes ? mrYes : mrCancel;
}

int T_GenBase::ConfirmCancel()
{
    if (!IsModified())
        return mrYes;
    const int answer = AskQuestion(m_state == fsInsert ? tr("Να ακυρωθεί η εγγραφή ;") : tr("Να ακυρωθούν οι μεταβολές ;"),
                                   QString(), mrYes);
    // "No" to discarding means keep working, so it becomes mrCancel and stops the action.
    return answer == mrNo ? mrCancel : answer;
}

// The answer steers SettlePending: mrYes saves, mrNo discards, mrOk leaves things as they are and
// mrCancel stops the action. An unmodified record in insert or edit gives mrNo, which closes it
// without a question.
int T_GenBase::ConfirmSave(int action)
{
    if (m_form.SaveWithoutQuestion())
        return mrYes;
    const bool modified = IsModified();
    if (!modified)
        return m_state == fsInsert || m_state == fsEdit ? mrNo : mrOk;
    // In the dual and grid layouts moving on saves without asking; only an explicit save or leave
    // goes on to the question. While browsing, the result is mrOk and the pending changes stay in
    // the cache.
    const bool listLayout = m_layout == fmDual || m_layout == fmGrid;
    if (listLayout && action != acSave && action != acLeave)
        return m_state == fsInsert || m_state == fsEdit ? mrYes : mrOk;

    auto ask = [](const QString &text) {
        const int answer = AskQuestion(text, QString(), mrYes);
        return answer == mrYes ? mrYes : answer == mrNo ? mrNo : mrCancel;
    };
    int answer = mrNo;
    // In these layouts changes can be pending while the state is browse, so they get the question
    // for an edit. In fmRec, browse stays browse and yields mrOk.
    const TFormState state = m_state == fsBrowse && listLayout ? TFormState(fsEdit) : m_state;
    if (state == fsInsert) {
        if (m_form.FormAction().DoBeforeConfirm())
            answer = ask(tr("Να καταχωρηθεί η εγγραφή;"));
        else if (action == acNew || action == acBrowse || action == acSearch)
            answer = AskQuestion(tr("Να ακυρωθεί η καταχώρηση;"), QString(), mrYes) == mrYes ? mrNo : mrCancel;
        else
            answer = mrCancel;
    } else if (state == fsEdit) {
        answer = m_form.FormAction().DoBeforeConfirm() ? ask(tr("Να καταχωρηθούν οι μεταβολές;")) : mrCancel;
    } else if (state == fsBrowse) {
        answer = mrOk;
    }
    LastSaveAnswer = answer;
    if (answer == mrYes)
        m_form.SaveConfirmed();
    return answer;
}

bool T_GenBase::SettlePending(int action, int answer)
{
    // Entering edit leaves nothing to settle, and numbers from acPage up are not part of the
    // cycle.
    if (action == acEdit || action >= acPage)
        return true;
    if (action == acDelete)
        return m_state == fsInsert ? CancelStep() : DeleteStep();
    if (action == acCancel)
        return CancelStep();
    if (answer == mrYes && m_state == fsInsert) {
        if (SaveStep())
            return true;
        // The record was not stored and the action stops here, so the user is put back at the
        // first field to correct it.
        if (m_page == pgRecord)
            m_form.FocusFirstControl();
        return false;
    }
    if (answer == mrYes && (m_state == fsEdit || m_state == fsBrowse))
        return SaveStep();
    if (answer == mrNo)
        return CancelStep();
    return true;
}

void T_GenBase::MapState(int action, TFormState &newState, int &page)
{
    if (OpenMode == 3)
        SetControlsDisabled(false);
    switch (action) {
    case acNew:
    case acEdit:
        // Works because the numbers agree: acNew and fsInsert are both 1, acEdit and fsEdit both
        // 2.
        newState = static_cast<TFormState>(action);
        page = m_layout == fmGrid ? pgList : pgRecord;
        break;
    case acCancel:
    case acSave:
        // In fmRec, saving or cancelling a new record leads straight to the next new one;
        // elsewhere it ends in browse.
        newState = m_state == fsInsert && m_layout == fmRec ? fsInsert : fsBrowse;
        break;
    case acLeave:
        newState = fsBrowse;
        page = pgList;
        break;
    default:
        if (action < acPage)
            newState = fsBrowse;
        break;
    }
    // Shows the action itself as a passing state when it is not the state to end in. Saving an
    // edit, for example, shows 7 (acSave) here, and DoAction then sets m_state to 3 (fsBrowse).
    if (newState != action && action < acPage) {
        m_state = static_cast<TFormState>(action);
        m_form.ShowFormState(m_state);
    }
}

bool T_GenBase::EnterState(int action, TFormState oldState, int &page)
{
    ShowPage(page);
    if (m_state == fsInsert) {
        if (m_layout == fmRec) {
            if (TFIBDataSet *master = FibMaster()) {
                // In the single-record layout a new record starts on an empty master, so rows left
                // from before are filtered away first.
                if (!master->IsEmpty())
                    SetFilter(master->NullFilter());
            } else if (m_master->State() == dsEdit || m_master->State() == dsInsert) {
                m_master->Cancel();
            }
        }
        return InsertStep();
    }
    if (m_state == fsEdit) {
        if (EditStep()) {
            SetDetailsDetached(false);
            return true;
        }
        // The edit did not open, so the state goes back to the one before the action.
        m_state = oldState;
        return false;
    }
    if (action == acSearch)
        return Search(oldState, page);
    if (action == acLeave && FibMaster()) {
        if (!m_master->IsEmpty())
            SetFilter(FibMaster()->NullFilter());
        if (!m_master->IsEmpty())
            m_queuedNotify = rsBrowse;
        return true;
    }
    DefaultBrowse(action);
    return true;
}

void T_GenBase::DefaultBrowse(int action)
{
    // An empty master reads its rows again, unless it is empty by changes not yet applied (a
    // grid's rows all deleted before a save that keeps them for the next): reading would bring
    // the deleted rows back and lose the changes.
    if (m_master->IsEmpty() && action != acDelete && !m_master->UpdatesPending()) {
        QString condition = LastSearchCondition;
        // The last successful search comes first; the form's default filter serves only when there
        // was none.
        if (condition.isEmpty())
            m_form.SetDefaultFilter(condition);
        if (FibMaster())
            SetFilter(condition);
    }
    if (m_master->IsEmpty())
        return;
    // The order of the tests matters: the form's handler runs only during the initial opening, and
    // it runs whatever the kind of master.
    if (InitialOpenFlag && m_form.FormAction().DoAfterLoadDefaultData() && FibMaster())
        m_master->CommitUpdates();
    m_queuedNotify = rsBrowse;
}

bool T_GenBase::Search(TFormState oldState, int &page)
{
    TFIBDataSet *master = FibMaster();
    // Taken before the dialog, because each attempt replaces the master's rows.
    const TBookmark bookmark = master && !master->IsEmpty() ? master->Bookmark() : TBookmark();
    bool found = false;
    QString condition;
    while (m_form.RunFilterDialog(condition)) {
        if (master) {
            SetFilter(condition);
            if (master->IsEmpty()) {
                ShowMessageKind(tr("Δεν βρέθηκαν σχετικές εγγραφές"), QString(), MessageIcon::Information);
                // Nothing matched: the dialog opens again with the same condition variable, until
                // rows are found or the user gives up.
                continue;
            }
        }
        found = true;
        break;
    }
    if (found) {
        LastSearchCondition = condition;
        // A single hit opens as a record: with one row FetchTo(1) holds and FetchTo(2) does not.
        // Two or more rows open as a list, and no more than two need fetching to tell.
        page = m_master->FetchTo(1) && !m_master->FetchTo(2) ? pgRecord : pgList;
        m_queuedNotify = rsBrowse;
        return true;
    }
    // The search was given up from insert. The earlier record was settled before the search began,
    // so fmRec empties the master and starts a fresh one.
    if (oldState == fsInsert) {
        m_state = fsInsert;
        if (m_layout == fmRec) {
            if (master)
                SetFilter(master->NullFilter());
            return InsertStep();
        }
        return true;
    }
    if (oldState == fsBrowse && master) {
        // LastSearchCondition changes only on success, so it still describes the rows shown before
        // the failed attempts. The bookmark is used only if it is still valid in the reread set.
        QString previous = LastSearchCondition;
        if (previous.isEmpty())
            m_form.SetDefaultFilter(previous);
        SetFilter(previous);
        if (bookmark && master->BookmarkValid(bookmark))
            master->GotoBookmark(bookmark);
    }
    DefaultBrowse(acSearch);
    return true;
}

void T_GenBase::NotifyRecordChanged(TRecordState mode)
{
    if (ClosingFlag)
        return;
    // The flags are put back to their earlier values, not simply cleared, so a caller that had
    // already disabled events or controls keeps them so.
    const bool events = m_eventsDisabled;
    const bool controls = m_controlsDisabled;
    SetEventsDisabled(true);
    SetControlsDisabled(true);
    if (m_layout == fmRec) {
        // In the single-record layout, updates still pending belong to the record being left. They
        // are dropped, details before master, before the form hears of the change.
        for (const auto &link : m_links)
            if (IsFib(link->dataSet) && link->dataSet->UpdatesPending())
                link->dataSet->CancelUpdates();
        if (FibMaster() && m_master->UpdatesPending())
            m_master->CancelUpdates();
    }
    m_form.RecordChanged(mode);
    SetControlsDisabled(controls);
    SetEventsDisabled(events);
}

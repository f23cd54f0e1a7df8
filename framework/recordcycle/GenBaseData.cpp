/*
 * Puts the record cycle between a form's datasets and the form's own event handlers, and answers
 * what happens on them while the user moves, types or deletes. The constructor swaps the handlers
 * of the master, its details and their data sources for wrappers that do the cycle's part and then
 * call the form's handler, and only then opens the datasets. The wrappers read shared flags:
 * m_controlsDisabled means a step is already running, m_eventsDisabled mutes the form's handlers,
 * m_state is the cycle's state. A look-up runs in two halves joined by PendingLookupField:
 * ResolveLookup finds the record during validation, CopyLookupValues copies it once the field's
 * change is announced.
 */
#include "GenBase.h"

#include "GenBaseLinks.h"
#include "GenFormHost.h"

#include <core/data/dataset.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/ui/CursorGuard.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/text/sqlconditions.h>
#include <core/text/storabletext.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QScopeGuard>

namespace {

using Event = TDataSet::TDataSetNotifyEvent TDataSet::*;

const QString ComIdField = QStringLiteral("COM_ID");
const QString PcNameField = QStringLiteral("PC_NAME");
const QString DateValidField = QStringLiteral("IP_DATEVALID1");

// The state test the filling methods share: outside edit and insert a field assignment would have
// no open record to go to.
bool Editing(const TDataSet &dataSet)
{
    return dataSet.State() == dsEdit || dataSet.State() == dsInsert;
}

// COM_ID and PC_NAME of a record in edit or insert, when empty.
void FillSessionFields(TDataSet &dataSet)
{
    // The null test keeps what is already there, so a record made on one station and edited on
    // another keeps its first COM_ID and PC_NAME.
    if (TField *field = dataSet.FindField(ComIdField); field && field->IsNull())
        field->SetAsInteger(MainState().ComId);
    if (TField *field = dataSet.FindField(PcNameField); field && field->IsNull())
        field->SetAsString(GetPCName());
}

// A field whose value comes from a join and that names a field of its Firebird look-up dataset.
bool IsLookupField(const TField &field)
{
    const TDataSet *lookup = field.LookupDataSet();
    return field.FieldKind() == fkInternalCalc && qobject_cast<const TFIBDataSet *>(lookup)
           && lookup->FindField(field.FieldName());
}

} // namespace

T_GenBase::T_GenBase(TGenFormHost &form) : m_form(form)
{
    // The order below matters: handlers are hooked before the first Open, HookDetails fills
    // m_links before PrepareDetails walks it, and the master opens before the details that take
    // their parameters from it. The later methods use m_master without testing it, hence the throw
    // when there is none.
    m_master = form.MasterSource().DataSet();
    if (!m_master)
        throw DataSetError(QStringLiteral("T_GenBase: the master source has no dataset"));
    HookMaster();
    HookDetails();
    Rights = TRights();
    OpenMode = form.OpenModeTag();
    PrepareDataSet(*m_master, true);
    PrepareDetails();
    HookLookupFields(*m_master);
    m_state = fsNone;
    m_page = 0;
    m_layout = fmNone;
}

// Replaces one handler by a wrapper: work runs first, and a false result skips the form's own
// handler without stopping the dataset operation, which takes an Abort. The own handler is
// captured now, so one assigned to the dataset later replaces the wrapper and the cycle loses that
// event. With ownAlways the form's handler runs even while m_eventsDisabled is set.
void T_GenBase::Chain(TDataSet &dataSet, Event event, std::function<bool(TDataSet &)> work, bool ownAlways)
{
    TDataSet::TDataSetNotifyEvent own = dataSet.*event;
    dataSet.*event = [this, own, work, ownAlways](TDataSet &ds) {
        if (work && !work(ds))
            return;
        if (own && (ownAlways || !m_eventsDisabled))
            own(ds);
    };
    // The guarded pointer turns null if the dataset is destroyed before the cycle, and the restore
    // entry then does nothing.
    QPointer<TDataSet> guarded(&dataSet);
    m_restore.push_back([guarded, event, own] {
        if (guarded)
            (*guarded).*event = own;
    });
}

void T_GenBase::HookMaster()
{
    TDataSet &master = *m_master;
    Chain(master, &TDataSet::OnNewRecord, [this](TDataSet &ds) {
        // Default values are set with controls enabled, whatever the step chose, and the guard
        // gives the earlier setting back even when a default throws. Meanwhile m_inMasterNewRecord
        // holds FillKeyFields back and lets the form's OnDataChange through although events may be
        // disabled.
        const bool controls = m_controlsDisabled;
        SetControlsDisabled(false);
        m_inMasterNewRecord = true;
        auto restore = qScopeGuard([this, controls] {
            m_inMasterNewRecord = false;
            SetControlsDisabled(controls);
        });
        m_form.FormAction().DoDefaultValues(ds);
        return true;
    });
    Chain(master, &TDataSet::BeforePost, [this](TDataSet &) {
        // The last chance to fill an empty key: a record posted without any typed field has not
        // passed through MasterDataChange.
        FillKeyFields();
        return true;
    });
    Chain(master, &TDataSet::BeforeEdit, [this](TDataSet &) {
        // During the initial opening the edit goes ahead, but neither the cycle's edit action nor
        // the form's handler runs.
        if (InitialOpenFlag)
            return false;
        // A grid edits its rows in place: a row changed after a new one was started joins the
        // changes the next save stores, as the new row does (a new record has no edit state).
        const bool inGrid = m_layout == fmGrid && m_state == fsInsert;
        // EditStep calls Edit on the master with controls disabled, so this test keeps the edit
        // action from starting a second time inside itself. An edit begun from outside must get
        // through RunAction or is aborted.
        if (!m_controlsDisabled && !inGrid && !RunAction(acEdit, pgRecord))
            Abort();
        return true;
    });
    // A delete started on the dataset itself runs the cycle's delete, which deletes
    // the one record the user confirmed; the delete that started it goes no further.
    Chain(master, &TDataSet::BeforeDelete, [this](TDataSet &) -> bool {
        // With controls disabled the delete comes from DeleteRecord itself and must pass; without
        // this test the action would call itself again.
        if (m_controlsDisabled)
            return true;
        RunAction(acDelete, pgKeep);
        Abort();
    });
    Chain(master, &TDataSet::AfterScroll, [this](TDataSet &) {
        // A move while inserting, editing or inside a step is no new choice of record, so the form
        // is told only in plain browsing.
        if (!m_controlsDisabled && m_state == fsBrowse)
            NotifyRecordChanged(rsBrowse);
        return true;
    });
    Chain(master, &TDataSet::BeforeScroll, [this](TDataSet &) {
        // A muted scroll also skips DualBeforeScroll, which disables events while it posts, so
        // scrolls caused by its own work do not enter it again.
        if (m_eventsDisabled)
            return false;
        if (m_layout == fmDual)
            DualBeforeScroll();
        return true;
    });
    // Chain is called with no work just to register the restore entry; its wrapper is replaced at
    // once, because here the form's handler has to come before the focus moves to the grid, the
    // reverse of Chain's order.
    TDataSet::TDataSetNotifyEvent ownAfterInsert = master.AfterInsert;
    Chain(master, &TDataSet::AfterInsert, nullptr);
    master.AfterInsert = [this, ownAfterInsert](TDataSet &ds) {
        if (ownAfterInsert && !m_eventsDisabled)
            ownAfterInsert(ds);
        if (m_layout == fmGrid)
            m_form.FocusMasterGrid();
    };
    // These events need no work from the cycle; wrapping them makes the form's handlers obey
    // m_eventsDisabled.
    for (Event event : {&TDataSet::OnCalcFields, &TDataSet::AfterCancel, &TDataSet::AfterPost, &TDataSet::AfterRefresh,
                        &TDataSet::AfterDelete, &TDataSet::BeforeCancel, &TDataSet::BeforeInsert})
        Chain(master, event, nullptr);
    if (TFIBDataSet *fib = FibMaster())
        fib->SetRefreshSQL(QString());

    TDataSource &source = m_form.MasterSource();
    auto ownChange = source.OnDataChange;
    auto ownState = source.OnStateChange;
    auto ownUpdate = source.OnUpdateData;
    // The cycle's part runs even with events disabled, since key filling and a pending look-up
    // depend on it. The form's handler is muted, except while a new master record takes its
    // defaults.
    source.OnDataChange = [this, ownChange](TField *field) {
        MasterDataChange(field);
        if (ownChange && (!m_eventsDisabled || m_inMasterNewRecord))
            ownChange(field);
    };
    source.OnStateChange = [this, ownState] {
        if (ownState && !m_eventsDisabled)
            ownState();
    };
    source.OnUpdateData = [this, ownUpdate] {
        if (ownUpdate && !m_eventsDisabled)
            ownUpdate();
    };
    QPointer<TDataSource> guarded(&source);
    m_restore.push_back([guarded, ownChange, ownState, ownUpdate] {
        if (!guarded)
            return;
        guarded->OnDataChange = ownChange;
        guarded->OnStateChange = ownState;
        guarded->OnUpdateData = ownUpdate;
    });
}

// Goes through the form's components and picks the Firebird datasets fed by the master source, and
// the data sources that show a dataset fed by it. A detail shown through a data source is hooked
// twice: on the dataset for edits, inserts and deletes, on the source for changed fields.
void T_GenBase::HookDetails()
{
    TDataSource *masterSource = &m_form.MasterSource();
    for (QObject *component : m_form.Components()) {
        if (auto *dataSet = qobject_cast<TFIBDataSet *>(component)) {
            if (dataSet == m_master || dataSet->DataSource() != masterSource)
                continue;
            auto link = std::make_unique<Link>();
            link->dataSet = dataSet;
            link->source = masterSource;
            m_links.push_back(std::move(link));
            Chain(*dataSet, &TDataSet::OnNewRecord, [this](TDataSet &ds) {
                if (m_inDetailNewRecord)
                    return false;
                DetailNewRecord(ds);
                return true;
            });
            Chain(*dataSet, &TDataSet::BeforeEdit, [this](TDataSet &) { return DetailBeforeChange(true); });
            Chain(*dataSet, &TDataSet::BeforeInsert, [this](TDataSet &) { return DetailBeforeChange(false); });
            // The form's delete handler runs even with events disabled: DeleteRecord removes
            // detail rows one by one, and in the fmRec layout DeleteStep has muted events by then.
            Chain(*dataSet, &TDataSet::BeforeDelete, [this](TDataSet &) { return DetailBeforeChange(false); }, true);
            for (Event event : {&TDataSet::AfterCancel, &TDataSet::AfterInsert, &TDataSet::AfterPost,
                                &TDataSet::AfterRefresh, &TDataSet::AfterScroll, &TDataSet::AfterDelete,
                                &TDataSet::BeforeCancel, &TDataSet::BeforePost, &TDataSet::BeforeScroll,
                                &TDataSet::OnCalcFields})
                Chain(*dataSet, event, nullptr);
        } else if (auto *source = qobject_cast<TDataSource *>(component)) {
            if (source == masterSource || !source->DataSet() || source->DataSet()->DataSource() != masterSource)
                continue;
            auto link = std::make_unique<SourceLink>();
            link->source = source;
            link->ownDataChange = source->OnDataChange;
            // The raw pointer stays good while m_sourceLinks grows, because the vector moves the
            // unique_ptr and not the object. Both closures read through it, so the restore entries
            // must run before m_sourceLinks is emptied.
            SourceLink *raw = link.get();
            source->OnDataChange = [this, raw](TField *field) { DetailDataChange(*raw, field); };
            QPointer<TDataSource> guarded(source);
            m_restore.push_back([guarded, raw] {
                if (guarded)
                    guarded->OnDataChange = raw->ownDataChange;
            });
            m_sourceLinks.push_back(std::move(link));
        }
    }
}

// Sets a dataset up while closed, then opens it. Cached updates make posts and deletes wait in
// memory until ApplyUpdates, which is what lets a step send master and details together or drop
// them together. Datasets of other kinds are just opened.
void T_GenBase::PrepareDataSet(TDataSet &dataSet, bool master)
{
    if (auto *fib = qobject_cast<TFIBDataSet *>(&dataSet)) {
        fib->Close();
        fib->SetCachedUpdates(true);
        if (master) {
            // The filter is changed with the controls disabled so that the bound controls do not
            // follow each setting.
            fib->DisableControls();
            fib->SetFilter(fib->NullFilter());
            fib->SetFiltersOn(true);
            fib->EnableControls();
        }
        fib->SetRefreshSQL(QString());
    }
    dataSet.Open();
    // A price row is never removed: deleting it runs its update statement.
    if (auto *fib = qobject_cast<TFIBDataSet *>(&dataSet); fib && fib->FindField(DateValidField))
        fib->SetDeleteSQL(fib->ModifySQL());
}

void T_GenBase::PrepareDetails()
{
    for (const auto &link : m_links) {
        PrepareDataSet(*link->dataSet, false);
        HookLookupFields(*link->dataSet);
    }
}

// Gives the master its key and session fields as late as possible, so that an abandoned new record
// need not use up a sequence number. It is called on typing, on a new detail row and before the
// post; the null test makes repeats harmless: the first call draws the number, the next finds the
// key filled.
void T_GenBase::FillKeyFields()
{
    TFIBDataSet *master = FibMaster();
    if (m_inMasterNewRecord || !master || !Editing(*master))
        return;
    if (!master->SequenceField().isEmpty() && master->SequenceMode() == TFIBDataSet::OnPost) {
        if (TField *key = master->FindField(master->SequenceField()); key && key->IsNull())
            master->AssignNextSequence();
    }
    FillSessionFields(*master);
}

// Copies the values that tie a detail row to its master, using the detail's query parameters as
// the list: for a parameter named X, the master's X goes into the detail's X. A name missing on
// either side is skipped. With onlyEmpty, values already in the row stay.
void T_GenBase::FillFromMaster(TDataSet &detail, bool onlyEmpty)
{
    TParams &params = detail.Params();
    for (int i = 0; i < params.Count(); ++i) {
        const QString name = params.Items(i).Name();
        TField *from = m_master->FindField(name);
        TField *to = detail.FindField(name);
        if (from && to && (!onlyEmpty || to->IsNull()))
            to->SetValue(from->Value());
    }
}

void T_GenBase::DetailNewRecord(TDataSet &detail)
{
    // While the flag is set DetailDataChange ignores the filling below, which would otherwise
    // count as the user's typing. The master's key must come first, because FillFromMaster copies
    // it into the row; the form's defaults come last and find the linking fields filled.
    m_inDetailNewRecord = true;
    auto restore = qScopeGuard([this] { m_inDetailNewRecord = false; });
    FillKeyFields();
    FillFromMaster(detail, false);
    FillSessionFields(detail);
    m_form.FormAction().DoDefaultValues(detail);
}

// Changing a line counts as editing the record, so the cycle enters edit first when it is neither
// inserting nor editing; a refusal aborts the line's change. Edits, but not inserts or deletes,
// pass untouched during the initial opening.
bool T_GenBase::DetailBeforeChange(bool initialOpenException)
{
    if (initialOpenException && InitialOpenFlag)
        return false;
    if (!m_controlsDisabled && m_state != fsInsert && m_state != fsEdit && !RunAction(acEdit, pgKeep))
        Abort();
    return true;
}

void T_GenBase::MasterDataChange(TField *field)
{
    if (!field || (m_state != fsInsert && m_state != fsEdit) || field->IsCalculated())
        return;
    // An emptied field normally needs no key filling and is left out; one emptied by ResolveLookup
    // must go on, or the fields that came with the old code would not be cleared.
    if (field->IsNull() && !m_assigningEmptyLookup)
        return;
    FillKeyFields();
    if (field == PendingLookupField)
        CopyLookupValues();
}

// Reacts to a value typed in a detail row: it brings the cycle into edit, completes the master's
// key and passes it to the row, then lets the form's handler see the change. Nulls, rows still
// taking their defaults and calculated fields of datasets other than Firebird ones skip that part.
void T_GenBase::DetailDataChange(SourceLink &link, TField *field)
{
    if (!m_inDetailNewRecord && field && !field->IsNull()
        && !(field->IsCalculated() && !qobject_cast<TFIBDataSet *>(field->DataSet()))) {
        if (m_state != fsInsert && m_state != fsEdit && !RunAction(acEdit, pgRecord))
            Abort();
        TDataSet *detail = link.source->DataSet();
        const bool linked = std::any_of(m_links.begin(), m_links.end(),
                                        [detail](const auto &l) { return l->dataSet == detail; });
        // Here the row may already hold values of its own, so just its empty linking fields are
        // filled, unlike in DetailNewRecord.
        if (linked) {
            FillKeyFields();
            FillFromMaster(*detail, true);
        }
        if (link.ownDataChange && !m_eventsDisabled)
            link.ownDataChange(field);
    }
    // Outside the block above on purpose: an emptied look-up field is null, and a default in a new
    // row may be a look-up too, yet both have a copy waiting.
    if (field && field == PendingLookupField)
        CopyLookupValues();
}

// Stores what would be lost when the fmDual list leaves the record. Events are muted so that
// posting does not set off the form's handlers or this method again.
void T_GenBase::DualBeforeScroll()
{
    const bool events = m_eventsDisabled;
    SetEventsDisabled(true);
    auto restore = qScopeGuard([this, events] { SetEventsDisabled(events); });
    m_beforePostFired = false;
    // For a Firebird master the flag is merely set when changes wait, and nothing is sent here; a
    // master of another kind is posted at once.
    if (FibMaster()) {
        if ((m_state == fsInsert || m_state == fsEdit) && (ModifiedMark || m_master->UpdatesPending()))
            m_beforePostFired = true;
    } else if (m_master->State() == dsEdit && ModifiedMark) {
        m_master->Post();
        m_beforePostFired = true;
    }
    for (const auto &link : m_links) {
        TDataSet *detail = link->dataSet;
        if (IsFib(detail) && !detail->UpdatesPending() && !Editing(*detail))
            continue;
        // DoBeforePost runs at most once per scroll, and not at all when the flag was set for the
        // master: with two changed details the first calls it and the second finds the flag set.
        if (!m_beforePostFired) {
            m_form.FormAction().DoBeforePost();
            m_beforePostFired = true;
        }
        if (Editing(*detail))
            detail->Post();
        if (IsFib(detail))
            detail->ApplyUpdates();
    }
}

void T_GenBase::HookLookupFields(TDataSet &dataSet)
{
    for (TField *field : dataSet.Fields()) {
        if (!IsLookupField(*field))
            continue;
        // Validation starts the search. The text handler keeps the old value before assigning the
        // new one, since a failed search during that assignment needs it for RestoreLookupField; a
        // form's own OnSetText is left in place.
        field->OnValidate = [this](TField &f) { ResolveLookup(f); };
        if (!field->OnSetText)
            field->OnSetText = [this](TField &f, const QString &text) {
                LookupRestoreValue = f.Value();
                f.SetAsString(text);
            };
    }
}

// Looks for the record whose column equals the typed value. Success leaves the look-up dataset
// open on the chosen record and the field in PendingLookupField; failure puts the old value back
// and aborts. The first test stops a search inside a search, as setting a field validates it
// again.
void T_GenBase::ResolveLookup(TField &field)
{
    if (LookupsDisabled || m_assigningEmptyLookup || m_restoringLookup || PendingLookupField)
        return;
    auto *lookup = qobject_cast<TFIBDataSet *>(field.LookupDataSet());
    if (!lookup)
        return;
    // Emptying the field is valid and means clearing the related fields as well. Closing the
    // look-up is the signal for that in CopyLookupValues, and assigning the value again under the
    // flag lets the null change reach it without a new search.
    if (field.DataType() == ftString && field.AsString().isEmpty()) {
        PendingLookupField = &field;
        lookup->Close();
        m_assigningEmptyLookup = true;
        auto restore = qScopeGuard([this] { m_assigningEmptyLookup = false; });
        field.SetValue(field.Value());
        return;
    }
    // Text the database cannot hold is refused like a code that is not found, before any search.
    const QString unstorable =
        field.DataType() == ftString ? UnstorableTextMessage(field.AsString(), field.DisplayName()) : QString();
    if (!unstorable.isEmpty()) {
        RestoreLookupField(field);
        ShowErrorAbort(unstorable);
    }
    lookup->Close();
    // The search uses the column named by Origin, which can differ from the field's name in the
    // joined query. A number is compared bare: 7 in a column CODE gives CODE=7.
    const QString column = field.Origin().isEmpty() ? field.FieldName() : field.Origin();
    QString condition;
    switch (field.DataType()) {
    case ftString:
        BuildLikeCondition(condition, column, QStringLiteral("="), field.AsString());
        break;
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        condition = column + u'=' + field.Value().toString();
        break;
    case ftDate:
        condition = column + QStringLiteral("='") + field.AsDate().toString(QStringLiteral("dd.MM.yyyy")) + u'\'';
        break;
    default:
        break;
    }
    lookup->SetFilter(condition);
    if (!lookup->FiltersOn())
        lookup->SetFiltersOn(true);
    lookup->FillSessionParams(MainState().ComId, GetPCName());
    {
        const TCursorGuard hourglass;
        lookup->Open();
    }

    // Three outcomes: no record gives the form's message or the general one, a single record is
    // taken without asking, and several are offered through PickRecord, where declining counts as
    // not found.
    QString message;
    bool found = false;
    if (lookup->IsEmpty()) {
        message = m_form.LookupNotFound(field);
        if (message.isEmpty())
            message = QCoreApplication::translate("T_GenBase", "Δεν βρέθηκαν σχετικές εγγραφές")
                + QStringLiteral("\r\n(") + field.DisplayName() + u')';
    } else if (lookup->RecordCount() == 1) {
        found = true;
    } else {
        lookup->First();
        found = m_form.PickRecord(*lookup);
    }
    if (found) {
        PendingLookupField = &field;
        return;
    }
    lookup->Close();
    RestoreLookupField(field);
    if (SilentLookup)
        message.clear();
    ShowErrorAbort(message);
}

// The flag keeps the put-back value from being searched for or copied from, as both ResolveLookup
// and CopyLookupValues return at once while it is set.
void T_GenBase::RestoreLookupField(TField &field)
{
    m_restoringLookup = true;
    auto restore = qScopeGuard([this] { m_restoringLookup = false; });
    field.SetValue(LookupRestoreValue);
}

void T_GenBase::CopyLookupValues()
{
    if (m_restoringLookup)
        return;
    // The pending field is taken and cleared before anything is written, so changes caused by the
    // copying find nothing waiting.
    TField *field = PendingLookupField;
    PendingLookupField = nullptr;
    if (!field || (m_state != fsInsert && m_state != fsEdit && m_state != fsLeave))
        return;
    TDataSet *lookup = field->LookupDataSet();
    if (!lookup)
        return;
    // Copying may write to other look-up fields of the row, and the flag keeps them from starting
    // searches. The guard closes the look-up last, so PostAfterLookup can still read the chosen
    // record.
    m_restoringLookup = true;
    auto restore = qScopeGuard([this, lookup] {
        lookup->Close();
        m_restoringLookup = false;
    });
    TDataSet *target = field->DataSet();
    const bool open = lookup->Active();
    for (TField *source : target->Fields()) {
        TField *from = lookup->FindField(source->FieldName());
        if (!from)
            continue;
        // An open look-up gives its values to the fields of the same name, a closed one empties
        // them. Equal values are skipped, so a row that already agrees is not put into edit for
        // nothing.
        if (open) {
            if (from->Value() == source->Value())
                continue;
            if (!Editing(*target))
                target->Edit();
            source->SetValue(from->Value());
        } else if (!source->IsNull()) {
            if (!Editing(*target))
                target->Edit();
            source->Clear();
        }
    }
    m_form.PostAfterLookup(*field);
}

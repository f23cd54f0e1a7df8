#pragma once

#include <core/forms/FormAction.h>

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TField;
class TFIBDataSet;
class TGenFormHost;

namespace fb {
class Transaction;
}

// Layouts of a record window.
enum TFormLayout : quint8 { fmNone = 0, fmRec = 1, fmDual = 2, fmGrid = 3 };

// The record cycle behind every record window: insert, edit, browse, search,
// delete, cancel, save and leave on the form's master dataset and the detail
// datasets linked to its master source. It asks the user's confirmations, keeps
// the changes in cached updates, applies them with up to three tries on a lock
// conflict and commits retaining, and tells the form through TGenFormHost and
// the form's TFormAction events. Every action goes through RunAction.
class T_GenBase final
{
public:
    // Numbered like the states they lead to, so that a state runs again as its action.
    enum TAction { acNew = 1, acEdit = 2, acBrowse = 3, acSearch = 4, acDelete = 5, acCancel = 6, acSave = 7,
                   acLeave = 8, acPage = 10 };
    enum TPage { pgRecord = 1, pgList = 2, pgKeep = 3 };
    enum TFormStateCode : TFormState { fsNone = 0, fsInsert = 1, fsEdit = 2, fsBrowse = 3, fsSearch = 4,
                                       fsDelete = 5, fsLeave = 8 };

    // May insert, edit, view (browse and search) and delete.
    struct TRights
    {
        bool Insert = true;
        bool Edit = true;
        bool View = true;
        bool Delete = true;
    };

    // Takes over the master dataset of form.MasterSource() and the linked details,
    // prepares them (cached updates, an empty list) and opens them.
    explicit T_GenBase(TGenFormHost &form);
    ~T_GenBase();
    T_GenBase(const T_GenBase &) = delete;
    T_GenBase &operator=(const T_GenBase &) = delete;

    // Runs one action and shows the page; true when it was carried out.
    bool RunAction(TAction action, TPage page);
    // Save keeping the page, with the apply flag on: commits in every layout.
    bool SaveRecord();

    TFormState State() const { return m_state; }
    int Page() const { return m_page; }
    int Layout() const { return m_layout; }
    void SetLayout(int layout);
    void ShowPage(int page);

    // While on, the form's own handlers of the chained dataset events are not called.
    bool SetEventsDisabled(bool on);
    bool EventsDisabled() const { return m_eventsDisabled; }
    void SetControlsDisabled(bool on);
    bool ControlsDisabled() const { return m_controlsDisabled; }
    void SetDetailsDetached(bool on);
    bool DetailsDetached() const { return m_detailsDetached; }

    // The modified mark, or an unposted change or pending cached updates, through DoModified.
    bool IsModified();
    bool DataSetsModified() const;
    void SetModified(bool on);

    bool GoPrior();
    bool GoNext();
    // Applies a list condition to the master, telling OnSetFilter first.
    void SetFilter(const QString &condition);
    // Shows the window modally on the records matching condition (a new record when none).
    void ShowModalOnRecords(const QString &condition);

    // Key, company and computer fields of the master record in edit or insert.
    void FillKeyFields();
    // The OnValidate of a look-up field: finds the typed code in the look-up dataset.
    void ResolveLookup(TField &field);
    // Copies the found look-up row into the record (or empties it).
    void CopyLookupValues();

    TDataSet &MasterDataSet() const { return *m_master; }
    QList<TDataSet *> Details() const;

    TRights Rights;
    int OpenMode = 0;
    bool ApplyFlag = false;
    bool ClosingFlag = false;
    bool InitialOpenFlag = false;
    // Delete without the question (document forms deleting all lines).
    bool SilentDelete = false;
    // Set by import code around bulk loading: look-ups are not resolved.
    bool LookupsDisabled = false;
    bool SilentLookup = false;
    bool ModifiedMark = false;
    TField *PendingLookupField = nullptr;
    QVariant LookupRestoreValue;
    // A refused look-up is putting its field's previous value back.
    bool RestoringLookup() const { return m_restoringLookup; }
    QString LastSearchCondition;
    int LastSaveAnswer = 0;

private:
    struct Link;
    struct SourceLink;
    class StepScope;

    // Set-up and event chaining (GenBaseData.cpp).
    void HookMaster();
    void HookDetails();
    void HookLookupFields(TDataSet &dataSet);
    void PrepareDataSet(TDataSet &dataSet, bool master);
    void PrepareDetails();
    void Chain(TDataSet &dataSet, std::function<void(TDataSet &)> TDataSet::*event,
               std::function<bool(TDataSet &)> work, bool ownAlways = false);
    void MasterDataChange(TField *field);
    void DetailDataChange(SourceLink &link, TField *field);
    void RestoreLookupField(TField &field);
    void DetailNewRecord(TDataSet &detail);
    bool DetailBeforeChange(bool initialOpenException);
    void DualBeforeScroll();
    void FillFromMaster(TDataSet &detail, bool onlyEmpty);

    // The cycle (GenBase.cpp).
    bool DoAction(int action);
    bool CheckRight(int action);
    int ConfirmAction(int action);
    int ConfirmDelete();
    int ConfirmCancel();
    int ConfirmSave(int action);
    bool SettlePending(int action, int answer);
    void MapState(int action, TFormState &newState, int &page);
    bool EnterState(int action, TFormState oldState, int &page);
    bool Search(TFormState oldState, int &page);
    void DefaultBrowse(int action);
    void NotifyRecordChanged(TRecordState mode);
    bool MoveMaster(bool forward);

    // The steps (GenBaseSteps.cpp).
    bool InsertStep();
    bool EditStep();
    bool CancelStep();
    bool CancelChanges();
    bool DeleteStep();
    bool DeleteRecord();
    bool SaveStep();
    bool PostAndApply();
    void ApplyAll(TApplyMode mode);
    void SendAll(TApplyMode mode);
    TField *CodeToClaim(TApplyMode mode) const;
    void SetMasterCode(TField &codeField, const QString &code);
    bool ClaimCodeBeforeSave();
    void TellCodeChanged();
    void CheckStorableFields();
    // A linked detail holds a change not yet sent: a posted one or one still being typed.
    bool DetailsChanged() const;
    void CommitCachedUpdates();
    void UnapplyAll();
    void RollbackRetaining();
    void ReportError();

    TFIBDataSet *FibMaster() const;
    fb::Transaction *MasterTransaction() const;
    bool IsFib(const TDataSet *dataSet) const;

    TGenFormHost &m_form;
    TDataSet *m_master = nullptr;
    std::vector<std::unique_ptr<Link>> m_links;
    std::vector<std::unique_ptr<SourceLink>> m_sourceLinks;
    // Every handler replaced, to be put back when the controller goes.
    std::vector<std::function<void()>> m_restore;
    int m_layout = fmNone;
    TFormState m_state = fsNone;
    int m_page = 0;
    int m_queuedNotify = 0;
    bool m_eventsDisabled = false;
    bool m_detailsDetached = false;
    bool m_controlsDisabled = false;
    bool m_inMasterNewRecord = false;
    bool m_inDetailNewRecord = false;
    bool m_assigningEmptyLookup = false;
    bool m_restoringLookup = false;
    bool m_beforePostFired = false;
    // The code the save started with, when a clash gave the record another one.
    QString m_codeBefore;
};

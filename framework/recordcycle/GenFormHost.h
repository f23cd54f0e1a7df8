#pragma once

#include <core/data/UniqueCode.h>
#include <core/forms/FormAction.h>

#include <QList>
#include <QString>

#include <functional>

class QObject;
class TDataSet;
class TDataSource;
class TField;

// The master's code that must stay unique (a new item's or account's code). The save
// checks it in its own transaction before anything is validated and again as it
// sends the record (SendWithFreeCode): a numbered code another station stored
// first becomes the next free code of its pattern and the user is told, a typed
// code another row holds is refused.
struct TUniqueCodeField
{
    TCodeRule Rule;
    // The master's code field; the key field is Rule.KeyColumn.
    QString Field;
    // The pattern the code was numbered from while inserting ("AB*"); empty when the
    // user typed the code whole. The window keeps it as the user types.
    QString Pattern;
    // The save gave the record another code; the window follows it (the item's first barcode).
    std::function<void(const QString &from, const QString &to)> CodeChanged;
};

// What the record cycle needs of its record window. A record form implements it
// and hands itself to T_GenBase; the cycle drives the datasets and tells the
// window what to show through these calls. Everything but the first three has a
// do-nothing default, so a test or a small window implements only what it uses.
class TGenFormHost
{
public:
    virtual ~TGenFormHost() = default;

    // The data source of the master dataset.
    virtual TDataSource &MasterSource() = 0;
    // The form's record events.
    virtual TFormAction &FormAction() = 0;
    // The datasets and data sources the form owns, in the order it owns them;
    // those linked to MasterSource become the cycle's details.
    virtual QList<QObject *> Components() = 0;

    // The open mode (Tag of MenuFormOpenMode): 0 new record, 1 browse, 2 search
    // first, 3 browse without the initial reset.
    virtual int OpenModeTag() const { return 0; }
    // While set, saves run without a question and without SaveConfirmed.
    virtual bool SaveWithoutQuestion() const { return false; }
    // The user agreed to save; runs before anything is saved.
    virtual void SaveConfirmed() {}
    // The state label and tool buttons for a state code.
    virtual void ShowFormState(TFormState state) { Q_UNUSED(state); }
    // Shows the record page (1) or the list page (2).
    virtual void ShowView(int page) { Q_UNUSED(page); }
    virtual bool FocusFirstControl() { return false; }
    // The list condition used when the list is empty and no search was made.
    virtual void SetDefaultFilter(QString &condition) { Q_UNUSED(condition); }
    // Arranges the window for a layout code (1 record, 2 dual, 3 grid).
    virtual void ApplyLayout(int layout) { Q_UNUSED(layout); }
    // Another record became current (browse) or a new one was started (insert).
    virtual void RecordChanged(TRecordState mode) { Q_UNUSED(mode); }
    // A look-up copied its values into the record; the form fires AfterLookup later.
    virtual void PostAfterLookup(TField &field) { Q_UNUSED(field); }
    // Shows the delete tool button pressed or released.
    virtual void SetDeleteButtonDown(bool down) { Q_UNUSED(down); }
    // In the grid layout, after a new row: the focus goes to the master grid at its first shown column.
    virtual void FocusMasterGrid() {}
    // The record filter dialog, shown modally; true on OK with its condition. It
    // keeps the criteria entered so far between calls.
    virtual bool RunFilterDialog(QString &condition)
    {
        Q_UNUSED(condition);
        return false;
    }
    // The pick list "Επιλογή Εγγραφής" over several matching rows; true when the
    // user chose the current row.
    virtual bool PickRecord(TDataSet &dataSet)
    {
        Q_UNUSED(dataSet);
        return false;
    }
    // The message for a value typed into a look-up field that its list does not hold
    // (the field still holds the typed value); empty leaves the cycle's own message.
    virtual QString LookupNotFound(TField &field)
    {
        Q_UNUSED(field);
        return {};
    }
    // Shows the window as a modal dialog centred on the main window.
    virtual void ShowModalDialog() {}
    // The master's code that must stay unique; none by default.
    virtual TUniqueCodeField *UniqueCode() { return nullptr; }
};

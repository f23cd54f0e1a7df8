#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TDataSet;
class TField;

// State codes of the record cycle: 0 before the first action, 1 insert, 2 edit,
// 3 browse, and 4, 5, 8 while a search, a delete or a reset runs.
using TFormState = quint8;

// Which kind of record became current.
enum TRecordState : quint8 { rsBrowse = 1, rsInsert = 2 };

// What a save applies: the changes after an insert, a delete, the changes after an edit.
enum TApplyMode : quint8 { amInsert = 0, amDelete = 1, amEdit = 2 };

// The events through which the record cycle talks to a record form. A form
// assigns the handlers it needs; the cycle fires them through the Do...
// operations, which call the handler when assigned and return the result. A
// var result starts as the value the Do... operation is given.
class TFormAction final : public QObject
{
    Q_OBJECT
public:
    using TValidateEvent = std::function<void(bool &result, QString &msg)>;
    using TFormEvent = std::function<void(bool &result)>;
    using TFormPEvent = std::function<void()>;
    using TRecordChangedEvent = std::function<void(TRecordState mode)>;
    using TCacheUpdEvent = std::function<void(TApplyMode mode)>;
    using TStateEvent = std::function<void(TFormState state, TFormState lastState)>;
    using TDataSetEvent = std::function<void(TDataSet &dataSet)>;
    using TSetFilterEvent = std::function<void(bool &result, QString &flt)>;
    using TFormFEvent = std::function<bool()>;
    using TGetStringEvent = std::function<QString()>;
    using TFieldEvent = std::function<void(TField &field)>;

    explicit TFormAction(QObject *parent = nullptr);
    ~TFormAction() override;

    TValidateEvent Validate;
    TFormEvent BeforePost;
    TFormPEvent AfterPost;
    TFormEvent Modified;
    TFormEvent OnInsert;
    TFormEvent OnEdit;
    TFormEvent BeforeDelete;
    TFormPEvent AfterDelete;
    TRecordChangedEvent OnRecordChanged;
    TFormEvent OnCancel;
    TCacheUpdEvent BeforeCacheUpd;
    TCacheUpdEvent AfterCacheUpd;
    TStateEvent OnStateChange;
    TDataSetEvent OnDefaultValues;
    TFormEvent BeforeCancel;
    TFormPEvent OnEditModeChange;
    TSetFilterEvent OnSetFilter;
    TFormFEvent BeforeConfirm;
    TGetStringEvent OnSetCaption;
    TFormPEvent OnDetailsEnabled;
    TFormEvent AfterLoadDefaultData;
    TFieldEvent AfterLookup;

    // msg comes back as the handler left it (the cycle starts it as "-").
    bool DoValidate(QString &msg);
    bool DoBeforePost();
    void DoAfterPost();
    // result starts as the cycle's own answer.
    bool DoModified(bool result);
    bool DoInsert();
    bool DoEdit();
    bool DoBeforeDelete();
    void DoAfterDelete();
    void DoRecordChanged(TRecordState mode);
    bool DoCancel();
    void DoBeforeCacheUpd(TApplyMode mode);
    void DoAfterCacheUpd(TApplyMode mode);
    void DoStateChange(TFormState state, TFormState lastState);
    void DoEditModeChange();
    void DoDetailsEnabled();
    void DoDefaultValues(TDataSet &dataSet);
    // True only when a handler is assigned and leaves the result True.
    bool DoAfterLoadDefaultData();
    bool DoSetFilter(QString &flt);
    // True when no handler is assigned.
    bool DoBeforeConfirm();
    // Empties text, then takes the handler's text; true when a handler is assigned.
    bool DoGetCaption(QString &text);
    bool DoBeforeCancel();
    // The look-up calls it from its posted message, after the values are copied.
    void DoAfterLookup(TField &field);

private:
    bool fire(const TFormEvent &handler, bool result = true);
    void fire(const TFormPEvent &handler);
};

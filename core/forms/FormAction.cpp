/*
 * Forwards the events of the record cycle to the handlers a form has assigned and supplies the
 * answer where there is none. Events with a var result share fire, while those with other
 * arguments test their handler themselves. A missing handler mostly means true, so it does not
 * hold up the cycle; DoModified then returns the caller's own value, and DoAfterLoadDefaultData
 * and DoGetCaption return false.
 */
#include "FormAction.h"

TFormAction::TFormAction(QObject *parent) : QObject(parent) {}

TFormAction::~TFormAction() = default;

bool TFormAction::fire(const TFormEvent &handler, bool result)
{
    // The handler gets the local copy by reference; if it leaves it alone, the preset value is
    // returned.
    if (handler)
        handler(result);
    return result;
}

void TFormAction::fire(const TFormPEvent &handler)
{
    if (handler)
        handler();
}

bool TFormAction::DoValidate(QString &msg)
{
    bool result = true;
    if (Validate)
        Validate(result, msg);
    return result;
}

bool TFormAction::DoBeforePost()
{
    return fire(BeforePost);
}

void TFormAction::DoAfterPost()
{
    fire(AfterPost);
}

bool TFormAction::DoModified(bool result)
{
    return fire(Modified, result);
}

bool TFormAction::DoInsert()
{
    return fire(OnInsert);
}

bool TFormAction::DoEdit()
{
    return fire(OnEdit);
}

bool TFormAction::DoBeforeDelete()
{
    return fire(BeforeDelete);
}

void TFormAction::DoAfterDelete()
{
    fire(AfterDelete);
}

void TFormAction::DoRecordChanged(TRecordState mode)
{
    if (OnRecordChanged)
        OnRecordChanged(mode);
}

bool TFormAction::DoCancel()
{
    return fire(OnCancel);
}

void TFormAction::DoBeforeCacheUpd(TApplyMode mode)
{
    if (BeforeCacheUpd)
        BeforeCacheUpd(mode);
}

void TFormAction::DoAfterCacheUpd(TApplyMode mode)
{
    if (AfterCacheUpd)
        AfterCacheUpd(mode);
}

void TFormAction::DoStateChange(TFormState state, TFormState lastState)
{
    if (OnStateChange)
        OnStateChange(state, lastState);
}

void TFormAction::DoEditModeChange()
{
    fire(OnEditModeChange);
}

void TFormAction::DoDetailsEnabled()
{
    fire(OnDetailsEnabled);
}

void TFormAction::DoDefaultValues(TDataSet &dataSet)
{
    if (OnDefaultValues)
        OnDefaultValues(dataSet);
}

bool TFormAction::DoAfterLoadDefaultData()
{
    // fire alone would answer true for a missing handler, hence the separate test.
    return AfterLoadDefaultData ? fire(AfterLoadDefaultData) : false;
}

bool TFormAction::DoSetFilter(QString &flt)
{
    bool result = true;
    if (OnSetFilter)
        OnSetFilter(result, flt);
    return result;
}

bool TFormAction::DoBeforeConfirm()
{
    // Calling an empty std::function throws, so the test must come first.
    return BeforeConfirm ? BeforeConfirm() : true;
}

bool TFormAction::DoGetCaption(QString &text)
{
    // The text is emptied even when false is returned, so the caller's earlier caption is lost.
    text.clear();
    if (!OnSetCaption)
        return false;
    text = OnSetCaption();
    return true;
}

bool TFormAction::DoBeforeCancel()
{
    return fire(BeforeCancel);
}

void TFormAction::DoAfterLookup(TField &field)
{
    if (AfterLookup)
        AfterLookup(field);
}

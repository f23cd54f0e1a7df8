/*
 * Keeps the parameter controls in step with the master's current row. A record change puts the row
 * in edit and loads the controls; before a post, SaveParams takes their values back. Both steps
 * hang on the form action's hooks, set in the constructor.
 */
#include "DPForm.h"

#include "FormSteps.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/dataset.h>
#include <core/data/datasource.h>

#include <QLabel>
#include <QScopedValueRollback>

T_DualParamForm::T_DualParamForm(QWidget *parent)
    : T_GenDbForm(parent)
    , Icon(new QLabel(PanData))
{
    Icon->setObjectName(QStringLiteral("Icon"));
    TFormAction &action = FormAction();
    action.OnRecordChanged = [this](TRecordState mode) { FormActionRecordChanged(mode); };
    action.BeforePost = [this](bool &result) { FormActionBeforePost(result); };
}

T_DualParamForm::~T_DualParamForm() = default;

void T_DualParamForm::LoadParams() {}

void T_DualParamForm::SaveParams() {}

void T_DualParamForm::FormCreate()
{
    // Both modes are set before the base FormCreate runs, so that it already finds them.
    SetFormOpenMode(1);
    SetFormMode(2);
    T_GenDbForm::FormCreate();
}

void T_DualParamForm::FormActionRecordChanged(TRecordState mode)
{
    Q_UNUSED(mode);
    TDataSet *master = MasterSource().DataSet();
    if (!master || !master->Active())
        return;
    WithControlsDisabled(*this, [this, master] {
        // An empty master, or one already in edit or insert, keeps its state; LoadParams runs in
        // either case.
        if (!master->IsEmpty() && master->State() == dsBrowse)
            master->Edit();
        {
            // The block ends the flag as soon as LoadParams returns or throws. The modified mark
            // is cleared after the filling, which may have set it.
            const QScopedValueRollback<bool> loading(m_loading, true);
            LoadParams();
        }
        SetModified(false);
    });
}

void T_DualParamForm::FormActionBeforePost(bool &result)
{
    Q_UNUSED(result);
    const TDataSet *master = MasterSource().DataSet();
    // Values are stored only while the row can take them. The result is left alone, so this step
    // does not refuse a post.
    if (master && (master->State() == dsEdit || master->State() == dsInsert))
        SaveParams();
}

/*
 * Lets a settings window use the record form's cycle although its values are not a table row.
 * PrmFDS supplies a single buffer row: when the record changes, LoadParams fills it, and before a
 * post SaveParams takes the values out again. Inserts and deletes are refused both in the dataset
 * and in the form action. OK and Escape run the inherited step through CloseWhenBrowsing.
 */
#include "PForm.h"

#include "FormSteps.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/ui/Dlgs.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

T_ParamForm::T_ParamForm(QWidget *parent)
    : T_GenDbForm(parent)
    , PrmFDS(new TFIBDataSet(this))
    , Icon(new QLabel(PanData))
{
    SetFormMode(0);
    PanelTool->hide();
    Icon->setObjectName(QStringLiteral("Icon"));
    PrmFDS->setObjectName(QStringLiteral("PrmFDS"));
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT D FROM DUAL"));
    // The buffer's values are stored by SaveParams; the row itself changes nothing.
    PrmFDS->SetModifySQL(QStringLiteral("EXECUTE BLOCK AS BEGIN END"));
    PrmFDS->BeforeInsert = [this](TDataSet &dataSet) { PrmFDSBeforeInsert(dataSet); };
    PrmFDS->BeforeDelete = [this](TDataSet &dataSet) { PrmFDSBeforeDelete(dataSet); };
    MasterSource().SetDataSet(PrmFDS);

    TFormAction &action = FormAction();
    action.OnRecordChanged = [this](TRecordState mode) { FormActionRecordChanged(mode); };
    action.BeforePost = [this](bool &result) { FormActionBeforePost(result); };
    action.OnStateChange = [](TFormState, TFormState) {};
    // The cycle's own new and delete steps are refused like the buffer's.
    action.OnInsert = [](bool &result) { result = false; };
    action.BeforeDelete = [](bool &result) { result = false; };

    // The inherited connection must go, since ParamOKClick calls BtnOKClick itself and one click
    // would otherwise run it twice.
    disconnect(BtnOK, &QPushButton::clicked, this, &T_GenForm::BtnOKClick);
    connect(BtnOK, &QPushButton::clicked, this, &T_ParamForm::ParamOKClick);
}

T_ParamForm::~T_ParamForm() = default;

void T_ParamForm::LoadParams() {}

void T_ParamForm::SaveParams() {}

void T_ParamForm::FormCreate()
{
    SetFormOpenMode(1);
    T_GenDbForm::FormCreate();
}

void T_ParamForm::FormActionRecordChanged(TRecordState mode)
{
    Q_UNUSED(mode);
    WithControlsDisabled(*this, [this] {
        PrmFDS->Edit();
        {
            // The rollback resets the flag even when LoadParams throws.
            const QScopedValueRollback<bool> loading(m_loading, true);
            LoadParams();
        }
        // In the insert state the buffer is left unposted.
        if (GetState() != T_GenBase::fsInsert) {
            PrmFDS->Post();
            PrmFDS->CommitUpdates();
        }
        // Comes last, so that the edits made while loading do not count as changes by the user.
        SetModified(false);
    });
}

void T_ParamForm::FormActionBeforePost(bool &result)
{
    // SaveParams is promised a dataset in edit, and the buffer may have been posted after loading.
    if (PrmFDS->State() != dsEdit && PrmFDS->State() != dsInsert)
        PrmFDS->Edit();
    try {
        SaveParams();
    } catch (const DataSetError &error) {
        // A value the window refuses: told, and the save does not go on.
        ShowMessageKind(error.message(), QString(), MessageIcon::Warning);
        result = false;
    }
}

void T_ParamForm::PrmFDSBeforeInsert(TDataSet &dataSet)
{
    Q_UNUSED(dataSet);
    Abort();
}

void T_ParamForm::PrmFDSBeforeDelete(TDataSet &dataSet)
{
    Q_UNUSED(dataSet);
    Abort();
}

void T_ParamForm::ParamOKClick()
{
    CloseWhenBrowsing(this, [this] { return BtnOKClick(); });
}

bool T_ParamForm::FormKeyDown(QKeyEvent *event)
{
    // Escape with a modifier, and other keys, are reported as unhandled; plain Escape is consumed
    // whatever the outcome.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    CloseWhenBrowsing(this, [this] {
        DoEscape();
        return true;
    });
    return true;
}

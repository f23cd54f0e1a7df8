#pragma once

#include <core/forms/ModlFrm.h>

#include "ServiceSteps.h"

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;

// "Ανακατασκευή Αρχείων": a backup and a restore of the database in one run.
class T_RebuildForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_RebuildForm(QWidget *parent = nullptr);
    ~T_RebuildForm() override;

    void BtnOkClick();

    QCheckBox *ChkTraceLog;
    QProgressBar *ProgressBar;
    QPlainTextEdit *MemoTrace;

private:
    void applyTraceLog(bool on);

    TStepCounter m_counter;
};

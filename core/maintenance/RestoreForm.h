#pragma once

#include <core/forms/ModlFrm.h>

#include "ServiceSteps.h"

class QLineEdit;
class QProgressBar;
class QToolButton;

// "Ανάκτηση αντιγράφου ασφαλείας (Restore)": replaces the database by a backup.
class T_RestoreForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_RestoreForm(QWidget *parent = nullptr);
    ~T_RestoreForm() override;

    void BtnOkClick();

    QLineEdit *EdFile;
    QToolButton *BtnBrowse;
    QProgressBar *ProgressBar;

private:
    TStepCounter m_counter;
};

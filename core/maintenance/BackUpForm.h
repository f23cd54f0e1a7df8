#pragma once

#include <core/forms/ModlFrm.h>

#include "ServiceSteps.h"

class QLineEdit;
class QProgressBar;
class QToolButton;

// "Αντίγραφα Ασφαλείας (Backup)": backs the database up into a chosen .gbk file.
class T_BackUpForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_BackUpForm(QWidget *parent = nullptr);
    ~T_BackUpForm() override;

    void BtnOkClick();

    QLineEdit *EdFile;
    QToolButton *BtnBrowse;
    QProgressBar *ProgressBar;

private:
    TStepCounter m_counter;
};

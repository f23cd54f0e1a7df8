#pragma once

#include "BackupJob.h"
#include "SystemShutdown.h"

#include <core/forms/ModlFrm.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

// "Αντίγραφο Ασφαλείας (Backup)": backs the open database up into a chosen folder
// and can switch the computer off afterwards.
class TBackUpForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TBackUpForm(QWidget *parent = nullptr, TBackupJob job = TBackupJob(),
                         TSystemShutdown shutdown = TSystemShutdown());
    ~TBackUpForm() override;

    void OpenSBtnClick();
    void BtnOkClick();
    void BtnCancelClick();
    bool RunBackup();
    // One line of service output: the counter grows and the gauge shows it.
    void BackupProgress(const QString &line);

    QLineEdit *EdFolder;
    QToolButton *OpenSBtn;
    QProgressBar *Gauge;
    QCheckBox *ChkShutdown;
    QLabel *LblCounter;
    int Counter = 0;

private:
    TBackupJob m_job;
    TSystemShutdown m_shutdown;
};

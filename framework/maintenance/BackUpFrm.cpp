/*
 * Runs a backup from a modal dialog: the user picks a folder, OK checks for other connections and
 * disk space, and RunBackup hands the work to TBackupJob. The job calls back for each line of
 * service output, which moves the counter and the gauge while the call is still running. Success
 * closes the dialog; failure leaves it open with OK still bound to a new try.
 */
#include "BackUpFrm.h"

#include <core/maintenance/DiskSpace.h>
#include <core/maintenance/ServiceSteps.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

// The controls are children of PanClient, so the base class must have created it before these
// initialisers run, and Qt deletes them with it.
TBackUpForm::TBackUpForm(QWidget *parent, TBackupJob job, TSystemShutdown shutdown)
    : T_ModalForm(parent), EdFolder(new QLineEdit(PanClient)), OpenSBtn(new QToolButton(PanClient)),
      Gauge(new QProgressBar(PanClient)),
      ChkShutdown(new QCheckBox(tr("Απενεργοποίηση υπολογιστή μετά το αντίγραφο ασφαλείας"), PanClient)),
      LblCounter(new QLabel(PanClient)), m_job(std::move(job)), m_shutdown(std::move(shutdown))
{
    setObjectName(QStringLiteral("BackUpForm"));
    setWindowTitle(tr("Αντίγραφο Ασφαλείας (Backup)"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto *grid = new QGridLayout(PanClient);
    grid->addWidget(new QLabel(tr("Φάκελος αρχείου back up"), PanClient), 0, 0, 1, 2);
    grid->addWidget(EdFolder, 1, 0);
    OpenSBtn->setText(QStringLiteral("..."));
    grid->addWidget(OpenSBtn, 1, 1);
    grid->addWidget(ChkShutdown, 2, 0, 1, 2);
    grid->addWidget(Gauge, 3, 0);
    grid->addWidget(LblCounter, 3, 1);
    Gauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: navy; }"));
    // The maximum is the stored step count, an estimate for this run; BackupProgress copes with
    // more lines than that.
    Gauge->setRange(0, StoredBackupSteps());
    Gauge->hide();
    EdFolder->setText(TBackupJob::StoredFolder());
    connect(OpenSBtn, &QToolButton::clicked, this, &TBackUpForm::OpenSBtnClick);
    // Drops whatever these buttons already trigger on this form, so a click runs only the handlers
    // connected below.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    disconnect(BtnCancel, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TBackUpForm::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TBackUpForm::BtnCancelClick);
    resize(440, 160);
}

TBackUpForm::~TBackUpForm() = default;

void TBackUpForm::OpenSBtnClick()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Επιλογή φακέλου αρχείου Back up"), EdFolder->text());
    // A cancelled folder dialog returns an empty string, which must not wipe the folder already
    // entered.
    if (!folder.isEmpty())
        EdFolder->setText(folder);
}

// The check for other users is repeated at each press, so the dialog can stay open until they have
// disconnected.
void TBackUpForm::BtnOkClick()
{
    if (m_job.MoreThanOneUser()) {
        ShowMessageKind(tr("Υπάρχουν περισσότεροι από ένας χρήστες συνδεδεμένοι"), QString(), MessageIcon::Warning);
        return;
    }
    // After a failed backup OK tries again.
    if ((!m_job.IsDiskLow() || ConfirmBackupOnLowDisk()) && !RunBackup())
        return;
    // A further press closes the dialog.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TBackUpForm::BtnCancelClick()
{
    done(mrCancel);
}

bool TBackUpForm::RunBackup()
{
    // BackupProgress processes events during the run, so an enabled OK could start a second backup
    // inside the first.
    BtnOk->setEnabled(false);
    BtnCancel->setEnabled(false);
    // Whatever happens, the dialog can be used again afterwards.
    const auto enableButtons = qScopeGuard([this] {
        BtnOk->setEnabled(true);
        BtnCancel->setEnabled(true);
    });
    // A second try starts again from zero.
    Counter = 0;
    LblCounter->setText(QString::number(Counter));
    Gauge->setValue(0);
    Gauge->show();
    const bool done =
        m_job.RunBackup(EdFolder->text(), [this](const QString &line) { BackupProgress(line); });
    if (done)
        ShowMessageKind(tr("Το αντίγραφο ασφαλείας δημιουργήθηκε:") + QStringLiteral("\r\n")
                            + QDir::toNativeSeparators(m_job.LastFile()),
                        QString(), MessageIcon::Information);
    // Depends on the checkbox alone, so the shutdown is also started after a failed backup.
    if (ChkShutdown->isChecked()) {
        QString error;
        if (!m_shutdown.Start(error))
            ShowMessageKind(tr("Ο υπολογιστής δεν μπορεί να απενεργοποιηθεί:") + u'\n' + error, QString(),
                            MessageIcon::Warning);
    }
    // A failed backup keeps the dialog open for another folder or another try.
    if (done)
        this->done(mrOk);
    else
        Gauge->hide();
    return done;
}

void TBackUpForm::BackupProgress(const QString &)
{
    ++Counter;
    LblCounter->setText(QString::number(Counter));
    Gauge->setValue(qMin(Counter, Gauge->maximum()));
    // The backup blocks the event loop, so without this the window would not repaint until the
    // end.
    QCoreApplication::processEvents();
}

/*
 * Drives three windows over the database services: backup into a file, restore from a file, and a
 * rebuild that runs both. Each constructor lays its controls out in PanClient and points BtnOk at
 * the window's own BtnOkClick. That handler turns the buttons off, starts m_counter with the
 * stored step count and passes it to a run function, which feeds it the service's output lines.
 * The handler blocks until the run ends; the window still paints because the counter processes
 * events at each line.
 */
#include "BackUpForm.h"
#include "DiskSpace.h"
#include "MaintHooks.h"
#include "RebuildForm.h"
#include "RestoreForm.h"
#include "ServiceRuns.h"

#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The file box, its "..." button and the progress bar of the backup and restore windows.
void layoutFileControls(QWidget *client, const QString &label, QLineEdit *edit, QToolButton *browse,
                        QProgressBar *bar)
{
    auto *grid = new QGridLayout(client);
    grid->addWidget(new QLabel(label, client), 0, 0, 1, 2);
    grid->addWidget(edit, 1, 0);
    browse->setText(QStringLiteral("..."));
    grid->addWidget(browse, 1, 1);
    // Hidden until TStepCounter::Start shows it, so an idle window has no empty bar.
    bar->hide();
    grid->addWidget(bar, 2, 0, 1, 2);
}

} // namespace

// Members are built in the order the class declares them, so ProgressBar has to stay declared
// before m_counter, which takes its pointer here. The same holds for the other two windows.
T_BackUpForm::T_BackUpForm(QWidget *parent)
    : T_ModalForm(parent), EdFile(new QLineEdit(PanClient)), BtnBrowse(new QToolButton(PanClient)),
      ProgressBar(new QProgressBar(PanClient)), m_counter(ProgressBar)
{
    setObjectName(QStringLiteral("_BackUpForm"));
    setWindowTitle(tr("Αντίγραφα Ασφαλείας (Backup)"));
    layoutFileControls(PanClient, tr("Αρχείο Backup"), EdFile, BtnBrowse, ProgressBar);
    EdFile->setText(StoredBackupFile());
    connect(BtnBrowse, &QToolButton::clicked, this, [this] {
        QFileDialog dialog(this, QString(), EdFile->text(), tr("Αρχεία Backup") + QStringLiteral(" (*.gbk)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets this one: "shop" comes back as "shop.gbk".
        dialog.setDefaultSuffix(QStringLiteral("gbk"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            EdFile->setText(dialog.selectedFiles().constFirst());
    });
    // Drops whatever clicked connections the base class made from BtnOk to this form, so that only
    // BtnOkClick decides when the window closes.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &T_BackUpForm::BtnOkClick);
    resize(420, 150);
}

T_BackUpForm::~T_BackUpForm() = default;

void T_BackUpForm::BtnOkClick()
{
    // The question comes up only when the disk is low; declining it leaves the window open and
    // unchanged.
    if (IsDatabaseDiskLow() && !ConfirmBackupOnLowDisk())
        return;
    // The counter runs pending events during the backup, so an enabled button could start a second
    // run inside this one or close the window under it.
    BtnOk->setEnabled(false);
    BtnCancel->setEnabled(false);
    m_counter.Start(StoredBackupSteps());
    QString written;
    bool succeeded = false;
    try {
        // A name of blanks only is trimmed to empty, which selects the default file; written then
        // receives the real name.
        succeeded = RunFileBackup(EdFile->text().trimmed(), m_counter, &written);
    } catch (const std::exception &error) {
        // RunFileBackup shows the service's own messages before it lets an exception through, so
        // this text comes after them.
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
    }
    if (succeeded) {
        // Also a backup into the default file (no name typed) says where it went.
        ShowMessageKind(tr("Το αντίγραφο ασφαλείας δημιουργήθηκε:") + QStringLiteral("\r\n")
                            + QDir::toNativeSeparators(written),
                        QString(), MessageIcon::Information);
        done(mrOk);
        return;
    }
    // The service has said what failed: another file or another try is one press away.
    ProgressBar->hide();
    BtnOk->setEnabled(true);
    BtnCancel->setEnabled(true);
}

T_RestoreForm::T_RestoreForm(QWidget *parent)
    : T_ModalForm(parent), EdFile(new QLineEdit(PanClient)), BtnBrowse(new QToolButton(PanClient)),
      ProgressBar(new QProgressBar(PanClient)), m_counter(ProgressBar)
{
    setObjectName(QStringLiteral("_RestoreForm"));
    setWindowTitle(tr("Ανάκτηση αντιγράφου ασφαλείας (Restore)"));
    layoutFileControls(PanClient, tr("Αρχείο Restore"), EdFile, BtnBrowse, ProgressBar);
    EdFile->setText(StoredBackupFile());
    connect(BtnBrowse, &QToolButton::clicked, this, [this] {
        QFileDialog dialog(this, QString(), EdFile->text(),
                           tr("Αρχεία Backup") + QStringLiteral(" (*.gbk);;") + tr("Όλα τα αρχεία")
                               + QStringLiteral(" (*)"));
        // Restore needs a file that is already there, unlike the save dialog of the backup window.
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("gbk"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            EdFile->setText(dialog.selectedFiles().constFirst());
    });
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &T_RestoreForm::BtnOkClick);
    resize(420, 150);
}

T_RestoreForm::~T_RestoreForm() = default;

void T_RestoreForm::BtnOkClick()
{
    if (AnyChildWindowOpen()) {
        ShowMessageKind(tr("Πρέπει να είναι κλειστά όλα τα παράθυρα της εφαρμογής!"), QString(), MessageIcon::Information);
        return;
    }
    // Every answer other than Yes leaves before the buttons are disabled, so the window stays
    // usable.
    if (AskQuestion(tr("Δεδομένα που καταγράφηκαν από το προηγούμενο backup και μετά θα χαθούν. Επιβεβαίωση;"),
                    QString(), mrCancel)
        != mrYes)
        return;
    BtnOk->setEnabled(false);
    BtnCancel->setEnabled(false);
    m_counter.Start(StoredRestoreSteps());
    RunFileRestore(EdFile->text(), m_counter);
    // Closes after a failed run too: RunFileRestore returns no result and shows a std::exception
    // itself.
    done(mrOk);
}

T_RebuildForm::T_RebuildForm(QWidget *parent)
    : T_ModalForm(parent), ChkTraceLog(new QCheckBox(QStringLiteral("TraceLog"), PanClient)),
      ProgressBar(new QProgressBar(PanClient)), MemoTrace(new QPlainTextEdit(PanClient)), m_counter(ProgressBar)
{
    setObjectName(QStringLiteral("_RebuildForm"));
    setWindowTitle(tr("Ανακατασκευή Αρχείων"));
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(ChkTraceLog);
    layout->addWidget(ProgressBar);
    layout->addWidget(MemoTrace, 1);
    ProgressBar->hide();
    MemoTrace->setReadOnly(true);
    connect(ChkTraceLog, &QCheckBox::toggled, this, &T_RebuildForm::applyTraceLog);
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &T_RebuildForm::BtnOkClick);
    // The box starts unchecked and so sends no toggled signal; this call sets the first state,
    // memo hidden and height 136.
    applyTraceLog(false);
}

T_RebuildForm::~T_RebuildForm() = default;

void T_RebuildForm::applyTraceLog(bool on)
{
    MemoTrace->setVisible(on);
    resize(360, on ? 300 : 136);
}

void T_RebuildForm::BtnOkClick()
{
    BtnOk->setEnabled(false);
    BtnCancel->setEnabled(false);
    MemoTrace->clear();
    m_counter.Start(StoredRebuildSteps());
    // Lines are added even while the memo is hidden, so ticking TraceLog in the middle of a run
    // also shows the earlier ones.
    RunRebuild(m_counter, [this](const QString &line) { MemoTrace->appendPlainText(line); });
    done(mrOk);
}

/*
 * Runs the transfer copy inside a small modal window with a progress bar. RunTransferCopy opens
 * the dialog, its first show schedules Run, and Run keeps the result for the caller and accepts
 * the dialog. The copy works on the same thread as the window, so repainting depends on the
 * progress callback handling events.
 */
#include "Doc2PendTrasform.h"

#include <core/data/DataMod.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TDoc2PendTrasform::TDoc2PendTrasform(QWidget *parent)
    : QDialog(parent)
    , m_label(new QLabel(this))
    , m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("Doc2PendTrasform"));
    setWindowTitle(tr("Προετοιμασία Εκκρεμών Παραστατικών"));
    m_progress->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
}

void TDoc2PendTrasform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Deferred to the event loop so that the show event finishes and the window can appear before
    // the long copy begins; m_started keeps a later show from copying again.
    QTimer::singleShot(0, this, &TDoc2PendTrasform::Run);
}

void TDoc2PendTrasform::Run()
{
    QApplication::processEvents();
    TTransferCopy copy(DataMod->IBase, MainState().SiteNumber);
    QElapsedTimer shown;
    shown.start();
    // The call with done equal to total passes the time limit, so the bar ends full even when the
    // previous update was a moment ago.
    copy.Progress = [this, &shown](int done, int total) {
        // At most once per 86.4 ms, with the window kept alive.
        if (shown.elapsed() < 86 && done < total)
            return;
        shown.restart();
        m_progress->setMaximum(total);
        m_progress->setValue(done);
        m_label->setText(QString::number(done) + QStringLiteral(" / ") + QString::number(total));
        QApplication::processEvents();
    };
    {
        // The inner block gives the cursor back before the dialog is accepted.
        const TCursorGuard hourglass;
        m_result = copy.Run();
    }
    accept();
}

TTransferCopyResult RunTransferCopy(QWidget *parent)
{
    TDoc2PendTrasform window(parent);
    window.exec();
    const TTransferCopyResult result = window.Result();
    if (result.Failed)
        ShowMessageKind(result.Error, QString(), MessageIcon::Error);
    return result;
}

/*
 * Shows and removes a frameless window that tells the user to wait during long work. The caller
 * creates the form, normally into the global SplashForm, and passes it to ShowSplashForm;
 * CloseSplashForm later hides and deletes the one in the global.
 */
#include "SplashFrm.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TSplashForm *SplashForm = nullptr;

TSplashForm::TSplashForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      LblTitle(new QLabel(tr("Παρακαλώ Περιμένετε"), this)), LblTask(new QLabel(tr("Γίνονται Εργασίες"), this))
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(492, 66);
    QFont title = LblTitle->font();
    title.setPixelSize(32);
    title.setBold(true);
    LblTitle->setFont(title);
    LblTitle->setAlignment(Qt::AlignCenter);
    // A label paints its background role only when it fills its own background.
    LblTitle->setAutoFillBackground(true);
    LblTitle->setBackgroundRole(QPalette::Highlight);
    LblTitle->setForegroundRole(QPalette::HighlightedText);
    QFont task = LblTask->font();
    task.setPixelSize(21);
    LblTask->setFont(task);
    LblTask->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(LblTitle, 1);
    layout->addWidget(LblTask);
}

TSplashForm::~TSplashForm()
{
    // Keeps the global from dangling when the window is deleted by other means than
    // CloseSplashForm, such as by its parent.
    if (SplashForm == this)
        SplashForm = nullptr;
}

void ShowSplashForm(TSplashForm *form)
{
    if (!form)
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 by 1080 screen the 492 by 66 window lands at 714, 507.
        form->move(area.left() + (area.width() - form->width()) / 2, area.top() + (area.height() - form->height()) / 2);
    }
    form->show();
    form->raise();
    form->repaint();
    // Lets the window appear before the caller starts its work, while clicks and keys stay queued
    // and cannot trigger anything meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool CloseSplashForm()
{
    if (!SplashForm)
        return false;
    TSplashForm *form = SplashForm;
    SplashForm = nullptr;
    form->hide();
    delete form;
    return true;
}

/*
 * Keeps one log window for the whole program and controls how long it stays on screen.
 * StartLiveDebug creates it, and until then LiveDebugForm gives nullptr, so callers have to test
 * the pointer. Each AddLine shows the window and restarts the countdown that later hides and
 * empties it. The window is destroyed on aboutToQuit, while the application object still exists.
 */
#include "LiveDebugForm.h"

#include <QApplication>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The live log; one still held when the application object is gone at exit is
// left to the process, since a widget cannot be destroyed without it.
struct TLiveDebugHolder
{
    std::unique_ptr<TLiveDebugForm> Form;
    ~TLiveDebugHolder()
    {
        if (!QCoreApplication::instance())
            (void)Form.release();
    }
};

std::unique_ptr<TLiveDebugForm> &LiveDebugInstance()
{
    // Built on the first call and destroyed during static destruction, which comes after main has
    // returned.
    static TLiveDebugHolder holder;
    return holder.Form;
}

// The classic desktop background, which the three line colours stand out on.
const QColor DesktopColour(0x3A, 0x6E, 0xA5);

} // namespace

TLiveDebugForm::TLiveDebugForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , Memo(new QTextEdit(this))
    , HideTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("LiveDebugForm"));
    setWindowTitle(QStringLiteral("LiveDebug"));
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Base, DesktopColour);
    palette.setColor(QPalette::Text, Qt::white);
    Memo->setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);
    HideTimer->setSingleShot(true);
    HideTimer->setInterval(10000);
    connect(HideTimer, &QTimer::timeout, this, &TLiveDebugForm::HideTimerTimer);
    resize(400, 250);
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() and bottom() are the last pixels inside the area, hence the + 1: with
        // right() 1919 and width 400 the window starts at 1520 and ends on 1919.
        move(area.right() - width() + 1, area.bottom() - height() + 1);
    }
}

TLiveDebugForm::~TLiveDebugForm() = default;

QColor TLiveDebugForm::LineColour(int kind)
{
    switch (kind) {
    case 1:
        return QColor(Qt::green);
    case 2:
        return QColor(Qt::red);
    default:
        return QColor(Qt::white);
    }
}

void TLiveDebugForm::AddLine(const QString &text, int kind)
{
    // The countdown starts afresh with each line, so lines added at 0 and 8 seconds both disappear
    // at 18 seconds.
    HideTimer->stop();
    show();
    // The colour has to be set before the append, so that the new line takes it and the earlier
    // lines keep theirs.
    Memo->setTextColor(LineColour(kind));
    Memo->append(text);
    HideTimer->start();
}

void TLiveDebugForm::HideTimerTimer()
{
    hide();
    Memo->clear();
}

TLiveDebugForm *LiveDebugForm()
{
    return LiveDebugInstance().get();
}

bool StartLiveDebug()
{
    if (!LiveDebugInstance()) {
        LiveDebugInstance() = std::make_unique<TLiveDebugForm>();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { FreeLiveDebug(); });
    }
    return true;
}

void FreeLiveDebug()
{
    // Does nothing when no window exists, so it can be called more than once.
    LiveDebugInstance().reset();
}

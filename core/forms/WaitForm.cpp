/*
 * Keeps one wait window for the whole program and shows messages in it while a long task is
 * running. A function-local holder owns the window: CreateWaitForm1 fills it, WaitForm1 hands out
 * its pointer and FreeWaitForm1 empties it. ShowMessage1 should come before ShowMessage2, because
 * it places the second line under the first.
 */
#include "WaitForm.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include <memory>

namespace {

// The program's wait window; one still held when the application object is
// already gone at exit is left to the process, since a widget cannot be
// destroyed without it.
struct TWaitFormHolder
{
    std::unique_ptr<TWaitForm1> Form;
    ~TWaitFormHolder()
    {
        // release gives up the pointer without deleting, so the unique_ptr destructor that runs
        // next has nothing left to destroy.
        if (!QCoreApplication::instance())
            (void)Form.release();
    }
};

std::unique_ptr<TWaitForm1> &instance()
{
    static TWaitFormHolder holder;
    return holder.Form;
}

constexpr int LineLeft = 100;
constexpr int LineTop = 24;
constexpr int LineWidth = 310;

} // namespace

TWaitForm1::TWaitForm1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , Image(new QLabel(this))
    , Message1Lbl(new QLabel(this))
    , Message2Lbl(new QLabel(this))
{
    setObjectName(QStringLiteral("WaitForm1"));
    setWindowTitle(tr("Παρακαλώ περιμένετε..."));
    setModal(false);
    setFixedSize(450, 130);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Image->setGeometry(28, LineTop, 48, 48);
    for (QLabel *line : {Message1Lbl, Message2Lbl}) {
        line->setWordWrap(true);
        line->setFixedWidth(LineWidth);
    }
    Message1Lbl->setObjectName(QStringLiteral("Message1Lbl"));
    Message2Lbl->setObjectName(QStringLiteral("Message2Lbl"));
    Message1Lbl->move(LineLeft, LineTop);
}

TWaitForm1::~TWaitForm1() = default;

void TWaitForm1::ShowCentred()
{
    // A window already on screen keeps its place, so further messages do not move it back.
    if (isVisible())
        return;
    // With an available area of 1920 by 1040 at the origin, the centre (959, 519) less the
    // window's own (224, 64) puts the corner at (735, 455).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TWaitForm1::ShowMessage1(const QString &text)
{
    ShowCentred();
    Message1Lbl->setText(text);
    Message1Lbl->setFixedHeight(Message1Lbl->heightForWidth(LineWidth));
    Message2Lbl->clear();
    Message2Lbl->move(LineLeft, Message1Lbl->y() + Message1Lbl->height() + 5);
    Message2Lbl->setFixedHeight(0);
    // The calling task holds up the event loop, so without this the new text would not be painted
    // until the task ended.
    QCoreApplication::processEvents();
}

void TWaitForm1::ShowMessage2(const QString &text)
{
    ShowCentred();
    Message2Lbl->setText(text);
    Message2Lbl->setFixedHeight(Message2Lbl->heightForWidth(LineWidth));
    QCoreApplication::processEvents();
}

void TWaitForm1::HideForm()
{
    hide();
}

TWaitForm1 *WaitForm1()
{
    return instance().get();
}

void CreateWaitForm1()
{
    if (instance())
        return;
    instance() = std::make_unique<TWaitForm1>();
    // The window has to go while the application object still exists. Resetting an empty holder
    // does nothing, so an earlier FreeWaitForm1 does no harm.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { FreeWaitForm1(); });
}

void FreeWaitForm1()
{
    instance().reset();
}

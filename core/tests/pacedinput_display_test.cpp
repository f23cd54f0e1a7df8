// Keys and clicks played as a person's on a real display go when a person would give them: once
// the program has had the one before and shows what it did.
#include <core/ModalResult.h>
#include <core/ui/Dlgs.h>

#include <testsupport/pacedinput.h>
#include <testsupport/realdisplay.h>
#include <testsupport/scriptedanswers.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A client of the display that holds each press of the left button for a while before the
// display hands it on to the window under the pointer, as a window manager that takes the
// press first (openbox's click to focus and raise) does when it is busy: a passive grab on the
// root window, frozen, the press replayed once the hold is over. The release waits behind it.
class TClickHolder final
{
public:
    explicit TClickHolder(std::chrono::milliseconds hold) : m_display(XOpenDisplay(nullptr)), m_hold(hold)
    {
        if (!m_display)
            return;
        XGrabButton(m_display, Button1, AnyModifier, DefaultRootWindow(m_display), False,
            ButtonPressMask | ButtonReleaseMask, GrabModeSync, GrabModeAsync, None, None);
        XSync(m_display, False);
        m_thread = std::thread([this] { Hold(); });
    }
    ~TClickHolder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_display)
            XCloseDisplay(m_display);
    }
    Q_DISABLE_COPY_MOVE(TClickHolder)

    bool Holds() const { return m_display != nullptr; }
    // How many presses it held and handed on.
    int Held() const { return m_held; }

private:
    void Hold()
    {
        while (!m_stop) {
            if (!XPending(m_display)) {
                pollfd wait { ConnectionNumber(m_display), POLLIN, 0 };
                poll(&wait, 1, 20);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != ButtonPress)
                continue;
            const auto until = std::chrono::steady_clock::now() + m_hold;
            while (!m_stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ++m_held;
            XAllowEvents(m_display, ReplayPointer, CurrentTime);
            XFlush(m_display);
        }
    }

    Display *m_display;
    const std::chrono::milliseconds m_hold;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_held { 0 };
};

// A click on a button that asks a question, and the keys right after it, a millisecond apart:
// quicker than the display hands a click on, so that a key given at that pace reaches the
// program before the click and goes to the window as the box comes up, and is lost. A person
// types on once the box is answered and the focus is back in the field: so do the keys.
TEST(PacedInputDisplay, DISABLED_KeysAfterAClickWaitForItsBox)
{
    TScriptedAnswers answers(mrYes);
    answers.InFront = true;
    TProgramFrame frame;
    auto *form = new QWidget;
    form->setWindowTitle(QStringLiteral("Ερωτήσεις"));
    auto *field = new QLineEdit(form);
    auto *ask = new QPushButton(QStringLiteral("Ερώτηση"), form);
    ask->setFocusPolicy(Qt::NoFocus);
    QObject::connect(ask, &QPushButton::clicked, [] { AskQuestion(QStringLiteral("Συνέχεια;"), QString(), mrYes); });
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(field);
    layout->addWidget(ask);
    form->resize(320, 120);
    frame.Show(form);
    field->setFocus();
    const QPointer<QLineEdit> typed(field);

    TPacedInput input(1);
    for (int round = 0; round < 4; ++round)
        input.Click(ask).Keys(QStringLiteral("ab"));
    input.Play();

    ASSERT_TRUE(typed);
    EXPECT_EQ(answers.Asked.size(), 4);
    EXPECT_EQ(typed->text(), QStringLiteral("abababab"));
    TProgramFrame::Close(form);
}

// Clicks that the window manager holds before it hands them on, as a busy one does: the keys
// after a click go once the program has had it, into the field it clicked, and a box the click
// asks is up and answered before the keys go on; the program is read once the last click is in.
TEST(PacedInputDisplay, DISABLED_KeysAfterAHeldClickGoWhereItPutTheFocus)
{
    TScriptedAnswers answers(mrYes);
    answers.InFront = true;
    TProgramFrame frame;
    auto *form = new QWidget;
    form->setWindowTitle(QStringLiteral("Δύο πεδία"));
    auto *first = new QLineEdit(form);
    auto *second = new QLineEdit(form);
    auto *ask = new QPushButton(QStringLiteral("Ερώτηση"), form);
    ask->setFocusPolicy(Qt::NoFocus);
    QObject::connect(ask, &QPushButton::clicked, [] { AskQuestion(QStringLiteral("Συνέχεια;"), QString(), mrYes); });
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(ask);
    form->resize(320, 160);
    frame.Show(form);
    first->setFocus();
    const QPointer<QLineEdit> firstTyped(first);
    const QPointer<QLineEdit> secondTyped(second);

    const TClickHolder holder(std::chrono::milliseconds(400));
    ASSERT_TRUE(holder.Holds());
    TPacedInput(1)
        .Click(second)
        .Keys(QStringLiteral("ab"))
        .Click(first)
        .Keys(QStringLiteral("cd"))
        .Click(ask)
        .Keys(QStringLiteral("ef"))
        .Click(second)
        .Keys(QStringLiteral("gh"))
        .Click(ask)
        .Play();

    EXPECT_EQ(holder.Held(), 5);
    ASSERT_TRUE(firstTyped && secondTyped);
    EXPECT_EQ(firstTyped->text(), QStringLiteral("cdef"));
    EXPECT_EQ(secondTyped->text(), QStringLiteral("abgh"));
    EXPECT_EQ(answers.Texts(), (QStringList { QStringLiteral("Συνέχεια;"), QStringLiteral("Συνέχεια;") }));
    TProgramFrame::Close(form);
}

// Each in a process of its own on a display of its own: the first at the window manager's own
// pace, the second with its clicks held.
TEST(PacedInputOnDisplay, KeysAfterAClickWaitForIt)
{
    RunOnRealDisplay("PacedInputDisplay.DISABLED_KeysAfterAClickWaitForItsBox", 300);
    RunOnRealDisplay("PacedInputDisplay.DISABLED_KeysAfterAHeldClickGoWhereItPutTheFocus", 300);
}

} // namespace

#include "realdisplay.h"

#include "childtest.h"

#include <core/ui/MdiCloseButton.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QPaintEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QHash>
#include <QSet>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XI2proto.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xproto.h>

#include <iostream>

// Xlib names an event type Expose, as Qt names one of its own.
constexpr int XExpose = Expose;
#undef Expose

namespace {

// Whether a window manager has taken display: it names its check window on the root.
bool ManagerRunning(const QByteArray &display)
{
    Display *x = XOpenDisplay(display.constData());
    if (!x)
        return false;
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const bool found = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &items, &after, &data)
                           == Success
                       && type == XA_WINDOW && items == 1;
    if (data)
        XFree(data);
    XCloseDisplay(x);
    return found;
}

// The keyboard of this process's display, as the test extension drives it.
class TKeyboard final
{
public:
    TKeyboard() : m_display(XOpenDisplay(nullptr)) {}
    ~TKeyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Q_DISABLE_COPY_MOVE(TKeyboard)

    Display *display() const { return m_display; }

    // The key that gives keysym, and whether Shift must be held for it; a keysym the map lacks
    // is put on a key no symbol uses, both levels, as a keyboard of another layout holds it.
    std::pair<KeyCode, bool> keyFor(KeySym keysym)
    {
        if (const auto known = m_keys.constFind(keysym); known != m_keys.cend())
            return *known;
        std::pair<KeyCode, bool> key { XKeysymToKeycode(m_display, keysym), false };
        if (key.first != 0) {
            key.second = XkbKeycodeToKeysym(m_display, key.first, 0, 0) != keysym
                         && XkbKeycodeToKeysym(m_display, key.first, 0, 1) == keysym;
        } else {
            key.first = spareKey();
            if (key.first != 0) {
                KeySym both[2] = { keysym, keysym };
                XChangeKeyboardMapping(m_display, key.first, 2, both, 1);
                XSync(m_display, False);
                // The program reads the new map before the key comes.
                QThread::msleep(50);
            }
        }
        m_keys.insert(keysym, key);
        return key;
    }

private:
    KeyCode spareKey()
    {
        int first = 0;
        int last = 0;
        XDisplayKeycodes(m_display, &first, &last);
        int perKey = 0;
        KeySym *map = XGetKeyboardMapping(m_display, KeyCode(first), last - first + 1, &perKey);
        KeyCode spare = 0;
        for (int code = last; code >= first && spare == 0; --code) {
            bool empty = true;
            for (int level = 0; level < perKey && empty; ++level)
                empty = map[(code - first) * perKey + level] == NoSymbol;
            if (empty && !m_used.contains(code))
                spare = KeyCode(code);
        }
        XFree(map);
        m_used.insert(spare, true);
        return spare;
    }

    Display *m_display;
    QHash<KeySym, std::pair<KeyCode, bool>> m_keys;
    QHash<int, bool> m_used;
};

TKeyboard &Keyboard()
{
    static TKeyboard keyboard;
    return keyboard;
}

KeySym KeysymOf(int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return XK_Tab;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Space:
        return XK_space;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return XK_F1 + (key - Qt::Key_F1);
    // A letter or digit given without its text (a Ctrl+letter of an editor): the key itself.
    if (text.isEmpty() && key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (text.isEmpty() && key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (text.size() == 1) {
        const char16_t c = text.at(0).unicode();
        // Latin-1 characters are their own keysyms; any other the Unicode keysym of the character.
        return c < 0x100 ? KeySym(c) : KeySym(0x01000000 | c);
    }
    return NoSymbol;
}

void Press(Display *x, KeyCode code, bool down)
{
    XTestFakeKeyEvent(x, code, down ? True : False, CurrentTime);
}

// What tells when the program has had the keys and clicks given through the display: a window
// of the program's own, never shown, that the test's connection sends an exposure after each key
// or click. The X server hands a client its events in the order it makes them, and the program
// takes them through one queue in that order, so the exposure reaches this window only once the
// key or click before it has been delivered (a box it opened is then up, a key it dropped
// dropped); the event it then posts itself, of low priority, comes once the work queued before
// it is done. A mouse button is the exception: the window manager holds the pointer on a press
// over a window (openbox's click to focus and raise) and hands the press and the release on to
// the program only when it gets round to it, so the exposure could overtake them, and a key
// typed next reach the program before the click it follows. A button's mark therefore goes only
// once the program has read that button from its connection (seen among its native events).
// It also hears the close the window manager sends the program for Alt+F4.
class TInputMark final : public QWindow, public QAbstractNativeEventFilter
{
public:
    TInputMark()
    {
        create();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TInputMark() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(TInputMark)

    // Sends the next mark after what the test's connection gave so far.
    void Send(Display *x)
    {
        m_sent = m_sent % 30000 + 1;
        Post(x);
    }
    // The next mark, after the button the test extension has just pressed (or let go): sent once
    // the program has read it.
    void SendAfterButton(Display *x, bool press)
    {
        m_sent = m_sent % 30000 + 1;
        m_awaited = press ? TButton::Press : TButton::Release;
        m_buttonDisplay = x;
    }
    // The program has had every mark sent (and the button awaited), and done the work queued
    // before the last.
    bool Had() const
    {
        return m_awaited == TButton::NoButton && (m_sent == 0 || m_had.contains(QPoint(m_sent, 0)));
    }
    // What the program has not had yet: a button the window manager still holds, or the last mark.
    const char *Awaited() const
    {
        switch (m_awaited) {
        case TButton::Press:
            return "the mouse button's press";
        case TButton::Release:
            return "the mouse button's release";
        case TButton::NoButton:
            break;
        }
        return "the last key or click";
    }

    // Awaits the program's close event that a close by the window manager gives.
    void AwaitClose()
    {
        if (!m_watching) {
            qApp->installEventFilter(this);
            m_watching = true;
        }
        m_closeAwaited = true;
    }
    bool CloseAwaited() const { return m_closeAwaited; }

    // The events the program reads from the display, as it reads them: the button awaited sends
    // its mark. The program takes its pointer's buttons from the input extension's events of the
    // master pointer (or from the core events where it has no input extension); the events it also
    // hears from the test extension's own pointer device beneath it come at once, held or not.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (m_awaited == TButton::NoButton || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const int type = event->response_type & 0x7f;
        TButton button = TButton::NoButton;
        if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
            button = type == XCB_BUTTON_PRESS ? TButton::Press : TButton::Release;
        } else if (type == XCB_GE_GENERIC) {
            // The head of the event stands as it came over the wire.
            const auto *device = static_cast<const xXIDeviceEvent *>(message);
            if (device->extension == InputOpcode() && (device->evtype == XI_ButtonPress || device->evtype == XI_ButtonRelease)
                && MasterPointers().contains(device->deviceid))
                button = device->evtype == XI_ButtonPress ? TButton::Press : TButton::Release;
        }
        if (button == m_awaited) {
            m_awaited = TButton::NoButton;
            Post(m_buttonDisplay);
        }
        return false;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Expose || event->type() == QEvent::Paint) {
            const QRegion &area = event->type() == QEvent::Paint ? static_cast<QPaintEvent *>(event)->region()
                                                                 : ExposedArea(static_cast<QExposeEvent *>(event));
            QCoreApplication::postEvent(this, new TMarkHad(area), Qt::LowEventPriority);
            return true;
        }
        if (event->type() == TMarkHad::Type) {
            m_had = static_cast<TMarkHad *>(event)->Marks;
            return true;
        }
        return QWindow::event(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous() && qobject_cast<QWindow *>(watched))
            m_closeAwaited = false;
        return QWindow::eventFilter(watched, event);
    }

private:
    enum class TButton { NoButton, Press, Release };

    class TMarkHad final : public QEvent
    {
    public:
        static constexpr QEvent::Type Type = QEvent::Type(QEvent::User + 157);
        explicit TMarkHad(const QRegion &marks) : QEvent(Type), Marks(marks) {}
        // The marks come as one area where the program joins exposures that queue up.
        const QRegion Marks;
    };

    // Sends the exposure of the last mark's number.
    void Post(Display *x)
    {
        XEvent event {};
        event.xexpose.type = XExpose;
        event.xexpose.window = ::Window(winId());
        // The mark's number, where the exposed area starts.
        event.xexpose.x = m_sent;
        event.xexpose.width = 1;
        event.xexpose.height = 1;
        XSendEvent(x, ::Window(winId()), False, NoEventMask, &event);
        XSync(x, False);
    }

    // The input extension's major opcode on the display (the same on every connection), read
    // through the test's own connection.
    int InputOpcode()
    {
        if (m_inputOpcode < 0) {
            int event = 0;
            int error = 0;
            if (!XQueryExtension(m_buttonDisplay, "XInputExtension", &m_inputOpcode, &event, &error))
                m_inputOpcode = 0;
        }
        return m_inputOpcode;
    }

    // The display's master pointers, the devices whose buttons the program acts on.
    const QSet<int> &MasterPointers()
    {
        if (!m_mastersRead) {
            int count = 0;
            XIDeviceInfo *devices = XIQueryDevice(m_buttonDisplay, XIAllMasterDevices, &count);
            for (int i = 0; i < count; ++i) {
                if (devices[i].use == XIMasterPointer)
                    m_masterPointers.insert(devices[i].deviceid);
            }
            if (devices)
                XIFreeDeviceInfo(devices);
            m_mastersRead = true;
        }
        return m_masterPointers;
    }

    static const QRegion &ExposedArea(QExposeEvent *event)
    {
        // The exposed area: the mark's number (an exposure, not a paint request, of a window
        // never shown).
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        return event->region();
        QT_WARNING_POP
    }

    int m_sent = 0;
    QRegion m_had;
    TButton m_awaited = TButton::NoButton;
    Display *m_buttonDisplay = nullptr;
    int m_inputOpcode = -1;
    QSet<int> m_masterPointers;
    bool m_mastersRead = false;
    bool m_watching = false;
    bool m_closeAwaited = false;
};

TInputMark &Mark()
{
    // Made with the first key or click, gone with the program's platform (post routines run
    // while it stands).
    static TInputMark *mark = [] {
        qAddPostRoutine([] {
            delete mark;
            mark = nullptr;
        });
        return new TInputMark;
    }();
    return *mark;
}

// Waits until the X server has carried out what the program asked of it so far (a window shown or
// hidden, a grab of the mouse let go, the focus set): a round trip on the program's own connection.
void SyncProgram()
{
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->display())
        XSync(x11->display(), False);
}

// Whether the X server holds the input focus in top's window (or a window inside it): where
// the keys the test extension gives go, whatever the program believes of its active window.
bool HoldsInputFocus(Display *x, Window top)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    const Window root = DefaultRootWindow(x);
    while (focus != None && focus != PointerRoot && focus != root) {
        if (focus == top)
            return true;
        Window parentRoot = None;
        Window parent = None;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, focus, &parentRoot, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

} // namespace

TRealDisplay::TRealDisplay()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty()) {
        m_failure = QStringLiteral("Xvfb or openbox is not installed (scripts/deps installs them)");
        return;
    }
    // -displayfd prints the display number once the server takes clients; the test extension
    // is asked for by name; -noreset keeps the server as the window manager comes and goes.
    m_server.start(xvfb, { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("+extension"),
                             QStringLiteral("XTEST"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1024x768x24") });
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(20000))
        number += m_server.readAllStandardOutput();
    if (number.trimmed().isEmpty()) {
        m_failure = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    m_name = ':' + number.trimmed();
    // The window manager with its packaged settings, its own files in a folder of its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
    m_manager.setProcessEnvironment(environment);
    m_manager.setProcessChannelMode(QProcess::MergedChannels);
    m_manager.start(openbox, { QStringLiteral("--sm-disable") });
    const QDeadlineTimer deadline(20000);
    while (!ManagerRunning(m_name)) {
        if (deadline.hasExpired() || m_manager.state() == QProcess::NotRunning) {
            m_failure = QStringLiteral("openbox did not take the display: ") + QString::fromLocal8Bit(m_manager.readAll());
            return;
        }
        QThread::msleep(20);
    }
}

TRealDisplay::~TRealDisplay()
{
    for (QProcess *process : { &m_manager, &m_server }) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(10000))
            process->kill();
        process->waitForFinished(10000);
    }
}

void RunOnRealDisplay(const char *testName, int timeoutSeconds, bool forward)
{
    const TRealDisplay display;
    ASSERT_TRUE(display.Failure().isEmpty()) << display.Failure().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.Name()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess child;
    ASSERT_TRUE(StartChildTest(child, testName, environment));
    QByteArray output;
    const QDeadlineTimer deadline(qint64(timeoutSeconds) * 1000);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        child.waitForReadyRead(1000);
        const QByteArray more = child.readAll();
        if (forward)
            std::cerr << more.toStdString() << std::flush;
        output += more;
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(10000);
        FAIL() << testName << " did not end within " << timeoutSeconds << " s:\n" << output.toStdString();
    }
    output += child.readAll();
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                && output.contains("[  PASSED  ] 1 test"))
        << testName << " on the display " << display.Name().toStdString() << ":\n" << output.toStdString();
}

bool RealInput()
{
    return QGuiApplication::platformName() == u"xcb";
}

void RealKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    TKeyboard &keyboard = Keyboard();
    Display *x = keyboard.display();
    if (!x) {
        ADD_FAILURE() << "no connection to the display";
        return;
    }
    const KeySym keysym = KeysymOf(key, text);
    const auto [code, shifted] = keyboard.keyFor(keysym);
    if (code == 0) {
        ADD_FAILURE() << "no key for " << text.toStdString() << " (" << key << ")";
        return;
    }
    if (key == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    if (shifted)
        modifiers |= Qt::ShiftModifier;
    std::vector<KeyCode> held;
    for (const auto &[modifier, sym] : { std::pair { Qt::ControlModifier, KeySym(XK_Control_L) },
             std::pair { Qt::AltModifier, KeySym(XK_Alt_L) }, std::pair { Qt::ShiftModifier, KeySym(XK_Shift_L) } }) {
        if (modifiers & modifier)
            held.push_back(XKeysymToKeycode(x, sym));
    }
    for (KeyCode modifier : held)
        Press(x, modifier, true);
    Press(x, code, true);
    Press(x, code, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        Press(x, *it, false);
    XSync(x, False);
    Mark().Send(x);
}

void RealClick(QPoint global)
{
    Display *x = Keyboard().display();
    if (!x) {
        ADD_FAILURE() << "no connection to the display";
        return;
    }
    XTestFakeMotionEvent(x, -1, global.x(), global.y(), CurrentTime);
    Mark().SendAfterButton(x, true);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
    // The button comes up once the program has had its press, as under a person's finger: a
    // list the press closed has let the mouse go by then, a cell it opened is open.
    if (!QTest::qWaitFor([] { return Mark().Had(); }, 20000))
        ADD_FAILURE() << "the program has not had the press after 20 s";
    SyncProgram();
    Mark().SendAfterButton(x, false);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
}

void RealCloseActiveWindow()
{
    // The window manager takes Alt+F4 and asks the program to close in its own time.
    Mark().AwaitClose();
    RealKey(Qt::Key_F4, Qt::AltModifier, QString());
}

QString RealInputPending(bool input)
{
    Display *x = Keyboard().display();
    if (!x)
        return QStringLiteral("no connection to the display");
    const TInputMark &mark = Mark();
    if (!mark.Had())
        return QStringLiteral("the program has not had %1").arg(QLatin1String(mark.Awaited()));
    if (mark.CloseAwaited())
        return QStringLiteral("the window manager's close has not reached the program");
    if (!input)
        return QString();
    // What the program asked of the X server (a window shown or hidden, a grab taken or let go)
    // is done before the next key or click is made there.
    SyncProgram();
    // An open list or menu holds the keyboard and the mouse: what comes goes to it wherever the
    // focus is.
    if (QApplication::activePopupWidget())
        return QString();
    QWindow *active = QGuiApplication::focusWindow();
    if (!active)
        return QStringLiteral("no window of the program is active");
    if (QWindow *modal = QGuiApplication::modalWindow(); modal && active != modal && !modal->isAncestorOf(active))
        return QStringLiteral("the box in front (%1) is not active yet").arg(modal->title());
    if (!HoldsInputFocus(x, Window(active->winId())))
        return QStringLiteral("the display's keyboard focus is not in the active window (%1)").arg(active->title());
    return QString();
}

TProgramFrame::TProgramFrame() : m_window(new QMainWindow), m_area(new QMdiArea(m_window))
{
    m_window->setWindowTitle(QStringLiteral("Hestova"));
    m_window->setCentralWidget(m_area);
    m_window->showMaximized();
    // The window manager gives the focus to a window shown without a person's input before it
    // only when asked: a clerk clicks into it, here on the work area's empty corner.
    if (!QTest::qWaitForWindowExposed(m_window, 5000))
        ADD_FAILURE() << "the program's frame is not shown";
    if (!QTest::qWaitForWindowActive(m_window, 500)) {
        RealClick(m_area->mapToGlobal(m_area->rect().bottomRight() - QPoint(20, 20)));
        if (!QTest::qWaitForWindowActive(m_window, 5000))
            ADD_FAILURE() << "the program's frame takes no focus";
    }
}

TProgramFrame::~TProgramFrame()
{
    delete m_window;
}

void TProgramFrame::Show(QWidget *form)
{
    QMdiSubWindow *window = m_area->addSubWindow(form);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->move(0, 0);
    window->show();
    m_area->setActiveSubWindow(window);
    m_window->activateWindow();
    (void)QTest::qWaitForWindowActive(m_window, 5000);
    QApplication::processEvents();
}

void TProgramFrame::Close(QWidget *form)
{
    if (auto *window = form ? qobject_cast<QMdiSubWindow *>(form->parentWidget()) : nullptr)
        window->close();
    else if (form)
        form->close();
}

std::pair<QWidget *, QPoint> TProgramFrame::CloseButton(QWidget *form) const
{
    auto *window = form ? qobject_cast<QMdiSubWindow *>(form->parentWidget()) : nullptr;
    if (!window)
        return { nullptr, QPoint() };
    return { window, MdiCloseButtonRect(*window).center() };
}

#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <Qt>

#include <utility>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

// A real X display for the tests that play a person's keys and clicks: an Xvfb server of
// 1024 x 768 with its test extension (XTEST), which takes keys and clicks as a keyboard and
// a mouse give them, and a window manager on it (openbox: click to focus, a new window takes
// the focus, Alt+F4 closes the active window), which decides, as on a desk, which window
// is active and where the focus goes when a box closes. Both come from scripts/deps.
class TRealDisplay final
{
public:
    TRealDisplay();
    ~TRealDisplay();
    Q_DISABLE_COPY_MOVE(TRealDisplay)

    // Why there is no display (empty once the server and its window manager run).
    const QString &Failure() const { return m_failure; }
    // The display's name (":12").
    const QByteArray &Name() const { return m_name; }

private:
    QProcess m_server;
    QProcess m_manager;
    QTemporaryDir m_home;
    QByteArray m_name;
    QString m_failure;
};

// Runs testName (a DISABLED_ test of this binary) in a process of its own on a real display
// of its own, the program's windows on the xcb platform, and fails the calling test with the
// process's output when that test fails or does not end within timeoutSeconds. The process's
// output goes on to the standard error as it comes when forward is set (a long run's report).
void RunOnRealDisplay(const char *testName, int timeoutSeconds, bool forward = false);

// This process runs on a real display (the xcb platform): TPacedInput gives its keys and
// clicks through the X server's test extension, which hands them on as the display does.
bool RealInput();

// Through the test extension: a key pressed and released with modifiers held (text: the
// character a printable key types, which the keyboard map is made to hold when it lacks it),
// a left click at a point of the screen, and Alt+F4, the window manager's close of the active window.
void RealKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
void RealClick(QPoint global);
void RealCloseActiveWindow();

// What a person would still wait for, as the program shows it, before the next key or click
// (input set) or before reading the window: every key and click given so far had by the program
// (a click's press and release too when the window manager held them before handing them on;
// a box it opened up, the work it queued done) and a close asked of the window manager heard;
// before a key or click also the display's keyboard focus in the window the program holds
// active, a box in front active itself (a list open holds keyboard and mouse wherever the focus
// is). Empty once the program is there.
QString RealInputPending(bool input);

// The program's frame as a clerk sees it on the display: a main window that covers the
// screen with the work area in it, where a window opens as a sub-window at the area's top
// left as the program opens its windows (T_MainForm::ShowChildForm), deleted when it closes.
class TProgramFrame final
{
public:
    TProgramFrame();
    ~TProgramFrame();
    Q_DISABLE_COPY_MOVE(TProgramFrame)

    // Opens form in the work area, active, the focus in it.
    void Show(QWidget *form);
    // Where a clerk clicks to close form's sub-window: its title bar's close button (none when
    // form is no sub-window's).
    std::pair<QWidget *, QPoint> CloseButton(QWidget *form) const;
    // Closes form's sub-window as the program does when it is done with it.
    static void Close(QWidget *form);

private:
    QMainWindow *m_window;
    QMdiArea *m_area;
};

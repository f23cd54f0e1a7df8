#pragma once

#include <QKeyEvent>
#include <QString>

#include <functional>

class QWidget;

// The Windows virtual-key code the key tables store for a key press. A press
// with a native scan code is read by its place on the keyboard (a US layout
// table of our own, so a Greek layout types the same codes); without one (an
// offscreen or synthetic event) the Qt key gives the code. 0: no code.
int RetailKeyCode(const QKeyEvent &event);
// The code of a key by its evdev scan code (the X11 key code minus 8); 0 when
// the table has none or the key is on the numeric pad, whose code depends on
// the Num Lock state and is left to the Qt key.
int UsLayoutKeyCode(quint32 evdevCode);

// The sales window's input queue: key codes as single characters and command
// texts as "--<" + text + ">--", taken one at a time.
class TRetailInputQueue
{
public:
    struct TItem
    {
        bool IsCommand = false;
        QString Command;
        int Key = 0;
    };

    // A key, preceded by the shift code 16 when shift is down and the key is
    // not Shift, Control or Alt (16-18) nor 112-255.
    void AppendKey(int code, bool shift);
    void AppendCommand(const QString &text);
    bool IsEmpty() const { return m_queue.isEmpty(); }
    void Clear() { m_queue.clear(); }
    const QString &Text() const { return m_queue; }
    // The head of the queue, removed: a command text when the queue is longer
    // than 2 characters and starts with "--<" (the text up to the next ">--";
    // without one the command is empty and only "--" goes), else one key code.
    TItem TakeNext();

private:
    QString m_queue;
};

// Plays a tone of a frequency (Hz) for a duration (ms); the desktop bell by
// default. Tests and other platforms replace it.
using TTonePlayer = std::function<void(int hz, int ms)>;
TTonePlayer &RetailTonePlayer();

// Marks a key a sales window types into its own focused control, so that its
// key filter lets it through.
class TRetailTypedKeyEvent final : public QKeyEvent
{
public:
    using QKeyEvent::QKeyEvent;
};

// The key press or release of a control of window that the window takes (every
// key but those it typed itself); nullptr for any other event.
const QKeyEvent *WindowKeyEvent(QObject *watched, QEvent *event, const QWidget *window);

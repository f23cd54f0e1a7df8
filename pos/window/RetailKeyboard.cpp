/*
 * Turns key presses into Windows key codes, holds them in an input queue and tells which key
 * events a sales window takes for itself. RetailKeyCode tries three sources in turn: a code the
 * event carries, the US layout table by scan code, then the Qt key. The queue keeps
 * single-character key codes and marked command texts in one string, so TakeNext hands both out in
 * the order they were appended.
 */
#include "RetailKeyboard.h"

#include <core/text/WindowsKeys.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <array>

namespace {

// Windows codes of the US layout by evdev scan code (0..111); 0 where the table
// leaves the key to its Qt key.
constexpr std::array<quint8, 112> UsLayout = [] {
    // Zero-filled first, so a position not set below reads as 0 and RetailKeyCode falls back to
    // the Qt key.
    std::array<quint8, 112> t{};
    t[1] = 27;  // Escape
    const char digits[] = "1234567890";
    for (int i = 0; i < 10; ++i)
        t[std::size_t(2 + i)] = quint8(digits[i]);
    t[12] = 189; // -
    t[13] = 187; // =
    t[14] = 8;   // Backspace
    t[15] = 9;   // Tab
    const char row1[] = "QWERTYUIOP";
    for (int i = 0; i < 10; ++i)
        t[std::size_t(16 + i)] = quint8(row1[i]);
    t[26] = 219; // [
    t[27] = 221; // ]
    t[28] = 13;  // Enter
    t[29] = 17;  // left Control
    const char row2[] = "ASDFGHJKL";
    for (int i = 0; i < 9; ++i)
        t[std::size_t(30 + i)] = quint8(row2[i]);
    t[39] = 186; // ;
    t[40] = 222; // '
    t[41] = 192; // `
    t[42] = 16;  // left Shift
    t[43] = 220; // backslash
    const char row3[] = "ZXCVBNM";
    for (int i = 0; i < 7; ++i)
        t[std::size_t(44 + i)] = quint8(row3[i]);
    t[51] = 188; // ,
    t[52] = 190; // .
    t[53] = 191; // /
    t[54] = 16;  // right Shift
    t[56] = 18;  // left Alt
    t[57] = 32;  // Space
    t[58] = 20;  // Caps Lock
    for (int i = 0; i < 10; ++i)
        t[std::size_t(59 + i)] = quint8(112 + i); // F1..F10
    t[69] = 144; // Num Lock
    t[70] = 145; // Scroll Lock
    t[87] = 122; // F11
    t[88] = 123; // F12
    t[97] = 17;  // right Control
    t[100] = 18; // right Alt (AltGr)
    t[102] = 36; // Home
    t[103] = 38; // Up
    t[104] = 33; // Page Up
    t[105] = 37; // Left
    t[106] = 39; // Right
    t[107] = 35; // End
    t[108] = 40; // Down
    t[109] = 34; // Page Down
    t[110] = 45; // Insert
    t[111] = 46; // Delete
    return t;
}();

bool HasEvdevScanCodes()
{
    // On these platforms the native scan code is the evdev code plus 8, which RetailKeyCode relies
    // on.
    const QString platform = QGuiApplication::platformName();
    return platform == u"xcb" || platform.startsWith(u"wayland");
}

} // namespace

int UsLayoutKeyCode(quint32 evdevCode)
{
    return evdevCode < UsLayout.size() ? UsLayout[evdevCode] : 0;
}

int RetailKeyCode(const QKeyEvent &event)
{
    if (const auto *carried = dynamic_cast<const TWindowsKeyEvent *>(&event))
        return carried->WindowsCode();
    const quint32 scan = event.nativeScanCode();
    // The test for more than 8 keeps the unsigned subtraction from wrapping. Scan code 38 gives
    // evdev 30, table value 65 (A), even when a Greek layout reports another Qt key.
    if (scan > 8 && HasEvdevScanCodes() && !(event.modifiers() & Qt::KeypadModifier)) {
        if (const int code = UsLayoutKeyCode(scan - 8))
            return code;
    }
    return WindowsKeyCode(event);
}

void TRetailInputQueue::AppendKey(int code, bool shift)
{
    if (code <= 0 || code > 0xFFFF)
        return;
    // AppendKey(65, true) queues 16 and 65, which TakeNext returns as two separate keys.
    if (shift && !(code >= 16 && code <= 18) && !(code >= 112 && code <= 255))
        m_queue.append(QChar(16));
    m_queue.append(QChar(code));
}

void TRetailInputQueue::AppendCommand(const QString &text)
{
    m_queue += QStringLiteral("--<") + text + QStringLiteral(">--");
}

TRetailInputQueue::TItem TRetailInputQueue::TakeNext()
{
    TItem item;
    if (m_queue.isEmpty())
        return item;
    // For "--<ab>--" the closing marker is found at 5, so mid(3, 2) gives "ab" and 8 characters
    // go. With no closing marker the "<" stays at the head and comes out next as key 60.
    if (m_queue.size() > 2 && m_queue.startsWith(QStringLiteral("--<"))) {
        item.IsCommand = true;
        const qsizetype end = m_queue.indexOf(QStringLiteral(">--"));
        if (end < 0) {
            // No closing marker: an empty command, and only the leading "--" goes.
            m_queue.remove(0, 2);
            return item;
        }
        item.Command = m_queue.mid(3, end - 3);
        m_queue.remove(0, end + 3);
        return item;
    }
    item.Key = m_queue.at(0).unicode();
    m_queue.remove(0, 1);
    return item;
}

TTonePlayer &RetailTonePlayer()
{
    static TTonePlayer player = [](int, int) { QApplication::beep(); };
    return player;
}

const QKeyEvent *WindowKeyEvent(QObject *watched, QEvent *event, const QWidget *window)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return nullptr;
    const auto *widget = qobject_cast<QWidget *>(watched);
    // A control inside another top-level window, such as a dialog, has a different window() and
    // keeps its keys.
    if (!widget || widget->window() != window || dynamic_cast<TRetailTypedKeyEvent *>(event))
        return nullptr;
    return static_cast<const QKeyEvent *>(event);
}

#pragma once

#include <QKeyEvent>
#include <QString>
#include <QStringList>

class QObject;

// Windows virtual-key codes are the key codes the POS key maps store (POSKEY,
// the station key map). Qt reports keys by its own numbers: these functions
// turn a Qt key press into the code of the Windows key in the same place and a
// code back into the Qt key that types it. The stored codes never change.

// The Qt key, modifiers and text that stand for a Windows code.
struct TQtKeyStroke
{
    // 0 when no Qt key stands for the code.
    int Key = 0;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    QString Text;
};

// The Windows code of a Qt key (keypad keys carry Qt::KeypadModifier); 0 when
// the key has none. Shifted symbols of the US layout and the Greek letters give
// the code of their key ("!" 49, "Σ" 83).
int WindowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
// The same for a key press; a TWindowsKeyEvent gives the code it carries.
int WindowsKeyCode(const QKeyEvent &event);
// The Qt key of a Windows code; Key 0 when none stands for it.
TQtKeyStroke QtKeyStroke(int windowsCode);

// The names of the key codes as the key-map lists show them: 256 lines
// "ddd=name", line k for code k ("109=(numeric pad) -", "013=Enter",
// "200=key (200)" for a code without a name).
QStringList WindowsKeyNameList();
// The name part of line code of that list; empty outside 0..255.
QString WindowsKeyName(int code);

// A key press that carries its Windows code: a key re-sent into the
// application (Resent) or a code a POS keyboard driver delivers, which may have
// no Qt key at all.
class TWindowsKeyEvent final : public QKeyEvent
{
public:
    TWindowsKeyEvent(QEvent::Type type, int windowsCode, bool resent);
    TWindowsKeyEvent *clone() const override { return new TWindowsKeyEvent(*this); }

    int WindowsCode() const { return m_code; }
    bool Resent() const { return m_resent; }

protected:
    TWindowsKeyEvent(const TWindowsKeyEvent &) = default;

private:
    int m_code;
    bool m_resent;
};

// Posts the press and release of a Windows key to target, marked as re-sent
// when resent is set (a driver's key is not).
void PostWindowsKey(QObject *target, int windowsCode, bool resent = true);

#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;
class QWidget;
class TDataControl;

// Which base's keyboard rules apply: the modal dialogs' or the MDI windows'.
enum class TKeyRules { Modal, Mdi };

// A window base as the key filter sees it: every key press meant for one of its
// controls reaches CMChildKey first and, unless that handled it, FormKeyDown.
class TKeyPreviewForm
{
public:
    virtual ~TKeyPreviewForm() = default;
    // True when the key was handled and the control must not see it.
    virtual bool CMChildKey(QKeyEvent *event, QWidget *focused) = 0;
    // True when the form used the key.
    virtual bool FormKeyDown(QKeyEvent *event) = 0;
};

// Installs, once, the application-wide filter that hands key presses to the
// window base of the focused control before the control sees them.
void InstallFormKeyFilter();

// The keyboard rules of the window bases (Enter/Tab exchange, look-up lists in
// grids, the keypad decimal key, Backspace on look-ups); true when handled.
bool HandleChildKey(TKeyRules rules, QKeyEvent *event, QWidget *focused);

// Posts a keystroke to target as if the user typed it, and sets KeyResent.
void ResendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const QString &text = QString());
// Sends a keystroke to target at once, ahead of the keys the user typed after the
// one it replaces, and sets KeyResent: the keyboard rules re-send this way, so
// that fast typing keeps its order.
void SendKeyNow(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                const QString &text = QString());

// The data-aware control of a focused widget: the widget itself or the nearest
// parent in the same window that is one (a grid's cell editor gives the grid).
TDataControl *FindDataControl(QWidget *focused, QWidget **controlWidget = nullptr);

// Moves the focus to the next control of the focused widget's window.
void FocusNextControl(QWidget *focused);

// The Escape rule of both bases: in a data-aware edit, memo or grid the focus
// moves to the next control and the result is true; otherwise false (the
// caller closes the window).
bool EscapeMovesFocus(QWidget *focused);

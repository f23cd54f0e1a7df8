#pragma once

#include <QColor>

// Program-wide switches of the window bases.

// Enter moves to the next field as Tab does (and Tab acts as Enter); "Settings" KeyboardMap.
extern bool KeyboardMap;
// The keypad's decimal key types a comma in float fields; "Settings" NumSeperator.
extern bool NumSeperator;
// A window base has re-sent a key; the re-sent keystroke passes once unchanged.
extern bool KeyResent;
// Touch-screen mode: double-clicking an edit opens the on-screen keyboard.
extern bool TouchMode;

// The header colour of data grids that keep the style's default.
inline const QColor GridFixedColor = QColor(0x00, 0x80, 0xC0);

// Dynamic property a form sets on an edit or grid to which it gives a click or
// double-click action of its own: the control gets the hand cursor and keeps
// its double-click in touch mode.
inline constexpr char ClickActionProperty[] = "clickAction";

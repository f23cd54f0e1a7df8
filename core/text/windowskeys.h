#pragma once

#include <Qt>

// The Windows key codes (virtual-key codes 1 to 255) that the POS settings
// store, and the Qt keys they stand for. Key maps, POS keys and macros keep
// the Windows codes; the program reads Qt key events.

// The Windows code of a Qt key press (keypad keys by the keypad modifier);
// 0 for a key without one.
int WindowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

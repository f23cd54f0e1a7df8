/*
 * Turns a Qt key into a Windows key code, by arithmetic for runs of neighbouring keys and by table
 * for the others. Keypad presses go through their own rules first and fall through to the general
 * ones when those have no match.
 */
#include "windowskeys.h"

namespace {

// The lookups stop at the first row whose Qt key matches, so a Qt key needs one row per table,
// while several may share a Windows code, as Key_Semicolon and Key_Colon share 186.
struct TKeyPair
{
    int Qt;
    int Windows;
};

// Keys whose code does not depend on the keypad.
constexpr TKeyPair MainKeys[] = {
    {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},           {Qt::Key_Backtab, 9},       {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},        {Qt::Key_Shift, 16},        {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},         {Qt::Key_Pause, 19},        {Qt::Key_CapsLock, 20},     {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},       {Qt::Key_PageDown, 34},     {Qt::Key_End, 35},
    {Qt::Key_Home, 36},        {Qt::Key_Left, 37},         {Qt::Key_Up, 38},           {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},        {Qt::Key_Print, 44},        {Qt::Key_Insert, 45},       {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},        {Qt::Key_Menu, 93},         {Qt::Key_NumLock, 144},     {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},  {Qt::Key_Colon, 186},       {Qt::Key_Equal, 187},       {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},      {Qt::Key_Less, 188},        {Qt::Key_Minus, 189},       {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},     {Qt::Key_Greater, 190},     {Qt::Key_Slash, 191},       {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},  {Qt::Key_AsciiTilde, 192},  {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},  {Qt::Key_Bar, 220},         {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222}};

// Keys of the numeric pad.
constexpr TKeyPair PadKeys[] = {{Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109},
                                {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
                                {Qt::Key_Enter, 13},     {Qt::Key_Return, 13}};

} // namespace

int WindowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // This must come before the general rules, because plus, minus, comma, period and slash stand
    // in both tables with different codes: Key_Plus is 107 on the pad and 187 elsewhere.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 96 + (qtKey - Qt::Key_0);
        for (const TKeyPair &pair : PadKeys) {
            if (pair.Qt == qtKey)
                return pair.Windows;
        }
    }
    // Reached by pad keys without a pad code too, so Key_Home gives 36 with or without the
    // modifier. Key_7 gives 55 here but 103 from the pad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 48 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 65 + (qtKey - Qt::Key_A);
    // Key_F1 gives 112 and Key_F24 gives 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    for (const TKeyPair &pair : MainKeys) {
        if (pair.Qt == qtKey)
            return pair.Windows;
    }
    return 0;
}

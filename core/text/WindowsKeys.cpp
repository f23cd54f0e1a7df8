/*
 * Translates between Qt keys and Windows key codes, using arithmetic for contiguous runs (digits,
 * letters, function keys) and constant pair tables for the rest. Both directions read the same
 * named, character and keypad tables; the Greek letters are read only from Qt key to code. The key
 * names come from a separate list inside WindowsKeyNameList. TWindowsKeyEvent fills its Qt half
 * from a code and keeps the code itself, which WindowsKeyCode reads back directly. PostWindowsKey
 * queues such events in pairs.
 */
#include "WindowsKeys.h"

#include <QCoreApplication>

#include <array>

namespace {

// One row of the tables below. Neither number may be 0, because the lookups return 0 for "not
// found".
struct TKeyPair
{
    int Qt;
    int Code;
};

// Keys whose code does not depend on the keypad modifier, the first of a code
// being the one its Qt key is typed with.
constexpr TKeyPair NamedKeys[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Select, 41},
    {Qt::Key_Execute, 43},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},
    {Qt::Key_Super_L, 91},
    {Qt::Key_Meta, 91},
    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},
    {Qt::Key_Sleep, 95},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Back, 166},
    {Qt::Key_Forward, 167},
    {Qt::Key_Refresh, 168},
    {Qt::Key_Stop, 169},
    {Qt::Key_Search, 170},
    {Qt::Key_Favorites, 171},
    {Qt::Key_HomePage, 172},
    {Qt::Key_VolumeMute, 173},
    {Qt::Key_VolumeDown, 174},
    {Qt::Key_VolumeUp, 175},
    {Qt::Key_MediaNext, 176},
    {Qt::Key_MediaPrevious, 177},
    {Qt::Key_MediaStop, 178},
    {Qt::Key_MediaTogglePlayPause, 179},
    {Qt::Key_MediaPlay, 179},
    {Qt::Key_LaunchMail, 180},
    {Qt::Key_LaunchMedia, 181},
    {Qt::Key_Launch0, 182},
    {Qt::Key_Launch1, 183},
};

// The keys of the main block whose Qt key is a character: the unshifted one
// first, then the shifted symbols of the US layout on the same key.
constexpr TKeyPair CharacterKeys[] = {
    {Qt::Key_Semicolon, 186},    {Qt::Key_Colon, 186},       {Qt::Key_Equal, 187},      {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},        {Qt::Key_Less, 188},        {Qt::Key_Minus, 189},      {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},       {Qt::Key_Greater, 190},     {Qt::Key_Slash, 191},      {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},    {Qt::Key_AsciiTilde, 192},  {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},    {Qt::Key_Bar, 220},         {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},   {Qt::Key_QuoteDbl, 222},    {Qt::Key_ParenRight, 48},  {Qt::Key_Exclam, 49},
    {Qt::Key_At, 50},            {Qt::Key_NumberSign, 51},   {Qt::Key_Dollar, 52},      {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54},   {Qt::Key_Ampersand, 55},    {Qt::Key_Asterisk, 56},    {Qt::Key_ParenLeft, 57},
};

// The keypad's operator keys.
constexpr TKeyPair KeypadKeys[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};

// The Greek letters on the keys of the Latin ones (the Greek layout), as Qt
// reports them: the capital letter.
constexpr TKeyPair GreekLetterKeys[] = {
    {0x391, 'A'}, {0x392, 'B'}, {0x3A8, 'C'}, {0x394, 'D'}, {0x395, 'E'}, {0x3A6, 'F'}, {0x393, 'G'},
    {0x397, 'H'}, {0x399, 'I'}, {0x39E, 'J'}, {0x39A, 'K'}, {0x39B, 'L'}, {0x39C, 'M'}, {0x39D, 'N'},
    {0x39F, 'O'}, {0x3A0, 'P'}, {0x3A1, 'R'}, {0x3A3, 'S'}, {0x3A4, 'T'}, {0x398, 'U'}, {0x3A9, 'V'},
    {0x3A7, 'X'}, {0x3A5, 'Y'}, {0x396, 'Z'},
};

// Looks a Qt key up from the top of a table and returns the code of the first match, or 0.
template<std::size_t N>
int Find(const TKeyPair (&table)[N], int qtKey)
{
    for (const TKeyPair &pair : table) {
        if (pair.Qt == qtKey)
            return pair.Code;
    }
    return 0;
}

// The reverse lookup. Several Qt keys may share a code and the first row wins, so the row order
// matters: 13 gives Key_Return rather than Key_Enter, and 110 gives Key_Period rather than
// Key_Comma.
template<std::size_t N>
int FindQt(const TKeyPair (&table)[N], int code)
{
    for (const TKeyPair &pair : table) {
        if (pair.Code == code)
            return pair.Qt;
    }
    return 0;
}

// Qt numbers its ASCII keys by their character, so Key_Minus (0x2D) gives "-". Keys from 0x7F up
// give an empty string.
QString CharacterText(int qtKey)
{
    return qtKey > 0 && qtKey < 0x7F ? QString(QChar(qtKey)) : QString();
}

} // namespace

int WindowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad has to be tried first, since its digits and operators use the same Qt keys as the
    // main block: Key_5 is 96 + 5 = 101 here and 48 + 5 = 53 below. A keypad key without a match,
    // such as Enter, goes on to the common tables.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 96 + (qtKey - Qt::Key_0);
        if (const int code = Find(KeypadKeys, qtKey))
            return code;
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 48 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 65 + (qtKey - Qt::Key_A);
    // F1 to F24 take 112 to 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    if (const int code = Find(NamedKeys, qtKey))
        return code;
    // Shift isn't looked at: Key_Exclam is a Qt key of its own and leads to 49, the code of the 1
    // key.
    if (const int code = Find(CharacterKeys, qtKey))
        return code;
    // Last table, so its 0 is also the answer for a key that has no code.
    return Find(GreekLetterKeys, qtKey);
}

int WindowsKeyCode(const QKeyEvent &event)
{
    // The carried code comes first because the Qt key may be 0: an event built from 230 has no Qt
    // key, and translating that key would lose the code.
    if (const auto *own = dynamic_cast<const TWindowsKeyEvent *>(&event))
        return own->WindowsCode();
    return WindowsKeyCode(event.key(), event.modifiers());
}

// Tries the ranges first, then the keypad, named and character tables. The digit range must come
// before the character table, where 48 is listed for ")" and would otherwise give Key_ParenRight.
// A code found nowhere returns the default stroke, with Key 0 and no text.
TQtKeyStroke QtKeyStroke(int code)
{
    TQtKeyStroke stroke;
    if (code >= 96 && code <= 105) {
        stroke.Key = Qt::Key_0 + (code - 96);
        stroke.Modifiers = Qt::KeypadModifier;
        stroke.Text = QString(QChar(u'0' + (code - 96)));
    } else if (code >= 48 && code <= 57) {
        stroke.Key = Qt::Key_0 + (code - 48);
        stroke.Text = QString(QChar(u'0' + (code - 48)));
    } else if (code >= 65 && code <= 90) {
        stroke.Key = Qt::Key_A + (code - 65);
        // The text is the small letter, as typed without Shift, although Qt names the key by its
        // capital: 65 gives Key_A and "a".
        stroke.Text = QString(QChar(u'a' + (code - 65)));
    } else if (code >= 112 && code <= 135) {
        stroke.Key = Qt::Key_F1 + (code - 112);
    } else if (const int keypad = FindQt(KeypadKeys, code)) {
        stroke.Key = keypad;
        stroke.Modifiers = Qt::KeypadModifier;
        stroke.Text = CharacterText(keypad);
    } else if (const int named = FindQt(NamedKeys, code)) {
        stroke.Key = named;
        // Only these named keys type something; the others, such as the arrows, keep an empty
        // text.
        switch (code) {
        case 8:
            stroke.Text = QStringLiteral("\b");
            break;
        case 9:
            stroke.Text = QStringLiteral("\t");
            break;
        case 13:
            stroke.Text = QStringLiteral("\r");
            break;
        case 27:
            stroke.Text = QString(QChar(27));
            break;
        case 32:
            stroke.Text = QStringLiteral(" ");
            break;
        default:
            break;
        }
    } else if (const int character = FindQt(CharacterKeys, code)) {
        stroke.Key = character;
        stroke.Text = CharacterText(character);
    }
    return stroke;
}

// Fills all 256 places with a fallback name first, then overwrites those that have a better one,
// so no line is left without a name.
QStringList WindowsKeyNameList()
{
    std::array<QString, 256> names;
    for (int k = 0; k < 256; ++k)
        names[k] = QStringLiteral("key (%1)").arg(k, 3, 10, QLatin1Char('0'));
    const std::pair<int, const char *> named[] = {
        {8, "Backspace"}, {9, "Tab"},     {13, "Enter"},  {17, "Ctrl"},   {18, "Alt"},     {19, "Pause"},
        {20, "CapsLock"}, {27, "Escape"}, {32, "Spacebar"}, {33, "PgUp"}, {34, "PgDn"},    {35, "End"},
        {36, "Home"},     {37, "Cursor Left"}, {38, "Cursor Up"}, {39, "Cursor Right"}, {40, "Cursor Down"},
        {45, "Insert"},   {46, "Delete"}, {106, "(numeric pad) *"}, {107, "(numeric pad) +"},
        {109, "(numeric pad) -"}, {110, "(numeric pad) ."}, {111, "(numeric pad) /"}, {144, "NumLock"},
        {145, "ScrollLock"}, {186, ";"}, {187, "="}, {188, ","}, {189, "-"}, {190, "."}, {191, "/"}, {192, "`"},
        {219, "["}, {220, "\\"}, {221, "]"}, {222, "'"},
    };
    for (const auto &[code, name] : named)
        names[code] = QString::fromLatin1(name);
    for (int k = 48; k <= 57; ++k)
        names[k] = QString(QChar(k));
    for (int k = 65; k <= 90; ++k)
        names[k] = QString(QChar(k));
    // The blank after the digit is part of the name, as in "(numeric pad) 0 ".
    for (int k = 96; k <= 105; ++k)
        names[k] = QStringLiteral("(numeric pad) %1 ").arg(k - 96);
    // Names stop at F12 (123); 124 to 135 keep the fallback, such as "key (124)", though
    // QtKeyStroke gives them a Qt key.
    for (int k = 112; k <= 123; ++k)
        names[k] = QStringLiteral("F%1").arg(k - 111);
    QStringList lines;
    lines.reserve(256);
    // The code is padded to three digits so that each name starts at position 4, which
    // WindowsKeyName relies on.
    for (int k = 0; k < 256; ++k)
        lines << QStringLiteral("%1=%2").arg(k, 3, 10, QLatin1Char('0')).arg(names[k]);
    return lines;
}

QString WindowsKeyName(int code)
{
    // Built on the first call and kept for later ones.
    static const QStringList lines = WindowsKeyNameList();
    if (code < 0 || code > 255)
        return QString();
    // Drops the three digits and the equals sign: "065=A" becomes "A". The range check above must
    // come first, because at() requires a valid index.
    return lines.at(code).mid(4);
}

// The base class needs key, modifiers and text before the members exist, so each is taken from its
// own QtKeyStroke call. A code without a Qt key gives an event with key 0 that still holds its
// code.
TWindowsKeyEvent::TWindowsKeyEvent(QEvent::Type type, int windowsCode, bool resent)
    : QKeyEvent(type, QtKeyStroke(windowsCode).Key, QtKeyStroke(windowsCode).Modifiers, QtKeyStroke(windowsCode).Text)
    , m_code(windowsCode)
    , m_resent(resent)
{
}

// Returns before the events are delivered. A null target is ignored.
void PostWindowsKey(QObject *target, int windowsCode, bool resent)
{
    if (!target)
        return;
    // The event queue takes ownership and deletes the events, so they must be created with new.
    // They have equal priority, so the press arrives before the release.
    QCoreApplication::postEvent(target, new TWindowsKeyEvent(QEvent::KeyPress, windowsCode, resent));
    QCoreApplication::postEvent(target, new TWindowsKeyEvent(QEvent::KeyRelease, windowsCode, resent));
}

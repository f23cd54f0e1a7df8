#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The widget-free rules of the POS keys: the keyboard types with the key codes
// of their pictures and default maps, the special functions' built-in
// commands, the macro check and the bank-card masks.
namespace PosKeyRules {

// One keyboard type of PS_KEYBOARD.
struct TKeyboardType
{
    int Value;
    // The text of the type list; empty for a type the list does not offer.
    QString ListText;
    QString PageCaption;
    // The class of its driver (subsystem 13); empty when it needs none.
    QString DriverClass;
    // The key codes of its picture, in drawing order; empty for the grid page.
    QList<int> Keys;
    // A note under the picture.
    QString Note;
    // Keys per row of the picture.
    int Columns;
};

// The types 0 to 10 (7 the list skips: 8 is the grid page and not offered).
const QList<TKeyboardType> &KeyboardTypes();
// The type of a value; nullptr when there is none.
const TKeyboardType *KeyboardType(int value);
// The default map of a type: (key code, VK_ID) in insertion order; empty for
// the types that only empty the map.
QList<QPair<int, int>> DefaultKeyMap(int keyboardType);
// The keys that really run each virtual key: from the groups' map rows (key
// code, VK_ID), per VK_ID the names of its keys by code ("F1, Enter"), each
// name once; a code without a key name is shown as its number.
QHash<int, QString> MappedKeyNames(const QList<QPair<int, int>> &codeToVirtual);
// Codes above this one survive "Καθαρισμός" of the keyboard page.
inline constexpr int KeptKeyCodeAbove = 200;

// The built-in command of a special function, empty when its id has none.
QString BuiltInFunctionCommand(int functionId);

// When a special function is offered by the list, as the digits of its status
// (FN_STATUS): 0 free till, 1 receipt open on the device, 2 till locked, 3
// nobody logged in. A status of other characters or a digit twice is not one.
bool IsFunctionStatus(const QString &status);

// The outcome of the macro check: ok, or the evaluator's message with the
// place it points at.
struct TMacroCheck
{
    bool Ok = true;
    QString ErrorText;
    int ErrorPosition = 0;
};
// Tests a key macro with the evaluator, "%STATUS" and "%DATA" in any letter
// case standing for the engine's state and data (read as 1 and as the empty
// text). The macro itself is not changed.
TMacroCheck CheckMacroText(const QString &macro);

// The bank card whose mask fits a card number: among the masks that match
// (each character '*' or equal to the number's at that place, the number at
// least as long), the one longest without its trailing '*'; -1 when none fits.
int BestCardMask(const QString &number, const QStringList &masks);

} // namespace PosKeyRules

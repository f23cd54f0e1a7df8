/*
 * Checks the key translation in both directions, the list of key names and the events that carry a
 * code. A table of single cases pins chosen Qt keys to their codes, then a loop sends the codes 1
 * to 255 to a Qt key and back. The last test posts events to a receiver and compares what arrived.
 */
#include <core/text/WindowsKeys.h>

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

namespace {

struct KeyCase
{
    int QtKey;
    Qt::KeyboardModifiers Modifiers;
    int Code;
};

class WindowsKeyCodes : public ::testing::TestWithParam<KeyCase>
{
};

// Runs once for each KeyCase listed below; a new case needs only another entry there.
TEST_P(WindowsKeyCodes, QtKeyGivesTheCodeOfItsPlace)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(WindowsKeyCode(c.QtKey, c.Modifiers), c.Code);
}

// Pairs such as Key_5 with and without the keypad modifier (101 and 53) show that the modifier
// picks the code. Key_Enter has no keypad entry of its own, so it also proves the fall-through
// from the keypad table to the named keys. 0x3A3 is the capital sigma, which shares the key of S,
// 83.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowsKeyCodes,
    ::testing::Values(KeyCase{Qt::Key_Return, Qt::NoModifier, 13}, KeyCase{Qt::Key_Enter, Qt::KeypadModifier, 13},
                      KeyCase{Qt::Key_5, Qt::NoModifier, 53}, KeyCase{Qt::Key_5, Qt::KeypadModifier, 101},
                      KeyCase{Qt::Key_Minus, Qt::KeypadModifier, 109}, KeyCase{Qt::Key_Minus, Qt::NoModifier, 189},
                      KeyCase{Qt::Key_Slash, Qt::KeypadModifier, 111}, KeyCase{Qt::Key_Comma, Qt::KeypadModifier, 110},
                      KeyCase{Qt::Key_Exclam, Qt::ShiftModifier, 49}, KeyCase{Qt::Key_F12, Qt::NoModifier, 123},
                      KeyCase{Qt::Key_A, Qt::NoModifier, 65}, KeyCase{0x3A3, Qt::NoModifier, 83},
                      KeyCase{Qt::Key_Left, Qt::NoModifier, 37}, KeyCase{Qt::Key_Backslash, Qt::NoModifier, 220},
                      KeyCase{Qt::Key_unknown, Qt::NoModifier, 0}));

TEST(WindowsKeys, EveryCodeWithAQtKeyComesBackToItself)
{
    // Starts at 1 because 0 means "no code".
    for (int code = 1; code < 256; ++code) {
        const TQtKeyStroke stroke = QtKeyStroke(code);
        // 108 is left out of the keypad range because no table pairs it with a Qt key.
        const bool expected = (code >= 48 && code <= 57) || (code >= 65 && code <= 90)
                              || (code >= 96 && code <= 111 && code != 108) || (code >= 112 && code <= 135)
                              || (code >= 186 && code <= 192) || (code >= 219 && code <= 222);
        if (expected) {
            EXPECT_NE(stroke.Key, 0) << code;
        }
        // Codes outside the expected ranges, such as 13 or 37, are held to the round trip too
        // whenever they have a Qt key.
        if (stroke.Key) {
            EXPECT_EQ(WindowsKeyCode(stroke.Key, stroke.Modifiers), code) << code;
        }
    }
    EXPECT_EQ(QtKeyStroke(200).Key, 0);
    EXPECT_EQ(QtKeyStroke(65).Text, QStringLiteral("a"));
}

TEST(WindowsKeys, NameListFollowsTheKeyMapLists)
{
    const QStringList names = WindowsKeyNameList();
    ASSERT_EQ(names.size(), 256);
    EXPECT_EQ(names.at(109), QStringLiteral("109=(numeric pad) -"));
    EXPECT_EQ(names.at(111), QStringLiteral("111=(numeric pad) /"));
    EXPECT_EQ(names.at(108), QStringLiteral("108=key (108)"));
    // The blank after the digit belongs to the expected name.
    EXPECT_EQ(names.at(96), QStringLiteral("096=(numeric pad) 0 "));
    EXPECT_EQ(names.at(38), QStringLiteral("038=Cursor Up"));
    EXPECT_EQ(names.at(112), QStringLiteral("112=F1"));
    EXPECT_EQ(names.at(220), QStringLiteral("220=\\"));
    EXPECT_EQ(WindowsKeyName(65), QStringLiteral("A"));
    EXPECT_EQ(WindowsKeyName(256), QString());
}

class KeyCatcher : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            // Only presses are recorded, so the release that PostWindowsKey also sends adds no
            // entry.
            const auto &key = static_cast<QKeyEvent &>(*event);
            codes.append(WindowsKeyCode(key));
            resent.append(dynamic_cast<TWindowsKeyEvent *>(event) && static_cast<TWindowsKeyEvent *>(event)->Resent());
        }
        return QObject::event(event);
    }
    QList<int> codes;
    QList<bool> resent;
};

TEST(WindowsKeys, PostedKeyCarriesItsCodeEvenWithoutAQtKey)
{
    KeyCatcher catcher;
    PostWindowsKey(&catcher, 230);
    PostWindowsKey(&catcher, 13, false);
    // Posted events wait in the queue until this call delivers them; the lists would still be
    // empty without it.
    QCoreApplication::sendPostedEvents(&catcher);
    EXPECT_EQ(catcher.codes, (QList<int>{230, 13}));
    EXPECT_EQ(catcher.resent, (QList<bool>{true, false}));
}

} // namespace

/*
 * Drives the on-screen keyboard by clicking its buttons and comparing the text it builds. The
 * first tests use a keyboard form directly: the character table, accents, editing keys, password
 * display and locks. The later ones open it from an edit through a double click or
 * ShowTouchKeyboard, which returns only after the keyboard closes, so their key presses are queued
 * beforehand. The lock state and TouchMode are shared by the whole process and are reset around
 * each test.
 */
#include <core/forms/FormControls.h>
#include <core/forms/FormOptions.h>
#include <core/forms/ModlFrm.h>
#include <core/ModalResult.h>
#include <core/widgets/Keybrd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

#include "fakedatacontrols.h"

namespace {

// Keys by their place on the keyboard.
constexpr int KeyE = 15;
// Tags count from 1, so tag 26 is CharacterKeys.at(25). On the digit keys used here the tag equals
// the digit.
constexpr int KeyA = 26;
constexpr int KeyB = 41;
constexpr int KeyI = 20;
constexpr int KeyW = 14;
constexpr int KeySemicolon = 35;
constexpr int Key7 = 7;

// KeyboardLocks() outlives the forms, so a test that changed it would affect the next one. A fresh
// TKeyboardLocks has Caps on and Language 0, which is Greek; tests that need anything else set it
// themselves.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override { KeyboardLocks() = TKeyboardLocks(); }
    void TearDown() override
    {
        KeyboardLocks() = TKeyboardLocks();
        TouchMode = false;
    }

    static QPushButton *key(TKeyboardForm &keyboard, int tag) { return keyboard.CharacterKeys.at(tag - 1); }

    static void type(TKeyboardForm &keyboard, std::initializer_list<int> tags)
    {
        for (const int tag : tags)
            key(keyboard, tag)->click();
    }
};

TEST_F(KeyboardTest, KeysGiveTheCharacterOfTheLockState)
{
    struct Case
    {
        int tag;
        bool shift;
        bool caps;
        int language;
        char16_t expected;
    };
    // For letters Shift and Caps cancel each other, so KeyE with both gives a small ε. Digits and
    // marks ignore Caps: key 1 gives 1 with Caps alone and ! with Shift. KeyW in Greek stays ς
    // under Caps and becomes an accent mark under Shift.
    const Case cases[] = {
        {KeyE, false, false, 0, u'ε'}, {KeyE, false, true, 0, u'Ε'}, {KeyE, true, false, 0, u'Ε'},
        {KeyE, true, true, 0, u'ε'},   {KeyE, true, true, 1, u'e'},  {KeyE, false, true, 1, u'E'},
        {KeyW, false, true, 0, u'ς'},  {KeyW, true, false, 0, u'΅'}, {1, true, true, 0, u'!'},
        {1, false, true, 1, u'1'},     {KeySemicolon, false, true, 0, u'΄'}, {KeySemicolon, true, false, 0, u'¨'},
        {KeySemicolon, true, true, 1, u':'}, {13, false, false, 0, u';'}, {13, true, false, 0, u':'},
        {47, true, false, 1, u'~'},    {Key7, true, false, 1, u'&'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TKeyboardForm::KeyCharacter(c.tag, c.shift, c.caps, c.language), QChar(c.expected))
            << c.tag << " shift " << c.shift << " caps " << c.caps << " language " << c.language;
    // A tag without a character yields a null QChar rather than an error.
    EXPECT_TRUE(TKeyboardForm::KeyCharacter(48, false, false, 0).isNull());
}

TEST_F(KeyboardTest, AccentMarksCombineWithTheLetterTyped)
{
    KeyboardLocks().Caps = false;
    TKeyboardForm keyboard;
    // The accent is typed first and merges with the next letter if an accented form exists. There
    // is none for β, so there both characters stay.
    type(keyboard, {KeySemicolon, KeyA});
    EXPECT_EQ(keyboard.EditText(), u"ά");
    type(keyboard, {KeySemicolon, KeyB});
    EXPECT_EQ(keyboard.EditText(), u"ά΄β");

    keyboard.SetEditText(QString());
    // Shift stays on until it is clicked again. It is on for the mark and off for the letter:
    // Shift with KeySemicolon gives ¨, then a plain KeyI turns it into ϊ. KeyW with Shift gives
    // the combined mark for ΐ.
    keyboard.BtnShiftLock->click();
    type(keyboard, {KeySemicolon});
    keyboard.BtnShiftLock->click();
    type(keyboard, {KeyI});
    keyboard.BtnShiftLock->click();
    type(keyboard, {KeyW});
    keyboard.BtnShiftLock->click();
    type(keyboard, {KeyI});
    EXPECT_EQ(keyboard.EditText(), u"ϊΐ");

    keyboard.BtnCapsLock->click();
    type(keyboard, {KeySemicolon, KeyE});
    EXPECT_EQ(keyboard.EditText(), u"ϊΐΈ");
    EXPECT_EQ(keyboard.PanelDisplay->text(), u"ϊΐΈ");
}

TEST_F(KeyboardTest, FunctionKeysEditAndEndTheText)
{
    TKeyboardForm keyboard;
    EXPECT_TRUE(keyboard.EditText().isEmpty());
    keyboard.BtnBkSp->click();
    EXPECT_TRUE(keyboard.EditText().isEmpty());
    keyboard.SetEditText(QStringLiteral("ΑΒ"));
    keyboard.BtnSpace->click();
    type(keyboard, {Key7});
    EXPECT_EQ(keyboard.EditText(), u"ΑΒ 7");
    // The two presses remove the 7 and then the space.
    keyboard.BtnBkSp->click();
    keyboard.BtnBkSp->click();
    EXPECT_EQ(keyboard.EditText(), u"ΑΒ");

    KeyboardLocks().Language = 1;
    TKeyboardForm latin;
    latin.BtnShiftLock->click();
    // A single & in a button's text would mark a shortcut letter, so the caption doubles it while
    // the key still types one.
    EXPECT_EQ(key(latin, Key7)->text(), u"&&");
    type(latin, {Key7});
    EXPECT_EQ(latin.EditText(), u"&");

    keyboard.show();
    keyboard.BtnEnter->click();
    EXPECT_EQ(keyboard.result(), mrOk);
    keyboard.show();
    keyboard.BtnEsc->click();
    EXPECT_EQ(keyboard.result(), mrCancel);
}

TEST_F(KeyboardTest, APasswordShowsOnlyItsCharacter)
{
    TKeyboardForm keyboard;
    // Only the display is masked; EditText keeps the real characters. A space as the password
    // character turns masking off again.
    keyboard.SetPasswordChar(QChar(u'*'));
    keyboard.SetEditText(QStringLiteral("1234"));
    type(keyboard, {1});
    EXPECT_EQ(keyboard.PanelDisplay->text(), u"*****");
    EXPECT_EQ(keyboard.EditText(), u"12341");
    keyboard.SetPasswordChar(QChar(u' '));
    EXPECT_EQ(keyboard.PanelDisplay->text(), u"12341");
}

TEST_F(KeyboardTest, LocksOutliveTheWindow)
{
    {
        TKeyboardForm keyboard;
        EXPECT_EQ(key(keyboard, KeyA)->text(), u"Α");
        keyboard.BtnLanguage->click();
        EXPECT_EQ(key(keyboard, KeyA)->text(), u"A");
        keyboard.BtnCapsLock->click();
        EXPECT_EQ(key(keyboard, KeyA)->text(), u"a");
    }
    // The first form is already destroyed, so Latin and small letters can only come from the
    // shared locks. Caps began on, which is why one click turned it off.
    TKeyboardForm reopened;
    EXPECT_EQ(KeyboardLocks().Language, 1);
    EXPECT_FALSE(KeyboardLocks().Caps);
    EXPECT_EQ(key(reopened, KeyA)->text(), u"a");
    EXPECT_EQ(key(reopened, KeySemicolon)->text(), u";");
}

// Runs act on the keyboard once it is on screen, while the caller waits for it.
void onKeyboard(const std::function<void(TKeyboardForm &)> &act, bool &acted)
{
    // Opening the keyboard blocks the caller, so the action has to be queued first; the zero timer
    // then fires from the keyboard's own event loop. If no keyboard is the active modal widget,
    // the test fails and acted stays false.
    QTimer::singleShot(0, [&act, &acted] {
        auto *keyboard = qobject_cast<TKeyboardForm *>(QApplication::activeModalWidget());
        if (!keyboard) {
            ADD_FAILURE() << "no keyboard on screen";
            return;
        }
        acted = true;
        act(*keyboard);
    });
}

TEST_F(KeyboardTest, DoubleClickInTouchModeTypesIntoTheEdit)
{
    TouchMode = true;
    T_ModalForm dialog;
    auto *edit = new QLineEdit(QStringLiteral("Κ"), dialog.PanClient);
    auto *password = new QLineEdit(QStringLiteral("12"), dialog.PanClient);
    password->setEchoMode(QLineEdit::Password);
    auto *layout = new QVBoxLayout(dialog.PanClient);
    layout->addWidget(edit);
    layout->addWidget(password);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(edit->cursor().shape(), Qt::PointingHandCursor);

    bool acted = false;
    onKeyboard(
        [](TKeyboardForm &keyboard) {
            EXPECT_EQ(keyboard.EditText(), u"Κ");
            keyboard.CharacterKeys.at(KeyA - 1)->click();
            keyboard.BtnEnter->click();
        },
        acted);
    // Returns after Enter has closed the keyboard, so the result can be checked at once. Caps is
    // on by default, so KeyA adds a capital Α to the Κ.
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_TRUE(acted);
    EXPECT_EQ(edit->text(), u"ΚΑ");

    acted = false;
    onKeyboard(
        [](TKeyboardForm &keyboard) {
            // The edit's password echo mode carries over to the keyboard, which masks the two
            // characters it starts with.
            EXPECT_EQ(keyboard.PanelDisplay->text(), u"**");
            keyboard.CharacterKeys.at(3 - 1)->click();
            keyboard.BtnEnter->click();
        },
        acted);
    ShowTouchKeyboard(password);
    EXPECT_TRUE(acted);
    EXPECT_EQ(password->text(), u"123");

    acted = false;
    onKeyboard(
        [](TKeyboardForm &keyboard) {
            // Esc drops the typed Β, so the edit keeps ΚΑ.
            keyboard.CharacterKeys.at(KeyB - 1)->click();
            keyboard.BtnEsc->click();
        },
        acted);
    ShowTouchKeyboard(edit);
    EXPECT_TRUE(acted);
    EXPECT_EQ(edit->text(), u"ΚΑ");

    // A read-only edit gets no keyboard.
    edit->setReadOnly(true);
    bool opened = false;
    // onKeyboard would report a missing keyboard as a failure, but here none is expected. If one
    // did open, Esc closes it so that the test cannot hang.
    QTimer::singleShot(0, [&opened] {
        if (auto *keyboard = qobject_cast<TKeyboardForm *>(QApplication::activeModalWidget())) {
            opened = true;
            keyboard->BtnEsc->click();
        }
    });
    ShowTouchKeyboard(edit);
    // With no keyboard there was no event loop to run the timer, so it gets its turn here, before
    // opened is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
}

TEST_F(KeyboardTest, ADataAwareEditPutsItsRecordIntoEdit)
{
    KeyboardLocks().Language = 1;
    Records records;
    records.items.First();
    T_ModalForm dialog;
    auto *edit = new FakeDbEdit(dialog.PanClient, records.field("QUANT"));
    bool acted = false;
    onKeyboard(
        [](TKeyboardForm &keyboard) {
            EXPECT_EQ(keyboard.EditText(), u"2");
            // The key is added to the present value: 2 followed by 5 makes 25. Accepting it must
            // also switch the dataset to dsEdit.
            keyboard.CharacterKeys.at(5 - 1)->click();
            keyboard.BtnEnter->click();
        },
        acted);
    ShowTouchKeyboard(edit);
    EXPECT_TRUE(acted);
    EXPECT_EQ(records.items.State(), dsEdit);
    EXPECT_EQ(records.field("QUANT")->AsInteger(), 25);

    // A text that the field refuses leaves the value as it was.
    onKeyboard(
        [](TKeyboardForm &keyboard) {
            // Adds the letter A to 25, which is no integer.
            keyboard.CharacterKeys.at(KeyA - 1)->click();
            keyboard.BtnEnter->click();
        },
        acted);
    ShowTouchKeyboard(edit);
    EXPECT_EQ(records.field("QUANT")->AsInteger(), 25);
}

} // namespace

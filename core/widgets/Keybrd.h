#pragma once

#include <core/forms/ModlFrm.h>

#include <QList>

class QLabel;
class QPushButton;

// The lock states of the on-screen keyboard; they outlive its windows during the run.
struct TKeyboardLocks
{
    bool Caps = true;
    bool Shift = false;
    // 0 Greek, 1 Latin.
    int Language = 0;
};

TKeyboardLocks &KeyboardLocks();

// The on-screen keyboard of touch-screen stations: Greek and Latin layers, caps
// and shift locks, the Greek accent keys. The caller sets the text and the
// password character, shows it modally and reads EditText when it ends with
// Enter (modal result 1; Esc gives 2). Character keys carry their number 1 to
// 47 in the property "Tag".
class TKeyboardForm final : public T_ModalForm
{
    Q_OBJECT
public:
    static constexpr int CharacterKeyCount = 47;

    explicit TKeyboardForm(QWidget *parent = nullptr);
    ~TKeyboardForm() override;

    // Shows the text, every character as the password character when one is set.
    void SetEditText(const QString &text);
    QString EditText() const { return m_editText; }
    // A blank or zero character means none.
    void SetPasswordChar(QChar passwordChar);
    QChar PasswordChar() const { return m_passwordChar; }

    // The character a key gives in a lock state; tag 1 to 47.
    static QChar KeyCharacter(int tag, bool shift, bool caps, int language);

    QLabel *PanelDisplay;
    QList<QPushButton *> CharacterKeys;
    QPushButton *BtnBkSp;
    QPushButton *BtnEsc;
    QPushButton *BtnEnter;
    QPushButton *BtnCapsLock;
    QPushButton *BtnShiftLock;
    QPushButton *BtnLanguage;
    QPushButton *BtnSpace;

private:
    QPushButton *makeKey(const QString &caption, bool characterKey);
    void characterKeyClicked(const QPushButton *key);
    void addText(const QString &text);
    void updateCaptions();
    void showText();

    QString m_editText;
    QChar m_passwordChar;
};

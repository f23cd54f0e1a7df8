#pragma once

#include "GUserFrm.h"
#include "RetailKeyHooks.h"

// "Έγκριση": the log-in dialog as an approval request inside the sales window,
// driven by the sales keyboard. While it exists it is the sales engine's front
// window, types through TypeKeys and takes the keyboard events first; the
// engine's own ones come back when it is destroyed.
class TGetAuthForm final : public TSelectUserForm
{
    Q_OBJECT
public:
    explicit TGetAuthForm(QWidget *parent = nullptr);
    ~TGetAuthForm() override;

    // Shows the dialog without modality and processes events until it has a
    // result; the result is OK only for an accepted operator.
    int ShowAndWait();
    // One event of the sales keyboard: 0 and 1 Enter, 2 and 26 Cancel, 4
    // backspace; any other kind goes on to the engine's handler (a password
    // masked by "*" for kind 21). Reports 0.
    int HandleRetailKey(const QString &text, int kind);
    // Types the text into the focused control of the dialog.
    bool TypeKeys(const QString &text);
    // Runs the sales-keyboard macro of a key typed into the dialog.
    void ForwardKey(int key);

    // The keyboard's keys: text and editing keys into the focused field, Enter
    // from the code to the password and from the password to OK (the approval),
    // Escape cancels; any other key goes to the sales engine's macros.

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;

protected:
    // Opens with empty fields and the code's field focused.
    void FormShow() override;

private:
    TRetailKeyHooks m_saved;
    bool m_forwarding = false;
};

#pragma once

#include <framework/login/GUserFrm.h>

#include <memory>

class T_Retail;
struct TRetailRequestLine;
enum class RetailRequest : quint8;

// The operator log-in of the grid sales window: the log-in dialog driven by the
// sales keyboard. While it lives it takes the engine's requests and typed keys
// (the requests it does not handle go on to the sales window); every key typed
// in it runs through the engine's key table, which types the input back into
// the focused edit, except the characters of the password, which the password
// edit takes as typed and the engine reads from it. The engine checks the code and
// the password; its request StatePopped (the log-in done) closes the dialog with OK.
class TRetailUserForm1 final : public TSelectUserForm
{
    Q_OBJECT
public:
    TRetailUserForm1(T_Retail *engine, QWidget *parent);
    ~TRetailUserForm1() override;

    // Shows the dialog without modality and processes events until it has a result.
    int ShowAndWait();
    // The engine's request while the dialog lives; always 0. The requests the
    // dialog has no case for go on to the sales window with their sale line.
    qint32 HandleRequest(const QString &text, RetailRequest code, const TRetailRequestLine *line = nullptr);
    // The engine's typed keys into the focused edit.
    bool SendKeys(const QString &text);
    // The user edit in input mode 10, the password edit in input mode 11.
    void FocusInput();
    // The engine's key table run on a key typed in the dialog (Tab as Enter).
    void ProcessKey(int windowsCode);

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;

    // The sales window's log-in request: the dialog over the typed user code,
    // focused by the engine's input mode; 1 when it closed with OK, else -1.
    static qint32 Ask(T_Retail *engine, QWidget *parent, const QString &userCode);

    // The user edit (EditCode of the log-in dialog) and the user-name picker.
    QLineEdit *EditUser() const { return EditCode; }
    QComboBox *CompoUserName() const { return ComboName; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UserChosen();
    void AskPassword();
    void OkClicked();
    void RestoreEngine();

    // Stands in front of the engine's host while the dialog lives.
    class EngineOverlay;
    // What the dialog does not handle goes on to the host below its overlay.
    qint32 PassOn(const QString &text, RetailRequest code, const TRetailRequestLine *line);

    T_Retail *m_engine;
    std::unique_ptr<EngineOverlay> m_overlay;
    bool m_saved = false;
    bool m_shown = false;
    bool m_insideKey = false;
    bool m_shiftPressed = false;
};

#pragma once

#include <devices/station/Cash2Form.h>

#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QUrl;
class QWidget;
class TTerminalKeyboard;

// [8] IBM 4694: byte 0 the terminal number, the device report and the
// terminal's own keyboard routed to the key grid while the dialog is shown.
class TIBMPos4694 : public T_Cash2Form
{
    Q_OBJECT
public:
    explicit TIBMPos4694(QWidget *parent = nullptr);
    ~TIBMPos4694() override;
    void LoadParams() override;
    bool StoreParams(bool store) override;
    // The keyboard's default key map into the key grid.
    virtual void DefKeyBtnClick();

    QSpinBox *TerminalSpin;
    QWidget *TabInfo;
    QPlainTextEdit *InfoMemo;
    QPushButton *DefKeyBtn;

protected:
    void FormShow() override;
    void hideEvent(QHideEvent *event) override;

private:
    void restoreKeyboard();
    TTerminalKeyboard *m_routed = nullptr;
    std::function<void(int)> m_driverKey;
    std::function<void(const QString &)> m_driverInput;
};

// [9] IBM 4610: the 4694 with byte 1 emphasized print and an identity key map.
class TIBMPos4610 final : public TIBMPos4694
{
    Q_OBJECT
public:
    explicit TIBMPos4610(QWidget *parent = nullptr);
    void LoadParams() override;
    bool StoreParams(bool store) override;
    void DefKeyBtnClick() override;

    QCheckBox *ChkBoxEmphasized;
};

// The OPOS settings file of the CTR400 (an INI file): the setting
// "Ctr400OposIni", a relative path counting from the program folder.
QString Ctr400OposIniFile();

// [12] CTR400: byte 0 the terminal number 1 to 5; the port, TCP address and
// serial number live in the vendor control's settings file.
class TCTR400Prm final : public T_Cash2Form
{
    Q_OBJECT
public:
    explicit TCTR400Prm(QWidget *parent = nullptr);
    void LoadParams() override;
    // Writes the settings file on every call, the comparison included.
    bool StoreParams(bool store) override;
    void TCPCBoxClick();
    void FiscalFilesBtnClick();
    void ParamFileBtnClick();

    QSpinBox *TerminalSpin;
    QCheckBox *TCPCBox;
    QLineEdit *IPMask;
    QLineEdit *SNMask;
    QPushButton *FiscalFilesBtn;
    QPushButton *ParamFileBtn;
    // Opens a folder or file with the desktop's opener; tests replace it.
    std::function<bool(const QUrl &url)> OpenUrl;
};

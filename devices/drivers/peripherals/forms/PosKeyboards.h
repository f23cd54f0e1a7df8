#pragma once

#include <devices/peripherals/T_KeyboardDM.h>

#include <QString>

#include <functional>
#include <memory>
#include <span>

class PosSerialPort;
class TKeyMessageHook;
struct TPeripheralRegistry;

// One POS keyboard model: its code, the driver class and the name the station
// set-up lists (none for the Web Prime keyboard).
struct TKeyboardModel
{
    int Code;
    const char *ClassName;
    const char *SetupName;
};
std::span<const TKeyboardModel> KeyboardModels();

// A keyboard whose keys arrive as the program's own key presses: from its
// creation to its end it is the innermost key hook. A key it remaps is
// swallowed and its new code posted to the focused window of the program (as a
// re-sent key); a key it leaves goes on to the hook before it.
class TKeyboardHookDM : public T_KeyboardDM
{
    Q_OBJECT
public:
    explicit TKeyboardHookDM(QObject *parent = nullptr);
    ~TKeyboardHookDM() override;

    // One key press or release as the hook sees it; the hook's answer: the
    // code left (0 swallowed).
    int KeyDown(int code, QObject *receiver = nullptr);
    int KeyUp(int code, QObject *receiver = nullptr);

protected:
    // The model's handling: code may change (0 ignores the key); a release
    // that returns false is not passed on.
    virtual void OnKeyDown(int &code) = 0;
    virtual bool OnKeyUp(int &code);
    void PassOn(int original, int &code, QObject *receiver, bool release);
    void Suspend(bool on);

private:
    std::unique_ptr<TKeyMessageHook> m_hook;
};

// The OPOS keylock and card reader of the TEC ST-5500. There are none on this
// system: the loader stays empty, the keys work and no card text comes.
class TTecOposDevices
{
public:
    virtual ~TTecOposDevices() = default;
    // Opens and enables the keylock "PKBST"; 0 is success.
    virtual int OpenKeylock(const QString &deviceName) = 0;
    // Opens, claims (time-out in ms) and enables the card reader "MCRST" with
    // data events, tracks 1 to 3 and error reporting 1; 0 is success.
    virtual int OpenCardReader(const QString &deviceName, int claimTimeout) = 0;
    // Called with the account number and the track-2 discretionary data of each card read.
    std::function<void(const QString &account, const QString &discretionary)> OnCardData;
};
std::function<std::unique_ptr<TTecOposDevices>()> &TecOposLoader();

class TTecSt5500DM final : public TKeyboardHookDM
{
    Q_OBJECT
public:
    explicit TTecSt5500DM(QObject *parent = nullptr);
    ~TTecSt5500DM() override;

    // ";" + account + "=0" + the discretionary data without its first character + "?".
    static QString CardText(const QString &account, const QString &discretionary);
    // Types a card's text into the focused window with the hook out of the way.
    void MSRDataEvent(const QString &account, const QString &discretionary);

    bool ShiftSeen = false;
    bool KeylockOpen = false;
    bool CardReaderOpen = false;

protected:
    void OnKeyDown(int &code) override;

private:
    std::unique_ptr<TTecOposDevices> m_opos;
};

// The Preh MC84: special keys come as C0 and a letter, the keylock as C0, "C", digit.
class TPrehMC84DM final : public TKeyboardHookDM
{
    Q_OBJECT
public:
    explicit TPrehMC84DM(QObject *parent = nullptr) : TKeyboardHookDM(parent) {}
    bool Prefix = false;
    bool PositionFollows = false;

protected:
    void OnKeyDown(int &code) override;
};

// A keyboard hook that keeps a trace of every key in "/DEBUG" mode and writes
// it to its file in the program folder (owner-only) when it goes.
class TTracingKeyboardDM : public TKeyboardHookDM
{
    Q_OBJECT
public:
    TTracingKeyboardDM(const QString &traceFile, QObject *parent = nullptr);
    ~TTracingKeyboardDM() override;

    bool ShiftDown = false;
    QString Trace;

protected:
    bool OnKeyUp(int &code) override;
    void TraceKey(const QString &what, int code);
    // Whether key codes go into the trace masked (card data being typed).
    virtual bool Masked() const { return false; }

private:
    QString m_traceFile;
};

// The Posiflex KB-2100: digits as keypad keys, letters with exactly one of
// Shift and Caps Lock as F-keys, except while card data comes (Shift+5 or
// Shift+; to Shift+/). Caps Lock is followed by its presses.
class TPosiflex2100DM final : public TTracingKeyboardDM
{
    Q_OBJECT
public:
    explicit TPosiflex2100DM(QObject *parent = nullptr);
    bool CardData = false;
    bool CapsLock = false;

protected:
    void OnKeyDown(int &code) override;
    bool Masked() const override { return CardData; }
};

// The Web Prime keyboard passes every key and keeps its trace.
class TKeyboardWebPrS final : public TTracingKeyboardDM
{
    Q_OBJECT
public:
    explicit TKeyboardWebPrS(QObject *parent = nullptr);

protected:
    void OnKeyDown(int &code) override;
};

// The Proline SKB-93 on a serial port: each frame STX, a decimal key code, ETX
// presses and releases that key in the focused window.
class TProlineSKB93DM final : public T_KeyboardDM
{
    Q_OBJECT
public:
    explicit TProlineSKB93DM(QObject *parent = nullptr);

    bool OpenKeyboard() override;
    bool CloseKeyboard() override;
    void ComPortTriggerAvail(qint64 count);
    // Takes the whole frames out of the buffer; their key codes in order.
    QList<int> TakeFrames();

    PosSerialPort *ComPort;
    QByteArray Buffer;
};

// Fills the registry's keyboards (models 2, 3, 4, 6, 8).
void RegisterKeyboardDrivers(TPeripheralRegistry &registry);

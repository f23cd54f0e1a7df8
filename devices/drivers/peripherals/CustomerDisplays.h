#pragma once

#include "PeripheralPort.h"
#include "WebPrimeLibrary.h"

#include <devices/peripherals/T_CustomerDisplayDM.h>

#include <QList>

#include <array>
#include <memory>
#include <span>

class PosSerialPort;
struct TPeripheralRegistry;

// One pole-display model: how its lines, start-up and idle scroll go out.
struct TDisplayModel
{
    int Code;
    const char *ClassName;
    int Width;
    bool SelfScrolling;
    QList<QByteArray> Startup;   // sent one after the other once the port opened
    int CodePage;                // the id the texts are converted to (CodePageNone: as they are)
    QByteArray Line1Prefix;
    QByteArray Line2Prefix;
    QByteArray LineSuffix;
    QByteArray ScrollPrefix;     // before the idle text of a self-scrolling display
    bool ScrollWithCr;           // the idle text goes with CR appended
    bool StartupFailureFails;    // a failed start-up write makes the opening fail
    bool CloseOnFailedWrite;     // a failed write closes the port
};
std::span<const TDisplayModel> DisplayModels();
const TDisplayModel *DisplayModel(int code);

// A pole display on a serial port, driven by its model's table row. A line
// goes out while the port is open; a failed write answers false.
class TSerialDisplayDM : public T_CustomerDisplayDM, public TSerialPortOwner
{
    Q_OBJECT
public:
    explicit TSerialDisplayDM(int model, QObject *parent = nullptr);

    bool WriteLine(int line, QString &text, int mode) override;
    void StartScroll() override;
    bool OpenDisplay() override;
    bool CloseDisplay() override;
    PosSerialPort *SerialPort() override { return ComPort; }

    // The bytes of a text in the model's code page.
    QByteArray Coded(const QString &text) const;

    PosSerialPort *ComPort;
    QByteArray Descriptor;
    const TDisplayModel &Model;

protected:
    // Sends the bytes; a failed write closes the port when the model says so.
    virtual bool Send(const QByteArray &bytes);
    // The bytes of a line already fitted to the width.
    virtual QList<QByteArray> LineBytes(int line, const QString &text);
    // How many descriptor bytes the opening needs.
    int DescriptorBytes = 5;
};

// The models whose table row says all there is to them.
class TProlineSDL216DM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TProlineSDL216DM(QObject *parent = nullptr) : TSerialDisplayDM(4, parent) {}
};

class TIBMVFDDisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TIBMVFDDisplayDM(QObject *parent = nullptr) : TSerialDisplayDM(6, parent) {}
};

class TCD5220DisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TCD5220DisplayDM(QObject *parent = nullptr) : TSerialDisplayDM(7, parent) {}
};

class TDSP800DisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TDSP800DisplayDM(QObject *parent = nullptr) : TSerialDisplayDM(9, parent) {}
};

class TEpsonPosD101DisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TEpsonPosD101DisplayDM(QObject *parent = nullptr) : TSerialDisplayDM(11, parent) {}
};

class TUTCPDisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TUTCPDisplayDM(QObject *parent = nullptr) : TSerialDisplayDM(13, parent) {}
};

class TAEDEXDisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TAEDEXDisplayDM(QObject *parent = nullptr) : TSerialDisplayDM(14, parent) {}
};

class TADM788DisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TADM788DisplayDM(QObject *parent = nullptr) : TSerialDisplayDM(15, parent) {}
};

class TEpson437DM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TEpson437DM(QObject *parent = nullptr) : TSerialDisplayDM(18, parent) {}
};

class TPosiflexPD6207DM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TPosiflexPD6207DM(QObject *parent = nullptr) : TSerialDisplayDM(20, parent) {}
};

// Code 1: every write that fails closes the port for good.
class TMustek2100DM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TMustek2100DM(QObject *parent = nullptr) : TSerialDisplayDM(1, parent) {}
    bool Failed = false;

protected:
    bool Send(const QByteArray &bytes) override;
};

class TPartner7220DM : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TPartner7220DM(int model = 2, QObject *parent = nullptr) : TSerialDisplayDM(model, parent) {}
};

class TProlineVFDDM final : public TPartner7220DM
{
    Q_OBJECT
public:
    explicit TProlineVFDDM(QObject *parent = nullptr) : TPartner7220DM(19, parent) {}
};

// Code 3 leaves its port open at close (it closes when the driver goes).
class TPosiflex303DM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TPosiflex303DM(QObject *parent = nullptr) : TSerialDisplayDM(3, parent) {}
    bool CloseDisplay() override;
};

// Code 5: Greek letters go out in the display's own table (code page 869).
class TIBMSureOneDisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TIBMSureOneDisplayDM(QObject *parent = nullptr) : TSerialDisplayDM(5, parent) {}
    static QByteArray SureOneText(const QString &text);

protected:
    QList<QByteArray> LineBytes(int line, const QString &text) override;
};

// Code 10 also sends the idle text beside the base's scroll, and waits a tick before closing.
class TDSP800FDisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TDSP800FDisplayDM(QObject *parent = nullptr) : TSerialDisplayDM(10, parent) {}
    void StartScroll() override;
    bool CloseDisplay() override;
};

// Code 12: a line written twice in a row gets LF first.
class TUTCSDisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TUTCSDisplayDM(QObject *parent = nullptr) : TSerialDisplayDM(12, parent) {}
    bool OpenDisplay() override;
    int LastLine = 0;

protected:
    QList<QByteArray> LineBytes(int line, const QString &text) override;
};

// Code 17: the level byte from the option, numbers on their own line command.
class TQT6060DisplayDM final : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TQT6060DisplayDM(QObject *parent = nullptr);
    bool OpenDisplay() override;
    bool CloseDisplay() override;

protected:
    QList<QByteArray> LineBytes(int line, const QString &text) override;
};

// Codes 21 and 22 redraw both lines on every write while idle (state 7): the
// first text written in that state stays on line 2.
class TIdleRedrawDisplayDM : public TSerialDisplayDM
{
    Q_OBJECT
public:
    explicit TIdleRedrawDisplayDM(int model, QObject *parent = nullptr) : TSerialDisplayDM(model, parent) {}
    QString StoredLine2;

protected:
    QList<QByteArray> LineBytes(int line, const QString &text) override;
};

class TSDL216DisplayDM final : public TIdleRedrawDisplayDM
{
    Q_OBJECT
public:
    explicit TSDL216DisplayDM(QObject *parent = nullptr) : TIdleRedrawDisplayDM(21, parent) {}
};

class TEpsonLD220DM final : public TIdleRedrawDisplayDM
{
    Q_OBJECT
public:
    explicit TEpsonLD220DM(QObject *parent = nullptr) : TIdleRedrawDisplayDM(22, parent) {}
};

// Code 8: the DIGI Web Prime 128 x 32 display through its vendor library.
class TWebPrimeDisplayDM final : public T_CustomerDisplayDM
{
    Q_OBJECT
public:
    explicit TWebPrimeDisplayDM(QObject *parent = nullptr);
    ~TWebPrimeDisplayDM() override;

    bool WriteLine(int line, QString &text, int mode) override;
    void StartScroll() override;
    bool OpenDisplay() override;
    bool CloseDisplay() override;

    // A line as its plain text, label and amount (a blank each when not used).
    static std::array<QString, 3> SplitLine(const QString &line);
    // The last text shown by any Web Prime display.
    static QString &LastText();

    QString LoadError;

private:
    bool sendLines();

    std::unique_ptr<TWebPrimeLibrary> m_library;
    std::array<QString, 2> m_lines;
};

// The on-screen display of place 1: its lines live only in the base's mirrors.
class TOnScreenDisplayDM final : public T_CustomerDisplayDM
{
    Q_OBJECT
public:
    explicit TOnScreenDisplayDM(QObject *parent = nullptr) : T_CustomerDisplayDM(parent) {}
};

// Fills the registry's customer displays (models 1 to 22, 16 being 7) and the
// on-screen display. showError shows the Web Prime library's load error.
void RegisterDisplayDrivers(TPeripheralRegistry &registry, std::function<void(const QString &text)> showError);

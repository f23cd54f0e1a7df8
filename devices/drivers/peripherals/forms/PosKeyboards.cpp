/*
 * Turns the key codes of cash-register keyboards into the ones the program works with. For most
 * models a TKeyMessageHook hands each key to TKeyboardHookDM, whose subclass may change the code
 * or set it to 0, and PassOn then lets the key continue, swallows it or posts a replacement.
 * TProlineSKB93DM instead collects serial bytes, cuts framed numbers out of them and posts those
 * as keys. Shift, prefix and card flags carry over from one key to the next, so keys must be
 * handled in the order they arrive.
 */
#include "PosKeyboards.h"

#include "../PeripheralPort.h"

#include <core/appfolder.h>
#include <core/text/WindowsKeys.h>
#include <core/text/codepages.h>
#include <core/text/debugtrace.h>
#include <core/text/textfiles.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/serial/PosSerialPort.h>
#include <devices/station/KeyMessageHook.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>

namespace PosKeyboardsText {

constexpr int ShiftKey = 16;
constexpr int CapsLockKey = 20;

// The focused window of the program; keys go nowhere else.
QObject *FocusedWindow()
{
    return QApplication::focusWidget();
}

} // namespace PosKeyboardsText

using namespace PosKeyboardsText;

std::span<const TKeyboardModel> KeyboardModels()
{
    // Static, because the returned span only points at the array. The last text is null for model
    // 8, so readers must check it; the numbers match those in RegisterKeyboardDrivers.
    static const TKeyboardModel models[] = {
        {2, "TTecSt5500DM", "TEC ST-5500"},       {3, "TPrehMC84DM", "PREH MC84"},
        {4, "TProlineSKB93DM", "PROLINE SKB-93"}, {6, "TPosiflex2100DM", "POSIFLEX KB2100"},
        {8, "TKeyboardWebPrS", nullptr},
    };
    return models;
}

TKeyboardHookDM::TKeyboardHookDM(QObject *parent) : T_KeyboardDM(parent)
{
    // The hook passes the code by reference, and the result of KeyDown or KeyUp is written back
    // into it.
    m_hook = std::make_unique<TKeyMessageHook>([this](int &code, QObject *receiver) { code = KeyDown(code, receiver); },
                                               TKeyMessageHook::Wants(),
                                               [this](int &code, QObject *receiver) { code = KeyUp(code, receiver); });
}

TKeyboardHookDM::~TKeyboardHookDM() = default;

bool TKeyboardHookDM::OnKeyUp(int &)
{
    return true;
}

// If 0x31 became 0xf8, the press posts 0xf8 and leaves code 0. A remapped release is swallowed
// without a post, and a code that is already 0 goes nowhere.
void TKeyboardHookDM::PassOn(int original, int &code, QObject *receiver, bool release)
{
    if (code == 0)
        return;
    if (code != original) {
        // A remapped key: the original goes no further, the new one comes as our own key.
        if (!release)
            PostWindowsKey(FocusedWindow(), code, true);
        code = 0;
        return;
    }
    if (release)
        m_hook->CallPreviousRelease(code, receiver);
    else
        m_hook->CallPrevious(code, receiver);
}

int TKeyboardHookDM::KeyDown(int code, QObject *receiver)
{
    const int original = code;
    OnKeyDown(code);
    PassOn(original, code, receiver, false);
    return code;
}

int TKeyboardHookDM::KeyUp(int code, QObject *receiver)
{
    const int original = code;
    // False skips PassOn: the previous handler does not get the release, yet the code is returned
    // unchanged.
    if (OnKeyUp(code))
        PassOn(original, code, receiver, true);
    return code;
}

void TKeyboardHookDM::Suspend(bool on)
{
    m_hook->SetSuspended(on);
}

// Empty until a loader is assigned, which must happen before a TTecSt5500DM is constructed, since
// only its constructor asks for it.
std::function<std::unique_ptr<TTecOposDevices>()> &TecOposLoader()
{
    static std::function<std::unique_ptr<TTecOposDevices>()> loader;
    return loader;
}

TTecSt5500DM::TTecSt5500DM(QObject *parent) : TKeyboardHookDM(parent)
{
    if (TecOposLoader())
        m_opos = TecOposLoader()();
    // Without the OPOS devices the key remapping still works; only the keylock and the card reader
    // are absent.
    if (!m_opos)
        return;
    KeylockOpen = m_opos->OpenKeylock(QStringLiteral("PKBST")) == 0;
    constexpr int claimTimeoutMs = 100;
    CardReaderOpen = m_opos->OpenCardReader(QStringLiteral("MCRST"), claimTimeoutMs) == 0;
    if (CardReaderOpen)
        m_opos->OnCardData = [this](const QString &account, const QString &discretionary) {
            MSRDataEvent(account, discretionary);
        };
}

TTecSt5500DM::~TTecSt5500DM() = default;

// Puts the card data between ';' and '?', with a 0 in place of the first discretionary character:
// "1234" and "9567" give ";1234=0567?".
QString TTecSt5500DM::CardText(const QString &account, const QString &discretionary)
{
    return u';' + account + QStringLiteral("=0") + discretionary.mid(1) + u'?';
}

void TTecSt5500DM::MSRDataEvent(const QString &account, const QString &discretionary)
{
    QObject *target = FocusedWindow();
    // With no focused widget the card data is dropped.
    if (!target)
        return;
    // The typed characters must not be remapped: the hook steps aside until they are in.
    Suspend(true);
    for (const QChar c : CardText(account, discretionary)) {
        // The event has key code 0 and carries the character as text only.
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c)));
    }
    // The events are only queued so far; they must be delivered before the hook is switched on
    // again.
    QCoreApplication::sendPostedEvents(target);
    QCoreApplication::processEvents();
    Suspend(false);
}

// Shift is swallowed and marks the next key: Shift then 0x31 gives 0xf8, and a second 0x31 without
// Shift stays 0x31.
void TTecSt5500DM::OnKeyDown(int &code)
{
    if (code == ShiftKey) {
        ShiftSeen = true;
        code = 0;
        return;
    }
    if (!ShiftSeen)
        return;
    // Cleared before the lookup, so a key that is not in the table uses up the Shift too.
    ShiftSeen = false;
    static const std::pair<int, int> shifted[] = {{0x31, 0xf8}, {0x32, 0xf9}, {0x33, 0xfa}, {0x34, 0xfb},
                                                  {0x35, 0xfc}, {0xba, 0xfd}, {0xbc, 0xfe}, {0xbe, 0xf7}};
    for (const auto &[key, mapped] : shifted) {
        if (code == key) {
            code = mapped;
            return;
        }
    }
}

// 0xc0 is swallowed and opens a sequence. 0xc0, 0x45 gives 0x7d, while 0xc0, 0x43, 0x33 swallows
// all three and sets KeyCount to 3.
void TPrehMC84DM::OnKeyDown(int &code)
{
    if (Prefix) {
        switch (code) {
        case 0x41:
        case 0x42:
            code = 0;
            break;
        case 0x43:
            code = 0;
            PositionFollows = true;
            break;
        case 0x44:
        case 0x45:
        case 0x46:
        case 0x47:
            code = 0x7c + (code - 0x44);
            break;
        default:
            break;
        }
        // A swallowed key keeps the prefix active; the first key that gets through ends it.
        if (code != 0)
            Prefix = false;
    }
    if (code == 0)
        return;
    // Tested after the prefix block, so 0xc0 is not taken for the key that follows itself.
    if (code == 0xc0) {
        Prefix = true;
        code = 0;
    } else if (PositionFollows) {
        PositionFollows = false;
        KeyCount = code - 0x30;
        code = 0;
    }
}

TTracingKeyboardDM::TTracingKeyboardDM(const QString &traceFile, QObject *parent)
    : TKeyboardHookDM(parent), m_traceFile(traceFile)
{
}

TTracingKeyboardDM::~TTracingKeyboardDM()
{
    // The trace is kept in memory and written once, here, when debugging is on and something was
    // recorded.
    if (DebugSwitch() && !Trace.isEmpty())
        WritePrivateTextFile(QDir(ProgramFolder()).filePath(m_traceFile), ConvertCodePage(Trace, CodePageWindowsGreek),
                             false);
}

void TTracingKeyboardDM::TraceKey(const QString &what, int code)
{
    // Keys of card data are never written down.
    AddTraceLine(QString::fromLatin1(metaObject()->className()),
                 what + u' ' + (Masked() ? QStringLiteral("**") : QString::number(code)), TraceNone, Trace);
}

bool TTracingKeyboardDM::OnKeyUp(int &code)
{
    TraceKey(QStringLiteral("WM_KEYUP"), code);
    if (code == ShiftKey) {
        ShiftDown = false;
        // The release of Shift ends the state but is not passed on.
        return false;
    }
    TraceKey(QStringLiteral("(up)"), code);
    return true;
}

TPosiflex2100DM::TPosiflex2100DM(QObject *parent) : TTracingKeyboardDM(QStringLiteral("KB2100.DBG"), parent) {}

// Unshifted digits move to 0x60-0x69, so 0x35 gives 0x65. Codes 0x41-0x59 move to 0x70-0x88 when
// exactly one of Shift and CapsLock is on: 0x41 gives 0x70, but stays 0x41 with both.
void TPosiflex2100DM::OnKeyDown(int &code)
{
    TraceKey(QStringLiteral("WM_KEYDOWN"), code);
    if (ShiftDown) {
        // Shifted 0x35 or 0xba starts card data and shifted 0xbf ends it; in between the letters
        // below are left alone.
        if (code == 0x35 || code == 0xba)
            CardData = true;
        else if (code == 0xbf)
            CardData = false;
    }
    if (code == CapsLockKey) {
        CapsLock = !CapsLock;
    } else if (code == ShiftKey) {
        ShiftDown = true;
        code = 0;
    } else if (code >= 0x30 && code <= 0x39 && !ShiftDown) {
        code = 0x60 + (code - 0x30);
    } else if (code >= 0x41 && code <= 0x59 && ShiftDown != CapsLock && !CardData) {
        code = 0x70 + (code - 0x41);
    }
    TraceKey(QStringLiteral("(down)"), code);
}

TKeyboardWebPrS::TKeyboardWebPrS(QObject *parent) : TTracingKeyboardDM(QStringLiteral("KBDIGI.DBG"), parent) {}

// Changes no code, so PassOn lets each key through; it only follows Shift and records the trace.
void TKeyboardWebPrS::OnKeyDown(int &code)
{
    TraceKey(QStringLiteral("WM_KEYDOWN"), code);
    if (code == ShiftKey)
        ShiftDown = true;
    TraceKey(QStringLiteral("(down)"), code);
}

TProlineSKB93DM::TProlineSKB93DM(QObject *parent) : T_KeyboardDM(parent), ComPort(new PosSerialPort(this))
{
    // The length is given because the bytes include zeros; read as a C string, the text would end
    // at its first byte.
    DefaultParams = QByteArray("\x00\x06\x00\x01\x01", 5);
    ComPort->SetDataAvailable([this](qint64 count) { ComPortTriggerAvail(count); });
}

bool TProlineSKB93DM::OpenKeyboard()
{
    // Half a frame from an earlier session must not join the first new bytes.
    Buffer.clear();
    return OpenDescriptorPort(*ComPort, Params);
}

bool TProlineSKB93DM::CloseKeyboard()
{
    ComPort->Close();
    return true;
}

// Takes the complete frames, each from 0x02 to 0x03, and leaves an unfinished one for the next
// call. With 0x02 "65" 0x03 0x02 "6" it returns 65 and keeps the last two bytes; a later "6" 0x03
// then yields 66.
QList<int> TProlineSKB93DM::TakeFrames()
{
    QList<int> codes;
    for (;;) {
        const qsizetype start = Buffer.indexOf('\x02');
        const qsizetype end = Buffer.indexOf('\x03');
        if (start < 0 || end < 0)
            return codes;
        if (end < start) {
            // An end without its start: what stands before it is no frame.
            Buffer.remove(0, end + 1);
            continue;
        }
        const QByteArray text = Buffer.mid(start + 1, end - start - 1);
        Buffer.remove(0, end + 1);
        bool number = false;
        const int code = text.toInt(&number);
        // A frame that is no decimal number is no key.
        if (number && code > 0)
            codes << code;
    }
}

// Reading stops early if a byte cannot be read. One arrival may complete several frames, or none.
void TProlineSKB93DM::ComPortTriggerAvail(qint64 count)
{
    quint8 byte = 0;
    for (qint64 n = 0; n < count && ComPort->ReadByte(byte); ++n)
        Buffer += char(byte);
    for (const int code : TakeFrames())
        PostWindowsKey(FocusedWindow(), code, true);
}

// The index is the model number of KeyboardModels; the two lists must be changed together.
void RegisterKeyboardDrivers(TPeripheralRegistry &registry)
{
    registry.Keyboards[2] = [](T_PointOfSalesDM &) { return std::make_unique<TTecSt5500DM>(); };
    registry.Keyboards[3] = [](T_PointOfSalesDM &) { return std::make_unique<TPrehMC84DM>(); };
    registry.Keyboards[4] = [](T_PointOfSalesDM &) { return std::make_unique<TProlineSKB93DM>(); };
    registry.Keyboards[6] = [](T_PointOfSalesDM &) { return std::make_unique<TPosiflex2100DM>(); };
    registry.Keyboards[8] = [](T_PointOfSalesDM &) { return std::make_unique<TKeyboardWebPrS>(); };
}

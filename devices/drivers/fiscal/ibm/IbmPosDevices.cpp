/*
 * Turns the library's packed notifications into device objects and callbacks, and device requests
 * into library calls. A device-added message fills the TPosSystem slot of its device number, opens
 * and enables the device, then calls the listener; later messages find their device by the handle
 * that Open stored. Open must come before Enable, and writes and IoControl requests need Enabled.
 * The requests of a device share its Attributes array, so each step fills the pairs it sends.
 * Devices look the library up on every call and keep no pointer, so after an unload their calls
 * fail instead of reaching a destroyed object.
 */
#include "IbmPosDevices.h"

#include "PosFiscalPrinter.h"

#include "core/text/codepages.h"

#include <QHash>

namespace ibmposdevices {

// The 67 letters of the code-page tables before ΐ and ΰ, which the 869
// conversion of these devices leaves alone.
constexpr int ConvertedLetters = 67;

// The order must match the table of code page 869 position by position, since windowsTo869 pairs
// the two by index: 24 capitals, 25 small letters with ς, and 18 accented or dieresis letters make
// the 67 of ConvertedLetters.
const QString &greekLetters()
{
    static const QString letters = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"
                                                  "αβγδεζηθικλμνξοπρσςτυφχψω"
                                                  "ΆΈΉΊΌΎΏάέήίόύώΪΫϊϋ");
    return letters;
}

QHash<QChar, char> &windowsTo869()
{
    static QHash<QChar, char> map = [] {
        QHash<QChar, char> built;
        const QByteArray table = CodePageTable(CodePageDosGreek2);
        for (int i = 0; i < ConvertedLetters && i < table.size(); ++i)
            built.insert(greekLetters().at(i), table.at(i));
        return built;
    }();
    return map;
}

PosLibrary *library()
{
    return LoadedPosLibrary();
}

// Live systems by window handle. The constructor inserts and the destructor removes, so a
// notification for a destroyed system finds nothing.
QHash<qint32, TPosSystem *> &systems()
{
    static QHash<qint32, TPosSystem *> registry;
    return registry;
}

// The handle is a plain number that only has to differ between the systems of this process; the
// first one is 0x1001.
qint32 nextWindow()
{
    static qint32 counter = 0x1000;
    return ++counter;
}

} // namespace ibmposdevices

// Characters missing from the map, ΐ and ΰ among them, take the code page 1253 path, so one result
// can mix bytes of both pages.
QByteArray PosConvertGreek869(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const auto &map = ibmposdevices::windowsTo869();
    for (const QChar c : text) {
        const auto found = map.constFind(c);
        if (found != map.constEnd())
            bytes += *found;
        else
            bytes += ConvertCodePage(QString(c), CodePageWindowsGreek);
    }
    return bytes;
}

TPosDevice::TPosDevice(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window)
    : Window(window), Position(position), Port(port), DeviceNumber(deviceNumber), Subtype(subtype)
{
}

void TPosDevice::SetNames() {}

void TPosDevice::HandleMessage(quint32, quint32, qint32) {}

qint32 TPosDevice::Write(const QByteArray &bytes)
{
    return WriteBytes(bytes);
}

qint32 TPosDevice::WriteBytes(const QByteArray &bytes)
{
    PosLibrary *lib = ibmposdevices::library();
    if (!Enabled || !lib)
        return PosNotEnabled;
    if (lib->PosWrite(Handle, bytes.constData(), qint32(bytes.size())) == -1)
        return -lib->PosErrno();
    return 0;
}

QByteArray TPosDevice::ConvertText(const QString &text) const
{
    return PosConvertGreek869(text);
}

void TPosDevice::Shutdown()
{
    if (Opened)
        Close();
}

// A second Open without a Close gives -1 and keeps the handle. All four pairs are filled anew
// because later requests, such as those of TPosDisplay::Enable, overwrite them.
qint32 TPosDevice::Open()
{
    if (Opened)
        return -1;
    PosLibrary *lib = ibmposdevices::library();
    if (!lib)
        return PosLibraryMissing;
    Attributes = {TPosAttribute{0, Position}, TPosAttribute{1, Port}, TPosAttribute{2, DeviceNumber},
                  TPosAttribute{3, Window}};
    Handle = lib->PosOpenVB(OpenName, ClassName, Attributes.data(), 4);
    const qint32 result = Handle < 0 ? -lib->PosErrno() : 0;
    Opened = Present = result == 0 ? 1 : 0;
    return result;
}

// Calls the library directly because IoControl refuses a device that is not yet enabled. The flag
// changes only on success, so a failed call can be repeated.
qint32 TPosDevice::Enable()
{
    PosLibrary *lib = ibmposdevices::library();
    if (!Opened || Enabled || !lib)
        return -1;
    const qint32 result = lib->PosIOCtlVB(Handle, 301, nullptr, 0);
    if (result == 0)
        Enabled = 1;
    return result;
}

qint32 TPosDevice::Disable()
{
    PosLibrary *lib = ibmposdevices::library();
    if (!Opened || !Enabled || !lib)
        return -1;
    const qint32 result = lib->PosIOCtlVB(Handle, 304, nullptr, 0);
    if (result == 0)
        Enabled = 0;
    return result;
}

qint32 TPosDevice::Close()
{
    PosLibrary *lib = ibmposdevices::library();
    if (!Opened || !lib)
        return -1;
    // The result is ignored: a device that was opened but never enabled gives -1 here and must
    // still be closed.
    Disable();
    const qint32 result = lib->PosClose(Handle);
    if (result == 0)
        Opened = 0;
    return result;
}

// Values the library returns land in Attributes and must be read before the next request reuses
// the pairs.
qint32 TPosDevice::IoControl(qint32 code, qint32 pairs)
{
    PosLibrary *lib = ibmposdevices::library();
    if (!Enabled || !lib)
        return PosNotEnabled;
    return lib->PosIOCtlVB(Handle, code, Attributes.data(), pairs);
}

// ---- display

TPosDisplay::TPosDisplay(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window)
    : TPosDevice(position, port, deviceNumber, subtype, window)
{
    // Each constructor calls SetNames itself, because a virtual call made from the base
    // constructor would not reach the derived version.
    SetNames();
}

void TPosDisplay::SetNames()
{
    OpenName = QStringLiteral("MyDisplay");
    ClassName = QStringLiteral("PosDisplay");
}

QByteArray TPosDisplay::ConvertText(const QString &text) const
{
    if (DeviceNumber == 36 || DeviceNumber == 37)
        return TPosDevice::ConvertText(text);
    // The two tables run in parallel, 24 entries each: Σ at index 10 becomes S, and Γ at index 16
    // becomes 0xC0. Small Greek letters are not in the list and go out as code page 1253.
    static const QString capitals = QStringLiteral("ΑΒΕΗΙΚΜΝΟΡΣΤΧΥΖΨΓΔΘΛΞΠΦΩ");
    static const QByteArray bytes("ABEHIKMNOPSTXYZC\xC0\xC1\xC2\xC3\xC4\xC5\xC8\xC9", 24);
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const qsizetype at = capitals.indexOf(c);
        out += at >= 0 ? bytes.at(at) : ConvertCodePage(QString(c), CodePageWindowsGreek).at(0);
    }
    return out;
}

qint32 TPosDisplay::Enable()
{
    const qint32 result = TPosDevice::Enable();
    if (result != 0)
        return result;
    Attributes[0] = {187, 11};
    IoControl(305, 1);
    // The query writes its answers over the zero values. A first value of 1 means 3 rows of 32
    // columns; otherwise, or when the query fails, the size stays as it was, initially 2 by 20. A
    // failure here does not change the result of Enable.
    Attributes[0] = {11, 0};
    Attributes[1] = {8, 0};
    if (IoControl(302, 2) == 0) {
        if (Attributes[0].Value == 1) {
            Rows = 3;
            Columns = 32;
        }
        CharacterSet = Attributes[1].Value;
    }
    return result;
}

void TPosDisplay::ShowText(qint32 row, qint32 column, const QString &text)
{
    if (!Enabled || row < 1 || row > Rows || column < 1 || column > Columns)
        return;
    // The cursor position counts from 0 across the rows: row 2, column 5 on a 20-column display is
    // 1 * 20 + 5 - 1 = 24. It must be set before the write, which carries no position of its own.
    Attributes[0] = {7, (row - 1) * Columns + column - 1};
    IoControl(305, 1);
    Write(ConvertText(text));
}

// ---- keyboard

TPosKeyboard::TPosKeyboard(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window)
    : TPosDevice(position, port, deviceNumber, subtype, window)
{
    SetNames();
}

void TPosKeyboard::SetNames()
{
    OpenName = QStringLiteral("MyKeyboard");
    ClassName = QStringLiteral("PosKeyboard");
}

void TPosKeyboard::HandleMessage(quint32 message, quint32 wParam, qint32 lParam)
{
    if (message == 0x4201) {
        if (OnData)
            OnData(wParam, lParam);
    } else if (message == 0x4202) {
        // The high word of lParam holds the flags and the low byte the key; the unsigned cast
        // keeps the shift from spreading the sign bit. With lParam 0x0040001E the flags are 0x40
        // and the key 0x1E, so OnKeyMarked is called.
        const qint32 h = qint32(quint32(lParam) >> 16);
        const auto &handler = (h & 0x40) ? OnKeyMarked : OnKey;
        if (handler)
            handler(quint8(wParam & 0xFF), quint8(lParam & 0xFF), h);
    }
}

void TPosKeyboard::Shutdown()
{
    // Must precede the base Shutdown, which disables the device and would make IoControl refuse
    // the request.
    IoControl(4704, 0);
    TPosDevice::Shutdown();
}

// ---- magnetic stripe reader and scanner

TPosMSR::TPosMSR(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window)
    : TPosDevice(position, port, deviceNumber, subtype, window)
{
    SetNames();
}

void TPosMSR::SetNames()
{
    OpenName = QStringLiteral("MyMSR");
    ClassName = QStringLiteral("PosMsr");
}

qint32 TPosMSR::Enable()
{
    const qint32 result = TPosDevice::Enable();
    // Tests the flag and not the result, so enabling a reader that is already enabled returns -1
    // but still arms it.
    if (Enabled)
        Arm();
    return result;
}

void TPosMSR::Arm()
{
    IoControl(ArmMode ? 303 : 306, 0);
}

QByteArray TPosMSR::readData(quint32 wParam, qint32 lParam)
{
    PosLibrary *lib = ibmposdevices::library();
    if (!lib)
        return {};
    // The low word of lParam is the announced length, capped at the buffer: 500 becomes 304. The
    // buffer is then cut to the bytes really read, so the record walk never sees the zero filling.
    const qint32 count = qMin<qint32>(lParam & 0xFFFF, BufferSize);
    QByteArray buffer(BufferSize, '\0');
    const qint32 read = lib->PosRead(qint32(wParam & 0xFF), buffer.data(), count);
    if (read <= 0)
        return {};
    buffer.truncate(qMin(read, count));
    return buffer;
}

namespace ibmposdevices {

struct TCardRecord
{
    qint32 Kind = 0;
    quint16 Status = 0;
    QByteArray Data;
};

// The records that lie wholly within the bytes; the walk stops at the first
// one whose header or data runs past them.
QList<TCardRecord> cardRecords(const QByteArray &data)
{
    QList<TCardRecord> records;
    qsizetype offset = 0;
    const auto byteAt = [&data](qsizetype i) { return quint32(quint8(data.at(i))); };
    // A record is an 8-byte header, low bytes first (kind 4, status 2, length 2), followed by its
    // data. The bytes 01 00 00 00 00 00 02 00 21 22 give kind 1, status 0 and data 21 22, and the
    // next record starts at offset 10.
    while (offset + 8 <= data.size()) {
        TCardRecord record;
        record.Kind = qint32(byteAt(offset) | byteAt(offset + 1) << 8 | byteAt(offset + 2) << 16
                             | byteAt(offset + 3) << 24);
        record.Status = quint16(byteAt(offset + 4) | byteAt(offset + 5) << 8);
        const qsizetype length = qsizetype(byteAt(offset + 6) | byteAt(offset + 7) << 8);
        if (offset + 8 + length > data.size())
            break;
        record.Data = data.mid(offset + 8, length);
        records.append(record);
        offset += 8 + length;
    }
    return records;
}

} // namespace ibmposdevices

QString TPosMSR::DecodeCardRecords(const QByteArray &data)
{
    QString text;
    for (const auto &record : ibmposdevices::cardRecords(data)) {
        // One bad record discards the tracks already decoded too, so a caller never gets part of a
        // card.
        if (record.Status != 0)
            return {};
        for (const char byte : record.Data) {
            const int v = quint8(byte);
            // For kind 1, 0x21 becomes 0x41, the letter A, and 63 becomes a minus sign. For kinds
            // 2 and 4, 5 becomes the character 5 and 13 becomes an equals sign. Other kinds add
            // only their line end.
            if (record.Kind == 1)
                text += v == 63 ? QChar(u'-') : QChar(char16_t(v + 0x20));
            else if (record.Kind == 2 || record.Kind == 4)
                text += QChar(char16_t(u'0' + v));
        }
        text += QStringLiteral("\r\n");
    }
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text;
}

void TPosMSR::HandleMessage(quint32, quint32 wParam, qint32 lParam)
{
    const QString text = DecodeCardRecords(readData(wParam, lParam));
    if (OnData)
        OnData(text);
    // Arms again after every read, even one that gave empty text; OnData receives that empty text
    // as well.
    Arm();
}

TPosScanner::TPosScanner(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window)
    : TPosMSR(position, port, deviceNumber, subtype, window)
{
    SetNames();
}

void TPosScanner::SetNames()
{
    OpenName = QStringLiteral("MyScanner");
    ClassName = QStringLiteral("PosScanner");
}

void TPosScanner::HandleMessage(quint32, quint32 wParam, qint32 lParam)
{
    if (OnData) {
        for (const auto &record : ibmposdevices::cardRecords(readData(wParam, lParam))) {
            // Here status 1 marks a record to deliver, unlike the card reader, which accepts 0.
            // Each record is a separate call ending in CR LF, and OnData is tested again because
            // the handler may have cleared it.
            if (record.Status == 1 && OnData)
                OnData(ConvertCodePage(record.Data, CodePageWindowsGreek) + QStringLiteral("\r\n"));
        }
    }
    Arm();
}

// ---- cash drawer

TPosCashDrawer::TPosCashDrawer(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window)
    : TPosDevice(position, port, deviceNumber, subtype, window)
{
    SetNames();
}

void TPosCashDrawer::SetNames()
{
    OpenName = QStringLiteral("MyCashDr");
    ClassName = QStringLiteral("PosDrawer");
}

// The flag is true for 0x420F and false for every other message routed here.
void TPosCashDrawer::HandleMessage(quint32 message, quint32 wParam, qint32)
{
    if (OnDrawerEvent)
        OnDrawerEvent(quint8(wParam & 0xFF), message == 0x420F);
}

qint32 TPosCashDrawer::OpenDrawer()
{
    return IoControl(5401, 0);
}

// ---- system

TPosSystem::TPosSystem(QObject *parent) : QObject(parent), m_window(ibmposdevices::nextWindow())
{
    ibmposdevices::systems().insert(m_window, this);
}

TPosSystem::~TPosSystem()
{
    ibmposdevices::systems().remove(m_window);
}

TPosSystem *TPosSystem::FromWindow(qint32 window)
{
    return ibmposdevices::systems().value(window, nullptr);
}

qint32 TPosSystem::Start()
{
    // Key 3 carries the window handle, by which PostPosMessage later finds this system.
    TPosAttribute list[2] = {{4, 5}, {3, m_window}};
    return LoadPosLibrary(list, 2);
}

void TPosSystem::Shutdown()
{
    // Devices go first, since closing them needs the loaded library. The objects stay in their
    // slots until the system is destroyed.
    for (auto &device : m_devices) {
        if (device)
            device->Shutdown();
    }
    UnloadPosLibrary();
}

TPosDevice *TPosSystem::GetDevice(qint32 deviceNumber) const
{
    if (deviceNumber < 0 || deviceNumber > 255)
        return nullptr;
    return m_devices[size_t(deviceNumber)].get();
}

void TPosSystem::HandleWindowMessage(quint32 message, quint32 wParam, qint32 lParam)
{
    if (message < PosMessageFirst || message > PosMessageLast)
        return;
    switch (message) {
    case 0x420D:
        DeviceAdded(wParam, lParam);
        return;
    case 0x420C:
    case 0x4213:
        DeviceRemoved(wParam, lParam);
        return;
    case 0x4207:
    case 0x4208:
    case 0x4209:
    case 0x420A:
    case 0x4214:
    case 0x4215:
    case 0x4216:
        return;
    default:
        break;
    }
    // Only the low byte of wParam is compared, so a device that was never opened, with handle -1,
    // cannot match.
    const qint32 handle = qint32(wParam & 0xFF);
    for (auto &device : m_devices) {
        if (device && device->Handle == handle) {
            device->HandleMessage(message, wParam, lParam);
            return;
        }
    }
}

// wParam packs four bytes, the type lowest: 0x01022402 is type 2, device number 36, port 2,
// position 1. A filled slot keeps its object and callbacks when the device is reported again.
// PrinterModel counts only when the printer object is created, so it must be set before then.
void TPosSystem::DeviceAdded(quint32 wParam, qint32 lParam)
{
    const qint32 type = qint32(wParam & 0xFF);
    const qint32 number = qint32((wParam >> 8) & 0xFF);
    const qint32 port = qint32((wParam >> 16) & 0xFF);
    const qint32 position = qint32((wParam >> 24) & 0xFF);
    const qint32 subtype = lParam & 0xFF;
    auto &slot = m_devices[size_t(number)];
    if (!slot) {
        switch (type) {
        case 2: slot = std::make_unique<TPosDisplay>(position, port, number, subtype, m_window); break;
        case 3:
            if (PrinterModel == 1)
                slot = std::make_unique<TPos4610GB5FiscalPrinter>(position, port, number, subtype, m_window);
            else
                slot = std::make_unique<TPosFiscalPrinter>(position, port, number, subtype, m_window);
            break;
        case 4: slot = std::make_unique<TPosScanner>(position, port, number, subtype, m_window); break;
        case 5: slot = std::make_unique<TPosMSR>(position, port, number, subtype, m_window); break;
        case 6: slot = std::make_unique<TPosCashDrawer>(position, port, number, subtype, m_window); break;
        case 9: slot = std::make_unique<TPosKeyboard>(position, port, number, subtype, m_window); break;
        default: break;
        }
    }
    if (slot) {
        slot->Open();
        slot->Enable();
    }
    // Called even for an unknown type or after a failed open, so the listener must check GetDevice
    // and the Enabled flag.
    if (OnDeviceAdded)
        OnDeviceAdded(position, port, number, type, subtype);
}

void TPosSystem::DeviceRemoved(quint32 wParam, qint32 lParam)
{
    const qint32 type = qint32(wParam & 0xFF);
    const qint32 number = qint32((wParam >> 8) & 0xFF);
    // The object is closed but not destroyed, so pointers obtained from GetDevice stay valid and a
    // returning device reuses it.
    if (auto &slot = m_devices[size_t(number)]) {
        slot->Disable();
        slot->Close();
        slot->Present = 0;
    }
    if (OnDeviceRemoved)
        OnDeviceRemoved(qint32((wParam >> 24) & 0xFF), qint32((wParam >> 16) & 0xFF), number, type, lParam & 0xFF);
}

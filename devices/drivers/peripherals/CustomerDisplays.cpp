/*
 * Shows text on customer displays, driving the serial ones from a table of byte sequences and one
 * further model through a library. A serial driver copies its table row when it is built, sends
 * the start-up bytes on opening, and turns each line into blocks through LineBytes that go out
 * through Send. Models that differ override just the step concerned. The library driver keeps both
 * lines and passes them on together at every write. RegisterDisplayDrivers ties each code to a
 * factory.
 */
#include "CustomerDisplays.h"

#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>
#include <core/text/environment.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/serial/PosSerialPort.h>

namespace CustomerDisplaysText {

QByteArray Bytes(std::initializer_list<int> values)
{
    // Taking integers allows zero bytes inside a sequence: Bytes({0x1b, 0x48, 0x00}) has three
    // bytes, while the same text as a plain literal would end before the zero.
    QByteArray bytes;
    for (const int value : values)
        bytes += char(value);
    return bytes;
}

// A text as its code page's bytes; CodePageNone leaves code page 1253.
QByteArray InCodePage(const QString &text, int codePage)
{
    return ConvertCodePage(text, codePage == CodePageNone ? int(CodePageWindowsGreek) : codePage);
}

// Whether a text is a number once its blanks are gone.
bool NumberWithoutBlanks(const QString &text)
{
    QString compact = text;
    compact.remove(u' ');
    return IsNumericText(compact, true);
}

} // namespace CustomerDisplaysText

using namespace CustomerDisplaysText;

std::span<const TDisplayModel> DisplayModels()
{
    const QByteArray none;
    const QByteArray cr = Bytes({0x0d});
    // The rows are built once and never move, which DisplayModel relies on when it returns a
    // pointer into them. Code 8 has no row because its driver does not use a serial port; it is
    // registered separately.
    static const TDisplayModel models[] = {
        {1, "TMustek2100DM", 20, true, {Bytes({0x1b, 0x49, 0x16})}, CodePageDisplayMustek, Bytes({0x1b, 0x48, 0x00}),
         Bytes({0x1b, 0x48, 0x14}), none, Bytes({0x05}), true, true, true},
        {2, "TPartner7220DM", 20, true, {Bytes({0x1b, 0x40}), Bytes({0x1b, 0x2a, 0x04})}, CodePageDisplayPartner,
         Bytes({0x0b, 0x18}), Bytes({0x0b, 0x0a, 0x18}), none, Bytes({0x1b, 0x51, 0x44}), true, true, false},
        {3, "TPosiflex303DM", 20, false, {Bytes({0x1b, 0x40, 0x1f, 0x01})}, CodePageDisplayPosiflex, Bytes({0x0b, 0x18}),
         Bytes({0x0b, 0x0a, 0x18}), none, none, false, true, false},
        {4, "TProlineSDL216DM", 16, false, {}, CodePageDisplaySdl216, Bytes({0x02, 0x00}), Bytes({0x02, 0x01}),
         Bytes({0x03}), none, false, false, false},
        {5, "TIBMSureOneDisplayDM", 20, false, {Bytes({0x1f, 0x02, 0x07, 0x11})}, CodePageNone,
         Bytes({0x10, 0x14, 0x0a}), Bytes({0x10, 0x14, 0x0a, 0x0a}), none, none, false, false, false},
        {6, "TIBMVFDDisplayDM", 20, false, {Bytes({0x1f, 0x00, 0x01, 0x02, 0x0b, 0x11})}, CodePageDosGreek2Capitals,
         Bytes({0x10, 0x00}), Bytes({0x10, 0x14}), none, none, false, false, false},
        {7, "TCD5220DisplayDM", 20, true,
         {Bytes({0x1b, 0x40}), Bytes({0x1b, 0x2a, 0x04}), Bytes({0x1b, 0x3f, 0x01}),
          Bytes({0x1b, 0x26, 0x01, 0x41, 0x41, 0x55, 0x55, 0x55, 0x55, 0x55})},
         CodePageDisplayCd5220, Bytes({0x1b, 0x51, 'A'}), Bytes({0x1b, 0x51, 'B'}), Bytes({0x20, 0x0d}),
         Bytes({0x1b, 0x51, 0x44}), true, false, false},
        {9, "TDSP800DisplayDM", 20, false, {Bytes({0x04, 0x01, 0x25, 0x17}), Bytes({0x04, 0x01, 0x41, 0x34, 0x17})},
         CodePageDisplayCd5220, Bytes({0x04, 0x01, 0x50, 0x31, 0x17}), Bytes({0x04, 0x01, 0x50, 0x45, 0x17}), none,
         none, false, false, false},
        {10, "TDSP800FDisplayDM", 20, false, {Bytes({0x1b, 0x40}), Bytes({0x1b, 0x45, 0x58, 0x34})},
         CodePageDisplayCd5220, Bytes({0x0d, 0x1b, 'U'}), Bytes({0x0d, 0x1b, 'D'}), none, Bytes({0x1b, 0x55}), false,
         false, false},
        {11, "TEpsonPosD101DisplayDM", 20, false, {Bytes({0x1b, 0x40}), Bytes({0x1f, 0x58, 0x04})},
         CodePageDisplayCd5220, Bytes({0x0b, 0x0d}), Bytes({0x1f, 0x42, 0x0d}), none, none, false, false, false},
        {12, "TUTCSDisplayDM", 20, false, {Bytes({0x1f, 0x11})}, CodePageDisplayCd5220, cr, cr, none, none, false,
         false, false},
        {13, "TUTCPDisplayDM", 20, true, {}, CodePageDisplayCd5220, Bytes({0x1b, 0x75, 'A'}), Bytes({0x1b, 0x75, 'B'}),
         cr, Bytes({0x1b, 0x75, 0x44}), true, false, false},
        {14, "TAEDEXDisplayDM", 20, true, {}, CodePageDisplayCd5220, Bytes({0x21, 0x23, '1'}), Bytes({0x21, 0x23, '2'}),
         cr, Bytes({0x21, 0x23, 0x34}), true, false, false},
        {15, "TADM788DisplayDM", 20, false, {Bytes({0x0c}), Bytes({0x12, 0x01}), Bytes({0x12, 0x02})},
         CodePageDisplayCd5220, Bytes({0x0e}), Bytes({0x0f}), none, none, false, false, false},
        {17, "TQT6060DisplayDM", 16, true, {Bytes({0x1b, 0x40})}, CodePageTransliteration, none, none, none,
         Bytes({0x1b, 0x51, 0x44}), true, false, false},
        {18, "TEpson437DM", 20, true, {Bytes({0x1b, 0x40})}, CodePageNone, Bytes({0x1b, 0x2c}), Bytes({0x1b, 0x37}), none,
         none, false, true, true},
        {19, "TProlineVFDDM", 20, true, {Bytes({0x1b, 0x40}), Bytes({0x1b, 0x2a, 0x04})}, CodePageDisplayPartner,
         Bytes({0x0b, 0x18}), Bytes({0x0b, 0x0a, 0x18}), none, Bytes({0x1b, 0x51, 0x44}), true, true, false},
        {20, "TPosiflexPD6207DM", 20, false, {Bytes({0x1b, 0x40}), Bytes({0x1b, 0x74, 0xff})}, CodePageNone,
         Bytes({0x0b, 0x18}), Bytes({0x1f, 0x42, 0x18}), none, none, false, true, true},
        {21, "TSDL216DisplayDM", 16, false, {}, CodePageNone, Bytes({0x02, 0x00}), Bytes({0x02, 0x01}), Bytes({0x03}),
         none, false, false, false},
        {22, "TEpsonLD220DM", 20, false, {Bytes({0x1b, 0x40})}, CodePageDisplayLd220Alt, none, none, none, none, false,
         true, true},
    };
    return models;
}

const TDisplayModel *DisplayModel(int code)
{
    // The loop variable has to be a reference: the address returned must be that of the table row,
    // not of a local copy. A code without a row gives null.
    for (const TDisplayModel &model : DisplayModels()) {
        if (model.Code == code)
            return &model;
    }
    return nullptr;
}

// The code must have a row in DisplayModels(), because the lookup result is dereferenced straight
// away.
TSerialDisplayDM::TSerialDisplayDM(int model, QObject *parent)
    : T_CustomerDisplayDM(parent), ComPort(new PosSerialPort(this)), Model(*DisplayModel(model))
{
    Width = Model.Width;
    SelfScrolling = Model.SelfScrolling;
}

QByteArray TSerialDisplayDM::Coded(const QString &text) const
{
    return InCodePage(text, Model.CodePage);
}

bool TSerialDisplayDM::Send(const QByteArray &bytes)
{
    // An empty sequence counts as sent, so a table row can leave a step blank. A partial write
    // counts as failed; where the row asks for it the port is then closed, and later calls stop at
    // the first test.
    if (!ComPort->IsOpen())
        return false;
    if (bytes.isEmpty())
        return true;
    const bool sent = ComPort->Write(bytes) == bytes.size();
    if (!sent && Model.CloseOnFailedWrite)
        ComPort->Close();
    return sent;
}

QList<QByteArray> TSerialDisplayDM::LineBytes(int line, const QString &text)
{
    return {(line == 1 ? Model.Line1Prefix : Model.Line2Prefix) + Coded(text) + Model.LineSuffix};
}

bool TSerialDisplayDM::WriteLine(int line, QString &text, int mode)
{
    // The base call comes first and gets text by reference, so the bytes are built from the text
    // as that call leaves it.
    const bool fitted = T_CustomerDisplayDM::WriteLine(line, text, mode);
    if (!ComPort->IsOpen())
        return false;
    bool sent = true;
    for (const QByteArray &bytes : LineBytes(line, text))
        sent = Send(bytes) && sent;
    return fitted && sent;
}

void TSerialDisplayDM::StartScroll()
{
    T_CustomerDisplayDM::StartScroll();
    // Only a display that scrolls by itself and has a scroll prefix is given the whole text here;
    // for the others this step sends nothing.
    if (SelfScrolling && !Model.ScrollPrefix.isEmpty())
        Send(Model.ScrollPrefix + Coded(Model.ScrollWithCr ? ScrollText + u'\r' : ScrollText));
}

bool TSerialDisplayDM::OpenDisplay()
{
    // DescriptorBytes can be raised by a driver that needs more settings, as TQT6060DisplayDM
    // does. Bytes beyond that count are dropped.
    if (Params.size() < DescriptorBytes)
        return false;
    Descriptor = Params.left(DescriptorBytes);
    if (!OpenDescriptorPort(*ComPort, Descriptor))
        return false;
    // A failed start-up sequence stops the opening only where the table row says so; otherwise the
    // rest is still sent and the display counts as open.
    for (const QByteArray &bytes : Model.Startup) {
        if (!Send(bytes) && Model.StartupFailureFails)
            return false;
    }
    return true;
}

bool TSerialDisplayDM::CloseDisplay()
{
    CloseDescriptorPort(*ComPort);
    return true;
}

bool TMustek2100DM::Send(const QByteArray &bytes)
{
    // The first failure sticks: from then on every call returns false without touching the port.
    // Trying to send on a closed port counts as such a failure too.
    if (Failed)
        return false;
    const bool sent = TSerialDisplayDM::Send(bytes);
    // Closes the port even when the table row does not ask for it.
    if (!sent && ComPort->IsOpen())
        ComPort->Close();
    Failed = Failed || !sent;
    return sent;
}

bool TPosiflex303DM::CloseDisplay()
{
    // Reports success without closing anything, so the port stays open after this call.
    return true;
}

QByteArray TIBMSureOneDisplayDM::SureOneText(const QString &text)
{
    QByteArray bytes;
    // Works one character at a time because a single line can mix two code pages, which one
    // conversion of the whole text could not produce.
    for (const QChar c : text) {
        // The Greek letters but ΐ and ΰ go out in code page 869, everything else as it is.
        const bool greek = c.unicode() >= 0x0386 && c.unicode() <= 0x03ce && c != QChar(0x0390) && c != QChar(0x03b0);
        const QByteArray coded = ConvertCodePage(QString(c), greek ? int(CodePageDosGreek2) : int(CodePageWindowsGreek));
        // The '?' only stands in for the range test when nothing came out of the conversion. Its
        // value 63 lies below 134, so a Greek letter without a code falls back to the Windows code
        // page.
        const quint8 byte = coded.isEmpty() ? quint8('?') : quint8(coded.at(0));
        // Greek letters keep their first code only from 134 to 253: 0xD6 (214) is kept, 0x3F (63)
        // is replaced by the Windows Greek byte.
        bytes += greek && (byte < 134 || byte > 253) ? ConvertCodePage(QString(c), CodePageWindowsGreek) : coded;
    }
    return bytes;
}

QList<QByteArray> TIBMSureOneDisplayDM::LineBytes(int line, const QString &text)
{
    return {(line == 1 ? Model.Line1Prefix : Model.Line2Prefix) + SureOneText(text)};
}

void TDSP800FDisplayDM::StartScroll()
{
    // The table row has SelfScrolling off, so the inherited step sends no scroll text. It is sent
    // here instead, without a CR.
    TSerialDisplayDM::StartScroll();
    Send(Model.ScrollPrefix + Coded(ScrollText));
}

bool TDSP800FDisplayDM::CloseDisplay()
{
    DelayTicks(1);
    return TSerialDisplayDM::CloseDisplay();
}

bool TUTCSDisplayDM::OpenDisplay()
{
    // Forgetting the last line makes the first write after opening go out without a line feed,
    // whichever line it is for.
    LastLine = 0;
    return TSerialDisplayDM::OpenDisplay();
}

QList<QByteArray> TUTCSDisplayDM::LineBytes(int line, const QString &text)
{
    const QByteArray repeat = line == LastLine ? QByteArray("\n") : QByteArray();
    LastLine = line;
    return {repeat + Model.Line1Prefix + Coded(text)};
}

TQT6060DisplayDM::TQT6060DisplayDM(QObject *parent) : TSerialDisplayDM(17, parent)
{
    // The base class reads five or more settings from Params according to this count; the seventh
    // byte is the option that OpenDisplay uses.
    DescriptorBytes = 7;
}

bool TQT6060DisplayDM::OpenDisplay()
{
    if (!TSerialDisplayDM::OpenDisplay())
        return false;
    // Index 6 exists because the base method has refused anything shorter than DescriptorBytes.
    // Options 0 to 6 are sent as 1 to 7, and any higher value as 0.
    const int option = quint8(Descriptor.at(6));
    Send(Bytes({0x1b, 0x27, option < 7 ? option + 1 : 0}));
    // The display is open when its port is (it once answered true whatever the port did).
    return ComPort->IsOpen();
}

bool TQT6060DisplayDM::CloseDisplay()
{
    // Has to go out before the base method closes the port.
    Send(Bytes({0x1b, 0x27, 0x00}));
    return TSerialDisplayDM::CloseDisplay();
}

QList<QByteArray> TQT6060DisplayDM::LineBytes(int line, const QString &text)
{
    const char letter = line == 1 ? 'A' : 'B';
    // Every write starts with this block. A numeric text then takes two more, one with the line's
    // letter but without the text and one that carries the number; other text follows the letter
    // directly in a single block.
    QList<QByteArray> parts{Bytes({0x1b, 0x51, 0x43, 0x00, 0x20, 0x0d})};
    if (IsNumericText(text.trimmed(), true)) {
        parts << Bytes({0x1b, 0x51, letter, 0x00, 0x16, 0x0d})
              << Bytes({0x1b, 0x51, 0x43}) + Coded(text) + Bytes({0x20, 0x0d});
    } else {
        parts << Bytes({0x1b, 0x51, letter}) + Coded(text) + Bytes({0x16, 0x0d});
    }
    return parts;
}

QList<QByteArray> TIdleRedrawDisplayDM::LineBytes(int line, const QString &text)
{
    // Outside state 7 a line is written normally and the stored text is forgotten, so the next
    // time in state 7 starts afresh.
    if (State != 7) {
        StoredLine2.clear();
        return TSerialDisplayDM::LineBytes(line, text);
    }
    if (StoredLine2.isEmpty())
        StoredLine2 = text;
    return TSerialDisplayDM::LineBytes(1, text) + TSerialDisplayDM::LineBytes(2, StoredLine2);
}

TWebPrimeDisplayDM::TWebPrimeDisplayDM(QObject *parent) : T_CustomerDisplayDM(parent)
{
    Width = 20;
    SelfScrolling = false;
    // The first call returns the loader, which may be unset; the second pair of parentheses runs
    // it. Without a library the object is still built, with the reason in LoadError, and the other
    // methods test m_library before using it.
    if (WebPrimeLibraryLoader())
        m_library = WebPrimeLibraryLoader()();
    if (!m_library)
        LoadError = WebPrimeLibraryMissingText();
}

TWebPrimeDisplayDM::~TWebPrimeDisplayDM() = default;

QString &TWebPrimeDisplayDM::LastText()
{
    // One text for all objects of this class, so it outlives a display that is closed and created
    // again.
    static QString text;
    return text;
}

std::array<QString, 3> TWebPrimeDisplayDM::SplitLine(const QString &line)
{
    const QString blank(1, u' ');
    // Unused parts hold one blank rather than being empty.
    std::array<QString, 3> parts{blank, blank, blank}; // plain text, label, amount
    // Applies only when the first colon is at index 12 and a number follows. "TOTAL" padded to 12
    // characters and followed by ":1250" gives the label "TOTAL", six blanks, a colon and a blank,
    // and the amount "1250" right-aligned in 16 characters. Moving the colon one place left makes
    // room for the blank within the 13 characters.
    if (line.indexOf(u':') == 12) {
        QString number = line.mid(13, 20);
        number.remove(u' ');
        if (IsNumericText(number, true)) {
            QString label = line;
            label[11] = u':';
            label[12] = u' ';
            parts[1] = label.left(13);
            parts[2] = number.left(16).rightJustified(16, u' ');
            return parts;
        }
    }
    // Inner blanks are ignored only for the test; they stay in the amount, which is cut to 16
    // characters.
    if (NumberWithoutBlanks(line)) {
        parts[2] = line.trimmed().left(16).rightJustified(16, u' ');
        return parts;
    }
    parts[0] = line + u' ';
    return parts;
}

bool TWebPrimeDisplayDM::sendLines()
{
    const auto first = SplitLine(m_lines[0]);
    const auto second = SplitLine(m_lines[1]);
    return m_library && m_library->SendDataToLcd({first[2], second[2], first[0], first[1], second[0], second[1]}) == 1;
}

bool TWebPrimeDisplayDM::OpenDisplay()
{
    if (!m_library || !m_library->HasDisplayEntries() || m_library->ConnectLcd() != 1)
        return false;
    m_library->SetBacklight(1);
    m_library->SetCodePage(1253);
    return true;
}

bool TWebPrimeDisplayDM::WriteLine(int line, QString &text, int)
{
    // There are just two stored lines, so any other number is refused before it is used as an
    // index.
    if (line != 1 && line != 2)
        return false;
    m_lines[std::size_t(line - 1)] = text;
    // A blank line is shown but does not replace the remembered text.
    if (!text.trimmed().isEmpty())
        LastText() = text;
    return sendLines();
}

void TWebPrimeDisplayDM::StartScroll()
{
    T_CustomerDisplayDM::StartScroll();
    LastText() = m_lines[1];
    if (m_library)
        m_library->SendDataToLcd({QStringLiteral(" "), QStringLiteral(" "), ScrollText, QStringLiteral(" "),
                                  LastText() + u' ', QStringLiteral(" ")});
}

bool TWebPrimeDisplayDM::CloseDisplay()
{
    if (!m_library)
        return false;
    m_library->SetBacklight(0);
    m_library->SendDataToLcd({QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                              m_lines[1] + u' ', QStringLiteral(" ")});
    return m_library->DisconnectLcd() == 1;
}

namespace {

std::unique_ptr<T_CustomerDisplayDM> MakeDisplay(int code)
{
    // The cases must cover the same codes as DisplayModels(). A row added there without a case
    // here would be registered with a factory that returns null.
    switch (code) {
    case 1:
        return std::make_unique<TMustek2100DM>();
    case 2:
        return std::make_unique<TPartner7220DM>();
    case 3:
        return std::make_unique<TPosiflex303DM>();
    case 5:
        return std::make_unique<TIBMSureOneDisplayDM>();
    case 10:
        return std::make_unique<TDSP800FDisplayDM>();
    case 12:
        return std::make_unique<TUTCSDisplayDM>();
    case 17:
        return std::make_unique<TQT6060DisplayDM>();
    case 19:
        return std::make_unique<TProlineVFDDM>();
    case 21:
        return std::make_unique<TSDL216DisplayDM>();
    case 22:
        return std::make_unique<TEpsonLD220DM>();
    case 4:
        return std::make_unique<TProlineSDL216DM>();
    case 6:
        return std::make_unique<TIBMVFDDisplayDM>();
    case 7:
        return std::make_unique<TCD5220DisplayDM>();
    case 9:
        return std::make_unique<TDSP800DisplayDM>();
    case 11:
        return std::make_unique<TEpsonPosD101DisplayDM>();
    case 13:
        return std::make_unique<TUTCPDisplayDM>();
    case 14:
        return std::make_unique<TAEDEXDisplayDM>();
    case 15:
        return std::make_unique<TADM788DisplayDM>();
    case 18:
        return std::make_unique<TEpson437DM>();
    case 20:
        return std::make_unique<TPosiflexPD6207DM>();
    default:
        return nullptr;
    }
}

} // namespace

void RegisterDisplayDrivers(TPeripheralRegistry &registry, std::function<void(const QString &text)> showError)
{
    registry.OnScreenDisplay = [](T_PointOfSalesDM &) { return std::make_unique<TOnScreenDisplayDM>(); };
    for (const TDisplayModel &model : DisplayModels()) {
        // The code is captured by value because the factory runs later, when the loop variable is
        // gone.
        const int code = model.Code;
        registry.CustomerDisplays[code] = [code](T_PointOfSalesDM &) { return MakeDisplay(code); };
    }
    // The factory holds its own copy of showError, which may be empty. A load error is reported
    // each time a display is created, and the object is returned all the same; its OpenDisplay
    // then answers false.
    registry.CustomerDisplays[8] = [showError](T_PointOfSalesDM &) -> std::unique_ptr<T_CustomerDisplayDM> {
        auto display = std::make_unique<TWebPrimeDisplayDM>();
        if (!display->LoadError.isEmpty() && showError)
            showError(display->LoadError);
        return display;
    };
}

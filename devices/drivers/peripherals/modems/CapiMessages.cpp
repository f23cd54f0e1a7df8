/*
 * Turns the raw bytes of CAPI messages into small structures and builds the requests and responses
 * sent back. Each parameter reader goes through ReaderFor, which checks the header and the
 * expected command pair, then takes the fields in wire order from a TReader and looks at Ok() once
 * at the end. The builders chain calls on a TWriter, whose constructor lays down the header and
 * whose Done() fills in the length last. The remaining functions turn number structures and
 * disconnect reasons into display text. Nothing is shared between calls, so the functions keep no
 * state.
 */
#include "CapiMessages.h"

#include <QtEndian>

namespace CapiMessages {

namespace {

// Both the smallest length word accepted and the offset at which the parameters begin.
constexpr int HeaderSize = 8;
// Counts the digits kept before a zero is put in front, so a finished number can have 12
// characters.
constexpr int NumberLength = 11;

// Reads little-endian words and CAPI structures from a message, failing
// (and staying failed) at the first one that runs past the message.
class TReader
{
public:
    // Cutting the copy to the length word keeps bytes received after the message's declared end
    // from being read as parameters.
    TReader(const QByteArray &message, int length) : m_data(message.left(length)), m_at(HeaderSize) {}

    bool Ok() const { return m_ok; }
    quint16 Word()
    {
        if (!need(2))
            return 0;
        const quint16 value = qFromLittleEndian<quint16>(m_data.constData() + m_at);
        m_at += 2;
        return value;
    }
    quint32 Dword()
    {
        if (!need(4))
            return 0;
        const quint32 value = qFromLittleEndian<quint32>(m_data.constData() + m_at);
        m_at += 4;
        return value;
    }
    // A structure: a length byte (255: a length word follows) and that many bytes.
    QByteArray Struct()
    {
        if (!need(1))
            return {};
        // The cast matters where char is signed: without it 0xFF would read as -1 and the long
        // form would not be recognised.
        int length = quint8(m_data.at(m_at));
        ++m_at;
        if (length == 0xFF) {
            // The word is read from just after the 255 marker. When it is missing, the reader has
            // already failed and the zero it returned must not pass for an empty structure.
            length = Word();
            if (!m_ok)
                return {};
        }
        if (!need(length))
            return {};
        const QByteArray content = m_data.mid(m_at, length);
        m_at += length;
        return content;
    }

private:
    bool need(int count)
    {
        // The count is at most 65535 and the position stays within the message, so the sum cannot
        // overflow an int.
        if (m_ok && m_at + count <= m_data.size())
            return true;
        // The failure is permanent, so later reads return zero or empty and a caller can read a
        // whole run of fields before it checks Ok() once.
        m_ok = false;
        return false;
    }

    QByteArray m_data;
    int m_at;
    bool m_ok = true;
};

// Answers nothing when the header is invalid or belongs to another kind of message, so a reader
// never interprets the parameters of a different command.
std::optional<TReader> ReaderFor(const QByteArray &message, quint8 command, quint8 subcommand)
{
    const std::optional<THeader> header = ReadHeader(message);
    if (!header || header->Command != command || header->Subcommand != subcommand)
        return std::nullopt;
    return TReader(message, header->Length);
}

// Builds a message front to back. The methods return the writer itself so that the parameters can
// be chained in wire order.
class TWriter
{
public:
    TWriter(quint16 applicationId, quint8 command, quint8 subcommand, quint16 number)
    {
        // Holds the place of the total length, which is known only when Done() runs.
        Word(0);
        Word(applicationId);
        m_data += char(command);
        m_data += char(subcommand);
        Word(number);
    }
    TWriter &Word(quint16 value)
    {
        char bytes[2];
        qToLittleEndian(value, bytes);
        m_data.append(bytes, 2);
        return *this;
    }
    TWriter &Dword(quint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_data.append(bytes, 4);
        return *this;
    }
    TWriter &EmptyStructs(int count)
    {
        // A structure with no content is a single zero length byte, so count bytes make count
        // empty structures.
        m_data.append(count, '\0');
        return *this;
    }
    // The message padded with zero bytes to length (when shorter), its length word set.
    QByteArray Done(int length = 0)
    {
        // Padding only lengthens: an ALERT_REQ has 8 + 4 + 1 = 13 bytes and grows to 20, while the
        // default length 0 leaves a message as it is.
        if (m_data.size() < length)
            m_data.append(length - m_data.size(), '\0');
        // Written after the padding so that the length word counts the padding too.
        qToLittleEndian(quint16(m_data.size()), m_data.data());
        return m_data;
    }

private:
    QByteArray m_data;
};

// The cut to 11 digits comes before the zero is added: "2101234567" gives "02101234567", and empty
// input gives "0".
QString WithLeadingZero(const QByteArray &digits)
{
    QString number = QString::fromLatin1(digits.left(NumberLength));
    if (!number.startsWith(u'0'))
        number.prepend(u'0');
    return number;
}

} // namespace

std::optional<THeader> ReadHeader(const QByteArray &message)
{
    if (message.size() < HeaderSize)
        return std::nullopt;
    const char *data = message.constData();
    THeader header;
    header.Length = qFromLittleEndian<quint16>(data);
    header.ApplicationId = qFromLittleEndian<quint16>(data + 2);
    header.Command = quint8(data[4]);
    header.Subcommand = quint8(data[5]);
    header.Number = qFromLittleEndian<quint16>(data + 6);
    // TReader relies on this check: the length is at least the header it skips and no more than
    // the bytes present.
    if (header.Length < HeaderSize || header.Length > message.size())
        return std::nullopt;
    return header;
}

std::optional<TConnectInd> ReadConnectInd(const QByteArray &message)
{
    std::optional<TReader> reader = ReaderFor(message, Connect, Ind);
    if (!reader)
        return std::nullopt;
    TConnectInd indication;
    indication.Plci = reader->Dword();
    // Read only to move past it; without this the called-party structure would start two bytes too
    // early.
    reader->Word(); // the CIP value
    indication.CalledParty = reader->Struct();
    indication.CallingParty = reader->Struct();
    // One check is enough here, because a failure in an earlier field also fails the ones after
    // it.
    if (!reader->Ok())
        return std::nullopt;
    return indication;
}

std::optional<TDisconnectInd> ReadDisconnectInd(const QByteArray &message)
{
    std::optional<TReader> reader = ReaderFor(message, Disconnect, Ind);
    if (!reader)
        return std::nullopt;
    TDisconnectInd indication;
    indication.Plci = reader->Dword();
    indication.Reason = reader->Word();
    if (!reader->Ok())
        return std::nullopt;
    return indication;
}

std::optional<quint16> ReadListenConfInfo(const QByteArray &message)
{
    std::optional<TReader> reader = ReaderFor(message, Listen, Conf);
    if (!reader)
        return std::nullopt;
    reader->Dword(); // the controller
    const quint16 info = reader->Word();
    if (!reader->Ok())
        return std::nullopt;
    return info;
}

std::optional<quint32> ReadInfoIndPlci(const QByteArray &message)
{
    std::optional<TReader> reader = ReaderFor(message, Info, Ind);
    if (!reader)
        return std::nullopt;
    const quint32 plci = reader->Dword();
    if (!reader->Ok())
        return std::nullopt;
    return plci;
}

QByteArray ListenReq(quint16 applicationId, quint32 controller, quint32 cipMask)
{
    // The header and four dwords make 24 bytes, the two empty structures 26, and Done() pads the
    // message to 28.
    return TWriter(applicationId, Listen, Req, 1).Dword(controller).Dword(0).Dword(cipMask).Dword(0).EmptyStructs(2).Done(28);
}

QByteArray AlertReq(quint16 applicationId, quint32 plci)
{
    return TWriter(applicationId, Alert, Req, 0).Dword(plci).EmptyStructs(1).Done(20);
}

// The length is 8 + 4 + 2 + 5 = 19 bytes, with no padding.
QByteArray ConnectResp(quint16 applicationId, quint32 plci, quint16 reject)
{
    // B protocol, connected number, connected subaddress, LLC, additional information.
    return TWriter(applicationId, Connect, Resp, 0).Dword(plci).Word(reject).EmptyStructs(5).Done();
}

QByteArray DisconnectResp(quint16 applicationId, quint32 plci)
{
    return TWriter(applicationId, Disconnect, Resp, 0).Dword(plci).Done();
}

QByteArray InfoResp(quint16 applicationId, quint32 plci)
{
    return TWriter(applicationId, Info, Resp, 0).Dword(plci).Done();
}

QString CalledNumber(const QByteArray &calledParty)
{
    // Structure content that is empty or holds only the type byte gives "0", not an empty string.
    return WithLeadingZero(calledParty.mid(1));
}

QString CallerNumber(const QByteArray &callingParty, const QString &privateText)
{
    // Two bytes or fewer leave no digits after the type bytes, which is taken as a withheld
    // number.
    if (callingParty.size() < 3)
        return privateText;
    return WithLeadingZero(callingParty.mid(2));
}

QString ReasonText(quint16 reason)
{
    switch (reason) {
    case 0:
        return QStringLiteral("No cause available");
    case 0x3301:
        return QStringLiteral("Protocol error,Layer1");
    case 0x3302:
        return QStringLiteral("Protocol error,Layer2");
    case 0x3303:
        return QStringLiteral("Protocol error,Layer3");
    case 0x3304:
        return QStringLiteral("Another application got thant call");
    case 0x3305:
        return QStringLiteral("Cleared by Call Control Supervisor");
    case 0x349A:
        return QStringLiteral("External handset opened the line");
    case 0x349F:
        return QStringLiteral("Line Closed");
    default:
        // A reason not listed above is shown in decimal, so 0x3490 appears as "13456".
        return QString::number(reason);
    }
}

} // namespace CapiMessages

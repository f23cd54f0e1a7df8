/*
 * Answers the records of store terminals. ProcessRecord marks the connection busy and passes the
 * record to Dispatch, which replies at once or hands it to a helper for login, price, file or
 * order. An upload grows in m_buffer from RAW_DATA_RECORD through RAW_DATA_CONTINUE and is parsed
 * at RAW_DATA_END. A download starts with REQUEST_FILE, and each RESPONSE_RECORD of the terminal
 * then pulls the next chunk. Both states belong to the module, not to a connection.
 */
#include "STORERemoteModuleDM.h"

#include "ConnectionPacket.h"
#include "LinkEvents.h"

#include <devices/drivers/peripherals/StoreOrder.h>

#include <core/data/displayformat.h>
#include <core/text/codepages.h>

#include <QStringList>

#include <cmath>

namespace {

// The first buffer of an upload, and what it grows by.
constexpr qsizetype FirstUploadBuffer = 200000;
// With 199990 bytes used, a further 500 no longer fit in 200000, so the buffer becomes 199990 +
// 500 + 30000 = 230490 bytes. The slack spares a reallocation on every packet.
constexpr qsizetype UploadGrowth = 30000;

// Clears the connection's keep-alive flag however the record's handling ends.
class TBusyConnection
{
public:
    // Accepts a null connection and then does nothing, as ProcessRecord builds the guard before
    // any check of the pointer.
    explicit TBusyConnection(TUserConnection *connection)
        : m_connection(connection)
    {
        if (m_connection)
            m_connection->KeepAlive = true;
    }
    ~TBusyConnection()
    {
        if (m_connection)
            m_connection->KeepAlive = false;
    }
    // A copy would clear the flag when it is destroyed, while the record is still being handled.
    TBusyConnection(const TBusyConnection &) = delete;
    TBusyConnection &operator=(const TBusyConnection &) = delete;

private:
    TUserConnection *m_connection;
};

// Builds a REQUEST_FILE payload: the stage byte, a zero byte, then the text in the Greek code
// page. Stage 1 goes with the first chunk and 2 with the later ones; the closing record with stage
// 3 has no text and is built in Dispatch.
QByteArray FileChunk(char stage, const QString &chunk)
{
    QByteArray bytes;
    bytes.append(stage);
    bytes.append('\0');
    bytes.append(ConvertCodePage(chunk, CodePageWindowsGreek));
    return bytes;
}

} // namespace

qint32 TerminalPriceHundredths(const QString &answer)
{
    bool ok = false;
    const double value = StrToFloat(answer.trimmed(), &ok);
    // The range is checked before the cast, because converting a double that does not fit into
    // qint32 is undefined. Infinity and NaN are turned away for the same reason.
    if (!ok || !std::isfinite(value) || std::fabs(value * 100) > 2147483647.0)
        return -1;
    // An exact 12.5 hundredths gives 12 and 13.5 gives 14; a plain 12.5 in the answer gives 1250.
    return qint32(std::nearbyint(value * 100)); // the default rounding: half to even
}

T_STORERemoteModuleDM::T_STORERemoteModuleDM(QObject *parent)
    : T_RemoteModuleDM(parent)
{
}

QString T_STORERemoteModuleDM::GetRecordName(qint32 recordType) const
{
    static const QStringList names {
        QStringLiteral("PING_RECORD"),
        QStringLiteral("RESPONSE_RECORD"),
        QStringLiteral("LOGIN_RECORD"),
        QStringLiteral("LOGOUT_RECORD"),
        QStringLiteral("ASKPRICE_RECORD"),
        QStringLiteral("RAW_DATA_RECORD"),
        QStringLiteral("RAW_DATA_CONTINUE"),
        QStringLiteral("RAW_DATA_END"),
        QStringLiteral("REQUEST_FILE"),
    };
    return RecordNameFromList(recordType, names);
}

void T_STORERemoteModuleDM::InitProtocol()
{
    ConnectionModule->KeepAliveType = PING_RECORD;
    ConnectionModule->KeepAliveText = QByteArray(1, '\x01');
}

// An exception from the handling ends here and does not reach the connection module; the record
// then simply gets no further reply.
void T_STORERemoteModuleDM::ProcessRecord(TUserConnection *connection, const TConnectionPacket &packet)
{
    // The decision holds for one record only. Login and Dispatch set it, and it is acted on below
    // once they have returned.
    m_removeConnection = false;
    {
        // The inner block ends the guard's life before RemoveConnection. Its destructor writes to
        // the connection, which must still exist at that moment.
        const TBusyConnection busy(connection);
        try {
            Dispatch(connection, packet);
        } catch (...) {
        }
    }
    // A terminal that logged out or was refused goes last: nothing touches its
    // record after that.
    if (m_removeConnection && ConnectionModule && connection)
        ConnectionModule->RemoveConnection(connection->Socket);
}

void T_STORERemoteModuleDM::Reply(TUserConnection *connection, qint32 recordType, const QByteArray &payload)
{
    if (ConnectionModule)
        ConnectionModule->SendRecord(connection, recordType, payload);
}

void T_STORERemoteModuleDM::Acknowledge(TUserConnection *connection, bool accepted)
{
    Reply(connection, RESPONSE_RECORD, QByteArray(1, accepted ? '\x01' : '\x00'));
}

// Calls OnDataRequest without testing it, so callers check that it is set first. An empty result
// means there is no data. What the handler raises passes through to ProcessRecord.
QString T_STORERemoteModuleDM::Ask(int kind, const QString &key) const
{
    QString result;
    OnDataRequest(kind, key, result);
    return result;
}

void T_STORERemoteModuleDM::Dispatch(TUserConnection *connection, const TConnectionPacket &packet)
{
    const QByteArray &data = packet.Payload;
    switch (packet.RecordType) {
    case PING_RECORD:
        Reply(connection, PING_RECORD, QByteArray(1, '\x01'));
        break;
    case RESPONSE_RECORD:
        // Outside a download a RESPONSE_RECORD is a bare acknowledgement and gets no answer.
        if (m_fileTransfer && OnDataRequest) {
            const QString chunk = Ask(NextChunkRequest, QString());
            if (chunk.isEmpty()) {
                // The explicit length keeps the zero byte, at which a plain C string would end.
                Reply(connection, REQUEST_FILE, QByteArray("\x03\x00", 2));
                m_fileTransfer = false;
            } else {
                Reply(connection, REQUEST_FILE, FileChunk('\x02', chunk));
            }
        }
        break;
    case LOGIN_RECORD:
        Login(connection, data);
        break;
    case LOGOUT_RECORD:
        // The reply goes out while the connection is still registered; ProcessRecord removes it
        // after Dispatch returns.
        Acknowledge(connection);
        FireSafely(OnUserLogin, connection, false);
        m_removeConnection = true;
        break;
    case ASKPRICE_RECORD:
        AskPrice(connection, data);
        break;
    case RAW_DATA_RECORD:
        // A new upload replaces whatever an unfinished one left behind. The buffer is made larger
        // than its content, so m_used, not the buffer size, tells how many bytes are valid.
        m_buffer = data;
        m_buffer.resize(qMax(FirstUploadBuffer, data.size()));
        m_used = data.size();
        Acknowledge(connection);
        break;
    case RAW_DATA_CONTINUE: {
        // The bytes the packet carries (its length less the header, never more
        // than it holds).
        const qsizetype n
            = qBound(qsizetype(0), qsizetype(packet.Length) - TConnectionPacket::HeaderSize, data.size());
        // The extra 1 leaves at least one unused byte behind the data after each continuation.
        if (m_buffer.size() < m_used + n + 1)
            m_buffer.resize(m_used + n + UploadGrowth);
        std::copy(data.constBegin(), data.constBegin() + n, m_buffer.begin() + m_used);
        m_used += n;
        Acknowledge(connection);
        break;
    }
    case RAW_DATA_END:
        OrderEnd(connection);
        break;
    case REQUEST_FILE:
        RequestFile(connection, data);
        break;
    default:
        break;
    }
}

// The payload is the user id in byte 0, the length of the login in byte 1 and its text from byte
// 2. A length beyond the payload yields just the bytes present, since mid stops at the end.
void T_STORERemoteModuleDM::Login(TUserConnection *connection, const QByteArray &data)
{
    bool accepted = true;
    try {
        const int size = data.size() > 1 ? quint8(data.at(1)) : 0;
        const QString login = ConvertCodePage(data.mid(2, size), CodePageWindowsGreek);
        if (OnCheckLogin)
            OnCheckLogin(login, accepted);
        // Set before OnUserLogin fires, so that the handler already sees the id.
        if (accepted)
            connection->UserId = data.isEmpty() ? 0 : quint8(data.at(0));
        if (OnUserLogin)
            OnUserLogin(connection, accepted);
    } catch (...) {
    }
    // A refused terminal is told so before its connection is removed.
    Acknowledge(connection, accepted);
    m_removeConnection = !accepted;
}

// The barcode length is in byte 3 and its text starts at byte 4; the first three bytes are not
// read. An empty answer is refused, while an answer that is no number still goes out as a price
// record holding -1.
void T_STORERemoteModuleDM::AskPrice(TUserConnection *connection, const QByteArray &data)
{
    if (!OnDataRequest) {
        Acknowledge(connection, false);
        return;
    }
    const int size = data.size() > 3 ? quint8(data.at(3)) : 0;
    const QString barcode = ConvertCodePage(data.mid(4, size), CodePageWindowsGreek);
    const QString answer = Ask(PriceRequest, barcode);
    if (answer.isEmpty()) {
        Acknowledge(connection, false);
        return;
    }
    QByteArray price;
    AppendLe32(price, TerminalPriceHundredths(answer));
    Reply(connection, ASKPRICE_RECORD, price);
}

void T_STORERemoteModuleDM::RequestFile(TUserConnection *connection, const QByteArray &data)
{
    if (!OnDataRequest) {
        Acknowledge(connection, false);
        return;
    }
    const int fileNumber = data.size() > 3 ? quint8(data.at(3)) : 0;
    // The first request names the file by its number and its answer only tells whether there is
    // one; the content comes from the NextChunkRequest calls that follow.
    if (Ask(fileNumber, QString()).isEmpty()) {
        Acknowledge(connection, false);
        return;
    }
    m_fileTransfer = true;
    const QString chunk = Ask(NextChunkRequest, QString());
    if (chunk.isEmpty())
        Acknowledge(connection);
    else
        Reply(connection, REQUEST_FILE, FileChunk('\x01', chunk));
}

void T_STORERemoteModuleDM::OrderEnd(TUserConnection *connection)
{
    // Acknowledged before parsing, so the terminal does not wait for the order handler and is not
    // told whether the document could be parsed.
    Acknowledge(connection);
    if (OnOrderReceived) {
        TSTOREOrder order;
        // The length is m_used because the rest of the buffer is spare room. An end record without
        // an upload gives a length of 0.
        if (order.ParseData(m_buffer.constData(), qMin(m_used, m_buffer.size())))
            FireSafely(OnOrderReceived, order);
    }
    m_buffer.clear();
    m_used = 0;
}

#pragma once

#include <devices/links/ConnectionDM.h>
#include <devices/links/ConnectionPacket.h>
#include <devices/links/FNBTables.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <vector>

// Runs the event loop until done() holds or five seconds pass; whether it holds.
inline bool PumpUntil(const std::function<bool()> &done, int milliseconds = 5000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (elapsed.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A packet's bytes written field by field, independent of the link's own encoder.
inline QByteArray WirePacket(qint32 type, const QByteArray &payload, qint32 sequence = 0, qint32 length = -1)
{
    QByteArray bytes = QByteArray::fromHex("00feef00");
    AppendLe32(bytes, type);
    AppendLe32(bytes, sequence);
    AppendLe32(bytes, length < 0 ? 28 + static_cast<qint32>(payload.size()) : length);
    AppendLe32(bytes, 0);
    AppendLe32(bytes, 7);
    AppendLe32(bytes, 0);
    bytes.append(payload);
    return bytes;
}

// One packet as a handheld reads it off the wire.
struct WireRecord
{
    qint32 type = 0;
    qint32 sequence = 0;
    QByteArray payload;
};

// A waiter handheld on loopback, scripted by the test: it writes records byte for
// byte and collects every record the program sends it.
class FakeHandheld
{
public:
    explicit FakeHandheld(int port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read(); });
        m_socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        PumpUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    QTcpSocket &socket() { return m_socket; }
    void send(qint32 type, const QByteArray &payload = QByteArray()) { sendRaw(WirePacket(type, payload)); }
    void sendRaw(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // The next count records (waiting for them); fewer when they do not come.
    QList<WireRecord> take(int count)
    {
        PumpUntil([this, count] { return m_records.size() >= count; });
        QList<WireRecord> records = m_records.mid(0, count);
        m_records.remove(0, records.size());
        return records;
    }
    WireRecord takeOne()
    {
        const QList<WireRecord> records = take(1);
        return records.isEmpty() ? WireRecord { -1, -1, {} } : records.first();
    }
    // Records that arrived without being taken.
    const QList<WireRecord> &waiting() const { return m_records; }

private:
    void read()
    {
        m_buffer.append(m_socket.readAll());
        while (m_buffer.size() >= 28) {
            const qint32 length = ReadLe32(m_buffer, 12);
            if (m_buffer.size() < length)
                return;
            m_records.append({ ReadLe32(m_buffer, 4), ReadLe32(m_buffer, 8), m_buffer.mid(28, length - 28) });
            m_buffer.remove(0, length);
        }
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QList<WireRecord> m_records;
};

// A 125-byte order line of a handheld with its price id and status.
inline QByteArray OrderLine(qint32 priceId, qint32 status)
{
    QByteArray line(FNBLineSize, '\0');
    QByteArray head;
    AppendLe32(head, priceId);
    line.replace(0, 4, head);
    SetFNBLineStatus(line, status);
    return line;
}

// Tables in the handheld's form, written as a handheld does.
struct HandheldOrder
{
    int orderNo;
    quint32 stamp;
    QList<QByteArray> lines;
};
struct HandheldBill
{
    int billNo;
    qint32 status;
    std::vector<HandheldOrder> orders;
};
inline QByteArray HandheldTable(int number, int version, int status, const std::vector<HandheldBill> &bills)
{
    QByteArray bytes;
    AppendLe16(bytes, static_cast<quint16>(number));
    AppendLe16(bytes, static_cast<quint16>(version));
    AppendLe16(bytes, static_cast<quint16>(status));
    bytes.append(static_cast<char>(bills.size()));
    for (const HandheldBill &bill : bills) {
        AppendLe16(bytes, static_cast<quint16>(number));
        AppendLe16(bytes, static_cast<quint16>(bill.billNo));
        AppendLe32(bytes, bill.status);
        bytes.append(static_cast<char>(bill.orders.size()));
        for (const HandheldOrder &order : bill.orders) {
            bytes.append(static_cast<char>(order.orderNo));
            bytes.append(static_cast<char>(order.lines.size()));
            AppendLe32(bytes, static_cast<qint32>(order.stamp));
            for (const QByteArray &line : order.lines)
                bytes.append(line);
        }
    }
    return bytes;
}

// The connection module over a transport that keeps what it sends.
class RecordingConnectionDM final : public T_ConnectionDM
{
public:
    struct Sent
    {
        TUserConnection *to;
        TConnectionPacket packet;
    };
    std::vector<Sent> sent;

    std::vector<qint32> sentTypes(const TUserConnection *to) const
    {
        std::vector<qint32> types;
        for (const Sent &s : sent)
            if (s.to == to)
                types.push_back(s.packet.RecordType);
        return types;
    }

protected:
    bool SendPacket(TUserConnection *connection, const TConnectionPacket &packet) override
    {
        sent.push_back({ connection, packet });
        return true;
    }
};

#include <devices/links/ActiveSyncRapi.h>

#include <map>

// The storage of a handheld in the cradle, kept in memory by the test.
struct MemoryStorage
{
    bool docked = true;
    std::map<QString, QByteArray> files;
    // Writes accepted before the device fails (-1: never fails).
    int writesLeft = -1;
};

// The cradle link to a MemoryStorage.
class MemoryDevice final : public TActiveSyncDevice
{
public:
    explicit MemoryDevice(MemoryStorage &storage)
        : m_storage(storage)
    {
    }

    bool Connect() override { return m_storage.docked; }
    void Disconnect() override { m_open.clear(); }
    int CreateFile(const QString &path, bool forWriting) override
    {
        if (!m_storage.docked)
            return -1;
        if (forWriting)
            m_storage.files[path].clear();
        else if (!m_storage.files.count(path))
            return -1;
        m_open[++m_next] = { path, 0 };
        return m_next;
    }
    qint64 GetFileSize(int handle) override { return m_storage.files[m_open.at(handle).first].size(); }
    qint64 ReadFile(int handle, char *data, qint64 maxSize) override
    {
        auto &[path, position] = m_open.at(handle);
        const QByteArray chunk = m_storage.files[path].mid(position, maxSize);
        std::copy(chunk.begin(), chunk.end(), data);
        position += chunk.size();
        return chunk.size();
    }
    bool WriteFile(int handle, const char *data, qint64 size) override
    {
        if (m_storage.writesLeft == 0)
            return false;
        if (m_storage.writesLeft > 0)
            --m_storage.writesLeft;
        m_storage.files[m_open.at(handle).first].append(data, size);
        return true;
    }
    void CloseHandle(int handle) override { m_open.erase(handle); }
    bool DeleteFile(const QString &path) override { return m_storage.files.erase(path) > 0; }
    bool FileExists(const QString &path) override { return m_storage.files.count(path) > 0; }

private:
    MemoryStorage &m_storage;
    std::map<int, std::pair<QString, qsizetype>> m_open;
    int m_next = 0;
};

#pragma once

#include <testsupport/devices/pacedline.h>
#include <testsupport/devices/ptydevice.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

// A Sarema XT-232 register on the master side of a pty. Whenever it waits it
// sends a status frame (0x22 while a receipt is open, ':' when idle) and
// again at every IdleTick; an ESC then claims the line until the host's
// frame. It ACKs good frames and NAKs bad ones, sends its own frames until
// the host ACKs them (again after a NAK), and runs what it is sent: ">"
// record reads (')' then the record), "<" record writes ('(' then the
// data), "%" display texts, report letters with "nF" (the report lines),
// and key sequences, which it echoes: "q*nP" asks the host for PLU n with a
// '?' frame and registers the item the host answers with an '&' frame;
// "|9m" and "|0m" make the next item a refund or a void; "c|3m" and
// "c|4m" discounts; "c|nt" and "|1t" tenders, after which a paid receipt
// ends with its two '/' lines. Frames of the register's own keyboard are
// queued with Type.
class TSaremaXTDevice
{
public:
    TSaremaXTDevice();

    PtyDevice Pty;

    static quint8 CheckOf(const QByteArray &bytes);
    static QByteArray Frame(const QByteArray &payload);

    // Records by letter and number.
    QMap<QPair<char, int>, QByteArray> Records;
    // Every good frame's payload the host sent, in order.
    QList<QByteArray> Commands;
    // The control bytes the host sent (ESC, ACK, NAK), in order.
    QByteArray Controls;
    // Z report lines sent for "nF" after "z" (payloads, each ACKed by the host).
    QList<QByteArray> ReportLines;
    // Frames (payloads) in place of the default answer to a command, before
    // the status frame; nothing means the default.
    std::function<std::optional<QList<QByteArray>>(const QByteArray &command)> Reply;
    bool ReceiptOpen = false;
    // Host frames still to refuse with NAK.
    int NakFrames = 0;
    // The next command gets this error frame ("!n") in place of its answer.
    int ErrorOnNext = 0;
    // Item records the host answers a '?' with get this error frame when not 0.
    int ItemError = 0;
    // Sends no status frames while set (a register that does not let the host speak).
    bool Mute = false;
    // The receipt number of the next receipt end.
    int ReceiptNumber = 1;
    // The last item record the host answered a '?' with.
    QByteArray LastItemRecord;

    // A frame of the register's own: sent once the register waits (now, when it does).
    void Type(const QByteArray &payload);
    // Raw bytes on the line, as they are.
    void SendRaw(const QByteArray &bytes);
    // The register starts waiting: its first status frame.
    void Start();
    // A tick of the register's wait: its status frame again while it waits,
    // and a line claimed for too long given back.
    void IdleTick();
    // Nothing of the register's on its way (paced bytes included).
    bool Idle() const { return m_line.Idle(); }

    // Paced at this rate (10 bits a byte) when above 0: a frame is taken once
    // its bytes have come in and the register's bytes go at the line's rate.
    qint32 BaudRate = 0;
    // Repeats the status frame every this many milliseconds while it waits
    // (for runs on the real clock); 0: only at IdleTick.
    int StatusRepeatMs = 0;
    qint64 SentCount = 0;
    qint64 ReceivedCount() const { return Pty.Received().size(); }

private:
    struct Outgoing
    {
        QByteArray Payload;
        bool AwaitsAck;
    };
    void parse();
    void handleFrame(const QByteArray &payload);
    void runCommand(const QByteArray &payload);
    void runKeys(const QByteArray &keys);
    void registerItem(const QByteArray &record);
    void tender(int number, qint64 cents);
    void queue(const QByteArray &payload);
    void next();
    void wait();
    void sendStatus();
    void send(const QByteArray &bytes);

    QByteArray m_input;
    std::deque<Outgoing> m_outbox;
    QByteArray m_inFlight; // a frame sent and not yet ACKed
    bool m_waiting = false;
    bool m_claimed = false;
    int m_claimTicks = 0;
    bool m_awaitItem = false;
    bool m_awaitWrite = false;
    QPair<char, int> m_writeKey;
    quint16 m_itemPlu = 0;
    double m_itemQuantity = 1;
    quint8 m_nextFlags = 0;
    bool m_zReport = false;
    qint64 m_salesCents = 0;
    qint64 m_paidCents = 0;

    TPacedLine m_line;
    QTimer m_statusRepeat;
};

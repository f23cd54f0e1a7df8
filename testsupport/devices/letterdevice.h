#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// A letter-protocol device on the master side of a pty, run on a thread of its
// own so that a driver that waits on its port without processing events still
// gets its answers. It acknowledges a good host frame (DLE STX, sequence,
// three bytes, the command, DLE ETX, XOR check) with ACK and answers it with
// frames of its own ("S" status, "T" device data, "U" counters, an "F" item
// request after a key sequence ending with 0x19, a "Y" journal record after an
// item answer), refuses a frame with a bad check with NAK, acknowledges an
// ENQ, and sends its last frame again when the host refuses it. What the next
// frames get can be scripted; it can also send frames of its own, as a
// register does while the cashier works at it.
class TLetterDevice
{
public:
    enum class Action {
        Answer,  // ACK and the answer frames (the default)
        Nak,     // NAK instead of the ACK
        Can,     // CAN instead of the ACK, then nothing
        Bel,     // BEL: the command refused
        Silent,  // nothing at all
        AckOnly, // ACK and no answer
        Error,   // ACK and an "E" answer with the step's code
        Garble,  // ACK and the first answer with a wrong check (sent right after the host's NAK)
        Repeat,  // ACK and every answer frame twice with the same sequence byte
    };
    struct Step
    {
        Action action = Action::Answer;
        int code = 0;
        // The reply goes this many milliseconds of the driver's clock (Clock) later.
        qint64 delayMs = 0;
    };

    TLetterDevice();
    ~TLetterDevice();
    TLetterDevice(const TLetterDevice &) = delete;
    TLetterDevice &operator=(const TLetterDevice &) = delete;

    bool IsValid() const { return m_master >= 0; }
    QString SlavePath() const { return m_slavePath; }

    // A frame of the device: DLE STX, the sequence byte, three zero bytes, the
    // payload (letter and data) with every DLE doubled, DLE ETX, the XOR check.
    static QByteArray Frame(quint8 sequence, const QByteArray &payload);
    static quint8 CheckOf(const QByteArray &frameUpToEtx);

    // Scripting; each may be called while the device runs.
    void Push(Step step);
    // Answers of a command (its text from the letter on) in place of the
    // default ones; nullopt keeps the default.
    void SetAnswerOf(std::function<std::optional<QList<QByteArray>>(const QByteArray &command)> answerOf);
    // Bytes 8, 9, 10 and 12 of the status answer: error bits (bit 3 the error
    // flag), error code, receipt flags (bit 0 receipt open), till state.
    void SetStatus(quint8 errorBits, quint8 errorCode, quint8 receiptFlags, quint8 till);
    // Paced at this rate (10 bits a byte, both directions on one line) when above 0.
    void SetBaudRate(qint32 baud);
    // The driver's clock in milliseconds, for delayed replies.
    void SetClock(std::function<qint64()> milliseconds);
    // Sends a frame of its own (a new sequence byte), or with the sequence
    // given; like the device, it waits for the host's ACK of its frame before
    // it sends the next.
    void SendFrame(const QByteArray &payload);
    void SendFrameWithSequence(quint8 sequence, const QByteArray &payload);
    void SendRaw(const QByteArray &bytes);

    // What happened so far.
    QByteArray Received() const;
    // The command of every good host frame, undoubled, in order.
    QList<QByteArray> Commands() const;
    // Host bytes outside frames (ACK, NAK, ENQ, 0x1F ...), in order.
    QByteArray Controls() const;
    int EnqCount() const;
    int NaksSent() const;
    // Bytes taken in and handled, and bytes handed to the line.
    qint64 ReceivedCount() const { return m_handled.load(); }
    qint64 SentCount() const { return m_sent.load(); }
    // Nothing on its way: every byte the driver wrote handled, every byte sent
    // read by it, no reply due.
    bool Quiet(qint64 driverWritten, qint64 driverRead) const;

private:
    struct Pending
    {
        qint64 atNs;        // real time due (pacing), 0 at once
        qint64 atClockMs;   // driver clock due, -1 none
        QByteArray bytes;
        bool incoming;
    };

    void run();
    void wake();
    void takeIncoming(const QByteArray &chunk);
    void parse();
    void handleFrame(const QByteArray &frame);
    QList<QByteArray> defaultAnswers(const QByteArray &command) const;
    QByteArray nextFrame(const QByteArray &payload);
    void reply(const QByteArray &bytes, qint64 delayMs = 0);
    void sendOwn(const QByteArray &frame);
    void releaseDue();
    qint64 nowNs() const;

    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    QString m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_handled{0};
    std::atomic<qint64> m_sent{0};

    mutable std::recursive_mutex m_mutex;
    std::deque<Step> m_script;
    std::function<std::optional<QList<QByteArray>>(const QByteArray &)> m_answerOf;
    std::function<qint64()> m_clock;
    quint8 m_status[4] = {0, 0, 0, 1};
    qint32 m_baud = 0;
    quint8 m_sequence = 0;
    QByteArray m_received;
    QByteArray m_input;
    QByteArray m_lastFrame;
    bool m_awaitingAck = false;
    std::deque<QByteArray> m_held; // own frames waiting for the ACK of the one before
    QList<QByteArray> m_commands;
    QByteArray m_controls;
    int m_enqCount = 0;
    int m_naksSent = 0;
    qint64 m_lineFreeNs = 0;
    std::deque<Pending> m_pending;
    qint64 m_epochNs = 0;
};

#pragma once

#include <testsupport/devices/ptydevice.h>

#include <QByteArray>
#include <QList>

#include <deque>

// An Eutron-protocol cash register on the master side of a pty. It answers
// an ENQ with ACK; takes a host frame (DLE STX, sequence, three zero bytes,
// payload, DLE ETX, check), refuses a bad check with NAK, else acknowledges
// it and answers as the register does: "S" and "T" with status and
// identification, a sale key (01 19) by asking for the item ("F") and, once
// the item data has come, booking it ("Y" 03, or "S" for the new kind),
// a discount by "Y" 8B, a cash total by "Y" 07, any other key sequence and "B"
// by "S". Its frames are sent again on the host's NAK.
class TEutronDevice
{
public:
    enum class Action {
        Answer,   // ACK and the answer (the default)
        Bel,      // BEL instead of the ACK, no answer
        Nak,      // NAK instead of the ACK
        Silent,   // nothing
        Error,    // ACK and an "E" frame with ErrorNumber
        Repeat,   // ACK and the answer twice with the same sequence byte
        Garble,   // ACK and the answer with a wrong check; right after the host's NAK
    };

    TEutronDevice();

    PtyDevice Pty;
    // What the next host frames get, one step each; then Answer.
    std::deque<Action> Script;
    int ErrorNumber = 0x21;
    // Confirms item data, discounts and totals by "S" frames.
    bool NewVariant = false;
    bool ReceiptOpen = false;
    quint8 StatusError = 0; // error number in the status frame; its flag is set when not 0
    // Bytes sent ahead of every frame of the register.
    QByteArray Noise;

    // Every host payload received with a good check, in order.
    QList<QByteArray> Payloads;
    // Every host frame received, as it came on the line.
    QList<QByteArray> Frames;
    // Control bytes received from the host.
    QByteArray Controls;
    int EnqCount = 0;
    qint64 SentCount = 0;
    qint64 ReceivedCount() const { return Pty.Received().size(); }

    // The frame of a payload as the register sends it.
    static QByteArray Frame(quint8 sequence, const QByteArray &payload);
    // Sends a frame of the register with the next sequence byte.
    void SendFrame(const QByteArray &payload);
    void Send(const QByteArray &bytes);
    // A status frame's payload with the current status.
    QByteArray StatusPayload() const;
    // "Y" 03: a department sale of the quantity and value.
    static QByteArray DepartmentSalePayload(double quantity, double value);

private:
    void take(const QByteArray &chunk);
    void handle(const QByteArray &payload);
    void answer(const QByteArray &payload);

    QByteArray m_input;
    QByteArray m_lastFrame;
    quint8 m_sequence = 0x20;
    double m_quantity = 1.0;
    Action m_action = Action::Answer;
};

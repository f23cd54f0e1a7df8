#pragma once

#include <devices/scales/ScaleTypes.h>
#include <testsupport/devices/ptydevice.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <functional>

// A label scale simulated on a pseudo-terminal: what the driver sends is
// gathered in a buffer that Respond reads (taking out what it understood) and
// answers. With a line rate the answers leave only when the line, carrying
// every byte in turn at that rate, would have delivered them.
class TScaleSimulator
{
public:
    explicit TScaleSimulator(int bytesPerSecond = 0);

    bool IsValid() const { return Pty.IsValid(); }
    QString Path() const { return Pty.SlavePath(); }
    // Everything the driver sent.
    QByteArray Received() const { return Pty.Received(); }
    // Every byte the scale sent.
    qint64 BytesSent = 0;

    std::function<QByteArray(QByteArray &buffer)> Respond;
    PtyDevice Pty;

private:
    void arrived(const QByteArray &chunk);

    QByteArray m_buffer;
    int m_rate = 0;
    QElapsedTimer m_clock;
    qint64 m_lineFree = 0; // microseconds
};

// A scale row on COM port number port + 1, at 9600 baud, 8 bits, no parity.
TScaleRow SerialScaleRow(int model, int port, const QByteArray &block = {});
// A valid item: memory number, 5-digit code, short description, price.
TScaleItem ScaleItem(qint32 memory, const QString &code, const QString &description, double price,
                     const QString &prefix = QStringLiteral("21"));

// The Athena scale: every complete frame gets its answer; a query the status
// frame (ACK unless Reject is set), a data frame nothing.
struct TAthenaScale
{
    QByteArray Respond(QByteArray &buffer);
    static QByteArray StatusFrame(char address, char status);
    QList<QByteArray> Blocks;
    int Queries = 0;
    bool Reject = false;
    bool BadCheck = false;
    bool Silent = false;
};

// The Digi RM-40 scale: ACK to the opening and to each frame whose CRC holds.
struct TDigiScale
{
    QByteArray Respond(QByteArray &buffer);
    QList<QByteArray> Frames;
    bool Ended = false;
    // NAKs to give before acknowledging each frame.
    int NaksPerFrame = 0;
    // EOT in place of the ACK of this frame number (1-based), 0 never.
    int EotAtFrame = 0;
    bool Silent = false;

private:
    int m_naks = 0;
};

// The DSP500 scale: ACK to the first frame of an item, an answer frame to the second.
struct TDsp500Scale
{
    QByteArray Respond(QByteArray &buffer);
    QList<QByteArray> Frames;
    bool Error = false;
};

// The CAS LP-15R: "w", SOH, the PLU number echoed, one byte after the record.
struct TCas15Scale
{
    QByteArray Respond(QByteArray &buffer);
    QList<QByteArray> Records;
    bool Silent = false;
};

// The CAS LP-1.6: "G" and two more bytes to every command line.
struct TCas16Scale
{
    QByteArray Respond(QByteArray &buffer);
    QList<QByteArray> Lines;
    QByteArray Answer = "G\r\n";
};

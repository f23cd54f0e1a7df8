#pragma once

#include <devices/holders/T_DeviceDM.h>

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

// The line settings of the price checker (the terminal's TR_DATA): per line the
// character set code (0 or 1) and the size (0, 1 or 2), whether the third line
// (offer or points) shows, and the TCP port.
struct TSG15Settings
{
    std::array<quint8, 3> CharacterSet{0, 1, 0};
    std::array<quint8, 3> Size{0, 2, 1};
    bool ExtraLines = false;
    quint16 Port = 9101;
};
// The defaults for an empty text, nothing for a text shorter than 14 bytes;
// a value outside its range reads 0.
std::optional<TSG15Settings> ReadSG15Settings(const QByteArray &data);

// The code of a request: an optional "F" or "FF", the code, CR; nothing when the
// request does not end with CR, starts with something else, or has no code.
std::optional<QByteArray> ParsePriceRequest(const QByteArray &request);
// "%8.2f" of the price with the given decimal separator, a blank and the euro sign.
QString SG15PriceLine(double price, QChar decimalSeparator);
// The bytes of a screen: clear, then the three lines, empty ones included.
QByteArray SG15Screen(const TSG15Settings &settings, const std::array<QString, 3> &lines);
// The three lines that answer a look-up.
std::array<QString, 3> SG15AnswerLines(const TPriceAnswer &answer, bool extraLines, QChar decimalSeparator);

// The driver of the Shuttle SG-15 price checker (model 1401): a TCP server the
// checkers connect to; each request's code goes to the holder, whose answer is
// sent back as a three-line screen.
class TShuttleSG15DM final : public T_DeviceDM
{
    Q_OBJECT
public:
    explicit TShuttleSG15DM(QObject *parent = nullptr);
    ~TShuttleSG15DM() override;

    // Reads the settings and listens on their port (every address); true when listening.
    bool InitDevice() override;
    bool ConnectDevice() override;
    bool StartDevice() override;
    // Stops listening; true when the server is no longer listening.
    bool StopDevice() override;

    // The port listened on (the one the system chose when the settings say 0).
    quint16 ServerPort() const;
    const TSG15Settings &Settings() const { return m_settings; }
    // The answer to the bytes of one request, as sent back.
    QByteArray Answer(const QByteArray &request);

private:
    void clientConnect();
    void clientRead(QTcpSocket *client);

    TSG15Settings m_settings;
    std::unique_ptr<QTcpServer> m_server;
};

/*
 * Answers price requests that arrive over TCP with a three-line screen. InitDevice reads the
 * settings and listens, clientConnect takes in each checker, and clientRead passes the received
 * bytes to Answer. Answer extracts the code, lets the holder fill PriceAnswer through OnText, and
 * builds the screen from it with SG15AnswerLines and SG15Screen. m_server exists only between a
 * successful InitDevice and StopDevice.
 */
#include "ShuttleSG15DM.h"

#include <devices/holders/TerminalDeviceData.h>

#include <core/settings/RegionalSettings.h>

#include <QTcpServer>
#include <QTcpSocket>

namespace shuttlesg15 {

constexpr char Esc = 27;
constexpr char Etx = 3;

} // namespace shuttlesg15

std::optional<TSG15Settings> ReadSG15Settings(const QByteArray &data)
{
    TSG15Settings settings;
    if (data.isEmpty())
        return settings;
    if (data.size() < PriceCheckerDataSize)
        return std::nullopt;
    const auto byteAt = [&data](int index) { return static_cast<quint8>(data.at(index)); };
    // Bytes 1 to 3 hold the character sets and 4 to 6 the sizes as plain numbers, not digits: the
    // character '1' is 49, out of range, and reads 0.
    for (size_t line = 0; line < 3; ++line) {
        const quint8 set = byteAt(1 + static_cast<int>(line));
        const quint8 size = byteAt(4 + static_cast<int>(line));
        settings.CharacterSet[line] = set <= 1 ? set : 0;
        settings.Size[line] = size <= 2 ? size : 0;
    }
    settings.ExtraLines = data.at(7) == 'T';
    const std::optional<TPriceCheckerData> stored = DecodePriceCheckerData(data);
    bool ok = false;
    const uint port = stored ? stored->Port.toUInt(&ok) : 0;
    settings.Port = ok && port <= 65535 ? static_cast<quint16>(port) : 0;
    return settings;
}

std::optional<QByteArray> ParsePriceRequest(const QByteArray &request)
{
    if (!request.endsWith('\r'))
        return std::nullopt;
    QByteArray code = request.chopped(1);
    // "FF" has to be tested before "F", or "FF123" would leave "F123" as the code. Only a code
    // without the prefix must begin with a digit.
    if (code.startsWith("FF"))
        code.remove(0, 2);
    else if (code.startsWith('F'))
        code.remove(0, 1);
    else if (code.isEmpty() || code.at(0) < '0' || code.at(0) > '9')
        return std::nullopt;
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

QString SG15PriceLine(double price, QChar decimalSeparator)
{
    // With a comma as separator, 12.5 becomes three blanks, "12,50", a blank and the euro sign.
    QString text = QString::asprintf("%8.2f", price);
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text + QStringLiteral(" \u20AC");
}

QByteArray SG15Screen(const TSG15Settings &settings, const std::array<QString, 3> &lines)
{
    using namespace shuttlesg15;
    QByteArray screen;
    screen += Esc;
    screen += '%';
    for (size_t line = 0; line < 3; ++line) {
        screen += Esc;
        screen += 'B';
        screen += static_cast<char>('0' + settings.CharacterSet[line]);
        screen += Esc;
        screen += '.';
        // One digit carries both line and size: the default sizes 0, 2 and 1 give '0', '5' and
        // '7'. A size above 2 would give a digit of the next line, which is why ReadSG15Settings
        // limits it.
        screen += static_cast<char>('0' + 3 * static_cast<int>(line) + settings.Size[line]);
        screen += lines[line].toUtf8();
        screen += Etx;
    }
    return screen;
}

std::array<QString, 3> SG15AnswerLines(const TPriceAnswer &answer, bool extraLines, QChar decimalSeparator)
{
    const QString unknown = QStringLiteral("ΑΓΝΩΣΤΟ");
    if (!answer.Found)
        return {QString(), unknown, QString()};
    const QString price = SG15PriceLine(answer.Price, decimalSeparator);
    std::array<QString, 3> lines;
    switch (answer.AnswerKind) {
    case 1:
        lines = {answer.Description, price, QStringLiteral("* ΠΡΟΣΦΟΡΑ *")};
        break;
    case 2:
        lines = {answer.Description, price, QStringLiteral("ΠΟΝΤΟΙ: ") + QString::number(answer.Points)};
        break;
    case 3:
        // This kind shows no price, and its balance stands on the third line; without that line
        // the answer is the same as for an unknown code.
        if (!extraLines)
            return {QString(), unknown, QString()};
        lines = {answer.Description, QString(), QStringLiteral("ΠΟΝΤΟΙ: ") + answer.CardBalance1};
        break;
    default:
        lines = {answer.Description, price, QString()};
        break;
    }
    if (!extraLines)
        lines[2].clear();
    return lines;
}

TShuttleSG15DM::TShuttleSG15DM(QObject *parent) : T_DeviceDM(parent)
{
    ModelName = QStringLiteral("Shuttle SG-15");
    Kind = 5;
    DefaultParams = DefaultPriceCheckerData();
}

TShuttleSG15DM::~TShuttleSG15DM() = default;

bool TShuttleSG15DM::InitDevice()
{
    const std::optional<TSG15Settings> settings = ReadSG15Settings(CurrentParams);
    if (!settings)
        return false;
    m_settings = *settings;
    m_server = std::make_unique<QTcpServer>();
    // Connected before listening starts, so that no new connection goes unnoticed.
    connect(m_server.get(), &QTcpServer::newConnection, this, &TShuttleSG15DM::clientConnect);
    if (m_server->listen(QHostAddress::Any, m_settings.Port))
        return true;
    LastError.Failed = true;
    LastError.Text = m_server->errorString();
    // The error text is copied first because it belongs to the server. Without a server,
    // StopDevice returns true and ServerPort 0.
    m_server.reset();
    return false;
}

bool TShuttleSG15DM::ConnectDevice()
{
    return true;
}

bool TShuttleSG15DM::StartDevice()
{
    return true;
}

bool TShuttleSG15DM::StopDevice()
{
    if (!m_server)
        return true;
    m_server->close();
    const bool stopped = !m_server->isListening();
    m_server.reset();
    return stopped;
}

quint16 TShuttleSG15DM::ServerPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

void TShuttleSG15DM::clientConnect()
{
    // One signal can stand for several waiting connections, so the loop takes them until none is
    // left.
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        // Qt makes the socket a child of the server, and it would be deleted with it. As a child
        // of the driver it outlives StopDevice and goes when it disconnects or the driver is
        // destroyed.
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { clientRead(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        client->write(QByteArray("\x1b%", 2));
    }
}

QByteArray TShuttleSG15DM::Answer(const QByteArray &request)
{
    const QChar separator = RegionalDecimalSeparator();
    const std::optional<QByteArray> code = ParsePriceRequest(request);
    if (!code)
        return SG15Screen(m_settings, {QString(), QStringLiteral("ΣΦΑΛΜΑ"), QString()});
    // Reset first so that the previous request's answer cannot show again. The answer is read as
    // soon as OnText returns, so the holder has to fill it within the call.
    PriceAnswer = TPriceAnswer();
    if (OnText)
        OnText(QString::fromLatin1(*code));
    return SG15Screen(m_settings, SG15AnswerLines(PriceAnswer, m_settings.ExtraLines, separator));
}

void TShuttleSG15DM::clientRead(QTcpSocket *client)
{
    client->write(Answer(client->readAll()));
}

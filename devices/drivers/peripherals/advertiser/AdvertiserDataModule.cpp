/*
 * Controls a separate manager process through short-lived local socket connections. InitDevice
 * connects, starting the program when nothing answers, and sends the settings, the name and the
 * show request over one socket; StopDevice opens a connection of its own for the close request.
 * Both go through reachManager and send. State becomes 1 when all three messages went out, 2 when
 * one failed, and 0 after a stop.
 */
#include "AdvertiserDataModule.h"

#include <core/appfolder.h>
#include <core/text/codepages.h>
#include <core/usersettings.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

namespace AdvertiserManager {

constexpr int ConnectMs = 1000;
constexpr int WriteMs = 3000;
constexpr int RetryMs = 100;
constexpr int ParamsLength = 1000;
constexpr int NameLength = 100;
constexpr qint32 ShowRequest = 2;
constexpr qint32 CloseRequest = 999;

} // namespace AdvertiserManager

TAdvertiserDataModule::TAdvertiserDataModule(QObject *parent) : T_DeviceDM(parent)
{
    ModelName = QStringLiteral("Kestrano Advertiser");
    Kind = 6;
}

TAdvertiserDataModule::~TAdvertiserDataModule() = default;

QString TAdvertiserDataModule::ManagerProgram()
{
    const QString program = ConfiguredValue("HESTOVA_ADVERTISER_MANAGER", QStringLiteral("AdvertiserManager"),
                                            QDir(ProgramFolder()).filePath(QStringLiteral("Vimdaro")));
    // A relative path gives an empty string, which InitDevice treats like a program that is not
    // there.
    return QFileInfo(program).isAbsolute() ? QDir::cleanPath(program) : QString();
}

bool TAdvertiserDataModule::reachManager(QLocalSocket &socket) const
{
    socket.connectToServer(ServerName);
    return socket.waitForConnected(AdvertiserManager::ConnectMs);
}

bool TAdvertiserDataModule::send(QLocalSocket &socket, quint32 message, qint32 lParam, const QString &text) const
{
    QByteArray record;
    QDataStream stream(&record, QIODevice::WriteOnly);
    // Fixes the encoding of the record, so that a manager built with another Qt release can still
    // read it.
    stream.setVersion(QDataStream::Qt_6_4);
    stream << message << quint32(DeviceNumber + 1) << lParam << text;
    socket.write(record);
    // waitForBytesWritten also returns false when nothing is left to write, so an empty buffer
    // counts as success.
    return socket.waitForBytesWritten(AdvertiserManager::WriteMs) || socket.bytesToWrite() == 0;
}

bool TAdvertiserDataModule::InitDevice()
{
    QLocalSocket socket;
    if (!reachManager(socket)) {
        const QString program = ManagerProgram();
        if (program.isEmpty() || !QFileInfo(program).isExecutable() || !QProcess::startDetached(program, {})) {
            LastError = {true, 1, tr("Δεν βρέθηκε το πρόγραμμα διαχείρισης διαφημίσεων")};
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        bool reached = false;
        // The limit is checked only between attempts, so the wait can run over by the length of
        // the last one.
        while (!reached && waited.elapsed() < ManagerStartMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, AdvertiserManager::RetryMs);
            reached = reachManager(socket);
        }
        if (!reached) {
            LastError = {true, 1, tr("Δεν βρέθηκε το πρόγραμμα διαχείρισης διαφημίσεων")};
            return false;
        }
    }
    // The cut comes after the conversion and therefore counts characters, not bytes.
    const QString params = ConvertCodePage(CurrentParams, CodePageNone).left(AdvertiserManager::ParamsLength);
    // The chain stops at the first failure, so the show request goes out only after the settings
    // and the name.
    const bool sent = send(socket, WmSetText, 0, QStringLiteral("params:") + params)
                      && send(socket, WmSetText, 0,
                              QStringLiteral("name:") + Description.left(AdvertiserManager::NameLength))
                      && send(socket, WmUserShow, AdvertiserManager::ShowRequest, QString());
    socket.disconnectFromServer();
    State = sent ? 1 : 2;
    return sent;
}

bool TAdvertiserDataModule::ConnectDevice()
{
    return true;
}

bool TAdvertiserDataModule::StartDevice()
{
    return true;
}

bool TAdvertiserDataModule::StopDevice()
{
    QLocalSocket socket;
    // A manager that does not answer is not started just to be closed; State then keeps its value.
    if (!reachManager(socket))
        return false;
    send(socket, WmClose, AdvertiserManager::CloseRequest, QString());
    socket.disconnectFromServer();
    State = 0;
    return true;
}

/*
 * Tests the terminal that drives the advertiser manager, and the registration of the module.
 * FakeManager listens on a local socket, decodes the messages the terminal sends and keeps them in
 * order of arrival, so a test can compare them by index. Its handlers run from the event loop of
 * the test's own thread, so a test must call WaitFor before it looks at them. The other tests
 * cover a manager that cannot be reached and the entries that RegisterAdvertiser makes.
 */
#include "devices/drivers/peripherals/advertiser/AdvertiserDataModule.h"
#include "devices/drivers/peripherals/advertiser/AdvertiserRegistration.h"

#include <testsupport/scopedhook.h>

#include <devices/holders/DriverFactories.h>
#include <devices/peripherals/PeripheralRegistry.h>

#include <core/appfolder.h>
#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The members stand in the order in which they are read from the stream. The defaulted comparison
// lets a test check a whole message at once.
struct TManagerMessage
{
    quint32 message = 0;
    quint32 wParam = 0;
    qint32 lParam = 0;
    QString text;
    bool operator==(const TManagerMessage &) const = default;
};

// An advertiser manager on a local socket of its own name, keeping what it receives.
class FakeManager
{
public:
    // A fresh UUID in the name keeps test runs at the same time from meeting on one socket.
    FakeManager() : name(QStringLiteral("hestova-adv-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        server.listen(name);
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this] {
            // One signal can stand for several waiting connections, so the loop takes them all.
            while (QLocalSocket *socket = server.nextPendingConnection()) {
                // Each connection has its own buffer, kept alive by the lambda, because a message
                // may arrive in pieces.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    read(*buffer);
                });
            }
        });
    }

    // Takes all complete messages out of the buffer and leaves an unfinished one there for the
    // next readyRead.
    void read(QByteArray &buffer)
    {
        QDataStream stream(buffer);
        // The layout of the data depends on the stream version, so this must agree with the
        // sender.
        stream.setVersion(QDataStream::Qt_6_4);
        while (true) {
            stream.startTransaction();
            TManagerMessage m;
            stream >> m.message >> m.wParam >> m.lParam >> m.text;
            // A failed commit puts the stream back to the start of the unfinished message, so the
            // position used below covers whole messages only.
            if (!stream.commitTransaction())
                break;
            received.push_back(m);
        }
        buffer.remove(0, stream.device()->pos());
    }

    // Runs the event loop until enough messages have come or 3 seconds have passed. More messages
    // than asked for also count as success.
    bool WaitFor(size_t count)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (received.size() < count && elapsed.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return received.size() >= count;
    }

    QString name;
    QLocalServer server;
    std::vector<TManagerMessage> received;
};

TEST(AdvertiserTerminal, InitSendsSettingsNameAndShowThenStopCloses)
{
    FakeManager manager;
    TAdvertiserDataModule terminal;
    terminal.ServerName = manager.name;
    terminal.DeviceNumber = 2;
    terminal.Description = QString(120, u'Δ');
    // The text has 1 + 1 + 4 + 1200 = 1206 characters, so the first message must be cut to 1000.
    // The description of 120 letters is cut to 100 in the same way.
    const QString settings = QStringLiteral("1") + QChar(30) + QStringLiteral("Πόλη") + QString(1200, u'x');
    ASSERT_TRUE(terminal.Open(ConvertCodePage(settings, CodePageNone), QString()));
    ASSERT_TRUE(manager.WaitFor(3));
    EXPECT_EQ(manager.received[0], (TManagerMessage{12, 3, 0, QStringLiteral("params:") + settings.left(1000)}));
    EXPECT_EQ(manager.received[1], (TManagerMessage{12, 3, 0, QStringLiteral("name:") + QString(100, u'Δ')}));
    EXPECT_EQ(manager.received[2], (TManagerMessage{0x401, 3, 2, QString()}));
    EXPECT_TRUE(terminal.Connect());
    EXPECT_TRUE(terminal.Start());
    EXPECT_TRUE(terminal.Stop());
    ASSERT_TRUE(manager.WaitFor(4));
    // The closing message must be the fourth, which also shows that Connect and Start sent nothing
    // before it.
    EXPECT_EQ(manager.received[3], (TManagerMessage{16, 3, 999, QString()}));
    EXPECT_EQ(terminal.Kind, 6);
    EXPECT_EQ(terminal.ModelName, QStringLiteral("Kestrano Advertiser"));
}

TEST(AdvertiserTerminal, WithoutManagerTheDeviceStaysInactive)
{
    QTemporaryDir folder;
    const QString previous = ProgramFolder();
    SetProgramFolder(folder.path());
    TAdvertiserDataModule terminal;
    terminal.ServerName = QStringLiteral("hestova-adv-nobody-") + QUuid::createUuid().toString(QUuid::Id128);
    terminal.ManagerStartMs = 200;
    // No "Vimdaro" in the program folder, a relative path, and a program that opens no socket.
    EXPECT_EQ(TAdvertiserDataModule::ManagerProgram(), folder.filePath(QStringLiteral("Vimdaro")));
    EXPECT_FALSE(terminal.Open(QByteArray(), QString()));
    EXPECT_TRUE(terminal.LastError.Failed);
    // The environment variable takes the place of the program folder, but a relative path is
    // refused and gives an empty program name.
    qputenv("HESTOVA_ADVERTISER_MANAGER", "Vimdaro");
    EXPECT_TRUE(TAdvertiserDataModule::ManagerProgram().isEmpty());
    EXPECT_FALSE(terminal.Open(QByteArray(), QString()));
    qputenv("HESTOVA_ADVERTISER_MANAGER", "/bin/true");
    EXPECT_FALSE(terminal.Open(QByteArray(), QString()));
    // The variable belongs to the whole process and would reach later tests.
    qunsetenv("HESTOVA_ADVERTISER_MANAGER");
    EXPECT_FALSE(terminal.Stop());
    SetProgramFolder(previous);
}

TEST(AdvertiserTerminal, RegistrationFillsTheEntryPoints)
{
    // RegisterAdvertiser writes into registries shared by the whole process, so both are wrapped
    // before the call.
    const TScopedHook drivers(TerminalDriverFactory());
    const TScopedHook advertisers(PeripheralRegistry().Advertisers);
    QTemporaryDir folder;
    const QString previous = ProgramFolder();
    // Building the form creates picture folders under the program folder, so a temporary one is
    // set first.
    SetProgramFolder(folder.path());
    RegisterAdvertiser();
    EXPECT_EQ(TerminalDriverFactory().Availability(1701), TDriverAvailability::Available);
    ASSERT_EQ(PeripheralRegistry().Advertisers.count(1), 1u);
    // Empty settings must still give a window.
    const std::unique_ptr<QWidget> window = PeripheralRegistry().Advertisers.at(1)(QString());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestrano Advertiser"));
    SetProgramFolder(previous);
}

} // namespace

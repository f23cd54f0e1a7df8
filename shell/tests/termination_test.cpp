// SIGTERM and SIGINT end the program as a service manager expects: the program
// (its main window, the store server it owns, the program's message loop, the
// embedded database) runs in a process of its own while a handheld asks it again
// and again; the signal ends it within seconds with status 0, no request is
// answered with a failure on the way, and the server answers no more.
#include "mainwindowfixture.h"

#include <shell/ProgramComposition.h>
#include <shell/mainwindow/ParentForm.h>
#include <shell/mainwindow/ProgramStart.h>

#include <exchange/storeserver/StoreServer.h>

#include <core/data/DataMod.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/childtest.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/storeserver/storeserver_fixture.h>
#include <testsupport/testdatabase.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

namespace {

using namespace std::chrono_literals;

const char *const SignalDatabase = "HESTOVA_SIGNAL_DATABASE";
const char *const SignalCertificate = "HESTOVA_SIGNAL_CERTIFICATE";
// What the program prints once its store server listens, before the port.
const QByteArray SignalReady = QByteArrayLiteral("SIGNAL-PROGRAM-PORT:");

std::string UsersRequest()
{
    return "GET /api.kestrano/v1/store/users HTTP/1.1\r\nHost: localhost\r\ndeviceid: HH-1\r\nAuthorization: Basic "
        + QByteArrayLiteral("restuser:Qp8#Lw2&57vbnK6Rzs").toBase64().toStdString() + "\r\n\r\n";
}

} // namespace

// The program of ASignalEndsTheProgramCleanly, and only it: the main window with
// its menus on the site's database, the store server owned by it as at start-up
// (on a port of its own), then the program's message loop until a signal.
TEST(SignalledProgram, DISABLED_ServesTheHandheldsUntilASignal)
{
    const QString database = qEnvironmentVariable(SignalDatabase);
    ASSERT_FALSE(database.isEmpty());
    int code = -1;
    {
        ScopedDataMod dataMod(database);
        ASSERT_TRUE(DataMod->GetConnected());
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        DataMod->ExecSQL(QStringLiteral("INSERT INTO STORE_TERMINALS (ST_ID, ST_NAME, ST_GUID, ST_TYPE) "
                                        "VALUES (GEN_ID(STORE_TERMINALS_SEQ, 1), 'Test', 'HH-1', 0)"),
                         true);
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        MessageAnswerer answerer { [](const MessageRequest &request) {
            ADD_FAILURE() << "a question while ending: " << request.text.toStdString();
            return int(mrOk);
        } };
        ComposeProgram();
        std::unique_ptr<TParentForm> main = OpenMainWindowWithMenus();
        TStoreServerSettings settings = TStoreServer::ProgramSettings();
        settings.Host = QStringLiteral("127.0.0.1");
        settings.Port = 0;
        settings.CertificateFile = qEnvironmentVariable(SignalCertificate);
        auto *server = new TStoreServer(settings, main.get());
        server->StartServer();
        ASSERT_TRUE(server->IsActive());
        std::cout << SignalReady.constData() << server->Port() << std::endl;
        code = RunProgramLoop(*main);
        main.reset();
        EXPECT_EQ(RunningStoreServer(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(code, 0);
}

class ProgramTermination : public ::testing::TestWithParam<int>
{
};

TEST_P(ProgramTermination, ASignalEndsTheProgramCleanlyWhileAHandheldAsks)
{
    const int signalNumber = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString database = folder.filePath(QStringLiteral("site.fdb"));
    ASSERT_TRUE(QFile::copy(TestDatabase::asyncTemplatePath(), database));
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    const QString certificate = folder.filePath(QStringLiteral("kscert.pem"));
    WriteTestCertificate(certificate);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SignalDatabase), database);
    environment.insert(QString::fromLatin1(SignalCertificate), certificate);
    // The settings the program saves as it ends stay in the test's folder.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
    ASSERT_TRUE(StartChildTest(program, "SignalledProgram.DISABLED_ServesTheHandheldsUntilASignal", environment))
        << program.errorString().toStdString();
    QByteArray output;
    QByteArray portText;
    ReadMarkedLine(program, SignalReady, QDeadlineTimer(std::chrono::minutes(2)), output, portText);
    const int port = portText.toInt();
    ASSERT_GT(port, 0) << "the program did not start its store server:\n" << output.toStdString();

    // A handheld asks again and again from a thread of its own.
    std::atomic<bool> stop { false };
    std::atomic<int> answered { 0 };
    std::atomic<int> failed { 0 };
    std::string failure;
    std::thread handheld([&] {
        const std::string request = UsersRequest();
        while (!stop) {
            TRawTlsPeer peer;
            if (!peer.Connect(port) || !peer.Send(request)) {
                std::this_thread::sleep_for(20ms);
                continue;
            }
            const std::string answer = peer.ReadUntilClosed(5s);
            const std::string status = answer.substr(0, answer.find("\r\n"));
            if (status == "HTTP/1.1 200 OK") {
                ++answered;
            } else if (!status.empty() && failed++ == 0) {
                failure = status;
            }
        }
    });
    const auto asked = std::chrono::steady_clock::now();
    while (answered < 5 && std::chrono::steady_clock::now() - asked < 30s)
        std::this_thread::sleep_for(20ms);
    const int answeredBefore = answered;

    const auto signalled = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(program.processId()), signalNumber);
    const bool ended = program.waitForFinished(15000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    stop = true;
    handheld.join();
    output += program.readAll();
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_GE(answeredBefore, 5) << output.toStdString();
    ASSERT_TRUE(ended) << "the program runs on after the signal:\n" << output.toStdString();
    std::printf("[ figures  ] signal %d: ended after %lld ms with status %d, %d requests answered\n", signalNumber,
                static_cast<long long>(took.count()), program.exitCode(), int(answered));
    EXPECT_LT(took, 5s);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(failed, 0) << "answered " << failure << " on the way";
    TRawTlsPeer late;
    EXPECT_FALSE(late.Connect(port)) << "the server still answers";
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramTermination, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

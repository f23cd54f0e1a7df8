// One store server owns its port: a second one started on it (another database
// of the same computer, a copy, a training database) is refused in words that
// name the port and what holds it, and the first goes on answering every
// request from its own database; a port held by a program that is no store
// server is refused naming that program.
#include <testsupport/storeserver/storeserver_fixture.h>

#include <cstdio>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A plain listener on a loopback port the system chooses; -1 when none could be had.
int PlainListener(int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

struct HolderCase
{
    const char *name;
    // The port is held by a store server of this program (else by a plain listener).
    bool storeServer;
};

class StoreServerPortTest : public StoreServerTest, public ::testing::WithParamInterface<HolderCase>
{
};

TEST_P(StoreServerPortTest, ASecondServerIsRefusedNamingThePortAndItsHolder)
{
    const HolderCase &c = GetParam();
    int port = server->Port();
    int plain = -1;
    if (!c.storeServer) {
        plain = PlainListener(port);
        ASSERT_GE(plain, 0);
    }
    // The second one over another database, as a copy or a training database would be.
    TStoreServerSettings settings = TStoreServer::ProgramSettings();
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = port;
    settings.CertificateFile = pemFile;
    settings.Database.DatabasePath = QStringLiteral("localhost:/nowhere/training-copy.fdb");
    TTestStoreWindow secondWindow;
    TStoreServer second(settings);
    second.AttachLogWindow(&secondWindow);
    second.StartServer();
    const QString said = secondWindow.Lines.join(QLatin1Char('\n'));
    const QString pid = QString::number(::getpid());
    std::printf("[ said     ] %s\n", qPrintable(second.StartFailure()));

    EXPECT_FALSE(second.IsActive()) << said.toStdString();
    EXPECT_TRUE(said.endsWith(second.StartFailure())) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("on port %1").arg(port))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("(process %1").arg(pid))) << said.toStdString();
    if (c.storeServer) {
        EXPECT_TRUE(said.contains(QStringLiteral("held by another store server"))) << said.toStdString();
        EXPECT_TRUE(said.contains(DataMod->IBase.databaseName())) << said.toStdString();
        // The first answers every request from its own database.
        const std::vector<TClientAnswer> answers = fetchAll(std::vector<TClientRequest>(24, authorised("GET", "users")));
        int served = 0;
        for (const TClientAnswer &answer : answers)
            served += answer.Status == 200;
        EXPECT_EQ(served, 24);
        EXPECT_EQ(server->RequestCount(), 24u);
    } else {
        ::close(plain);
    }
    // Once the holder has gone, the port can be had.
    if (c.storeServer)
        server.reset();
    second.StartServer();
    EXPECT_TRUE(second.IsActive()) << second.StartFailure().toStdString();
    EXPECT_TRUE(second.StartFailure().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Holders, StoreServerPortTest,
                         ::testing::Values(HolderCase {"StoreServer", true}, HolderCase {"OtherProgram", false}),
                         [](const ::testing::TestParamInfo<HolderCase> &info) { return std::string(info.param.name); });

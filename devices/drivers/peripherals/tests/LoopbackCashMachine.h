#pragma once

#include <testsupport/net/httpsstub.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <utility>
#include <vector>

// A CashMatic machine on loopback for the tests: the HTTPS stub answering each
// path of the machine's interface with its scripted replies in turn (the last
// one again once they run out). By default a login gives "tok-1", a payment is
// accepted, the machine is idle and its last transaction took 60.00 for 50.10.
class LoopbackCashMachine
{
public:
    explicit LoopbackCashMachine(const TTestCertificates &certificates)
        : Stub(certificates)
    {
        Stub.Answer(200, "{}");
        Reply("user/Login", {{200, R"({"token":"tok-1"})"}});
        Reply("transaction/StartPayment", {{200, R"({"code":"0","message":"OK"})"}});
        Reply("device/ActiveTransaction", {{200, R"({"operation":"idle"})"}});
        Reply("device/LastTransaction",
              {{200, R"({"requested":5010,"inserted":6000,"dispensed":990,"notDispensed":0})"}});
        Reply("device/GetDeviceInfo", {{200, R"({"deviceName":"SelfPay","model":"460","serialNumber":"SN-1"})"}});
    }

    // Scripts the replies of a path below "/api/".
    void Reply(const std::string &path, std::vector<std::pair<int, std::string>> replies)
    {
        Stub.Script("/api/" + path, std::move(replies));
    }

    // The settings text of a machine of type 1 at this stub.
    QString Settings(const QString &user = QStringLiteral("operator"),
                     const QString &password = QStringLiteral("secret")) const
    {
        const QChar rs(30);
        return QStringLiteral("127.0.0.1") + rs + QString::number(Stub.Port()) + rs + u'1' + rs + u'0' + rs + user
            + rs + password + rs;
    }

    // The paths requested so far, below "/api/".
    QStringList Paths() const
    {
        QStringList paths;
        for (const auto &request : Stub.Requests())
            paths.append(QString::fromStdString(request.target).mid(5));
        return paths;
    }

    THttpsStub Stub;
};

// A test against a loopback cash machine whose certificate authority (made once
// per suite) the HTTPS client trusts.
class LoopbackCashMachineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Certificates = new TTestCertificates(QStringLiteral("Cash machine test CA")); }
    static void TearDownTestSuite()
    {
        delete Certificates;
        Certificates = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(Certificates->IsValid());
        qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(Certificates->CaFile()));
        Machine = std::make_unique<LoopbackCashMachine>(*Certificates);
    }

    void TearDown() override { qunsetenv("HESTOVA_HTTPS_CA_FILE"); }

    static inline TTestCertificates *Certificates = nullptr;
    std::unique_ptr<LoopbackCashMachine> Machine;
};

/*
 * Runs whole payments of the cash machine module against a scripted machine on loopback and checks
 * what was requested, what was shown and how long it paused. A payment logs in, starts with the
 * amount in cents, polls the active transaction, then reads the last transaction for the final
 * figures. The fixture installs a display that records into Shown and a Pause that notes its
 * milliseconds without waiting, so exact sequences can be compared. Replies have to be scripted
 * before the call that fetches them.
 */
#include "LoopbackCashMachine.h"

#include <devices/drivers/peripherals/CashMatic.h>
#include <devices/drivers/peripherals/PeripheralDrivers.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <testsupport/devices/recordingposdm.h>
#include <testsupport/scopedhook.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <array>

namespace {

using Colour = TCashStatusColour;

// The payment's display as a record of what it was told.
struct TShown
{
    // Stays at -1 until a requested amount is shown, so 0 remains distinguishable.
    double Requested = -1.0;
    std::vector<std::array<double, 4>> Amounts;
    std::vector<std::pair<QString, Colour>> Statuses;
    bool Cancel = false;
    int Displays = 0;
};

// Ownership of the display passes to its caller, so the record is kept in the fixture's TShown,
// where it can be read after the payment has ended. Setting Cancel there plays the user's request
// to cancel.
class RecordingDisplay final : public TCashPaymentDisplay
{
public:
    explicit RecordingDisplay(TShown &shown) : m_shown(shown) { ++m_shown.Displays; }
    void ShowRequested(double amount) override { m_shown.Requested = amount; }
    void ShowAmounts(double requested, double inserted, double dispensed, double notDispensed) override
    {
        m_shown.Amounts.push_back({requested, inserted, dispensed, notDispensed});
    }
    void ShowStatus(const QString &text, Colour colour) override { m_shown.Statuses.emplace_back(text, colour); }
    bool CancelRequested() const override { return m_shown.Cancel; }

private:
    TShown &m_shown;
};

class CashMaticTest : public LoopbackCashMachineTest
{
protected:
    // Connect only takes in the settings. The login is sent by a later call, which is why tests
    // can still script its reply after this has run.
    void SetUp() override
    {
        LoopbackCashMachineTest::SetUp();
        CashPaymentDisplay() = [this] { return std::make_unique<RecordingDisplay>(Shown); };
        Module.Pause = [this](int milliseconds) { Pauses.push_back(milliseconds); };
        ASSERT_TRUE(Module.Connect(nullptr, Machine->Settings()));
    }

    void TearDown() override
    {
        // The hook outlives the fixture and its lambda captures this, so it is cleared before the
        // fixture goes away.
        CashPaymentDisplay() = nullptr;
        LoopbackCashMachineTest::TearDown();
    }

    std::pair<QString, Colour> LastStatus() const
    {
        return Shown.Statuses.empty() ? std::pair<QString, Colour>() : Shown.Statuses.back();
    }

    TCashMaticDataModule Module;
    TShown Shown;
    std::vector<int> Pauses;
};

// The first poll's 5010 and 2000 are shown as 50.10 and 20.00. The idle reply has no figures and
// adds neither amounts nor a status, so the second set, 60.00 inserted and 9.90 dispensed, comes
// from the last transaction. Each of the two polls is followed by a pause of 200 ms, the final
// message by one of 1000 ms.
TEST_F(CashMaticTest, PaymentLogsInStartsInCentsPollsAndReadsTheLastTransaction)
{
    Machine->Reply("device/ActiveTransaction",
                   {{200, R"({"operation":"payment","requested":5010,"inserted":2000,"dispensed":0,"notDispensed":""})"},
                    {200, R"({"operation":"idle"})"}});
    EXPECT_TRUE(Module.StartPayment(50.10));

    EXPECT_EQ(Machine->Paths(), (QStringList{"user/Login", "transaction/StartPayment", "device/ActiveTransaction",
                                             "device/ActiveTransaction", "device/LastTransaction"}));
    const auto requests = Machine->Stub.Requests();
    // A fatal check, because the requests are indexed below.
    ASSERT_EQ(requests.size(), 5u);
    const QJsonObject login = QJsonDocument::fromJson(QByteArray::fromStdString(requests[0].body)).object();
    EXPECT_EQ(login.value(QStringLiteral("username")).toString(), QStringLiteral("operator"));
    EXPECT_EQ(login.value(QStringLiteral("password")).toString(), QStringLiteral("secret"));
    EXPECT_EQ(requests[0].Header("Authorization"), "") << "the login carries no token";
    EXPECT_EQ(requests[1].body, R"({"amount": 5010, "queueAllowed": false})");
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].Header("Authorization"), "Bearer tok-1") << requests[i].target;
        EXPECT_EQ(requests[i].Header("Accept"), "application/json");
    }
    EXPECT_TRUE(requests[2].body.empty());

    EXPECT_EQ(Shown.Displays, 1);
    EXPECT_DOUBLE_EQ(Shown.Requested, 50.10);
    ASSERT_EQ(Shown.Amounts.size(), 2u);
    EXPECT_EQ(Shown.Amounts[0], (std::array<double, 4>{50.10, 20.0, 0.0, 0.0})) << "an empty notDispensed is 0";
    EXPECT_EQ(Shown.Amounts[1], (std::array<double, 4>{50.10, 60.0, 9.90, 0.0}));
    EXPECT_EQ(Shown.Statuses,
              (std::vector<std::pair<QString, Colour>>{{"Connecting", Colour::Plain},
                                                       {"payment", Colour::Plain},
                                                       {"completed", Colour::Blue}}));
    EXPECT_EQ(Pauses, (std::vector<int>{200, 200, 1000}));
}

// 0.29 * 100.0 comes out slightly below 29 in binary floating point, so cutting off the fraction
// would send 28. The body must also show whole cents without a decimal point or exponent, as in
// 123456.
TEST_F(CashMaticTest, AmountsGoInHundredthsInTheShortestForm)
{
    const struct { double amount; const char *body; } cases[] = {
        {50.10, R"({"amount": 5010, "queueAllowed": false})"},
        {0.29, R"({"amount": 29, "queueAllowed": false})"},
        {12.5, R"({"amount": 1250, "queueAllowed": false})"},
        {1234.56, R"({"amount": 123456, "queueAllowed": false})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TCashMaticDataModule::StartPaymentBody(c.amount * 100.0), QByteArray(c.body)) << c.amount;
}

// How a scripted machine ends a payment of 50.10.
struct TPaymentCase
{
    const char *name;
    // Laid over the fixture's default replies path by path. An empty list leaves a machine that is
    // idle at the first poll and reports 60.00 taken for 50.10.
    std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>> replies;
    bool result;
    QString status;
    Colour colour;
    QStringList paths;
    std::vector<int> pauses;
    bool outcomeKnown; // false: the machine was asked to take the amount and may have the cash
};

class CashMaticPaymentTest : public CashMaticTest, public ::testing::WithParamInterface<TPaymentCase>
{
};

// The status compared is the last one shown, so earlier messages such as "Connecting" do not
// matter here.
TEST_P(CashMaticPaymentTest, EndsAsTheMachineAnswers)
{
    const TPaymentCase &c = GetParam();
    for (const auto &[path, replies] : c.replies)
        Machine->Reply(path, replies);
    EXPECT_EQ(Module.StartPayment(50.10), c.result);
    EXPECT_EQ(LastStatus(), std::make_pair(c.status, c.colour));
    EXPECT_EQ(Machine->Paths(), c.paths);
    EXPECT_EQ(Pauses, c.pauses);
    EXPECT_EQ(Module.PaymentOutcomeKnown(), c.outcomeKnown);
}

// Each list extends the one before it, so they have to be defined in this order and ahead of the
// cases that use them.
const QStringList Started{"user/Login", "transaction/StartPayment"};
const QStringList PolledOnce = Started + QStringList{"device/ActiveTransaction"};
const QStringList Completed = PolledOnce + QStringList{"device/LastTransaction"};

// The last flag depends on how far the payment got. A refused login, or a start refused with code
// 12, leaves the outcome known; a start answered with 500, a failed poll or an unreadable figure
// does not. Change left unpaid still gives true: 10000 - 5010 = 4990, which is 4000 dispensed plus
// 990 not dispensed. A missing notDispensed counts as 0, while an empty requested is an error.
// Successes close with a pause of 1000 ms, failures with 3000.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CashMaticPaymentTest,
    ::testing::Values(
        TPaymentCase{"IdleAtOnceGoesToTheLastTransaction", {}, true, "completed", Colour::Blue, Completed, {200, 1000}, true},
        TPaymentCase{"ChangeNotPaidOutStillPays",
                     {{"device/ActiveTransaction",
                       {{200, R"({"operation":"dispensing","requested":5010,"inserted":10000,"dispensed":4000,)"
                              R"("notDispensed":990})"}}},
                      {"device/LastTransaction",
                       {{200, R"({"requested":5010,"inserted":10000,"dispensed":4000,"notDispensed":990})"}}}},
                     true, "not Dispensed", Colour::Teal, Completed, {200, 1000}, true},
        TPaymentCase{"MissingNotDispensedCountsAsZero",
                     {{"device/LastTransaction", {{200, R"({"requested":5010,"inserted":5010,"dispensed":0})"}}}},
                     true, "completed", Colour::Blue, Completed, {200, 1000}, true},
        TPaymentCase{"RepliesThatAreOneJsonStringAreUnwrapped",
                     {{"user/Login", {{200, R"("{\"token\":\"tok-1\"}")"}}},
                      {"transaction/StartPayment", {{200, R"("{\"code\":\"0\",\"message\":\"OK\"}")"}}},
                      {"device/ActiveTransaction", {{200, R"("{\"operation\":\"idle\"}")"}}}},
                     true, "completed", Colour::Blue, Completed, {200, 1000}, true},
        TPaymentCase{"RefusedLogin", {{"user/Login", {{401, R"({"error":"bad user"})"}}}}, false,
                     "999 - HTTP/1.1 401 Unauthorized", Colour::Red, QStringList{"user/Login"}, {3000}, true},
        TPaymentCase{"RefusedStart",
                     {{"transaction/StartPayment", {{200, R"({"code":"12","message":"Device busy"})"}}}}, false,
                     "12 - Device busy", Colour::Red, Started, {3000}, true},
        TPaymentCase{"UnreadableNumberIsAnErrorEnd",
                     {{"device/ActiveTransaction",
                       {{200, R"({"operation":"payment","requested":"","inserted":0,"dispensed":0})"}}}},
                     false, R"(999 - "requested" is not a number: '')", Colour::Red, PolledOnce, {200, 3000}, false},
        TPaymentCase{"UnreadableNumberInTheLastTransaction",
                     {{"device/LastTransaction", {{200, R"({"requested":5010,"inserted":"x1","dispensed":0})"}}}},
                     false, R"(999 - "inserted" is not a number: 'x1')", Colour::Red, Completed, {200, 3000}, false},
        TPaymentCase{"FailedPollEndsThePayment", {{"device/ActiveTransaction", {{500, "{}"}}}}, false,
                     "999 - HTTP/1.1 500 Internal Server Error", Colour::Red, PolledOnce, {3000}, false},
        TPaymentCase{"FailedStart", {{"transaction/StartPayment", {{500, "{}"}}}}, false,
                     "999 - HTTP/1.1 500 Internal Server Error", Colour::Red, Started, {3000}, false},
        TPaymentCase{"FailedLastTransaction", {{"device/LastTransaction", {{503, "{}"}}}}, false,
                     "999 - HTTP/1.1 503 Service Unavailable", Colour::Red, Completed, {200, 3000}, false}),
    [](const ::testing::TestParamInfo<TPaymentCase> &info) { return std::string(info.param.name); });

TEST_F(CashMaticTest, CancellingWhilePollingStopsWithoutAskingTheMachine)
{
    Machine->Reply("device/ActiveTransaction",
                   {{200, R"({"operation":"payment","requested":5010,"inserted":0,"dispensed":0,"notDispensed":0})"}});
    // The second pause follows the second poll, so the cancel is seen before a third poll and the
    // last transaction is not read. That leaves two waits of 200 ms and the 3000 ms of a payment
    // that did not succeed.
    Module.Pause = [this](int milliseconds) {
        Pauses.push_back(milliseconds);
        if (Pauses.size() == 2)
            Shown.Cancel = true;
    };
    EXPECT_FALSE(Module.StartPayment(50.10));
    EXPECT_TRUE(Module.PaymentOutcomeKnown()) << "cancelled: the caller cancels at the machine";
    EXPECT_EQ(LastStatus(), std::make_pair(QStringLiteral("canceled"), Colour::Red));
    EXPECT_EQ(Machine->Paths(), (Started + QStringList{"device/ActiveTransaction", "device/ActiveTransaction"}));
    EXPECT_EQ(Pauses, (std::vector<int>{200, 200, 3000}));
}

// The client trusts only the suite's own authority, so the handshake fails before a request can be
// sent. This module is separate from the fixture's and needs its own Pause to avoid real waits,
// but it still reports to Shown because the display hook is shared.
TEST_F(CashMaticTest, AnUntrustedCertificateIsATransportError)
{
    TTestCertificates other(QStringLiteral("Some other CA"));
    ASSERT_TRUE(other.IsValid());
    LoopbackCashMachine impostor(other);
    TCashMaticDataModule module;
    module.Pause = [](int) {};
    ASSERT_TRUE(module.Connect(nullptr, impostor.Settings()));
    EXPECT_FALSE(module.StartPayment(50.10));
    ASSERT_FALSE(Shown.Statuses.empty());
    EXPECT_TRUE(LastStatus().first.startsWith(QStringLiteral("999 - "))) << qPrintable(LastStatus().first);
    EXPECT_EQ(module.Error.Description, QStringLiteral("Communication error"));
    EXPECT_TRUE(impostor.Paths().isEmpty()) << "nothing, password included, reached the impostor";

    QString name = QStringLiteral("unchanged");
    QString model;
    QString serial;
    module.GetDeviceInfo(name, model, serial);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
}

// GetDeviceInfo logs in and the token it receives, tok-7, is kept: both cancels send it without
// another login, as the list of paths shows.
TEST_F(CashMaticTest, DeviceIdentityAndCancelUseTheLastLogin)
{
    Machine->Reply("user/Login", {{200, R"({"token":"tok-7"})"}});
    QString name;
    QString model;
    QString serial;
    Module.GetDeviceInfo(name, model, serial);
    EXPECT_EQ(name, QStringLiteral("SelfPay"));
    EXPECT_EQ(model, QStringLiteral("460"));
    EXPECT_EQ(serial, QStringLiteral("SN-1"));

    EXPECT_TRUE(Module.CancelPayment());
    // The cancel path has no replies of its own and gets the stub's general answer, which was 200
    // until here and is now 500.
    Machine->Stub.Answer(500, "{}");
    EXPECT_FALSE(Module.CancelPayment());
    EXPECT_EQ(Machine->Paths(), (QStringList{"user/Login", "device/GetDeviceInfo", "transaction/CancelPayment",
                                             "transaction/CancelPayment"}));
    const auto requests = Machine->Stub.Requests();
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer tok-7");
    EXPECT_EQ(requests[2].Header("Authorization"), "Bearer tok-7");

    // A failed request must leave the caller's strings as they were.
    Machine->Reply("device/GetDeviceInfo", {{404, "{}"}});
    name = QStringLiteral("kept");
    Module.GetDeviceInfo(name, model, serial);
    EXPECT_EQ(name, QStringLiteral("kept"));
}

// The user name holds a quote and the password a backslash and a quote. Reading both back
// unchanged from an object of exactly two members shows that they were escaped.
TEST_F(CashMaticTest, SettingsAndTheLoginBody)
{
    TCashMaticDataModule module;
    EXPECT_TRUE(module.Connect(nullptr, Machine->Settings(QStringLiteral("op\"1"), QStringLiteral("pa\\ss\"word"))));
    EXPECT_EQ(module.Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(module.Port, Machine->Stub.Port());
    const QJsonObject login = QJsonDocument::fromJson(module.LoginBody()).object();
    EXPECT_EQ(login.value(QStringLiteral("username")).toString(), QStringLiteral("op\"1"));
    EXPECT_EQ(login.value(QStringLiteral("password")).toString(), QStringLiteral("pa\\ss\"word"))
        << "quotes and backslashes cannot break out of the body";
    EXPECT_EQ(login.size(), 2);

    const QChar rs(30);
    // The port field must be a number, so a word in its place makes Connect fail. CloseTerminal
    // returns true even after that.
    EXPECT_FALSE(module.Connect(nullptr, QStringLiteral("10.0.0.9") + rs + QStringLiteral("port") + rs + u'1' + rs));
    EXPECT_TRUE(module.CloseTerminal());
}

TEST_F(CashMaticTest, AttachedByThePosDriverAsCashMachineModelOne)
{
    const TScopedHook<TPeripheralRegistry> registry(PeripheralRegistry());
    // Emptied first, so that the machine found below can only come from RegisterPeripheralDrivers.
    PeripheralRegistry().CashMachines.clear();
    RegisterPeripheralDrivers();
    RecordingPosDM driver;
    driver.AttachCashMachine(true, Machine->Settings());
    auto *machine = dynamic_cast<TCashMaticDataModule *>(driver.GetCashMachine());
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->Port, Machine->Stub.Port());
    QString name;
    QString model;
    QString serial;
    // Fetching the serial number shows that the attached module received usable settings, login
    // included, and not just the right class.
    machine->GetDeviceInfo(name, model, serial);
    EXPECT_EQ(serial, QStringLiteral("SN-1"));
}

} // namespace

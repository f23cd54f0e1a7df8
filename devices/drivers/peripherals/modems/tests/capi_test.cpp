/*
 * Tests the CAPI caller-id component and the Fritz modem built on it, without an ISDN card. A fake
 * library replaces the real one through a factory hook: the tests put raw CAPI messages into its
 * queue, the component takes them, and its answers are kept for comparison byte by byte. The
 * helpers build those messages, and a second hook supplies the clock, so call lengths do not
 * depend on real time. One further test loads the system's own library and is skipped where a card
 * answers.
 */
#include "devices/drivers/peripherals/modems/CapiBinding.h"
#include "devices/drivers/peripherals/modems/CapiMessages.h"
#include "devices/drivers/peripherals/modems/FritzTerminalDM.h"
#include "devices/drivers/peripherals/modems/Icall.h"

#include <testsupport/scopedhook.h>

#include <core/text/ticktimer.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// A CAPI library with one controller: messages put by the test wait in a
// queue for the component, messages the component sends are kept.
class FakeCapi final : public TCapiBinding
{
public:
    // Held by shared pointer by the fixture and the fake alike, so a test can go on reading it
    // whoever owns the binding. The mutex guards the two message containers; the error and loaded
    // settings are set before the component is created.
    struct State
    {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<QByteArray> incoming;
        std::vector<QByteArray> sent;
        quint32 registerError = 0;
        bool loaded = true;
        int released = 0;
    };

    explicit FakeCapi(std::shared_ptr<State> state) : m(std::move(state)) {}

    bool Loaded() const override { return m->loaded; }
    quint32 Installed() override { return 0; }
    quint32 Register(quint32, quint32, quint32, quint32, quint32 &applicationId) override
    {
        // Id 7 is the one the Message helper writes into its headers and the listen test expects
        // back; a failed registration hands out 0.
        applicationId = m->registerError == 0 ? 7 : 0;
        return m->registerError;
    }
    quint32 Release(quint32) override
    {
        ++m->released;
        return 0;
    }
    quint32 WaitForSignal(quint32, int timeoutMs) override
    {
        std::unique_lock lock(m->mutex);
        // The predicate form returns at once when a message is already queued and is not misled by
        // a spurious wake-up. A timeout gives the same code that GetMessage returns for an empty
        // queue.
        return m->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m->incoming.empty(); })
                   ? 0
                   : 0x1104;
    }
    quint32 GetMessage(quint32, QByteArray &message) override
    {
        const std::lock_guard lock(m->mutex);
        if (m->incoming.empty())
            return 0x1104;
        message = m->incoming.front();
        m->incoming.pop_front();
        return 0;
    }
    quint32 PutMessage(quint32, const QByteArray &message) override
    {
        const std::lock_guard lock(m->mutex);
        m->sent.push_back(message);
        return 0;
    }
    quint32 GetProfile(quint32, QByteArray &profile) override
    {
        // The low byte of the profile holds the number of controllers, here one.
        profile = QByteArray(64, '\0');
        profile[0] = 1;
        return 0;
    }
    quint32 GetVersion(std::array<quint32, 4> &version) override
    {
        version = {2, 0, 3, 11};
        return 0;
    }
    quint32 GetManufacturer(QByteArray &manufacturer) override
    {
        // Nine characters and 55 zeros fill a 64-byte field, so the component has to cut the name
        // at the first zero.
        manufacturer = QByteArray("Test ISDN") + QByteArray(55, '\0');
        return 0;
    }
    quint32 GetSerialNumber(QByteArray &serialNumber) override
    {
        serialNumber = QByteArray("1234567") + '\0';
        return 0;
    }

private:
    std::shared_ptr<State> m;
};

QByteArray Word(quint16 value)
{
    char bytes[2];
    // CAPI messages are little-endian whatever the host, so 0x0102 becomes the bytes 02 01.
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 2);
}

QByteArray Dword(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray Message(quint8 command, quint8 subcommand, const QByteArray &parameters)
{
    // The header takes 8 bytes: total length, application id, command, subcommand and message
    // number. The length counts the header too, so 6 bytes of parameters give 14.
    QByteArray message = Word(quint16(8 + parameters.size())) + Word(7) + char(command) + char(subcommand) + Word(3);
    return message + parameters;
}

QByteArray Struct(const QByteArray &content)
{
    // A CAPI struct is its content behind a length byte; an empty one is a single zero. This form
    // suits only short content, as the length has just one byte.
    return char(content.size()) + content;
}

QByteArray ConnectInd(quint32 plci, const QByteArray &called, const QByteArray &calling)
{
    // The called number has one leading byte before its digits, while the caller supplies the
    // calling number with its own leading bytes. The six zeros are the remaining parameters, each
    // an empty struct.
    return Message(0x02, 0x82, Dword(plci) + Word(1) + Struct("\x81" + called) + Struct(calling) + QByteArray(6, '\0'));
}

QByteArray DisconnectInd(quint32 plci, quint16 reason)
{
    return Message(0x04, 0x82, Dword(plci) + Word(reason));
}

// Installs the fake library and the clock for the length of a test. The hooks are declared after
// the members their lambdas read, so they are destroyed before them.
class CapiCallerId : public ::testing::Test
{
protected:
    CapiCallerId()
        : capi(std::make_shared<FakeCapi::State>()),
          factory(CapiBindingFactory(), [this] { return std::make_unique<FakeCapi>(capi); }),
          clock(TickClock(), TTickClock{[this] { return now; }, [](qint64) {}})
    {
    }

    void Put(const QByteArray &message)
    {
        {
            const std::lock_guard lock(capi->mutex);
            capi->incoming.push_back(message);
        }
        // Notified after the lock is released, so that a woken waiter can take the mutex at once.
        capi->arrived.notify_all();
    }
    // Waits until the component has taken every message put.
    bool Drained()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 2000) {
            // Events run before the lock is taken: the mutex is not recursive, so a handler
            // reaching GetMessage or PutMessage under it would block for good.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const std::lock_guard lock(capi->mutex);
            if (capi->incoming.empty())
                break;
        }
        // An empty queue shows only that the last message was taken; this pass runs what is still
        // posted because of it.
        QCoreApplication::processEvents();
        const std::lock_guard lock(capi->mutex);
        return capi->incoming.empty();
    }
    std::vector<QByteArray> Sent()
    {
        // Returns a copy made under the lock, so a test can index it while the component goes on
        // sending.
        const std::lock_guard lock(capi->mutex);
        return capi->sent;
    }

    std::shared_ptr<FakeCapi::State> capi;
    TScopedHook<std::function<std::unique_ptr<TCapiBinding>()>> factory;
    qint64 now = 1000;
    TScopedHook<TTickClock> clock;
};

TEST_F(CapiCallerId, ComponentReadsTheCardAndListens)
{
    TIcall icall;
    EXPECT_TRUE(icall.Installed);
    EXPECT_FALSE(icall.Error);
    EXPECT_EQ(icall.Controller, 1u);
    EXPECT_EQ(icall.ApplicationId, 7u);
    EXPECT_EQ(icall.Version, QStringLiteral("2.0.3.11"));
    EXPECT_EQ(icall.Manufacturer, QStringLiteral("Test ISDN"));
    EXPECT_EQ(icall.SerialNumber, QStringLiteral("1234567"));
    icall.SetListen(true);
    ASSERT_TRUE(icall.Listening);
    ASSERT_EQ(Sent().size(), 1u);
    const QByteArray listen = Sent().front();
    // The 8 header bytes and 20 of parameters. The first request carries message number 1, and the
    // first 16 parameter bytes are compared as four dwords, the controller leading.
    EXPECT_EQ(listen.size(), 28);
    EXPECT_EQ(listen.left(8), Word(28) + Word(7) + '\x05' + '\x80' + Word(1));
    EXPECT_EQ(listen.mid(8, 16), Dword(1) + Dword(0) + Dword(1) + Dword(0));
    // The confirmation has the request's command with subcommand 0x81; its zero word reports
    // success.
    Put(Message(0x05, 0x81, Dword(1) + Word(0)));
    ASSERT_TRUE(Drained());
    EXPECT_TRUE(icall.ListenConfirmed);
}

TEST_F(CapiCallerId, CallsAreReportedAndLeftRinging)
{
    TIcall icall;
    QStringList calls;
    std::vector<std::pair<qint32, QString>> hangUps;
    icall.OnCall = [&calls](const QString &caller, const QString &msn) { calls << caller + u'>' + msn; };
    icall.OnDisconnect = [&hangUps](qint32 seconds, const QString &reason) { hangUps.emplace_back(seconds, reason); };
    icall.SetListen(true);
    Put(ConnectInd(0x101, "2101234567", QByteArray("\x01\x80", 2) + "2310555666"));
    ASSERT_TRUE(Drained());
    // The leading bytes are dropped and a zero is put before both numbers: 2310555666 is reported
    // as 02310555666.
    ASSERT_EQ(calls, QStringList{QStringLiteral("02310555666>02101234567")});
    const std::vector<QByteArray> sent = Sent();
    // The listen request, then two messages for the call: an alert request and the response to the
    // indication. Its final word 1 means "ignore" in CAPI, so the call is neither taken nor
    // refused.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].size(), 20);
    EXPECT_EQ(sent[1].mid(4, 8), QByteArray("\x01\x80", 2) + Word(0) + Dword(0x101));
    EXPECT_EQ(sent[2].mid(4, 10), QByteArray("\x02\x83", 2) + Word(0) + Dword(0x101) + Word(1));

    // A suppressed number, then the hang-ups 65.4 seconds after the call.
    Put(ConnectInd(0x102, "02101234567", QByteArray("\x01\xA0", 2)));
    // The byte 0xA0 in place of 0x80 marks the number as withheld, and no digits follow it. The
    // called number already starts with a zero and gets no second one.
    ASSERT_TRUE(Drained());
    EXPECT_EQ(calls.last(), QStringLiteral("Private call>02101234567"));
    // The clock counts milliseconds, and 65,400 of them are reported as 65 whole seconds.
    now += 65400;
    Put(DisconnectInd(0x102, 0x3490));
    Put(DisconnectInd(0x101, 0x349F));
    ASSERT_TRUE(Drained());
    ASSERT_EQ(hangUps.size(), 2u);
    // A reason without a text of its own appears as a decimal number: 0x3490 is 13456.
    EXPECT_EQ(hangUps[0], std::make_pair(65, QStringLiteral("13456")));
    EXPECT_EQ(hangUps[1].second, QStringLiteral("Line Closed"));
    EXPECT_EQ(Sent().back(), Word(12) + Word(7) + '\x04' + '\x83' + Word(0) + Dword(0x101));
}

TEST_F(CapiCallerId, CallsToAnotherMsnRaiseNothing)
{
    TIcall icall;
    icall.Msn = QStringList{QStringLiteral("02101111111")};
    icall.PrivateCallText = QStringLiteral("Απόρρητο");
    QStringList calls;
    icall.OnCall = [&calls](const QString &caller, const QString &) { calls << caller; };
    icall.SetListen(true);
    // The first call is for another number and is dropped. The second matches once 2101111111 has
    // gained its zero, and having no digits of a caller it shows the private text.
    Put(ConnectInd(1, "2102222222", QByteArray("\x01\x80", 2) + "6944"));
    Put(ConnectInd(2, "2101111111", QByteArray("\x01", 1)));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(calls, QStringList{QStringLiteral("Απόρρητο")});
}

TEST_F(CapiCallerId, MalformedMessagesAreIgnored)
{
    TIcall icall;
    int events = 0;
    icall.OnCall = [&events](const QString &, const QString &) { ++events; };
    icall.OnDisconnect = [&events](qint32, const QString &) { ++events; };
    icall.SetListen(true);
    // The literal is split because a hex escape would otherwise swallow the digits after it. The
    // message has 39 bytes, and its length word is raised to 49.
    QByteArray overlong = ConnectInd(1, "2101234567", "\x01\x80" "2310");
    overlong[0] = char(overlong.size() + 10); // length word past the bytes
    // The struct claims 40 bytes, but only two follow.
    QByteArray structPastEnd = Message(0x02, 0x82, Dword(1) + Word(1) + char(40) + "21");
    // Five bytes are too few for the 8-byte header; the next message has a whole header but lacks
    // the reason word.
    const QByteArray shortHeader("\x06\x00\x07\x00\x02", 5);
    const QByteArray shortDisconnect = Message(0x04, 0x82, Dword(1));
    for (const QByteArray &message : {overlong, structPastEnd, shortHeader, shortDisconnect})
        Put(message);
    ASSERT_TRUE(Drained());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Sent().size(), 1u); // the listen request only
    // The component keeps running.
    Put(DisconnectInd(1, 0));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(events, 1);
}

TEST_F(CapiCallerId, FailedRegistrationIsShownOnceAndNeverListens)
{
    capi->registerError = 0x1001;
    QStringList shown;
    const TScopedHook box(CapiErrorBox(), [&shown](const QString &text, const QString &caption) {
        shown << caption + u':' + text;
    });
    TIcall icall;
    icall.SetListen(true);
    EXPECT_TRUE(icall.Error);
    EXPECT_FALSE(icall.Listening);
    // Exactly one entry: the later SetListen shows no second box.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Λάθος:Can''t install communication with Capi device!")});
}

TEST_F(CapiCallerId, WithoutTheLibraryTheComponentIsInert)
{
    capi->loaded = false;
    TIcall icall;
    EXPECT_EQ(icall.ErrorText, QStringLiteral("Δεν βρέθηκε η βιβλιοθήκη CAPI 2.0 (libcapi20.so.3)"));
    icall.SetListen(true);
    EXPECT_FALSE(icall.Installed);
    EXPECT_FALSE(icall.Listening);
    EXPECT_TRUE(Sent().empty());
    TFritzTerminalDM modem;
    EXPECT_FALSE(modem.Test());
}

TEST_F(CapiCallerId, FritzTurnsCallsIntoLineStates)
{
    TFritzTerminalDM modem;
    QStringList engine;
    modem.OnIncomingCall = [&engine](const QString &caller, qint32 calls) {
        engine << caller + u'/' + QString::number(calls);
    };
    ASSERT_TRUE(modem.Test());
    Put(ConnectInd(5, "2101234567", QByteArray("\x01\x80", 2) + "2310555666"));
    ASSERT_TRUE(Drained());
    // The modem passes the caller on without the leading zero that TIcall reports, together with
    // the number of active calls.
    EXPECT_EQ(engine, QStringList{QStringLiteral("2310555666/1")});
    EXPECT_TRUE(modem.TimerCall.isActive());
    Put(DisconnectInd(5, 0));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(modem.ActiveCalls, 0);
    EXPECT_EQ(modem.CallState, 6);
    // The hang-up of the only call brings the count back to 0 and stops the call timer.
    EXPECT_FALSE(modem.TimerCall.isActive());
    EXPECT_TRUE(modem.Disconnect());
}

TEST(CapiMessageTexts, ReasonTexts)
{
    EXPECT_EQ(CapiMessages::ReasonText(0), QStringLiteral("No cause available"));
    EXPECT_EQ(CapiMessages::ReasonText(0x3304), QStringLiteral("Another application got thant call"));
    EXPECT_EQ(CapiMessages::ReasonText(0x3490), QStringLiteral("13456"));
}


// The system's CAPI library (Debian libcapi20-3, installed by scripts/deps) on a
// machine without an ISDN card: the component loads it, says plainly that there
// is no card, shows no box and never listens; the modem's test answers false.
TEST(CapiSystemLibrary, WithoutACardTheCallerIdSaysSoAndStaysQuiet)
{
    const std::unique_ptr<TCapiBinding> library = CapiLoadLibrary();
    ASSERT_TRUE(library->Loaded()) << "libcapi20.so.3 with its ten entry points";
    // Zero means CAPI is installed and usable, in which case the expectations below do not apply.
    if (library->Installed() == 0)
        GTEST_SKIP() << "an ISDN card answers on this machine";
    QStringList shown;
    const TScopedHook box(CapiErrorBox(), [&shown](const QString &text, const QString &) { shown << text; });
    TIcall icall;
    EXPECT_FALSE(icall.Installed);
    EXPECT_EQ(icall.ApplicationId, 0u);
    EXPECT_EQ(icall.ErrorText, QStringLiteral("Δεν βρέθηκε κάρτα ISDN (CAPI 2.0: 0x1009)"));
    icall.SetListen(true);
    EXPECT_FALSE(icall.Listening);
    EXPECT_FALSE(icall.MessageTimer.isActive());
    EXPECT_TRUE(shown.isEmpty());

    TFritzTerminalDM modem;
    EXPECT_FALSE(modem.Test());
    EXPECT_EQ(modem.State, 2);
    EXPECT_TRUE(modem.Disconnect());
}

} // namespace

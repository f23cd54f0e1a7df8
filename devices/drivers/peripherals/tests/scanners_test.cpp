// The serial scanners and the Datalogic scanner-scale against pty peers.
#include "../Scanners.h"

#include <core/text/ticktimer.h>
#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/serial/PosSerialPort.h>
#include <testsupport/devices/ptydevice.h>
#include <testsupport/scopedhook.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// A clock that moves only when told to, or by step at every reading.
struct TScannerClock
{
    qint64 Now = 0;
    // At 0 the clock stands still between explicit moves, which allows checks to the exact
    // millisecond. A positive step lets a loop that polls the clock reach its timeout.
    qint64 Step = 0;
    TTickClock Clock()
    {
        // The functions hold a pointer to this object, so later changes of Now and Step take
        // effect at once, and the object must outlive the hook.
        return {[this] { return Now += Step; }, [this](qint64 ms) { Now += ms; }};
    }
};

// A scanner descriptor on COM6 with the mode byte and the options byte.
QByteArray ScannerDescriptor(int model, int modeByte, int options)
{
    // The length is given because the literal contains a zero byte, at which it would otherwise be
    // cut. The port byte counts from zero, so 5 is COM6. With the three bytes added, the
    // descriptor has 8.
    return QByteArray("\x05\x06\x00\x01\x01", 5) + char(model) + char(modeByte) + char(options);
}

class ScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.IsValid());
        qputenv("HESTOVA_COM6", pty.SlavePath().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("HESTOVA_COM6"); }

    // Lets the event loop run until the condition holds (or 2 s).
    template <typename Condition>
    void Until(Condition condition)
    {
        // This limit uses real time, since the hooked clock may be standing still.
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    TGenericScanerDM &Open(int modeByte, int options = 0)
    {
        // The assignment destroys any earlier scanner before the new one connects, so a test may
        // open the port repeatedly.
        scanner = std::make_unique<TGenericScanerDM>();
        scanner->OnScannerCode = [this](const QString &code) { codes << code; };
        EXPECT_TRUE(scanner->Connect(nullptr, ScannerDescriptor(1, modeByte, options)));
        return *scanner;
    }

    // Bytes taken in as if they had just arrived.
    void Arrive(const QString &text)
    {
        // This bypasses the port, so the arrival time has to be set by hand: the timeouts count
        // from the last character.
        scanner->InputBuffer += text;
        scanner->LastCharMs = clock.Now;
    }

    PtyDevice pty;
    TScannerClock clock;
    // Declared after the clock it uses and before the scanner, so the scanner is destroyed while
    // the hook is still in place.
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    std::unique_ptr<TGenericScanerDM> scanner;
    QStringList codes;
};

TEST_F(ScannerTest, CrLfCodesOfOneArrivalComeInOneTick)
{
    TGenericScanerDM &generic = Open(2);
    EXPECT_EQ(generic.Terminator, QStringLiteral("\r\n"));
    pty.Send("5201234567890\r\n4006381333931\r\n");
    // Two codes of 13 digits with CR LF make 30 characters. Waiting for all of them ensures that a
    // single tick finds both.
    Until([&] { return generic.InputBuffer.size() == 30; });
    ASSERT_EQ(generic.InputBuffer.size(), 30);
    EXPECT_TRUE(generic.ProcessTimer.isActive());
    // The tick is called directly, so the test does not depend on when the timer fires.
    generic.ProcessTimerTimer();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("5201234567890"), QStringLiteral("4006381333931")}));
    EXPECT_EQ(generic.LastFrame, QStringLiteral("4006381333931\r\n"));
    // A tick that finds the buffer empty stops the timer.
    generic.ProcessTimerTimer();
    EXPECT_FALSE(generic.ProcessTimer.isActive());

    // A lone CR waits for its LF and goes whole after 2,000 ms.
    Arrive(QStringLiteral("123\r"));
    // One millisecond short of the limit nothing is delivered. At 2,000 the text goes out with its
    // CR, since that is not the full terminator.
    clock.Now += 1999;
    generic.ProcessTimerTimer();
    EXPECT_EQ(codes.size(), 2);
    clock.Now += 1;
    generic.ProcessTimerTimer();
    EXPECT_EQ(codes.last(), QStringLiteral("123\r"));
}

TEST_F(ScannerTest, TerminatorModesAndThePrefixOption)
{
    struct Case
    {
        int modeByte;
        int options;
        QString arrival;
        QStringList expected;
    };
    // Modes 0, 1, 3 and 4 end a code at CR, LF, TAB and NUL. Option 1 drops the first character,
    // so A111 gives 111. In the TAB row, 22 has no terminator yet and is not delivered.
    const Case cases[] = {
        {0, 0, QStringLiteral("111\r222\r"), {QStringLiteral("111"), QStringLiteral("222")}},
        {0, 1, QStringLiteral("A111\r"), {QStringLiteral("111")}},
        {1, 0, QStringLiteral("111\n"), {QStringLiteral("111")}},
        {3, 0, QStringLiteral("111\t22"), {QStringLiteral("111")}},
        {4, 0, QStringLiteral("111") + QChar(0) + QStringLiteral("222") + QChar(0), {QStringLiteral("111"), QStringLiteral("222")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modeByte);
        codes.clear();
        Open(c.modeByte, c.options);
        Arrive(c.arrival);
        scanner->ProcessTimerTimer();
        EXPECT_EQ(codes, c.expected);
    }
    // Low bits 7 are no mode: the terminator of the previous opening stays.
    TGenericScanerDM &generic = Open(1);
    // The parameters are changed on the open scanner, because Open would build a new one without a
    // previous terminator to keep.
    generic.Params = ScannerDescriptor(1, 7, 0);
    ASSERT_TRUE(generic.OpenScanner());
    EXPECT_EQ(generic.TerminatorMode, 1);
    EXPECT_EQ(generic.Terminator, QStringLiteral("\n"));
    // A descriptor of 7 bytes does not open.
    TGenericScanerDM shortOne;
    EXPECT_FALSE(shortOne.Connect(nullptr, ScannerDescriptor(1, 0, 0).left(7)));
}

TEST_F(ScannerTest, PauseModeWaitsNPlusFiveTicks)
{
    // Each tick counts as 55 ms: (0 + 5) * 55 = 275 and (3 + 5) * 55 = 440.
    for (const auto &[n, wait] : {std::pair{0, 275}, std::pair{3, 440}}) {
        SCOPED_TRACE(n);
        codes.clear();
        // The low bits 1111 select the pause mode and the high four bits hold n, so n = 3 gives
        // 0x3f.
        TGenericScanerDM &generic = Open(0x0f | (n << 4));
        EXPECT_EQ(generic.TerminatorMode, 5);
        Arrive(QStringLiteral("98765"));
        clock.Now += wait - 1;
        generic.ProcessTimerTimer();
        EXPECT_TRUE(codes.isEmpty());
        clock.Now += 1;
        generic.ProcessTimerTimer();
        EXPECT_EQ(codes, QStringList{QStringLiteral("98765")});
    }
}

TEST_F(ScannerTest, AByteStormWithoutTerminatorEndsAsOneCode)
{
    TGenericScanerDM &generic = Open(0);
    // With no handler set, delivery must be skipped without failing.
    generic.OnScannerCode = {};
    Arrive(QString(100000, u'7'));
    generic.ProcessTimerTimer();
    EXPECT_EQ(generic.InputBuffer.size(), 100000);
    clock.Now += 2000;
    generic.ProcessTimerTimer(); // cut and dropped: nobody listens
    EXPECT_TRUE(generic.InputBuffer.isEmpty());
    // The code is recorded even though nobody received it.
    EXPECT_EQ(generic.LastCode.size(), 100000);
}

TEST_F(ScannerTest, DatalogicCodesAndWeights)
{
    TDatalogicScannerDM datalogic;
    QStringList scanned;
    datalogic.OnScannerCode = [&scanned](const QString &code) { scanned << code; };
    QByteArray answer;
    pty.OnData = [this, &answer](const QByteArray &chunk) {
        // The answer stays null until the weight cases below, so nothing is sent back while
        // connecting and scanning.
        if (chunk.contains("S11\r\n") && !answer.isNull())
            pty.Send(answer);
    };
    ASSERT_TRUE(datalogic.Connect(nullptr, ScannerDescriptor(2, 0, 0)));
    Until([this] { return pty.Received() == "E"; });
    EXPECT_EQ(pty.Received(), QByteArray("E"));

    pty.Send(" ]E05201234567890\r\nAB\r\n");
    Until([&scanned] { return scanned.size() == 2; });
    // The four characters before the number are dropped. A line shorter than that still counts as
    // a scan, with an empty code.
    EXPECT_EQ(scanned, (QStringList{QStringLiteral("5201234567890"), QString()}));

    TPeripheralRegistry registry;
    RegisterScannerDrivers(registry);
    T_PointOfSalesDM pos;
    // The scale works through the scanner object, so weights and codes share one port.
    const auto scale = registry.DatalogicScale(pos, datalogic);
    clock.Step = 5; // the weight wait reads the clock as it polls
    struct Case
    {
        QByteArray answer;
        bool ok;
        double weight;
        QString message;
    };
    // After S11 come five digits of grams, so 01250 is 1.25. A letter among them is a weighing
    // error, while a cut-off or missing answer leaves the default text.
    const Case cases[] = {
        {"S1101250\r", true, 1.25, QStringLiteral("ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ")},
        {"S1100000\r", true, 0.0, QStringLiteral("ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ")}, // a zero weight is a weight
        {"S1101250", true, 1.25, QStringLiteral("ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ")},   // no CR: taken as far as it came
        {"S1", false, 0, QStringLiteral("ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ")},
        {"S11A1B2C\r", false, 0, QStringLiteral("Σφάλμα στη ζύγιση")},
        {QByteArray(), false, 0, QStringLiteral("ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.constData());
        answer = c.answer;
        double weight = -1;
        QString message;
        EXPECT_EQ(scale->ReadWeight(weight, message, 1, QString()), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(weight, c.weight);
        }
        EXPECT_EQ(message, c.message);
    }
    EXPECT_TRUE(scanned.size() == 2); // weight answers are no codes
    EXPECT_TRUE(datalogic.Disconnect());
}

} // namespace

// The cash drawers and the video overlay against pty peers.
#include "../CashDrawers.h"
#include "../PeripheralPort.h"
#include "../VideoOverlay.h"
#include "FakeWebPrime.h"

#include <core/appfolder.h>
#include <core/text/codepages.h>
#include <core/text/debugtrace.h>
#include <core/text/ticktimer.h>
#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>
#include <testsupport/devices/ptydevice.h>
#include <testsupport/devices/possettings.h>
#include <testsupport/scopedhook.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A tick clock whose pauses pass at once and are added up.
struct TCountingClock
{
    qint64 Now = 0;
    // Kept apart from Now so that a test can set it back to 0 without turning the time back.
    qint64 Paused = 0;
    // The lambdas hold this, so the object must stay in place for as long as the clock is used.
    TTickClock Clock()
    {
        return {[this] { return Now; }, [this](qint64 ms) {
                    Now += ms;
                    Paused += ms;
                }};
    }
};

// A pty standing for COM n while it lives.
struct TPtyPort
{
    // Must exist before the driver connects: TPtyPort(2) makes HESTOVA_COM2 name the slave.
    explicit TPtyPort(int com) : variable("HESTOVA_COM" + QByteArray::number(com))
    {
        qputenv(variable.constData(), pty.SlavePath().toLocal8Bit());
    }
    ~TPtyPort() { qunsetenv(variable.constData()); }

    // Lets the event loop carry what was written until count bytes arrived (or 2 s).
    QByteArray Wait(qsizetype count)
    {
        // Returns all that arrived since the port was made, not just count bytes, so surplus bytes
        // fail a comparison too. After 2 s it returns what there is, and the caller's comparison
        // reports the shortfall.
        QElapsedTimer timer;
        timer.start();
        while (pty.Received().size() < count && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pty.Received();
    }

    PtyDevice pty;
    QByteArray variable;
};

// A drawer descriptor on COM port index com - 1 (9600 8N1) with its model and pulse mode.
QByteArray DrawerDescriptor(int com, int model, int mode)
{
    // QByteArray(1, c) is one byte of value c, and the length 4 keeps the zero in the literal.
    // DrawerDescriptor(2, 1, 0) gives 01 06 00 01 01 01 00.
    return QByteArray(1, char(com - 1)) + QByteArray("\x06\x00\x01\x01", 4) + char(model) + char(mode);
}

// A customer display of a place that lends its serial port.
class TLendingDisplay final : public T_CustomerDisplayDM, public TSerialPortOwner
{
public:
    // The display is the port's parent, so the port is deleted with it. The borrowing test needs
    // this to see what a drawer does once its lender is gone.
    TLendingDisplay() : Port(new PosSerialPort(this)) {}
    PosSerialPort *SerialPort() override { return Port; }
    PosSerialPort *Port;
};

} // namespace

TEST(CashDrawers, PulseModeChoosesBetweenRtsAndTheBellByte)
{
    TCountingClock clock;
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    struct Case
    {
        int mode;
        bool pulse;
    };
    // Modes 1 and 3 pulse RTS and send no bytes; modes 0 and 2 send the byte 07 and leave RTS
    // alone.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.mode);
        TPtyPort port(2);
        TGenericDrawerDM drawer;
        QList<bool> rts;
        // A pty has no modem lines, so the RTS changes are recorded here instead of being read at
        // the peer.
        drawer.SetRts = [&rts](bool on) { rts << on; };
        ASSERT_TRUE(drawer.Connect(nullptr, DrawerDescriptor(2, 1, c.mode)));
        EXPECT_EQ(drawer.ComPort->BaudRate(), 9600);
        // Set back after Connect, so that only the pauses of the kick are counted.
        clock.Paused = 0;
        EXPECT_TRUE(drawer.OpenDrawer());
        if (c.pulse) {
            EXPECT_EQ(rts, (QList<bool>{true, false}));
            // 10 / 18 s is 555.6 ms, rounded up to 556.
            EXPECT_EQ(clock.Paused, 556); // 10 ticks of 1/18 s
            // Gives bytes waiting in the event loop a chance to reach the peer before it is
            // checked to be empty.
            QCoreApplication::processEvents();
            EXPECT_TRUE(port.pty.Received().isEmpty());
        } else {
            EXPECT_TRUE(rts.isEmpty());
            EXPECT_EQ(port.Wait(1), QByteArray("\x07"));
        }
        EXPECT_TRUE(drawer.Disconnect());
        EXPECT_FALSE(drawer.ComPort->IsOpen());
    }
}

TEST(CashDrawers, ShortDescriptorOrClosedPortFails)
{
    TGenericDrawerDM drawer;
    // Six bytes leave out the pulse mode, and Connect refuses the descriptor.
    EXPECT_FALSE(drawer.Connect(nullptr, DrawerDescriptor(2, 1, 0).left(6)));
    qputenv("HESTOVA_COM2", "/nonexistent/ttyHESTOVA");
    EXPECT_FALSE(drawer.Connect(nullptr, DrawerDescriptor(2, 1, 0)));
    qunsetenv("HESTOVA_COM2");
    // The kick of a drawer whose port did not open answers false.
    EXPECT_FALSE(drawer.OpenDrawer());
    TICSEuro410DrawerDM euro;
    // This drawer was never connected: the kick has to answer false, not fail on a port that is
    // not open.
    EXPECT_FALSE(euro.OpenDrawer());
}

TEST(CashDrawers, IcsEuro410SendsItsFourCharactersWhateverTheMode)
{
    // With the generic drawer, mode 1 means a pulse and mode 0 a byte; here both send the same
    // four characters.
    for (const int mode : {0, 1}) {
        TPtyPort port(1);
        TICSEuro410DrawerDM drawer;
        ASSERT_TRUE(drawer.Connect(nullptr, DrawerDescriptor(1, 4, mode)));
        EXPECT_TRUE(drawer.OpenDrawer());
        EXPECT_EQ(port.Wait(4), QByteArray("1234"));
    }
}

TEST(CashDrawers, Ibm4840BorrowsTheLendingDisplaysPortWeakly)
{
    T_PointOfSalesDM pos;
    TPtyPort displayPort(3);
    auto display = std::make_unique<TLendingDisplay>();
    display->Option = 6;
    // Index 02 is COM3, the pty made above. The port settings take only these five bytes, without
    // model and option.
    ASSERT_TRUE(OpenDescriptorPort(*display->Port, QByteArray("\x02\x06\x00\x01\x01", 5)));
    // Taken before the move, to look at the port while pos owns the display. It dangles once place
    // 3 is reset below.
    TLendingDisplay *lender = display.get();
    Planted(pos, &TPosDriverFields::Displays)[3] = std::move(display);
    // A display of place 2 with another option lends nothing.
    Planted(pos, &TPosDriverFields::Displays)[2] = std::make_unique<TLendingDisplay>();
    // Only the option differs in kind from the display of place 3, where 6 makes it lend.
    pos.GetDisplay(2)->Option = 5;

    TIBM4840DrawerDM drawer;
    // The descriptor asks for COM4 and a pulse, but the lender at place 3 wins: the drawer's own
    // port stays closed and the byte 07 arrives on COM3.
    ASSERT_TRUE(drawer.Connect(&pos, DrawerDescriptor(4, 2, 1)));
    EXPECT_TRUE(drawer.Shared);
    EXPECT_FALSE(drawer.ComPort->IsOpen());
    EXPECT_TRUE(drawer.OpenDrawer()); // 07 whatever the pulse mode
    EXPECT_EQ(displayPort.Wait(1), QByteArray("\x07"));
    EXPECT_TRUE(drawer.Disconnect());
    // Disconnecting the drawer must not close a port that belongs to the display.
    EXPECT_TRUE(lender->Port->IsOpen());
    // Once the display is gone the kick fails rather than write on a freed port.
    Planted(pos, &TPosDriverFields::Displays)[3].reset();
    EXPECT_FALSE(drawer.OpenDrawer());
}

TEST(CashDrawers, Ibm4840WithoutALendingDisplayUsesItsOwnPort)
{
    T_PointOfSalesDM pos;
    Planted(pos, &TPosDriverFields::Displays)[2] = std::make_unique<TLendingDisplay>();
    // With option 0 the display does not lend, so the drawer opens the port of its own descriptor,
    // COM4.
    pos.GetDisplay(2)->Option = 0;
    TPtyPort port(4);
    TIBM4840DrawerDM drawer;
    EXPECT_EQ(drawer.DefaultParams, DrawerDescriptor(4, 2, 0));
    ASSERT_TRUE(drawer.Connect(&pos, drawer.DefaultParams));
    EXPECT_FALSE(drawer.Shared);
    EXPECT_EQ(drawer.ComPort->ComNumber(), 4);
    EXPECT_TRUE(drawer.OpenDrawer());
    EXPECT_EQ(port.Wait(1), QByteArray("\x07"));
}

TEST(CashDrawers, WebPrimeGoesThroughItsLibraryOrReportsItMissing)
{
    TPeripheralRegistry registry;
    QStringList shown;
    RegisterDrawerDrivers(registry, [&shown](const QString &text) { shown << text; });
    ASSERT_EQ(registry.Drawers.size(), DrawerModels().size());
    T_PointOfSalesDM pos;

    auto missing = registry.Drawers.at(3)(pos);
    // The message is shown while the drawer is being made. The object is returned all the same,
    // and both its Connect and its kick answer false.
    EXPECT_EQ(shown, QStringList{WebPrimeLibraryMissingText()});
    EXPECT_FALSE(missing->Connect(&pos, QByteArray(7, '\0')));
    EXPECT_FALSE(missing->OpenDrawer());

    int calls = 0;
    struct Case
    {
        bool entry;
        int answer;
        bool opens;
        bool kicks;
    };
    // Answer 0 still lets the drawer connect, but its kick reports failure. Without the entry it
    // does not even connect.
    for (const Case c : {Case{true, 1, true, true}, Case{true, 0, true, false}, Case{false, 1, false, false}}) {
        // Set before the factory runs, as the library is looked for while the drawer is made. The
        // lambda refers to c, and the hook ends with the same round.
        const TScopedHook<std::function<std::unique_ptr<TWebPrimeLibrary>()>> loader{
            WebPrimeLibraryLoader(), [&c, &calls] { return std::make_unique<TFakeWebPrime>(c.entry, c.answer, &calls, nullptr); }};
        auto drawer = registry.Drawers.at(3)(pos);
        EXPECT_EQ(drawer->Connect(&pos, {}), c.opens);
        EXPECT_EQ(drawer->OpenDrawer(), c.kicks);
        // It is enough that one of the two answers false; ClosePort is not called when Disconnect
        // already did.
        EXPECT_FALSE(drawer->Disconnect() && drawer->ClosePort());
    }
    // One call for each of the two rounds that have the entry. The single message is still the one
    // from before the loader was replaced.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(shown.size(), 1);
}

namespace {

TMonitorRec MonitorRecord(int code)
{
    TMonitorRec record;
    record.EventCode = code;
    return record;
}

QString Rule()
{
    // 50 is the width of an overlay line; the texts expected below are filled or cut to fit it.
    return QString(50, u'-') + QStringLiteral("\r\n");
}

} // namespace

TEST(VideoOverlay, RecordsBecomeTheirLines)
{
    TCleverEyeDataModule monitor;
    TMonitorRec header = MonitorRecord(100);
    header.DocumentKind = QStringLiteral("ΑΠΟΔΕΙΞΗ Α"); // 10 characters
    header.ReceiptNo = QStringLiteral("17");
    header.Cashier = QStringLiteral("Μαρία");
    header.DateTime = QStringLiteral("05/01/2025 14:07");
    header.UserId = QStringLiteral("2");
    header.CustomerTaxNumber = QStringLiteral("099999999");
    // Ten characters in a width of 50 leave 40 spaces, 20 on each side.
    EXPECT_EQ(monitor.MonitorText(header),
              QString(20, u' ') + header.DocumentKind + QString(20, u' ') + QStringLiteral("\r\nΑριθμός: 17\r\n")
                  + QStringLiteral("Χειριστής: Μαρία\r\nΗμερομηνία-Ώρα: 05/01/2025 14:07\r\nΤαμείο: 2\r\n")
                  + QStringLiteral("Πελάτης: 099999999\r\n") + Rule());
    header.DocumentKind = QStringLiteral("ABCDEFGHIJK");
    // Eleven characters leave 39 spaces. The half is rounded down to 19 on both sides, so this
    // line is 49 wide.
    EXPECT_TRUE(monitor.MonitorText(header).startsWith(QString(19, u' ') + header.DocumentKind + QString(19, u' ')
                                                       + QStringLiteral("\r\n")));
    header.DocumentKind = QString(60, u'X');
    // A title wider than the line is cut to 50 and gets no spaces.
    EXPECT_TRUE(monitor.MonitorText(header).startsWith(QString(50, u'X') + QStringLiteral("\r\n")));

    TMonitorRec total = MonitorRecord(101);
    total.ReceiptValue = 12.5;
    // 6 letters, 39 spaces and 5 characters of amount make 50.
    EXPECT_EQ(monitor.MonitorText(total), Rule() + QStringLiteral("ΣΥΝΟΛΟ") + QString(39, u' ') + QStringLiteral("12,50\r\n"));

    // The notice has 25 characters, so 12 spaces go on each side. The closing "\x1bi" is two
    // characters, ESC and i, since i is no hex digit and ends the escape. Event 104 consists of
    // these two alone.
    EXPECT_EQ(monitor.MonitorText(MonitorRecord(102)),
              Rule() + QString(12, u' ') + QStringLiteral("*** ΑΚΥΡΩΣH ΑΠΟΔΕΙΞΗΣ ***") + QString(12, u' ')
                  + QStringLiteral("\r\n") + Rule() + QStringLiteral("\x1bi"));
    // The last letter of this word is a Latin H, not the Greek eta used in the labels of the sale
    // lines, so retyping it in Greek would break the comparison.
    EXPECT_TRUE(monitor.MonitorText(MonitorRecord(102)).contains(QStringLiteral("ΑΚΥΡΩΣH")));

    TMonitorRec payment = MonitorRecord(103);
    payment.PaymentName = QStringLiteral("ΜΕΤΡΗΤΑ");
    payment.PaymentAmount = 20;
    // 7 letters, 36 spaces and the amount set to 7 columns make 50.
    EXPECT_EQ(monitor.MonitorText(payment), QStringLiteral("ΜΕΤΡΗΤΑ") + QString(36, u' ') + QStringLiteral("  20,00\r\n"));
    EXPECT_EQ(monitor.MonitorText(MonitorRecord(104)), QStringLiteral("\x1bi"));
}

TEST(VideoOverlay, SaleLinesWithAndWithoutTheirLabel)
{
    TCleverEyeDataModule monitor;
    // The description has 29 characters here and is cut to 28; quantity, price and value take the
    // other 22 of the 50 columns.
    const QString line = QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ ΠΛΗΡΕΣ 1 ΛΙΤΡΟ ΜΕ").left(28)
        + QStringLiteral("  1,00 x   1,25   1,25\r\n");
    struct Case
    {
        int kind;
        QString label;
    };
    // A kind with a label gets it on a line of its own before the sale line. Kinds 0, 11 and 42
    // have none and give the sale line alone.
    const Case cases[] = {{0, {}},
                          {1, QStringLiteral("*** ΑΚΥΡΩΣΗ ΕΙΔΟΥΣ")},
                          {6, QStringLiteral("ΕΚΠΤΩΣΗ")},
                          {10, QStringLiteral("ΕΚΠΤΩΣΗ BONUS")},
                          {11, {}},
                          {12, QStringLiteral("ΑΚΥΡΩΣΗ ΕΚΠΤΩΣΗΣ")},
                          {20, QStringLiteral("ΑΚΥΡΩΣΗ")},
                          {42, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        TMonitorRec record = MonitorRecord(c.kind);
        record.Description = QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ ΠΛΗΡΕΣ 1 ΛΙΤΡΟ ΜΕ ΒΙΤΑΜΙΝΕΣ"); // longer than 28
        record.Quantity = 1;
        record.Price = 1.25;
        record.Value = 1.25;
        EXPECT_EQ(monitor.MonitorText(record), (c.label.isEmpty() ? QString() : c.label + QStringLiteral("\r\n")) + line);
    }
}

TEST(VideoOverlay, SendsInCodePage1253AndDropsRecordsOnAClosedPort)
{
    QTemporaryDir folder;
    const QString oldFolder = ProgramFolder();
    // The trace file goes to the program folder, so it is pointed at a temporary one, and the
    // debug switch turns the trace on. Both are global to the process and are put back at the end,
    // before the folder is removed.
    SetProgramFolder(folder.path());
    SetDebugSwitch(true);
    TCleverEyeDataModule monitor;
    monitor.SendMonitorRec(MonitorRecord(104)); // not connected: nothing, no exception
    // A record dropped for want of a port is not traced either.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("monitor.txt"))));
    {
        TPtyPort port(5);
        // Index 04 is COM5, the pty of this block. Six bytes are enough for the overlay, unlike
        // the drawers.
        ASSERT_TRUE(monitor.Connect(nullptr, QByteArray("\x04\x06\x00\x01\x01\x01", 6)));
        TMonitorRec total = MonitorRecord(101);
        total.ReceiptValue = 3;
        const QByteArray expected = ConvertCodePage(monitor.MonitorText(total), CodePageWindowsGreek);
        monitor.SendMonitorRec(total);
        EXPECT_EQ(port.Wait(expected.size()), expected);
        QFile trace(QDir(folder.path()).filePath(QStringLiteral("monitor.txt")));
        ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
        // The trace holds the same code page bytes as the port, and nothing of the record dropped
        // earlier.
        EXPECT_EQ(trace.readAll(), expected);
        // Group and others must not be able to read the trace, so the masked permissions have to
        // be empty.
        EXPECT_EQ(trace.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        EXPECT_FALSE(monitor.Disconnect() && monitor.CloseMonitor());
    }
    // The port is closed and its pty gone by now; sending must still return without an exception.
    monitor.SendMonitorRec(MonitorRecord(104));
    SetDebugSwitch(false);
    SetProgramFolder(oldFolder);
}

/*
 * Checks how a configuration string and the other connect settings turn into attached peripherals.
 * The fixture fills the peripheral registry with fakes and installs AttachConfiguredPeripherals as
 * the attacher; a successful Connect then runs it, and the tests read the result back through the
 * driver's getters. Each fake carries a model number and an opened flag, which tell what was
 * chosen and whether it was opened. Later tests send weights, sale lines, card payments and
 * receipt events through the attached fakes. The registry and the attacher are shared by the whole
 * process, so the fixture has to set them up for each test and let go of them afterwards.
 */
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/recordingposdm.h>

#include "devices/fiscal/PeripheralAttachment.h"
#include "devices/peripherals/PeripheralRegistry.h"
#include "devices/peripherals/SaleLineDisplay.h"
#include "devices/peripherals/T_CashDrawerDM.h"
#include "devices/peripherals/T_CashScaleDM.h"
#include "devices/peripherals/T_CashTerminalDM.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"
#include "devices/peripherals/T_KeyboardDM.h"
#include "devices/peripherals/T_ModemDM.h"
#include "devices/peripherals/T_MonitorDM.h"
#include "devices/peripherals/T_ScanerDM.h"

#include <testsupport/scopedhook.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Ends a field in the text settings for displays, card terminals, the advertiser and the cash
// machine. It is the byte 0x1E that the screen display test expects in Params.
constexpr char RS = 30;

// Every fake peripheral knows the model it was registered for and whether it
// was opened.
struct FakeIdentity
{
    int model = 0;
    bool opened = false;
    int disconnects = 0;
};

class FakeDisplay : public T_CustomerDisplayDM, public FakeIdentity
{
public:
    explicit FakeDisplay(int m) { model = m; }
    bool OpenDisplay() override { return opened = true; }
};

// Adds the sale line interface to a display, which the plain FakeDisplay lacks. The driver has to
// discover that second base at run time, so both kinds can stand at the same place.
class FakeSaleLineDisplay final : public FakeDisplay, public TSaleLineDisplay
{
public:
    FakeSaleLineDisplay() : FakeDisplay(2) {}
    // Keeps four of the nine values, line, description, total and price, joined by colons, as in
    // "1:ΓΑΛΑ:1.2:1.2". Total and price have the same type, so a call with different numbers for
    // them is what shows a swap.
    void ShowSaleLine(qint32 line, qint32, const QString &description, const QString &, const QString &,
                      double total, double, double price, double) override
    {
        lines << QString::number(line) + u':' + description + u':' + QString::number(total) + u':'
                     + QString::number(price);
    }
    QStringList lines;
};

class FakeScale final : public T_CashScaleDM, public FakeIdentity
{
public:
    explicit FakeScale(int m) { model = m; }
    bool OpenScale() override { return opened = true; }
    bool CloseScale() override
    {
        // Counts the close and, when a log is set, writes the model too, so a test can tell which
        // scale was closed and that it happened once.
        ++disconnects;
        if (log)
            *log << QStringLiteral("scale %1 closed").arg(model);
        return true;
    }
    // Fills in the weight and the message even when the answer is false, so a test can check that
    // the driver discards the weight of a failed reading.
    bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) override
    {
        seenPrice = unitPrice;
        seenText = itemText;
        message = nextMessage;
        weight = nextWeight;
        return nextResult;
    }
    // Not owned and may be null. The fixture points it at its own log, which has to outlive the
    // scale.
    QStringList *log = nullptr;
    bool nextResult = true;
    double nextWeight = 0.0;
    QString nextMessage;
    double seenPrice = 0.0;
    QString seenText;
};

class FakeKeyboard final : public T_KeyboardDM, public FakeIdentity
{
public:
    explicit FakeKeyboard(int m) { model = m; }
    bool OpenKeyboard() override { return opened = true; }
};

class FakeScanner final : public T_ScanerDM, public FakeIdentity
{
public:
    explicit FakeScanner(int m) { model = m; }
    bool OpenScanner() override { return opened = true; }
};

class FakeDrawer final : public T_CashDrawerDM, public FakeIdentity
{
public:
    explicit FakeDrawer(int m) { model = m; }
    bool OpenPort() override { return opened = true; }
};

// TestLine answers with a settable value, since the driver's caller ID status depends on that
// answer and not on the modem being attached.
class FakeModem final : public T_ModemDM, public FakeIdentity
{
public:
    explicit FakeModem(int m) { model = m; }
    bool OpenModem() override { return opened = true; }
    bool TestLine() override { return lineAnswers; }
    bool lineAnswers = true;
};

class FakeMonitor final : public T_MonitorDM, public FakeIdentity
{
public:
    explicit FakeMonitor(int m) { model = m; }
    bool OpenMonitor() override { return opened = true; }
    void SendMonitorRec(const TMonitorRec &record) override { records << record; }
    QList<TMonitorRec> records;
};

// Sets no model, so ModelOf would give 0 for it; the tests look at its opened flag and its Params
// instead.
class FakeCashMachine final : public T_CashTerminalDM, public FakeIdentity
{
public:
    bool OpenTerminal() override { return opened = true; }
};

// Casts sideways from the peripheral base to the FakeIdentity base of the same object, which works
// because the peripheral classes have virtual methods. A null pointer gives -1, the value the case
// table uses for an empty place, and so does a module that is not one of the fakes.
template <typename T>
int ModelOf(const T *module)
{
    const auto *identity = dynamic_cast<const FakeIdentity *>(module);
    return identity ? identity->model : -1;
}

// Null counts as not opened, so a false result alone does not show that a module is there.
template <typename T>
bool OpenedOf(const T *module)
{
    const auto *identity = dynamic_cast<const FakeIdentity *>(module);
    return identity && identity->opened;
}

// A configuration string of 106 positions with the given bytes.
QByteArray ConfigString(std::initializer_list<std::pair<int, int>> positions, int size = 106)
{
    // Positions count from 0 and must be smaller than size, since the indexed write does not grow
    // the array. Bytes that are not named stay 0. A value such as 255 is stored as the byte 0xFF,
    // which a signed char would read back as -1.
    QByteArray config(size, '\0');
    for (const auto &[position, value] : positions)
        config[position] = char(value);
    return config;
}

// Registers fake drivers for the models the tests use; the others stay missing.
class PeripheralAttachTest : public ::testing::Test
{
protected:
    PeripheralAttachTest()
    {
        TPeripheralRegistry &r = PeripheralRegistry();
        // Starts from an empty registry, so a model that is not added below has no driver in these
        // tests. The m_registry member is built before this body runs and so receives the registry
        // as it was before the reset.
        r = TPeripheralRegistry();
        r.OnScreenDisplay = [](T_PointOfSalesDM &) { return std::make_unique<FakeDisplay>(0); };
        // Model 16 is left out on purpose of this list: the table expects a configured 16 to be
        // served by the entry for 7.
        for (int model : {1, 7, 22})
            r.CustomerDisplays[model] = [model](T_PointOfSalesDM &) { return std::make_unique<FakeDisplay>(model); };
        r.ScreenDisplays[1] = [](T_PointOfSalesDM &) { return std::make_unique<FakeDisplay>(1); };
        r.ScreenDisplays[2] = [](T_PointOfSalesDM &) { return std::make_unique<FakeSaleLineDisplay>(); };
        for (int model : {3, 11}) {
            // The explicit model number in the capture gives each entry its own value, 3 or 11.
            // The scale gets the fixture's log at creation, before the driver can close it.
            r.Scales[model] = [this, model](T_PointOfSalesDM &) {
                auto scale = std::make_unique<FakeScale>(model);
                scale->log = &log;
                return scale;
            };
        }
        // Takes the scanner as a second argument, so the scanner must exist before this scale is
        // made. The address is kept to compare it with the attached scanner, and model 100 tells
        // this scale apart from the configured 3 and 11.
        r.DatalogicScale = [this](T_PointOfSalesDM &, T_ScanerDM &scanner) {
            scannerOfScale = &scanner;
            auto scale = std::make_unique<FakeScale>(100);
            scale->log = &log;
            return scale;
        };
        r.Keyboards[4] = [](T_PointOfSalesDM &) { return std::make_unique<FakeKeyboard>(4); };
        // Throws to stand for a keyboard that cannot be built. Connect must still succeed and
        // leave the keyboard place empty.
        r.Keyboards[6] = [](T_PointOfSalesDM &) -> std::unique_ptr<T_KeyboardDM> {
            throw std::runtime_error("keyboard window");
        };
        for (int model : {1, 2})
            r.Scanners[model] = [model](T_PointOfSalesDM &) { return std::make_unique<FakeScanner>(model); };
        for (int model : {1, 4})
            r.Drawers[model] = [model](T_PointOfSalesDM &) { return std::make_unique<FakeDrawer>(model); };
        // Copies modemAnswers when the modem is created, so a test must change the flag before it
        // attaches, not after.
        r.Modems[2] = [this](T_PointOfSalesDM &) {
            auto modem = std::make_unique<FakeModem>(2);
            modem->lineAnswers = modemAnswers;
            return modem;
        };
        r.Monitors[1] = [](T_PointOfSalesDM &) { return std::make_unique<FakeMonitor>(1); };
        r.CashMachines[1] = [](T_PointOfSalesDM &) { return std::make_unique<FakeCashMachine>(); };
        r.Advertisers[1] = [this](const QString &settings) {
            advertiserSettings = settings;
            return std::make_unique<QWidget>();
        };
        // The attacher is a static setting, not part of one driver; it must be in place before
        // Connect, which calls it.
        T_PointOfSalesDM::SetPeripheralAttacher(AttachConfiguredPeripherals);
        EditSettings(driver)->DisplayIdleText = QStringLiteral("ΚΑΛΩΣ ΗΡΘΑΤΕ");
        EditSettings(driver)->DisplayTimer1 = 7000;
        EditSettings(driver)->DisplayTimer2 = 8000;
    }
    // Clears the static attacher, so that drivers made by later tests attach nothing. The body
    // runs before the members are destroyed, which means the attacher is already gone when the
    // driver goes.
    ~PeripheralAttachTest() override { T_PointOfSalesDM::SetPeripheralAttacher({}); }

    // Passes the arguments on in the driver's own order, with the second configuration text left
    // empty. Several are plain strings in a row, so a mixed-up order would still compile.
    bool ConnectWith(const QByteArray &config, const QString &display = {}, const QString &eft = {},
                     const QString &advertiser = {}, const QString &cashMachine = {}, const QString &eft2 = {})
    {
        return driver.Connect(config, QString(), display, eft, advertiser, cashMachine, eft2);
    }

    const TScopedHook<TPeripheralRegistry> m_registry{PeripheralRegistry()};
    QStringList log;
    T_ScanerDM *scannerOfScale = nullptr;
    bool modemAnswers = true;
    QString advertiserSettings;
    // Declared last and therefore destroyed first: peripherals it still holds can write to log
    // while that list exists.
    RecordingPosDM driver;
};

// What one configuration string attaches: the model of each place, -1 empty.
struct AttachCase
{
    // Becomes the suffix of the generated test's name, so it must be unique in the table and
    // contain letters and digits alone.
    const char *name;
    QByteArray config;
    // Expected models, read from one byte each: 25 and 35 for displays 2 and 3, 45 scale, 55
    // keyboard, 65 scanner, 75 drawer, 95 modem and 105 monitor. In the EveryPeripheral case those
    // bytes are 22, 1, 3, 4, 1, 4, 2 and 1, the same as the expected list.
    int display2, display3, scale, keyboard, scanner, drawer, modem, monitor;
};

class ConfigStringAttach : public PeripheralAttachTest, public ::testing::WithParamInterface<AttachCase>
{
};

TEST_P(ConfigStringAttach, AttachesThePlacesItNames)
{
    const AttachCase &c = GetParam();
    ASSERT_TRUE(ConnectWith(c.config));
    // Place 1 holds the on-screen display whatever the string says, even for an empty one. Places
    // 0 and 4 must stay empty here, as the string does not reach them.
    ASSERT_NE(driver.GetDisplay(1), nullptr);
    EXPECT_EQ(ModelOf(driver.GetDisplay(1)), 0);
    EXPECT_EQ(driver.GetDisplay(0), nullptr);
    EXPECT_EQ(driver.GetDisplay(4), nullptr);
    EXPECT_EQ(ModelOf(driver.GetDisplay(2)), c.display2);
    EXPECT_EQ(ModelOf(driver.GetDisplay(3)), c.display3);
    EXPECT_EQ(ModelOf(driver.GetScale()), c.scale);
    EXPECT_EQ(ModelOf(driver.GetKeyboard()), c.keyboard);
    EXPECT_EQ(ModelOf(driver.GetScanner()), c.scanner);
    EXPECT_EQ(ModelOf(driver.GetDrawer()), c.drawer);
    EXPECT_EQ(ModelOf(driver.GetModem()), c.modem);
    EXPECT_EQ(ModelOf(driver.GetMonitor()), c.monitor);
    // Whatever was attached at connect was opened with its own descriptor.
    for (const T_CustomerDisplayDM *display : {driver.GetDisplay(1), driver.GetDisplay(2)}) {
        if (display) {
            EXPECT_TRUE(OpenedOf(display));
        }
    }
    // A peripheral receives its own slice of the string. The display's slice starts at 20 and has
    // 7 bytes, so its model is at offset 5 (20 + 5 = 25). The scanner's starts at 60 with 8 bytes
    // and the drawer's at 70 with 7, with the model at offset 5 there too.
    if (driver.GetDisplay(2)) {
        EXPECT_EQ(driver.GetDisplay(2)->Params, c.config.mid(20, 7));
        EXPECT_EQ(driver.GetDisplay(2)->Timer1.interval(), 7000);
        EXPECT_EQ(driver.GetDisplay(2)->Timer2.interval(), 8000);
    }
    if (driver.GetScanner()) {
        EXPECT_EQ(driver.GetScanner()->Params, c.config.mid(60, 8));
    }
    if (driver.GetDrawer()) {
        EXPECT_EQ(driver.GetDrawer()->Params, c.config.mid(70, 7));
    }
}

// Its 16 bytes end before the display block that starts at 20, so nothing from that block on can
// be attached. Display 1 must also stay the on-screen model 0, although byte 15 holds 1 and a
// customer display 1 is registered.
const QByteArray modelDefault = [] {
    QByteArray config(16, '\0');
    config[1] = 10;
    config[3] = 1;
    config[4] = 1;
    config[5] = 1;
    // A default string whose model options happen to look like models.
    config[12] = 7;
    config[15] = 1;
    return config;
}();

// In the display case bytes 7 and 16 both give model 7. In the scanner case the configured scale
// 11 gives way to 100 because scanner 2 brings its own. The short case has 67 bytes, 0 to 66: byte
// 45 still yields scale 3, but the scanner block runs from 60 to 67 and lacks its last byte, so
// model 1 in byte 65 is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigStringAttach,
    ::testing::Values(
        AttachCase{"ModelDefaultAttachesOnlyTheOnScreenDisplay", modelDefault, -1, -1, -1, -1, -1, -1, -1, -1},
        AttachCase{"EmptyStringAttachesOnlyTheOnScreenDisplay", QByteArray(), -1, -1, -1, -1, -1, -1, -1, -1},
        AttachCase{"Display16IsTheClassOf7", ConfigString({{25, 7}, {35, 16}}), 7, 7, -1, -1,
                   -1, -1, -1, -1},
        AttachCase{"EveryPeripheral",
                   ConfigString(
                       {{20, 1}, {21, 6}, {25, 22}, {35, 1}, {45, 3}, {55, 4}, {65, 1}, {66, 0x12}, {75, 4}, {95, 2},
                        {105, 1}}),
                   22, 1, 3, 4, 1, 4, 2, 1},
        AttachCase{"DatalogicScannerReplacesTheConfiguredScale",
                   ConfigString({{45, 11}, {65, 2}}), -1, -1, 100, -1, 2, -1, -1, -1},
        AttachCase{"UnknownModelsAttachNothing",
                   ConfigString(
                       {{25, 23}, {35, 255}, {45, 12}, {55, 1}, {65, 3}, {75, 5}, {95, 3}, {105, 2}}),
                   -1, -1, -1, -1, -1, -1, -1, -1},
        AttachCase{"ModelsWithoutADriverHereAttachNothing",
                   ConfigString({{25, 9}, {45, 1}, {55, 2}, {75, 2}, {95, 1}}), -1, -1, -1,
                   -1, -1, -1, -1, -1},
        AttachCase{"KeyboardThatFailsToBeCreatedLeavesThePlaceEmpty", ConfigString({{55, 6}}),
                   -1, -1, -1, -1, -1, -1, -1, -1},
        // A string cut inside the scanner block: the scanner needs all 8 bytes.
        AttachCase{"ShortBlocksAttachNothing", ConfigString({{45, 3}, {65, 1}}, 67), -1, -1, 3,
                   -1, -1, -1, -1, -1}),
    [](const ::testing::TestParamInfo<AttachCase> &info) { return std::string(info.param.name); });

TEST_F(PeripheralAttachTest, DatalogicScaleReadsThroughTheScannerAndTheOtherScaleIsClosed)
{
    ASSERT_TRUE(ConnectWith(ConfigString({{45, 3}, {65, 2}})));
    // The configured scale 3 is attached first and closed when scanner 2 brings its own scale. One
    // log entry shows that it was closed once and that the replacement was not closed.
    EXPECT_EQ(log, QStringList{QStringLiteral("scale 3 closed")});
    EXPECT_EQ(scannerOfScale, driver.GetScanner());
    // The scanner-scale needs no connection of its own.
    EXPECT_FALSE(OpenedOf(driver.GetScale()));
    EXPECT_TRUE(OpenedOf(driver.GetScanner()));
}

TEST_F(PeripheralAttachTest, DrawerModelZeroKeepsTheDrawerAndScaleModelZeroRemovesTheScale)
{
    ASSERT_TRUE(ConnectWith(ConfigString({{45, 3}, {75, 1}})));
    // Keeps the address to prove that the same drawer object survives, not merely one of the same
    // model.
    T_CashDrawerDM *drawer = driver.GetDrawer();
    ASSERT_NE(drawer, nullptr);

    // Model 0 in a whole 7-byte block leaves the drawer as it is. The 3-byte block that follows
    // ends before offset 5, where the model would be, and changes nothing either.
    driver.AttachDrawer(true, ConfigString({{5, 0}}, 7));
    EXPECT_EQ(driver.GetDrawer(), drawer);
    driver.AttachDrawer(true, QByteArray(3, '\1'));
    EXPECT_EQ(driver.GetDrawer(), drawer);
    // The first argument decides whether the new module is opened: with false, model 4 replaces
    // model 1 but its opened flag stays false.
    driver.AttachDrawer(false, ConfigString({{5, 4}}, 7));
    EXPECT_EQ(ModelOf(driver.GetDrawer()), 4);
    EXPECT_FALSE(OpenedOf(driver.GetDrawer()));

    // For a scale, unlike a drawer, model 0 means removal: the attached scale is closed, as the
    // log shows, and its place becomes null.
    driver.AttachScale(true, ConfigString({{5, 0}}, 6));
    EXPECT_EQ(driver.GetScale(), nullptr);
    EXPECT_EQ(log, QStringList{QStringLiteral("scale 3 closed")});
}

TEST_F(PeripheralAttachTest, MissingDriverIsTraced)
{
    // Trace lines are collected in debug mode alone, so it must be on before the connect. Models 9
    // and 5 are known to the attacher by class name but have no entry in this registry, which is
    // what the message reports.
    EditSettings(driver)->DebugMode = 1;
    ASSERT_TRUE(ConnectWith(ConfigString({{25, 9}, {45, 5}})));
    EXPECT_TRUE(driver.Status().TraceBuffer.contains(QStringLiteral("Customer display model 9 (TDSP800DisplayDM) is not attached")));
    EXPECT_TRUE(driver.Status().TraceBuffer.contains(QStringLiteral("Cash scale model 5 (TDigiDS700EDM) is not attached")));
    // Empties the buffer and turns debug mode off, so no trace text from this test is left over
    // for a flush to write to a file.
    Planted(driver, &TPosDriverFields::TraceBuffer).clear();
    EditSettings(driver)->DebugMode = 0;
}

TEST_F(PeripheralAttachTest, ScreenDisplayFromTheDisplayTextTakesTheSaleLines)
{
    // The first field of the display text is the model, here 2, and the screen display goes to
    // place 4. The whole text, separator included, becomes its Params.
    ASSERT_TRUE(ConnectWith(QByteArray(), QStringLiteral("2") + QChar(RS)));
    auto *screen = dynamic_cast<FakeSaleLineDisplay *>(driver.GetDisplay(4));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(driver.GetDisplay(4)->Params, QByteArray("2\x1e"));
    EXPECT_TRUE(driver.ShowLineOnScreenDisplay(1, 0, QStringLiteral("ΓΑΛΑ"), QStringLiteral("001"), {}, 1.2, 1.2,
                                               1.2, 1));
    // Line -1 and a total of 0 must pass through unchanged. Total 0 and price 0.8 differ here, so
    // "-1:ΨΩΜΙ:0:0.8" would show the two swapped, which the first call with 1.2 for both could
    // not.
    EXPECT_TRUE(driver.ShowLineOnScreenDisplay(-1, 0, QStringLiteral("ΨΩΜΙ"), QStringLiteral("x"), {}, 0, 0, 0.8, 0));
    EXPECT_EQ(screen->lines, (QStringList{QStringLiteral("1:ΓΑΛΑ:1.2:1.2"), QStringLiteral("-1:ΨΩΜΙ:0:0.8")}))
        << "the nine values reach the display in their order";

    // A model with no separator after it is accepted too. This connect puts a new display at place
    // 4, so screen is not used from here on. Model 1 has no sale line interface, and the call must
    // still answer true.
    ASSERT_TRUE(ConnectWith(QByteArray(), QStringLiteral("1")));
    EXPECT_EQ(ModelOf(driver.GetDisplay(4)), 1);
    EXPECT_TRUE(driver.ShowLineOnScreenDisplay(1, 0, QStringLiteral("ΓΑΛΑ"), {}, {}, 1, 1, 1, 1));
}

TEST_F(PeripheralAttachTest, ModemLineTestSetsCallerId)
{
    ASSERT_TRUE(ConnectWith(ConfigString({{95, 2}})));
    EXPECT_EQ(driver.Status().CallerIdActive, 1);
    // Changed before the new modem is attached, since the flag is copied at creation. The second
    // attach must bring CallerIdActive from 1 back to 0 instead of leaving the old value.
    modemAnswers = false;
    driver.AttachModem(true, ConfigString({{5, 2}}, 6));
    EXPECT_EQ(driver.Status().CallerIdActive, 0);
}

TEST_F(PeripheralAttachTest, CardTerminalsAreAvailableUnlessTheirTypeIsZero)
{
    // The fields are host, port, type, terminal ID and timeout, in that order. The third one, the
    // type, decides whether the terminal counts as available.
    const QString none = QStringLiteral("10.0.0.5") + QChar(RS) + u"9000" + QChar(RS) + u"0" + QChar(RS);
    const QString json = QStringLiteral("10.0.0.5") + QChar(RS) + u"9000" + QChar(RS) + u"1" + QChar(RS) + u"T77"
        + QChar(RS) + u"60" + QChar(RS);
    // The first terminal has no settings at all and still counts as available, because its type is
    // empty and not "0". The second one has type "0" and is switched off.
    ASSERT_TRUE(ConnectWith(QByteArray(), {}, QString(), {}, {}, none));
    EXPECT_EQ(driver.Status().Eft1Available, 1);
    EXPECT_EQ(driver.Status().Eft2Available, 0);
    TEFTDevInfo info;
    // Planted to show that the call overwrites the record: without settings the caller must get an
    // empty ID and not the one left from an earlier call.
    info.TerminalId = QStringLiteral("old");
    EXPECT_TRUE(driver.GetEftDevInfo(info));
    EXPECT_EQ(info.TerminalId, QString());
    EXPECT_EQ(info.DeviceType, QString());

    // Three fields with an empty third one, "x" followed by two separators, are again available.
    // The filled first terminal reports T77 from its fourth field and device type "5", which is
    // not a copy of its type field "1".
    ASSERT_TRUE(ConnectWith(QByteArray(), {}, json, {}, {}, QStringLiteral("x") + QChar(RS) + QChar(RS)));
    EXPECT_EQ(driver.Status().Eft1Available, 1);
    EXPECT_EQ(driver.Status().Eft2Available, 1);
    EXPECT_TRUE(driver.GetEftDevInfo(info));
    EXPECT_EQ(info.TerminalId, QStringLiteral("T77"));
    EXPECT_EQ(info.DeviceType, QStringLiteral("5"));
}

TEST_F(PeripheralAttachTest, CardPaymentWithoutTheDialogIsNotAvailable)
{
    // With no dialog function set, the payment must fail with a message instead of calling an
    // empty function, and the reply must lose the signature planted in it.
    PeripheralRegistry().EftDialog = nullptr;
    TEFTReplyRec reply;
    reply.Signature = QStringLiteral("old");
    EXPECT_FALSE(driver.EftPayment(1, TEFTInput{}, reply));
    EXPECT_EQ(reply.Signature, QString());
    EXPECT_EQ(driver.Status().LastError.Failed, 1);
    EXPECT_TRUE(driver.Status().LastError.Text.contains(QStringLiteral("δεν είναι ακόμη διαθέσιμη")));
}

TEST_F(PeripheralAttachTest, CardPaymentRunsTheDialogOfItsTerminal)
{
    QList<TEftTransaction> seen;
    bool approve = true;
    // Captures seen and approve by reference, so changing approve later changes the next answer.
    // The function must not run after this test's locals are gone.
    PeripheralRegistry().EftDialog = [&](const TEftTransaction &transaction) {
        seen << transaction;
        TEftOutcome outcome;
        outcome.Approved = approve;
        if (approve) {
            outcome.CardNumber = QStringLiteral("############1234");
            outcome.Timestamp = QStringLiteral("20240314101500");
            outcome.ReceiptNumber = QStringLiteral("42");
            outcome.RetrievalReference = QStringLiteral("RRN9");
            outcome.TerminalId = QStringLiteral("TERMINAL-ID-0123456789");
            outcome.Signature = QStringLiteral("SIG");
            outcome.TransactionId = QStringLiteral("TX1");
        }
        return outcome;
    };
    // Sets the terminal texts directly, without a connect. The two differ in host, port, ID and
    // timeout, so the transaction shows which one was used.
    EditSettings(driver)->EftParams = QStringLiteral("h1") + QChar(RS) + u"1000" + QChar(RS) + u"1" + QChar(RS) + u"T1" + QChar(RS)
        + u"30" + QChar(RS);
    EditSettings(driver)->Eft2Params = QStringLiteral("h2") + QChar(RS) + u"2000" + QChar(RS) + u"1" + QChar(RS) + u"T2" + QChar(RS)
        + u"45" + QChar(RS);
    TEFTInput input;
    input.Amount = 12.5;
    input.ProviderText1 = QStringLiteral("p1");
    input.ProviderText3 = QStringLiteral("p3");
    TEFTReplyRec reply;
    // Number 2 picks Eft2Params: h2, port 2000, type 1 and 45 seconds. An ordinary payment is sent
    // with Mode 1, the transaction further down with Mode 2.
    ASSERT_TRUE(driver.EftPayment(2, input, reply));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].Host, QStringLiteral("h2"));
    EXPECT_EQ(seen[0].Port, 2000);
    EXPECT_EQ(seen[0].TerminalType, QStringLiteral("1"));
    EXPECT_EQ(seen[0].TimeoutSeconds, 45);
    EXPECT_EQ(seen[0].Amount, 12.5);
    EXPECT_EQ(seen[0].ProviderText3, QStringLiteral("p3"));
    EXPECT_EQ(seen[0].Mode, 1);
    // The reply reshapes the outcome. CardDigits keeps the last five characters, "#1234"; the text
    // joins time, receipt and reference with slashes. The terminal ID appears twice, once whole
    // with a slash added and once cut to 15 characters, "TERMINAL-ID-012".
    EXPECT_EQ(reply.CardDigits, QStringLiteral("#1234"));
    EXPECT_EQ(reply.TransactionText, QStringLiteral("20240314101500/42/RRN9"));
    EXPECT_EQ(reply.TerminalIdSlash, QStringLiteral("TERMINAL-ID-0123456789/"));
    EXPECT_EQ(reply.TerminalId, QStringLiteral("TERMINAL-ID-012"));
    EXPECT_EQ(reply.Signature, QStringLiteral("SIG"));
    EXPECT_EQ(reply.TransactionId, QStringLiteral("TX1"));

    // The same reply record is used again, still filled by the approved payment. After a refusal
    // its texts must be empty, not the old values and not bare separators such as "/".
    approve = false;
    EXPECT_FALSE(driver.EftType9Transaction(1, input, reply));
    EXPECT_EQ(seen.last().Host, QStringLiteral("h1"));
    EXPECT_EQ(seen.last().Mode, 2);
    EXPECT_EQ(reply.TransactionText, QString());
    EXPECT_EQ(reply.TerminalIdSlash, QString());
}

TEST_F(PeripheralAttachTest, AdvertiserNeedsType1InField34)
{
    QString settings;
    // Writes fields 1 to 33, so whatever is appended next becomes field 34. With "x" there nothing
    // is attached; with "1" the advertiser is made and receives the whole text, not just that
    // field.
    for (int field = 1; field < 34; ++field)
        settings += QString::number(field) + QChar(RS);
    ASSERT_TRUE(ConnectWith(QByteArray(), {}, {}, settings + u"x" + QChar(RS)));
    EXPECT_EQ(driver.GetAdvertiser(), nullptr);

    ASSERT_TRUE(ConnectWith(QByteArray(), {}, {}, settings + u"1" + QChar(RS)));
    ASSERT_NE(driver.GetAdvertiser(), nullptr);
    EXPECT_EQ(advertiserSettings, settings + u"1" + QChar(RS));
    EXPECT_TRUE(driver.GetAdvertiser()->isVisible());
    EXPECT_TRUE(driver.GetAdvertiser()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Disconnect must also let go of the advertiser window, otherwise a window that stays on top
    // would remain over the program.
    driver.Disconnect();
    EXPECT_EQ(driver.GetAdvertiser(), nullptr);
}

TEST_F(PeripheralAttachTest, CashMachineOfType1)
{
    const QString machine = QStringLiteral("user") + QChar(RS) + u"pw" + QChar(RS) + u"1" + QChar(RS);
    ASSERT_TRUE(ConnectWith(QByteArray(), {}, {}, {}, machine));
    ASSERT_NE(driver.GetCashMachine(), nullptr);
    EXPECT_TRUE(OpenedOf(driver.GetCashMachine()));
    EXPECT_EQ(driver.GetCashMachine()->Params, machine);
    // The type is the third field. Type 2 has no driver here, and the attach removes the type 1
    // machine instead of keeping it, unlike the drawer with model 0.
    driver.AttachCashMachine(true, QStringLiteral("a") + QChar(RS) + u"b" + QChar(RS) + u"2" + QChar(RS));
    EXPECT_EQ(driver.GetCashMachine(), nullptr);
}

TEST_F(PeripheralAttachTest, ScaleWeightGoesIntoTheItemRecord)
{
    // A planted error shows that a reading without a scale answers false and leaves the last error
    // untouched. A successful reading clears the text, and a failed one replaces it with the
    // scale's message.
    Planted(driver, &TPosDriverFields::LastError).Text = QStringLiteral("πριν");
    EXPECT_FALSE(driver.ReadScaleWeight());
    EXPECT_EQ(driver.Status().LastError.Text, QStringLiteral("πριν"));

    ASSERT_TRUE(ConnectWith(ConfigString({{45, 3}})));
    auto *scale = dynamic_cast<FakeScale *>(driver.GetScale());
    ASSERT_NE(scale, nullptr);
    // Price and description go from the item record to the scale, and the weight comes back into
    // the same record.
    EditItemRecord(driver)->Price = 4.5;
    EditItemRecord(driver)->Description = QStringLiteral("ΤΥΡΙ");
    scale->nextWeight = 0.75;
    EXPECT_TRUE(driver.ReadScaleWeight());
    EXPECT_EQ(driver.GetItemRecord().Weight, 0.75);
    EXPECT_EQ(driver.Status().LastError.Text, QString());
    EXPECT_EQ(scale->seenPrice, 4.5);
    EXPECT_EQ(scale->seenText, QStringLiteral("ΤΥΡΙ"));

    scale->nextResult = false;
    // A weight of 9 with a false answer must be dropped: the record keeps 0.75 from the good
    // reading.
    scale->nextWeight = 9;
    scale->nextMessage = QStringLiteral("ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ");
    EXPECT_FALSE(driver.ReadScaleWeight());
    EXPECT_EQ(driver.GetItemRecord().Weight, 0.75);
    EXPECT_EQ(driver.Status().LastError.Text, QStringLiteral("ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ"));
}

TEST_F(PeripheralAttachTest, MonitorReceivesEveryReceiptEvent)
{
    // Designated initialisers must follow the declaration order of the record. Department 2 and
    // DeviceDepartment 5 differ so that the monitor record shows which of them was copied.
    const TFiscCmdRec line{.Description = QStringLiteral("ΨΩΜΙ"), .ExtraText = QStringLiteral("x"),
                           .QuantityText = {}, .AdjustmentText = QStringLiteral("adj"), .Quantity = 2, .Price = 1.5,
                           .Value = 3, .VatCode = QStringLiteral("Β"), .Department = 2, .VoidsLastLine = 0,
                           .DeviceDepartment = 5, .SaleTypeId = 0, .SaleTypeText1 = {}, .SaleTypeText2 = {}};
    const TFiscSaleRec sale{.DocumentKind = QStringLiteral("ΑΛΠ"), .ReceiptNo = QStringLiteral("17"),
                            .Cashier = QStringLiteral("Μαρία"), .DateTime = QStringLiteral("14/03/2024 10:00:00"),
                            .UserId = QStringLiteral("3"), .CustomerTaxNumber = QStringLiteral("123"),
                            .ReceiptValue = 3};
    // Sent before a monitor is attached: the event is dropped, not queued, which is why one record
    // is expected at the end. That record merges fields of the line, the sale and the payment
    // under event code 103.
    driver.SendToMonitor(0, line, sale, TFiscPayRec{});
    ASSERT_TRUE(ConnectWith(ConfigString({{105, 1}})));
    driver.SendToMonitor(103, line, sale, TFiscPayRec{.Amount = 5, .Name = QStringLiteral("ΜΕΤΡΗΤΑ")});
    auto *monitor = dynamic_cast<FakeMonitor *>(driver.GetMonitor());
    ASSERT_NE(monitor, nullptr);
    ASSERT_EQ(monitor->records.size(), 1);
    const TMonitorRec &r = monitor->records[0];
    EXPECT_EQ(r.EventCode, 103);
    EXPECT_EQ(r.Description, QStringLiteral("ΨΩΜΙ"));
    EXPECT_EQ(r.AdjustmentText, QStringLiteral("adj"));
    EXPECT_EQ(r.Value, 3);
    EXPECT_EQ(r.VatCode, QStringLiteral("Β"));
    EXPECT_EQ(r.DeviceDepartment, 5);
    EXPECT_EQ(r.Cashier, QStringLiteral("Μαρία"));
    EXPECT_EQ(r.CustomerTaxNumber, QStringLiteral("123"));
    EXPECT_EQ(r.PaymentAmount, 5);
    EXPECT_EQ(r.PaymentName, QStringLiteral("ΜΕΤΡΗΤΑ"));
}

TEST_F(PeripheralAttachTest, FailedOpenAttachesNothing)
{
    // Peripherals are attached after the device has opened. If the open fails, even the on-screen
    // display at place 1 must be missing, so the loop goes over the whole range of places.
    driver.openResult = false;
    EXPECT_FALSE(ConnectWith(ConfigString({{25, 7}, {45, 3}})));
    for (int place = 0; place < T_PointOfSalesDM::DisplayPlaces; ++place)
        EXPECT_EQ(driver.GetDisplay(place), nullptr);
    EXPECT_EQ(driver.GetScale(), nullptr);
}

} // namespace

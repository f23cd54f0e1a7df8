/*
 * Runs the whole 4694 driver on the fake library, from opening it to the commands, keystrokes and
 * status values that come out. openDriver sets which devices are reported, writes the settings and
 * opens the driver; after that the tests call the driver or post library messages and compare what
 * the fake, the key hooks and the driver's status recorded. The library loader and the clock are
 * hooked for the life of each test, so no real library is loaded and waits take no real time. The
 * last test covers the registration of both driver codes.
 */
#include <testsupport/devices/possettings.h>

#include "ibmpos_fakelibrary.h"

#include "devices/drivers/fiscal/ibm/IbmPos4694DM.h"
#include "devices/drivers/fiscal/ibm/IbmPosRegistration.h"

#include "framework/login/RetailKeyHooks.h"

#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A window that notes the keys posted to it.
class KeyWindow : public QWidget
{
public:
    QList<int> Keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { Keys.append(event->key()); }
};

class IbmPosDriverTest : public ::testing::Test
{
protected:
    // The default list is printer 56, display 32, card reader 72, scanner 74 and keyboard 16, as
    // pairs of type and number. The driver is returned even when opening failed; the result is
    // kept in opened. It works once per test, since the loader hook gives the fake away at the
    // first load.
    template<typename Driver = TIBMPos4694DM>
    std::unique_ptr<Driver> openDriver(QList<std::pair<qint32, qint32>> devices = {{3, 56}, {2, 32}, {5, 72},
                                                                                     {4, 74}, {9, 16}})
    {
        fake->ReportAtStart = devices;
        auto driver = std::make_unique<Driver>();
        // Settings must be in place before OpenDevice reads them; the first byte becomes till
        // number 3. The explicit length keeps the zero byte.
        EditSettings(*driver)->Params = QByteArray("\x03\x00", 2);
        // The leading 0 is not among the rates sent: the first receipt carries 0650 1300 2300 3600
        // 0000, four digits each in hundredths of a percent.
        driver->SetVatRates({0, 6.5, 13, 23, 36, 0});
        opened = driver->OpenDevice();
        // Drops what opening wrote, so a test sees only its own commands.
        fake->Writes.clear();
        return driver;
    }

    std::unique_ptr<FakePosLibrary> fakeOwned = std::make_unique<FakePosLibrary>();
    // Taken before the hook moves fakeOwned away. It does not own the library, so it is valid only
    // while the driver that loaded it keeps it.
    FakePosLibrary *fake = fakeOwned.get();
    qint64 now = 0;
    const TScopedHook<TPosLibraryLoader> loaderHook{PosLibraryLoader(), [this]() -> std::unique_ptr<PosLibrary> {
                                                        return std::move(fakeOwned);
                                                    }};
    // A pause moves the time on by just the milliseconds asked for, so time limits still run out
    // but without real waiting. The hooks are declared after now, so they are gone before it is
    // destroyed.
    const TScopedHook<TTickClock> clockHook{TickClock(),
                                            TTickClock{[this] { return now; }, [this](qint64 ms) { now += ms; }}};
    bool opened = false;
};

TEST_F(IbmPosDriverTest, WithoutTheLibraryTheDriverDoesNotOpen)
{
    const TScopedHook<TPosLibraryLoader> none{PosLibraryLoader(),
                                              []() -> std::unique_ptr<PosLibrary> { return nullptr; }};
    TIBMPos4694DM driver;
    EXPECT_FALSE(driver.OpenDevice());
    EXPECT_EQ(driver.Status().LastError.Code, PosLibraryMissing);
}

TEST_F(IbmPosDriverTest, OpenKeepsTheReportedDevicesAndTheSettings)
{
    auto driver = openDriver();
    EXPECT_TRUE(opened);
    EXPECT_EQ(driver->TillNumber, 3);
    EXPECT_EQ(driver->PrintOptions, 0);
    EXPECT_NE(driver->Printer, nullptr);
    EXPECT_NE(driver->CardReader, nullptr);
    EXPECT_NE(driver->BarcodeScanner, nullptr);
    EXPECT_NE(driver->PosKeyboard(), nullptr);
    EXPECT_NE(driver->GetDisplay(0), nullptr);
    const QString report = driver->BuildDeviceReport();
    // The row shows number 0x38 (56), subtype 0, type 3, position 2 and port 1, the last two being
    // the defaults of AddDevice.
    const QString printerRow = u"Εκτυπωτής"_qs.leftJustified(21) + u"      0x38           0x00    0x03   0x02    0x01\r\n"_qs;
    EXPECT_TRUE(report.contains(printerRow)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Οθόνη 2"_qs.leftJustified(27) + u"ΔΕΝ ΒΡΕΘΗΚΕ\r\n"_qs));
    EXPECT_TRUE(report.contains(u"Φορολογικός Εκτυπωτής"_qs.leftJustified(27) + u"ΕΝΕΡΓΗ\r\n"_qs));
}

TEST_F(IbmPosDriverTest, OnlyTheFirstTenDisplaysInTableOrderAreKept)
{
    QList<std::pair<qint32, qint32>> devices{{3, 56}};
    // Fourteen displays are reported from the highest number down, so keeping them in order of
    // arrival would give another list than the one expected.
    for (const int number : {45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32})
        devices.append({2, number});
    auto driver = openDriver(devices);
    QList<qint32> kept;
    for (const TPosDisplay *display : driver->PosDisplays)
        kept.append(display ? display->DeviceNumber : 0);
    // 40 and 41 do not come among the first ten places although they were reported, and 44 and 45
    // find no place left.
    EXPECT_EQ(kept, (QList<qint32>{32, 33, 34, 35, 36, 37, 38, 39, 42, 43}));
}

TEST_F(IbmPosDriverTest, ACardSwipeIsTypedIntoTheSalesWindowWithoutTrackDataInTheTrace)
{
    // The percent sign and the caret are written as +5 and +6, which TypedText turns back. The
    // opening percent sign is doubled, and of the second track only its semicolon is left.
    EXPECT_EQ(TIBMPos4694DM::CardKeySequence(u"%B1234^NAME^99?\r\n;5678?"_qs), u"+5+5B1234+6NAME+699?;"_qs);
    EXPECT_EQ(TIBMPos4694DM::TypedText(u"+5+5B1234+6NAME+699?;"_qs), u"%%B1234^NAME^99?;"_qs);

    auto driver = openDriver();
    EditSettings(*driver)->DebugMode = 1;
    QStringList typed;
    // Catches the text instead of typing it into a real window.
    const TScopedHook<TRetailKeyHooks::TTypeKeys> typing{RetailKeyHooks().TypeKeys, [&](const QString &text) {
                                                             typed << text;
                                                             return true;
                                                         }};
    driver->onPosMSRDataAvail(u"%B4111222233334444^DOE/JOHN^2512?\r\n;4111222233334444=2512?"_qs);
    driver->BarcodeRead(u"5201234567890"_qs);
    EXPECT_EQ(typed, (QStringList{u"%%B4111222233334444^DOE/JOHN^2512?;"_qs, u"5201234567890\r"_qs}));
    // Of the card number only the last four digits may reach the trace; the first digits, the name
    // and the 2512 after it must not. Debug mode is switched on above so that there is a trace to
    // check.
    EXPECT_TRUE(driver->Status().TraceBuffer.contains(u"4444"_qs));
    EXPECT_FALSE(driver->Status().TraceBuffer.contains(u"41112222"_qs));
    EXPECT_FALSE(driver->Status().TraceBuffer.contains(u"DOE"_qs));
    EXPECT_FALSE(driver->Status().TraceBuffer.contains(u"2512"_qs));
}

TEST_F(IbmPosDriverTest, AFailedCardReadIsShownOnTheDisplays)
{
    auto driver = openDriver();
    QStringList typed;
    const TScopedHook<TRetailKeyHooks::TTypeKeys> typing{RetailKeyHooks().TypeKeys, [&](const QString &text) {
                                                             typed << text;
                                                             return true;
                                                         }};
    // An empty text is how the card reader reports a record with a non-zero status.
    driver->onPosMSRDataAvail(QString());
    EXPECT_TRUE(typed.isEmpty());
    ASSERT_EQ(fake->Writes.size(), 2);
    // The first message line is padded to 20 characters, which overwrites what the display showed
    // there before.
    EXPECT_EQ(fake->Writes.at(0), driver->PosDisplays[0]->ConvertText(u"ΠΡΟΒΛΗΜΑ ΣΤΗΝ       "_qs));
}

TEST_F(IbmPosDriverTest, TerminalKeysArePostedToTheFrontWindow)
{
    auto driver = openDriver();
    KeyWindow window;
    // Declared after the window, so the hook is undone before the window is destroyed.
    const TScopedHook<QPointer<QWidget>> front{RetailKeyHooks().FrontWindow, &window};
    PostPosMessage(fake->Window, 0x4202, quint32(driver->PosKeyboardDevice->Handle), 0x0D);
    PostPosMessage(fake->Window, 0x4202, quint32(driver->PosKeyboardDevice->Handle), 0x41);
    QCoreApplication::processEvents();
    // The first round hands the library messages to the driver, which posts key events to the
    // window; the second delivers any of those still waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Keys, (QList<int>{Qt::Key_Return, Qt::Key_A}));
}

TEST_F(IbmPosDriverTest, ReceiptCommands)
{
    auto driver = openDriver();
    ASSERT_TRUE(opened);
    struct Case
    {
        const char *name;
        std::function<bool()> run;
        QList<QByteArray> sent;
        bool result = true;
    };
    TFiscCmdRec sale;
    sale.Description = u"ΚΑΦΕΣ"_qs;
    // Goes out as 251 hundredths: the sale ends in 0000000251, ten digits, then 02 for VAT letter
    // B.
    sale.Value = 2.505;
    sale.VatCode = u"B"_qs;
    TFiscCmdRec badVat = sale;
    badVat.VatCode = u"F"_qs;
    const QByteArray status("\xDB\x00", 2);
    QString refusal;
    // The cases share one driver and must stay in this order: the first OpenReceipt sends the VAT
    // rates and the second relies on their having been sent. In 0001003 the last three digits are
    // the till number 3 from the settings.
    const Case cases[] = {
        {"first receipt sends the VAT rates", [&] { return driver->OpenReceipt({}, {}, {}); },
         {QByteArray("\x21\x00", 2) + "06501300230036000000", QByteArray("\x01\x00", 2) + "0001003"}},
        {"later receipts do not", [&] { return driver->OpenReceipt({}, {}, {}); },
         {QByteArray("\x01\x00", 2) + "0001003"}},
        {"sale", [&] { return driver->SendLine(FiscalLineKind::Sale, sale); },
         {QByteArray("\xD2\x00", 2) + QByteArray("\xB5\xA4\xD2\xA8\xCF").leftJustified(24) + "000000025102"}},
        {"VAT letter F is refused",
         [&] {
             const bool sent = driver->SendLine(FiscalLineKind::Sale, badVat);
             // Copied at once, because the cases that follow run on the same driver before the
             // text is compared.
             refusal = driver->Status().LastError.Text;
             return sent;
         },
         {},
         false},
        {"no receipt in progress: cash close sends only the status request",
         [&] { return driver->CloseReceiptCash(); }, {status}},
        {"40 characters on a receipt print 30", [&] { return driver->PrintTextLine(QString(40, u'x'), 1); },
         {QByteArray("\x03\x00", 2) + QByteArray(30, 'x')}},
    };
    for (const Case &c : cases) {
        fake->Writes.clear();
        EXPECT_EQ(c.run(), c.result) << c.name;
        EXPECT_EQ(fake->Commands(), c.sent) << c.name;
    }
    EXPECT_EQ(refusal, u"-1 [FFFFFFFF]: Πρόβλημα στην επικοινωνία με τo POS\r\n"_qs);
    // With this print mode the same call uses the EA line of 38 characters instead of the 03 line
    // of 30, so 40 characters lose 2 instead of 10.
    EditSettings(*driver)->PrintMode = 1;
    fake->Writes.clear();
    EXPECT_TRUE(driver->PrintTextLine(QString(40, u'x'), 1));
    EXPECT_EQ(fake->Commands(), QList<QByteArray>{QByteArray("\xEA\x00", 2) + QByteArray(38, 'x')});
}

TEST_F(IbmPosDriverTest, StatusRecordGivesNumbersAndOpenReceipt)
{
    // The fields read here are the date text from byte 1, the open receipt flag at byte 16, the
    // last receipt number at 134 with its high byte first (00 2A is 42, so the next is 43) and the
    // fiscal number at 172.
    QByteArray reply(188, '\0');
    reply.replace(1, 14, "14/12/26 09:30");
    reply[16] = 1;
    reply.replace(134, 2, QByteArray("\x00\x2A", 2));
    reply.replace(172, 10, "AB12345678");
    // Set before opening, so that any status request gets this record.
    fake->StatusReply = reply;
    auto driver = openDriver();
    ASSERT_TRUE(driver->ReadDateAndNumbers());
    EXPECT_EQ(driver->Status().LastReceiptNo, u"42"_qs);
    EXPECT_EQ(driver->Status().NextReceiptNo, u"43"_qs);
    EXPECT_EQ(driver->Status().FiscalNumber, u"AB12345678"_qs);
    EXPECT_EQ(driver->Status().ReceiptOpen, 1);
    EXPECT_EQ(driver->GetDeviceDateTime(), QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
}

TEST(IbmPosRegistration, RegistersBothCodes)
{
    TFiscalDriverFactory factory(FiscalDriverModels());
    ASSERT_TRUE(RegisterIbmPosDrivers(factory));
    auto pos = factory.Create(108);
    auto sureMark = factory.Create(116);
    ASSERT_TRUE(pos && sureMark);
    EXPECT_EQ(pos->Status().ModelName, u"IBM 4694 POS"_qs);
    EXPECT_EQ(sureMark->Status().ModelName, u"IBM 4610 SureMark Fiscal"_qs);
    // The cast to a reference throws when code 116 made another type, so the line also checks the
    // class. The SureMark driver puts Θ in place of the B in the fiscal number.
    EXPECT_EQ(dynamic_cast<TIBMSureMark4610DM &>(*sureMark).FormatFiscalNumber(u"AB123"_qs), u"AΘ123"_qs);
}

} // namespace

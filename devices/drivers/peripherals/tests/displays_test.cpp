// The customer displays against a pty peer that keeps their bytes.
#include "../CustomerDisplays.h"
#include "FakeWebPrime.h"

#include <core/text/codepages.h>
#include <core/text/ticktimer.h>
#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <testsupport/devices/ptydevice.h>
#include <testsupport/scopedhook.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the literals of these tests
// are only for reading: "1b5143 00 20 0d" gives six bytes.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

class DisplayTest : public ::testing::Test
{
protected:
    // The variable has to name the slave before a display connects, for the tests reach COM8
    // through it. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(pty.IsValid());
        qputenv("HESTOVA_COM8", pty.SlavePath().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("HESTOVA_COM8"); }

    // The display of a model connected on COM8 with the option byte; the peer's bytes are then forgotten.
    std::unique_ptr<T_CustomerDisplayDM> Display(int model, int option = 0)
    {
        // The factories come from a fresh registry, so a test that calls this twice carries
        // nothing over. The returned display was made with the fixture's pos, which therefore has
        // to outlive it.
        registry = {};
        RegisterDisplayDrivers(registry, {});
        auto display = registry.CustomerDisplays.at(model)(pos);
        // EXPECT, because an ASSERT needs a function that returns void. A failed connect is
        // recorded and the display is still returned.
        EXPECT_TRUE(display->Connect(nullptr, Descriptor(model, option)));
        Received();
        return display;
    }

    static QByteArray Descriptor(int model, int option)
    {
        // The explicit length 5 keeps the zero byte, which would otherwise end the literal. The
        // first byte is the port index counted from 0, so 07 is COM8. Descriptor(17, 3) gives 07
        // 06 00 01 01 11 03, seven bytes with model and option last.
        return QByteArray("\x07\x06\x00\x01\x01", 5) + char(model) + char(option);
    }

    // What the peer got since the last call.
    QByteArray Received()
    {
        QElapsedTimer timer;
        timer.start();
        // With -1 the first round cannot count as quiet, even when nothing has arrived. Silence
        // therefore takes at least six rounds, one to take the size and five that find it
        // unchanged. New bytes set the count back to 0, and 2 s bound the whole wait.
        qsizetype size = -1;
        // Until nothing more arrives for a few rounds of the event loop.
        for (int quiet = 0; quiet < 5 && timer.elapsed() < 2000;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            quiet = pty.Received().size() == size ? quiet + 1 : 0;
            size = pty.Received().size();
        }
        // The peer's buffer keeps growing, so m_seen marks how much of it earlier calls returned.
        const QByteArray bytes = pty.Received().mid(m_seen);
        m_seen = pty.Received().size();
        return bytes;
    }

    PtyDevice pty;
    TPeripheralRegistry registry;
    T_PointOfSalesDM pos;
    qint64 now = 0;
    // Pauses add to now instead of sleeping, so the drivers' waits cost no real time. The lambdas
    // capture this, and now is declared earlier, so it is set before the hook exists and outlives
    // it.
    const TScopedHook<TTickClock> clockHook{TickClock(), TTickClock{[this] { return now; }, [this](qint64 ms) { now += ms; }}};

private:
    qsizetype m_seen = 0;
};

TEST_F(DisplayTest, StartUpAndLinesOfTheModels)
{
    // One row holds the bytes expected on connecting and for the same text on each line. A {}
    // start-up is a null array, which compares equal to the empty one Received() returns when the
    // model sends nothing.
    struct Case
    {
        int model;
        QByteArray startup;
        QByteArray line1; // "ABC" written on line 1
        QByteArray line2;
    };
    // 3 letters and 17 spaces make 20 columns. Models 4 and 21 expect the 16 column form below, 3
    // and 13.
    const QByteArray abc20 = "ABC" + QByteArray(17, ' ');
    const QByteArray abc16 = "ABC" + QByteArray(13, ' ');
    const Case cases[] = {
        {1, Hex("1b4916"), Hex("1b4800") + abc20, Hex("1b4814") + abc20},
        {2, Hex("1b401b2a04"), Hex("0b18") + abc20, Hex("0b0a18") + abc20},
        {4, {}, Hex("0200") + abc16 + Hex("03"), Hex("0201") + abc16 + Hex("03")},
        {6, Hex("1f0001020b11"), Hex("1000") + abc20, Hex("1014") + abc20},
        {7, Hex("1b401b2a041b3f011b26014141555555555 5"), Hex("1b5141") + abc20 + Hex("200d"),
         Hex("1b5142") + abc20 + Hex("200d")},
        {9, Hex("040125170401413417"), Hex("0401503117") + abc20, Hex("0401504517") + abc20},
        {10, Hex("1b401b455834"), Hex("0d1b55") + abc20, Hex("0d1b44") + abc20},
        {11, Hex("1b401f5804"), Hex("0b0d") + abc20, Hex("1f420d") + abc20},
        {13, {}, Hex("1b7541") + abc20 + Hex("0d"), Hex("1b7542") + abc20 + Hex("0d")},
        {14, {}, Hex("212331") + abc20 + Hex("0d"), Hex("212332") + abc20 + Hex("0d")},
        {15, Hex("0c12011202"), Hex("0e") + abc20, Hex("0f") + abc20},
        {18, Hex("1b40"), Hex("1b2c") + abc20, Hex("1b37") + abc20},
        {19, Hex("1b401b2a04"), Hex("0b18") + abc20, Hex("0b0a18") + abc20},
        {20, Hex("1b401b74ff"), Hex("0b18") + abc20, Hex("1f4218") + abc20},
        {21, {}, Hex("0200") + abc16 + Hex("03"), Hex("0201") + abc16 + Hex("03")},
        {22, Hex("1b40"), abc20, abc20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        registry = {};
        RegisterDisplayDrivers(registry, {});
        auto display = registry.CustomerDisplays.at(c.model)(pos);
        EXPECT_STREQ(display->metaObject()->className(), DisplayModel(c.model)->ClassName);
        ASSERT_TRUE(display->Connect(nullptr, Descriptor(c.model, 0)));
        EXPECT_EQ(Received(), c.startup);
        QString text = QStringLiteral("ABC");
        EXPECT_TRUE(display->WriteLine(1, text, 0));
        EXPECT_EQ(Received(), c.line1);
        // WriteLine takes the string by reference and may change it, as the CD5220 test shows, so
        // each line starts from a new "ABC".
        text = QStringLiteral("ABC");
        EXPECT_TRUE(display->WriteLine(2, text, 0));
        EXPECT_EQ(Received(), c.line2);
        // Nothing is read after closing, so bytes sent by the close would turn up in the next
        // model's start-up and fail that comparison.
        EXPECT_TRUE(display->CloseDisplay());
    }
}

TEST_F(DisplayTest, Cd5220TextsAreCutConvertedAndScrolledByTheDevice)
{
    auto display = Display(7);
    QString text = QStringLiteral("Γάλα φρέσκο πλήρες 1 λίτρο");
    EXPECT_TRUE(display->WriteLine(2, text, 0));
    // The text has 26 characters and WriteLine cuts the caller's own string to 20. The expected
    // bytes below are built from that cut string.
    EXPECT_EQ(text.size(), 20);
    EXPECT_EQ(Received(), Hex("1b5142") + ConvertCodePage(text, CodePageDisplayCd5220) + Hex("200d"));
    EXPECT_EQ(display->LineText(2), text);

    display->SetIdleMessage(QStringLiteral("Καλημέρα"));
    display->ShowIdleMessage();
    // Drops the bytes of the idle message, so that the next comparison sees only the scroll
    // command.
    Received();
    display->ScrollText = QStringLiteral("Καλημέρα");
    display->StartScroll();
    EXPECT_FALSE(display->ScrollTimer.isActive());
    EXPECT_EQ(Received(), Hex("1b5144") + ConvertCodePage(QStringLiteral("Καλημέρα\r"), CodePageDisplayCd5220));

    // Closing shows the closed till first: its bytes leave the port before it closes.
    EXPECT_TRUE(display->Disconnect());
    EXPECT_TRUE(Received().contains(ConvertCodePage(QStringLiteral("ΤΑΜΕΙΟ ΚΛΕΙΣΤΟ"), CodePageDisplayCd5220)));

    // Model 16 is attached as model 7.
    const TScopedHook<TPeripheralRegistry> global{PeripheralRegistry(), registry};
    // AttachDisplay is given no registry, so the hook above puts the fixture's filled one in the
    // global place first.
    pos.AttachDisplay(2, false, Descriptor(16, 0));
    ASSERT_NE(pos.GetDisplay(2), nullptr);
    EXPECT_STREQ(pos.GetDisplay(2)->metaObject()->className(), "TCD5220DisplayDM");
}

TEST_F(DisplayTest, Qt6060LevelsAndNumberLines)
{
    struct Case
    {
        int option;
        char level;
    };
    // Options 0 and 3 give the option plus one, levels 1 and 4; options 7 and 9 give level 0.
    for (const Case c : {Case{3, 4}, Case{0, 1}, Case{7, 0}, Case{9, 0}}) {
        SCOPED_TRACE(c.option);
        RegisterDisplayDrivers(registry, {});
        auto display = registry.CustomerDisplays.at(17)(pos);
        ASSERT_TRUE(display->Connect(nullptr, Descriptor(17, c.option)));
        // The level is added as a char, so level 0 still goes out as a byte: 1b 40 1b 27 00.
        EXPECT_EQ(Received(), Hex("1b40") + Hex("1b27") + c.level);
        EXPECT_TRUE(display->CloseDisplay());
        EXPECT_EQ(Received(), Hex("1b2700"));
    }
    auto display = Display(17);
    QString number = QStringLiteral("   12,50");
    EXPECT_TRUE(display->WriteLine(1, number, 0));
    // A line that is only an amount takes three commands: 1b5143 and 1b5141 with a zero byte for
    // text, then 1b5143 with the number, its leading spaces kept.
    EXPECT_EQ(Received(), Hex("1b5143 00 20 0d") + Hex("1b5141 00 16 0d") + Hex("1b5143") + number.toLatin1()
                              + Hex("200d"));
    QString total = QStringLiteral("ΣΥΝΟΛΟ 12,50");
    EXPECT_TRUE(display->WriteLine(2, total, 0));
    // The Greek letters go out as Latin ones. "SYNOLO 12,50" has 12 characters and is filled with
    // 4 spaces to 16.
    EXPECT_EQ(Received(), Hex("1b5143 00 20 0d") + Hex("1b5142") + QByteArray("SYNOLO 12,50    ") + Hex("160d"));

    // Six descriptor bytes, or a port that does not open: not open.
    TQT6060DisplayDM shortOne;
    EXPECT_FALSE(shortOne.Connect(nullptr, Descriptor(17, 0).left(6)));
    // Replaces the path set in SetUp; TearDown removes the variable in either case.
    qputenv("HESTOVA_COM8", "/nonexistent/ttyHESTOVA");
    TQT6060DisplayDM missing;
    EXPECT_FALSE(missing.Connect(nullptr, Descriptor(17, 0)));
    EXPECT_EQ(missing.State, 2);
}

TEST_F(DisplayTest, UtcRepeatsLineFeedOnlyForTheSameLine)
{
    auto display = Display(12);
    const QByteArray text20 = "A" + QByteArray(19, ' ');
    QString text = QStringLiteral("A");
    display->WriteLine(1, text, 0);
    EXPECT_EQ(Received(), Hex("0d") + text20);
    display->WriteLine(1, text, 0);
    EXPECT_EQ(Received(), Hex("0a0d") + text20);
    display->WriteLine(2, text, 0);
    EXPECT_EQ(Received(), Hex("0d") + text20);
}

TEST_F(DisplayTest, IdleRedrawKeepsTheFirstIdleTextOnLineTwo)
{
    auto display = Display(21);
    const auto line = [](int n, const char *text) -> QByteArray {
        return Hex(n == 1 ? "0200" : "0201") + QByteArray(text).leftJustified(16, ' ') + Hex("03");
    };
    display->State = 7;
    QString text = QStringLiteral("PRICE");
    display->WriteLine(2, text, 0);
    EXPECT_EQ(Received(), line(1, "PRICE") + line(2, "PRICE"));
    text = QStringLiteral("SCROLL");
    display->WriteLine(1, text, 0);
    EXPECT_EQ(Received(), line(1, "SCROLL") + line(2, "PRICE"));
    display->State = 5;
    text = QStringLiteral("ITEM");
    display->WriteLine(2, text, 0);
    EXPECT_EQ(Received(), line(2, "ITEM"));
    EXPECT_TRUE(static_cast<TSDL216DisplayDM &>(*display).StoredLine2.isEmpty());
}

TEST_F(DisplayTest, Epson437StartsNoScroll)
{
    auto display = Display(18);
    display->ScrollText = QStringLiteral("IDLE");
    display->StartScroll();
    EXPECT_FALSE(display->ScrollTimer.isActive());
    EXPECT_TRUE(Received().isEmpty());
    // A display that does not self-scroll leaves it to the base's timer.
    display.reset();
    // The earlier display is destroyed first because both use the COM8 pty and Display() replaces
    // the registry.
    auto adm = Display(15);
    adm->StartScroll();
    EXPECT_TRUE(adm->ScrollTimer.isActive());
}

TEST_F(DisplayTest, SureOneSendsGreekInItsOwnTable)
{
    const QByteArray coded = TIBMSureOneDisplayDM::SureOneText(QStringLiteral("ΑΒ a1ΐ"));
    const QByteArray greek = ConvertCodePage(QStringLiteral("ΑΒ"), CodePageDosGreek2);
    // Three paths in one string: ΑΒ goes through the DOS table, the space and "a1" stay as they
    // are, and ΐ is sent in its Windows code.
    EXPECT_EQ(coded, greek + " a1" + ConvertCodePage(QStringLiteral("ΐ"), CodePageWindowsGreek));
    // The cast matters where char is signed: there byte 134 would read as -122 and fail the check.
    for (const char byte : greek)
        EXPECT_GE(quint8(byte), 134);
}

TEST(WebPrimeDisplay, SplitsLinesIntoTextLabelAndAmount)
{
    const QString blank(1, u' ');
    struct Case
    {
        QString line;
        std::array<QString, 3> parts;
    };
    // The parts are text, label and amount, and an unused part is one space, not an empty string.
    // The label loses one of its six spaces before the colon, and "12,50" gets 11 spaces in front
    // to fill 16. A colon with no number after it does not split the line, which stays whole with
    // a space added.
    const Case cases[] = {
        {QStringLiteral("ΣΥΝΟΛΟ      : 12,50"),
         {blank, QStringLiteral("ΣΥΝΟΛΟ     : "), QStringLiteral("12,50").rightJustified(16, u' ')}},
        {QStringLiteral("  3,20  "), {blank, blank, QStringLiteral("3,20").rightJustified(16, u' ')}},
        {QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ"), {QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ "), blank, blank}},
        {QStringLiteral("ΣΥΝΟΛΟ      : ΕΥΡΩ"), {QStringLiteral("ΣΥΝΟΛΟ      : ΕΥΡΩ "), blank, blank}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.line));
        EXPECT_EQ(TWebPrimeDisplayDM::SplitLine(c.line), c.parts);
    }
}

TEST(WebPrimeDisplay, GoesThroughItsLibrary)
{
    TPeripheralRegistry registry;
    QStringList shown;
    RegisterDisplayDrivers(registry, [&shown](const QString &text) { shown << text; });
    T_PointOfSalesDM pos;
    auto missing = registry.CustomerDisplays.at(8)(pos);
    // Checked before Connect: the message comes from making the display, which still yields an
    // object whose Connect fails.
    EXPECT_EQ(shown, QStringList{WebPrimeLibraryMissingText()});
    EXPECT_FALSE(missing->Connect(nullptr, {}));

    TFakeWebPrime::TCalls calls;
    // The hook has to be in place before the factory runs. calls is declared earlier, so the
    // pointer held by the fake stays valid.
    const TScopedHook<std::function<std::unique_ptr<TWebPrimeLibrary>()>> loader{
        WebPrimeLibraryLoader(), [&calls] { return std::make_unique<TFakeWebPrime>(true, 1, nullptr, &calls); }};
    auto display = registry.CustomerDisplays.at(8)(pos);
    ASSERT_TRUE(display->Connect(nullptr, {}));
    EXPECT_EQ(calls.Log, (QStringList{QStringLiteral("connect"), QStringLiteral("backlight 1"),
                                      QStringLiteral("codepage 1253")}));
    QString text = QStringLiteral("ΣΥΝΟΛΟ      : 12,50");
    EXPECT_TRUE(display->WriteLine(2, text, 0));
    ASSERT_EQ(calls.Sent.size(), 1);
    // Of the six fields sent, index 1 holds the amount and index 5 the label; the others are
    // single spaces.
    EXPECT_EQ(calls.Sent.last(), (QStringList{QStringLiteral(" "), QStringLiteral("12,50").rightJustified(16, u' '),
                                              QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                              QStringLiteral("ΣΥΝΟΛΟ     : ")}));
    EXPECT_EQ(TWebPrimeDisplayDM::LastText(), text);
    EXPECT_TRUE(display->CloseDisplay());
    EXPECT_EQ(calls.Log.mid(calls.Log.size() - 3),
              (QStringList{QStringLiteral("backlight 0"), QStringLiteral("send"), QStringLiteral("disconnect")}));
    // Closing sends the last text once more, unsplit and with a space added, in field 4. The log
    // above shows this happens before the disconnect.
    EXPECT_EQ(calls.Sent.last().at(4), text + u' ');
}

} // namespace

/*
 * Exercises the customer displays, the driver services that write to them, the caller id modem and
 * the receipt monitor, with no hardware attached. The display tests first drive one display
 * directly through its lines, states and timers, then place displays of chosen widths in a
 * recording driver and check how a text is fitted, passed on and echoed. Timer behaviour needs a
 * running event loop, so those tests wait with QTest and shorten the intervals where the wait
 * would be long. Sounds and modem events are gathered in lists, so that their order can be checked
 * as well as their content.
 */
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/recordingposdm.h>

#include "devices/peripherals/SoundPlayer.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"
#include "devices/peripherals/T_ModemDM.h"
#include "devices/peripherals/T_MonitorDM.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The last argument lets leftJustified cut as well as fill, so the result has exactly the given
// width: a text of 4 letters gets 16 blanks at width 20, and one of 25 loses its last 5.
QString padded(const QString &text, int width = 20)
{
    return text.leftJustified(width, u' ', true);
}

TEST(CustomerDisplay, WriteLineCutsAndPadsToTheWidth)
{
    T_CustomerDisplayDM display;
    QString text = QStringLiteral("ΓΕΙΑΣΑ");
    // The text is passed as a variable because WriteLine changes it to what is shown: 6 letters
    // come back with 14 blanks behind them.
    EXPECT_TRUE(display.WriteLine(1, text, 0));
    EXPECT_EQ(text, QStringLiteral("ΓΕΙΑΣΑ") + QString(14, u' '));
    QString longText = QStringLiteral("0123456789012345678901234");
    display.WriteLine(2, longText, 0);
    EXPECT_EQ(longText, QStringLiteral("01234567890123456789"));
    EXPECT_EQ(display.LineText(1), text);
    EXPECT_EQ(display.LineText(2), longText);
}

TEST(CustomerDisplay, ConnectTakesTheOptionAndOpenState)
{
    T_CustomerDisplayDM display;
    EXPECT_TRUE(display.Connect(nullptr, QByteArray("\x00\x06\x00\x01\x01\x07\x05", 7)));
    EXPECT_EQ(display.State, 1);
    EXPECT_EQ(display.Option, 5);

    // Makes opening fail. Connect then returns false and leaves State at 2, and in that state
    // ShowLine refuses the text and keeps the line empty.
    class FailingDisplay final : public T_CustomerDisplayDM
    {
    public:
        bool OpenDisplay() override { return false; }
    } failing;
    EXPECT_FALSE(failing.Connect(nullptr, QByteArray(6, '\0')));
    EXPECT_EQ(failing.State, 2);
    EXPECT_EQ(failing.Option, 0);
    EXPECT_FALSE(failing.ShowLine(1, QStringLiteral("ΤΙΠΟΤΑ"), 0));
    EXPECT_EQ(failing.LineText(1), QString());
}

TEST(CustomerDisplay, FreeTillTurnsIntoTheScrollingIdleMessage)
{
    T_CustomerDisplayDM display;
    // Timer2 leads from the free till to the idle message and ScrollTimer moves that message on.
    // Both are shortened so that the steps fit well within the waits of 2000 ms.
    display.Timer2.setInterval(20);
    display.ScrollTimer.setInterval(30);
    // The blank at the end keeps the last word apart from the first once the text has wrapped
    // around.
    display.SetIdleMessage(QStringLiteral("ΚΑΛΩΣ ΗΡΘΑΤΕ "));
    display.SetDisplayState(3);
    EXPECT_EQ(display.LineText(1), padded(QStringLiteral("ΕΛΕΥΘΕΡΟ ΤΑΜΕΙΟ")));
    EXPECT_EQ(display.LineText(2), padded(QString()));
    EXPECT_TRUE(display.Timer2.isActive());

    // qWaitFor processes events while it waits; without that the timers could not fire and the
    // state would stay at 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.State == 7; }, 2000));
    EXPECT_EQ(display.LineText(2), padded(QStringLiteral("ΕΛΕΥΘΕΡΟ ΤΑΜΕΙΟ")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !display.LineText(1).startsWith(u'Ε'); }, 2000));
    // Every step moves the first character to the end: the message runs to the left.
    EXPECT_EQ(display.LineText(1), padded(QStringLiteral("ΑΛΩΣ ΗΡΘΑΤΕ Κ")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.LineText(1).startsWith(u'Λ'); }, 2000));
    EXPECT_EQ(display.LineText(1), padded(QStringLiteral("ΛΩΣ ΗΡΘΑΤΕ ΚΑ")));

    // A line shown from outside ends the scrolling; otherwise the next step would overwrite it.
    display.ShowLine(1, QStringLiteral("ΓΑΛΑ"), 1);
    EXPECT_FALSE(display.ScrollTimer.isActive());
}

TEST(CustomerDisplay, WaitingStateComesBackToFreeTill)
{
    T_CustomerDisplayDM display;
    display.Timer1.setInterval(10);
    // State 6 is a passing one: Timer1 turns it back into the free till, state 3.
    display.SetDisplayState(6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.State == 3; }, 2000));
    EXPECT_EQ(display.LineText(1), padded(QStringLiteral("ΕΛΕΥΘΕΡΟ ΤΑΜΕΙΟ")));

    display.SetDisplayState(6);
    display.SetDisplayState(5); // a receipt started meanwhile: the wait ends in nothing
    // Four times the interval of Timer1, so a tick still pending has time to come and would be
    // noticed in the state.
    QTest::qWait(40);
    EXPECT_EQ(display.State, 5);
    display.SetDisplayState(4);
    EXPECT_EQ(display.LineText(1), padded(QStringLiteral("ΤΑΜΕΙΟ ΚΛΕΙΣΤΟ")));
}

TEST(CustomerDisplay, RestoreBringsBackThePreviousLines)
{
    T_CustomerDisplayDM display;
    display.ShowLine(1, QStringLiteral("ΠΡΩΤΟ"), 0);
    display.ShowLine(2, QStringLiteral("ΔΕΥΤΕΡΟ"), 0);
    display.ShowLine(1, QStringLiteral("ΠΡΟΣΩΡΙΝΟ"), 0);
    display.RestoreLines();
    EXPECT_EQ(display.LineText(1), padded(QStringLiteral("ΠΡΩΤΟ")));
    EXPECT_EQ(display.LineText(2), padded(QString())); // line 2 held nothing before its last text
    display.RestoreLines();
    EXPECT_EQ(display.LineText(1), padded(QStringLiteral("ΠΡΟΣΩΡΙΝΟ")));
    EXPECT_EQ(display.LineText(2), padded(QStringLiteral("ΔΕΥΤΕΡΟ")));
}

// A station driver (fiscal printer mode) with the displays of the given widths
// in places 0, 1, ...; a width of 0 leaves the place empty.
struct DisplayRig
{
    RecordingPosDM driver;
    explicit DisplayRig(std::initializer_list<int> widths, quint8 mode = 2)
    {
        // Set before any display is connected. Mode 2 is the fiscal printer; the till state test
        // passes 0 to get a driver whose displays do not follow the till.
        EditSettings(driver)->Mode = mode;
        int place = 0;
        for (const int width : widths) {
            if (width > 0) {
                auto display = std::make_unique<T_CustomerDisplayDM>();
                display->Width = width;
                display->Connect(&driver, {});
                // The driver owns the display from here on, so it must be connected before the
                // move, while the local pointer still refers to it.
                Planted(driver, &TPosDriverFields::Displays)[place] = std::move(display);
            }
            ++place;
        }
    }
    // Ask for places that were given a width above 0; the pointer is dereferenced without a test.
    T_CustomerDisplayDM &display(int place) { return *driver.GetDisplay(place); }
};

TEST(DisplayServices, LabelLinesLoseBlanksBeforeTheColonUntilTheyFit)
{
    DisplayRig rig({0, 20});
    // 6 letters, 12 blanks and 8 characters from the colon on make 26, which is 6 too many for the
    // display. Six of the blanks before the colon go, and the amount stays whole at the right
    // edge.
    const QString line = QStringLiteral("ΣΥΝΟΛΟ") + QString(12, u' ') + QStringLiteral(":  12,50");
    ASSERT_EQ(line.size(), 26);
    rig.driver.WriteDisplayLine(1, line, 0);
    EXPECT_EQ(rig.display(1).LineText(1), QStringLiteral("ΣΥΝΟΛΟ      :  12,50"));
}

TEST(DisplayServices, FittingTable)
{
    struct Case
    {
        const char16_t *text;
        int width;
        const char16_t *shown;
    };
    // The colon separates label and amount. ΑΞΙΑ:1234567 has 12 characters for a width of 10: with
    // no blank to drop, the label gives up its last two letters and the digits are kept.
    const Case cases[] = {
        {u"ΑΞΙΑ:1234567", 10, u"ΑΞ:1234567"},                // no blank: the label's end goes
        {u"ΠΟΣΟ ΠΛΗΡΩΜΗΣ:   5,00", 20, u"ΠΟΣΟΠΛΗΡΩΜΗΣ:   5,00"}, // the first blank of the label goes
        {u"ΠΛΗΡΩΤΕΟ:1 234,5", 15, u"ΠΛΗΡΩΤΕΟ:1234,5"},        // the amount's blank goes
        {u"    ΑΒΓΔ", 4, u"ΑΒΓΔ"},                       // leading blanks go
        {u"ΚΑΤΙ ΑΛΛΟ ΕΔΩ", 8, u"ΚΑΤΙ ΑΛΛ"},              // neither: shown as it is, cut by the display
    };
    for (const Case &c : cases) {
        // Place 0 is empty, so the display in place 1 fits the text of the row itself and not one
        // already shortened for another width.
        DisplayRig rig({0, c.width});
        rig.driver.WriteDisplayLine(2, QString::fromUtf16(c.text), 0);
        EXPECT_EQ(rig.display(1).LineText(2), QString::fromUtf16(c.shown)) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(DisplayServices, TheFittedTextCarriesOverAndPlaceZeroEchoesToTheDevice)
{
    DisplayRig rig({20, 16, 20});
    // 25 characters. Place 0 drops 5 blanks to reach 20, place 1 takes that result and drops 4
    // more to reach 16, and place 2, again 20 wide, gets the text of 16 and fills it up with 4
    // blanks. The order of the places therefore matters.
    const QString line = QStringLiteral("ΡΕΣΤΑ") + QString(12, u' ') + QStringLiteral(":   1,50");
    rig.driver.WriteDisplayLine(1, line, 0);
    EXPECT_EQ(rig.display(0).LineText(1), QStringLiteral("ΡΕΣΤΑ       :   1,50"));
    EXPECT_EQ(rig.display(1).LineText(1), QStringLiteral("ΡΕΣΤΑ   :   1,50"));
    EXPECT_EQ(rig.display(2).LineText(1), QStringLiteral("ΡΕΣΤΑ   :   1,50    "));
    EXPECT_EQ(rig.driver.deviceDisplay, QStringList({QStringLiteral("1:ΡΕΣΤΑ       :   1,50")}));

    rig.driver.WriteDisplayLine(2, QStringLiteral("ΓΑΛΑ"), 1); // sale lines are shown by the device itself
    EXPECT_EQ(rig.driver.deviceDisplay.size(), 1);
}

TEST(DisplayServices, SubtotalAndSaleLines)
{
    DisplayRig rig({0, 20});
    T_CustomerDisplayDM &display = rig.display(1);

    // With an amount received, the display shows the subtotal above it and the device gets no
    // subtotal command. With 0 received, as in the next call, the command is sent.
    EXPECT_TRUE(rig.driver.ShowSubtotal(20, 12.5));
    EXPECT_EQ(display.LineText(1), QStringLiteral("MEΡ.ΣΥΝΟΛΟ  :  12,50"));
    EXPECT_EQ(display.LineText(2), QStringLiteral("ΕΙΣΠΡΑΞΗ    :  20,00"));
    EXPECT_TRUE(rig.driver.calls.filter(QStringLiteral("Subtotal")).isEmpty());

    EXPECT_TRUE(rig.driver.ShowSubtotal(0, 1234.5));
    // Seven places remain after the colon and 1.234,50 needs eight, so its last digit is cut off.
    EXPECT_EQ(display.LineText(1), QStringLiteral("MEΡ.ΣΥΝΟΛΟ  :1.234,5"));
    EXPECT_EQ(rig.driver.calls.last(), QStringLiteral("Subtotal 1234.5"));

    // The arguments are value, price and quantity. A price of 0 is worked out from the other two:
    // 3 / 2 = 1,50.
    rig.driver.ShowSaleLineOnDisplays(QStringLiteral("ΨΩΜΙ"), 3, 0, 2);
    EXPECT_EQ(display.State, 5);
    EXPECT_EQ(display.LineText(1), padded(QStringLiteral("ΨΩΜΙ")));
    EXPECT_EQ(display.LineText(2), QStringLiteral("  2 x   1,50=   3,00"));
    // A fractional quantity is written with three decimals, and the price given is used as it is.
    rig.driver.ShowSaleLineOnDisplays(QStringLiteral("ΤΥΡΙ"), 6.18, 12.36, 0.5);
    EXPECT_EQ(display.LineText(2), QStringLiteral(" 0,500x12,36=   6,18"));
    // For a quantity of 1 the line holds just the amount, at the right edge.
    rig.driver.ShowSaleLineOnDisplays(QStringLiteral("ΝΕΡΟ"), 0.5, 0.5, 1);
    EXPECT_EQ(display.LineText(2), QStringLiteral("                0,50"));
    // A value of 0 leaves the amount blank, while the price is still written as 0,00.
    rig.driver.ShowSaleLineOnDisplays(QStringLiteral("ΔΩΡΟ"), 0, 0, 3);
    EXPECT_EQ(display.LineText(2), QStringLiteral("  3 x   0,00=       "));

    rig.driver.ShowAmountOnDisplays(QStringLiteral("ΡΕΣΤΑ"), 1.5);
    EXPECT_EQ(display.LineText(1), QStringLiteral("ΡΕΣΤΑ       :   1,50"));
    EXPECT_TRUE(rig.driver.RestoreCustomerDisplays());
    EXPECT_EQ(display.LineText(1), padded(QStringLiteral("ΔΩΡΟ")));
}

TEST(DisplayServices, TillStateFollowsTheDeviceOnlyOnFiscalDevices)
{
    DisplayRig rig({0, 20, 20});
    // The state a failed opening leaves. The display in place 2 must keep it, whatever the till
    // does.
    rig.display(2).State = 2;
    // Till and receipt flags together choose the state: open without a receipt gives 3, open with
    // a receipt 5, closed 4.
    Planted(rig.driver, &TPosDriverFields::TillOpen) = 1;
    rig.driver.ShowTillState();
    EXPECT_EQ(rig.display(1).State, 3);
    EXPECT_EQ(rig.display(2).State, 2);
    PlantReceiptOpen(rig.driver, 1);
    rig.driver.ShowTillState();
    EXPECT_EQ(rig.display(1).State, 5);
    // The receipt flag is still 1 here, so a closed till takes precedence over an open receipt.
    Planted(rig.driver, &TPosDriverFields::TillOpen) = 0;
    rig.driver.ShowTillState();
    EXPECT_EQ(rig.display(1).State, 4);
    EXPECT_EQ(rig.display(1).LineText(1), padded(QStringLiteral("ΤΑΜΕΙΟ ΚΛΕΙΣΤΟ")));

    DisplayRig batch({0, 20}, 0);
    // In mode 0 both calls report success but leave the display at 1, the state it got from
    // connecting.
    EXPECT_TRUE(batch.driver.SetCustomerDisplaysState(3));
    EXPECT_TRUE(batch.driver.ShowTillState());
    EXPECT_EQ(batch.display(1).State, 1);

    rig.driver.RunXReport();
    EXPECT_EQ(rig.display(1).State, 6);
    EXPECT_EQ(rig.display(1).LineText(1), padded(QStringLiteral("X-Report")));
}

TEST(DisplayServices, IdleMessageOnEveryTakingPartDisplay)
{
    DisplayRig rig({0, 20});
    rig.driver.ShowIdleMessage(QString(), QStringLiteral("ΚΑΛΗΜΕΡΑ"));
    T_CustomerDisplayDM &display = rig.display(1);
    EXPECT_EQ(display.State, 7);
    EXPECT_EQ(display.Texts[0], QStringLiteral("ORVANTA Retail Applications *** "));
    EXPECT_EQ(display.LineText(2), padded(QStringLiteral("ΚΑΛΗΜΕΡΑ")));
    EXPECT_EQ(display.ScrollText, display.Texts[0]);
    EXPECT_TRUE(display.ScrollTimer.isActive());
}

// Takes the place of the real player and writes down what it is asked to do, so no sound is needed
// to check the ringing.
class RecordingPlayer final : public SoundPlayer
{
public:
    // A reference to the list of the test, which has to outlive the player.
    QStringList &log;
    explicit RecordingPlayer(QStringList &l) : log(l) {}
    void Play(const QString &soundFile) override { log << QStringLiteral("play ") + soundFile; }
    void Stop() override { log << QStringLiteral("stop"); }
};

TEST(CallerIdModem, RingsWhileCallsAreActive)
{
    QStringList sounds;
    SoundPlayer::Install(std::make_unique<RecordingPlayer>(sounds));
    // Both handlers write to this one list, which makes the order between the two kinds of events
    // part of the check.
    QStringList events;
    T_ModemDM modem;
    modem.OnModemEvent = [&](const QString &number, qint32 code) {
        events << number + u' ' + QString::number(code);
    };
    modem.OnIncomingCall = [&](const QString &number, qint32 calls) {
        events << QStringLiteral("call ") + number + u' ' + QString::number(calls);
    };
    EXPECT_TRUE(modem.Connect(nullptr, QByteArray("\x01\x06\x00\x01\x01\x02", 6)));
    EXPECT_EQ(modem.State, 1);
    EXPECT_EQ(modem.Option, 2);

    modem.CallerNumber = QStringLiteral("2101234567");
    modem.ActiveCalls = 2;
    modem.SetCallState(5);
    modem.SetCallState(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sounds.isEmpty(); }, 1000));
    // The first ring comes within the wait and stretches the interval to three seconds. The calls
    // end before that has passed, which is why the log holds a single play.
    EXPECT_EQ(modem.TimerCall.interval(), 3000);

    modem.ActiveCalls = 1; // one call ended, the other still rings
    modem.SetCallState(6);
    EXPECT_TRUE(modem.TimerCall.isActive());
    // With no call left, the same state that kept the ringing going above now stops the timer and
    // the sound, and sets the interval back to 1 so that the next call rings at once.
    modem.ActiveCalls = 0;
    modem.SetCallState(6);
    EXPECT_FALSE(modem.TimerCall.isActive());
    EXPECT_EQ(modem.TimerCall.interval(), 1);
    EXPECT_EQ(sounds, QStringList({QStringLiteral("play ringin.wav"), QStringLiteral("stop")}));
    // The call event carries 2, so it was raised before ActiveCalls went down to 1.
    EXPECT_EQ(events, QStringList({QStringLiteral("2101234567 89"), QStringLiteral("call 2101234567 2"),
                                   QStringLiteral("2101234567 90"), QStringLiteral("2101234567 91")}));

    EXPECT_TRUE(modem.Test());
    EXPECT_EQ(modem.State, 3);
    EXPECT_TRUE(modem.Disconnect());
    EXPECT_EQ(modem.State, 5);
    // Takes the recording player out before the list it refers to goes out of scope.
    SoundPlayer::Install(nullptr);
}

TEST(ReceiptMonitor, AlignsTextsToItsWidth)
{
    T_MonitorDM monitor;
    QString result;
    monitor.AlignText(QStringLiteral("ΑΒΓ"), u'*', result, 2);
    // The default width is 49: 46 places remain beside the 3 letters, and centring puts 23 on
    // either side.
    EXPECT_EQ(result, QString(23, u'*') + QStringLiteral("ΑΒΓ") + QString(23, u'*'));
    monitor.Width = 6;
    monitor.AlignText(QStringLiteral("ΑΒΓ"), u'.', result, 0);
    EXPECT_EQ(result, QStringLiteral("ΑΒΓ..."));
    monitor.AlignText(QStringLiteral("ΑΒΓ"), u'.', result, 1);
    EXPECT_EQ(result, QStringLiteral("...ΑΒΓ"));
    // A text that is too long loses its end even when aligned to the right: of 7 letters the first
    // 6 stay.
    monitor.AlignText(QStringLiteral("ΑΒΓΔΕΖΗ"), u'.', result, 1);
    EXPECT_EQ(result, QStringLiteral("ΑΒΓΔΕΖ"));
    EXPECT_FALSE(monitor.Connect(nullptr, {}));
}

} // namespace

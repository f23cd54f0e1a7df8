#include "EutronFixture.h"
#include "LetterFixture.h"

#include "devices/drivers/fiscal/letter/SaremaEJournalDM.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"

#include <QList>

namespace {

// A customer display that takes part in the till's states and keeps every
// state it is sent.
class KeySwitchDisplay final : public T_CustomerDisplayDM
{
public:
    QList<quint8> States;

    KeySwitchDisplay() { State = 1; }
    void SetDisplayState(quint8 state) override { States << state; }
};

// A key switch position reported by the register and what the station does.
struct KeySwitchCase
{
    quint8 position;
    const char16_t *line1; // the customer display's first line afterwards
    bool tillState;        // the till state shown on the displays
    bool readsNumbers;     // the status asked of the register
};

const KeySwitchCase keySwitchCases[] = {
    {1, u"", true, false},
    {2, u"ΕΚΤΥΠΩΣΕΙΣ", false, false},
    {3, u"", true, true},
    {4, u"ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΣ", false, false},
    {5, u"", false, false},
    {0x12, u"", false, false},
};

KeySwitchDisplay &freshDisplay(T_PointOfSalesDM &driver)
{
    auto display = std::make_unique<KeySwitchDisplay>();
    KeySwitchDisplay &result = *display;
    Planted(driver, &TPosDriverFields::Displays)[0] = std::move(display);
    return result;
}

TEST_F(EutronTest, KeySwitchTurnedOnTheRegister)
{
    open();
    for (const KeySwitchCase &c : keySwitchCases) {
        SCOPED_TRACE(int(c.position));
        // The acknowledgements of the case before must all be counted first.
        ASSERT_TRUE(PumpEventsUntil([&] { return clock.Quiet(); }));
        KeySwitchDisplay &display = freshDisplay(*driver);
        const qsizetype acks = device.Controls.count(char(0x06));
        const qsizetype sent = device.Payloads.size();
        device.SendFrame(QByteArray("Y") + char(0x08) + char(c.position));
        ASSERT_TRUE(PumpEventsUntil([&] { return device.Controls.count(char(0x06)) > acks; }));
        EXPECT_EQ(display.LineText(1).trimmed(), QString::fromUtf16(c.line1));
        EXPECT_EQ(display.States.size(), c.tillState ? 1 : 0);
        EXPECT_EQ(device.Payloads.mid(sent).contains("S"), c.readsNumbers);
    }
}

TEST_F(LetterTest, KeySwitchTurnedOnTheRegister)
{
    auto &d = open<TSaremaEJournalDM>();
    for (const KeySwitchCase &c : keySwitchCases) {
        SCOPED_TRACE(int(c.position));
        // The acknowledgements of the case before must all be counted first.
        ASSERT_TRUE(waitFor([&] { return clock.Quiet(); }));
        KeySwitchDisplay &display = freshDisplay(d);
        const qsizetype acks = device.Controls().count(char(0x06));
        const qsizetype sent = device.Commands().size();
        device.SendFrame(QByteArray("Y") + char(0x08) + char(c.position));
        ASSERT_TRUE(waitFor([&] { return device.Controls().count(char(0x06)) > acks; }));
        EXPECT_EQ(display.LineText(1).trimmed(), QString::fromUtf16(c.line1));
        EXPECT_EQ(display.States.size(), c.tillState ? 1 : 0);
        EXPECT_EQ(device.Commands().mid(sent).contains("S"), c.readsNumbers);
    }
}

} // namespace

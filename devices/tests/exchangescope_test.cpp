/*
 * Checks the scope object that guards an exchange on the serial port: while it lives, the flags
 * named to it are 1 and, if asked, the port has no data-available handler; its end puts back what
 * it found. The driver used here counts handler calls and parses, which makes both effects
 * visible. The tests go from a single scope to nested ones, an exception, the process timer and a
 * port replaced midway. The restoring happens in the destructor, so the braces around the scopes
 * decide when the state is checked.
 */
#include "devices/serial/T_AsynchPointOfSalesDM.h"
#include <testsupport/devices/possettings.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using TScope = T_AsynchPointOfSalesDM::TExchangeScope;

// A serial driver with the flags the drivers keep beside the base's Busy, a
// data-available handler of its own that counts its calls, and a parser that
// counts how often the process timer reaches it.
class ScopedPosDM final : public T_AsynchPointOfSalesDM
{
public:
    quint8 CommandBusy = 0;
    quint8 ParseActive = 0;
    int handlerCalls = 0;
    int parses = 0;

    ScopedPosDM() { installCountingHandler(); }

    void installCountingHandler()
    {
        // The handler captures the driver and raises its counter, which is how
        // countingHandlerAttached recognises it later.
        ComPort->SetDataAvailable([this](qint64) { ++handlerCalls; });
    }

    // Whether the port's handler now is the counting one.
    bool countingHandlerAttached()
    {
        // Two handlers cannot be compared, so the one found is called and the counter watched.
        // Each successful check therefore raises handlerCalls by one.
        const PosSerialPort::DataAvailableHandler handler = ComPort->DataAvailable();
        // Calling an empty std::function would throw, and a detached port has just that.
        if (!handler)
            return false;
        const int before = handlerCalls;
        handler(1);
        return handlerCalls == before + 1;
    }

    quint32 ParseReceiveBuffer() override
    {
        ++parses;
        ClearReceived();
        return 0;
    }
};

struct ScopeCase
{
    const char *name;
    TScope::THandler handler;
    // The values set before the scope begins, and expected again after it ends.
    quint8 busyFound;
    quint8 commandBusyFound;
};

TEST(ExchangeScope, FlagsAndHandlerAreHeldForTheExchangeAndPutBackAsFound)
{
    // The row with 2 shows that the old value is remembered: the flag becomes 1 and then 2 again,
    // where simply clearing it would give 0.
    const ScopeCase cases[] = {
        {"detached, flags clear", TScope::Detach, 0, 0},
        {"detached, one flag already set", TScope::Detach, 1, 0},
        {"handler kept, flags clear", TScope::Keep, 0, 0},
        {"handler kept, a flag with another value", TScope::Keep, 0, 2},
    };
    for (const ScopeCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPosDM driver;
        driver.Busy = c.busyFound;
        driver.CommandBusy = c.commandBusyFound;
        {
            // The scope needs a name. A temporary would be destroyed at the end of this statement,
            // and the flags would be back before they are checked.
            const TScope scope(driver, c.handler, {driver.Busy, driver.CommandBusy});
            EXPECT_EQ(driver.Busy, 1);
            EXPECT_EQ(driver.CommandBusy, 1);
            EXPECT_EQ(driver.countingHandlerAttached(), c.handler == TScope::Keep);
            EXPECT_EQ(driver.ParseActive, 0); // a flag not named is left alone
        }
        EXPECT_EQ(driver.Busy, c.busyFound);
        EXPECT_EQ(driver.CommandBusy, c.commandBusyFound);
        EXPECT_TRUE(driver.countingHandlerAttached());
    }
}

TEST(ExchangeScope, NestedExchangeLeavesTheOuterOneAsItWas)
{
    ScopedPosDM driver;
    {
        // The outermost scope is the one that finds both flags at 0 and the handler in place, so
        // the final restoring is its task.
        const TScope command(driver, TScope::Detach, {driver.CommandBusy, driver.Busy});
        {
            // A parse inside the command's wait, and an answer sent from the
            // frame handler it calls.
            const TScope parsing(driver, TScope::Keep, {driver.ParseActive});
            {
                // Finds both flags at 1 and no handler, and puts back just that. If it cleared the
                // flags instead, the command still waiting outside would look finished.
                const TScope answer(driver, TScope::Detach, {driver.CommandBusy, driver.Busy});
                EXPECT_FALSE(driver.ComPort->DataAvailable());
                // The register refuses the answer: the error is the caller's to see.
                Planted(driver, &TPosDriverFields::LastError) = TPointOfSalesError{1, 5, QStringLiteral("[5]")};
            }
            EXPECT_EQ(driver.CommandBusy, 1);
            EXPECT_EQ(driver.Busy, 1);
            EXPECT_EQ(driver.ParseActive, 1);
            // The parsing scope keeps the handler as it finds it, and the command had already
            // taken it off.
            EXPECT_FALSE(driver.ComPort->DataAvailable());
        }
        EXPECT_EQ(driver.ParseActive, 0);
        EXPECT_EQ(driver.CommandBusy, 1);
        EXPECT_EQ(driver.Busy, 1);
        EXPECT_FALSE(driver.ComPort->DataAvailable());
    }
    EXPECT_EQ(driver.CommandBusy, 0);
    EXPECT_EQ(driver.Busy, 0);
    EXPECT_TRUE(driver.countingHandlerAttached());
    // The error set in the innermost scope outlasts the end of all three: a scope restores flags
    // and handler but not the result.
    EXPECT_EQ(driver.Status().LastError.Failed, 1);
    EXPECT_EQ(driver.Status().LastError.Code, 5);
    EXPECT_EQ(driver.Status().LastError.Text, QStringLiteral("[5]"));
}

TEST(ExchangeScope, AnExceptionInsideNestedExchangesPutsEverythingBack)
{
    ScopedPosDM driver;
    driver.ParseActive = 1; // found set: it stays set
    bool thrown = false;
    try {
        const TScope command(driver, TScope::Detach, {driver.CommandBusy, driver.Busy});
        const TScope parsing(driver, TScope::Keep, {driver.ParseActive});
        // Unwinding destroys the scopes in reverse order. This one puts Busy back to 1, as it
        // found it, and the command scope then sets it to 0; the other way round it would end at
        // 1.
        const TScope answer(driver, TScope::Detach, {driver.Busy});
        Planted(driver, &TPosDriverFields::LastError).Failed = 1;
        throw std::runtime_error("port gone");
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    ASSERT_TRUE(thrown);
    EXPECT_EQ(driver.CommandBusy, 0);
    EXPECT_EQ(driver.Busy, 0);
    EXPECT_EQ(driver.ParseActive, 1);
    EXPECT_TRUE(driver.countingHandlerAttached());
    EXPECT_EQ(driver.Status().LastError.Failed, 1);
}

TEST(ExchangeScope, BusyKeepsTheProcessTimerOutUntilTheExchangeEnds)
{
    ScopedPosDM driver;
    // One byte waiting, so that the timer has something to parse.
    driver.AppendReceived(0x06);
    {
        const TScope scope(driver, TScope::Detach, {driver.Busy});
        // The tick is called directly, without an event loop. It finds Busy set and leaves the
        // byte in the buffer for a later tick.
        driver.ProcessTimerTimer();
        EXPECT_EQ(driver.parses, 0);
        EXPECT_EQ(driver.ReceiveBuffer.size(), 1);
    }
    driver.ProcessTimerTimer();
    EXPECT_EQ(driver.parses, 1);
}

TEST(ExchangeScope, HandlerGoesBackOnAPortReplacedDuringTheExchange)
{
    ScopedPosDM driver;
    {
        const TScope scope(driver, TScope::Detach, {driver.Busy});
        driver.RecreatePort(); // after a run of transmissions without answer
        // The new port starts without the counting handler, just as the detached old one had none.
        EXPECT_FALSE(driver.countingHandlerAttached());
    }
    // The handler is on the new port, so the scope has to ask the driver for its port when it ends
    // and not keep the one it began with.
    EXPECT_TRUE(driver.countingHandlerAttached());
    EXPECT_EQ(driver.Busy, 0);
}

} // namespace

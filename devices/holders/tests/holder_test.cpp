/*
 * Checks how a terminal holder creates, opens, tests and frees its driver, and which status and
 * message each outcome leaves behind. A shared fake record steers the drivers made for it and
 * counts what happens to them, so a test can tell a refusal before creation from a failure after
 * it. Activation comes first in most paths: the link test and running the device both fail without
 * it. The last tests cover events going from driver to holder and the text for each status code.
 */
#include "FakeDrivers.h"

#include <devices/holders/T_TerminalDeviceDM.h>

#include <core/text/environment.h>
#include <core/ui/MessageAnswerer.h>

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

namespace {

// This code gets the fake driver in SetUp. The other one is a known model for which no driver is
// registered.
constexpr qint32 PriceCheckerModel = 1401;
constexpr qint32 StoreTerminalModel = 1001;

// This computer's name in another letter case (the same when it has no letters).
QString ThisComputerInOtherCase()
{
    const QString name = GetPCName();
    // "till-1" becomes "TILL-1". A name already in capitals equals its upper form, so it is put in
    // small letters instead.
    const QString upper = name.toUpper();
    return upper != name ? upper : name.toLower();
}

// A holder of this computer over a fake driver registered for the price-checker code.
class HolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The maker works on the fixture's record, so a test can still change the fake after SetUp
        // and before the driver is made.
        ASSERT_TRUE(TerminalDriverFactory().Register(PriceCheckerModel, FakeTerminalMaker(fake)));
        holder.ModelCode = PriceCheckerModel;
        holder.PCName = GetPCName();
        holder.Description = QStringLiteral("Ταμείο 1");
        holder.DeviceNumber = 3;
    }

    // The order matters at the end of a test: the holder is destroyed first and frees its driver
    // while the fake it reports to still exists.
    const TScopedHook<TTerminalDriverFactory> drivers{TerminalDriverFactory()};
    TFakeTerminal fake;
    T_TerminalDeviceDM holder;
};

TEST_F(HolderTest, AnEmptyComputerNameIsAnotherComputer)
{
    holder.PCName.clear();
    EXPECT_FALSE(holder.Activate());
    EXPECT_EQ(fake.Created, 0) << "no driver for a device of another computer";
    // With no message, the status is the one thing that tells the user why the device did not
    // start.
    EXPECT_EQ(holder.GetStatus(), 5);
    EXPECT_EQ(T_TerminalDeviceDM::StatusText(holder.GetStatus()), QStringLiteral("Δικτυακή σύνδεση"));
    EXPECT_TRUE(holder.LastError.isEmpty()) << "refused without a message";
}

TEST_F(HolderTest, ThisComputerInAnotherCaseActivatesAndHandsTheDriverItsSettings)
{
    holder.PCName = ThisComputerInOtherCase();
    holder.Params = QByteArray("\x01\x02", 2);
    holder.DebugMode = true;
    ASSERT_TRUE(holder.Activate());
    ASSERT_TRUE(holder.Driver);
    EXPECT_EQ(holder.GetStatus(), 1);
    EXPECT_EQ(holder.Driver->ModelCode, PriceCheckerModel);
    EXPECT_TRUE(holder.Driver->DebugMode);
    EXPECT_EQ(holder.Driver->Description, QStringLiteral("Ταμείο 1"));
    EXPECT_EQ(holder.Driver->DeviceNumber, 3);
    // The stored parameters reach the open call byte for byte.
    EXPECT_EQ(fake.OpenedWith, QByteArray("\x01\x02", 2));

    // Opening gives status 1. It takes an answered link test to raise it to 3.
    EXPECT_TRUE(holder.Test());
    EXPECT_EQ(holder.GetStatus(), 3);
    EXPECT_EQ(T_TerminalDeviceDM::StatusText(3), QStringLiteral("Ενεργοποιημένο"));
}

TEST_F(HolderTest, ADeactivatedHolderStaysRefusedUntilEnabledAgain)
{
    ASSERT_TRUE(holder.Activate());
    EXPECT_TRUE(holder.Deactivate());
    EXPECT_EQ(fake.Stopped, 1) << "the driver is stopped before it is freed";
    EXPECT_FALSE(holder.Driver);
    EXPECT_FALSE(holder.Activate());
    // The count is still 1, so the refusal comes before a second driver is made.
    EXPECT_EQ(fake.Created, 1);
    EXPECT_EQ(T_TerminalDeviceDM::StatusText(holder.GetStatus()), QStringLiteral("Απενεργοποιημένο"));
    // Deactivate left this flag set, and clearing it is what allows activation again.
    holder.Disabled = false;
    EXPECT_TRUE(holder.Activate());
}

TEST_F(HolderTest, AFailedOpenKeepsTheDriverWhoseStateGivesTheStatus)
{
    fake.OpenFails = true;
    // The driver's state is translated into the holder's status: 2 stays 2, 3 becomes 7 and 4
    // becomes 8.
    fake.FailState = 2;
    EXPECT_FALSE(holder.Activate());
    EXPECT_FALSE(holder.Active);
    ASSERT_TRUE(holder.Driver);
    EXPECT_EQ(holder.GetStatus(), 2);
    EXPECT_EQ(T_TerminalDeviceDM::StatusText(holder.GetStatus()), QStringLiteral("Σφάλμα στη θύρα επικοινωνίας"));
    EXPECT_EQ(holder.LastError, fake.FailText);

    fake.FailState = 3;
    EXPECT_FALSE(holder.Activate());
    EXPECT_EQ(fake.Created, 2) << "the next activation replaces the driver";
    EXPECT_EQ(holder.GetStatus(), 7);
    fake.FailState = 4;
    EXPECT_FALSE(holder.Activate());
    EXPECT_EQ(holder.GetStatus(), 8);
}

TEST_F(HolderTest, TheLinkTestOfAnInactiveHolderFailsAndClearsCommunicating)
{
    // Set by hand to show that a failed test also removes an old success, not just that it returns
    // false.
    holder.Communicating = true;
    EXPECT_FALSE(holder.Test());
    EXPECT_FALSE(holder.Communicating);

    // The driver opens but does not answer, so the status stays at "open" and does not turn into
    // an error.
    fake.Answers = false;
    ASSERT_TRUE(holder.Activate());
    EXPECT_FALSE(holder.Test());
    EXPECT_EQ(holder.GetStatus(), 1);
}

TEST_F(HolderTest, EmptyParamsTakeWhatTheDriverOpenedWith)
{
    // SetUp leaves the holder's parameters empty, which is the condition for taking over the
    // driver's. The length is needed because the bytes begin with zero.
    fake.DefaultParams = QByteArray("\x00\x00\x01", 3);
    ASSERT_TRUE(holder.Activate());
    EXPECT_EQ(holder.Params, fake.DefaultParams);
}

TEST_F(HolderTest, InfoWithoutDriverComesFromATemporaryOne)
{
    fake.ModelName = QStringLiteral("Shuttle SG-15");
    fake.Kind = 5;
    const TTD_Info info = holder.GetInfo();
    EXPECT_EQ(info.ModelName, QStringLiteral("Shuttle SG-15"));
    EXPECT_EQ(info.Kind, 5);
    EXPECT_FALSE(holder.Driver);

    // GetInfo must not let the exception out. It gives an empty name and kind 0 instead.
    fake.ThrowOnCreate = true;
    const TTD_Info failed = holder.GetInfo();
    EXPECT_TRUE(failed.ModelName.isEmpty());
    EXPECT_EQ(failed.Kind, 0);
}

TEST_F(HolderTest, ADriverFailingInItsConstructionFailsTheActivation)
{
    fake.ThrowOnCreate = true;
    EXPECT_FALSE(holder.Activate());
    EXPECT_FALSE(holder.Driver);
    EXPECT_FALSE(holder.LastError.isEmpty());
    // Unlike after a failed open, there is no driver whose state could be read, so the status is
    // plain 0, closed.
    EXPECT_EQ(holder.GetStatus(), 0);
}

TEST_F(HolderTest, AModelWhoseDriverIsMissingSaysSo)
{
    // A known model without a driver sets its own flag, which also changes the state shown in the
    // status list, and the message names the driver class.
    holder.ModelCode = StoreTerminalModel;
    EXPECT_FALSE(holder.Activate());
    EXPECT_TRUE(holder.DriverNotAvailable);
    EXPECT_TRUE(holder.LastError.contains(QStringLiteral("δεν είναι ακόμη διαθέσιμος")));
    EXPECT_TRUE(holder.LastError.contains(QStringLiteral("TCasioDTX5DM")));
    EXPECT_EQ(holder.StatusListRow().State, DriverNotAvailableStatus());

    // An unknown code is no model at all.
    holder.ModelCode = 1002;
    EXPECT_FALSE(holder.Activate());
    EXPECT_FALSE(holder.DriverNotAvailable);
    EXPECT_TRUE(holder.LastError.contains(QStringLiteral("1002")));
    EXPECT_EQ(holder.StatusListRow().State, QStringLiteral("Κλειστό"));
}

TEST_F(HolderTest, DriverEventsReachTheHolder)
{
    // Overrides the two handlers to see what arrives. Documents adds up lines, not documents, so
    // one document with two lines gives 2.
    struct RecordingHolder final : T_TerminalDeviceDM
    {
        QStringList Texts;
        int Documents = 0;
        void TextReceived(const QString &text) override { Texts << text; }
        void DocumentReceived(const T_DevDocument &document) override { Documents += int(document.Lines.size()); }
    } recording;
    recording.ModelCode = PriceCheckerModel;
    recording.PCName = GetPCName();
    ASSERT_TRUE(recording.Activate());
    recording.Driver->OnText(QStringLiteral("5201234567890"));
    T_DevDocument document;
    document.Lines.resize(2);
    recording.Driver->OnDocument(document);
    EXPECT_EQ(recording.Texts, QStringList{QStringLiteral("5201234567890")});
    EXPECT_EQ(recording.Documents, 2);

    std::vector<MessageRequest> shown;
    // Takes the place of the message box, so the test does not wait for a user. It writes into the
    // list above, which therefore has to outlive it.
    const MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown.push_back(request);
        return 0;
    });
    // The error event carries no text of its own. The holder reads it from LastError, so it must
    // be set before the event is raised.
    recording.Driver->LastError.Text = QStringLiteral("Λάθος μεταφοράς");
    recording.Driver->OnError();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].routine, MessageRoutine::ShowTransientMessage);
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(shown[0].text, QStringLiteral("Λάθος μεταφοράς"));
}

TEST_F(HolderTest, RunNeedsAnActiveHolder)
{
    // Both calls give false, but for different reasons: first there is no active driver, then
    // there is one that cannot be started.
    EXPECT_FALSE(holder.Run());
    ASSERT_TRUE(holder.Activate());
    EXPECT_FALSE(holder.Run()) << "the base driver does not start";
}

struct StatusTextCase
{
    int Code;
    const char *Text;
};

class StatusTexts : public ::testing::TestWithParam<StatusTextCase>
{
};

TEST_P(StatusTexts, EachCodeHasItsText)
{
    // A start text that no code produces, so an untouched result can be told from one that was
    // emptied.
    QString text = QStringLiteral("αμετάβλητο");
    T_TerminalDeviceDM::GetStatusText(GetParam().Code, text);
    EXPECT_EQ(text, QString::fromUtf8(GetParam().Text));
}

// For 0x83 the low seven bits give 3. For -1 they give 127, which has no text, just like 9.
INSTANTIATE_TEST_SUITE_P(
    Codes, StatusTexts,
    ::testing::Values(StatusTextCase{0, "Κλειστό"}, StatusTextCase{1, "Ανοικτό"},
                      StatusTextCase{2, "Σφάλμα στη θύρα επικοινωνίας"}, StatusTextCase{3, "Ενεργοποιημένο"},
                      StatusTextCase{4, "Απενεργοποιημένο"}, StatusTextCase{5, "Δικτυακή σύνδεση"},
                      StatusTextCase{6, "Δεν ενεργοποιήθηκε"},
                      // a Latin "o" after "στ"
                      StatusTextCase{7, "Σφάλμα στ\x6f driver επικοινωνίας"}, StatusTextCase{8, "Δεν επικοινωνεί"},
                      // the low seven bits count
                      StatusTextCase{0x83, "Ενεργοποιημένο"},
                      // any other code leaves the text as it was
                      StatusTextCase{9, "αμετάβλητο"}, StatusTextCase{-1, "αμετάβλητο"}));

} // namespace

/*
 * Tests the parameter dialog of a terminal together with a real row holder, a row in the test
 * database and a fake modem driver. Most tests store a row, call Open to activate the holder and
 * show the dialog, and then call the button handlers directly. The outcome is read in four places:
 * the holder, the stored row, the fake's counters and the recorded questions. Answer must be set
 * before the call that asks.
 */
#include "RegistryFixture.h"

#include <devices/holders/DevicePrm.h>
#include <devices/holders/TerminalRowDM.h>

#include <core/data/dataseterror.h>
#include <core/text/environment.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

constexpr qint32 NetModModel = 1011;

// The terminal dialog over a loaded row holder with a fake network modem driver.
class DevicePrmTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        modem.ModelName = QStringLiteral("Intracom NetMod");
        modem.Kind = 4;
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end.
        modem.DefaultParams = QByteArray("\x00\x0A\x00\x01\x01", 5);
        TerminalDriverFactory().Register(NetModModel, FakeTerminalMaker(modem));
    }

    // Loads the row into holder and shows the dialog on it.
    void Open(qint32 rowId)
    {
        // Must be set before Activate, which finds the row by it.
        holder.RowId = rowId;
        holder.Kind = 5;
        // The result is left unchecked because some tests need the dialog on a device that does
        // not answer or belongs to another computer.
        holder.Activate();
        dialog.Device = &holder;
        dialog.show();
    }

    // Destruction runs in reverse order: the dialog goes before the holder it points to, and the
    // holder before the fake that its driver refers to.
    TFakeTerminal modem;
    TTerminalRowDM holder;
    T_DevicePrm dialog;
};

TEST_F(DevicePrmTest, ShowsTheDeviceAndItsComputer)
{
    // The driver still opens; only the link test fails, which is what the red model name shows.
    modem.Answers = false;
    const qint32 id = AddTerminalRow(5, NetModModel, GetPCName(), true, QByteArray("\x01", 1), QStringLiteral("Modem"));
    Open(id);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Παράμετροι τερματικού συστήματος: Modem"));
    EXPECT_EQ(dialog.DeviceType->text(), QStringLiteral("Intracom NetMod"));
    EXPECT_TRUE(dialog.DeviceType->styleSheet().contains(QStringLiteral("red"))) << "not communicating";
    EXPECT_TRUE(dialog.CurrentPC->isChecked());
    EXPECT_EQ(dialog.PCName->text(), GetPCName());
    EXPECT_EQ(holder.Params, QByteArray("\x01", 1)) << "stored settings are kept";
    EXPECT_TRUE(Asked.empty());
}

TEST_F(DevicePrmTest, DefaultsWithoutDriverEmptyTheSettings)
{
    // This holder was never activated and has no driver, so there are no defaults to take and
    // nothing to confirm.
    T_TerminalDeviceDM bare;
    bare.Params = QByteArray("\x05", 1);
    dialog.Device = &bare;
    dialog.BtnDefaultPrmClick();
    EXPECT_TRUE(bare.Params.isEmpty());
    EXPECT_EQ(bare.TimerInterval, 1000);
    EXPECT_TRUE(Asked.empty());
}

TEST_F(DevicePrmTest, DefaultsOfAnActiveDeviceAreConfirmedFirst)
{
    const qint32 id = AddTerminalRow(5, NetModModel, GetPCName(), true, QByteArray("\x07", 1));
    Open(id);
    // Status 3 is reached by an enabled row of this computer whose driver opens and answers.
    ASSERT_EQ(holder.GetStatus(), 3);
    Answer = mrNo;
    EXPECT_FALSE(dialog.SetDefaultParams());
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].text,
              QStringLiteral("Το τερματικό σύστημα είναι ενεργοποιημένο. Επιβεβαίωση αλλαγής παραμετροποίησης;"));
    EXPECT_EQ(holder.Params, QByteArray("\x07", 1));
    // The same call is repeated with the other answer: first the stored byte must survive, then
    // the driver's defaults replace it.
    Answer = mrYes;
    EXPECT_TRUE(dialog.SetDefaultParams());
    EXPECT_EQ(holder.Params, modem.DefaultParams);
}

TEST_F(DevicePrmTest, OkWithoutChangeNeitherDeactivatesNorSaves)
{
    const qint32 id = AddTerminalRow(5, NetModModel, GetPCName(), true, QByteArray("\x01", 1));
    Open(id);
    // Changed directly in the holder, past the dialog, so the dialog has no edit to save. If OK
    // saved all the same, the row would hold 2 and not 1.
    holder.Params = QByteArray("\x02", 1); // would be stored by a save
    dialog.BtnOkClick();
    EXPECT_EQ(dialog.result(), static_cast<int>(mrOk));
    EXPECT_EQ(modem.Stopped, 0);
    EXPECT_TRUE(holder.Active);
    EXPECT_EQ(StoredData(id), QByteArray("\x01", 1));
    EXPECT_TRUE(Asked.empty());
}

TEST_F(DevicePrmTest, OkOnAnInactiveDeviceSavesAndActivatesWithoutAsking)
{
    // The added letter makes the row name a different computer, so the holder does not become
    // active.
    const qint32 id = AddTerminalRow(5, NetModModel, GetPCName() + QStringLiteral("X"), true, QByteArray("\x01", 1));
    Open(id);
    ASSERT_EQ(holder.GetStatus(), 5);
    EXPECT_FALSE(dialog.CurrentPC->isChecked());
    // Ticking the box writes this computer's name into the edit, which is the change that OK then
    // saves.
    dialog.CurrentPC->click();
    EXPECT_EQ(dialog.PCName->text(), GetPCName());
    dialog.BtnOkClick();
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(StoredPCName(id), GetPCName());
    EXPECT_EQ(holder.GetStatus(), 3) << "activated again from the saved row";
    EXPECT_TRUE(dialog.BtnOk->isEnabled());
}

TEST_F(DevicePrmTest, OkOnAnActiveDeviceAsksAndRefusalKeepsItAsItWas)
{
    const qint32 id = AddTerminalRow(5, NetModModel, GetPCName(), true, QByteArray("\x01", 1));
    Open(id);
    dialog.PCName->setText(QStringLiteral("ΤΑΜΕΙΟ2"));
    Answer = mrNo;
    dialog.BtnOkClick();
    EXPECT_EQ(Asked.size(), 1u);
    // After the refusal the row, the status and the driver are unchanged, though the edit still
    // shows the new name.
    EXPECT_EQ(StoredPCName(id), GetPCName());
    EXPECT_EQ(holder.GetStatus(), 3);
    EXPECT_EQ(modem.Stopped, 0);

    // The new name is still in the edit, so pressing OK again tries the same change.
    Answer = mrYes;
    dialog.BtnOkClick();
    EXPECT_EQ(StoredPCName(id), QStringLiteral("ΤΑΜΕΙΟ2"));
    // Exactly one stop: the device is closed for the save and, as the row now belongs elsewhere,
    // not opened again.
    EXPECT_EQ(modem.Stopped, 1);
    EXPECT_EQ(holder.GetStatus(), 5) << "the saved row now names the other computer";
}

TEST_F(DevicePrmTest, ANameTheRowCannotHoldTouchesNothing)
{
    const qint32 id = AddTerminalRow(5, NetModModel, GetPCName(), true);
    Open(id);
    // Characters that the row's text cannot hold, so the storable-text check throws.
    dialog.PCName->setText(QStringLiteral("电脑"));
    Answer = mrYes;
    EXPECT_THROW(dialog.BtnOkClick(), DataSetError);
    EXPECT_EQ(StoredPCName(id), GetPCName());
    EXPECT_TRUE(holder.Active);
    // The question would be answered with yes, so zero stops shows that the name is refused before
    // the device is closed.
    EXPECT_EQ(modem.Stopped, 0);
    // The button must be usable again after the exception, so that the user can correct the name.
    EXPECT_TRUE(dialog.BtnOk->isEnabled());
}

TEST_F(DevicePrmTest, TheComputerBoxFollowsTheName)
{
    const qint32 id = AddTerminalRow(5, NetModModel, GetPCName(), true);
    Open(id);
    // The box is ticked at first because the row names this computer; the click unticks it and
    // clears the name.
    dialog.CurrentPC->click();
    EXPECT_TRUE(dialog.PCName->text().isEmpty());
    dialog.PCName->setText(GetPCName());
    // Called by hand, because setting the text in code does not move the focus out of the edit.
    dialog.PcNameExit();
    EXPECT_TRUE(dialog.CurrentPC->isChecked());
    // The added digit makes the name differ whether or not case is regarded.
    dialog.PCName->setText(GetPCName().toLower() + QStringLiteral("1"));
    dialog.PcNameExit();
    EXPECT_FALSE(dialog.CurrentPC->isChecked());
}

} // namespace

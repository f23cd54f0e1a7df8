/*
 * Checks the NetMod parameter dialog against a device holder whose Params bytes it shows and
 * edits. The dialog is made through the same factory the program uses, so the form and the driver
 * are registered for model 1011 first. Changes in the lists reach the holder through
 * PCNameChanged(true), and the test page reads the answers of the driver the holder has at that
 * moment.
 */
#include <devices/drivers/peripherals/forms/ModemForms.h>
#include <devices/drivers/peripherals/forms/NetModPrm.h>
#include <devices/drivers/peripherals/modems/IntrNetModDm.h>
#include <devices/holders/DriverFactories.h>
#include <devices/holders/ParamForms.h>
#include <devices/holders/T_TerminalDeviceDM.h>

#include <testsupport/scopedhook.h>

#include <core/appfolder.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class NetModPrmTest : public ::testing::Test
{
protected:
    // Both registries are held before the body registers anything, so the additions are undone
    // after the test.
    NetModPrmTest() : dialogs(TerminalParamForms()), drivers(TerminalDriverFactory())
    {
        RegisterModemForms();
        TerminalDriverFactory().Register(1011, [] { return std::make_unique<TIntrNetModDm>(); });
        holder.ModelCode = 1011;
        holder.Description = QStringLiteral("Modem");
    }

    std::unique_ptr<TNetModPrm> Open()
    {
        // The holder is passed by address and written to by the dialog, so it must outlive the
        // form.
        std::unique_ptr<T_ModalForm> form = CreateTerminalParamForm(&holder);
        auto *dialog = qobject_cast<TNetModPrm *>(form.get());
        if (!dialog)
            return nullptr;
        // Ownership moves only after the cast has succeeded; on a wrong type the first pointer
        // still deletes the form.
        form.release();
        std::unique_ptr<TNetModPrm> netmod(dialog);
        netmod->show();
        return netmod;
    }

    TScopedHook<TParamFormRegistry> dialogs;
    TScopedHook<TTerminalDriverFactory> drivers;
    T_TerminalDeviceDM holder;
};

TEST_F(NetModPrmTest, PortListsFollowTheFirstFiveBytes)
{
    // Each of the first five bytes is a list index: 2 is COM3, 10 is 115200, 4 is Space Parity, 1
    // is 8 bits and 1 is 1 Stop Bit. The eight zero bytes after them must survive saving.
    holder.Params = QByteArray("\x02\x0a\x04\x01\x01", 5) + QByteArray(8, '\0');
    const std::unique_ptr<TNetModPrm> form = Open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle().isEmpty(), false);
    EXPECT_EQ(form->Port.Port->currentText(), QStringLiteral("COM3"));
    EXPECT_EQ(form->Port.Baud->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(form->Port.Parity->currentText(), QStringLiteral("Space Parity"));
    EXPECT_EQ(form->Port.Data->currentText(), QStringLiteral("8 bits"));
    EXPECT_EQ(form->Port.Stop->currentText(), QStringLiteral("1 Stop Bit"));
    EXPECT_FALSE(form->PCNameChanged(false));

    // Index 6 replaces the 10 in the second byte; the other twelve bytes stay as they were.
    form->Port.Baud->setCurrentIndex(6);
    EXPECT_TRUE(form->PCNameChanged(true));
    EXPECT_EQ(holder.Params, QByteArray("\x02\x06\x04\x01\x01", 5) + QByteArray(8, '\0'));
    form->grab().save(ProgramFolder() + QStringLiteral("/netmodprm.png"));
}

TEST_F(NetModPrmTest, ShortTextIsLengthenedAndDefaultsReload)
{
    // One byte is fewer than the five the lists need, so saving must lengthen the text to 5 and
    // keep the first byte.
    holder.Params = QByteArray("\x01", 1);
    const std::unique_ptr<TNetModPrm> form = Open();
    ASSERT_TRUE(form);
    form->Port.Data->setCurrentIndex(0);
    form->PCNameChanged(true);
    ASSERT_EQ(holder.Params.size(), 5);
    EXPECT_EQ(holder.Params.at(0), '\x01');
    EXPECT_EQ(holder.Params.at(3), '\x00');

    // The defaults come from the driver, so the holder needs one before SetDefaultParams.
    holder.Driver = std::make_unique<TIntrNetModDm>();
    ASSERT_TRUE(form->SetDefaultParams()); // an inactive device asks nothing
    EXPECT_EQ(holder.Params, TIntrNetModDm().DefaultParams);
    EXPECT_EQ(form->Port.Port->currentText(), QStringLiteral("COM1"));
    EXPECT_EQ(form->Port.Baud->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(form->Port.Parity->currentText(), QStringLiteral("No Parity"));
}

TEST_F(NetModPrmTest, TestShowsTheRunningModemsAnswers)
{
    const std::unique_ptr<TNetModPrm> form = Open();
    ASSERT_TRUE(form);
    form->PageControl->setCurrentWidget(form->TestPage);
    // The holder has no driver yet, so the click must leave the answers empty.
    form->Button1->click();
    for (QLineEdit *edit : form->Answers)
        EXPECT_TRUE(edit->text().isEmpty());

    auto modem = std::make_unique<TIntrNetModDm>();
    // Five answers are fed but four boxes are checked: "v2" is not among them, so the third box
    // shows "v3".
    for (const char *line : {"NetMod\r\nOK\r\n", "v1\r\nOK\r\n", "v2\r\nOK\r\n", "v3\r\nOK\r\n", "v4\r\nOK\r\n"})
        modem->ProcessLine(line);
    holder.Driver = std::move(modem);
    form->Button1->click();
    EXPECT_EQ(form->Answers[0]->text(), QStringLiteral("NetMod"));
    EXPECT_EQ(form->Answers[1]->text(), QStringLiteral("v1"));
    EXPECT_EQ(form->Answers[2]->text(), QStringLiteral("v3"));
    EXPECT_EQ(form->Answers[3]->text(), QStringLiteral("v4"));
    form->grab().save(ProgramFolder() + QStringLiteral("/netmodprm-test.png"));
}

} // namespace

/*
 * Exercises TTerminalDevicesDM against device rows in a database, with fake drivers in place of
 * hardware. LoadTerminals takes a kind and a number, gives each matching row a place, and
 * activates the enabled rows of this computer; later tests reload, remove and close what was
 * loaded. The fakes add up how many drivers were created and stopped, while Answer and Asked
 * script and record the closing question. The last tests cover devices kept in tables of their own
 * and the functions that start and close the whole station.
 */
#include "RegistryFixture.h"

#include <devices/holders/TerminalRowDM.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/text/environment.h>

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr qint32 RegistryNetModModel = 1011;
constexpr qint32 RegistryPriceCheckerModel = 1401;
// SetUp registers no driver for this model, but the registry still knows it: its holder reports
// DriverNotAvailable, which the model 1002 used below does not.
constexpr qint32 RegistryStoreTerminalModel = 1001;

// One more letter makes a name that cannot equal this computer's.
QString OtherComputer()
{
    return GetPCName() + QStringLiteral("X");
}

class TerminalLoadTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // All drivers of one model report to the same fake, so its counts run over every driver
        // made in the test, replaced ones included.
        TerminalDriverFactory().Register(RegistryNetModModel, FakeTerminalMaker(netMod));
        TerminalDriverFactory().Register(RegistryPriceCheckerModel, FakeTerminalMaker(checker));
    }

    TFakeTerminal netMod;
    TFakeTerminal checker;
    // Destroyed before the fakes above it, because members go in reverse order of declaration.
    TTerminalDevicesDM registry;
};

TEST_F(TerminalLoadTest, AKindWithoutRowsLoadsNothing)
{
    AddTerminalRow(5, RegistryNetModModel, GetPCName(), true);
    // The table does hold a row, but of kind 5. Finding nothing of kind 3 is a success, not a
    // failure.
    EXPECT_TRUE(registry.LoadTerminals(3, -1));
    EXPECT_EQ(registry.GetTerminalCount(), 0);
}

TEST_F(TerminalLoadTest, EveryRowGetsAHolderAndOnlyThisComputersEnabledOnesActivate)
{
    // The computer name is stored in lower case to show that the comparison ignores case. The
    // settings start with a zero byte, so the length is given: without it the array would end
    // before its first byte.
    const qint32 own = AddTerminalRow(5, RegistryNetModModel, GetPCName().toLower(), true, QByteArray("\x00\x0A", 2),
                                      QStringLiteral("Modem"));
    const qint32 other = AddTerminalRow(5, RegistryNetModModel, OtherComputer(), true);
    const qint32 disabled = AddTerminalRow(5, RegistryNetModModel, GetPCName(), false);
    const qint32 nobody = AddTerminalRow(5, RegistryNetModModel, QString(), true);
    AddTerminalRow(6, RegistryPriceCheckerModel, GetPCName(), true);

    EXPECT_TRUE(registry.LoadTerminals(5, -1));
    ASSERT_EQ(registry.GetTerminalCount(), 4) << "only the rows of the kind";
    const qint32 ids[] = {own, other, disabled, nobody};
    // In the order of ids: 3 is activated, 5 is another computer's, 4 is disabled, and a row that
    // names no computer counts as another computer's.
    const int statuses[] = {3, 5, 4, 5};
    for (int place = 0; place < 4; ++place) {
        T_TerminalDeviceDM *holder = registry.GetTerminal(place);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->Kind, 5);
        // The number counts within the kind. It equals the place here only because no other kind
        // has been loaded.
        EXPECT_EQ(holder->DeviceNumber, place);
        EXPECT_EQ(holder->RowId, ids[place]);
        EXPECT_EQ(holder->GetStatus(), statuses[place]) << "place " << place;
    }
    // Four holders but one driver: rows that are not activated never get one.
    EXPECT_EQ(netMod.Created, 1);
    EXPECT_EQ(netMod.OpenedWith, QByteArray("\x00\x0A", 2));
    EXPECT_EQ(registry.GetTerminal(0)->Description, QStringLiteral("Modem"));
    EXPECT_EQ(registry.FindTerminal(5, 2), 2);
    // The price checker's row is in the table, but its kind was not loaded, so there is no place
    // to find.
    EXPECT_EQ(registry.FindTerminal(6, 0), -1);
    // Places outside the list give null on both sides, so callers can probe without checking the
    // count first.
    EXPECT_EQ(registry.GetTerminal(-1), nullptr);
    EXPECT_EQ(registry.GetTerminal(registry.GetTerminalCount()), nullptr);
}

struct LoadResultCase
{
    // Becomes the last part of the test's name, so it must be unique and hold letters, digits or
    // underscores only.
    const char *Name;
    qint32 Model;
    bool ThisComputer;
    bool Enabled;
    bool OpenFails;
    bool Expected;
};

class LoadResults : public TerminalLoadTest, public ::testing::WithParamInterface<LoadResultCase>
{
};

// The load fails exactly when an enabled device of this computer did not come up.
TEST_P(LoadResults, FailOnlyForAnEnabledDeviceOfThisComputer)
{
    const LoadResultCase &c = GetParam();
    // Has to be set before the load, because the driver is opened during it.
    netMod.OpenFails = c.OpenFails;
    AddTerminalRow(5, c.Model, c.ThisComputer ? GetPCName() : OtherComputer(), c.Enabled);
    EXPECT_EQ(registry.LoadTerminals(5, -1), c.Expected);
}

// OwnDisabled also has OpenFails set and still succeeds, which shows that a disabled device is not
// opened at all. OtherComputers uses the model without a driver for the same reason.
// OwnWithoutDriver and OwnUnknownModel fail although OpenFails is false, as there is no driver to
// open.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadResults,
    ::testing::Values(LoadResultCase{"OwnOpens", RegistryNetModModel, true, true, false, true},
                      LoadResultCase{"OwnFailsToOpen", RegistryNetModModel, true, true, true, false},
                      LoadResultCase{"OwnWithoutDriver", RegistryStoreTerminalModel, true, true, false, false},
                      LoadResultCase{"OwnUnknownModel", 1002, true, true, false, false},
                      LoadResultCase{"OwnDisabled", RegistryNetModModel, true, false, true, true},
                      LoadResultCase{"OtherComputers", RegistryStoreTerminalModel, false, true, false, true}),
    [](const ::testing::TestParamInfo<LoadResultCase> &info) { return std::string(info.param.Name); });

TEST_F(TerminalLoadTest, AModelWithoutDriverShowsAsNotAvailable)
{
    const qint32 id = AddTerminalRow(2, RegistryStoreTerminalModel, GetPCName(), true, QByteArray(), QStringLiteral("Φορητό"));
    const qint32 unknown = AddTerminalRow(3, 1002, GetPCName(), true, QByteArray("\x01", 1));
    // The row belongs to this computer and is enabled, so a missing driver fails the load, yet the
    // holder stays in the list to show the reason.
    EXPECT_FALSE(registry.LoadTerminals(2, -1));
    EXPECT_FALSE(registry.LoadTerminals(3, -1));
    T_TerminalDeviceDM *holder = registry.GetTerminal(0);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->DriverNotAvailable);
    EXPECT_TRUE(holder->LastError.contains(QStringLiteral("1001")));
    // Loading a second kind appends to the list: kind 2 took place 0, so kind 3 stands at place 1.
    T_TerminalDeviceDM *unknownHolder = registry.GetTerminal(1);
    ASSERT_NE(unknownHolder, nullptr);
    // Only a known model lacking its driver sets the flag. An unknown model is told by its error
    // text alone.
    EXPECT_FALSE(unknownHolder->DriverNotAvailable);
    EXPECT_TRUE(unknownHolder->LastError.contains(QStringLiteral("1002")));
    // Nothing is written for a device that did not come up.
    EXPECT_TRUE(StoredData(id).isEmpty());
    EXPECT_EQ(StoredData(unknown), QByteArray("\x01", 1));
    const std::vector<TDeviceListRow> rows = registry.StatusRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Description, QStringLiteral("Φορητό"));
    EXPECT_EQ(rows[0].State, DriverNotAvailableStatus());
}

TEST_F(TerminalLoadTest, AKindWithoutHolderClassLeavesItsPlaceEmpty)
{
    AddTerminalRow(6, RegistryPriceCheckerModel, OtherComputer(), true);
    EXPECT_TRUE(registry.LoadTerminals(6, -1));
    ASSERT_EQ(registry.GetTerminalCount(), 1);
    // The row still counts as a place, so callers must expect null inside the range of
    // GetTerminalCount.
    EXPECT_EQ(registry.GetTerminal(0), nullptr);
    EXPECT_EQ(checker.Created, 0);

    AddTerminalRow(6, RegistryPriceCheckerModel, GetPCName(), true);
    EXPECT_FALSE(registry.LoadTerminals(6, -1)) << "this computer's price checker cannot run";
    // Places without a holder give no line in the status list.
    EXPECT_TRUE(registry.StatusRows().empty());
}

TEST_F(TerminalLoadTest, ReloadingOneNumberReplacesOnlyItsHolderAfterDeactivatingIt)
{
    // Kind 6 has no holder class by default, as the test above shows. With one registered, its
    // rows get real holders and drivers.
    DeviceHolderFactory().Register(HolderKind::PriceChecker, [] { return std::make_unique<TTerminalRowDM>(); });
    AddTerminalRow(6, RegistryPriceCheckerModel, GetPCName(), true);
    const qint32 second = AddTerminalRow(6, RegistryPriceCheckerModel, GetPCName(), true);
    AddTerminalRow(5, RegistryNetModModel, GetPCName(), true);
    ASSERT_TRUE(registry.LoadTerminals(6, -1));
    ASSERT_TRUE(registry.LoadTerminals(5, -1));
    T_TerminalDeviceDM *first = registry.GetTerminal(0);
    // The places are now 0 and 1 for the price checkers and 2 for the modem.
    T_TerminalDeviceDM *modem = registry.GetTerminal(2);

    // The holder at place 1 is taken out, the modem moves from 2 to 1, and the new holder is
    // appended at 2. A pointer to an untouched holder stays good, but a remembered place may not.
    EXPECT_TRUE(registry.LoadTerminals(6, 1));
    ASSERT_EQ(registry.GetTerminalCount(), 3);
    EXPECT_EQ(registry.GetTerminal(0), first);
    EXPECT_EQ(registry.GetTerminal(1), modem) << "the later places move down";
    T_TerminalDeviceDM *reloaded = registry.GetTerminal(2);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->RowId, second);
    // The number within the kind survives the reload although the place changed from 1 to 2.
    EXPECT_EQ(reloaded->DeviceNumber, 1);
    EXPECT_EQ(reloaded->GetStatus(), 3);
    EXPECT_EQ(checker.Stopped, 1) << "the replaced holder was deactivated";
    // Two from the first load and one from the reload.
    EXPECT_EQ(checker.Created, 3);
}

TEST_F(TerminalLoadTest, RemovingAKindLeavesTheOtherKinds)
{
    AddTerminalRow(5, RegistryNetModModel, GetPCName(), true);
    AddTerminalRow(5, RegistryNetModModel, GetPCName(), true);
    AddTerminalRow(2, RegistryStoreTerminalModel, GetPCName(), true);
    // The results are not checked, because the second load fails for want of a driver. Its holder
    // takes place 2 all the same.
    registry.LoadTerminals(5, -1);
    registry.LoadTerminals(2, -1);
    ASSERT_EQ(registry.GetTerminalCount(), 3);

    // Unlike a reload, a removal empties the place and moves nothing: place 1 becomes null and the
    // others keep their positions.
    EXPECT_TRUE(registry.RemoveTerminals(5, 1));
    EXPECT_NE(registry.GetTerminal(0), nullptr);
    EXPECT_EQ(registry.GetTerminal(1), nullptr);
    EXPECT_EQ(netMod.Stopped, 1);

    // With -1 as the number every holder of the kind goes, and the place emptied before is no
    // obstacle.
    EXPECT_TRUE(registry.RemoveTerminals(5, -1));
    EXPECT_EQ(registry.GetTerminal(0), nullptr);
    ASSERT_NE(registry.GetTerminal(2), nullptr) << "a kind's removal keeps the other kinds";
    EXPECT_EQ(registry.GetTerminal(2)->Kind, 2);

    EXPECT_TRUE(registry.RemoveTerminals(-1, 7));
    EXPECT_EQ(registry.GetTerminalCount(), 3) << "the places stay";
    EXPECT_EQ(registry.GetTerminal(2), nullptr) << "kind -1 removes every holder, whatever its number";
}

TEST_F(TerminalLoadTest, ClosingWithoutActivatedDevicesAsksNothing)
{
    AddTerminalRow(5, RegistryNetModModel, OtherComputer(), true);
    // The fake opens but gives no reply, which leaves the holder at status 1 instead of 3.
    netMod.Answers = false;
    AddTerminalRow(5, RegistryNetModModel, GetPCName(), true);
    registry.LoadTerminals(5, -1);
    ASSERT_EQ(registry.GetTerminal(1)->GetStatus(), 1) << "open but not answering";
    EXPECT_TRUE(registry.CloseAllDevices());
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(registry.GetTerminal(0), nullptr);
    EXPECT_EQ(registry.GetTerminal(1), nullptr);
    // The question depends on activated devices only, but closing still stops the driver that was
    // merely open. The other computer's holder had no driver to stop.
    EXPECT_EQ(netMod.Stopped, 1);
}

TEST_F(TerminalLoadTest, ClosingAsksWhileADeviceIsActivated)
{
    AddTerminalRow(5, RegistryNetModModel, GetPCName(), true);
    registry.LoadTerminals(5, -1);
    ASSERT_EQ(registry.GetTerminal(0)->GetStatus(), 3);

    Answer = mrNo;
    EXPECT_FALSE(registry.CloseAllDevices());
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].text, QStringLiteral("Υπάρχουν ενεργοποιημένα τερματικά συστήματα\r\nΤερματισμός εφαρμογής;"));
    // No is the default button, so confirming without choosing keeps the program running.
    EXPECT_EQ(Asked[0].defaultButton, static_cast<int>(mrNo));
    ASSERT_NE(registry.GetTerminal(0), nullptr) << "nothing closed";
    EXPECT_TRUE(registry.GetTerminal(0)->Active);

    // Cancel counts as No; of the three answers tried, only Yes closes.
    Answer = mrCancel;
    EXPECT_FALSE(registry.CloseAllDevices());
    Answer = mrYes;
    EXPECT_TRUE(registry.CloseAllDevices());
    EXPECT_EQ(registry.GetTerminal(0), nullptr);
    // A single stop after three attempts shows that the two refusals did not touch the driver.
    EXPECT_EQ(netMod.Stopped, 1);
}

TEST_F(TerminalLoadTest, TheStatusListIsShownOnlyForThisComputersDevices)
{
    AddTerminalRow(5, RegistryNetModModel, OtherComputer(), true);
    registry.LoadTerminals(5, -1);
    EXPECT_FALSE(registry.ShowDeviceList());

    // A disabled device is enough, as long as it belongs to this computer.
    AddTerminalRow(5, RegistryNetModModel, GetPCName(), false);
    registry.LoadTerminals(5, -1);
    // The list closes by itself (after 1 ms here).
    EXPECT_TRUE(registry.ShowDeviceList());
}

TEST_F(TerminalLoadTest, TheStatusListShowsTheRowsAndClosesByItself)
{
    T_TerminalDeviceListForm form;
    form.SetRows({{QStringLiteral("Ταμείο"), QStringLiteral("Fake"), QStringLiteral("Ενεργοποιημένο"),
                   QStringLiteral("ABC12345678"), QStringLiteral("14/03/2024 10:00"), QStringLiteral("1.0")},
                  {QStringLiteral("Ζυγός ψυγείου αλλαντικών 2"), QString(),
                   T_TerminalDeviceDM::StatusText(7), {}, {}, {}}});
    // The spy is connected before the form is shown, so the closing signal cannot be missed.
    QSignalSpy finished(&form, &QDialog::finished);
    form.show();
    ASSERT_EQ(form.Table->RecordCount(), 2);
    // Fields read the current record, so the cursor has to be placed before each group of checks.
    form.Table->First();
    EXPECT_EQ(form.Table->FieldByName(QStringLiteral("POSDESC")).AsString(), QStringLiteral("Ταμείο"));
    EXPECT_EQ(form.Table->FieldByName(QStringLiteral("POSFISCALNO")).AsString(), QStringLiteral("ABC12345678"));
    EXPECT_EQ(form.Table->FieldByName(QStringLiteral("POSDATE")).Alignment(), Qt::AlignRight);
    form.Table->Next();
    // Whole descriptions and status texts, not cut to a column's size.
    EXPECT_EQ(form.Table->FieldByName(QStringLiteral("POSDESC")).AsString(), QStringLiteral("Ζυγός ψυγείου αλλαντικών 2"));
    EXPECT_EQ(form.Table->FieldByName(QStringLiteral("POSSTATE")).AsString(), T_TerminalDeviceDM::StatusText(7));
    EXPECT_EQ(form.CloseTimer->interval(), 1);
    // Waiting runs the event loop that the closing timer needs. The 2000 ms are an upper limit;
    // the wait ends with the signal.
    EXPECT_TRUE(finished.wait(2000));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(TerminalLoadTest, AMissingRowActivatesNothing)
{
    TTerminalRowDM holder;
    // No row has this number. Activation stops before a driver is made, and the error names the
    // row.
    holder.RowId = 4711;
    EXPECT_FALSE(holder.Activate());
    EXPECT_FALSE(holder.Driver);
    EXPECT_TRUE(holder.LastError.contains(QStringLiteral("4711")));
}

// A holder of a device table of its own: comes up on this computer over the
// fake price-checker driver.
class TableHolder final : public T_TerminalDeviceDM
{
public:
    // Sets the values a real holder reads from its row, then lets the base class decide. Model,
    // computer and enabled state must be in place before that call.
    bool Activate() override
    {
        ModelCode = RegistryPriceCheckerModel;
        PCName = GetPCName();
        Disabled = false;
        return T_TerminalDeviceDM::Activate();
    }
};

TEST_F(TerminalLoadTest, DeviceTablesLoadThroughTheirRegisteredHolders)
{
    // Without a holder class the table is not even read (it need not exist).
    EXPECT_TRUE(registry.LoadFiscalPrinters(-1));
    EXPECT_TRUE(registry.LoadCashRegisters(-1));
    // A list without a holder class loads as empty and succeeds, but the single retail client that
    // cannot be created is a failure.
    EXPECT_FALSE(registry.CreateRetailClient());
    EXPECT_TRUE(registry.FiscalPrinters.empty());

    // FISCALPRINTER comes with the base schema.
    for (const int id : {7, 3})
        fb::Query(&DataMod->IBTransaction, QStringLiteral("INSERT INTO FISCALPRINTER (FPR_ID, FPR_DESC, FPR_TYPE, "
                                                          "FPR_ENABLE, PS_ID) VALUES (%1, 'Εκτυπωτής', 254, 'T', 1)")
                                               .arg(id))
            .execute();
    DataMod->IBTransaction.commitRetaining();
    DeviceHolderFactory().Register(HolderKind::FiscalPrinter, [] { return std::make_unique<TableHolder>(); });
    DeviceHolderFactory().Register(HolderKind::RetailClient, [] { return std::make_unique<TableHolder>(); });

    EXPECT_TRUE(registry.LoadFiscalPrinters(-1));
    ASSERT_EQ(registry.FiscalPrinters.size(), 2u);
    // The rows were inserted as 7 and then 3. The list is ordered by id, so id 3 gets number 0 and
    // id 7 number 1.
    EXPECT_EQ(registry.FiscalPrinters[0]->RowId, 3);
    EXPECT_EQ(registry.FiscalPrinters[1]->RowId, 7);
    EXPECT_EQ(registry.FiscalPrinters[1]->DeviceNumber, 1);
    EXPECT_TRUE(registry.FiscalPrinters[1]->Active);

    EXPECT_TRUE(registry.LoadFiscalPrinters(1));
    EXPECT_EQ(checker.Stopped, 1) << "the reloaded printer's old holder was deactivated first";
    EXPECT_EQ(registry.FiscalPrinters[1]->RowId, 7);

    EXPECT_TRUE(registry.CreateRetailClient());
    ASSERT_TRUE(registry.RetailClient);
    // The retail client is not loaded by row number, so its RowId stays 0.
    EXPECT_EQ(registry.RetailClient->RowId, 0);
    EXPECT_TRUE(registry.FreeRetailClient());
    EXPECT_FALSE(registry.RetailClient);
    // One stop for the reloaded printer and one for the retail client.
    EXPECT_EQ(checker.Stopped, 2);

    EXPECT_TRUE(registry.FreeFiscalPrinter(0));
    // Freeing leaves a null entry, so printer 1 keeps its index.
    EXPECT_FALSE(registry.FiscalPrinters[0]);
    EXPECT_TRUE(registry.FreeFiscalPrinter(0)) << "an empty place frees nothing";
    // No cash register was ever loaded, and a number past the end of the list is accepted as
    // nothing to free.
    EXPECT_TRUE(registry.FreeCashRegister(5));
}

TEST_F(TerminalLoadTest, TheStationServicesLoadAtStartAndAskAtClose)
{
    AddTerminalRow(5, RegistryNetModModel, GetPCName(), true);
    // A row of a second kind, so that the count of 2 below shows the start loading more than one
    // kind.
    AddTerminalRow(7, 1701, OtherComputer(), true);
    {
        // The inner block ends the owner's life, and with it the registry's, before the checks
        // that follow it.
        QObject owner;
        EXPECT_TRUE(StartTerminalDevices(&owner));
        ASSERT_NE(TerminalDevicesDM, nullptr);
        EXPECT_EQ(TerminalDevicesDM->parent(), &owner);
        EXPECT_EQ(TerminalDevicesDM->GetTerminalCount(), 2);
        EXPECT_EQ(TerminalDevicesDM->GetTerminal(0)->GetStatus(), 3);

        Answer = mrNo;
        EXPECT_FALSE(CloseTerminalDevices());
        EXPECT_EQ(Asked.size(), 1u);
        Answer = mrYes;
        EXPECT_TRUE(CloseTerminalDevices());
        // The refused close stopped nothing; the accepted one stopped the only driver.
        EXPECT_EQ(netMod.Stopped, 1);
    }
    // The global pointer is cleared when the registry is destroyed, so code running later can test
    // it for null.
    EXPECT_EQ(TerminalDevicesDM, nullptr) << "the registry goes with its owner";
    EXPECT_TRUE(CloseTerminalDevices()) << "nothing to close";
}

} // namespace

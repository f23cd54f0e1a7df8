/*
 * Checks what the program's registration and composition put into the registries the rest of the
 * program reads. The fixture first has the program register its windows in a scratch registry to
 * learn their class names, takes those names out of the shared registry and builds the menus over
 * what is left. The menu and tool bar tests then register the windows for real and look at the
 * same, already built actions, so they also show that the menus follow the registry without being
 * rebuilt. The last test runs the whole composition and reads back services, drivers, forms and
 * hooks, so its guards must exist before that call.
 */
#include <shell/ProgramComposition.h>
#include <shell/mainwindow/MainMenus.h>
#include <shell/mainwindow/MainWindowHooks.h>
#include <shell/mainwindow/StationServices.h>
#include <shell/mainwindow/TaskTimer.h>

#include <devices/drivers/fiscal/testdevice/TTestPosDM.h>
#include <devices/fiscal/TNonePosDM.h>
#include <devices/holders/DriverFactories.h>
#include <devices/holders/ParamForms.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/station/StationHooks.h>
#include <documents/import/TerminalImport.h>
#include <exchange/branches/AutoSynchro.h>
#include <exchange/storeserver/StoreServer.h>
#include <items/massforms/MassImportSources.h>
#include <items/parties/PartyLookupHooks.h>

#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <core/ModalResult.h>
#include <core/widgets/CalculatorDialog.h>

#include <framework/recordforms/ProjClss.h>

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

// One menu command with the state expected of it after the registration; before the registration
// every case expects it disabled.
struct CommandCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // characters GoogleTest accepts there, such as letters and digits.
    const char *Name;
    // The key by which FindCommand() looks the command up in the built menus.
    int RightId;
    // The command's window is registered by the program's registration.
    bool Live;
};

// Menus built over the program's registry, with the program's windows taken
// out of it first, so that every command starts from its unregistered state.
class ProgramFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A registry of its own, so that collecting the names leaves the shared one untouched. It
        // goes out of scope with SetUp(), and its connection to the lambda goes with it.
        TFormRegistry scratch;
        QObject::connect(&scratch, &TFormRegistry::RegistrationChanged, &scratch,
                         [this](const QString &className) { programForms.append(className); });
        // The connection must already stand here, because the names are collected only from the
        // signals sent during this call.
        RegisterProgramForms(scratch);
        // The shared registry outlives a single test, so windows registered earlier in the same
        // process would otherwise make the commands start enabled.
        for (const QString &className : std::as_const(programForms))
            FormRegistry().Unregister(className);

        TMenuEnvironment environment;
        // The menus get the address of the fixture's member, not a value, so the member has to
        // live as long as they do.
        environment.CurrentModule = &currentModule;
        menus = std::make_unique<TMainMenus>(std::move(environment));
        // Each layout is given its host widget as parent and is deleted with it, so nothing here
        // has to free it.
        menus->Build(&menuBar, nullptr, new QHBoxLayout(&toolHost), new QVBoxLayout(&unitHost));
    }

    void TearDown() override
    {
        // The menus go first, so that they are no longer there to react while the windows are
        // taken out of the registry below.
        menus.reset();
        for (const QString &className : std::as_const(programForms))
            FormRegistry().Unregister(className);
    }

    // Filled once by SetUp() from the scratch registry; TearDown() uses the same list to leave the
    // shared registry without the program's windows for the next test.
    QStringList programForms;
    int currentModule = 0;
    QMenuBar menuBar;
    QWidget toolHost;
    QWidget unitHost;
    // Declared last, so that even without the reset in TearDown() it would be destroyed before the
    // widgets and the module number it was built over.
    std::unique_ptr<TMainMenus> menus;
};

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class ProgramFormCommands : public ProgramFormsTest, public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(ProgramFormCommands, CommandIsLiveExactlyWhenItsWindowIsRegistered)
{
    const CommandCase &c = GetParam();
    QAction *command = menus->FindCommand(c.RightId);
    // Stops the test on an unknown right id, since the next lines dereference the command.
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->isEnabled()) << "before the registration";
    RegisterProgramForms(FormRegistry());
    // Compares with the expected value in both directions, so a case with Live false would require
    // the command to stay disabled after the registration.
    EXPECT_EQ(command->isEnabled(), c.Live);
}

// A failing case can be run alone by its name, for example
// Commands/ProgramFormCommands.CommandIsLiveExactlyWhenItsWindowIsRegistered/Users for right id
// 994001.
INSTANTIATE_TEST_SUITE_P(
    Commands, ProgramFormCommands,
    ::testing::Values(CommandCase{"Users", 994001, true}, CommandCase{"GroupRights", 999999, true},
                      CommandCase{"PartyFieldMasks", 994003, true}, CommandCase{"GeneralParams", 991101, true},
                      CommandCase{"SalesParams", 49901, true}, CommandCase{"PurchaseParams", 59901, true},
                      CommandCase{"FiscalYears", 997001, true}, CommandCase{"FiscalYearDelete", 997002, true},
                      CommandCase{"MoveStockCost", 19911, true}, CommandCase{"VatCategories", 991102, true},
                      CommandCase{"MailAccount", 991106, true}, CommandCase{"DisplayOptions", 995001, true},
                      CommandCase{"Backup", 998005, true}, CommandCase{"CheckAndRepair", 998004, true},
                      CommandCase{"Items", 10001, true}, CommandCase{"Customers", 20001, true},
                      CommandCase{"Suppliers", 30001, true}, CommandCase{"AutomaticBarcodes", 11005, true},
                      CommandCase{"SalesDocuments", 40001, true}, CommandCase{"PhysicalInventory", 10004, true},
                      CommandCase{"LatestPriceChanges", 12001, true}, CommandCase{"GiftVouchers", 40005, true},
                      CommandCase{"Branches", 70001, true}, CommandCase{"ItemFieldScenarios", 999003, true},
                      CommandCase{"SynchroSchedule", 71002, true}, CommandCase{"HeadOfficeParams", 999001, true},
                      CommandCase{"SendDocuments", 210001, true}, CommandCase{"BooksSearch", 210004, true},
                      CommandCase{"SalePriceChange", 10006, true}),
    [](const ::testing::TestParamInfo<CommandCase> &info) { return std::string(info.param.Name); });

TEST_F(ProgramFormsTest, ReportButtonOpensTheRegisteredReportList)
{
    ASSERT_NE(menus->ReportButton(), nullptr);
    EXPECT_FALSE(menus->ReportButton()->isEnabled());
    RegisterProgramForms(FormRegistry());
    EXPECT_TRUE(menus->ReportButton()->isEnabled());
    // Looks in the names collected by SetUp(), so no window is created for this check.
    EXPECT_TRUE(programForms.contains(QStringLiteral("TReportListForm")));
}

// The tool bar's calculator: live once registered, and it opens the calculator
// as a modal dialog that works out a sum.
TEST_F(ProgramFormsTest, CalculatorButtonOpensTheCalculator)
{
    // The action is found by its object name among the descendants of the tool host, so renaming
    // it in the menus breaks this test.
    auto *button = toolHost.findChild<QAction *>(QStringLiteral("ToolButton13"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    RegisterProgramForms(FormRegistry());
    ASSERT_TRUE(button->isEnabled());

    QString caption;
    QString display;
    // Has to be in place before the button is triggered, because the modal dialog holds that call
    // until something closes it. The results go into the locals above, as the dialog may be gone
    // afterwards.
    ModalDialogAnswerer answerer([&](QWidget *dialog) {
        auto *calculator = qobject_cast<TCalculatorDialog *>(dialog);
        if (!calculator) {
            // Any other dialog is closed as well, so that the test does not hang; caption and
            // display then stay empty and the checks below fail.
            dialog->close();
            return;
        }
        caption = calculator->windowTitle();
        for (const TCalcKey key : {TCalcKey::Digit4, TCalcKey::Multiply, TCalcKey::Digit2, TCalcKey::Digit5,
                                   TCalcKey::Equals})
            calculator->KeyButton(key)->click();
        // Read before reject(), while the dialog is still open.
        display = calculator->Display->text();
        calculator->reject();
    });
    button->trigger();

    EXPECT_EQ(caption, QStringLiteral("Υπολογιστής"));
    // The keys give 4 × 25 = 100. Had the second digit replaced the first instead of joining it,
    // the result would be 4 × 5 = 20.
    EXPECT_EQ(display, QStringLiteral("100"));
}

// The program comes up with the device registry's start and close services and
// the drivers it always has: the no-device driver, the test device and the
// Micrelec family.
TEST_F(ProgramFormsTest, CompositionWiresTheDeviceRegistryAndTheBuiltInDrivers)
{
    // The guards are named objects, because an unnamed temporary would be destroyed at the end of
    // its own line. They are taken before ComposeProgram() writes to the hooks and last to the end
    // of the test, which also covers the hook replaced further down.
    const TScopedHook services{StationServices()};
    const TScopedHook fiscalDrivers{FiscalDriverFactory()};
    const TScopedHook holderKinds{DeviceHolderFactory()};
    const TScopedHook terminalDialogs{TerminalParamForms()};
    const TScopedHook erpKind{SiteErpLinkKind()};
    const TScopedHook erpRefresh{ScheduledErpRefresh()};
    const TScopedHook mapSearch{PartyLookupHooks().PickMapLocation};
    const TScopedHook peripherals{PeripheralRegistry()};
    const TScopedHook terminalDrivers{TerminalDriverFactory()};
    const TScopedHook stationHooks{StationHooks()};
    const TScopedHook massTerminals { MassTerminalSources() };
    const TScopedHook storeDocuments { SelectStoreDocumentLines() };
    const TScopedHook erpLink { MainWindowErpLink() };
    const TScopedHook<TTaskJobs> taskJobs { TaskJobs() };
    const TScopedHook storeOkMarkets { StoreServerOkMarketsSite() };
    ComposeProgram();
    // The main window reaches the ERP connectors, the scheduled update, the waiter server and the OK Markets
    // mode only through what the composition fills.
    EXPECT_TRUE(MainWindowErpLink().Attach && MainWindowErpLink().CreateConnector
        && MainWindowErpLink().ReadSchedule);
    // Only asks whether the hook is filled; it is not called.
    EXPECT_TRUE(bool(TaskJobs().OkMarketsMode));
    EXPECT_TRUE(bool(StoreServerOkMarketsSite()));
    EXPECT_TRUE(bool(TStoreServer::ProgramSettings().Database.OkMarketsSite));
    EXPECT_TRUE(StationServices().IsRegistered(StationService::WaiterServer));
    EXPECT_TRUE(StationServices().IsRegistered(StationService::RemoteUpdate));
    // The party cards reach the address search of the map layer.
    EXPECT_TRUE(bool(PartyLookupHooks().PickMapLocation));
    // The scheduled scenarios reach the staging exchange; with no main window there is no ERP link.
    ASSERT_TRUE(SiteErpLinkKind());
    // The first pair of parentheses fetches the hook and the second calls it, which is why the
    // check above must end the test if the hook is empty.
    EXPECT_EQ(SiteErpLinkKind()(), 0);
    EXPECT_TRUE(ScheduledErpRefresh());
    EXPECT_TRUE(StationServices().IsRegistered(StationService::TerminalDevices));
    EXPECT_TRUE(StationServices().IsRegistered(StationService::CloseTerminalDevices));
    EXPECT_TRUE(StationServices().IsRegistered(StationService::HeadOfficeConnection));
    EXPECT_TRUE(StationServices().IsRegistered(StationService::HeadOfficeItems));
    for (const QString &service : {StationService::HeadOfficePoints, StationService::HeadOfficeAutoUpdate,
                                   StationService::LiveDebug})
        EXPECT_TRUE(StationServices().IsRegistered(service)) << service.toStdString();
    // The created driver lives to the end of this statement, long enough for the cast. A null
    // result or a driver of another class both give a null pointer and fail the check.
    EXPECT_NE(dynamic_cast<TNonePosDM *>(FiscalDriverFactory().Create(100).get()), nullptr);
    EXPECT_NE(dynamic_cast<TTestPosDM *>(FiscalDriverFactory().Create(254).get()), nullptr);
    // The PlatoPos, Micro POS, SureOne, IBM POS, draft-printer, Posiflex, CTR400 and Sharp ER-455 drivers.
    for (const qint32 code : {101, 109, 115, 102, 108, 116, 104, 112, 37, 148, 13})
        EXPECT_EQ(FiscalDriverFactory().Availability(code), TDriverAvailability::Available) << code;
    // The Casio batch registers: FE3000, FE4000, FE5000 and FE300T.
    for (const qint32 code : {4, 15, 16, 2})
        EXPECT_STREQ(FiscalDriverFactory().Create(code)->metaObject()->className(),
                     FiscalDriverFactory().ClassName(code).toLatin1().constData());
    // The Micrelec family by its codes.
    for (const qint32 code : {7, 44, 103, 151, 165})
        EXPECT_STREQ(FiscalDriverFactory().Create(code)->metaObject()->className(),
                     FiscalDriverFactory().ClassName(code).toLatin1().constData());
    // The Eutron base drivers and their models, the Star SP300 and the Camel printers.
    for (const qint32 code : {1, 5, 23, 30, 106, 107, 110, 111, 124})
        EXPECT_EQ(FiscalDriverFactory().Availability(code), TDriverAvailability::Available) << code;
    // The letter-protocol drivers by their codes.
    for (const qint32 code : {35, 36, 138, 147})
        EXPECT_STREQ(FiscalDriverFactory().Create(code)->metaObject()->className(),
                     FiscalDriverFactory().ClassName(code).toLatin1().constData());
    EXPECT_TRUE(TerminalParamForms().IsRegistered(0));
    EXPECT_TRUE(FormRegistry().IsRegistered(QStringLiteral("T_TerminalDeviceListForm")));
    // The caller-id modems, the advertiser screen and their terminals.
    for (const int model : {1, 2})
        EXPECT_EQ(PeripheralRegistry().Modems.count(model), 1u) << model;
    // Counts the entries under the key, so a missing model gives 0 without adding an entry to the
    // map.
    EXPECT_EQ(PeripheralRegistry().Advertisers.count(1), 1u);
    for (const qint32 code : {1011, 1701})
        EXPECT_STREQ(TerminalDriverFactory().Create(code)->metaObject()->className(),
                     TerminalDriverFactory().ClassName(code).toLatin1().constData());
    EXPECT_TRUE(TerminalParamForms().IsRegistered(4));
    EXPECT_TRUE(bool(StationHooks().CurrentTemperature));
    // The mass item windows pick a store document of type 6 through the document imports' hook.
    QList<int> askedTypes;
    // Replaces the hook the composition works with, so the lines come from here. The lambda refers
    // to the local askedTypes and so must not be called after this test.
    SelectStoreDocumentLines() = [&askedTypes](const QList<int> &types, QChar, QString &text, QString &) {
        askedTypes = types;
        // The text ends with a line break on purpose: the result expected below has two entries,
        // with no empty third one and no carriage returns left in them.
        text = QStringLiteral("1001 2.50\r\n1002 3.00\r\n");
        return true;
    };
    // In scope before the pick starts, so that a question asked on the way would be recorded in
    // Asked.
    const TScriptedAnswers answers(mrOk);
    EXPECT_EQ(PickPriceListStoreLines(),
        std::optional<QStringList>({ QStringLiteral("1001 2.50"), QStringLiteral("1002 3.00") }));
    // The whole list is compared, so offering a further document type besides 6 would fail as
    // well.
    EXPECT_EQ(askedTypes, QList<int> { 6 });
    // With lines delivered, the pick has to finish without putting a question to the user.
    EXPECT_TRUE(answers.Asked.isEmpty());
}

} // namespace

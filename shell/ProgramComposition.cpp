/*
 * Wires the program's modules together: windows go into the form registry, and functions go into
 * the hooks, job slots, driver factories and station services through which one module reaches
 * another without including it. ComposeProgram does this in one pass and starts with
 * RegisterProgramForms. Many entries are lambdas that run long after it has returned, so they look
 * up the main window through the global ParentForm, or receive it as an argument, at the time of
 * the call. Busy and progress flags on that window are the state that several of them share.
 */
#include "ProgramComposition.h"

#include "RemoteUpdateService.h"
#include "WaiterServerStart.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RemoteRow.h>
#include <connectors/erp/RemoteScheduleRecord.h>
#include <connectors/files/FileConnectors.h>
#include <connectors/forms/ConnectorForms.h>
#include <connectors/forms/RefItZFrm.h>
#include <connectors/gl/GlSettingsForms.h>
#include <connectors/importforms/HeadOfficeForms.h>
#include <connectors/importforms/ImportForms.h>
#include <connectors/smile/SmileForms.h>
#include <devices/cashregisters/CashRegistersRegistration.h>
#include <devices/drivers/fiscal/batch/CasioRegistration.h>
#include <devices/drivers/fiscal/camel/CamelRegistration.h>
#include <devices/drivers/fiscal/ibm/IbmPosRegistration.h>
#include <devices/drivers/fiscal/ibm/SureOneRegistration.h>
#include <devices/drivers/fiscal/letter/EutronRegistration.h>
#include <devices/drivers/fiscal/letter/LetterRegistration.h>
#include <devices/drivers/fiscal/micrelec/MicrelecRegistration.h>
#include <devices/drivers/fiscal/other/OtherFiscalRegistration.h>
#include <devices/drivers/fiscal/platopos/PlatoPosRegistration.h>
#include <devices/drivers/fiscal/sarema/SaremaRegistration.h>
#include <devices/drivers/fiscal/serial/SerialRegistration.h>
#include <devices/drivers/fiscal/star/StarRegistration.h>
#include <devices/drivers/fiscal/testdevice/TTestPosDM.h>
#include <devices/drivers/peripherals/PeripheralDrivers.h>
#include <devices/drivers/peripherals/advertiser/AdvertiserRegistration.h>
#include <devices/drivers/peripherals/forms/ModemForms.h>
#include <devices/drivers/peripherals/forms/PeripheralForms.h>
#include <devices/drivers/peripherals/forms/PosKeyboards.h>
#include <devices/drivers/peripherals/modems/ModemDrivers.h>
#include <devices/drivers/peripherals/terminals/TerminalDrivers.h>
#include <devices/drivers/peripherals/terminals/forms/TerminalFormsRegistration.h>
#include <devices/fiscal/TNonePosDM.h>
#include <devices/holders/DevicesRegistration.h>
#include <devices/holders/DriverFactories.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/jobs/FiscalJobsRegistration.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/scales/ScaleLoader.h>
#include <devices/scales/ScalesRegistration.h>
#include <devices/station/MacroHelp.h>
#include <devices/station/StationRegistration.h>
#include <devices/terminals/StoreItemImport.h>
#include <devices/terminals/StoreTerminalDM.h>
#include <devices/terminals/TerminalsRegistration.h>
#include <documents/forms/Doc2PendTrasform.h>
#include <documents/forms/DocumentsRegistration.h>
#include <documents/forms/TerminalLinePicks.h>
#include <exchange/branches/AutoSynchro.h>
#include <exchange/branches/BrUpdateForm.h>
#include <exchange/branches/BranchesRegistration.h>
#include <exchange/branches/HestovaConnection.h>
#include <exchange/branches/LiveDebugForm.h>
#include <exchange/storedesk/StoreDeskRegistration.h>
#include <exchange/storeforms/StoreFormsRegistration.h>
#include <exchange/storeserver/StoreServer.h>
#include <framework/output/OutputForms.h>
#include <framework/params/ParamWindows.h>
#include <framework/printing/printers/PrinterForms.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/VatForm.h>
#include <framework/users/UserForms.h>
#include <items/forms/ItemsRegistration.h>
#include <items/labels/PrintVForm.h>
#include <items/maps/MapForms.h>
#include <items/massforms/MassFormsRegistration.h>
#include <items/massforms/MassImportSources.h>
#include <items/parties/PartyLookupHooks.h>
#include <partners/cloud/KCloudDBDM.h>
#include <partners/forms/AristaForms.h>
#include <partners/forms/CloudForms.h>
#include <partners/forms/EShopForms.h>
#include <partners/forms/OKForms.h>
#include <partners/forms/OrderingForms.h>
#include <partners/forms/PriceListForms.h>
#include <partners/ordering/OkMarketsMode.h>
#include <pos/engine/RetailHelpTables.h>
#include <pos/setup/PosSetupRegistration.h>
#include <pos/window/PosWindowRegistration.h>
#include <pos/window/TRetailDBForm.h>
#include <printforms/engine/PrintFormsRegistration.h>
#include <printforms/labels/LabelsRegistration.h>
#include <reports/engine/ReportsRegistration.h>
#include <reports/forms/ReportFormsRegistration.h>
#include <reports/windows/ReportWindowsRegistration.h>
#include <shell/mainwindow/CommandLine.h>
#include <shell/mainwindow/MainMenus.h>
#include <shell/mainwindow/MainWindowHooks.h>
#include <shell/mainwindow/ParentForm.h>
#include <shell/mainwindow/StartupChecks.h>
#include <shell/mainwindow/StationServices.h>
#include <shell/mainwindow/TaskTimer.h>
#include <shell/mainwindow/UtilityCommands.h>
#include <tax/forms/AfmInfoForms.h>
#include <tax/forms/MyDataSendFrm.h>
#include <tax/forms/ProviderEntryPoints.h>
#include <tax/forms/TaxForms.h>
#include <tax/providers/InvProvider.h>

#include <core/data/DataMod.h>
#include <core/forms/WaitForm.h>
#include <core/ui/Dlgs.h>

namespace {

// The site's ERP schedule as the main window reads it at start-up.
std::optional<TErpSchedule> ReadErpSchedule()
{
    // The table is looked for first, because reading from one that does not exist would raise a
    // database error. A database without it simply has no schedule.
    if (!DatabaseTableExists(QStringLiteral("REMOTE")))
        return std::nullopt;
    const std::optional<QByteArray> stored = ReadRemoteData(DataMod->IBTransaction, -1);
    // No stored record is treated like a missing table: the caller gets nullopt, not a schedule
    // with default values.
    if (!stored)
        return std::nullopt;
    // The schedule is stored as one block of bytes. Only the three values that the main window's
    // link asks for are passed on.
    const TRemoteScheduleRecord schedule = TRemoteScheduleRecord::FromBytes(*stored);
    return TErpSchedule { schedule.BackOfficeKind, schedule.UpdateMode, schedule.PcName };
}

} // namespace

// Takes the registry as an argument instead of fetching the global one, so the full set of windows
// can be entered into any registry without running the rest of the composition. A new module's
// windows need their call added here.
void RegisterProgramForms(TFormRegistry &registry)
{
    RegisterShellForms(registry);
    RegisterUserForms(registry);
    RegisterParamForms(registry);
    RegisterOutputForms(registry);
    RegisterVatForm(registry);
    RegisterItemsForms(registry);
    RegisterMapForms(registry);
    RegisterDevicesForms(registry);
    RegisterDocumentsForms(registry);
    RegisterReportsForms(registry);
    RegisterFiscalJobsForms(registry);
    RegisterTerminalsForms(registry);
    RegisterStationForms(registry);
    RegisterScalesForms(registry);
    RegisterLabelForms(registry);
    RegisterPosSetupForms(registry);
    RegisterCashRegistersForms(registry);
    RegisterStoreForms(registry);
    RegisterStoreDeskForms(registry);
    RegisterReportWindows(registry);
    RegisterPosWindowForms(registry);
    RegisterBranchesForms(registry);
    RegisterConnectorForms(registry);
    RegisterGlForms(registry);
    RegisterSmileForms(registry);
    RegisterImportForms(registry);
    RegisterHeadOfficeForms(registry);
    RegisterOkMarketsForms(registry);
    RegisterTaxForms(registry);
    RegisterOrderingForms(registry);
    RegisterEShopForms(registry);
    RegisterSupplierDataForms(registry);
    RegisterCloudForms(registry);
    RegisterZuvForms(registry);
    RegisterMassItemForms(registry);
    RegisterTerminalForms(registry);
}

// Direct assignments replace whatever a slot held before. If an Install call and a line here set
// the same slot, the later one wins, so check for that before moving a step.
void ComposeProgram()
{
    RegisterProgramForms(FormRegistry());
    RegisterFileConnectors();
    RegisterWaiterServer();
    // The job slots hold plain function pointers, so the task timer can start these jobs without
    // depending on the modules that implement them. The two Zuv slots are filled further down.
    TaskJobs().OkMarketsMode = &OkMarketsMode;
    TaskJobs().OkMarketsSales = &OkMarketsSalesJob;
    TaskJobs().OkMarketsAccounting = &OkMarketsAccountingJob;
    CreateWaitForm1();
    InstallOutputHooks();
    InstallItemsHooks();
    // Lets the party lookup open the map dialog of another module through a slot.
    PartyLookupHooks().PickMapLocation = &PickMapLocationDialog;
    InstallPrintFormsHooks();
    InstallDevicesHooks();
    InstallFiscalJobsHooks();
    InstallStationHooks();
    // Converts the till's help rows into the row type of the macro help, copying syntax and
    // description, so neither module has to know the other's type.
    const auto helpRows = [](std::span<const TRetailHelpRow> table) {
        QList<TMacroHelpRow> rows;
        for (const TRetailHelpRow &row : table)
            rows.append({row.Syntax(), row.Description()});
        return rows;
    };
    // Each entry captures helpRows by value because it outlives this function; a reference to the
    // local lambda would dangle. The rows are built anew whenever the help asks for them.
    MacroHelpTables() = {[helpRows] { return helpRows(GetMacroFunctionTable()); },
                         [helpRows] { return helpRows(GetPosKeyTable()); }};
    InstallDocumentsHooks();
    InstallTerminalsHooks();
    InstallStoreFormsHooks();
    // The mass item windows reach the terminals through the terminal hooks of the document imports.
    static_assert(TerminalPriceListKind == TerminalRecordKind::PriceLists);
    // The kind passes through as a plain int, which is why the build stops above if the two price
    // list constants ever differ. The format is translated: PriceRecord stays PriceRecord, and any
    // other value becomes Price.
    MassTerminalSources()
        = { [](QWidget *parent, int kind, TMassTerminalFormat format) {
               return PickTerminalLines(parent, kind,
                   format == TMassTerminalFormat::PriceRecord ? TTerminalLineFormat::PriceRecord
                                                              : TTerminalLineFormat::Price);
           },
              &PickStoreDocumentLines,
              [](const QStringList &barcodes) {
                  // Without a store terminal at this station the answer is an empty list, so the
                  // caller sees no barcode as priced today.
                  TStoreTerminalDM *terminal = StationStoreTerminal();
                  return terminal ? BarcodesPricedToday(*terminal, barcodes) : QStringList();
              } };
    InstallCashRegistersHooks();
    RegisterInvProviders();
    ProviderDebugLogSwitch() = [] { return ProviderLogSwitch(); };
    // The main window may not exist when this is asked, and then 4 is the answer. Capturing the
    // kind here instead would freeze the value it has during composition.
    TerminalConnectorKind() = [] { return ParentForm ? ParentForm->ConnectorKind : 4; };
    // The font size is kept as text. toInt gives 0 for an empty or non-numeric text, the same
    // value as without a main window, so the receiver has one case to handle for "not set".
    RetailServiceHooks().UserFontSetting = [] { return ParentForm ? ParentForm->RetailFontSize.toInt() : 0; };
    RetailServiceHooks().ProviderRequestPayment = &ProviderRequestTillPayment;
    RetailServiceHooks().UploadReceiptToCloud = [](qint32 rcId, qint32 site) { UploadReceiptToCloud(rcId, site); };
    TaskJobs().ZuvItems = &RunZuvItemsJob;
    TaskJobs().ZuvSales = &RunZuvSalesJob;
    // Sets the flag on the main window that the head office auto update, registered below, reads
    // through its own callback. Without a main window the call does nothing.
    BranchUpdateBusyHook() = [](bool busy) { if (ParentForm) ParentForm->BranchUpdateRunning = busy; };
    // A scheduled scenario of a site linked to the ERP staging tables is framed by the
    // staging exchange, run unattended with the main window marked busy.
    SiteErpLinkKind() = [] { return ParentForm ? ParentForm->BackOfficeKind : 0; };
    // Takes the task list, marks the window busy, runs the exchange and clears the mark on both
    // ways out. RunStagingExchange reports failure with true while this hook reports success with
    // true, hence the negation at the end: a result of false from the exchange is returned as
    // true.
    ScheduledErpRefresh() = [](const QString &tasks) {
        BranchUpdateBusyHook()(true);
        bool failed = true;
        try {
            failed = RunStagingExchange(tasks);
        } catch (...) {
            // Without this an exception would leave the main window marked busy. The same
            // exception then goes on to the caller, so an error is not turned into an ordinary
            // false.
            BranchUpdateBusyHook()(false);
            throw;
        }
        BranchUpdateBusyHook()(false);
        return !failed;
    };
    BranchUpdatePendingPreparation() = [](QWidget *parent) { RunTransferCopy(parent); };
    InstallReportFormsHooks();
    InstallTaxRegistryHooks();
    // Two drivers are registered directly under their numbers, and the families below add theirs
    // to the same factory. Each entry is a function that creates the driver, so no driver object
    // exists until one is asked for, and the unique_ptr makes the caller its owner.
    registerFiscalDrivers({{100, [] { return std::make_unique<TNonePosDM>(); }},
                           {254, [] { return std::make_unique<TTestPosDM>(); }}});
    RegisterMicrelecDrivers(FiscalDriverFactory());
    RegisterEutronDrivers(FiscalDriverFactory());
    RegisterCamelDrivers(FiscalDriverFactory());
    RegisterStarDrivers(FiscalDriverFactory());
    RegisterSaremaDrivers(FiscalDriverFactory());
    RegisterLetterDrivers(FiscalDriverFactory());
    RegisterSerialFiscalDrivers(FiscalDriverFactory());
    RegisterCasioDrivers(FiscalDriverFactory());
    RegisterOtherFiscalDrivers(FiscalDriverFactory());
    RegisterPlatoPosDrivers(FiscalDriverFactory());
    RegisterSureOneDriver(FiscalDriverFactory());
    RegisterIbmPosDrivers(FiscalDriverFactory());
    // The drivers are given a way to report an error and need no dialog code of their own; here
    // the text is shown in an error box.
    RegisterPeripheralDrivers(
        [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Error); });
    RegisterStoreTerminalDrivers();
    // Passes a function, not the current value, so the forms see the switch as it stands when they
    // ask.
    RegisterPeripheralForms([] { return ProviderLogSwitch(); });
    RegisterKeyboardDrivers(PeripheralRegistry());
    RegisterModemDrivers();
    RegisterModemForms();
    RegisterAdvertiser();
    // Each service is stored under its StationService key with a callback that takes the main
    // window. The lambdas that leave the parameter unnamed only adapt functions that have no use
    // for it.
    StationServices().Register(StationService::TerminalDevices,
                               [](TParentForm &form) { return StartTerminalDevices(&form); });
    StationServices().Register(StationService::CloseTerminalDevices, [](TParentForm &) { return CloseTerminalDevices(); });
    StationServices().Register(StationService::HeadOfficeConnection,
                               [](TParentForm &) { return StartHestovaConnection(FormRegistry()); });
    StationServices().Register(StationService::HeadOfficeItems, [](TParentForm &) { return RunHeadOfficeItems(); });
    StationServices().Register(StationService::HeadOfficePoints, [](TParentForm &) { return RunHeadOfficePoints(); });
    // The inner callback holds the form by reference and reads BranchUpdateRunning afresh at each
    // call, so it sees what BranchUpdateBusyHook has set in the meantime. The form must therefore
    // outlive the auto update.
    StationServices().Register(StationService::HeadOfficeAutoUpdate, [](TParentForm &form) {
        return StartHestovaAutoUpdate([&form] { return form.BranchUpdateRunning; });
    });
    StationServices().Register(StationService::LiveDebug, [](TParentForm &) { return StartLiveDebug(); });
    StationServices().Register(StationService::TraceLogPurge, [](TParentForm &) { return RunTraceLogPurge(); });
    // The store server answers the handhelds whether the site works with the OK Markets bridge.
    StoreServerOkMarketsSite() = &OkMarketsMode;
    // The store server gets its label printing as a callback. The order of the values changes on
    // the way: the callback receives the title last, while PrintVForm takes it before the form and
    // printer numbers. Both of those are plain ints, so a swap would still compile.
    StationServices().Register(StationService::StoreServer, [](TParentForm &form) {
        return StartStoreServer(&form, [](fb::Transaction *tr, int priceId, int formId, int printerId, const QString &title) {
            return PrintVForm({tr, 2, priceId, false, title, formId, printerId});
        });
    });
    StationServices().Register(StationService::RemoteUpdate, StartRemoteUpdate);
    // The main window's ERP connectors and the schedule of the scheduled update.
    MainWindowErpLink()
        = { [](TParentForm &form) -> std::shared_ptr<void> {
               return AttachErpConnectors(
                   [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Warning); },
                   [&form] { return form.CreateErpConnector(form.ConnectorKind); });
           },
              &CreateRegisteredErpConnector, &ReadErpSchedule };
    StationServices().Register(StationService::SupplierPriceList, [](TParentForm &) { return RunSupplierPriceListDownload(); });
    StationServices().Register(StationService::SupplierOffers, [](TParentForm &) { return RunSupplierOffersDownload(); });
    registerReportServices();
    InstallPrinterChoiceDialogs();
    // After the log-in: the menus, then the tax platform's answers kept from the last run are stored.
    MainMenuInstaller() = [](TParentForm &form) { InstallMainMenus(form); SettleMyDataJournal(false); };
    // The three functions work on the main window: the first clears ScaleLoaderDone before a load,
    // the second lets the window handle a loader message, and the third tells whether the flag has
    // been set. Without a main window the first two do nothing and the third answers false.
    ScaleLoaderLink() = { [] {
                             if (ParentForm)
                                 ParentForm->ScaleLoaderDone = false;
                         },
                          [] {
                              if (ParentForm)
                                  ParentForm->ScaleLoaderMessage();
                          },
                          [] { return ParentForm && ParentForm->ScaleLoaderDone; } };
}

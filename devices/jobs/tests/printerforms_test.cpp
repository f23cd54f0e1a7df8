/*
 * Drives the fiscal printer list, its job window and the control panel as real widgets over a test
 * database. A test typically commits rows, has the registry load holders from them, opens a window
 * on that registry and then edits, saves or clicks as an operator would. Results are checked in up
 * to three places: the stored rows, the holder objects in the registry and the texts of the
 * message boxes. The driver, timer, holder and dialog factories are global, so the fixture puts
 * its own entries there before any holder is created. Rows must be committed and holders loaded
 * before a window is expected to find a working printer.
 */
#include "jobtestsupport.h"
#include "printertestsupport.h"

#include <devices/jobs/FiscalJobsRegistration.h>
#include <devices/jobs/FiscalPrintQueue.h>
#include <devices/jobs/FiscalPrinterDM.h>
#include <devices/jobs/FiscalPrinterForms.h>

#include <devices/holders/ParamForms.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/environment.h>
#include <core/ModalResult.h>

#include <testsupport/devices/possettings.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Shared ground for the window tests: one registry, one script that answers message boxes, and a
// list of opened windows that TearDown deletes.
class PrinterFormsTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // Type 254 is the model AddPrinter stores, so holders of those rows get a recording
        // driver. The counter grows with each driver made, which is how a test can tell a restart
        // from a printer left running.
        FiscalDriverFactory().Register(254, [this] {
            ++driversMade;
            return std::make_unique<JobPosDM>();
        });
        FiscalJobTimerFactory() = [] { return std::make_unique<ManualTimer>(); };
        InstallFiscalJobsHooks();
        // Printer rows point to group 1 through PS_ID, and a new printer is expected to default to
        // it. MATCHING turns the statement into an update when the row is already there, so it
        // cannot fail on a duplicate key.
        Execute(u"UPDATE OR INSERT INTO POSSETUP (PS_ID, PS_DESC, PS_DISPLAYTIMER) VALUES (1, 'Ομάδα', 5) "
                u"MATCHING (PS_ID)"_s);
        DataMod->IBTransaction.commitRetaining();
        // Runs when a question is asked and reads printerAnswer at that moment, so a test can
        // change the answer halfway. Returning nullopt leaves the question to the scripted
        // answers.
        answers.Rule = [this](const MessageRequest &request) -> std::optional<int> {
            if (request.text.contains(u"ταμειακό σύστημα"_s))
                return printerAnswer;
            return std::nullopt;
        };
    }
    // Windows go first, while the registry they point to and the database still exist. The answers
    // are stopped only after that, so a question raised by a closing window would still get its
    // reply.
    void TearDown() override
    {
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        // Carries out pending deleteLater requests here, since no event loop runs after the test
        // to do it and they would otherwise outlive the database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answers.Stop();
        DataModTest::TearDown();
    }

    // Stores an enabled printer of model 254 with a 1000 timer and returns its key. FPR_DATA is
    // left null, so a later write of bytes to it counts as a change. The commit makes the row
    // visible to whoever loads it, but no holder is created here.
    qint32 AddPrinter(const QString &description, const QString &pcName = GetPCName())
    {
        const auto id
            = static_cast<qint32>(fb::GeneratorValue(DataMod->IBTransaction, u"FISCALPRINTER_SEQ"_s));
        Execute(u"INSERT INTO FISCALPRINTER (FPR_ID, FPR_DESC, FPR_TYPE, FPR_PCNAME, FPR_TIMER, FPR_ENABLE, "
                u"PS_ID) "
                "VALUES (:ID, :DESC, 254, :PC, 1000, 'T', 1)"_s,
            { { u"ID"_s, id }, { u"DESC"_s, description }, { u"PC"_s, pcName } });
        DataMod->IBTransaction.commitRetaining();
        return id;
    }

    // Registry is set before show, so the form already has it when it first appears. The form has
    // no parent; the windows list is what gets it deleted, and the returned reference holds until
    // then.
    TFiscalPrintersForm &OpenList()
    {
        auto *form = new TFiscalPrintersForm;
        form->Registry = &registry;
        windows << form;
        form->show();
        QApplication::processEvents();
        return *form;
    }

    // Finds the holder by row key, since its position in the registry need not follow the table.
    // Returns null when no holder is loaded for the row or when it is of another class.
    T_FiscalDeviceDM *HolderOf(qint32 id)
    {
        for (const auto &holder : registry.FiscalPrinters) {
            if (holder && holder->RowId == id)
                return qobject_cast<T_FiscalDeviceDM *>(holder.get());
        }
        return nullptr;
    }

    // Commits before reading, so the call is not neutral: whatever was pending in DataMod's
    // transaction is stored by the time the count comes back.
    qint64 Count(const QString &sql)
    {
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction, sql).toLongLong();
    }

    // These four hooks are constructed before SetUp runs, so they take hold of the factories
    // before the fixture or a test registers anything in them. They are declared above the
    // registry and are therefore destroyed after it.
    const TScopedHook<TFiscalDriverFactory> m_factory { FiscalDriverFactory() };
    const TScopedHook<TFiscalJobTimerFactory> m_timers { FiscalJobTimerFactory() };
    const TScopedHook<THolderFactory> m_holders { DeviceHolderFactory() };
    const TScopedHook<TParamFormRegistry> m_dialogs { FiscalParamForms() };
    TTerminalDevicesDM registry;
    // QPointer turns null when a window deletes itself, for example after being closed, so
    // TearDown does not delete it a second time.
    QList<QPointer<QWidget>> windows;
    // The questions about a working printer, leaving out the record cycle's own.
    QStringList PrinterQuestions() const { return shown().filter(u"ταμειακό σύστημα"_s); }

    // The texts of the message boxes shown so far.
    QStringList shown() const { return answers.Texts(); }

    // Compared before and after an action; the absolute value depends on how many holders were
    // loaded.
    int driversMade = 0;
    int printerAnswer = mrYes; // the answer to the questions about a working printer
    // Every message box answered from a script (Yes when it has run out).
    TScriptedAnswers answers{mrYes};
};

// Follows one new record from its defaults to a running holder. The form must fill in enabled,
// this computer's name, timer 1000 and group 1, and the save alone must bring a holder to life, as
// the test never calls LoadFiscalPrinters.
TEST_F(PrinterFormsTest, ANewPrinterGetsItsDefaultsAndAnActiveHolder)
{
    TFiscalPrintersForm &form = OpenList();
    ASSERT_NE(form.Controller(), nullptr);
    EXPECT_EQ(form.windowTitle(), u"Φορολογικοί Εκτυπωτές"_s);
    form.GoInsert();
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert);
    TDataSet &table = *form.DataTable;
    EXPECT_EQ(table.FieldByName(u"FPR_ENABLE"_s).AsString(), u"T"_s);
    EXPECT_EQ(table.FieldByName(u"FPR_PCNAME"_s).AsString(), GetPCName());
    EXPECT_EQ(table.FieldByName(u"FPR_TIMER"_s).AsInteger(), 1000);
    EXPECT_EQ(table.FieldByName(u"PS_ID"_s).AsInteger(), 1);
    table.FieldByName(u"FPR_DESC"_s).SetAsString(u"Νέος εκτυπωτής"_s);
    // Settings are planted before the type is set, because the order is the point: the change of
    // type has to clear them, as bytes meant for one model mean nothing to another.
    table.FieldByName(u"FPR_DATA"_s).SetValue(QByteArray("old settings"));
    table.FieldByName(u"FPR_TYPE"_s).SetAsInteger(254);
    EXPECT_TRUE(table.FieldByName(u"FPR_DATA"_s).IsNull()) << "a new model starts from empty settings";

    ASSERT_TRUE(form.SaveRecord());
    const qint32 id = table.FieldByName(u"FPR_ID"_s).AsInteger();
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM FISCALPRINTER WHERE FPR_DESC = 'Νέος εκτυπωτής'"_s), 1);
    T_FiscalDeviceDM *holder = HolderOf(id);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->Active);
    // The status column is compared with the text of the live holder, and then checked for being
    // non-empty, because two empty texts would also be equal.
    EXPECT_EQ(
        table.FieldByName(u"FD_STATUS"_s).AsString(), T_TerminalDeviceDM::StatusText(holder->GetStatus()));
    EXPECT_FALSE(table.FieldByName(u"FD_STATUS"_s).AsString().isEmpty());
}

TEST_F(PrinterFormsTest, ARowAddedOnAnotherComputerGetsItsHolderLoadedById)
{
    const qint32 first = AddPrinter(u"Α"_s);
    // Loading between the two inserts leaves the registry with a holder for the first row only.
    // The save further down has to create the second one.
    ASSERT_TRUE(registry.LoadFiscalPrinters(-1));
    const qint32 later = AddPrinter(u"Β"_s); // added elsewhere after this computer started
    TFiscalPrintersForm &form = OpenList();
    ASSERT_TRUE(form.DataTable->Locate(u"FPR_ID"_s, later));
    form.DataTable->Edit();
    form.DataTable->FieldByName(u"FPR_DESC"_s).SetAsString(u"Β2"_s);
    ASSERT_TRUE(form.SaveRecord());
    T_FiscalDeviceDM *holder = HolderOf(later);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->Active);
    EXPECT_EQ(holder->Description, u"Β2"_s);
    EXPECT_TRUE(HolderOf(first)->Active) << "the other printer's holder is untouched";
    // Nothing was running for the edited row, so there was nothing to ask about before starting
    // it.
    EXPECT_TRUE(PrinterQuestions().isEmpty());
}

TEST_F(PrinterFormsTest, AWorkingPrinterIsChangedOnlyAsTheOperatorSays)
{
    const qint32 id = AddPrinter(u"Κύριος"_s);
    ASSERT_TRUE(registry.LoadFiscalPrinters(-1));
    // Kept as a raw pointer to compare later: the same address after a save shows that the holder
    // was not replaced by a new one.
    T_TerminalDeviceDM *holder = registry.FiscalPrinters.at(0).get();
    ASSERT_TRUE(holder->Communicating);
    TFiscalPrintersForm &form = OpenList();
    ASSERT_TRUE(form.DataTable->Locate(u"FPR_ID"_s, id));

    // An unchanged row asks nothing and does not restart the printer.
    form.DataTable->Edit();
    // Writes the text the row already has, so the data set goes through edit and save without a
    // real difference.
    form.DataTable->FieldByName(u"FPR_DESC"_s).SetAsString(u"Κύριος"_s);
    ASSERT_TRUE(form.SaveRecord());
    EXPECT_TRUE(PrinterQuestions().isEmpty());
    EXPECT_EQ(registry.FiscalPrinters.at(0).get(), holder);
    EXPECT_TRUE(holder->Active);

    // Disabling it asks; No still saves the row and keeps the printer working.
    printerAnswer = mrNo;
    form.DataTable->Edit();
    form.DataTable->FieldByName(u"FPR_ENABLE"_s).SetAsString(u"F"_s);
    ASSERT_TRUE(form.SaveRecord());
    EXPECT_EQ(PrinterQuestions(),
        QStringList { u"To ταμειακό σύστημα Κύριος είναι ενεργοποιημένο\r\nΝα απενεργοποιηθεί;"_s });
    EXPECT_TRUE(holder->Active);
    // From here the row and the holder differ on purpose: the table says disabled while the device
    // keeps working. The answer decides about the device, not about the save.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM FISCALPRINTER WHERE FPR_ENABLE = 'F'"_s), 1);

    // Deleting it and answering No keeps the row.
    answers.Asked.clear();
    form.GoDelete();
    EXPECT_EQ(PrinterQuestions().size(), 1);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM FISCALPRINTER"_s), 1);
    EXPECT_TRUE(holder->Active);
}

TEST_F(PrinterFormsTest, NewSettingsOfAWorkingPrinterRestartItAfterYes)
{
    const qint32 id = AddPrinter(u"Κύριος"_s);
    ASSERT_TRUE(registry.LoadFiscalPrinters(-1));
    auto *holder = qobject_cast<T_FiscalDeviceDM *>(registry.FiscalPrinters.at(0).get());
    ASSERT_TRUE(holder->Communicating);
    // Loading has already made at least one driver, so only growth beyond this number shows a
    // restart.
    const int made = driversMade;
    TFiscalPrintersForm &form = OpenList();
    ASSERT_TRUE(form.DataTable->Locate(u"FPR_ID"_s, id));
    form.DataTable->Edit();
    // The row started with null settings, so any bytes would count as a change. The same 16 bytes
    // are expected in the holder's Params afterwards, which shows that the restart took over the
    // saved value.
    form.DataTable->FieldByName(u"FPR_DATA"_s).SetValue(QByteArray(16, '\1'));
    ASSERT_TRUE(form.SaveRecord());
    EXPECT_EQ(PrinterQuestions(),
        QStringList { u"To ταμειακό σύστημα Κύριος είναι ενεργοποιημένο\r\nΝα γίνει επανεκκίνηση;"_s });
    EXPECT_TRUE(holder->Active);
    EXPECT_EQ(holder->Params, QByteArray(16, '\1'));
    EXPECT_GT(driversMade, made) << "restarted with a new driver";
}

// Clicks the same button twice: first with no dialog registered for model 254, which gives one
// message, then with one registered, which must receive the registry's own holder rather than a
// copy.
TEST_F(PrinterFormsTest, ParametersOpenTheModelsDialogOrSayItIsNotAvailable)
{
    const qint32 id = AddPrinter(u"Κύριος"_s);
    ASSERT_TRUE(registry.LoadFiscalPrinters(-1));
    TFiscalPrintersForm &form = OpenList();
    ASSERT_TRUE(form.DataTable->Locate(u"FPR_ID"_s, id));
    form.ButtonPrmClick();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).contains(u"δεν είναι ακόμη διαθέσιμες"_s));

    T_TerminalDeviceDM *dialogHolder = nullptr;
    FiscalParamForms().Register(FiscalParamFormKind(254), [&](T_TerminalDeviceDM &holder) {
        dialogHolder = &holder;
        return std::make_unique<T_ModalForm>();
    });
    int runs = 0;
    // Stands in for running the dialog modally, which would wait for a user. The counter shows
    // that the dialog was run exactly once.
    form.ExecDialog = [&runs](T_ModalForm &) {
        ++runs;
        return int(mrOk);
    };
    form.ButtonPrmClick();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialogHolder, registry.FiscalPrinters.at(0).get());
}

// Two jobs are queued for the chosen printer and one for another. The window must list 2, and
// deleting one must leave 1 and 1, so both a missing filter and a deletion that reaches too far
// would show in the counts.
TEST_F(PrinterFormsTest, TheJobListShowsAPrintersQueueAndDeletesFromIt)
{
    const qint32 id = AddPrinter(u"Κύριος"_s);
    const qint32 other = AddPrinter(u"Άλλος"_s);
    QueueFiscalPrintJob(DataMod->IBTransaction, id, u"<%XREPORT>"_s, 5, FiscalJobSalesDocument);
    QueueFiscalPrintJob(DataMod->IBTransaction, id, u"<%ZREPORT>"_s, 6, FiscalJobRentalReceipt);
    QueueFiscalPrintJob(DataMod->IBTransaction, other, u"<%XREPORT>"_s, 7, FiscalJobSalesDocument);
    DataMod->IBTransaction.commitRetaining();
    TFiscalPrintersForm &form = OpenList();
    ASSERT_TRUE(form.DataTable->Locate(u"FPR_ID"_s, id));
    bool shownList = false;
    // Plays the operator while the job window exists: SpoolBtnClick calls it, and the window is
    // used only inside this function.
    form.ShowJobList = [&](QWidget &window) {
        // A cast to a reference throws when the window is of another class, so the test fails here
        // instead of working on a null pointer.
        auto &jobs = dynamic_cast<TFiscalPrintJobForm &>(window);
        jobs.show();
        QApplication::processEvents();
        // Without this flag the test could pass over the expectations in here unnoticed if the
        // button never called the function.
        shownList = true;
        EXPECT_EQ(jobs.windowTitle(), u"Εκκρεμείς εκτυπώσεις"_s);
        EXPECT_EQ(jobs.DataTable->RecordCount(), 2);
        EXPECT_FALSE(jobs.FormAction().DoInsert()) << "no job is added here";
        EXPECT_FALSE(jobs.ToolNew->isVisible());
        jobs.GoDelete();
        jobs.AFormOKClick();
        QApplication::processEvents();
    };
    form.SpoolBtnClick();
    EXPECT_TRUE(shownList);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM FISCALPRINTJOB WHERE FPR_ID = "_s + QString::number(id)), 1);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM FISCALPRINTJOB WHERE FPR_ID = "_s + QString::number(other)), 1);
}

// Puts one device of each kind into the registry: a printer, a cash register and the station's
// own. The panel lists them in that order, acts on the chosen one and must leave them in place
// when it closes, since it created none of them.
TEST_F(PrinterFormsTest, TheControlPanelDrivesTheChosenDeviceAndFreesNothing)
{
    AddPrinter(u"Εκτυπωτής"_s);
    ASSERT_TRUE(registry.LoadFiscalPrinters(-1));
    auto cashRegister = std::make_unique<T_FiscalDeviceDM>();
    cashRegister->Description = u"Ταμειακή"_s;
    cashRegister->RowId = 4;
    cashRegister->PosDriver = std::make_unique<JobPosDM>();
    // Raw pointers are taken before the holder is moved into the registry. The move empties the
    // unique_ptr but leaves the object where it is, so they stay valid.
    auto *registerDriver = static_cast<JobPosDM *>(cashRegister->PosDriver.get());
    T_FiscalDeviceDM *registerHolder = cashRegister.get();
    registry.CashRegisters.push_back(std::move(cashRegister));
    // The station device the sales window runs, with its on-screen display.
    auto station = std::make_unique<T_FiscalDeviceDM>();
    station->Description = u"Εντατική λιανική POS"_s;
    station->PosDriver = std::make_unique<JobPosDM>();
    Planted(*station->PosDriver, &TPosDriverFields::Displays)[1] = std::make_unique<T_CustomerDisplayDM>();
    T_CustomerDisplayDM &display = *station->PosDriver->GetDisplay(1);
    QString before = u"ΚΑΛΩΣ ΗΡΘΑΤΕ"_s;
    // Written before the panel exists, so the panel has to pick up text that is already on the
    // display and not just later writes.
    display.WriteLine(1, before, 0);
    T_TerminalDeviceDM *stationHolder = station.get();
    registry.RetailClient = std::move(station);

    {
        TFiscalPrinterControl panel(&registry);
        ASSERT_EQ(panel.FiscalBox->count(), 3);
        EXPECT_EQ(panel.FiscalBox->itemText(0), u"Εκτυπωτής"_s);
        EXPECT_EQ(panel.FiscalBox->itemText(1), u"Ταμειακή"_s);
        EXPECT_EQ(panel.FiscalBox->itemText(2), u"Εντατική λιανική POS"_s) << "the station's own device is listed";
        EXPECT_EQ(panel.ChosenHolder(), registry.FiscalPrinters.at(0).get());
        panel.FiscalBox->setCurrentIndex(1);
        EXPECT_EQ(panel.ChosenHolder(), registerHolder);

        // One answer per question in click order: No to X, Yes to Z, Yes to closing the open
        // receipt. Feeding paper asks nothing. That makes three questions and three driver calls,
        // with PrintXReport absent from the calls.
        answers = { mrNo, mrYes, mrYes };
        panel.XReportClick();
        panel.ZReportClick();
        panel.IssueClick();
        panel.Feed2Click();
        EXPECT_EQ(shown(),
            QStringList({ u"Επιβεβαίωση έκδοσης X Report"_s, u"Επιβεβαίωση έκδοσης Z Report"_s,
                u"Επιβεβαίωση έκδοσης ανοικτής απόδειξης"_s }));
        EXPECT_EQ(registerDriver->calls,
            QStringList({ u"PrintZReport"_s, u"CloseReceiptCash"_s, u"FeedPaper 1"_s }));

        panel.FiscalBox->setCurrentIndex(2);
        EXPECT_EQ(panel.ChosenHolder(), stationHolder);
        EXPECT_EQ(panel.DLine1->text().trimmed(), u"ΚΑΛΩΣ ΗΡΘΑΤΕ"_s);
        QString later = u"ΣΥΝΟΛΟ 12,50"_s;
        display.WriteLine(2, later, 0);
        EXPECT_EQ(panel.DLine2->text().trimmed(), u"ΣΥΝΟΛΟ 12,50"_s) << "what the driver writes later shows";
    }
    EXPECT_EQ(registry.RetailClient.get(), stationHolder) << "the sales window's device stays";
    EXPECT_TRUE(registry.FiscalPrinters.at(0)->Active);
    // The panel mirrored the display's lines into its own edits. Those are gone now, so a mirror
    // left behind would point to a deleted widget at the next write.
    EXPECT_FALSE(display.LineMirrors[0] || display.LineMirrors[1]) << "the display has its lines back";
    EXPECT_EQ(display.LineText(2).trimmed(), u"ΣΥΝΟΛΟ 12,50"_s);
}

// A station device that starts at the given attempt.
class StartingStation final : public T_FiscalDeviceDM
{
public:
    // Keeps a reference to the test's counter, which must outlive the holder. The count can then
    // still be read after the panel has freed the device.
    explicit StartingStation(int &attempts) : m_attempts(attempts) { }
    // The first call gives 1 and fails, the second gives 2 and succeeds, so one retry is needed.
    bool Activate() override { return ++m_attempts >= 2; }

private:
    int &m_attempts;
};

// With no printer and the sales window not running, the panel starts the
// station's device itself, asking again while it fails, and frees it at the end.
TEST_F(PrinterFormsTest, TheControlPanelStartsTheStationDeviceAndFreesItAtTheEnd)
{
    // There is no WHERE clause, so the update covers whatever station rows exist. The type is set
    // to 254 so that the panel finds a device to start.
    Execute(u"UPDATE RETAILCLIENT SET RC_TYPE = 254, PS_ID = 1"_s);
    DataMod->IBTransaction.commitRetaining();
    int attempts = 0;
    DeviceHolderFactory().Register(HolderKind::RetailClient,
                                   [&attempts] { return std::make_unique<StartingStation>(attempts); });
    // One Yes is enough: the question comes after the first failed attempt, and the second attempt
    // succeeds.
    answers = { mrYes };
    {
        TFiscalPrinterControl panel(&registry);
        ASSERT_EQ(panel.FiscalBox->count(), 1);
        EXPECT_EQ(panel.FiscalBox->itemText(0), u"Εντατική λιανική POS"_s);
        EXPECT_EQ(attempts, 2);
        EXPECT_EQ(shown(), QStringList{ u"Ανεπιτυχής σύνδεση με το POS\r\nΕπανάληψη διαδικασίας σύνδεσης;"_s });
        ASSERT_NE(registry.RetailClient, nullptr);
        EXPECT_EQ(panel.ChosenHolder(), registry.RetailClient.get());
    }
    EXPECT_EQ(registry.RetailClient, nullptr) << "the device the panel started is freed with it";

    // The first panel is closed and the registry's station holder is null again, so the new panel
    // has no device to take over, and the type now stored gives it none to start.
    Execute(u"UPDATE RETAILCLIENT SET RC_TYPE = 100"_s);
    DataMod->IBTransaction.commitRetaining();
    TFiscalPrinterControl without(&registry);
    EXPECT_EQ(without.FiscalBox->count(), 0) << "a station without a device has nothing to control";
}

// Windows are looked up by these exact strings, so renaming a class without keeping its registered
// name would break whoever opens it by name.
TEST_F(PrinterFormsTest, TheWindowsAreRegisteredByClassName)
{
    TFormRegistry forms;
    RegisterFiscalJobsForms(forms);
    EXPECT_TRUE(forms.IsRegistered(u"TFiscalPrintersForm"_s));
    EXPECT_TRUE(forms.IsRegistered(u"TFiscalPrinterControl"_s));
}

} // namespace

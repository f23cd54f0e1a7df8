/*
 * Exercises a printer holder without windows: activation from a table row, saving of settings, the
 * print queue and the journal files. Activation reads the row, makes a driver and starts a timer;
 * each hand-made tick then lets the holder take a job from FISCALPRINTJOB and run it on the
 * driver. The fixture keeps raw pointers to the newest driver and timer so that tests can fire
 * ticks and read the recorded calls. Questions and messages go to lists instead of the screen.
 * Jobs must be committed before the tick that is to find them.
 */
#include "jobtestsupport.h"
#include "printertestsupport.h"

#include <devices/drivers/fiscal/testdevice/TTestPosDM.h>

#include <devices/jobs/FiscalJobsRegistration.h>
#include <devices/jobs/FiscalPrintQueue.h>
#include <devices/jobs/FiscalPrinterDM.h>

#include <devices/holders/JournalFiles.h>
#include <devices/holders/T_TerminalsDM.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/environment.h>

#include <testsupport/devices/possettings.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>
#include <testsupport/storedrows.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Reads within DataMod's own transaction, so changes made there are seen even before they are
// committed.
QVariant SelectValue(const QString &sql, const QVariantMap &params = {})
{
    return fb::SelectValue(DataMod->IBTransaction, sql, params);
}

// Returns the inode number, which tells a file that was left alone from one replaced by a new file
// even when the content is equal. Zero means that the file could not be examined.
ino_t FileId(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The marker keeps a file that cannot be opened apart from an empty one, which matters because the
// journal's "a" file starts out empty.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Base for the holder tests. It supplies rows, jobs and holders, and records what the holder asks,
// announces and sends to the driver.
class PrinterHolderTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        FiscalDriverFactory().Register(254, [this] {
            auto driver = std::make_unique<JobPosDM>();
            // The value is copied when the driver is made, so a test must set receiptOpen before
            // activating. Later changes have to go through lastDriver.
            driver->receiptOpen = receiptOpen;
            // The holder owns the driver; this pointer only observes it and always means the
            // newest one made.
            lastDriver = driver.get();
            return driver;
        });
        FiscalJobTimerFactory() = [this] {
            auto timer = std::make_unique<ManualTimer>();
            lastTimer = timer.get();
            return timer;
        };
        Execute(u"UPDATE OR INSERT INTO POSSETUP (PS_ID, PS_DESC, PS_DISPLAYTIMER) VALUES (1, 'Ομάδα', 5) "
                u"MATCHING (PS_ID)"_s);
        DataMod->IBTransaction.commitRetaining();
    }

    // A printer row of this computer (or another), model 254, timer 1000.
    qint32 AddPrinter(
        const QString &description, const QString &pcName = GetPCName(), const QString &enable = u"T"_s)
    {
        // Keys come from the table's sequence, so rows added later in a test have higher keys.
        // Tests that order by FPR_ID count on that.
        const auto id
            = static_cast<qint32>(fb::GeneratorValue(DataMod->IBTransaction, u"FISCALPRINTER_SEQ"_s));
        Execute(u"INSERT INTO FISCALPRINTER (FPR_ID, FPR_DESC, FPR_TYPE, FPR_PCNAME, FPR_TIMER, FPR_ENABLE, "
                u"PS_ID) "
                "VALUES (:ID, :DESC, 254, :PC, 1000, :ENABLE, 1)"_s,
            { { u"ID"_s, id }, { u"DESC"_s, description }, { u"PC"_s, pcName }, { u"ENABLE"_s, enable } });
        DataMod->IBTransaction.commitRetaining();
        return id;
    }

    // Replaces the queue's clock for this one call, so the job is stamped with the given time.
    // Tests can then insert jobs in one order and date them in another.
    void Queue(qint32 printer, const QString &job, const QDateTime &at)
    {
        const TScopedHook clock(FiscalJobClock(), [at] { return at; });
        QueueFiscalPrintJob(DataMod->IBTransaction, printer, job, 1, FiscalJobSalesDocument);
        DataMod->IBTransaction.commitRetaining();
    }

    qint64 QueuedJobs(qint32 printer)
    {
        DataMod->IBTransaction.commitRetaining();
        return SelectValue(
            u"SELECT COUNT(*) FROM FISCALPRINTJOB WHERE FPR_ID = :ID"_s, { { u"ID"_s, printer } })
            .toLongLong();
    }

    // A holder of the row, activated, with the questions answered from a queue.
    std::unique_ptr<TFiscalPrinterDM> Holder(qint32 id)
    {
        // The holder is returned with its row key and prompts set but not started; the caller
        // calls Activate and checks the result, which lets a test expect a failure.
        auto holder = std::make_unique<TFiscalPrinterDM>();
        holder->RowId = id;
        holder->DeviceNumber = 0;
        // Answers are used up from the front, and Yes is given once the list is empty. The
        // question is recorded either way, so a test can still assert that none was asked.
        holder->Prompts.AskTimed = [this](const QString &text) {
            questions << text;
            return answers.isEmpty() ? static_cast<int>(mrYes) : answers.takeFirst();
        };
        holder->Prompts.Notify = [this](const QString &text, MessageIcon) { notices << text; };
        // Blocking messages are kept apart from notices, so a test can require that no error box
        // appeared while a plain notice did.
        holder->Prompts.ShowModal = [this](const QString &text, MessageIcon) { modals << text; };
        return holder;
    }

    // These hooks are constructed before SetUp and take hold of the global factories and the
    // journal storage before a test changes them.
    const TScopedHook<TFiscalDriverFactory> m_factory { FiscalDriverFactory() };
    const TScopedHook<TFiscalJobTimerFactory> m_timers { FiscalJobTimerFactory() };
    const TScopedHook<TJournalStorage> m_storage { JournalStorage() };
    // Both pointers are valid only while the holder that owns the objects keeps them.
    JobPosDM *lastDriver = nullptr;
    ManualTimer *lastTimer = nullptr;
    quint8 receiptOpen = 0;
    QList<int> answers;
    QStringList questions;
    QStringList notices;
    QStringList modals;
};

TEST_F(PrinterHolderTest, ActivationReadsTheRowAndStartsTheTimer)
{
    // Two rates are stored, but only the one with a recognised code may reach the driver. The
    // second, 50, serves to show that an unknown code is left out.
    Execute(
        u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (91, 'Γ', 24, 0, 0)"_s);
    Execute(
        u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (92, 'Z', 50, 0, 0)"_s);
    Execute(
        u"INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID, DEP_DEFVAT) VALUES (1, 5, 'ΓΑΛΑ', 91, 'T')"_s);
    Execute(u"INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID) VALUES (2, 0, 'ΧΧ', 91)"_s);
    const qint32 id = AddPrinter(u"Εκτυπωτής 1"_s);
    auto holder = Holder(id);
    ASSERT_TRUE(holder->Activate());
    EXPECT_EQ(holder->Description, u"Εκτυπωτής 1"_s);
    EXPECT_TRUE(holder->CheckOpenReceipt);
    ASSERT_NE(lastTimer, nullptr);
    EXPECT_TRUE(lastTimer->enabled);
    EXPECT_EQ(lastTimer->interval, 1000);
    // The database's tables replace the driver's: VAT "Γ" is category 3, "Z" none.
    EXPECT_EQ(lastDriver->GetVatRates(), (TArrVatData { 0.0, 0.0, 0.0, 24.0 }));
    // Departments are indexed by number, so number 5 needs six entries, 0 to 5. Entry 2 has no row
    // behind it and reads as empty.
    ASSERT_EQ(lastDriver->GetDepartments().size(), 6);
    EXPECT_EQ(lastDriver->GetDepartments().at(5).VatIndex, 3);
    EXPECT_EQ(lastDriver->GetDepartments().at(5).Name, u"ΓΑΛΑ"_s);
    EXPECT_EQ(lastDriver->GetDepartments().at(2).VatIndex, 0);

    EXPECT_TRUE(holder->Deactivate());
    EXPECT_FALSE(lastTimer->enabled);

    // Two ways in which activation must refuse: a key with no row, and a row that exists but is
    // disabled.
    auto missing = Holder(id + 100);
    EXPECT_FALSE(missing->Activate());
    auto disabled = Holder(AddPrinter(u"Ανενεργός"_s, GetPCName(), u"F"_s));
    EXPECT_FALSE(disabled->Activate());
    EXPECT_FALSE(lastTimer->enabled);
}

TEST_F(PrinterHolderTest, SavingTheSettingsStoresTheEnabledFlag)
{
    const qint32 id = AddPrinter(u"Εκτυπωτής"_s);
    auto holder = Holder(id);
    ASSERT_TRUE(holder->Activate());
    // Set in the holder only; the row still has 1000 until SaveParams writes 2500.
    holder->TimerInterval = 2500;
    holder->SaveParams();
    EXPECT_EQ(SelectValue(u"SELECT FPR_ENABLE FROM FISCALPRINTER WHERE FPR_ID = :ID"_s, { { u"ID"_s, id } })
                  .toString(),
        u"T"_s);
    // The holder's flag is the reverse of the column: Disabled false is stored as T, and true as
    // F.
    holder->Disabled = true;
    holder->SaveParams();
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(SelectValue(u"SELECT FPR_ENABLE FROM FISCALPRINTER WHERE FPR_ID = :ID"_s, { { u"ID"_s, id } })
                  .toString(),
        u"F"_s);
    EXPECT_EQ(
        SelectValue(u"SELECT FPR_TIMER FROM FISCALPRINTER WHERE FPR_ID = :ID"_s, { { u"ID"_s, id } }).toInt(),
        2500);
    EXPECT_TRUE(modals.isEmpty());
}

TEST_F(PrinterHolderTest, SavingTheSettingsWritesEveryColumnOfItsOwnRowOrNothing)
{
    const qint32 id = AddPrinter(u"Εκτυπωτής"_s);
    // A second row that must come out untouched. It would change too if the update lost its
    // condition on the key.
    AddPrinter(u"Άλλος"_s, u"ALLOS-PC"_s);
    auto holder = Holder(id);
    ASSERT_TRUE(holder->Activate());
    holder->SetDeviceType(253);
    // The length is given explicitly because the middle byte is zero and would otherwise end the
    // text after one byte.
    holder->Params = QByteArray("\x01\x00\x02", 3);
    holder->VatRates = { 0.0, 13.0, 24.0 };
    holder->Departments = { TDepData {}, TDepData { 2, u"ΕΙΔΗ"_s, 1 } };
    holder->Description = u"Εκτυπωτής Β"_s;
    holder->PCName = u"ΤΑΜΕΙΟ-2"_s;
    holder->Params2 = u"COM2;9600"_s;
    holder->TimerInterval = 1500;
    holder->Disabled = true;
    holder->SaveParams();
    EXPECT_TRUE(modals.isEmpty());

    // Gives the table as text lines, so the state before and after a failed save can be compared
    // as a whole. Ordering by key puts the edited row first.
    const auto rows = [] {
        DataMod->IBTransaction.commitRetaining();
        return StoredRows(DataMod->IBTransaction,
            u"SELECT FPR_TYPE, FPR_DESC, FPR_ENABLE, FPR_DATA, FPR_VAT, FPR_DEP, FPR_DATA2, FPR_PCNAME, FPR_TIMER "
            "FROM FISCALPRINTER ORDER BY FPR_ID"_s);
    };
    const QStringList saved = rows();
    // The bytes of FPR_DATA show up as hex, 010002. The second row was stored without settings,
    // rates or departments, and those null columns do not appear in its line.
    EXPECT_EQ(saved,
        (QStringList { u"FPR_TYPE=253; FPR_DESC=Εκτυπωτής Β; FPR_ENABLE=F; FPR_DATA=010002; FPR_VAT="_s
                + QString::fromLatin1(holder->EncodeVatRates().toHex()) + u"; FPR_DEP="_s
                + QString::fromLatin1(holder->EncodeDepartments().toHex())
                + u"; FPR_DATA2=COM2;9600; FPR_PCNAME=ΤΑΜΕΙΟ-2; FPR_TIMER=1500"_s,
            u"FPR_TYPE=254; FPR_DESC=Άλλος; FPR_ENABLE=T; FPR_PCNAME=ALLOS-PC; FPR_TIMER=1000"_s }));
    // The expected text above was built with the same two encoders, so empty results would have
    // matched each other. These checks rule that out.
    EXPECT_FALSE(holder->EncodeVatRates().isEmpty());
    EXPECT_FALSE(holder->EncodeDepartments().isEmpty());

    // A text the database cannot hold stores nothing of the settings and says so.
    holder->Params2 = u"COM3 \U0001F600"_s;
    // A harmless change made together with the text that cannot be stored. If the save were done
    // piece by piece, 3000 would appear in the row.
    holder->TimerInterval = 3000;
    holder->SaveParams();
    EXPECT_EQ(modals, QStringList { u"Σφάλμα κατά την καταχώρηση των παραμέτρων"_s });
    EXPECT_EQ(rows(), saved);
}

// Jobs go in out of order: Z dated 12:01, X dated 12:00, and one for another printer dated 11:59.
// The first tick prints X and leaves 1, the second prints Z and leaves 0, the third does nothing.
// The other printer's job is the oldest of the three and must still be waiting.
TEST_F(PrinterHolderTest, QueuedJobsRunOldestFirstOnePerTick)
{
    const qint32 printer = AddPrinter(u"Εκτυπωτής"_s);
    const qint32 other = AddPrinter(u"Άλλος"_s, u"ALLOS-PC"_s);
    const QDateTime noon(QDate(2024, 3, 14), QTime(12, 0));
    Queue(printer, u"<%ZREPORT>"_s, noon.addSecs(60));
    Queue(printer, u"<%XREPORT>"_s, noon);
    Queue(other, u"<%PRINTER FEED,3>"_s, noon.addSecs(-60));

    auto holder = Holder(printer);
    ASSERT_TRUE(holder->Activate());
    lastTimer->OnTimer();
    EXPECT_EQ(lastDriver->calls, QStringList { u"PrintXReport"_s });
    EXPECT_EQ(QueuedJobs(printer), 1);
    EXPECT_TRUE(lastTimer->enabled);
    lastTimer->OnTimer();
    EXPECT_EQ(lastDriver->calls, QStringList({ u"PrintXReport"_s, u"PrintZReport"_s }));
    lastTimer->OnTimer();
    EXPECT_EQ(lastDriver->calls.size(), 2);
    EXPECT_EQ(QueuedJobs(printer), 0);
    EXPECT_EQ(QueuedJobs(other), 1);
    EXPECT_TRUE(questions.isEmpty());
}

// The holder must remove a job's row before it prints. If it printed first and the delete then
// failed, the next tick would find the row again and print the job twice.
TEST_F(PrinterHolderTest, AJobWhoseRowCannotBeDeletedWaitsAndRunsOnce)
{
    const qint32 printer = AddPrinter(u"Εκτυπωτής"_s);
    Queue(printer, u"<%XREPORT>"_s, QDateTime(QDate(2024, 3, 14), QTime(12, 0)));
    auto holder = Holder(printer);
    ASSERT_TRUE(holder->Activate());

    // Another session holds the row: the delete cannot go through.
    fb::Transaction other(&DataMod->IBase);
    other.setParams({ u"read_committed"_s, u"rec_version"_s, u"nowait"_s });
    // An update that is not committed keeps the row locked against deletion. The value written
    // does not matter, since it is rolled back later.
    fb::Query lock(&other, u"UPDATE FISCALPRINTJOB SET FJ_OPER = 1 WHERE FPR_ID = :ID"_s);
    lock.setParam(u"ID"_s, printer);
    lock.execute();
    lastTimer->OnTimer();
    EXPECT_TRUE(lastDriver->calls.isEmpty());
    // The text must not be kept either: a job still in the table and also remembered by the holder
    // could run twice.
    EXPECT_TRUE(holder->JobText.isEmpty());
    other.rollback();

    // The first of these ticks runs the job now that the lock is gone; the second shows that it is
    // not repeated.
    lastTimer->OnTimer();
    lastTimer->OnTimer();
    EXPECT_EQ(lastDriver->calls, QStringList { u"PrintXReport"_s });
    EXPECT_EQ(QueuedJobs(printer), 0);
}

TEST_F(PrinterHolderTest, APostponedJobWaitsTenSecondsLongerAndIsRetriedFirst)
{
    const qint32 printer = AddPrinter(u"Εκτυπωτής"_s);
    // Set before activation because the driver copies it when made. An open receipt is what makes
    // the holder ask before it prints a report.
    receiptOpen = 1;
    auto holder = Holder(printer);
    ASSERT_TRUE(holder->Activate());
    const QDateTime noon(QDate(2024, 3, 14), QTime(12, 0));
    Queue(printer, u"<%XREPORT>"_s, noon);
    Queue(printer, u"<%ZREPORT>"_s, noon.addSecs(60));

    answers = { mrNo };
    lastTimer->OnTimer();
    // The row's 1000 plus ten seconds, 10000, gives 11000.
    EXPECT_EQ(lastTimer->interval, 11000);
    EXPECT_TRUE(lastTimer->enabled);
    EXPECT_EQ(holder->JobText, u"<%XREPORT>"_s);
    // Only Z is still stored. The row of X was removed when the job was taken, so JobText now
    // holds the job and losing that text would lose the print.
    EXPECT_EQ(QueuedJobs(printer), 1);

    // The leftover is retried before the next job is taken.
    lastDriver->receiptOpen = 0;
    // With the receipt closed, X runs from JobText without a question. The interval falls back to
    // 1000, and Z stays queued because a tick handles one job.
    lastTimer->OnTimer();
    EXPECT_EQ(lastDriver->calls, QStringList { u"PrintXReport"_s });
    EXPECT_EQ(lastTimer->interval, 1000);
    EXPECT_EQ(QueuedJobs(printer), 1);

    // Deactivation keeps a postponed job for the next activation.
    lastDriver->receiptOpen = 1;
    answers = { mrNo };
    lastTimer->OnTimer();
    EXPECT_EQ(holder->JobText, u"<%ZREPORT>"_s);
    // Stopping the device must not clear the text, since the postponed job waits there and not in
    // the table.
    holder->Deactivate();
    EXPECT_EQ(holder->JobText, u"<%ZREPORT>"_s);
    EXPECT_FALSE(lastTimer->enabled);
}

TEST_F(PrinterHolderTest, AQueuedReceiptRunsOnTheTestDevice)
{
    // Registers the test device for the same model in place of the recording driver, so lastDriver
    // stays null in this test and the holder's PosDriver is examined instead.
    FiscalDriverFactory().Register(254, [] { return std::make_unique<TTestPosDM>(); });
    Execute(
        u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (91, 'Α', 24, 17, 0)"_s);
    Execute(
        u"INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC, VAT_ID, DEP_DEFVAT) VALUES (1, 1, 'ΓΑΛΑ', 91, 'T')"_s);
    const qint32 printer = AddPrinter(u"Εκτυπωτής"_s);
    auto holder = Holder(printer);
    ASSERT_TRUE(holder->Activate());
    ASSERT_NE(dynamic_cast<TTestPosDM *>(holder->PosDriver.get()), nullptr);
    // A whole receipt as one job, with one command per line. The figures must agree: 2 times 1.10
    // gives 2.20, which is also the amount paid. The rate code and the department match the rows
    // stored above.
    Queue(printer,
        u"<%OPEN RECEIPT>\r\n<%SALE ITEM,ΓΑΛΑ,,2,1.10,2.20,Α,1>\r\n<%PAYMENT,2.20,1>\r\n<%CLOSE RECEIPT>"_s,
        QDateTime(QDate(2024, 3, 14), QTime(12, 0)));
    holder->ShowDoneMessage = true;
    lastTimer->OnTimer();
    EXPECT_EQ(QueuedJobs(printer), 0);
    EXPECT_TRUE(holder->JobText.isEmpty());
    // The recorded questions are printed on failure, because the text of an unexpected one tells
    // which command the device refused.
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u"|"_s).toStdString();
    EXPECT_EQ(notices, QStringList { u"Η εντολή εκτελέσθηκε"_s });
}

TEST_F(PrinterHolderTest, TheRegistryLoadsThePrinterHolders)
{
    // Connects the registry to the printer holder class; the cast below checks that the registry
    // really created that class.
    InstallFiscalJobsHooks();
    const qint32 printer = AddPrinter(u"Εκτυπωτής"_s);
    AddPrinter(u"Άλλος"_s, u"ALLOS-PC"_s);
    TTerminalDevicesDM registry;
    EXPECT_TRUE(registry.LoadFiscalPrinters(-1));
    ASSERT_EQ(registry.FiscalPrinters.size(), 2u);
    auto *holder = dynamic_cast<TFiscalPrinterDM *>(registry.FiscalPrinters.at(0).get());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->RowId, printer);
    EXPECT_TRUE(holder->Active);
    // The row of another computer still gets a holder, but it must not be started here, as the
    // device is not attached to this computer.
    EXPECT_FALSE(registry.FiscalPrinters.at(1)->Active);
}

// Adds an activated holder whose driver reports a fixed serial number, date and last Z number, so
// the journal's file names can be predicted.
class PrinterJournalTest : public PrinterHolderTest
{
protected:
    void SetUp() override
    {
        PrinterHolderTest::SetUp();
        holder = Holder(AddPrinter(u"Εκτυπωτής"_s));
        ASSERT_TRUE(holder->Activate());
        Planted(*lastDriver, &TPosDriverFields::FiscalNumber) = u"ABC12345678"_s;
        Planted(*lastDriver, &TPosDriverFields::DeviceDateTime) = QDateTime(QDate(2024, 3, 14), QTime(12, 0));
        // Files are named after the next Z, so a last number of 6 leads to folder 0007. With 14
        // March 2024 the name becomes the serial, 0007 and 240314.
        Planted(*lastDriver, &TPosDriverFields::LastZNumber) = 6;
    }
    // Holds only while the last Z number is 6; tests that raise it build their paths themselves.
    QString Path(const QString &name) const
    {
        return QDir(ProgramFolder()).filePath(u"ABC12345678/0007/"_s + name);
    }

    std::unique_ptr<TFiscalPrinterDM> holder;
};

TEST_F(PrinterJournalTest, ABlockLeavesItsPairUnderTheProgramFolder)
{
    ASSERT_TRUE(holder->BeginJournalBlock(QString()));
    const QString a = Path(u"ABC123456780007240314_a.txt"_s);
    const QString b = Path(u"ABC123456780007240314_b.txt"_s);
    // Opening a block already creates both files: "a" empty for the lines, and "b" with a dash
    // until the signature is known.
    EXPECT_EQ(ReadAll(a), QByteArray());
    EXPECT_EQ(ReadAll(b), "-");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(holder->AddJournalLine(u"ΓΡΑΜΜΗ %1"_s.arg(i), QString()));
    ASSERT_TRUE(holder->EndJournalBlock(u"SIGNATURE"_s, 0, QString(), 0, 0));
    // The text is stored with one byte per Greek letter, not as UTF-8, so the six letters of the
    // word take six bytes. Lines end with CR and LF.
    EXPECT_EQ(ReadAll(a),
        "\xc3\xd1\xc1\xcc\xcc\xc7 0\r\n\xc3\xd1\xc1\xcc\xcc\xc7 1\r\n\xc3\xd1\xc1\xcc\xcc\xc7 2\r\n");
    EXPECT_EQ(ReadAll(b), "SIGNATURE");

    // Unchanged names and text: the "a" file is left as it is; changed text rewrites it.
    const ino_t before = FileId(a);
    ASSERT_TRUE(holder->EndJournalBlock(u"SIGNATURE"_s, 0, QString(), 0, 0));
    EXPECT_EQ(FileId(a), before);
    holder->AddJournalLine(u"ΤΕΛΟΣ"_s, QString());
    ASSERT_TRUE(holder->EndJournalBlock(u"SIGNATURE"_s, 0, QString(), 0, 0));
    // The extra line changes the text, so the file must have been replaced by a new one, which
    // shows as a different inode.
    EXPECT_NE(FileId(a), before);
    EXPECT_TRUE(ReadAll(a).endsWith("\r\n"));
    EXPECT_TRUE(modals.isEmpty());
}

TEST_F(PrinterJournalTest, ANewZNumberMovesThePairAndAFailedBlockKeepsItsFiles)
{
    ASSERT_TRUE(holder->BeginJournalBlock(QString()));
    holder->AddJournalLine(u"ΓΡΑΜΜΗ"_s, QString());
    // The Z number changes while the block is open. Its files were created under 0007, but at the
    // end the next Z is 8, so the pair belongs under 0008 and the old "a" file must be gone.
    Planted(*lastDriver, &TPosDriverFields::LastZNumber) = 7;
    ASSERT_TRUE(holder->EndJournalBlock(u"SIG"_s, 0, QString(), 0, 0));
    EXPECT_FALSE(QFile::exists(Path(u"ABC123456780007240314_a.txt"_s)));
    const QString moved = QDir(ProgramFolder()).filePath(u"ABC12345678/0008/ABC123456780008240314_a.txt"_s);
    EXPECT_EQ(ReadAll(moved), "\xc3\xd1\xc1\xcc\xcc\xc7\r\n");

    // The new names cannot be stored (a file stands where their folder must go): the block
    // fails with its message and the files of the old names stay.
    ASSERT_TRUE(holder->BeginJournalBlock(QString()));
    const QString folder = QDir(ProgramFolder()).filePath(u"ABC12345678/0008"_s);
    QFile blocker(QDir(ProgramFolder()).filePath(u"ABC12345678/0009"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The next Z is now 9, so the block needs a folder named 0009 where the plain file already
    // stands, and creating it fails.
    Planted(*lastDriver, &TPosDriverFields::LastZNumber) = 8;
    EXPECT_FALSE(holder->EndJournalBlock(u"SIG"_s, 0, QString(), 0, 0));
    ASSERT_EQ(modals.size(), 1);
    EXPECT_TRUE(modals.at(0).contains(u"κατά την αποθήκευση των φορολογικών αρχείων"_s));
    // Old files may be removed only once the new ones are stored. Otherwise a failure at this
    // point would leave no copy of the block on disk.
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(u"ABC123456780008240314_b.txt"_s)));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(u"ABC123456780008240314_a.txt"_s)));
}

} // namespace

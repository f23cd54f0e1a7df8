/*
 * Drives the FE3000 family drivers through whole transfers and checks them by what they leave
 * behind: the program's arguments, the files written, the log lines, the summed waits and the
 * sales booked at the host. A test connects a driver, puts aside result codes and sales files
 * under run numbers, then calls the send or read sequence. Run numbers go on counting through a
 * whole test, across retries, stages and even several drivers, so an extra or missing run shifts
 * everything prepared after it. The last test needs no register and checks only what the factory
 * makes.
 */
#include "CasioFixture.h"
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/batch/CasioRegistration.h"
#include "devices/drivers/fiscal/batch/TCasio3000DM.h"
#include "devices/drivers/fiscal/batch/TCasio300TDM.h"

#include <devices/fiscal/CasioConfig.h>

#include <QElapsedTimer>
#include <QTimer>

// Holds the driver in the derived fixture, so it is destroyed before the base members its hooks
// write to and before the previous program folder is restored.
class Casio3000Test : public CasioTest
{
protected:
    // Connect needs both files on disk. Their letter case differs from the names the settings and
    // the driver use, so each test that opens a driver here also depends on the lookup ignoring
    // case.
    void SetUp() override
    {
        put(QStringLiteral("fe3000all.ini"), "[FE3000]\r\n");
        installProgram(QStringLiteral("c_comw.EXE"));
    }

    // A profile given the Windows way, relative to the program folder, with small capacities.
    static TCasio3000Config settings()
    {
        TCasio3000Config config = TCasio3000Config::Defaults();
        // Resolves against the program folder, which the fixture has set to the temporary
        // directory; the blank in the folder name is deliberate test matter too, as it must
        // survive into the arguments.
        config.ProfileFile = QStringLiteral(".\\Casio Files\\FE3000ALL.INI");
        // Small enough to count whole files by hand: a PLU file gets 12 rows and a scanning file
        // 2, used or not.
        config.PluMax = 12;
        config.ScanMax = 2;
        return config;
    }

    // The returned reference is valid until the next open() or the end of the test, because
    // assigning the member destroys the driver before it. The hooks are wired ahead of Connect, so
    // errors raised while opening are noted as well. Connect is checked with EXPECT since a fatal
    // assertion cannot be used in a function that returns a value.
    TCasio3000DM &open(const TCasio3000Config &config = settings(),
        std::unique_ptr<TCasio3000DM> made = std::make_unique<TCasio3000DM>())
    {
        driver = std::move(made);
        wire(*driver);
        EXPECT_TRUE(driver->Connect(config.Encode(), {}, {}, {}, {}, {}, {}));
        return *driver;
    }

    QString profileArgument() const
    {
        // The path follows "-d" within one argument, so the blank in the folder name does not
        // split it. It is spelled as on disk, in lower case, not as in the settings.
        return QStringLiteral("-d") + folder() + QStringLiteral("fe3000all.ini");
    }

    // The lines of a file of the register's folder.
    QList<QByteArray> linesOf(const QString &name) const { return bytesOf(name).split('\n'); }

    std::unique_ptr<TCasio3000DM> driver;
};

namespace {

// The three lines that stand before the rows of a sales file. The same lines open the department,
// PLU and scanning files here, so a file holding nothing else is a successful read without sales.
const QByteArray salesHeader = "\"C\",\"n:P0015:\"\r\n\"H\",\"26\"\r\n\"F\",\"FILE015\"\r\n";

} // namespace

TEST_F(Casio3000Test, OpensOnlyWithTheProfileAndTheTransferProgramAndRepairsItsCapacities)
{
    // An empty settings string leaves no profile to find, so the open fails and the driver reports
    // an error state.
    TCasio3000DM empty;
    EXPECT_FALSE(empty.Connect(QByteArray(), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(empty.Status().State, PosDriverState::DriverError);

    TCasio3000Config missing = settings();
    missing.ProfileFile = QStringLiteral("C:\\Casio\\FE3000ALL.INI");
    TCasio3000DM elsewhere;
    EXPECT_FALSE(elsewhere.Connect(missing.Encode(), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(elsewhere.Status().State, PosDriverState::DriverError);

    TCasio3000Config odd = settings();
    // A capacity out of range is replaced at open: -5 becomes 1500 scanning items and 40000
    // becomes 1000 PLUs. Zero is a valid scanning capacity and stays, as the overflow test below
    // relies on.
    odd.ScanMax = -5;
    odd.PluMax = 40000;
    odd.RegisterNo = 2;
    // A string without the wait times is read as far as it goes.
    TCasio3000DM d;
    ASSERT_TRUE(d.Connect(odd.Encode().left(TCasio3000Config::ShortSize), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(d.Status().State, PosDriverState::Open);
    EXPECT_EQ(d.Settings.ScanMax, 1500);
    EXPECT_EQ(d.Settings.PluMax, 1000);
    EXPECT_EQ(d.Settings.RegisterNo, 2);
    // The folder keeps its closing slash, so file names can be appended to it directly.
    EXPECT_EQ(d.ProfileFolder, folder());
    EXPECT_EQ(d.ProfilePath, folder() + QStringLiteral("fe3000all.ini"));
    EXPECT_EQ(d.Status().ModelName, QStringLiteral("CASIO FE3000"));
}

TEST_F(Casio3000Test, ItemTransferWritesTheFilesAndRunsTheProgramWithItsArguments)
{
    TCasio3000Config config = settings();
    config.RegisterNo = 1; // a line position of 1 is a single register: no distribution
    // Wait time n lies at index n - 1, so these two set wait times 1 and 3.
    config.Timers[0] = 5;
    config.Timers[2] = 1;
    TCasio3000DM &d = open(config);
    resultAtRun(1, "0");
    resultAtRun(2, "0");

    // The calls have a fixed order: BuildPluFile, then FillPluRecord for each row, then
    // SendPluFile, which runs the program. Only the send uses up the prepared runs.
    ASSERT_TRUE(d.BuildPluFile());
    ASSERT_TRUE(fill(d,
        { { QStringLiteral("0012") },
            { QStringLiteral(" 3 "), 0, 0, QStringLiteral("ΨΩΜΙ \"ΧΩΡΙΑΤΙΚΟ\""), QStringLiteral("3"), 2.5 },
            { QStringLiteral("0099") }, // above the PLU capacity: dropped
            { QStringLiteral("ABC12") }, // not a number: skipped
            { QStringLiteral("0004"), 1 }, // item type 1: skipped
            { QStringLiteral("12345"), 2, 1 }, // a scale code: scanning item
            { QStringLiteral("0005"), 0, 0, QStringLiteral("Χ"), QStringLiteral("9") } }));
    // An item without a department is still sent.
    EXPECT_EQ(errors, QStringList { QStringLiteral("Λανθασμένο τμήμα (0005)") });

    EXPECT_EQ(d.SendPluFile(windowLog()), 0);
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("Ενημέρωση PLU Codes ... OK"),
            QStringLiteral("Ενημέρωση Scaning Codes ... OK") }));
    // The PLU file goes first and the scanning file second, each in a run of its own. The second
    // run happens only because the scale code made a scanning item; a transfer with PLUs alone
    // takes one run.
    EXPECT_EQ(runs(),
        (QList<QStringList> { { QStringLiteral("S"), folder() + QStringLiteral("$UpPLU.001"),
                                  QStringLiteral("4"), profileArgument() },
            { QStringLiteral("S"), folder() + QStringLiteral("$UpItems.001"), QStringLiteral("16"),
                profileArgument() } }));
    EXPECT_EQ(workingFolders(), QStringList(2, temp.path() + QStringLiteral("/Casio Files")));
    // Wait time 1 after the PLU file; wait time 3 of 1 s counts as 2 s.
    EXPECT_EQ(pausedMs, 5000 + 2000);
    // The log must not outlive its run: a later run that writes none would otherwise be given this
    // run's result.
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("ECR.LOG")));

    const QList<QByteArray> plu = linesOf(QStringLiteral("$UpPLU.001"));
    // Three header lines, one row for each of the 12 PLU slots, and the empty piece that split()
    // leaves after the last CR LF. PLU n therefore stands at index n + 2.
    ASSERT_EQ(plu.size(), 3 + 12 + 1);
    EXPECT_EQ(plu.at(0), "\"C\",\"n:P0004:\"\r");
    // A slot no item took is still written, with its number, a blank description of 16 characters
    // and a zero price.
    EXPECT_EQ(plu.at(3),
        "00001,\"                \",\"00020000000000\",\"000000\",\"000000\",\"000000\",\"000001\","
        "\"000000\",\"000000\",\"005000\",\"00\",\"000000\"\r");
    // The code " 3 " is trimmed and lands in slot 3. Quotation marks in the description become
    // apostrophes, because the quotation mark delimits the fields. The text is exactly 16
    // characters, so nothing is padded; the price 2.5 becomes 000250.
    EXPECT_EQ(plu.at(5),
        "00003,\"\x96\x97\x8B\x88 '\x95\x97\x90\x88\x80\x92\x88\x89\x8E'\",\"00020003000000\",\"000200\","
        "\"000000\",\"000250\",\"000003\",\"000000\",\"000000\",\"005000\",\"00\",\"000000\"\r");
    EXPECT_EQ(plu.at(7),
        "00005,\"\x95               \",\"0002000 000000\",\"00-0100\",\"000000\",\"000123\",\"000005\","
        "\"000000\",\"000000\",\"005000\",\"00\",\"000000\"\r");
    // Code 0012 is slot 12. VAT category 2 leads to department 1, written as 000100, and the price
    // 1.234 is sent in hundredths as 000123. The four letters are padded with blanks to 16.
    EXPECT_EQ(plu.at(14),
        "00012,\"\x82\x80\x8A\x80            \",\"00020002000000\",\"000100\",\"000000\",\"000123\","
        "\"000012\",\"000000\",\"000000\",\"005000\",\"00\",\"000000\"\r");

    const QList<QByteArray> scanning = linesOf(QStringLiteral("$UpItems.001"));
    ASSERT_EQ(scanning.size(), 3 + 2 + 1);
    EXPECT_EQ(scanning.at(0), "\"C\",\"n:P0016:\"\r");
    // The scale code 12345 becomes an EAN-13: 29, then 12345, then five zeros, then the check
    // digit. The digits in odd places add up to 11 and those in even places to 15, so 11 + 3 * 15
    // = 56 and the check digit is 4. A letter E fills the code up to 14 characters.
    EXPECT_EQ(scanning.at(3),
        "00001,\"2912345000004E\",\"00\",\"\x82\x80\x8A\x80            \",\"020002\",\"000100\","
        "\"000000\",\"000123\",\"0000\",\"0000\",\"00\"\r");
    // A free scanning slot is written with 14 letters E for its code; the sales read skips such
    // codes.
    EXPECT_EQ(scanning.at(4),
        "00002,\"EEEEEEEEEEEEEE\",\"00\",\"                \",\"000002\",\"000000\",\"000000\","
        "\"000000\",\"0000\",\"0000\",\"00\"\r");
}

TEST_F(Casio3000Test, ScanningItemsBeyondTheCapacityWarnAndFailTheTransfer)
{
    TCasio3000Config config = settings();
    // With no scanning slot at all, a single 13-digit code overflows the table.
    config.ScanMax = 0;
    TCasio3000DM &d = open(config);
    ASSERT_TRUE(d.BuildPluFile());
    ASSERT_TRUE(fill(d, { { QStringLiteral("5201234567893") } }));
    // Overflowing scanning items stop the transfer before the first run, unlike a PLU number above
    // the capacity, which is dropped while the rest is sent.
    EXPECT_EQ(d.SendPluFile(windowLog()), 1);
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("ΠΡΟΣΟΧΗ: Τα είδη υπερβαίνουν τη χωρητικότητα. "),
            QStringLiteral("Η ενημέρωση δεν θα είναι πλήρης. "), QString() }));
    EXPECT_TRUE(runs().isEmpty());
}

TEST_F(Casio3000Test, ARunWithoutAResultCodeIsRunAgainTenSecondsLaterAtMostThreeTimes)
{
    TCasio3000DM &d = open();
    // The date, the time and their blanks take exactly 20 characters, so the code is read from
    // "done", which is no number.
    atRun(1, QStringLiteral("ECR.LOG"), "14.12.2026 10:00:00 done\r\n");
    // Run 2 leaves no log; run 3 a last line of 20 characters.
    atRun(3, QStringLiteral("ECR.LOG"), "14.12.2026 10:00:00 0 ok\r\n14.12.2026 10:00:00 \r\n");
    ASSERT_TRUE(d.BuildPluFile());
    ASSERT_TRUE(fill(d, { { QStringLiteral("1") } }));

    EXPECT_EQ(d.SendPluFile(windowLog()), 1);
    EXPECT_EQ(runs().size(), 3);
    // The pauses lie between the runs, so three runs make two of them. The last failure is not
    // followed by another wait.
    EXPECT_EQ(pausedMs, 2 * 10000);
    EXPECT_EQ(log, QStringList { QStringLiteral("Ενημέρωση PLU Codes ... Απέτυχε") });
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("ECR.LOG")));
}

TEST_F(Casio3000Test, ARegisterOnALineIsReachedThroughJCommandsWithItsWaitTimes)
{
    TCasio3000Config config = settings();
    config.RegisterNo = 3;
    config.Modem = 1;
    config.Phone = QStringLiteral("2101234567");
    config.Timers = { 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    // The six runs in order: send the PLU file, distribute it, then a J and a Z command for the
    // departments and another pair for the PLU sales.
    TCasio3000DM &d = open(config);
    for (int run = 1; run <= 6; ++run)
        resultAtRun(run, "0");
    // Runs 4 and 6 are the Z commands. The J command before each leaves no sales file, so the file
    // must be prepared for the second run of the pair.
    atRun(4, QStringLiteral("$DnDeptm.001"), salesHeader);
    atRun(6, QStringLiteral("$PLSales.001"), salesHeader);

    ASSERT_TRUE(d.BuildPluFile());
    ASSERT_TRUE(fill(d, { { QStringLiteral("1") } }));
    EXPECT_EQ(d.SendPluFile(windowLog()), 0);
    EXPECT_EQ(pausedMs, 2000 + 3000);
    ASSERT_TRUE(d.PrepareSalesRead());
    EXPECT_EQ(d.ReadSales(windowLog()), 0);
    // PLU sales take wait times 5 and 6, department sales 7 and 8.
    EXPECT_EQ(pausedMs, 5000 + 8000 + 9000 + 6000 + 7000);

    const QString modem = QStringLiteral("-m2101234567");
    const QString profile = profileArgument();
    // On a line the register number is put before the file number of a Z command: register 3 and
    // file 15 give "315", where a single register gets "15". The modem argument comes last in each
    // run.
    EXPECT_EQ(runs(),
        (QList<QStringList> {
            { "S", folder() + "$UpPLU.001", "4", profile, modem },
            { "J", "300", "4", "T3", profile, modem },
            { "J", "21", "T3", "1", "15", "1", profile, modem },
            { "Z", folder() + "$DnDeptm.001", "315", profile, "-T", modem },
            { "J", "21", "T3", "1", "14", "1", profile, modem },
            { "Z", folder() + "$PLSales.001", "314", profile, "-T", modem },
        }));
    // No scanning sales on a line of registers.
    EXPECT_EQ(log.size(), 3);
}

TEST_F(Casio3000Test, SalesReadBooksPlusThenWhatTheDepartmentsSoldBesides)
{
    TCasio3000DM &d = open();
    // Without scanning capacity the read has no third stage, so two prepared results are enough.
    d.Settings.ScanMax = 0;
    resultAtRun(1, "0");
    // Department numbers may carry leading zeros, and a quoted amount may use a decimal comma:
    // "3,50" is 3.50.
    atRun(1, QStringLiteral("$DnDeptm.001"), salesHeader + "01,2,5.00\r\n002,1,\"3,50\"\r\n");
    resultAtRun(2, "0");
    // One PLU with a linked item, one the host does not know, one that sold nothing and so is
    // never looked up, and one record that cannot be read.
    atRun(2, QStringLiteral("$PLSales.001"),
        salesHeader + "0012,2,3.00\r\n0099,1,1.00\r\n0007,0,0\r\nbroken\r\n");
    QStringList asked;
    EditEvents(d)->OnLookupItem = [&d, &asked](const QString &code) {
        asked << code;
        if (code == u"0012") {
            EditItemRecord(d)->Found = 1;
            EditItemRecord(d)->Department = 1;
            EditItemRecord(d)->VatCode = QStringLiteral("2");
            EditItemRecord(d)->DeviceVatCode = QStringLiteral("2");
            // Not used for the booking: with a quantity of 2 the price is amount / quantity, 3.00
            // / 2 = 1.5.
            EditItemRecord(d)->Price = 9.99;
        }
    };
    QList<qint32> departments;
    EditEvents(d)->OnLookupDepartment = [&d, &departments](qint32 department) {
        departments << department;
        EditItemRecord(d)->Found = department == 1 ? 1 : 0;
        // Used for the remainder of department 1, whose quantity is used up, so no price can be
        // worked out by division.
        EditItemRecord(d)->Price = 1;
    };

    ASSERT_TRUE(d.PrepareSalesRead());
    EXPECT_EQ(d.ReadSales(windowLog()), 0);
    EXPECT_TRUE(d.EndSalesTransfer());
    EXPECT_EQ(runs(),
        (QList<QStringList> { { "Z", folder() + "$DnDeptm.001", "15", profileArgument(), "-T" },
            { "Z", folder() + "$PLSales.001", "14", profileArgument(), "-T" } }));
    EXPECT_EQ(log,
        (QStringList {
            QStringLiteral("Πωλήσεις Τμημάτων ... OK"), QStringLiteral("Πωλήσεις PLU Codes ... OK") }));
    // Code 12 is PLU 0012; 99 is nobody's and stays in its department.
    EXPECT_EQ(asked, (QStringList { "12", "012", "0012", "99", "099", "0099" }));
    EXPECT_EQ(departments, (QList<qint32> { 1, 2 }));
    // Department 1 sold 2 for 5.00 and PLU 12 took 2 for 3.00 off it, which leaves quantity 0 and
    // 2.00. Department 2 has 3.50 left but no linked item, so it is not booked.
    EXPECT_EQ(sales, (QStringList { "0 2 1.5 3", "0 0 1 2" }));
    // One receipt for the PLU stage and one for the department remainders.
    EXPECT_EQ(receipts, (QStringList { "[] 0 0", "[] 0 0" }));
    // The unreadable record raises an error and the read goes on. The unknown PLU 99 raises none,
    // as its amount is still covered by the department's remainder.
    EXPECT_EQ(errors,
        (QStringList {
            QStringLiteral("Σφάλμα"), QStringLiteral("Δεν βρέθηκε συνδεμένο είδος στο τμήμα 2") }));
    // Each file read is kept under a dated name.
    const QStringList kept = QDir(folder()).entryList({ QStringLiteral("$*.001*") }, QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_TRUE(kept.at(0).startsWith(QStringLiteral("$DnDeptm.001.20"))) << kept.at(0).toStdString();
    EXPECT_EQ(bytesOf(kept.at(0)), salesHeader + "01,2,5.00\r\n002,1,\"3,50\"\r\n");
    EXPECT_TRUE(kept.at(1).startsWith(QStringLiteral("$PLSales.001.20"))) << kept.at(1).toStdString();

    // A file that no read took (left by a run that failed) is put aside, not read as the next run's.
    put(QStringLiteral("$DnDeptm.001"), salesHeader + "01,9,99.00\r\n");
    // The third run succeeds but leaves no file, so the stage fails; were the old file read in its
    // place, 99.00 would be booked.
    resultAtRun(3, "0");
    sales.clear();
    EXPECT_EQ(d.ReadSales({}), 1);
    EXPECT_TRUE(sales.isEmpty());
    // One file from the first read and one just put aside. Two within the same second still count
    // as two, since a taken name gets "-2".
    EXPECT_EQ(QDir(folder()).entryList({ QStringLiteral("$DnDeptm.001.20*") }, QDir::Files).size(), 2);
}

TEST_F(Casio3000Test, ScanningSalesAreBookedByTheirCodeAfterTheRegisterIsReset)
{
    TCasio3000DM &d = open();
    resultAtRun(1, "0");
    atRun(1, QStringLiteral("$DnDeptm.001"), salesHeader + "1,3,6.00\r\n");
    resultAtRun(2, "0");
    // A PLU file with only its header passes the stage, books nothing and closes no receipt.
    atRun(2, QStringLiteral("$PLSales.001"), salesHeader);
    resultAtRun(3, "0");
    atRun(3, QStringLiteral("$DnSales.001"),
        salesHeader
            + "1,\"4006381333931E\",2,4.00\r\n2,\"EEEEEEEEEEEEEE\",0,0\r\n3,\"1234567EEEEEEE\",1,1.00\r\n"
              "4,\"2900001EEEEEEE\",1,1.50\r\n");
    QStringList asked;
    EditEvents(d)->OnLookupItem = [&d, &asked](const QString &code) {
        asked << code;
        // Three outcomes by code: the first is found with department 1, 1234567 is not found, and
        // 2900001 is found without a department.
        EditItemRecord(d)->Found = code == u"1234567" ? 0 : 1;
        EditItemRecord(d)->Department = code == u"4006381333931" ? 1 : 0;
        EditItemRecord(d)->VatCode = QStringLiteral("2");
        EditItemRecord(d)->DeviceVatCode = QStringLiteral("2");
    };
    EditEvents(d)->OnLookupDepartment = [&d](qint32) {
        EditItemRecord(d)->Found = 1;
        EditItemRecord(d)->Price = 2;
    };

    EXPECT_EQ(d.ReadSales(windowLog()), 0);
    EXPECT_EQ(runs().at(2), (QStringList { "Z", folder() + "$DnSales.001", "26", profileArgument(), "-T" }));
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("Πωλήσεις Τμημάτων ... OK"),
            QStringLiteral("Πωλήσεις PLU Codes ... OK"), QStringLiteral("Πωλήσεις Scaning Codes ... "),
            QStringLiteral("Μηδενισμός πωλήσεων"),
            QStringLiteral("Η ταμιακή θα παραμείνει εκτός λειτουργίας για μερικά λεπτά ... OK") }));
    // Codes as read without their letters E; the empty one is not asked for.
    EXPECT_EQ(asked, (QStringList { "4006381333931", "1234567", "2900001" }));
    // The line without a department is booked but takes nothing off a department.
    EXPECT_EQ(sales, (QStringList { "0 2 2 4", "0 1 1.5 1.5", "0 1 2 2" }));
    // Unlike an unknown PLU, an unknown scanning code is reported. Neither error stops the stage.
    EXPECT_EQ(errors,
        (QStringList { QStringLiteral("Δεν βρέθηκε το είδος 1234567 "),
            QStringLiteral("Δεν έχει ορισθεί το Φορολογικό τμήμα 2900001") }));
    // The scanning receipt, then the departments' remainder (the PLU file sold nothing).
    EXPECT_EQ(receipts.size(), 2);
}

TEST_F(Casio3000Test, AFailedLaterStageBooksNoRemaindersAndNamesTheDepartmentFileRead)
{
    TCasio3000DM &d = open();
    resultAtRun(1, "0");
    atRun(1, QStringLiteral("$DnDeptm.001"), salesHeader + "1,1,4.00\r\n");
    resultAtRun(2, "0");
    atRun(2, QStringLiteral("$PLSales.001"), salesHeader + "1,1,1.00\r\n");
    // These lines have 19 characters, so nothing follows the first 20 and the scanning stage uses
    // up all three attempts, runs 3 to 5.
    for (int run = 3; run <= 5; ++run)
        atRun(run, QStringLiteral("ECR.LOG"), "14.12.2026 10:00:00\r\n");
    EditEvents(d)->OnLookupItem = [&d](const QString &) {
        EditItemRecord(d)->Found = 1;
        EditItemRecord(d)->Department = 1;
        EditItemRecord(d)->VatCode = QStringLiteral("2");
        EditItemRecord(d)->DeviceVatCode = QStringLiteral("2");
    };
    int departmentsAsked = 0;
    EditEvents(d)->OnLookupDepartment = [&departmentsAsked](qint32) { ++departmentsAsked; };

    EXPECT_EQ(d.ReadSales(windowLog()), 1);
    EXPECT_EQ(runs().size(), 5);
    EXPECT_EQ(runs().at(2), (QStringList { "Z", folder() + "$DnSales.001", "26", profileArgument(), "-T" }));
    const QStringList copies = QDir(folder()).entryList({ QStringLiteral("$DnDeptm.001.20*") }, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    // The log closes with the kept department file, because its remainder of 3.00 was never booked
    // and the file is where it can still be found.
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("Πωλήσεις Τμημάτων ... OK"),
            QStringLiteral("Πωλήσεις PLU Codes ... OK"), QStringLiteral("Πωλήσεις Scaning Codes ... Απέτυχε"),
            QStringLiteral("Διαβάστηκε αλλά δεν καταχωρήθηκε: ") + folder() + copies.at(0) }));
    EXPECT_EQ(bytesOf(copies.at(0)), salesHeader + "1,1,4.00\r\n");
    // The PLU sale was booked with its own receipt before the scanning stage failed, and it is not
    // taken back.
    EXPECT_EQ(sales, QStringList { "0 1 1 1" });
    EXPECT_EQ(receipts.size(), 1);
    EXPECT_EQ(departmentsAsked, 0);
}

TEST_F(Casio3000Test, AProgramThatDoesNotEndIsKilledAndTheRunFails)
{
    // Long enough for the fake program to log its start on a loaded machine; far below its 30 s hang.
    CasioTransferSettings().RunTimeoutMs = 2000;
    TCasio3000DM &d = open();
    // A killed run leaves no result code, so it is tried again like any other; all three attempts
    // must hang for the transfer to fail this way.
    for (int run = 1; run <= 3; ++run)
        hangAtRun(run);
    ASSERT_TRUE(d.BuildPluFile());
    ASSERT_TRUE(fill(d, { { QStringLiteral("1") } }));

    // The window goes on taking its events while the driver waits.
    bool windowEvent = false;
    // The test runs no event loop of its own, so this timer can fire only inside the loop in which
    // the driver waits.
    QTimer::singleShot(50, [&windowEvent] { windowEvent = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    // About 6 s in real time: three timeouts of 2 s. The 10 s pauses between the attempts pass at
    // once on the tick clock.
    EXPECT_EQ(d.SendPluFile(windowLog()), 1);
    // Each hanging program was killed rather than waited for to its end.
    EXPECT_LT(elapsed.elapsed(), 3 * 30000);
    EXPECT_TRUE(windowEvent);
    EXPECT_EQ(runs().size(), 3);
    // The error box appears once for each killed run, not once for the transfer, and names the
    // register by its description.
    EXPECT_EQ(answers.Texts(),
        QStringList(3, QStringLiteral("Πρόβλημα στην επικοινωνία με την ταμειακή (Ταμειακή 1)")));
    EXPECT_EQ(log, QStringList { QStringLiteral("Ενημέρωση PLU Codes ... Απέτυχε") });
}

TEST_F(Casio3000Test, TheFe5000SendsItemTextsUnconverted)
{
    struct Case
    {
        std::unique_ptr<TCasio3000DM> driver;
        const char *model;
        QByteArray description;
    };
    // Both byte strings spell the fixture's default description, ΓΑΛΑ: the first in DOS Greek, the
    // second in Windows Greek.
    Case cases[] = { { std::make_unique<TCasio3000DM>(), "CASIO FE3000", "\x82\x80\x8A\x80" },
        { std::make_unique<TCasio4000DM>(), "CASIO FE4000", "\x82\x80\x8A\x80" },
        { std::make_unique<TCasio5000DM>(), "CASIO FE5000", "\xC3\xC1\xCB\xC1" } };
    // The fake program's run count is kept in a file and goes on from one driver to the next, so
    // each driver's single run needs the next number.
    int run = 0;
    for (Case &c : cases) {
        resultAtRun(++run, "0");
        TCasio3000DM &d = open(settings(), std::move(c.driver));
        EXPECT_EQ(d.Status().ModelName, QString::fromLatin1(c.model));
        ASSERT_TRUE(d.BuildPluFile());
        ASSERT_TRUE(fill(d, { { QStringLiteral("1") } }));
        EXPECT_EQ(d.SendPluFile({}), 0);
        // The description starts at index 7, after five digits, a comma and a quotation mark;
        // index 3 is the row of PLU 1.
        EXPECT_EQ(linesOf(QStringLiteral("$UpPLU.001")).at(3).mid(7, 4), c.description) << c.model;
    }
}

TEST(CasioRegistration, EveryCodeMakesItsDriverWithItsDefaults)
{
    TFiscalDriverFactory factory(FiscalDriverModels());
    ASSERT_TRUE(RegisterCasioDrivers(factory));
    struct Expected
    {
        qint32 code;
        const char *model;
        quint8 paramForm;
        qsizetype settingsSize;
    };
    for (const Expected &e :
        { Expected { 4, "CASIO FE3000", 11, 204 }, Expected { 15, "CASIO FE4000", 11, 204 },
            Expected { 16, "CASIO FE5000", 11, 204 }, Expected { 2, "CASIO FE300T", 10, 144 } }) {
        const std::unique_ptr<T_PointOfSalesDM> d = factory.Create(e.code);
        ASSERT_TRUE(d) << e.code;
        // The name comes from the Qt meta-object, so a driver class without its own Q_OBJECT would
        // report its base class and fail here.
        EXPECT_STREQ(d->metaObject()->className(), factory.ClassName(e.code).toLatin1().constData());
        EXPECT_EQ(d->Status().ModelName, QString::fromLatin1(e.model));
        // Called through the base class, where Settings() is a method; in TCasio3000DM the same
        // name is the field with the decoded record.
        EXPECT_EQ(d->Settings().Mode, 0);
        EXPECT_EQ(d->Status().ParamFormKind, e.paramForm);
        // Before any Connect the default settings string is all zeros and as long as the model's
        // record: 204 bytes for the FE3000 family, 144 for the FE300T.
        EXPECT_EQ(d->Status().DefaultParams, QByteArray(e.settingsSize, '\0'));
    }
}

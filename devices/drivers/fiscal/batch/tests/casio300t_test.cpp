/*
 * Drives TCasio300TDM through connecting, sending items and reading sales, and checks what it
 * leaves behind: program runs, files in the programs' folder, log lines and booked sales. A test
 * connects the driver with open(), scripts what a given run leaves with atRun() or hangAtRun(),
 * and sets the lookup events that answer for the host. Runs are counted from the start of a test,
 * so a second ReadSales continues with runs 3 and 4. The sales tests centre on one rule: figures
 * taken from the register are booked once or kept under a dated name, never lost or booked twice.
 */
#include "CasioFixture.h"
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/batch/TCasio300TDM.h"

#include <devices/fiscal/CasioConfig.h>

#include <stdexcept>

class Casio300TTest : public CasioTest
{
protected:
    // Both programs must be present before a test connects: Connect fails as soon as the receiving
    // one is gone, as the first test shows.
    void SetUp() override
    {
        installProgram(QStringLiteral("bartx.com"));
        installProgram(QStringLiteral("BarRx.EXE"));
    }

    // The programs' folder given the Windows way, relative to the program folder, without its separator.
    static TCasio300TConfig settings(quint8 machine = 1)
    {
        TCasio300TConfig config = TCasio300TConfig::Defaults();
        config.DriverFolder = QStringLiteral(".\\Casio Files");
        config.MachineNo = machine;
        return config;
    }

    // Wires the driver before Connect, so that messages raised while connecting are recorded too.
    // A failed Connect is noted as a test failure but does not stop the test, since EXPECT_TRUE
    // goes on.
    TCasio300TDM &open(const TCasio300TConfig &config = settings())
    {
        wire(d);
        EXPECT_TRUE(d.Connect(config.Encode(), {}, {}, {}, {}, {}, {}));
        return d;
    }

    // The contents of the kept copies of a sales file ("<name>.<date>"), in name order.
    QList<QByteArray> keptCopies(const QString &name) const
    {
        QList<QByteArray> copies;
        const QDir dir(folder());
        // The dot in the pattern keeps the plain file out: "$PLSales.001" itself does not match
        // "$PLSales.001.*", so only dated copies are returned.
        for (const QString &entry : dir.entryList({ name + QStringLiteral(".*") }, QDir::Files, QDir::Name))
            copies << bytesOf(entry);
        return copies;
    }

    // googletest builds a new fixture object for each test, so every test starts with an
    // unconnected driver.
    TCasio300TDM d;
};

TEST_F(Casio300TTest, OpensWithBothProgramsAndRepairsTheRegisterNumberAndItemMaximum)
{
    // An empty record is refused outright and leaves the driver in the error state; only a record
    // that has bytes is read and repaired.
    TCasio300TDM empty;
    EXPECT_FALSE(empty.Connect(QByteArray(), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(empty.Status().State, PosDriverState::DriverError);

    struct Case
    {
        quint8 machine;
        qint32 items;
        quint8 machineRead;
        qint32 itemsRead;
    };
    // Values out of range go back to a fixed default and are not clamped to the nearest limit:
    // machine 17 becomes 1, not 16, and item maximum -1 becomes 4800, not 0. The last case holds
    // the accepted edges, 16 and 0, which must stay as given.
    for (const Case &c : { Case { 0, 99999, 1, 4800 }, Case { 17, -1, 1, 4800 }, Case { 16, 0, 16, 0 } }) {
        TCasio300TConfig config = settings(c.machine);
        config.ScanMax = c.items;
        TCasio300TDM driver;
        ASSERT_TRUE(driver.Connect(config.Encode(), {}, {}, {}, {}, {}, {}));
        EXPECT_EQ(driver.Settings.MachineNo, c.machineRead) << int(c.machine);
        EXPECT_EQ(driver.Settings.ScanMax, c.itemsRead) << c.items;
        EXPECT_EQ(driver.ProgramsFolder, folder());
    }
    // A string shorter than the record is read as far as it goes.
    TCasio300TDM shortString;
    // Machine number 5 differs from the fallback 1, so reading it back proves that it came from
    // the shortened record and not from a repair.
    ASSERT_TRUE(shortString.Connect(settings(5).Encode().left(142), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(shortString.Settings.MachineNo, 5);

    // Only the receiving program is removed. The sending one is still there, and Connect must fail
    // all the same.
    QFile::remove(folder() + QStringLiteral("BarRx.EXE"));
    TCasio300TDM withoutReceiver;
    EXPECT_FALSE(withoutReceiver.Connect(settings().Encode(), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(withoutReceiver.Status().State, PosDriverState::DriverError);
}

TEST_F(Casio300TTest, ItemsGoOutAsOneFileInCodeOrderThroughTheSendProgram)
{
    // Machine 0 is repaired to 1 on connecting, which is why the run below gets "01".
    open(settings(0));
    ASSERT_TRUE(d.BuildPluFile());
    // The code has 14 digits and the file takes 13, so it is written as 5201234567890. It is added
    // first but comes last in the file, which shows the sorting by code. The double quotes in the
    // text become hyphens.
    ASSERT_TRUE(d.FillPluRecord(*itemRows({ { QStringLiteral("52012345678901"), 0, 0,
        QStringLiteral("Τυρί \"φέτα\""), QStringLiteral("3"), 7.9 } })));
    ASSERT_TRUE(fill(d,
        { { QStringLiteral("123"), 2, 0, QStringLiteral("Πίτα"), QStringLiteral("2"), 1.5 },
            { QStringLiteral("12A") }, // not all digits: skipped
            { QStringLiteral("77"), 1 }, // item type 1: skipped
            { QStringLiteral("88"), 0, 0, QStringLiteral("Ζ"), QStringLiteral("9") } }));
    // The unknown "9" is reported, yet code 88 is still written, with "-01" and "0 " where the
    // known "2" gives "01" and "02".
    EXPECT_EQ(errors, QStringList { QStringLiteral("(88) Άγνωστο τμήμα ") });

    EXPECT_EQ(d.SendPluFile(windowLog()), 0);
    EXPECT_EQ(log, QStringList { QStringLiteral("Ενημέρωση PLU Codes ... OK") });
    EXPECT_EQ(runs(), (QList<QStringList> { { folder() + QStringLiteral("$Upitems.001"), "01", "51" } }));
    EXPECT_EQ(workingFolders(), QStringList { temp.path() + QStringLiteral("/Casio Files") });
    // Prices are written in cents over eight digits: 1.5 becomes 00000150 and 7.9 becomes
    // 00000790. Descriptions are padded with blanks to 14 bytes inside their quotes.
    EXPECT_EQ(bytesOf(QStringLiteral("$Upitems.001")),
        QByteArray("0000000000088,00000123,\"Z             \",\"-01\",01,\"0 \"\r\n"
                   "0000000000123,00000150,\"\xCD\x49\x54\x41          \",\"01\",01,\"02\"\r\n"
                   "5201234567890,00000790,\"\x54\x59\x50\x49 -\xD0\x45\x54\x41-   \",\"02\",01,\"03\"\r\n"));
    // One program run costs one pause of 333 ms; ReadSales below makes two runs and so expects
    // twice that.
    EXPECT_EQ(pausedMs, 333);

    // Nothing offered, nothing sent.
    ASSERT_TRUE(d.BuildPluFile());
    EXPECT_EQ(d.SendPluFile(windowLog()), 0);
    EXPECT_EQ(runs().size(), 1);

    // An item file that cannot be written is neither sent nor reported as sent.
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("$Upitems.001")));
    // A folder under the item file's name makes opening that file for writing fail, whatever
    // rights the test runs with.
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("$Upitems.001")));
    log.clear();
    ASSERT_TRUE(fill(d, { { QStringLiteral("123") } }));
    EXPECT_EQ(d.SendPluFile(windowLog()), 1);
    EXPECT_EQ(log, QStringList { QStringLiteral("Ενημέρωση PLU Codes ... Απέτυχε") });
    EXPECT_EQ(runs().size(), 1);
}

TEST_F(Casio300TTest, SalesAreReceivedAndBookedInCents)
{
    open(settings(3));
    QByteArray departments;
    // A department line holds number, pieces and cents, so this is 2 pieces for 250 cents. The
    // item lines below have the last two the other way round: 250 cents, then 2 pieces.
    departments += "01,2,250\r\n";
    // Lines up to 45 go five past the 40 that are read, so that the limit shows in the departments
    // asked for.
    for (int n = 2; n <= 45; ++n)
        departments += QByteArray::number(n) + ",1,100\r\n";
    atRun(1, QStringLiteral("$DnDeptm.001"), departments);
    // Only the first line may reach the item lookup: the second has no amount and no pieces, and
    // the third is no record at all. The code is looked up without its leading zeros.
    atRun(2, QStringLiteral("$PLSales.001"), "0000000000123,250,2\r\n0000000000456,0,0\r\nnonsense\r\n");
    QStringList asked;
    EditEvents(d)->OnLookupItem = [this, &asked](const QString &code) {
        asked << code;
        if (code == u"123") {
            EditItemRecord(d)->Found = 1;
            EditItemRecord(d)->Department = 1;
            EditItemRecord(d)->VatCode = QStringLiteral("2");
            EditItemRecord(d)->DeviceVatCode = QStringLiteral("2");
        }
    };
    QList<qint32> departmentsAsked;
    EditEvents(d)->OnLookupDepartment = [this, &departmentsAsked](qint32 department) {
        departmentsAsked << department;
        EditItemRecord(d)->Found = 1;
    };

    EXPECT_EQ(d.ReadSales(windowLog()), 0);
    EXPECT_EQ(runs(),
        (QList<QStringList> { { folder() + QStringLiteral("$DnDeptm.001"), "03", "62" },
            { folder() + QStringLiteral("$PLSales.001"), "03", "54" } }));
    EXPECT_EQ(log,
        (QStringList {
            QStringLiteral("Πωλήσεις Τμημάτων ... OK"), QStringLiteral("Πωλήσεις PLU Codes ... OK") }));
    EXPECT_EQ(asked, QStringList { "123" });
    ASSERT_FALSE(sales.isEmpty());
    // 250 cents for 2 pieces are booked as quantity 2, price 1.25 and total 2.5.
    EXPECT_EQ(sales.first(), QStringLiteral("0 2 1.25 2.5"));
    // Department 1 is sold out by the item; of the others only the first 40 lines count.
    QList<qint32> expected;
    // Departments 2 to 40 make 39 sales, which with the one item sale gives the 40 expected below.
    for (qint32 n = 2; n <= 40; ++n)
        expected << n;
    EXPECT_EQ(departmentsAsked, expected);
    EXPECT_EQ(sales.size(), 1 + 39);
    EXPECT_EQ(sales.last(), QStringLiteral("0 1 1 1"));
    EXPECT_EQ(receipts.size(), 2);
    EXPECT_EQ(errors, QStringList { QStringLiteral("Σφάλμα") });
    EXPECT_EQ(pausedMs, 2 * 333);
}

TEST_F(Casio300TTest, AReceiveThatLeavesNoFileBooksNothingAgain)
{
    open();
    // Files under the plain names before the run: left by a read that never got to book them.
    put(QStringLiteral("$DnDeptm.001"), "1,1,100\r\n");
    put(QStringLiteral("$PLSales.001"), "0000000000123,100,1\r\n");
    EditEvents(d)->OnLookupItem = [this](const QString &) { EditItemRecord(d)->Found = 1; };
    EditEvents(d)->OnLookupDepartment = [this](qint32) { EditItemRecord(d)->Found = 1; };

    // No run is scripted to leave a file here, so whatever was booked could only come from the old
    // files. They have to be moved aside before the programs run.
    EXPECT_EQ(d.ReadSales(windowLog()), 0);
    EXPECT_EQ(runs().size(), 2);
    EXPECT_TRUE(sales.isEmpty());
    EXPECT_TRUE(receipts.isEmpty());
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("$PLSales.001")));
    // Never booked by this read, and not thrown away either.
    EXPECT_EQ(keptCopies(QStringLiteral("$DnDeptm.001")), QList<QByteArray> { "1,1,100\r\n" });
    EXPECT_EQ(keptCopies(QStringLiteral("$PLSales.001")), QList<QByteArray> { "0000000000123,100,1\r\n" });
    // A run that ends without leaving a file still counts as OK; it is taken as a register with
    // nothing to report.
    EXPECT_EQ(log,
        (QStringList {
            QStringLiteral("Πωλήσεις Τμημάτων ... OK"), QStringLiteral("Πωλήσεις PLU Codes ... OK") }));
}

TEST_F(Casio300TTest, AReceiveThatDoesNotEndBooksNothing)
{
    CasioTransferSettings().RunTimeoutMs = 3000; // long enough for the first run on a loaded machine
    open();
    // The second run is the one that receives the item sales; the department run before it ends
    // normally.
    hangAtRun(2);
    // The hung receive has left its file before it was killed.
    atRun(2, QStringLiteral("$PLSales.001"), "0000000000123,100,1\r\n");
    EditEvents(d)->OnLookupItem = [this](const QString &) { EditItemRecord(d)->Found = 1; };

    // The return value is 0 even though the receive was cut off. The failure shows only in the
    // message, which names the register.
    EXPECT_EQ(d.ReadSales(windowLog()), 0);
    EXPECT_TRUE(sales.isEmpty());
    EXPECT_EQ(answers.Texts(),
        QStringList { QStringLiteral("Πρόβλημα στην επικοινωνία με την ταμειακή (Ταμειακή 1)") });
}

TEST_F(Casio300TTest, SalesWhoseBookingFailedAreKeptForTheNextTry)
{
    open();
    // The department has 3 pieces for 600 cents and the item takes 2 for 250, so unlike in the
    // earlier test the item does not use up the department.
    atRun(1, QStringLiteral("$DnDeptm.001"), "01,3,600\r\n");
    atRun(2, QStringLiteral("$PLSales.001"), "0000000000123,250,2\r\n");
    EditEvents(d)->OnLookupItem = [this](const QString &code) {
        EditItemRecord(d)->Found = code == u"123" ? 1 : 0;
        EditItemRecord(d)->Department = 1;
        EditItemRecord(d)->VatCode = QStringLiteral("2");
        EditItemRecord(d)->DeviceVatCode = QStringLiteral("2");
    };
    EditEvents(d)->OnLookupDepartment = [this](qint32) { EditItemRecord(d)->Found = 1; };
    // The host cannot store the first receipt.
    bool hostDown = true;
    EditEvents(d)->OnCloseReceipt = [&](const QString &, const QDateTime &, double, double) {
        if (hostDown)
            throw std::runtime_error("database unavailable");
        receipts << QStringLiteral("stored");
    };

    // The host's exception must pass through ReadSales to the caller, and both files must already
    // be kept by then, because the register's figures exist nowhere else.
    EXPECT_THROW(d.ReadSales(windowLog()), std::runtime_error);
    const QList<QByteArray> departments { "01,3,600\r\n" };
    const QList<QByteArray> items { "0000000000123,250,2\r\n" };
    EXPECT_EQ(keptCopies(QStringLiteral("$DnDeptm.001")), departments);
    EXPECT_EQ(keptCopies(QStringLiteral("$PLSales.001")), items);
    // Two lines for the receives and two for the kept files. The check is an ASSERT because log[2]
    // and log[3] are read next.
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("Διαβάστηκε αλλά δεν καταχωρήθηκε: ") + folder()
        + QStringLiteral("$DnDeptm.001.")))
        << log[2].toStdString();
    EXPECT_TRUE(log[3].startsWith(QStringLiteral("Διαβάστηκε αλλά δεν καταχωρήθηκε: ") + folder()
        + QStringLiteral("$PLSales.001.")))
        << log[3].toStdString();

    // The next read finds the register empty: the earlier sales are still there, untouched.
    hostDown = false;
    log.clear();
    sales.clear();
    // Files were scripted for runs 1 and 2 only, so runs 3 and 4 leave none. The kept copies are
    // neither booked by this read nor changed by it.
    EXPECT_EQ(d.ReadSales(windowLog()), 0);
    EXPECT_EQ(runs().size(), 4);
    EXPECT_TRUE(sales.isEmpty());
    EXPECT_EQ(keptCopies(QStringLiteral("$DnDeptm.001")), departments);
    EXPECT_EQ(keptCopies(QStringLiteral("$PLSales.001")), items);
}

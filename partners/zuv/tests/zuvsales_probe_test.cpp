// Trials run by hand over the test server (HESTOVA_FB_SERVER) for the sales
// import: the file imported twice, two stations released together, a station
// killed at a random moment and the file imported again. They print their figures:
//   partners_zuv_tests --gtest_also_run_disabled_tests
//       --gtest_filter=ZuvSalesProbe.DISABLED_Trials   (HESTOVA_PROBE_TRIALS=20 by default)
#include "zuvfixture.h"

#include <partners/zuv/ZuvSalesImport.h>

#include <core/appfolder.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>

#include <testsupport/probechild.h>

#include <QElapsedTimer>
#include <QFile>

#include <iostream>

#include <gtest/gtest.h>

namespace {

constexpr int Days = 10;
// ProbeFile must write this many lines for each date and till: stand() counts a receipt with any
// other number as not whole.
constexpr int LinesPerReceipt = 3;

// Ten days of both tills, three lines a receipt: 20 receipts of 12.40 + 3.00 + 4.00.
QByteArray ProbeFile()
{
    // The codes carry leading zeros that barcode 123 and item code 777 of the fixture lack, so the
    // expected receipts also depend on the look-up finding them.
    QString text;
    for (int day = 1; day <= Days; ++day)
        for (const char *till : {"01", "02"}) {
            const QString prefix = QStringLiteral("%1/03/2026 %2 ").arg(day, 2, 10, QChar(u'0')).arg(QLatin1String(till));
            text += prefix + QStringLiteral("000123 2 10 2,4\r\n");
            text += prefix + QStringLiteral("000 1 3 0\r\n");
            text += prefix + QStringLiteral("0777 1 3,33 0,67\r\n");
        }
    return ConvertCodePage(text, CodePageWindowsGreek);
}

// Not a trial of its own but the body of the child processes that the trials start by this test's
// name. The folder and the database come from the environment the parent passes, and the settings
// from that database.
TEST(ZuvSalesProbeStation, DISABLED_Import)
{
    SetProgramFolder(qEnvironmentVariable("HESTOVA_PROBE_FOLDER"));
    ScopedDataMod dataMod(qEnvironmentVariable("HESTOVA_PROBE_DB"));
    RunProbeChild([] {
        fb::Transaction transaction(&DataMod->IBase);
        transaction.setParams(DataMod->IBTransaction.params());
        TZuvSalesImport import(transaction, TZuvSettings::Load());
        import.SiteNumber = 7;
        import.OperatorId = 3;
        try {
            import.ImportSales();
        } catch (const EZuvFileError &) {
            // A normal end here: the other station may have finished the file and deleted it
            // first.
            return QStringLiteral("no file");
        }
        // The parent prints this answer when a trial of two stations fails.
        return QStringLiteral("refused=%1 skipped=%2").arg(import.Refused.size()).arg(import.Skipped.size());
    });
}

class ZuvSalesProbe : public ZuvTest
{
protected:
    // The check comes before the base SetUp because databasePath() is built from the server
    // prefix. A skip here returns at once, and the test body does not run.
    void SetUp() override
    {
        if (TestDatabase::serverPrefix().isEmpty())
            GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
        ZuvTest::SetUp();
        // The stations are other processes and get the settings through TZuvSettings::Load, not
        // from this object.
        settings.Save();
    }
    QString databasePath() const override { return TestDatabase::serverPrefix() + u':' + db.path(); }

    void writeFile() const
    {
        // The file is closed when this object goes out of scope, so its content is complete before
        // a station is started.
        QFile file(ZuvSalesFileName(settings.SalesPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ProbeFile());
    }
    QProcessEnvironment environment() const { return ProbeEnvironment(databasePath(), db.folder()); }
    static void clear()
    {
        exec(QStringLiteral("DELETE FROM ITEMSALE"));
        exec(QStringLiteral("DELETE FROM RECEIPT"));
    }
    // Receipts, lines, receipts not whole (lines or value), and the lines' value.
    struct Stand
    {
        int receipts = 0;
        int lines = 0;
        int broken = 0;
        double value = 0;
    };
    // Reads through committed() because the rows are written by other processes.
    Stand stand() const
    {
        Stand s;
        s.receipts = committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt();
        s.lines = committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt();
        s.value = committed(QStringLiteral("SELECT COALESCE(SUM(IS_VALUE), 0) FROM ITEMSALE")).toDouble();
        // Adds two counts: receipts with a wrong number of lines or a value off by more than
        // 0.001, and lines without a receipt. A receipt with no lines has a null SUM, which makes
        // the value test unknown, but its count of 0 already differs from 3.
        s.broken = committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT R WHERE (SELECT COUNT(*) FROM ITEMSALE S WHERE "
                                        "S.RC_ID = R.RC_ID AND S.IS_POS = R.RC_POS) <> %1 OR ABS(R.RC_VALUE - (SELECT "
                                        "SUM(S.IS_VALUE) FROM ITEMSALE S WHERE S.RC_ID = R.RC_ID AND S.IS_POS = "
                                        "R.RC_POS)) > 0.001")
                           .arg(LinesPerReceipt))
                       .toInt()
            + committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE S WHERE NOT EXISTS (SELECT 1 FROM RECEIPT R WHERE "
                                   "R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS)"))
                  .toInt();
        return s;
    }
    static QString text(const Stand &s)
    {
        return QStringLiteral("%1 receipts, %2 lines, value %3, %4 not whole")
            .arg(s.receipts)
            .arg(s.lines)
            .arg(s.value, 0, 'f', 2)
            .arg(s.broken);
    }
};

TEST_F(ZuvSalesProbe, DISABLED_Trials)
{
    const int trials = ProbeTrials();
    const int receipts = 2 * Days;
    // 20 receipts of 19.40 make 388.00.
    const double whole = receipts * 19.4;
    const QString file = ZuvSalesFileName(settings.SalesPath);
    // The file twice (written again: a complete run deletes it).
    clear();
    // A lone run's time from its start: the window the kills below fall in.
    qint64 alone = 0;
    // The first run stores 20 receipts and the second must pass them all by, so the count stays at
    // 20. Only the first run is timed, as the second has nothing to store.
    for (int run = 0; run < 2; ++run) {
        writeFile();
        TProbeChild child("ZuvSalesProbeStation.DISABLED_Import", environment());
        QElapsedTimer clock;
        clock.start();
        QString answer;
        child.Go();
        child.Wait(answer);
        if (run == 0)
            alone = clock.elapsed();
    }
    std::cout << "the file twice: " << text(stand()).toStdString() << std::endl;
    EXPECT_EQ(stand().receipts, receipts);

    int notOnce = 0;
    // Both stations read the same file, so without the claim on each receipt the count could go
    // above 20. The file must be gone whichever of them finishes last.
    for (int trial = 0; trial < trials; ++trial) {
        clear();
        writeFile();
        TProbeChild first("ZuvSalesProbeStation.DISABLED_Import", environment());
        TProbeChild second("ZuvSalesProbeStation.DISABLED_Import", environment());
        first.Go();
        second.Go();
        QString a, b;
        first.Wait(a);
        second.Wait(b);
        const Stand s = stand();
        if (s.receipts != receipts || s.broken)
            ++notOnce;
        EXPECT_EQ(s.receipts, receipts) << text(s).toStdString() << " " << a.toStdString() << " / " << b.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
    std::cout << "two stations together, " << trials << " trials: " << notOnce << " not once and whole" << std::endl;

    int left = 0;
    int partial = 0;
    int finished = 0;
    for (int trial = 0; trial < trials; ++trial) {
        clear();
        writeFile();
        // The lone run's time bounds the moment of the kill, so that kills tend to fall while
        // receipts are being written.
        KillProbeAtRandom("ZuvSalesProbeStation.DISABLED_Import", environment(), alone);
        const Stand killed = stand();
        if (killed.broken)
            ++partial;
        // Counts the kills that fell between the first and the last receipt, 1 to 19 stored; only
        // these show a later run completing a half-done file.
        if (killed.receipts > 0 && killed.receipts < receipts)
            ++left;
        // The file is deleted only after a complete import, so if it is gone nothing is left for a
        // second run.
        if (QFile::exists(file)) {
            RunProbeToEnd("ZuvSalesProbeStation.DISABLED_Import", environment());
        }
        const Stand after = stand();
        if (after.receipts == receipts && !after.broken && !QFile::exists(file))
            ++finished;
        // Each receipt is committed with its lines, so a kill at any moment may leave receipts out
        // but none in part.
        EXPECT_FALSE(killed.broken) << text(killed).toStdString();
        EXPECT_EQ(after.receipts, receipts) << text(after).toStdString();
        // The value is summed over the lines, so a line stored twice shows here even when the
        // number of receipts is right.
        EXPECT_DOUBLE_EQ(after.value, whole);
    }
    std::cout << "killed at random within a lone run's " << alone << " ms, " << trials << " trials: " << left << " killed part-way, " << partial
              << " with a receipt not whole, " << finished << " finished whole and once by the next run" << std::endl;
}

} // namespace

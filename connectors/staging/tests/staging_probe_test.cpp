// Trials run by hand over the test server (HESTOVA_FB_SERVER) and the staging
// peer for the delivery-note import: two stations released together, a station
// killed at a random moment and the notes imported again. They print their figures:
//   connectors_staging_tests --gtest_also_run_disabled_tests
//       --gtest_filter=StagingProbe.DISABLED_Trials   (HESTOVA_PROBE_TRIALS=20 by default)
#include <testsupport/staging/stagingpeer.h>

#include <connectors/erp/ConnectorSettings.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/probechild.h>

#include <QElapsedTimer>

#include <iostream>

#include <gtest/gtest.h>

using namespace ConnectorSettings;

namespace {

// The two sizes fix every expected figure: 50 notes of 4 lines at 2.5 units make 200 lines and 500
// units. The staging rows and the checks both take them from here.
constexpr int Notes = 50;
constexpr int LinesPerNote = 4;

// Body of one station, run in a child process that DISABLED_Trials starts by this very name. It
// checks nothing itself; its outcome goes back as the text the lambda returns.
TEST(StagingProbeStation, DISABLED_Import)
{
    SetProgramFolder(qEnvironmentVariable("HESTOVA_PROBE_FOLDER"));
    ScopedDataMod dataMod(qEnvironmentVariable("HESTOVA_PROBE_DB"));
    RunProbeChild([] {
        TZeuxiRemoteDbaseDM connector;
        bool loaded = false;
        connector.LoadSettings(loaded);
        fb::Transaction transaction(&DataMod->IBase);
        transaction.setParams(DataMod->IBTransaction.params());
        TStagingExchange exchange(transaction);
        exchange.Connector = &connector;
        // Comes after LoadSettings, because the connection string is one of the settings.
        connector.IsConnected(exchange.Connected);
        exchange.SiteNumber = 1;
        const bool failed = exchange.RunDeliveryNoteImport();
        int taken = 0;
        // Notes taken by the other station are known only by the wording of their error line, so a
        // reworded message would leave the count at 0.
        for (const TStagingErrorLine &line : exchange.Errors)
            if (line.Comment.contains(QStringLiteral("άλλη εισαγωγή")))
                ++taken;
        // The trials search this text for "taken=0", so its form matters. A count of 10 prints
        // taken=10, which does not match.
        return QStringLiteral("failed=%1 taken=%2 errors=%3").arg(failed).arg(taken).arg(exchange.Errors.size());
    });
}

class StagingProbe : public StagingPeerTest
{
protected:
    void SetUp() override
    {
        if (TestDatabase::serverPrefix().isEmpty())
            GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
        StagingPeerTest::SetUp();
        // A skip inside the base set-up only leaves that function, so it has to be asked for again
        // here before the database is touched.
        if (IsSkipped())
            return;
        addSiteVat();
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (5, 'ΔΑ', 26)"));
        exec(QStringLiteral("UPDATE BRANCH SET ACC_ID = 1 WHERE BR_ID = 1"));
        exec(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (2, 'ERP', 'Κεντρική ERP', 1)"));
        addItem(1, QStringLiteral("I1"), QStringLiteral("111"), 1);
        storeSettings([](TBinaryRecord &record) {
            record.SetText(ZeuxiIdleSeriesCell(1), Layout::ZeuxiCellCapacity, QStringLiteral("ΔΑ"));
        });
        // The lines of a note are alike, so each note must store 4 rows and 10 units. Both places
        // of %1 take the note's number.
        for (int note = 1; note <= Notes; ++note)
            for (int line = 0; line < LinesPerNote; ++line)
                pg(QStringLiteral("INSERT INTO SM_O_StockLines (DocCode, FromCode, DocSeries, DocNumber, RegDate, ToCode, "
                                  "ItemCode, BarCode, Quantity) VALUES ('ΔΑ-%1', 'ERP', 'A', %1, DATE '2026-12-01', '1', "
                                  "'I1', '111', 2.5)")
                       .arg(note));
    }
    QString databasePath() const override { return TestDatabase::serverPrefix() + u':' + db.path(); }

    QProcessEnvironment environment() const { return ProbeEnvironment(databasePath(), db.folder()); }
    // Lines go before the headers they point to by RC_ID. The staging rows stay, so the next
    // import finds all 50 notes to bring in again.
    static void clear()
    {
        exec(QStringLiteral("DELETE FROM ITEMSALE"));
        exec(QStringLiteral("DELETE FROM RECEIPT"));
    }
    struct Stand
    {
        int notes = 0;
        int lines = 0;
        int broken = 0;
        double units = 0;
    };
    // An empty ITEMSALE has a NULL sum, read here as 0. A header with no lines at all counts as
    // broken, as does one with 3 or 5.
    Stand stand() const
    {
        Stand s;
        s.notes = committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt();
        s.lines = committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt();
        s.units = committed(QStringLiteral("SELECT COALESCE(SUM(IS_QUANT), 0) FROM ITEMSALE")).toDouble();
        s.broken = committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT R WHERE (SELECT COUNT(*) FROM ITEMSALE S WHERE "
                                        "S.RC_ID = R.RC_ID AND S.IS_POS = R.RC_POS) <> %1")
                             .arg(LinesPerNote))
                       .toInt();
        return s;
    }
    static QString text(const Stand &s)
    {
        return QStringLiteral("%1 notes, %2 lines, %3 units, %4 not whole")
            .arg(s.notes)
            .arg(s.lines)
            .arg(s.units)
            .arg(s.broken);
    }
};

TEST_F(StagingProbe, DISABLED_Trials)
{
    const int trials = ProbeTrials();
    int notOnce = 0;
    int saidSo = 0;
    qint64 longest = 0;
    for (int trial = 0; trial < trials; ++trial) {
        clear();
        // Both children are made before the clock starts, then let go one right after the other.
        TProbeChild first("StagingProbeStation.DISABLED_Import", environment());
        TProbeChild second("StagingProbeStation.DISABLED_Import", environment());
        QElapsedTimer clock;
        clock.start();
        first.Go();
        second.Go();
        QString a, b;
        first.Wait(a);
        second.Wait(b);
        // The longest run of a pair is kept for the second loop, where it is handed to
        // KillProbeAtRandom.
        longest = std::max(longest, clock.elapsed());
        const Stand s = stand();
        // Fewer than 50 notes means some were lost, more means some were stored twice.
        if (s.notes != Notes || s.broken)
            ++notOnce;
        // A trial counts once even if both stations listed notes, and also when a child's text
        // lacks the figure altogether.
        if (!a.contains(QStringLiteral("taken=0")) || !b.contains(QStringLiteral("taken=0")))
            ++saidSo;
        EXPECT_EQ(s.notes, Notes) << text(s).toStdString() << " " << a.toStdString() << " / " << b.toStdString();
        EXPECT_DOUBLE_EQ(s.units, Notes * LinesPerNote * 2.5);
    }
    std::cout << "two stations together, " << trials << " trials: " << notOnce << " not once and whole, " << saidSo
              << " with notes listed as another import's" << std::endl;

    int left = 0;
    int partial = 0;
    int finished = 0;
    for (int trial = 0; trial < trials; ++trial) {
        clear();
        KillProbeAtRandom("StagingProbeStation.DISABLED_Import", environment(), longest);
        const Stand killed = stand();
        if (killed.broken)
            ++partial;
        // Only a kill that leaves 1 to 49 notes is part-way; one before the first commit or after
        // the last is not.
        if (killed.notes > 0 && killed.notes < Notes)
            ++left;
        // Nothing is cleared before this run. With 17 notes left by the kill it has to add the
        // other 33 and leave those 17 alone.
        RunProbeToEnd("StagingProbeStation.DISABLED_Import", environment());
        const Stand after = stand();
        if (after.notes == Notes && !after.broken)
            ++finished;
        EXPECT_FALSE(killed.broken) << text(killed).toStdString();
        EXPECT_EQ(after.notes, Notes) << text(after).toStdString();
    }
    std::cout << "killed at random, " << trials << " trials: " << left << " killed part-way, " << partial
              << " with a note not whole, " << finished << " finished whole and once by the next run" << std::endl;
}

} // namespace

// Trials run by hand on the staging peer (HESTOVA_ODBC_TEST) for the posting of a
// partner's delivery file into Smile: the file posted twice, and a posting killed
// at a random moment and the file posted again. They print their figures:
//   connectors_smile_tests --gtest_also_run_disabled_tests
//       --gtest_filter=SmilePostingProbe.DISABLED_Trials   (HESTOVA_PROBE_TRIALS=20 by default)
#include "smilepeer.h"

#include <connectors/erp/RemoteRecords.h>
#include <connectors/smile/SmileDeliveryPosting.h>

#include <testsupport/probechild.h>

#include <QElapsedTimer>

#include <iostream>

#include <gtest/gtest.h>

namespace {

// Shared by the posting in the child process and by the totals the trials expect, so both change
// together.
constexpr int Documents = 100;

// The file's documents: 100 of two lines, 1 unit at 1.00 and 2 units at 0.50 (24% VAT).
void PostFile(odbc::Connection &connection)
{
    TSmileDocSeries series;
    series.id = 2;
    series.code = QStringLiteral("ΔΑΠ");
    series.desc = QStringLiteral("Δελτίο αποστολής");
    series.kind = 2;
    series.stockKind = 2;
    series.accountKind = 12;
    TSmileDeliveryPosting posting(connection, 4, [](const QString &) {});
    for (int document = 1; document <= Documents; ++document)
        for (int line = 1; line <= 2; ++line) {
            TRemoteDocumentLineRecord record;
            record.SupplierCode = QStringLiteral("00173");
            // Padded with zeros to 8 digits, so document 7 is 00000007. The numbers are the same
            // in every run, which is what makes a second posting a repeat of the first.
            record.DocNumber = QStringLiteral("%1").arg(document, 8, 10, QChar(u'0'));
            record.DocDate = QDateTime(QDate(2024, 3, 6), QTime());
            record.DeliveryDate = QDateTime(QDate(2024, 3, 7), QTime());
            // Gives 1000001 and 1000002, the item codes the fixture seeds.
            record.LineCode = QStringLiteral("100000%1").arg(line);
            record.Quantity = line;
            // Both lines are worth 1.00 (1 * 1.00 and 2 * 0.50), so a whole document has a net
            // value of 2.00.
            record.Price = line == 1 ? 1 : 0.5;
            posting.PostLine(record, document, series);
        }
    // Lines are handed over one by one, so this call marks the end of the file and has to come
    // after the last of them.
    posting.Finish();
}

// Body of the child process, which the trials start by this test's name. It is a plain TEST
// because the fixture would seed the peer again; the link comes from the environment instead.
TEST(SmilePostingProbeStation, DISABLED_Post)
{
    odbc::Connection connection;
    connection.Open(qEnvironmentVariable("HESTOVA_PROBE_LINK"));
    RunProbeChild([&connection] {
        PostFile(connection);
        return QStringLiteral("posted");
    });
}

class SmilePostingProbe : public SmilePeerTest
{
protected:
    void SetUp() override
    {
        SmilePeerTest::SetUp();
        if (IsSkipped())
            return;
        run(QStringLiteral("INSERT INTO Supplier (pFileId, pCode, pName) VALUES (9, '10000', 'CARREFOUR')"));
        run(QStringLiteral("INSERT INTO VAT VALUES (1, '1', 24)"));
        // VAT and stock items are seeded once and survive clear(), so every posting finds the same
        // master data.
        run(QStringLiteral("INSERT INTO StockItem (sFileId, sCode, sVATCode, sUnitsRel) VALUES (101, '1000001', '1', 1), "
                           "(102, '1000002', '1', 1)"));
        run(QStringLiteral("UPDATE FixtureSlots SET n = 4"));
    }
    QProcessEnvironment environment() const
    {
        // Starts from the parent's own environment, so the child keeps the settings it needs to
        // start and only gains the link.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HESTOVA_PROBE_LINK"), link());
        return environment;
    }
    void clear()
    {
        // PurchDocs comes last because the stock and account rows refer to its pdFileId.
        for (const char *table : {"PurchTrans", "StockTrans", "SupplTrans", "PurchDocs"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }
    // Headers, lines, account rows, the supplier's charge, and the documents not
    // whole (a header without its two lines, its totals or its account row).
    QString stand(int &broken, int &headers, double &charged)
    {
        // One statement reads all five figures. COALESCE makes the charge of an empty table 0, and
        // makes a header whose total is still null count as not whole.
        const QList<QVariantList> counts =
            rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM PurchDocs), (SELECT COUNT(*) FROM StockTrans), "
                                "(SELECT COUNT(*) FROM SupplTrans), (SELECT COALESCE(SUM(ptNetValue), 0) FROM SupplTrans), "
                                "(SELECT COUNT(*) FROM PurchDocs pd WHERE COALESCE(pd.pdNetValue, 0) <> 2 OR (SELECT "
                                "COUNT(*) FROM StockTrans st WHERE st.stDocOrigin = pd.pdFileId) <> 2 OR (SELECT "
                                "COUNT(*) FROM SupplTrans pt WHERE pt.ptDocOrigin = pd.pdFileId) <> 1)"));
        const QVariantList &c = counts.first();
        headers = c.at(0).toInt();
        charged = c.at(3).toDouble();
        broken = c.at(4).toInt();
        return QStringLiteral("%1 headers, %2 lines, %3 account rows, charged %4, %5 not whole")
            .arg(headers)
            .arg(c.at(1).toInt())
            .arg(c.at(2).toInt())
            .arg(charged, 0, 'f', 2)
            .arg(broken);
    }
};

TEST_F(SmilePostingProbe, DISABLED_Trials)
{
    const int trials = ProbeTrials();
    int broken = 0;
    int headers = 0;
    double charged = 0;
    clear();
    // The longer of the two undisturbed postings becomes the time range for the random kills
    // below.
    qint64 longest = 0;
    for (int run = 0; run < 2; ++run) {
        TProbeChild child("SmilePostingProbeStation.DISABLED_Post", environment());
        QElapsedTimer clock;
        // The clock starts once the child object exists and stops at its answer, so the measured
        // time covers the posting and not the construction of that object.
        clock.start();
        QString answer;
        child.Go();
        child.Wait(answer);
        longest = std::max(longest, clock.elapsed());
    }
    std::cout << "the file twice: " << stand(broken, headers, charged).toStdString() << std::endl;
    // The second posting of the same file must add nothing: still 100 headers and 100 * 2.00 =
    // 200.00 charged, not 400.00.
    EXPECT_EQ(headers, Documents);
    EXPECT_DOUBLE_EQ(charged, Documents * 2.0);

    int left = 0;
    int partial = 0;
    int finished = 0;
    for (int trial = 0; trial < trials; ++trial) {
        // Without this the documents of the trial before would still be there, and the kill would
        // hit a posting with nothing left to add.
        clear();
        KillProbeAtRandom("SmilePostingProbeStation.DISABLED_Post", environment(), longest);
        const QString killed = stand(broken, headers, charged);
        // Must be read before the next stand() call, which replaces these values with those after
        // the repeated posting.
        if (broken)
            ++partial;
        // Counts only kills that landed between the first and the last document. Those that came
        // too early or too late are in neither figure, so a low count means the trials proved
        // little.
        if (headers > 0 && headers < Documents)
            ++left;
        EXPECT_EQ(broken, 0) << killed.toStdString();
        // The same file is posted again over what the kill left; it has to add the absent
        // documents without charging the present ones twice.
        RunProbeToEnd("SmilePostingProbeStation.DISABLED_Post", environment());
        const QString after = stand(broken, headers, charged);
        // Comparing doubles for equality works here because sums of 2.00 are exact in binary.
        if (!broken && headers == Documents && charged == Documents * 2.0)
            ++finished;
        EXPECT_EQ(headers, Documents) << after.toStdString();
        EXPECT_DOUBLE_EQ(charged, Documents * 2.0);
    }
    std::cout << "killed at random, " << trials << " trials: " << left << " killed part-way, " << partial
              << " with a document not whole, " << finished << " finished whole and once by the next posting"
              << std::endl;
}

} // namespace

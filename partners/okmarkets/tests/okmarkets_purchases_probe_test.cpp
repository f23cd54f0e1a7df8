// Trials run by hand over the test server (HESTOVA_FB_SERVER) for the purchases
// import: the file imported twice, two stations released together, a station
// killed at a random moment and the file imported again. They print their figures:
//   partners_okmarkets_tests --gtest_also_run_disabled_tests
//       --gtest_filter=OkPurchasesProbe.DISABLED_Trials   (HESTOVA_PROBE_TRIALS=20 by default)
#include <partners/okmarkets/OkPurchases.h>

#include <documents/model/DocumentTotals.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/fiscalyear.h>
#include <testsupport/onlineposting.h>
#include <testsupport/probechild.h>
#include <testsupport/storedrows.h>

#include <QElapsedTimer>
#include <QFile>

#include <iostream>

#include <gtest/gtest.h>

using namespace OkPurchases;

namespace {

// Together with the lines per document and 12.40 a line, a whole import is worth 20 x 3 x 12.40 =
// 744.00, the value that the trials compare with.
constexpr int Documents = 20;
constexpr int LinesPerDocument = 3;

// The file: 20 documents of 3 lines of the type given, 6 units at 12.40 a line.
QStringList ProbeFile(const QString &type)
{
    QStringList lines;
    // Numbers run from 1001 to 1020 behind the type, so the two types never share a document
    // number. The lines of a document follow one another and repeat its totals: 30,00 net, 7,20
    // VAT and 37,20 in all are three times the line's 10,00, 2,40 and 12,40.
    for (int d = 1; d <= Documents; ++d)
        for (int l = 1; l <= LinesPerDocument; ++l)
            lines << QStringList{QStringLiteral("099999999"), QStringLiteral("S1"), QStringLiteral("099999999"),
                                 QStringLiteral("ΟΚ Α.Ε."), QStringLiteral("05/03/2024"), type,
                                 QStringLiteral("Παραστατικό"), type + QStringLiteral("-Α-%1").arg(1000 + d),
                                 QStringLiteral("30,00"), QStringLiteral("7,20"), QStringLiteral("37,20"),
                                 QStringLiteral("100200"), QStringLiteral("5201234567890"), QStringLiteral("Γάλα"),
                                 QString::number(l), QStringLiteral("2"), QStringLiteral("5,00"),
                                 QStringLiteral("10,00"), QStringLiteral("0"), QStringLiteral("0"),
                                 QStringLiteral("10,00"), QStringLiteral("24"), QStringLiteral("2,40"),
                                 QStringLiteral("12,40"), QStringLiteral("1,99")}
                         .join(QChar(0x1E));
    return lines;
}

// One station's import of the file: what it stored and what it passed by.
QString ImportFile(const QStringList &file)
{
    fb::Transaction transaction(&DataMod->IBase);
    // Takes over the parameters of the data module's own transaction, so the trial runs under the
    // same transaction settings.
    transaction.setParams(DataMod->IBTransaction.params());
    int taken = 0;
    // Log is set before ImportLines so that no message is missed, and ClearStaging runs ahead of
    // the import in the same transaction.
    TOkPurchaseImport import(transaction, 1, 1);
    import.Log = [&taken](const QString &text) {
        // Recognises a document passed by through the wording of the message, so a change of that
        // wording in the import would leave the count at 0.
        if (text.contains(QStringLiteral("από άλλη εισαγωγή")))
            ++taken;
    };
    import.ClearStaging();
    import.ImportLines(file);
    transaction.commit();
    // The parent compares this answer word for word with taken=0.
    return QStringLiteral("taken=%1").arg(taken);
}

// The station's side of the trials, run in a child process that finds its folder, database and
// document type in environment variables. The trials start it by its full name, given as a string,
// so a renamed test must be renamed there too.
TEST(OkPurchasesProbeStation, DISABLED_Import)
{
    SetProgramFolder(qEnvironmentVariable("HESTOVA_PROBE_FOLDER"));
    ScopedDataMod dataMod(qEnvironmentVariable("HESTOVA_PROBE_DB"));
    LoadAppSettings();
    // The file is built before RunProbeChild takes over, so the work handed to it is the import
    // alone.
    const QStringList file = ProbeFile(qEnvironmentVariable("HESTOVA_PROBE_TYPE"));
    RunProbeChild([&file] { return ImportFile(file); });
}

class OkPurchasesProbe : public DataModTest
{
protected:
    void SetUp() override
    {
        // The check comes before the base set-up, so without a server no database is prepared;
        // GTEST_SKIP also returns from SetUp at once.
        if (TestDatabase::serverPrefix().isEmpty())
            GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
        DataModTest::SetUp();
        // The rows from here on match fields of ProbeFile: the rate of 24, supplier S1 with its
        // tax number, and below them the item's supplier code and barcode.
        exec(QStringLiteral("UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (3, 'Γ', 24, 24) "
                            "MATCHING (VAT_ID)"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM) VALUES (10, 1, 'S1', "
                            "'ΟΚ', '099999999')"));
        exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC, PM1_ID) VALUES (1, '1', 'Μετρητά', 1)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, PA_ID) VALUES (40, 'ΤΑΓ', 'Αγορά', "
                            "22, 1)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, PA_ID) VALUES (41, 'ΔΑΠ', "
                            "'Δελτίο Παραλαβής', 26, 1)"));
        // Links each document type of the file to a series: ΤΙΠ to series 40 of kind 22, ΔΑΠ to
        // series 41 of kind 26. These are updates, so they rely on OKREF already holding the two
        // types.
        exec(QStringLiteral("UPDATE OKREF SET REF_ID = 40 WHERE REF_TYPE = 2 AND OK_RDATA = 'ΤΙΠ'"));
        exec(QStringLiteral("UPDATE OKREF SET REF_ID = 41 WHERE REF_TYPE = 2 AND OK_RDATA = 'ΔΑΠ'"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_SUPCODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (1, 'A1', "
                            "'100200', 'Γάλα', 'Γάλα', 3)"));
        // Valid from well before the date of the documents, 5 March 2024.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1) VALUES (1, 1, "
                            "'5201234567890', '2020-01-01')"));
        // The documents' date falls in this year, whose totals stand() rebuilds.
        AddFiscalYear([](const QString &sql) { exec(sql); }, 1, 2024);
    }
    void TearDown() override
    {
        // TearDown runs even after a skip in SetUp, when posting was never touched. Otherwise it
        // is switched off here, because the trials end with it on.
        if (!IsSkipped())
            TOnlinePosting::Switch(false);
        DataModTest::TearDown();
    }
    // The path goes through the server because the stations are separate processes that open the
    // same database at the same time as this one.
    QString databasePath() const override { return TestDatabase::serverPrefix() + u':' + db.path(); }

    static void exec(const QString &sql)
    {
        DataMod->ExecSQL(sql, true);
        // Makes sure a transaction is active for the next statement, whatever ExecSQL did with the
        // current one.
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }
    // Each read begins a new transaction, so it sees what the child processes have committed since
    // the last one. The old transaction is committed, not rolled back, to keep any changes made in
    // it.
    static QVariant value(const QString &sql)
    {
        if (DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.commit();
        DataMod->IBTransaction.start();
        return fb::SelectValue(DataMod->IBTransaction, sql);
    }
    // Lines and payments go before the receipts they belong to. The totals are emptied as well,
    // since amounts left from an earlier trial would no longer match the documents.
    static void clear()
    {
        for (const char *table : {"ITEMSALE", "PAYMENT", "RECEIPT", "ITEMPTOTAL", "ACCOUNTTOTAL"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }
    // Adds the document type to the probe's environment, where the child's test reads it.
    QProcessEnvironment environment(const QString &type) const
    {
        QProcessEnvironment environment = ProbeEnvironment(databasePath(), db.folder());
        environment.insert(QStringLiteral("HESTOVA_PROBE_TYPE"), type);
        return environment;
    }

    // How the stored documents stand: documents, lines, documents not whole, the
    // lines' value, and (with posting) whether the totals are those of the documents.
    struct Stand
    {
        int documents = 0;
        int lines = 0;
        int broken = 0;
        double value = 0;
        // Stays true when posting is off, as the totals are then not compared.
        bool totalsTrue = true;
    };
    static Stand stand(bool posting)
    {
        Stand s;
        s.documents = value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt();
        s.lines = value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt();
        s.value = value(QStringLiteral("SELECT COALESCE(SUM(IS_VALUE), 0) FROM ITEMSALE")).toDouble();
        // Counts receipts that do not have exactly three lines and one payment, then adds lines
        // that have no receipt. A receipt with two of its lines counts 1; three lines without a
        // receipt count 3.
        s.broken = value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT R WHERE (SELECT COUNT(*) FROM ITEMSALE S WHERE "
                                        "S.RC_ID = R.RC_ID AND S.IS_POS = R.RC_POS) <> %1 OR (SELECT COUNT(*) FROM "
                                        "PAYMENT P WHERE P.RC_ID = R.RC_ID AND P.PT_POS = R.RC_POS) <> 1")
                           .arg(LinesPerDocument))
                       .toInt()
            + value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE S WHERE NOT EXISTS (SELECT 1 FROM RECEIPT R WHERE "
                                   "R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS)"))
                  .toInt();
        if (posting) {
            // Puts both totals tables into one list: the letter tells them apart, the zeros fill
            // the account rows up to the same number of columns, and the order makes two readings
            // comparable row by row.
            const QString totals = QStringLiteral(
                "SELECT 'I' AS T, IP_ID, FP_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2 FROM ITEMPTOTAL UNION ALL SELECT 'A', "
                "ACC_ID, FP_ID, ATL_V1, ATL_V2, 0, 0 FROM ACCOUNTTOTAL ORDER BY 1, 2, 3");
            // Called only for its side effect: it ends the current transaction and starts a new
            // one, so the totals are read as last committed.
            value(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            const QStringList posted = StoredRows(DataMod->IBTransaction, totals);
            // Recomputes the totals from the documents and compares them with those posted. The
            // rebuilt totals stay in the database, so a difference shows in this call only, and an
            // import that follows posts on top of the rebuilt ones.
            RebuildYearTotals(DataMod->IBTransaction, 1, 1);
            DataMod->IBTransaction.commit();
            DataMod->IBTransaction.start();
            s.totalsTrue = StoredRows(DataMod->IBTransaction, totals) == posted;
        }
        return s;
    }
    static QString text(const Stand &s)
    {
        return QStringLiteral("%1 documents, %2 lines, value %3, %4 not whole%5")
            .arg(s.documents)
            .arg(s.lines)
            .arg(s.value, 0, 'f', 2)
            .arg(s.broken)
            .arg(s.totalsTrue ? QString() : QStringLiteral(", totals differ from the documents'"));
    }
};

// Runs three trials for each of the four pairs of type and posting. With 20 trials a pair starts 2
// + 40 + 40 = 82 stations, 328 in all. The checks are EXPECT, so one bad trial does not stop the
// others and the figures are still printed.
TEST_F(OkPurchasesProbe, DISABLED_Trials)
{
    const int trials = ProbeTrials();
    const double whole = Documents * LinesPerDocument * 12.4;
    for (const QString &type : {QStringLiteral("ΤΙΠ"), QStringLiteral("ΔΑΠ")}) {
        for (const bool posting : {false, true}) {
            TOnlinePosting::Switch(posting);
            const QString setting = QStringLiteral("%1 (kind %2), posting %3")
                                        .arg(type, type == u"ΤΙΠ" ? QStringLiteral("22") : QStringLiteral("26"),
                                             posting ? QStringLiteral("on") : QStringLiteral("off"));
            // The file twice.
            clear();
            // The runs follow one another, so the second finds every document already stored and
            // must add none.
            for (int run = 0; run < 2; ++run)
                RunProbeToEnd("OkPurchasesProbeStation.DISABLED_Import", environment(type));
            const Stand twice = stand(posting);
            std::cout << setting.toStdString() << " | the file twice: " << text(twice).toStdString() << std::endl;
            EXPECT_EQ(twice.documents, Documents);

            // Two stations released together.
            int doubled = 0;
            int saidSo = 0;
            qint64 longest = 0;
            for (int trial = 0; trial < trials; ++trial) {
                clear();
                // Both stations are created before either gets its Go, so that their imports start
                // as close together as possible.
                TProbeChild first("OkPurchasesProbeStation.DISABLED_Import", environment(type));
                TProbeChild second("OkPurchasesProbeStation.DISABLED_Import", environment(type));
                QElapsedTimer clock;
                clock.start();
                first.Go();
                second.Go();
                QString a, b;
                first.Wait(a);
                second.Wait(b);
                // Keeps the longest time from Go until both stations had finished. The kill trials
                // below use it as their time limit, so they must come after this loop.
                longest = std::max(longest, clock.elapsed());
                const Stand s = stand(posting);
                // Counts any departure from 20 whole documents of 3 lines, whether something is
                // doubled, missing or wrongly totalled.
                if (s.documents != Documents || s.lines != Documents * LinesPerDocument || s.broken
                    || !s.totalsTrue)
                    ++doubled;
                if (a != u"taken=0" || b != u"taken=0")
                    ++saidSo;
                EXPECT_EQ(s.documents, Documents) << text(s).toStdString();
                // Also checks the value, since the right number of documents could still carry
                // wrong amounts.
                EXPECT_DOUBLE_EQ(s.value, whole);
            }
            std::cout << setting.toStdString() << " | two stations together, " << trials << " trials: " << doubled
                      << " not once and whole, " << saidSo << " with a document passed by as another's" << std::endl;

            // A station killed at a random moment, then the file again.
            int left = 0;
            int partial = 0;
            int finished = 0;
            for (int trial = 0; trial < trials; ++trial) {
                clear();
                KillProbeAtRandom("OkPurchasesProbeStation.DISABLED_Import", environment(type), longest);
                const Stand killed = stand(posting);
                // Read before the file is imported again, because the next run may complete what
                // the kill left behind.
                if (killed.broken || !killed.totalsTrue)
                    ++partial;
                // Counts only the kills that landed in the middle of the work: 0 documents means
                // too early, 20 means all were already stored.
                if (killed.documents > 0 && killed.documents < Documents)
                    ++left;
                // The same file again with no clean-up in between: this run has to add the missing
                // documents without doubling those already there.
                RunProbeToEnd("OkPurchasesProbeStation.DISABLED_Import", environment(type));
                const Stand after = stand(posting);
                if (after.documents == Documents && after.lines == Documents * LinesPerDocument && !after.broken
                    && after.totalsTrue)
                    ++finished;
                // A kill may leave fewer documents, but each one stored must be whole and the
                // totals must agree with what is stored.
                EXPECT_FALSE(killed.broken) << text(killed).toStdString();
                EXPECT_TRUE(killed.totalsTrue);
                EXPECT_EQ(after.documents, Documents) << text(after).toStdString();
                EXPECT_DOUBLE_EQ(after.value, whole);
            }
            std::cout << setting.toStdString() << " | killed at random, " << trials << " trials: " << left
                      << " killed part-way, " << partial << " with a document not whole or totals untrue, "
                      << finished << " finished whole and once by the next run" << std::endl;
        }
    }
}

} // namespace

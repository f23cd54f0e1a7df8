#include "transferfixture.h"

#include <exchange/replication/SettledVersion.h>

#include <QRandomGenerator>

#include <atomic>
#include <utility>
#include <thread>

namespace {

// A till of the store: its own connection to the store's database, writing in its
// own transaction, committed or abandoned when the test says.
class Till
{
public:
    explicit Till(const TestDatabase &store)
    {
        module.SetDatabaseName(store.path());
        module.SetConnected(true);
    }

    // Writes without committing.
    void Write(const QString &sql) { TransferTest::Write(module, sql); }
    void Commit()
    {
        if (module.IBTransaction.isActive())
            module.IBTransaction.commitRetaining();
    }
    // A till killed in the middle of a sale: its open transaction never commits.
    void Abandon()
    {
        if (module.IBTransaction.isActive())
            module.IBTransaction.rollback();
    }

    TIBData module;
};

// The sales document with this number, in the sales series 10 to customer 60.
QString SaleSql(int number)
{
    return QStringLiteral(
        "INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
        "RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (%1, 7, '2024-03-01', '10:00', 0, 10, '%2', 60, 0, 0, "
        "'F', 1)")
        .arg(number)
        .arg(number, 6, 10, QChar(u'0'));
}

QString DailyBarcodeSql(int number)
{
    return QStringLiteral(
        "INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT) VALUES (%1, "
        "'2024-03-01', 1, 'B%1', 1)")
        .arg(number);
}

// The daily report of the till with this number.
QString DailyZSql(int pos)
{
    return QStringLiteral("INSERT INTO DAILYZ (DZ_ID, DZ_DATE, DZ_POS, DZ_VALUE) VALUES (%1, '2024-03-01', %1, 10)")
        .arg(pos);
}

// The rows of a site, one text each, in order, one a line.
std::string Rows(TIBData &db, const QString &sql)
{
    QStringList rows;
    const auto query = fb::SelectRows(db.IBTransaction, sql);
    while (query->next())
        rows.append(query->asString(0));
    return rows.join(u'\n').toStdString();
}

const QString SalesRows
    = QStringLiteral("SELECT RC_NO || ' ' || COALESCE(RC_COMMENT, '-') FROM RECEIPT ORDER BY RC_NO");

} // namespace

class SettledVersionTest : public TransferTest
{
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        for (TIBData *db : { &source, &target }) {
            Exec(*db,
                QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (10, 'ΤΔΑ', "
                               "'Τιμολόγιο', 41)"));
            Exec(*db,
                QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (60, 'C1', "
                               "'Πελάτης', 2)"));
        }
    }

    // One run of the head office collecting the table from the store, starting
    // after the stored version and storing the version the run reached, as the
    // branch update keeps it.
    void Collect(const QString &key)
    {
        engine = NewEngine();
        Select(key, stored);
        ASSERT_TRUE(RunOk());
        stored = std::max(stored, engine->LastVersion);
    }

    int stored = 0;
};

struct StraddleCase
{
    const char *key;
    QString (*insert)(int number);
    const char *rows;
    // What the first run carries while the second row is still open.
    const char *firstRun;
    // Run on the store first, when not null.
    const char *storeSetup = nullptr;
};

class Straddle : public SettledVersionTest, public ::testing::WithParamInterface<StraddleCase>
{
};

// A row written before a run and committed after the run read a later row arrives
// with the next run, once.
TEST_P(Straddle, ARowCommittedAfterALaterOneArrivesWithTheNextRunOnce)
{
    const StraddleCase &c = GetParam();
    const QString key = QString::fromLatin1(c.key);
    const QString rows = QString::fromUtf8(c.rows);
    if (c.storeSetup)
        Exec(source, QString::fromLatin1(c.storeSetup));
    Till till(sourceDb);
    Exec(source, c.insert(1));
    till.Write(c.insert(2));
    Exec(source, c.insert(3));

    Collect(key);
    EXPECT_EQ(Rows(target, rows), c.firstRun) << Messages();
    EXPECT_LT(stored,
        Count(source,
            QStringLiteral("SELECT MAX(%1) FROM %2").arg(engine->VersionField, engine->GetTableName())));

    till.Commit();
    Collect(key);
    const std::string all = Rows(source, rows);
    EXPECT_EQ(Rows(target, rows), all) << Messages();
    const int last = Count(
        source, QStringLiteral("SELECT MAX(%1) FROM %2").arg(engine->VersionField, engine->GetTableName()));
    EXPECT_EQ(stored, last);

    Collect(key);
    EXPECT_EQ(engine->RowsCommitted, 0);
    EXPECT_EQ(Rows(target, rows), all);
}

INSTANTIATE_TEST_SUITE_P(Tables, Straddle,
    ::testing::Values(
        // Read in version order: the rows below the open one travel at once.
        StraddleCase { "RECEIPT,2", &SaleSql, "SELECT RC_NO FROM RECEIPT ORDER BY RC_NO", "000001" },
        StraddleCase { "DAILYBARCODE", &DailyBarcodeSql,
            "SELECT DB_BARCODE FROM DAILYBARCODE ORDER BY DB_BARCODE", "B1" },
        // Without its index on the version the table is read sorted: an open row
        // holds back the whole table.
        StraddleCase { "DAILYBARCODE", &DailyBarcodeSql,
            "SELECT DB_BARCODE FROM DAILYBARCODE ORDER BY DB_BARCODE", "",
            "DROP INDEX DAILYBARCODE_INDX_VERSION" }));

// A till keeps a transaction open across two runs: each run names it (its
// transaction, attachment, user and how long it has been open) and carries the
// rows before it, the rows of other tables flow, and once it commits its row and
// every row after it arrive.
TEST_F(SettledVersionTest, AnOpenTransactionIsNamedByEveryRunItHoldsBackAndNothingIsLost)
{
    Till till(sourceDb);
    Exec(source, DailyBarcodeSql(1));
    till.Write(DailyBarcodeSql(2));
    Exec(source, DailyBarcodeSql(3));
    const auto tillValue = [&till](const char *sql) {
        return fb::SelectValue(till.module.IBTransaction, QString::fromLatin1(sql)).toLongLong();
    };
    const qint64 transaction = tillValue("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE");
    const qint64 attachment = tillValue("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    const QString barcodes = QStringLiteral("SELECT DB_BARCODE FROM DAILYBARCODE ORDER BY DB_BARCODE");
    const int heldAfter = Count(source, QStringLiteral("SELECT MIN(REC_VERSION) FROM DAILYBARCODE"));
    int dailyZStored = 0;

    for (int run = 1; run <= 2; ++run) {
        Exec(source, DailyZSql(run));
        messages.clear();
        Collect(QStringLiteral("DAILYBARCODE"));
        EXPECT_EQ(Rows(target, barcodes), "B1") << run;
        ASSERT_TRUE(engine->Hold.has_value()) << run;
        const TRowHold hold = *engine->Hold;
        EXPECT_EQ(hold.After, heldAfter);
        EXPECT_EQ(hold.Transaction, transaction);
        EXPECT_EQ(hold.Attachment, attachment);
        EXPECT_EQ(hold.User, QStringLiteral("SYSDBA"));
        EXPECT_TRUE(hold.Started.isValid());
        EXPECT_GE(hold.Seconds, 0);
        EXPECT_EQ(stored, heldAfter);
        // Told after the run's header line.
        ASSERT_GE(messages.size(), 2) << run;
        EXPECT_EQ(messages.at(1), RowHoldText(hold));
        EXPECT_TRUE(messages.at(1).startsWith(QStringLiteral("Οι εγγραφές μετά την έκδοση %1 περιμένουν ανοιχτή "
                                                             "συναλλαγή %2 (χρήστης SYSDBA, σύνδεση %3) ανοιχτή από ")
                                                  .arg(heldAfter)
                                                  .arg(transaction)
                                                  .arg(attachment)))
            << Messages();

        // Another table of the same store flows meanwhile, from its own stored version.
        std::swap(stored, dailyZStored);
        Collect(QStringLiteral("DAILYZ"));
        std::swap(stored, dailyZStored);
        EXPECT_FALSE(engine->Hold.has_value());
        EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM DAILYZ")), run);
    }

    till.Commit();
    messages.clear();
    Collect(QStringLiteral("DAILYBARCODE"));
    EXPECT_FALSE(engine->Hold.has_value());
    EXPECT_EQ(Rows(target, barcodes), "B1\nB2\nB3");
    EXPECT_EQ(Messages(), "Αρχείο : Ημερήσια αναφορά Barcode");
}

// What the run tells of a hold, from what the monitoring tables gave.
TEST(RowHoldText, NamesTheStationAndWhatElseTheServerGave)
{
    TRowHold hold;
    hold.After = 41;
    EXPECT_EQ(RowHoldText(hold).toStdString(), "Οι εγγραφές μετά την έκδοση 41 περιμένουν ανοιχτή συναλλαγή");
    hold.Transaction = 907;
    hold.Attachment = 12;
    hold.User = QStringLiteral("SYSDBA");
    hold.RemoteAddress = QStringLiteral("192.168.1.21/50214");
    hold.RemoteHost = QStringLiteral("TAMEIO2");
    hold.RemoteProcess = QStringLiteral("/opt/hestova/hestova");
    hold.Started = QDateTime(QDate(2026, 3, 1), QTime(9, 58, 4));
    hold.Seconds = 3 * 3600 + 7 * 60 + 5;
    EXPECT_EQ(RowHoldText(hold).toStdString(),
        "Οι εγγραφές μετά την έκδοση 41 περιμένουν ανοιχτή συναλλαγή 907 (σταθμός TAMEIO2, διεύθυνση "
        "192.168.1.21/50214, πρόγραμμα /opt/hestova/hestova, χρήστης SYSDBA, σύνδεση 12) ανοιχτή από "
        "01/03/2026 09:58:04 (3:07:05)");
}

// Several tills sell, change their sales and get killed in the middle of them while
// the head office collects again and again: at the end the head office holds every
// committed sale of the store as the store holds it, each once.
TEST_F(SettledVersionTest, UnderAStoreLoadEveryCommittedSaleArrivesOnceAsStored)
{
    std::vector<std::unique_ptr<Till>> tills;
    for (int i = 0; i < 4; ++i)
        tills.push_back(std::make_unique<Till>(sourceDb));
    // The sales each till has written, and those of them committed.
    std::vector<QList<int>> written(tills.size()), committed(tills.size());
    QRandomGenerator random(20261214);
    int next = 1;
    int runs = 0;
    for (int step = 0; step < 250; ++step) {
        const size_t t = random.bounded(int(tills.size()));
        Till &till = *tills[t];
        const int action = random.bounded(10);
        if (action < 4) {
            till.Write(SaleSql(next));
            written[t].append(next++);
        } else if (action < 6 && !committed[t].isEmpty()) {
            const int number = committed[t].at(random.bounded(committed[t].size()));
            till.Write(QStringLiteral("UPDATE RECEIPT SET RC_COMMENT = 'Αλλαγή %1' WHERE RC_ID = %2")
                           .arg(step)
                           .arg(number));
        } else if (action < 8) {
            till.Commit();
            committed[t] = written[t];
        } else if (action < 9) {
            till.Abandon();
            written[t] = committed[t];
        } else {
            Collect(QStringLiteral("RECEIPT,2"));
            ++runs;
        }
    }
    for (auto &till : tills)
        till->Commit();
    Collect(QStringLiteral("RECEIPT,2"));

    EXPECT_GT(runs, 15);
    EXPECT_GT(Count(source, QStringLiteral("SELECT COUNT(*) FROM RECEIPT")), 30);
    const std::string atStore = Rows(source, SalesRows);
    EXPECT_EQ(Rows(target, SalesRows), atStore);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM RECEIPT")),
        Count(target, QStringLiteral("SELECT COUNT(DISTINCT RC_NO) FROM RECEIPT")));
}

// Two tills on threads of their own sell while the head office collects again and
// again on the test's thread: whatever the timing, the head office ends with the
// store's committed sales, each once.
TEST_F(SettledVersionTest, WithTillsSellingOnOtherThreadsEveryCommittedSaleArrivesOnce)
{
    // Each till sells a few sales per collection of the head office, so that the two
    // keep overlapping however fast either runs.
    constexpr int Collections = 25;
    constexpr int SalesPerCollection = 6;
    std::atomic<int> collected { 0 };
    std::atomic<int> running { 2 };
    const auto sell = [this, &collected, &running](int first) {
        Till writer(sourceDb);
        int number = first;
        for (int round = 0; round < Collections; ++round) {
            while (collected < round)
                std::this_thread::yield();
            for (int i = 0; i < SalesPerCollection; ++i, number += 2) {
                writer.Write(SaleSql(number));
                // Some sales are abandoned, as by a till killed in the middle of them,
                // and some wait in the open transaction for the next sale.
                if (number % 7 == 0)
                    writer.Abandon();
                else if (number % 3 != 0)
                    writer.Commit();
            }
        }
        writer.Commit();
        --running;
    };
    std::thread till1(sell, 1);
    std::thread till2(sell, 2);
    while (running > 0) {
        Collect(QStringLiteral("RECEIPT,2"));
        ++collected;
    }
    till1.join();
    till2.join();
    Collect(QStringLiteral("RECEIPT,2"));

    const std::string atStore = Rows(source, SalesRows);
    EXPECT_GT(
        Count(source, QStringLiteral("SELECT COUNT(*) FROM RECEIPT")), Collections * SalesPerCollection);
    EXPECT_EQ(Rows(target, SalesRows), atStore);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM RECEIPT")),
        Count(target, QStringLiteral("SELECT COUNT(DISTINCT RC_NO) FROM RECEIPT")));
}

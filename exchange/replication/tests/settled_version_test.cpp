#include "transferfixture.h"

#include <QRandomGenerator>

#include <atomic>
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
        // No index on the version: an open row holds back the whole table.
        StraddleCase { "DAILYBARCODE", &DailyBarcodeSql,
            "SELECT DB_BARCODE FROM DAILYBARCODE ORDER BY DB_BARCODE", "" }));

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

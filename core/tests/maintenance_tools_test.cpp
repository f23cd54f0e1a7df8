/*
 * Checks the maintenance tools against a real test database: counting and clearing the application
 * tables, the low disk rule, and backup and restore with their windows. The first fixture seeds
 * rows through the generators, so the tests can compare rows and generator values before and after
 * a clear. The service tests follow what a run leaves in the stored settings: the step count for
 * the next progress estimate and the name of the last backup file. Messages to the user are caught
 * by a MessageAnswerer, which records them and supplies the answer.
 */
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/maintenance/BackUpForm.h>
#include <core/maintenance/DiskSpace.h>
#include <core/maintenance/MaintTables.h>
#include <core/maintenance/ServiceRuns.h>
#include <core/maintenance/ServiceSteps.h>
#include <core/maintenance/TableClear.h>
#include <core/maintenance/UtilFClearForm.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

QVariant value(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

// Starts the transaction again if the statement left it inactive, so a following value() or exec()
// has one to work in.
void exec(const QString &sql)
{
    DataMod->ExecSQL(sql, true);
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
}

// A step of 0 reads the generator without advancing it, and RDB$DATABASE is used because it holds
// exactly one row. The name is put into the SQL text since it cannot be a parameter.
qint64 generator(const QString &name)
{
    return value(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(name)).toLongLong();
}

// Items, prices, sales lines, payments and accounts keyed from their generators.
class MaintenanceTablesTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // A fatal failure in the base SetUp only returns from that method, so it has to be tested
        // here before the database is used.
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 3; ++i) {
            exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC2, VAT_ID, REC_DATE) "
                                "VALUES (GEN_ID(ITEM_SEQ, 1), 'C%1', 'Είδος', 1, CURRENT_DATE)")
                     .arg(i));
            // GEN_ID with step 0 gives the key just taken by the item above, which ties each price
            // to its item. The barcodes run from 20000000000 to 20000000002.
            exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1) "
                                "VALUES (GEN_ID(ITEMPRICE_SEQ, 1), GEN_ID(ITEM_SEQ, 0), '2000000000%1', CURRENT_DATE)")
                     .arg(i));
        }
        // Counted before the insert below, hence the added one.
        accounts = value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNT")).toLongLong() + 1;
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE) VALUES (GEN_ID(ACCOUNT_SEQ, 1), 'A1', 2)"));
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IP_ID, IT_BARCODE, IS_DATE, IS_TIME, ACC_ID) "
                            "VALUES (GEN_ID(ITEMSALE_SEQ, 1), 1, 1, 1, '20000000000', CURRENT_DATE, CURRENT_TIME, 1)"));
    }

    // The seeded accounts and the one added.
    qint64 accounts = 0;

    // Row counts alone, in the order CountMaintenanceTables returns them, so a whole state can be
    // compared in one line.
    QList<qint64> counts()
    {
        QList<qint64> rows;
        const QList<TTableCount> list = CountMaintenanceTables(DataMod->IBTransaction);
        for (const TTableCount &count : list)
            rows.append(count.rows);
        return rows;
    }
};

TEST_F(MaintenanceTablesTest, CountsTheSixTablesInOrderWithTheirGreekNames)
{
    const QList<TTableCount> list = CountMaintenanceTables(DataMod->IBTransaction);
    // Stops the test on a wrong size, because the lines below index up to element 5.
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[0].caption, QStringLiteral("Είδη"));
    EXPECT_EQ(list[3].caption, QStringLiteral("Κινήσεις ειδών"));
    EXPECT_EQ(list[5].caption, QStringLiteral("Λογαριασμοί"));
    EXPECT_EQ(counts(), (QList<qint64>{3, 3, 0, 1, 0, accounts}));
}

TEST_F(MaintenanceTablesTest, ClearEmptiesTheTablesAndNewKeysStartAtOne)
{
    QString error;
    ASSERT_TRUE(ClearApplicationTables(*DataMod, error)) << error.toStdString();
    EXPECT_EQ(counts(), (QList<qint64>{0, 0, 0, 0, 0, 0}));
    for (const QString &name : {QStringLiteral("ITEM_SEQ"), QStringLiteral("ITEM_VER"), QStringLiteral("ITEMPRICE_SEQ"),
                                QStringLiteral("PRICEVER_SEQ"), QStringLiteral("ITEMSALE_SEQ"),
                                QStringLiteral("ACCOUNT_SEQ"), QStringLiteral("ACCOUNT_VER")})
        EXPECT_EQ(generator(name), 0) << name.toStdString();
    // With the generator at 0, the next step of 1 hands out key 1. This call advances the
    // generator itself.
    EXPECT_EQ(value(QStringLiteral("SELECT GEN_ID(ITEM_SEQ, 1) FROM RDB$DATABASE")).toLongLong(), 1);
}

// Firebird generators lie outside transaction control, so rolling back the deletes does not bring
// back a generator that was reset. A failed clear must therefore leave both as they were, or new
// rows could take keys that stored rows still hold.
TEST_F(MaintenanceTablesTest, FailedClearKeepsRowsAndGenerators)
{
    exec(QStringLiteral("CREATE EXCEPTION E_KEEP_ACCOUNT 'kept'"));
    // Makes the delete on ACCOUNT fail, whatever was deleted before it in the same clear.
    exec(QStringLiteral("CREATE TRIGGER ACCOUNT_KEEP FOR ACCOUNT BEFORE DELETE AS BEGIN EXCEPTION E_KEEP_ACCOUNT; END"));
    const qint64 itemKey = generator(QStringLiteral("ITEM_SEQ"));
    const qint64 saleKey = generator(QStringLiteral("ITEMSALE_SEQ"));
    const qint64 priceVersion = generator(QStringLiteral("PRICEVER_SEQ"));
    // At 0 a reset generator could not be told from an untouched one.
    ASSERT_GT(itemKey, 0);

    QString error;
    EXPECT_FALSE(ClearApplicationTables(*DataMod, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(counts(), (QList<qint64>{3, 3, 0, 1, 0, accounts}));
    EXPECT_EQ(generator(QStringLiteral("ITEM_SEQ")), itemKey);
    EXPECT_EQ(generator(QStringLiteral("ITEMSALE_SEQ")), saleKey);
    EXPECT_EQ(generator(QStringLiteral("PRICEVER_SEQ")), priceVersion);
    // A new item takes a key no stored item has.
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC2, VAT_ID, REC_DATE) "
                        "VALUES (GEN_ID(ITEM_SEQ, 1), 'NEW', 'Νέο', 1, CURRENT_DATE)"));
    // The three seeded items plus the new one; a repeated key would have kept the insert from
    // adding a row.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), 4);
}

TEST_F(MaintenanceTablesTest, ClearWindowAsksWithNoAsDefaultAndRefreshesTheGrid)
{
    int defaultButton = 0;
    int answer = mrNo;
    // The lambda captures by reference, so changing answer later changes the reply to the next
    // question. Only questions record their default button; other messages just get the answer.
    MessageAnswerer answerer([&](const MessageRequest &request) {
        if (request.routine == MessageRoutine::AskQuestion)
            defaultButton = request.defaultButton;
        return answer;
    });
    auto *form = new TUtilFClearForm;
    form->RefreshCounts();
    EXPECT_EQ(form->Counts->item(0, 1)->text(), QStringLiteral("3"));
    form->BtnDeleteClick();
    EXPECT_EQ(defaultButton, int(mrNo));
    // The No answer leaves the three items in place.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), 3);

    form = new TUtilFClearForm;
    // Must be set before the click, which asks the question at once.
    answer = mrYes;
    form->BtnDeleteClick();
    // Stops here on a wrong row count, since item() returns null for a row that does not exist.
    ASSERT_EQ(form->Counts->rowCount(), 6);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(form->Counts->item(row, 1)->text(), QStringLiteral("0"));
    delete form;
}

struct DiskCase
{
    double databaseMB;
    double freeMB;
    bool low;
};

class DiskIsLowTest : public ::testing::TestWithParam<DiskCase>
{
};

TEST_P(DiskIsLowTest, TwiceTheDatabaseAgainstTheFreeSpace)
{
    EXPECT_EQ(DiskIsLow(GetParam().databaseMB, GetParam().freeMB), GetParam().low);
}

// The disk is low when free space is at most twice the database size, equality included: for 3000
// the limit is 6000, so 6000 is low and 6001 is not. The last row shows that fractions count: 2 x
// 0.5 is 1, below 1.01.
INSTANTIATE_TEST_SUITE_P(Threshold, DiskIsLowTest,
                         ::testing::Values(DiskCase{3000, 5999, true}, DiskCase{3000, 6000, true},
                                           DiskCase{3000, 6001, false}, DiskCase{0.5, 1.01, false}));

// Backups and restores run on a database with the program's own synchronous writes.
class MaintenanceServiceTest : public DataModTest
{
protected:
    MaintenanceServiceTest() : DataModTest(TestDatabase::Synchronous) {}
};

// The first three values are those of a fresh test database. A stored 0 is no usable total for a
// progress display, so reading it gives 500.
TEST_F(MaintenanceServiceTest, StepCountsDefaultAndBelowOneGivesFiveHundred)
{
    EXPECT_EQ(StoredBackupSteps(), 500);
    EXPECT_EQ(StoredRestoreSteps(), 1017);
    EXPECT_EQ(StoredRebuildSteps(), 1000);
    SetAppInfoInt(QStringLiteral("BACKUP_STEPS"), 0);
    EXPECT_EQ(StoredBackupSteps(), 500);
}

// Relies on the disk of the test database having more free space than twice its small size.
TEST_F(MaintenanceServiceTest, SmallDatabaseOnThisDiskIsNotLow)
{
    EXPECT_FALSE(IsDatabaseDiskLow());
}

TEST_F(MaintenanceServiceTest, BackupStoresItsLineCountAndFileThenRestoreReadsIt)
{
    const QString file = db.folder() + QStringLiteral("/copy.gbk");
    TStepCounter counter;
    // The stored count is just the estimate for this run; afterwards the lines actually counted
    // take its place.
    counter.Start(StoredBackupSteps());
    ASSERT_TRUE(RunFileBackup(file, counter));
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_GT(counter.Count(), 0);
    EXPECT_EQ(StoredBackupSteps(), counter.Count());
    EXPECT_EQ(StoredBackupFile(), file);

    // Added after the backup, so the row must be gone once the restored copy is in use.
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE) VALUES (99, 'LOST', 2)"));
    TStepCounter restoreCounter;
    RunFileRestore(file, restoreCounter);
    // The restore has to leave the program connected again, and the queries below need that
    // connection.
    ASSERT_TRUE(DataMod->GetConnected());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_ID = 99")).toInt(), 0);
    EXPECT_GT(restoreCounter.Count(), 0);
    // The backup was made before this count existed, so it has to be stored after the restore, in
    // the restored database.
    EXPECT_EQ(StoredRestoreSteps(), restoreCounter.Count());
    EXPECT_EQ(StoredBackupFile(), file);
}

// The folder does not exist, so the service cannot create the file. The user must get a message,
// while the file name stays empty and the step count stays at 500, so a failed run does not spoil
// the next estimate.
TEST_F(MaintenanceServiceTest, FailedBackupStoresNothing)
{
    QList<MessageRequest> shown;
    MessageAnswerer answerer([&](const MessageRequest &request) {
        shown.append(request);
        return int(mrOk);
    });
    TStepCounter counter;
    EXPECT_FALSE(RunFileBackup(db.folder() + QStringLiteral("/no/such/folder/x.gbk"), counter));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(StoredBackupFile(), QString());
    EXPECT_EQ(StoredBackupSteps(), 500);
}

TEST_F(MaintenanceServiceTest, BackupWindowStaysUsableAfterAFailureAndSaysWhereEveryBackupWent)
{
    QList<MessageRequest> shown;
    MessageAnswerer answerer([&](const MessageRequest &request) {
        shown.append(request);
        return int(mrOk);
    });
    T_BackUpForm form;
    // Collects the file paths from the success messages. The path is whatever follows the first
    // line break, and other messages are ignored, so an empty list means that no backup was
    // reported as done.
    const auto completed = [&] {
        QStringList files;
        for (const MessageRequest &request : shown)
            if (request.text.startsWith(QStringLiteral("Το αντίγραφο ασφαλείας δημιουργήθηκε:\r\n")))
                files.append(request.text.section(QStringLiteral("\r\n"), 1));
        return files;
    };

    form.EdFile->setText(db.folder() + QStringLiteral("/no/such/folder/x.gbk"));
    form.BtnOkClick();
    EXPECT_FALSE(shown.isEmpty()) << "the service says what failed";
    EXPECT_TRUE(completed().isEmpty());
    EXPECT_TRUE(form.BtnOk->isEnabled());
    EXPECT_TRUE(form.BtnCancel->isEnabled());
    EXPECT_EQ(form.result(), 0) << "the window stays open";

    // The same window is used again after the failure, with the earlier messages dropped so that
    // the next checks see this attempt alone.
    shown.clear();
    const QString file = db.folder() + QStringLiteral("/good.gbk");
    form.EdFile->setText(file);
    form.BtnOkClick();
    // The message shows the path with the platform's own separators, unlike the text typed above.
    EXPECT_EQ(completed(), QStringList{QDir::toNativeSeparators(file)});
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_EQ(form.result(), int(mrOk));

    // No name typed: the service's default file, and the user is told which.
    shown.clear();
    T_BackUpForm unnamed;
    unnamed.EdFile->clear();
    unnamed.BtnOkClick();
    // Stops the test unless there is exactly one path, as first() needs a non-empty list.
    ASSERT_EQ(completed().size(), 1);
    // Turned back to forward slashes so that it can be compared with the stored name.
    const QString written = QDir::fromNativeSeparators(completed().first());
    EXPECT_TRUE(written.endsWith(QStringLiteral(".gbk")));
    EXPECT_GT(QFileInfo(written).size(), 0);
    EXPECT_EQ(StoredBackupFile(), written);
}

} // namespace

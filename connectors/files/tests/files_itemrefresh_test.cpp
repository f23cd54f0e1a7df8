/*
 * Runs TItemFileRefresh over small deliveries and checks what it leaves in the database, its
 * counters, its error list and its log. A test usually writes the files of one delivery into a
 * temporary folder and starts the run with the path of the .iim file. The reader given to the
 * refresh turns lines into records and fires events; the refresh stages those records and applies
 * them in batches of 1,000. Items come before barcodes and barcodes before prices, so a price
 * already meets the barcode changes of its own run. Results are read back through the main
 * transaction.
 */
#include <connectors/files/ItemFileRefresh.h>
#include <connectors/files/SmileDM.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/heldtable.h>

#include <connectors/erp/RdbDM.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fixedline.h"
#include "pricestepscheck.h"

#include <gtest/gtest.h>

namespace {

// Builds one .iim line from the values the tests vary; the description is ΕΙΔΟΣ plus the code, and
// the VAT code 3 and the date are fixed. Columns count from 1 and have no separators: active
// starts at 267 and the date at 268, so active must be a single letter. Arguments left out put no
// text in their columns.
QString ItemLine(const QString &code, const QString &active, const QString &supplier = QString(),
                 const QString &unit = QString(), const QString &sector = QString())
{
    return FixedLine({{7, code},
                      {19, QStringLiteral("ΕΙΔΟΣ ") + code},
                      {79, sector},
                      {178, QStringLiteral("3")},
                      {179, supplier},
                      {225, unit},
                      {267, active},
                      {268, QStringLiteral("20240301")}});
}

// Hands over the given item records, checking after the last one.
class ItemRecordsReader final : public TRemoteDbaseDM
{
public:
    ItemRecordsReader() : TRemoteDbaseDM(0) {}
    void ImportItems(const QString &, int) override
    {
        for (const TRemoteItemRecord &record : std::as_const(Records)) {
            RemoteItemRecord = record;
            if (OnItem)
                OnItem(*this);
        }
        // Called before ImportItems returns, so a test can look at the database after the last
        // record and before the refresh does anything at the end of the phase.
        if (AfterLast)
            AfterLast();
    }
    QList<TRemoteItemRecord> Records;
    std::function<void()> AfterLast;
};

} // namespace

class ItemFileRefreshTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // The item lines carry VAT code 3, which the refresh resolves to the first VAT row of 10
        // percent. This row is the one meant; its own code is 2, so a match by code would not find
        // it.
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, '2', 10, 10, 1)"));
        refreshRun = std::make_unique<TItemFileRefresh>(DataMod->IBase, reader);
        refreshRun->LogPath = QDir(dir.path()).filePath(QStringLiteral("ITEMLOG.TXT"));
    }
    void exec(const QString &sql)
    {
        fb::ExecuteWrite(DataMod->IBTransaction, sql);
        DataMod->IBTransaction.commitRetaining();
    }
    QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }
    void write(const QString &extension, const QStringList &lines)
    {
        // The extension is used as given, so the tests can write .iim in small and .ILF in capital
        // letters. WriteOnly truncates: a second delivery replaces the file of the first, and an
        // empty list leaves an empty file in its place.
        QFile file(QDir(dir.path()).filePath(QStringLiteral("20240301") + extension));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString &line : lines)
            file.write(ConvertCodePage(line, CodePageDosGreek) + "\r\n");
    }
    void run()
    {
        // The .iim path stands for the whole delivery, as the reader puts its own extension on it
        // for the barcode and price files.
        refreshRun->Run(QDir(dir.path()).filePath(QStringLiteral("20240301.iim")));
        DataMod->IBTransaction.commitRetaining();
    }

    QTemporaryDir dir;
    TSmileDBaseDM reader;
    std::unique_ptr<TItemFileRefresh> refreshRun;
};

TEST_F(ItemFileRefreshTest, AFileOfExactly1000ItemsIsAppliedAtTheLastRecord)
{
    QStringList lines;
    // Exactly one full batch, T0000 to T0999. No record is left over for the end of the phase, so
    // the 1,000 items expected must come from the batch applied on the last record.
    for (int at = 0; at < 1000; ++at)
        lines << ItemLine(QStringLiteral("T%1").arg(at, 4, 10, QLatin1Char('0')), QStringLiteral("A"));
    write(QStringLiteral(".iim"), lines);
    run();
    EXPECT_EQ(refreshRun->Count.Read[TItemFileRefresh::Items], 1000);
    EXPECT_EQ(refreshRun->Count.Added[TItemFileRefresh::Items], 1000);
    EXPECT_EQ(refreshRun->Count.Updated[TItemFileRefresh::Items], 0);
    EXPECT_EQ(refreshRun->Count.Errors, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE STARTING WITH 'T'")).toInt(), 1000);
    EXPECT_EQ(value(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_CODE = 'T0007'")).toInt(), 1)
        << "file code 3 is the first VAT of 10%";
}

TEST_F(ItemFileRefreshTest, APhaseEndingOnAFullBatchAppliesItOnce)
{
    // Item and barcode files of exactly 1,000 records each: the last record of
    // each completes a batch, which is applied there and not again at the end of
    // the phase. A second pass would update the item named twice once more and
    // insert again every barcode row its first pass left not yet valid (no date,
    // a date to come). (Codes of letters without Greek look-alikes keep their
    // descriptions as written.)
    exec(QStringLiteral(
        "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (90001, 'L0005', 'ΑΛΛΟ', "
        "'ΑΛΛΟ', 0)"));
    const QString code = QStringLiteral("L%1");
    QStringList items;
    QStringList barcodes;
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
    // Records 0 to 998 name L0000 to L0998 and the last one names L0005 again, so L0999 occurs in
    // the barcode file alone. Of the 999 items named, L0005 is stored beforehand: 998 are added,
    // and its two records make the two updates.
    for (int at = 0; at < 1000; ++at) {
        const QString item = code.arg(at, 4, 10, QLatin1Char('0'));
        items << (at < 999 ? ItemLine(item, QStringLiteral("A"))
                           : FixedLine({ { 7, QStringLiteral("L0005") }, { 19, QStringLiteral("ΝΕΟ") },
                               { 178, QStringLiteral("3") }, { 267, QStringLiteral("A20240301") } }));
        barcodes << FixedLine({ { 7, item }, { 19, QStringLiteral("52%1").arg(at, 4, 10, QLatin1Char('0')) },
            { 32, QStringLiteral("2") }, { 33, at == 7 ? tomorrow : QString() } });
    }
    write(QStringLiteral(".iim"), items);
    write(QStringLiteral(".ILF"), barcodes);
    const QDateTime now(QDate(2024, 3, 1), QTime(9, 30));
    // A fixed clock makes the time in the log known, so entries can be compared as whole lines
    // built with LogLine.
    refreshRun->Now = [now] { return now; };
    run();

    EXPECT_EQ(refreshRun->Count.Read[TItemFileRefresh::Items], 1000);
    EXPECT_EQ(refreshRun->Count.Added[TItemFileRefresh::Items], 998);
    EXPECT_EQ(refreshRun->Count.Updated[TItemFileRefresh::Items], 2)
        << "one update per record of the stored item";
    QFile log(refreshRun->LogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList logged
        = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Kind 20 is logged here for a changed description. A second pass over the batch would compare
    // both records with the stored item again and log them again, so one line per description
    // shows a single pass.
    for (const QString &description : { QStringLiteral("ΕΙΔΟΣ L0005"), QStringLiteral("ΝΕΟ") })
        EXPECT_EQ(logged.count(TItemFileRefresh::LogLine(
                      now, QStringLiteral("L0005"), description, 20, QString(), QString())),
            1)
            << description.toStdString();

    EXPECT_EQ(refreshRun->Count.Read[TItemFileRefresh::Barcodes], 1000);
    EXPECT_EQ(refreshRun->Count.Added[TItemFileRefresh::Barcodes], 999) << "L0999 is no item";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE")).toInt(), 999);
    // A barcode inserted twice would raise COUNT(*) above the distinct count. 999 in both means
    // one row per barcode, including those without a date and the one dated tomorrow.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT IT_BARCODE) FROM ITEMPRICE")).toInt(), 999);
}

TEST_F(ItemFileRefreshTest, ANewInactiveItemCreatesNoItemButItsCodesAndAChangeIsLogged)
{
    // N1 is new and inactive, so no item is made from it, yet its supplier, unit and sector are
    // still created as codes. The second record has no code and the third is an ordinary new item:
    // three are read and one is added.
    write(QStringLiteral(".iim"), {ItemLine(QStringLiteral("N1"), QStringLiteral("C"), QStringLiteral("S9"),
                                            QStringLiteral("KG"), QStringLiteral("77")),
                                   FixedLine({{19, QStringLiteral("NO CODE")}}),
                                   ItemLine(QStringLiteral("N2"), QStringLiteral("A"))});
    run();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'N1'")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_CODE = 'S9' AND ACC_TYPE = 1")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STOCKUNIT WHERE SU_CODE = 'KG'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMFEATURE WHERE IF_TBNO = 1 AND IF_CODE = '77'")).toInt(), 1);
    EXPECT_EQ(refreshRun->Count.Read[TItemFileRefresh::Items], 3) << "a record without code is read, not staged";
    EXPECT_EQ(refreshRun->Count.Added[TItemFileRefresh::Items], 1);
    QFile log(refreshRun->LogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral(" N2      ΕΙΔΟΣ "))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("N1")));
}

TEST_F(ItemFileRefreshTest, BarcodeStatusesPricesAndTheChangesOfTheRun)
{
    write(QStringLiteral(".iim"), {ItemLine(QStringLiteral("501"), QStringLiteral("A"))});
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    write(QStringLiteral(".ILF"), {FixedLine({{7, QStringLiteral("501")}, {19, QStringLiteral("5201")}, {32, QStringLiteral("2")}, {33, yesterday}}),
                                   FixedLine({{7, QStringLiteral("501")}, {19, QStringLiteral("5202")}, {32, QStringLiteral("Z")}, {33, yesterday}})});
    run();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = '5201' AND IP_ACTIVE = 'A'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = '5202'")).toInt(), 0)
        << "status Z stages C, which inserts nothing";
    EXPECT_EQ(refreshRun->Count.Added[TItemFileRefresh::Barcodes], 1);

    // A second delivery: 5201 closed with Z, a new price for 501 and a supplier cost.
    TSmileDBaseDM secondReader;
    TItemFileRefresh second(DataMod->IBase, secondReader);
    second.LogPath = refreshRun->LogPath;
    // The empty file replaces the item file of the first delivery, so this run stages no item and
    // works on the 501 already stored.
    write(QStringLiteral(".iim"), {});
    write(QStringLiteral(".ILF"), {FixedLine({{7, QStringLiteral("501")}, {19, QStringLiteral("5201")}, {32, QStringLiteral("Z")}, {33, yesterday}})});
    // The net cost has no decimal mark: its last two digits are the decimals, so 01250 becomes
    // 12.50. The supplier price brings its own mark, 3.40.
    write(QStringLiteral(".HQT"), {FixedLine({{7, QStringLiteral("501")}, {14, QStringLiteral("01250")}, {19, yesterday}, {27, QStringLiteral("3.40")}})});
    write(QStringLiteral(".ESP"), {FixedLine({{7, QStringLiteral("501")}, {19, yesterday}, {27, QStringLiteral("4.90")}})});
    second.Run(QDir(dir.path()).filePath(QStringLiteral("20240301.iim")));
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(second.Count.Updated[TItemFileRefresh::Barcodes], 1);
    EXPECT_EQ(value(QStringLiteral("SELECT IP_ACTIVE FROM ITEMPRICE WHERE IT_BARCODE = '5201'")).toString(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IT_SUPPRICE FROM ITEM WHERE IT_CODE = '501'")).toDouble(), 3.4);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IT_NETCOST FROM ITEM WHERE IT_CODE = '501'")).toDouble(), 12.5);
    EXPECT_EQ(second.Count.Updated[TItemFileRefresh::Prices], 1) << "the supplier cost; the closed row takes no price";
    // The supplier price file and the retail price file share one counter row, so one record from
    // each makes 2 read. Status Z closed 5201 earlier in the same run, so the price 4.90 finds no
    // open row and the supplier cost is the one update.
    EXPECT_EQ(second.Count.Read[TItemFileRefresh::Prices], 2);
    ASSERT_GT(second.VersionAfter, second.VersionBefore);
    // The range starts one above VersionBefore, so rows that already carried that version before
    // the run stay out of the list.
    const auto changes = fb::SelectRows(DataMod->IBTransaction, TItemFileRefresh::ChangesSql(),
                                        {{QStringLiteral("FROM_VERSION"), second.VersionBefore + 1},
                                         {QStringLiteral("TO_VERSION"), second.VersionAfter}});
    QStringList listed;
    while (changes->next())
        listed << changes->asString(0);
    EXPECT_EQ(listed, QStringList{QStringLiteral("5201")}) << "exactly the rows whose version the run raised";
}

TEST_F(ItemFileRefreshTest, AFailingApplyStepShowsItsLineAndTheRunGoesOn)
{
    // The exception has to exist before the trigger that raises it. With both in place an insert
    // into ITEM fails inside the database, which makes the step that adds new items fail.
    exec(QStringLiteral("CREATE EXCEPTION ITEM_REFUSED 'item refused by the test'"));
    exec(QStringLiteral("CREATE TRIGGER ITEM_REFUSE FOR ITEM BEFORE INSERT AS BEGIN EXCEPTION ITEM_REFUSED; END"));
    write(QStringLiteral(".iim"), {ItemLine(QStringLiteral("F1"), QStringLiteral("A"))});
    write(QStringLiteral(".ESP"), {FixedLine({{7, QStringLiteral("F1")}, {27, QStringLiteral("1")}})});
    run();
    EXPECT_EQ(refreshRun->Count.Errors, 1);
    ASSERT_EQ(refreshRun->Errors.size(), 1);
    // For an error of a whole step the Barcode field holds the name of the step, here the one for
    // new items, and Reason carries the text of the database.
    EXPECT_EQ(refreshRun->Errors[0].Barcode, QStringLiteral("Είδη: νέα"));
    EXPECT_TRUE(refreshRun->Errors[0].Reason.contains(QStringLiteral("item refused by the test")))
        << refreshRun->Errors[0].Reason.toStdString();
    EXPECT_EQ(refreshRun->Count.Read[TItemFileRefresh::Prices], 1) << "the later phases still ran";
}

TEST_F(ItemFileRefreshTest, AnotherConnectionHoldingTheImportTableStopsTheRunWithOneLineNamingIt)
{
    // This object lives to the end of the test, so its hold on TMP_IMPORT lasts through the run.
    // The error names the phase without a step, and the run ends before a record is counted.
    HeldWorkTable other(db.path(), QStringLiteral("TMP_IMPORT"), QStringLiteral("IT_CODE VARCHAR(3)"));
    write(QStringLiteral(".iim"), {ItemLine(QStringLiteral("H1"), QStringLiteral("A"))});
    // The price file is there so that a count of 0 prices read shows a phase that was skipped, not
    // one that had no file.
    write(QStringLiteral(".ESP"), {FixedLine({{7, QStringLiteral("H1")}, {27, QStringLiteral("1")}})});
    run();
    ASSERT_EQ(refreshRun->Errors.size(), 1) << "the later phases do not run into it again";
    EXPECT_EQ(refreshRun->Count.Errors, 1);
    EXPECT_EQ(refreshRun->Errors[0].Barcode, QStringLiteral("Είδη"));
    const QString reason = refreshRun->Errors[0].Reason;
    EXPECT_TRUE(reason.contains(QStringLiteral("TMP_IMPORT")) && reason.contains(QStringLiteral("σε χρήση από SYSDBA")))
        << qPrintable(reason);
    EXPECT_EQ(refreshRun->Count.Read[TItemFileRefresh::Items], 0);
    EXPECT_EQ(refreshRun->Count.Read[TItemFileRefresh::Prices], 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'H1'")).toInt(), 0);
}

TEST_F(ItemFileRefreshTest, MissingFilesStageNothing)
{
    // The test has written no file. A missing file counts as no records and not as an error, and
    // with no change to report the log is not created either.
    run();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(refreshRun->Count.Read[row], 0);
        EXPECT_EQ(refreshRun->Count.Added[row], 0);
        EXPECT_EQ(refreshRun->Count.Updated[row], 0);
    }
    EXPECT_EQ(refreshRun->Count.Errors, 0);
    EXPECT_FALSE(QFile::exists(refreshRun->LogPath));
}

TEST_F(ItemFileRefreshTest, ExistingItemsLogEachKindOfChangeInItsOrderAndAreUpdated)
{
    // A first run creates the items; then each but U1 is changed in one respect
    // and the same file is run again. (Codes without letters that have Greek
    // look-alikes keep their descriptions as written.)
    write(QStringLiteral(".iim"), {ItemLine(QStringLiteral("U1"), QStringLiteral("A")),
                                   ItemLine(QStringLiteral("D1"), QStringLiteral("A")),
                                   ItemLine(QStringLiteral("G1"), QStringLiteral("A")),
                                   ItemLine(QStringLiteral("W1"), QStringLiteral("A")),
                                   ItemLine(QStringLiteral("S1"), QStringLiteral("A"), QStringLiteral("S8")),
                                   ItemLine(QStringLiteral("L1"), QStringLiteral("A")),
                                   ItemLine(QStringLiteral("R1"), QStringLiteral("A"))});
    run();
    ASSERT_EQ(refreshRun->Count.Added[TItemFileRefresh::Items], 7);
    // With the log of the first run removed, the lines compared below are those of the second run
    // alone.
    ASSERT_TRUE(QFile::remove(refreshRun->LogPath));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE) VALUES (9007, 'S7', 1)"));
    exec(QStringLiteral("UPDATE ITEM SET IT_DESC = 'ΑΛΛΟ' WHERE IT_CODE = 'D1'"));
    exec(QStringLiteral("UPDATE ITEM SET IT_ACTIVE = 'C' WHERE IT_CODE = 'G1'"));
    exec(QStringLiteral("UPDATE ITEM SET IT_PARENT = 'X' WHERE IT_CODE = 'W1'"));
    exec(QStringLiteral("UPDATE ITEM SET ACC_ID = 9007 WHERE IT_CODE = 'S1'"));
    exec(QStringLiteral("UPDATE ITEM SET IT_LOTSIZE = 5 WHERE IT_CODE = 'L1'"));
    // A null revision is a change too and is logged with kind 20, like a changed description. The
    // run leaves it empty and not null; otherwise COALESCE in the query below would print the word
    // null.
    exec(QStringLiteral("UPDATE ITEM SET IT_REVISION = NULL WHERE IT_CODE = 'R1'"));
    const QDateTime now(QDate(2024, 3, 1), QTime(9, 30));
    refreshRun->Now = [now] { return now; };
    run();

    // The description in a log line is the one from the file: D1 is logged with ΕΙΔΟΣ D1 although
    // the table held ΑΛΛΟ.
    const auto line = [&now](const char *code, int kind, const QString &oldValue, const QString &newValue) {
        const QString item = QString::fromLatin1(code);
        return TItemFileRefresh::LogLine(now, item, QStringLiteral("ΕΙΔΟΣ ") + item, kind, oldValue, newValue);
    };
    QFile log(refreshRun->LogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList logged = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The log is grouped by kind and not by item: 20, 21, 23, 22, then 25, with D1 before R1 as in
    // the file. The old value comes before the new one: W1's parent goes from X to its own code,
    // S1's supplier from S7 to S8 and L1's lot size from 5 to 0. U1 is unchanged, so it is neither
    // logged nor among the six updates.
    EXPECT_EQ(logged, (QStringList{line("D1", 20, QString(), QString()), line("R1", 20, QString(), QString()),
                                   line("G1", 21, QStringLiteral("C"), QStringLiteral("A")),
                                   line("W1", 23, QStringLiteral("X"), QStringLiteral("W1")),
                                   line("S1", 22, QStringLiteral("S7"), QStringLiteral("S8")),
                                   line("L1", 25, QStringLiteral("5"), QStringLiteral("0"))}));
    EXPECT_EQ(refreshRun->Count.Updated[TItemFileRefresh::Items], 6);
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(IT_CODE || '=' || IT_DESC || '/' || IT_ACTIVE || '/' || IT_PARENT || "
                                   "'/' || COALESCE(IT_LOTSIZE, -1) || '/' || COALESCE(IT_REVISION, 'null'), ';') "
                                   "FROM (SELECT * FROM ITEM WHERE IT_CODE IN ('D1', 'G1', 'W1', 'L1', 'R1') "
                                   "ORDER BY IT_CODE)"))
                  .toString(),
              QStringLiteral("D1=ΕΙΔΟΣ D1/A/D1/0/;G1=ΕΙΔΟΣ G1/A/G1/0/;L1=ΕΙΔΟΣ L1/A/L1/0/;R1=ΕΙΔΟΣ R1/A/R1/0/;"
                             "W1=ΕΙΔΟΣ W1/A/W1/0/"));
    EXPECT_EQ(value(QStringLiteral("SELECT A.ACC_CODE FROM ITEM I JOIN ACCOUNT A ON A.ACC_ID = I.ACC_ID WHERE "
                                   "I.IT_CODE = 'S1'"))
                  .toString(),
              QStringLiteral("S8"));
}

TEST_F(ItemFileRefreshTest, AnItemTheBatchInsertsIsComparedWithItsOtherRowsAndStoredItemsAsBefore)
{
    // One batch inserts U5 and W6 and also holds an inactive row of each with
    // another description, one after and one before the row the item comes from:
    // those rows change the new item, as does the record of the stored item D7,
    // while the rows the items came from change nothing.
    write(QStringLiteral(".iim"), {ItemLine(QStringLiteral("D7"), QStringLiteral("A"))});
    run();
    ASSERT_EQ(refreshRun->Count.Added[TItemFileRefresh::Items], 1);
    ASSERT_TRUE(QFile::remove(refreshRun->LogPath));
    exec(QStringLiteral("UPDATE ITEM SET IT_DESC = 'ΑΛΛΟ' WHERE IT_CODE = 'D7'"));
    // Written out with FixedLine because ItemLine derives the description from the code, and these
    // rows need a different one.
    const auto inactive = [](const char *code) {
        return FixedLine({{7, QString::fromLatin1(code)}, {19, QStringLiteral("ΑΝΕΝΕΡΓΟ")}, {178, QStringLiteral("3")},
                          {267, QStringLiteral("C20240301")}});
    };
    write(QStringLiteral(".iim"), {ItemLine(QStringLiteral("U5"), QStringLiteral("A")), inactive("U5"),
                                   inactive("W6"), ItemLine(QStringLiteral("W6"), QStringLiteral("A")),
                                   ItemLine(QStringLiteral("D7"), QStringLiteral("A"))});
    const QDateTime now(QDate(2024, 3, 1), QTime(9, 30));
    refreshRun->Now = [now] { return now; };
    run();

    const auto line = [&now](const char *code, const QString &description, int kind, const QString &oldValue = {},
                             const QString &newValue = {}) {
        return TItemFileRefresh::LogLine(now, QString::fromLatin1(code), description, kind, oldValue, newValue);
    };
    QFile log(refreshRun->LogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList logged = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QString other = QStringLiteral("ΑΝΕΝΕΡΓΟ");
    // Two new items with kind 1, then three descriptions with kind 20, then two status changes
    // with kind 21. U5 appears three times: it is inserted active as ΕΙΔΟΣ U5, and its other row
    // then turns it into ΑΝΕΝΕΡΓΟ with status C.
    EXPECT_EQ(logged, (QStringList{line("U5", QStringLiteral("ΕΙΔΟΣ U5"), 1), line("W6", QStringLiteral("ΕΙΔΟΣ W6"), 1),
                                   line("U5", other, 20), line("W6", other, 20),
                                   line("D7", QStringLiteral("ΕΙΔΟΣ D7"), 20),
                                   line("U5", other, 21, QStringLiteral("A"), QStringLiteral("C")),
                                   line("W6", other, 21, QStringLiteral("A"), QStringLiteral("C"))}));
    EXPECT_EQ(refreshRun->Count.Added[TItemFileRefresh::Items], 2);
    // U5, W6 and D7 count once each, although U5 and W6 change in two respects.
    EXPECT_EQ(refreshRun->Count.Updated[TItemFileRefresh::Items], 3);
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(IT_CODE || '=' || IT_DESC || '/' || IT_ACTIVE, ';') FROM (SELECT * "
                                   "FROM ITEM WHERE IT_CODE IN ('D7', 'U5', 'W6') ORDER BY IT_CODE)"))
                  .toString(),
              QStringLiteral("D7=ΕΙΔΟΣ D7/A;U5=ΑΝΕΝΕΡΓΟ/C;W6=ΑΝΕΝΕΡΓΟ/C"));
}

TEST_F(ItemFileRefreshTest, ABatchWhoseNewItemsCannotAllBeInsertedInsertsNoneAndLogsThemAll)
{
    // U8 is active twice in the batch: the insert of the new items fails as a
    // whole and inserts none, and the log lists every item that was to come. (So
    // an item the batch inserts came from its one active row, the row the
    // comparison of changed items passes over.)
    write(QStringLiteral(".iim"), {ItemLine(QStringLiteral("U8"), QStringLiteral("A")),
                                   ItemLine(QStringLiteral("D8"), QStringLiteral("A")),
                                   ItemLine(QStringLiteral("U8"), QStringLiteral("A"))});
    const QDateTime now(QDate(2024, 3, 1), QTime(9, 30));
    refreshRun->Now = [now] { return now; };
    run();

    // D8 has nothing wrong by itself and is lost because it shares the insert with U8. With
    // neither item stored there is nothing to compare, hence no updates and a single error.
    EXPECT_EQ(refreshRun->Count.Added[TItemFileRefresh::Items], 0);
    EXPECT_EQ(refreshRun->Count.Updated[TItemFileRefresh::Items], 0);
    EXPECT_EQ(refreshRun->Count.Errors, 1);
    ASSERT_EQ(refreshRun->Errors.size(), 1);
    EXPECT_EQ(refreshRun->Errors.first().Barcode, QStringLiteral("Είδη: νέα"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE IN ('U8', 'D8')")).toInt(), 0);
    QFile log(refreshRun->LogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList logged = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList expected;
    // The log follows the staged rows and not the outcome: three lines of kind 1 in file order, U8
    // twice, for items that ITEM does not hold.
    for (const char *code : {"U8", "D8", "U8"})
        expected << TItemFileRefresh::LogLine(now, QString::fromLatin1(code),
                                              QStringLiteral("ΕΙΔΟΣ ") + QString::fromLatin1(code), 1, {}, {});
    EXPECT_EQ(logged, expected);
}

TEST_F(ItemFileRefreshTest, EachBatchCreatesTheCodesItsOwnItemsName)
{
    // Codes named only in the first or only in the second batch of 1,000 items,
    // one of them spaces only, which is no code.
    QStringList lines;
    // Records 0 to 999 fill the first batch, and 1000 to 1499 form a shorter second one. B0003
    // falls in the first; B1200, B1300 and B1400 fall in the second.
    for (int at = 0; at < 1500; ++at) {
        const QString code = QStringLiteral("B%1").arg(at, 4, 10, QLatin1Char('0'));
        if (at == 3)
            lines << ItemLine(code, QStringLiteral("A"), QStringLiteral("S1"), QString(), QStringLiteral("41"));
        else if (at == 1200)
            lines << FixedLine({{7, code}, {19, QStringLiteral("ΕΙΔΟΣ")}, {84, QStringLiteral("R7")},
                                {172, QStringLiteral("T9")}, {178, QStringLiteral("3")}, {179, QStringLiteral("S2")},
                                {225, QStringLiteral("ZZ")}, {267, QStringLiteral("A20240301")}});
        else if (at == 1300)
            lines << ItemLine(code, QStringLiteral("A"), QStringLiteral("   "));
        else if (at == 1400) // codes the first batch created
            lines << ItemLine(code, QStringLiteral("A"), QStringLiteral("S1"), QString(), QStringLiteral("41"));
        else
            lines << ItemLine(code, QStringLiteral("A"));
    }
    write(QStringLiteral(".iim"), lines);
    run();
    EXPECT_EQ(refreshRun->Count.Added[TItemFileRefresh::Items], 1500);
    // A supplier made from the spaces of B1300 would show up here as a further code. S1 is named
    // in both batches and listed once, so the second batch uses the account the first one created.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(ACC_CODE, ',') FROM (SELECT ACC_CODE FROM ACCOUNT WHERE ACC_TYPE = 1 "
                                   "ORDER BY ACC_CODE)"))
                  .toString(),
              QStringLiteral("S1,S2"));
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(SU_CODE) FROM STOCKUNIT WHERE SU_CODE = 'ZZ'")).toString(),
              QStringLiteral("ZZ"));
    // Sector 41 goes to table 1, the R7 of column 84 to table 2 and the T9 of column 172 to table
    // 9. Table 4 holds the joined groups; B0003 and B1200 fill one group each, so their joined
    // codes are simply 41 and R7.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(IF_TBNO || ':' || IF_CODE, ',') FROM (SELECT * FROM ITEMFEATURE "
                                   "WHERE IF_CODE IN ('41', 'R7', 'T9') ORDER BY IF_TBNO, IF_CODE)"))
                  .toString(),
              QStringLiteral("1:41,2:R7,4:41,4:R7,9:T9"))
        << "the reader's subfamily is the four groups joined";
    // The inner joins keep items that have a table 9 feature, a unit and a supplier at once, which
    // B1200 alone does.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(I.IT_CODE || '=' || F.IF_CODE || '/' || U.SU_CODE || '/' || A.ACC_CODE) "
                                   "FROM ITEM I JOIN ITEMFEATURE F ON F.IF_ID = I.IF9_ID JOIN STOCKUNIT U ON U.SU_ID = "
                                   "I.SU_ID JOIN ACCOUNT A ON A.ACC_ID = I.ACC_ID"))
                  .toString(),
              QStringLiteral("B1200=T9/ZZ/S2"))
        << "the item of the second batch is linked to the codes created for it";
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(X) FROM (SELECT I.IT_CODE || '=' || F.IF_CODE || '/' || A.ACC_CODE "
                                   "AS X FROM ITEM I JOIN ITEMFEATURE F ON F.IF_ID = I.IF1_ID JOIN ACCOUNT A ON "
                                   "A.ACC_ID = I.ACC_ID WHERE I.IT_CODE IN ('B0003', 'B1400') ORDER BY I.IT_CODE)"))
                  .toString(),
              QStringLiteral("B0003=41/S1,B1400=41/S1"))
        << "a later batch links its items to the codes an earlier one created";
}

TEST_F(ItemFileRefreshTest, AnItemRecordTheTableRefusesIsNotCountedAndItsNeighboursAreStaged)
{
    // 1,001 records, of which the 11th has a description longer than its column:
    // the table refuses it, so the 1,000th counted record is the last one and the
    // batch is applied there, and the records written with it are all stored.
    ItemRecordsReader records;
    // Codes run from B0000 to B1000. After B0009 the count stands at 10, B0010 with its 45 letters
    // does not raise it, B0011 is the 11th counted record and B1000 the 1,000th.
    for (int at = 0; at <= 1000; ++at) {
        TRemoteItemRecord r;
        r.Code = QStringLiteral("B%1").arg(at, 4, 10, QLatin1Char('0'));
        r.Description = at == 10 ? QString(45, u'Χ') : QStringLiteral("ΕΙΔΟΣ ") + r.Code;
        r.Active = QStringLiteral("A");
        r.Sector = QStringLiteral("41");
        records.Records << r;
    }
    int itemsAfterLast = -1;
    records.AfterLast = [&] {
        DataMod->IBTransaction.commitRetaining();
        itemsAfterLast = value(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt();
    };
    TItemFileRefresh refresh(DataMod->IBase, records);
    refresh.LogPath = QDir(dir.path()).filePath(QStringLiteral("ITEMLOG.TXT"));
    refresh.Run(QDir(dir.path()).filePath(QStringLiteral("20240301.iim")));
    DataMod->IBTransaction.commitRetaining();

    EXPECT_EQ(itemsAfterLast, 1000) << "the batch of 1,000 counted records is applied at the last record";
    // A record the table refuses is left out of the read count, unlike a record without a code,
    // which is counted as read although it is not staged.
    EXPECT_EQ(refresh.Count.Read[TItemFileRefresh::Items], 1000);
    EXPECT_EQ(refresh.Count.Added[TItemFileRefresh::Items], 1000);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'B0010'")).toInt(), 0);
    // The codes are the direct neighbours of the refused B0010, the first and last records and one
    // more close by. Joining them to feature 41 shows that they were not just stored but also
    // linked to their sector.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM I JOIN ITEMFEATURE F ON F.IF_ID = I.IF1_ID WHERE "
                                   "I.IT_CODE IN ('B0000', 'B0009', 'B0011', 'B0019', 'B1000') AND F.IF_CODE = '41'"))
                  .toInt(),
              5);
}

TEST_F(ItemFileRefreshTest, ThePriceStepsChangeTheRowsTheStatementsTheyReplacedChange)
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    // A plain commit, unlike commitRetaining, ends the transaction the fixture has kept open
    // before the catalogue and the batch are prepared.
    transaction.commit();
    PriceStepsCheck::FillCatalogue(transaction, 2000);
    PriceStepsCheck::StageBatch(transaction, 2000, 600);
    for (const PriceStepsCheck::Step step : PriceStepsCheck::Steps) {
        SCOPED_TRACE(PriceStepsCheck::StepName(step).toStdString());
        const PriceStepsCheck::StepResult result = PriceStepsCheck::Compare(transaction, step);
        // Guards against an empty comparison: if a step changed no rows, equal counts and an empty
        // list of differences would prove nothing.
        EXPECT_GT(result.changedRows, 50) << "the batch reaches rows of every kind";
        EXPECT_EQ(result.count, result.referenceCount);
        EXPECT_TRUE(result.differences.isEmpty())
            << result.differences.size() << " rows differ (before / after), first: "
            << qPrintable(result.differences.mid(0, 5).join(QStringLiteral("; ")));
    }
}

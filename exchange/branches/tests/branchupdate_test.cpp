/*
 * Tests the exchange between the head office and its stores at three levels: the helpers for
 * connection paths, step order and trace files, then TBranchUpdateRun on real databases, then the
 * window around it. In the run tests the head office is the fixture's database and a store is a
 * temporary one behind the Firebird server in HESTOVA_FB_SERVER; tests that must reach a store are
 * skipped without it. A run takes the rows of ReadUpdateBranches, leaves out those not chosen, and
 * records states in the rows, versions in SYNCHRO and lines in the report and the trace. The
 * versions in SYNCHRO decide what the next run carries.
 */
#include <exchange/branches/BrUpdateForm.h>
#include <exchange/branches/BranchUpdate.h>
#include <exchange/branches/ScenarioTexts.h>

#include <framework/recordforms/MultiSelect.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>
#include <testsupport/testdatabase.h>

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QTableWidget>
#include <QDate>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

TEST(BranchConnectionPath, ServerNameLosesBlanksAndColonsAndDefaultsToLocalhost)
{
    struct Case
    {
        const char *server;
        const char *expected;
    };
    for (const Case &c : {Case{"", "localhost:/db/st1.fdb"}, Case{" : ", "localhost:/db/st1.fdb"},
                          Case{"store 1:", "store1:/db/st1.fdb"}, Case{"10.0.0.1/3050", "10.0.0.1/3050:/db/st1.fdb"}})
        EXPECT_EQ(BranchConnectionPath(QString::fromUtf8(c.server), QStringLiteral("/db/st1.fdb")).toStdString(),
                  c.expected)
            << c.server;
}

TEST(BranchUpdateSteps, TickedStepsRunExportsOfItemsFirstThenImportsThenTheOtherExportsAndExtras)
{
    // The position in a list picks the table and has no say in the running order: CARD,2 at
    // position 7 runs before RECEIPT,2 at position 2.
    QList<bool> imports(11, false);
    QList<bool> exports(10, false);
    imports[2] = true;  // RECEIPT,2
    imports[7] = true;  // CARD,2 runs before the purchases
    imports[0] = true;  // ACCOUNT,2
    exports[1] = true;  // WHOUSE
    exports[5] = true;  // ACCOUNT,2 again, the other way
    const QList<TSyncStep> steps = BranchUpdateSteps(imports, exports, {3, 1});
    QStringList listed;
    // The direction is 0 for an import and 1 for an export. It is needed beside the key, because
    // ACCOUNT,2 occurs once each way.
    for (const TSyncStep &step : steps)
        listed.append(step.Key + u'/' + QString::number(step.Direction));
    EXPECT_EQ(listed.join(u' ').toStdString(),
              "WHOUSE/1 ACCOUNT,2/0 CARD,2/0 RECEIPT,2/0 ACCOUNT,2/1 ACCOUNTFEATURE,2/1 DOCSERIES/1");
    // Each tick gives one step: 11 imports and 10 exports make 21, and no extras add none.
    EXPECT_EQ(BranchUpdateSteps(QList<bool>(11, true), QList<bool>(10, true), {}).size(), 21);
}

// The name is made of day, month, hour and minute: 5 March at 09:07 becomes 05030907. The year and
// the seconds take no part in it.
TEST(BranchTraceFile, ReportLiesBesideTheTraceUnderItsOwnName)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7, 30));
    EXPECT_EQ(BranchTraceFileName(QStringLiteral("/p"), when), QStringLiteral("/p/05030907.trc"));
    EXPECT_EQ(BranchReportFileName(QStringLiteral("/p"), when), QStringLiteral("/p/05030907-report.trc"));
    const QByteArray text = BranchTraceText({{when, QStringLiteral("ST1 - Πάτρα"), QStringLiteral("Έναρξη")}});
    // Lines end in CR LF, so splitting at the line feed leaves the carriage return at the end of
    // each piece.
    const QList<QByteArray> lines = text.split('\n');
    EXPECT_EQ(lines.at(0), QByteArray("DATETIME\tSTORE\tCOMMENT\r"));
    // Only the end of the row is compared, which leaves the form of its date open.
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("\tST1 - Πάτρα\tΈναρξη\r").toUtf8())) << lines.at(1).toStdString();
}

// The head office embedded (DataMod), its stores on the loopback server.
class BranchUpdateTest : public DataModTest
{
protected:
    // Runs one statement on the given database and commits it at once, so that other connections
    // can see the row. The transaction stays active for the next call.
    static void Exec(TIBData &db, const QString &sql)
    {
        fb::Transaction &transaction = db.IBTransaction;
        if (!transaction.isActive())
            transaction.start();
        fb::Query query(&transaction);
        // Set before the SQL is given, so the text is taken as it stands and no colon in it can be
        // read as a parameter.
        query.setParamCheck(false);
        query.setSql(sql);
        query.execute();
        query.close();
        transaction.commitRetaining();
    }

    // An item, a sales and a purchase series and a customer, alike at both sites.
    static void AddCommonRows(TIBData &db)
    {
        // The ids are the same at both sites because rows carried later refer to them: the price
        // to item 501, the receipt to series 10 and customer 60.
        Exec(db, QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                                "VALUES (501, 'I1', 'Είδος', 'Είδος', 1, CURRENT_DATE)"));
        Exec(db, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (10, 'ΤΔΑ', 'Τιμολόγιο', 41)"));
        Exec(db, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (60, 'C1', 'Πελάτης', 2)"));
    }

    // An ASSERT macro needs a void function and leaves only that function, so a caller goes on
    // after a failed connection.
    static void Connect(TIBData &module, const QString &path)
    {
        module.SetDatabaseName(path);
        module.SetConnected(true);
        ASSERT_TRUE(module.GetConnected()) << path.toStdString();
    }

    // Adds a store at the head office with the serial 10 + id, so store 3 gets 13. The values are
    // placed into the SQL text as they are and must not hold a quote.
    void AddStore(int id, const QString &code, const QString &desc, const QString &server, const QString &database)
    {
        Exec(*DataMod, QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN, BR_SERVER, BR_DATABASE) "
                                      "VALUES (%1, '%2', '%3', %4, '%5', '%6')")
                           .arg(id)
                           .arg(code, desc)
                           .arg(10 + id)
                           .arg(server, database));
    }

    // Builds a run with three steps: the import RECEIPT,2 and the exports ITEMPRICE,1 and WHOUSE.
    // The commit interval and the warning time keep their defaults, and a test that needs another
    // clock or limit sets it before calling Run.
    TBranchUpdateRun NewRun()
    {
        TBranchUpdateRun run;
        run.LocalPath = db.path();
        run.Main = &DataMod->IBTransaction;
        QList<bool> imports(11, false);
        QList<bool> exports(10, false);
        imports[2] = true;
        exports[0] = true;
        exports[1] = true;
        run.Steps = BranchUpdateSteps(imports, exports, {});
        // Each line is kept with its style number in front, so a test can tell plain lines (0)
        // from errors (3). The callback refers to the fixture and not to the local run, so the run
        // can be returned by value.
        run.OnReport = [this](const QString &text, int style) { report.append(QString::number(style) + u' ' + text); };
        return run;
    }

    QStringList Comments(const TBranchUpdateRun &run) const
    {
        QStringList comments;
        for (const TBranchTraceRow &row : run.Trace)
            comments.append(row.Store + u": " + row.Comment);
        return comments;
    }

    // Gives the stored versions of one store as table=version, ordered by table in the inner
    // select. A row without a version reads -1, while a store without any rows gives an empty
    // text, because LIST over nothing is NULL.
    QString Synchro(qint64 branch) const
    {
        return committed(QStringLiteral("SELECT LIST(TB_DESC || '=' || COALESCE(REC_VERSION, -1), ' ') FROM "
                                        "(SELECT * FROM SYNCHRO WHERE BR_ID = %1 ORDER BY TB_DESC)")
                             .arg(branch))
            .toString();
    }

    QStringList report;
};

// ST2 is inserted before ST1 but listed after it, and the numbers follow the listing, not the ids.
// The first row is the head office's own: without server and file its path is just localhost and a
// colon.
TEST_F(BranchUpdateTest, StoresAreListedByCodeWithTheirPathsAndSerials)
{
    AddStore(3, QStringLiteral("ST2"), QStringLiteral("Λάρισα"), QString(), QStringLiteral("/db/st2.fdb"));
    AddStore(4, QStringLiteral("ST1"), QStringLiteral("Πάτρα"), QStringLiteral("host 1"), QStringLiteral("/db/st1.fdb"));
    QStringList listed;
    for (const TBranchUpdateRow &row : ReadUpdateBranches(DataMod->IBTransaction))
        listed.append(QStringLiteral("%1 %2 %3 %4").arg(row.No).arg(row.Code, row.Path, row.Serial));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("1 1 localhost: 0"), QStringLiteral("2 ST1 host1:/db/st1.fdb 14"),
                                   QStringLiteral("3 ST2 localhost:/db/st2.fdb 13")}));
}

// The receipt travels from the store to the head office, the price and the warehouse the other
// way. The second run starts from the versions the first one stored and must leave rows and
// versions as they are.
TEST_F(BranchUpdateTest, StoreExchangesItsTablesAndASecondRunCarriesNothing)
{
    const QString server = qEnvironmentVariable("HESTOVA_FB_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "HESTOVA_FB_SERVER is not set: no loopback server for the store";
    TestDatabase storeDb;
    TIBData store;
    Connect(store, storeDb.path());
    AddCommonRows(store);
    AddCommonRows(*DataMod);
    // The head office's prices and stores.
    Exec(*DataMod, QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1, IP_PRICE, IP_ACTIVE, "
                                  "ACC_PRICEID) VALUES (601, 501, 'B1', '%1', 9.5, 'A', 0)")
                       .arg(QDate::currentDate().addDays(-1).toString(Qt::ISODate)));
    Exec(*DataMod, QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (50, 'W9', 'Αποθήκη 9', 1)"));
    // The store's sale.
    Exec(store, QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                               "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (1, 7, '2024-03-01', '10:00', 0, 10, "
                               "'000001', 60, 0, 0, 'F', 1)"));
    // The sale's line hangs on the receipt through RC_ID and names the price's barcode B1.
    Exec(store, QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_DATE, IS_TIME, ACC_ID, IT_BARCODE, "
                               "IS_QUANT) VALUES (1, 1, 7, '2024-03-01', '10:00', 60, 'B1', 2)"));
    // The inserts set no version, so the values given by the database are read back here; they are
    // what SYNCHRO must hold after the run.
    const int saleVersion = fb::SelectValue(store.IBTransaction, QStringLiteral("SELECT REC_VERSION FROM RECEIPT")).toInt();
    const int priceVersion =
        fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT MAX(IP_VERSION) FROM ITEMPRICE")).toInt();
    const int storeVersion =
        fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT MAX(REC_VERSION) FROM WHOUSE")).toInt();
    // The test's own connection is closed for the time of the run and opened again afterwards to
    // look at the result.
    store.SetConnected(false);
    AddStore(3, QStringLiteral("ST1"), QStringLiteral("Πάτρα"), server, storeDb.path());

    QList<TBranchUpdateRow> rows = ReadUpdateBranches(DataMod->IBTransaction);
    ASSERT_EQ(rows.size(), 2);
    rows[0].Chosen = false;  // the head office itself
    TBranchUpdateRun run = NewRun();
    // One moment for the whole run, so the report's time and the trace's are read
    // from the same clock reading whatever second the run crosses.
    const QDateTime moment(QDate(2024, 3, 1), QTime(10, 0, 15));
    run.Clock = [moment] { return moment; };
    run.Run(rows);
    EXPECT_FALSE(run.Failed) << report.join(u'\n').toStdString();
    // C and S are states, not row counts: 2 in both marks a store that was finished.
    EXPECT_EQ(rows[1].C, 2);
    EXPECT_EQ(rows[1].S, 2);
    // An import remembers the store's version and an export the head office's, so the three
    // numbers come from two databases.
    EXPECT_EQ(Synchro(3), QStringLiteral("ITEMPRICE,1=%1 RECEIPT,2=%2 WHOUSE=%3").arg(priceVersion).arg(saleVersion).arg(storeVersion));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_NO = '000001'")).toInt(), 1);
    // No step names ITEMSALE; the line arrives with its receipt.
    EXPECT_EQ(committed(QStringLiteral("SELECT SUM(IS_QUANT) FROM ITEMSALE")).toDouble(), 2);
    Connect(store, storeDb.path());
    EXPECT_EQ(fb::SelectValue(store.IBTransaction, QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE='B1'"))
                  .toDouble(),
              9.5);
    EXPECT_EQ(fb::SelectValue(store.IBTransaction, QStringLiteral("SELECT WH_DESC FROM WHOUSE WHERE WH_CODE='W9'"))
                  .toString(),
              QStringLiteral("Αποθήκη 9"));
    // Both counts are kept as one text to be compared after the second run. RDB$DATABASE is
    // Firebird's own table with a single row.
    const QString storeRows = fb::SelectValue(store.IBTransaction,
        QStringLiteral("SELECT (SELECT COUNT(*) FROM ITEMPRICE) || '/' || (SELECT COUNT(*) FROM WHOUSE) FROM RDB$DATABASE")).toString();
    store.SetConnected(false);
    const QStringList first = Comments(run);
    EXPECT_EQ(first.first(), QStringLiteral("ST1 - Πάτρα: Έναρξη επικοινωνίας"));
    EXPECT_EQ(first.last(), QStringLiteral("ST1 - Πάτρα: Τερματισμός επικοινωνίας"));
    // The leading 1 is the style of the store's heading, and its time must be that of the first
    // trace row.
    EXPECT_TRUE(report.contains(QStringLiteral("1 \r\nΤο κατάστημα \"Πάτρα\" ενημερώνεται ")
                                + run.Trace.first().When.toString(QStringLiteral("(hh:mm:ss)"))))
        << report.join(u'\n').toStdString();

    // Nothing newer: every step traces (0) rows and nothing moves.
    report.clear();
    TBranchUpdateRun again = NewRun();
    // The same rows are used again with the states of the first run still in them, so old states
    // must not keep a store from being updated.
    again.Run(rows);
    EXPECT_FALSE(again.Failed) << report.join(u'\n').toStdString();
    const QStringList second = Comments(again);
    // One comment for the start, one for each of the three steps and one for the end, which is why
    // the loop looks at 1 to 3. The size is asserted because the loop indexes the list.
    ASSERT_EQ(second.size(), 5);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(second.at(i).endsWith(QStringLiteral(" (0) εγγραφές"))) << second.at(i).toStdString();
    EXPECT_EQ(Synchro(3), QStringLiteral("ITEMPRICE,1=%1 RECEIPT,2=%2 WHOUSE=%3").arg(priceVersion).arg(saleVersion).arg(storeVersion));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_NO = '000001'")).toInt(), 1);
    Connect(store, storeDb.path());
    EXPECT_EQ(fb::SelectValue(store.IBTransaction,
                  QStringLiteral("SELECT (SELECT COUNT(*) FROM ITEMPRICE) || '/' || (SELECT COUNT(*) FROM WHOUSE) FROM RDB$DATABASE"))
                  .toString(),
              storeRows);
}

// Every table a run picks by its version (the branch update's steps and extras, the
// head-office link's) is read in version order through an index, so that a row an open
// transaction holds keeps back only the rows after it, not the whole table.
TEST_F(BranchUpdateTest, EveryTableARunPicksByVersionIsReadInVersionOrder)
{
    QStringList keys = BranchImportKeys() + BranchExportKeys();
    for (int extra = 1; extra <= 3; ++extra)
        keys.append(BranchExtraKey(extra));
    keys += {QStringLiteral("ITEMPRICE,1"), QStringLiteral("CARD,1"), QStringLiteral("DAILYZ"),
             QStringLiteral("DAILYBARCODE")};
    // Only the table names are wanted from the dictionary, so it is built without parameters and
    // with an empty field selection.
    const TDataDef dictionary(TDParams{}, TItemFieldSelection(QList<TFieldRec>{}));
    QStringList sorted;
    for (const QString &key : keys) {
        const int index = dictionary.IndexOfTable(key);
        ASSERT_GE(index, 0) << key.toStdString();
        const QString table = dictionary.GetTable(index)->TableName;
        // ITEMPRICE keeps the version of its rows in a column of its own name.
        const QString field =
            table == QLatin1String("ITEMPRICE") ? QStringLiteral("IP_VERSION") : QStringLiteral("REC_VERSION");
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("SELECT %2 FROM %1 WHERE %2 > 0 ORDER BY %2").arg(table, field));
        // Firebird writes SORT into the plan when it has to sort the rows after reading them; an
        // order taken from an index shows no such word. Different keys can lead to the same table,
        // so each name is noted once.
        if (query.plan().contains(QLatin1String("SORT")) && !sorted.contains(table))
            sorted.append(table);
    }
    // The list is compared at the end instead of failing inside the loop, so that a failure names
    // all tables concerned.
    EXPECT_EQ(sorted, QStringList());
}

// A till of the store keeps its sale open across two runs: each run carries the sales
// before it and names it in the report (station, address, user); one held longer than
// the warning time is reported as an error and written into the trace. Once the till
// commits, its sale and the later ones arrive.
TEST_F(BranchUpdateTest, ASaleLeftOpenAtATillIsNamedInTheReportAndALongHoldGoesIntoTheTrace)
{
    const QString server = qEnvironmentVariable("HESTOVA_FB_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "HESTOVA_FB_SERVER is not set: no loopback server for the store";
    // Builds the insert for one receipt. The number serves twice: as RC_ID it is 2, as RC_NO it is
    // padded with zeros to 000002.
    const auto sale = [](int number) {
        return QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                              "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (%1, 7, '2024-03-01', '10:00', 0, 10, "
                              "'%2', 60, 0, 0, 'F', 1)")
            .arg(number)
            .arg(number, 6, 10, QChar(u'0'));
    };
    TestDatabase storeDb;
    {
        // The block ends this connection before the tills open theirs; sale 1 is committed and
        // must be carried by each kind of run.
        TIBData store;
        Connect(store, storeDb.path());
        AddCommonRows(store);
        Exec(store, sale(1));
    }
    AddCommonRows(*DataMod);
    AddStore(3, QStringLiteral("ST1"), QStringLiteral("Πάτρα"), server, storeDb.path());
    const QString storePath = server + u':' + storeDb.path();
    TIBData till;
    Connect(till, storePath);
    // This transaction stays open over the first two runs. Sale 2 is therefore written but not
    // committed, and other connections cannot see it.
    till.IBTransaction.start();
    fb::Query open(&till.IBTransaction, sale(2));
    open.execute();
    // The till asks Firebird's monitoring table for its own station name, so the expected text
    // fits whatever machine the test runs on.
    const QString station = fb::SelectValue(till.IBTransaction,
        QStringLiteral("SELECT MON$REMOTE_HOST FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
                                .toString()
                                .trimmed();
    ASSERT_FALSE(station.isEmpty());
    {
        // Sale 3 is made after sale 2 but committed at once, so a run could read it while sale 2
        // is still held.
        TIBData otherTill;
        Connect(otherTill, storePath);
        Exec(otherTill, sale(3));
    }
    QList<TBranchUpdateRow> rows = ReadUpdateBranches(DataMod->IBTransaction);
    rows[0].Chosen = false;
    const auto sales = [this] {
        return committed(QStringLiteral("SELECT LIST(RC_NO, ' ') FROM (SELECT RC_NO FROM RECEIPT ORDER BY RC_NO)"))
            .toString();
    };
    // Picks the report lines by their beginning, style number included. The trace carries no style
    // number, so its text starts with the store instead.
    const auto holdLines = [this](const QString &start) {
        QStringList lines;
        for (const QString &line : report)
            if (line.startsWith(start))
                lines.append(line);
        return lines;
    };
    const QString told = QStringLiteral("0 Οι εγγραφές μετά την έκδοση ");
    const QString warned = QStringLiteral("3 Καθυστέρηση συγχρονισμού στον πίνακα ");
    const QString traced = QStringLiteral("ST1 - Πάτρα: Καθυστέρηση συγχρονισμού στον πίνακα ");

    // Held longer than the warning time (0 here).
    TBranchUpdateRun first = NewRun();
    // With a limit of 0 seconds a hold counts as too long at once, so the test does not have to
    // wait.
    first.HoldWarningSeconds = 0;
    first.Run(rows);
    EXPECT_FALSE(first.Failed) << report.join(u'\n').toStdString();
    // A hold is no failure: the store is finished all the same and only the held rows wait.
    EXPECT_EQ(rows[1].S, 2);
    // Sale 3 stays behind although it is committed. Carrying it would move the stored version past
    // sale 2, and later runs, which start from that version, would never pick sale 2 up.
    EXPECT_EQ(sales(), QStringLiteral("000001"));
    QStringList lines = holdLines(told);
    ASSERT_EQ(lines.size(), 1) << report.join(u'\n').toStdString();
    // Drops the style number and the blank after it. The rest is the description of the hold,
    // which the warning and the trace must repeat word for word after the table's name.
    const QString hold = lines.first().mid(2);
    // The address is expected to be the loopback one, so the server in the variable has to run on
    // this machine. The slash at its end leaves the port open.
    for (const QString &part : QStringList{QStringLiteral("σταθμός ") + station, QStringLiteral("διεύθυνση 127.0.0.1/"),
                                QStringLiteral("χρήστης SYSDBA"), QStringLiteral(" ανοιχτή από ")})
        EXPECT_TRUE(hold.contains(part)) << hold.toStdString() << " / " << part.toStdString();
    lines = holdLines(warned);
    ASSERT_EQ(lines.size(), 1) << report.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("\": ") + hold)) << lines.first().toStdString();
    QStringList trace = Comments(first).filter(traced);
    ASSERT_EQ(trace.size(), 1);
    EXPECT_TRUE(trace.first().endsWith(QStringLiteral("\": ") + hold)) << trace.first().toStdString();

    // Still open, within the warning time: told, not warned.
    report.clear();
    // This run keeps the default limit, which the short hold does not reach: it appears as a plain
    // line, with no error and no trace row.
    TBranchUpdateRun second = NewRun();
    second.Run(rows);
    EXPECT_EQ(rows[1].S, 2);
    EXPECT_EQ(sales(), QStringLiteral("000001"));
    EXPECT_EQ(holdLines(told).size(), 1) << report.join(u'\n').toStdString();
    EXPECT_TRUE(holdLines(warned).isEmpty());
    EXPECT_TRUE(Comments(second).filter(traced).isEmpty());

    // Once sale 2 is committed nothing is held any more. The third run starts from the version
    // stored after sale 1 and fetches 2 and 3 together.
    till.IBTransaction.commit();
    report.clear();
    TBranchUpdateRun third = NewRun();
    third.Run(rows);
    EXPECT_EQ(sales(), QStringLiteral("000001 000002 000003"));
    EXPECT_TRUE(holdLines(told).isEmpty()) << report.join(u'\n').toStdString();
}

// ST1 has a server that answers but a file that does not exist, ST2 is in order. The failure stays
// recorded in Failed even though the store after it is completed.
TEST_F(BranchUpdateTest, UnreachableStoreIsReportedAndTheNextStoreStillRuns)
{
    const QString server = qEnvironmentVariable("HESTOVA_FB_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "HESTOVA_FB_SERVER is not set: no loopback server for the store";
    TestDatabase storeDb;
    AddStore(3, QStringLiteral("ST1"), QStringLiteral("Πάτρα"), server, QStringLiteral("/nowhere/st1.fdb"));
    AddStore(4, QStringLiteral("ST2"), QStringLiteral("Λάρισα"), server, storeDb.path());
    QList<TBranchUpdateRow> rows = ReadUpdateBranches(DataMod->IBTransaction);
    rows[0].Chosen = false;
    TBranchUpdateRun run = NewRun();
    run.Run(rows);
    EXPECT_TRUE(run.Failed);
    // C turns to -1 when the connection fails, and S stays 0 because no step was begun.
    EXPECT_EQ(rows[1].C, -1);
    EXPECT_EQ(rows[1].S, 0);
    EXPECT_EQ(rows[2].C, 2);
    EXPECT_EQ(rows[2].S, 2) << report.join(u'\n').toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("3 Δεν υπάρχει σύνδεση με το κατάστημα (Πάτρα)")))
        << report.join(u'\n').toStdString();
    // The failure takes the place of the line that otherwise opens a store's part of the trace.
    EXPECT_EQ(Comments(run).first(), QStringLiteral("ST1 - Πάτρα: Η επικοινωνία απέτυχε"));
    // Without a connection no version is stored, so a later run starts this store from the
    // beginning.
    EXPECT_EQ(Synchro(3), QString());
    // A step without rows still stores its row, without a version.
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(TB_DESC, ' ') FROM (SELECT TB_DESC FROM SYNCHRO WHERE BR_ID = 4 "
                                       "ORDER BY TB_DESC)")).toString(),
              QStringLiteral("ITEMPRICE,1 RECEIPT,2 WHOUSE"));
    EXPECT_TRUE(
        committed(QStringLiteral("SELECT REC_VERSION FROM SYNCHRO WHERE BR_ID = 4 AND TB_DESC = 'RECEIPT,2'")).isNull());
}

} // namespace

namespace {

// The window over the head office and one store that no server answers (port 1 of
// the loopback address), with the trace and report files in a folder of its own.
class BrUpdateFormTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        previousFolder = ProgramFolder();
        // Trace, report and pictures go to a temporary folder, which is removed together with the
        // fixture.
        SetProgramFolder(folder.path());
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN, BR_SERVER, BR_DATABASE) VALUES "
                                       "(3, 'ST1', 'Πάτρα', 13, '127.0.0.1/1', '/nowhere/st1.fdb')"));
        query.execute();
        DataMod->IBTransaction.commitRetaining();
        BranchUpdateBusyHook() = [this](bool busy) { busyCalls.append(busy); };
    }

    void TearDown() override
    {
        // The hook outlives the test but refers to this fixture, so it is cleared before the
        // fixture goes. The program folder is put back for the same reason: later tests share it.
        BranchUpdateBusyHook() = nullptr;
        SetProgramFolder(previousFolder);
        DataModTest::TearDown();
    }

    QTemporaryDir folder;
    QString previousFolder;
    QList<bool> busyCalls;
    // Gives the file name 05030907 and the report time 09:07:30.
    const QDateTime when{QDate(2024, 3, 5), QTime(9, 7, 30)};
};

TEST_F(BrUpdateFormTest, ManualRunAnsweredYesWritesTheTraceAndTheReportBesideIt)
{
    TScriptedAnswers answers{mrYes};
    {
        // The inner block destroys the window before the last check: the busy hook is called with
        // true when the window is built and with false when it goes.
        TBrUpdateForm form;
        EXPECT_EQ(busyCalls, QList<bool>{true});
        form.Clock = [this] { return when; };
        ASSERT_EQ(form.Branches.size(), 2);
        form.GridBranchCellClick(0, 4);  // the head office itself is not a store to update
        // With one store out of the run, the box for all stores can no longer be ticked.
        EXPECT_FALSE(form.allBranchCbox->isChecked());
        form.RunSelector = [](TMultiSelector &selector) {
            EXPECT_EQ(selector.Items.size(), 3);
            // The order of the choice is kept: 3,1 becomes the list 3 and 1, unsorted.
            selector.Selection = QStringLiteral("3,1");
            return true;
        };
        form.ExtraBtnClick();
        EXPECT_EQ(form.Extras, (QList<int>{3, 1}));
        form.show();
        form.grab().save(ProgramFolder() + QStringLiteral("/h69b-brupdate.png"));
        // The run is over when the click returns, so report, states and files can be checked right
        // after it.
        form.BtnOkClick();
        form.grab().save(ProgramFolder() + QStringLiteral("/h69b-brupdate-report.png"));
        EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Να κλείσει το παράθυρο μετά την ενημέρωση;")});
        EXPECT_TRUE(form.Failed);
        EXPECT_EQ(form.Branches.at(1).C, -1);
        // A finished window does not offer a second run.
        EXPECT_FALSE(form.BtnOk->isEnabled());
        const QString report = form.MemoReport->toPlainText();
        EXPECT_TRUE(report.contains(QStringLiteral("Δεν υπάρχει σύνδεση με το κατάστημα (Πάτρα)"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("Τερματισμός επικοινωνίας (09:07:30)"))) << report.toStdString();

        QFile trace(folder.filePath(QStringLiteral("05030907.trc")));
        ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
        const QString traced = QString::fromUtf8(trace.readAll());
        EXPECT_TRUE(traced.startsWith(QStringLiteral("DATETIME\tSTORE\tCOMMENT")));
        EXPECT_TRUE(traced.contains(QStringLiteral("\tST1 - Πάτρα\tΗ επικοινωνία απέτυχε"))) << traced.toStdString();
        QFile written(folder.filePath(QStringLiteral("05030907-report.trc")));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The file equals the whole text in the window, so it must be written after the last
        // report line.
        EXPECT_EQ(QString::fromUtf8(written.readAll()), report);
    }
    EXPECT_EQ(busyCalls, (QList<bool>{true, false}));
}

TEST_F(BrUpdateFormTest, UnattendedRunOfAScenarioWithAnUnreachableStoreFailsAndCloses)
{
    // Each letter of a check text stands for the table at its position: eleven F for no import,
    // and a T in first place for the export ITEMPRICE,1 alone. SS_BRANCHCHECK names the chosen
    // stores, so the head office stays out.
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("INSERT INTO SYNCHROSET (SS_CODE, SS_DESC, SS_IMPCHECK, SS_EXPCHECK, SS_BRANCHCHECK, "
                                   "SS_COMMIT) VALUES ('NIGHT', 'Νύχτα', 'FFFFFFFFFFF', 'TFFFFFFFFF', 'ST1', 50)"));
    query.execute();
    DataMod->IBTransaction.commitRetaining();
    TScriptedAnswers answers;  // no box may open
    TBrUpdateForm form;
    form.Clock = [this] { return when; };
    // With a scenario set beforehand the window loads it, runs and closes by itself; no click
    // follows, so exec would otherwise never return.
    form.ScenarioCode = QStringLiteral("NIGHT");
    form.exec();
    EXPECT_TRUE(form.Failed);
    EXPECT_TRUE(answers.Texts().isEmpty());
    // The commit interval is taken from SS_COMMIT of the scenario.
    EXPECT_EQ(form.BuffNo->value(), 50);
    EXPECT_FALSE(form.Branches.at(0).Chosen);
    EXPECT_EQ(form.Branches.at(1).C, -1);
    EXPECT_EQ(form.ImportChecks(), QList<bool>(11, false));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("05030907-report.trc"))))
        << "only a user who asked for it gets the report file";
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("05030907.trc"))));
}

// The store grid draws images for the choice and the states; the commit interval steps
// by its band; the export button ticks a row that a scenario gave a filter; a scenario
// whose item-field code is gone shows "-" and leaves the scenario in force.
TEST_F(BrUpdateFormTest, SmallControlsOfTheWindowFollowTheirRules)
{
    DataMod->ExecSQL(QStringLiteral("INSERT INTO SYNCHROITEM (SI_CODE, SI_DESC) VALUES ('SI1', 'Τιμές')"), true);
    TScriptedAnswers answers;
    TBrUpdateForm form;
    // Copies of a QIcon share their cache key, so equal keys mean that the cell shows the very
    // image that belongs to the state.
    const auto icon = [&form](int row, int column) { return form.GridBranch->item(row, column)->icon().cacheKey(); };
    EXPECT_EQ(icon(1, 4), BranchStateIcon(TBranchStateImage::Chosen).cacheKey());
    EXPECT_TRUE(form.GridBranch->item(1, 4)->text().isEmpty());
    // Column 4 holds the choice, and a click switches it: off here, and on again with the next
    // one.
    form.GridBranchCellClick(1, 4);
    EXPECT_EQ(icon(1, 4), BranchStateIcon(TBranchStateImage::Off).cacheKey());
    form.GridBranchCellClick(1, 4);

    struct Step
    {
        int From;
        int Up;
        int Down;
    };
    // The size of a step depends on the value it starts from: 1 up to 10, then 5 from 11, 10 from
    // 101, 50 from 1001 and 100 from 5001. So 11 goes to 16 or 6. At the ends the value stays put:
    // 1 does not go down, 10000 does not go up.
    for (const Step &step : {Step{1, 2, 1}, Step{10, 11, 9}, Step{11, 16, 6}, Step{101, 111, 91}, Step{1001, 1051, 951},
                             Step{5001, 5101, 4901}, Step{10000, 10000, 9900}}) {
        form.BuffNo->setValue(step.From);
        form.BuffNo->stepBy(1);
        EXPECT_EQ(form.BuffNo->value(), step.Up) << step.From;
        form.BuffNo->setValue(step.From);
        form.BuffNo->stepBy(-1);
        EXPECT_EQ(form.BuffNo->value(), step.Down) << step.From;
    }

    TScenarioSettings settings = form.CurrentScenario();
    // One filter for each of the ten exports; only position 2 gets one.
    QStringList filters(10);
    filters[2] = QStringLiteral(" AND X ");
    settings.ExpFilters = ScenarioFilterText(filters);
    // No export is ticked by the scenario itself, so a tick found later can only come from the
    // button.
    settings.ExpCheck = QStringLiteral("FFFFFFFFFF");
    settings.ItemScenario = QStringLiteral("SI1");
    form.ApplyScenario(settings);
    EXPECT_EQ(form.ItemScenarioInForce, QStringLiteral("SI1"));
    // The button is pressed on a row without a filter and on the one with it; only row 2 may end
    // up ticked.
    for (const int row : {1, 2}) {
        form.Grid2->setCurrentCell(row, 1);
        ASSERT_NE(form.Grid2->cellWidget(row, 2), nullptr);
        form.ExpParamBtnClick();
    }
    EXPECT_EQ(form.ExportChecks(), (QList<bool>{false, false, true, false, false, false, false, false, false, false}));

    // The code GONE is not in SYNCHROITEM, so the box falls back to its first entry while SI1
    // stays in force. Only a choice of that entry by the user, handled in ComboBox1Change, clears
    // it.
    settings.ItemScenario = QStringLiteral("GONE");
    form.ApplyScenario(settings);
    EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(form.ItemScenarioInForce, QStringLiteral("SI1"));
    form.ComboBox1->setCurrentIndex(0);
    // The index was 0 already, and Qt sends no change signal for an equal index, so the handler is
    // called directly.
    form.ComboBox1Change();
    EXPECT_TRUE(form.ItemScenarioInForce.isEmpty());

    // A run over the unreachable store draws the abort mark.
    form.ImportBoxes.at(0)->setChecked(false);
    form.GridBranchCellClick(0, 4);
    // The answer to the question about closing the window is added only here, because no box may
    // open in the steps before.
    answers << mrNo;
    form.show();
    form.grab().save(ProgramFolder() + QStringLiteral("/h69d-brupdate-states.png"));
    form.BtnOkClick();
    // Column 5 shows the state of the connection, beside the choice in column 4; a store that does
    // not answer ends there as aborted.
    EXPECT_EQ(icon(1, 5), BranchStateIcon(TBranchStateImage::Aborted).cacheKey());
}

} // namespace

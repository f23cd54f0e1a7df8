/*
 * Checks how stock is collected from other stores: listing the stores, reading one store's rows,
 * and the window that gathers, filters and sorts them. In the window tests the store read and the
 * chooser are replaced by functions that take their answers from the fixture and note what they
 * were asked. Rows and choices must therefore be in place before the click that uses them. The
 * other tests run the real queries, on the local database or through a server named in the
 * environment.
 */
#include <exchange/branches/RemoteRemainForm.h>
#include <exchange/branches/RemoteStock.h>

#include <framework/recordforms/MultiSelect.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/fiscalyear.h>
#include <testsupport/scriptedanswers.h>
#include <testsupport/testdatabase.h>

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The site (serial 1) with the head office (1003000001) and three stores in BRANCH.
class RemoteStockTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // The site number and the BR_SN of the local branch must agree, or this site could not be
        // told from the stores.
        MainState().SiteNumber = 1;
        exec(QStringLiteral("UPDATE BRANCH SET BR_SN = 1 WHERE BR_LOCAL = 'T'"));
        exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (2, 'HQ', 'Κεντρικό', 1003000001)"));
        // ST1 is the one store given a server and a database path here; the server test uses it as
        // the store that cannot be reached.
        exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN, BR_SERVER, BR_DATABASE) "
                            "VALUES (3, 'ST1', 'Πάτρα', 11, '127.0.0.1/1', '/nowhere/st1.fdb')"));
        exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (4, 'ST2', 'Λάρισα', 12)"));
        exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (5, 'ST3', 'Βόλος', 13)"));
        DataMod->IBTransaction.commitRetaining();
    }

    void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
    }

    // The window over the stores, with every store read from the rows given here and
    // every chooser answered by chooseAnswer (OK with Selection), recording its title.
    std::unique_ptr<TRemoteRemainForm> window()
    {
        auto form = std::make_unique<TRemoteRemainForm>(true);
        // Stands in for the read of one store. The serial is noted before the lookup, so a failed
        // store counts as read too. A serial missing from stock gives -1, otherwise the rows are
        // appended and their number is returned.
        form->RemoteStock = [this](qint64 serial, const QString &code, QList<TRemoteStockRow> &rows) {
            read.append(serial);
            if (!stock.contains(serial))
                return -1;
            int n = 0;
            for (TRemoteStockRow row : stock.value(serial)) {
                // The test rows leave the item code empty; the code the window asked for is filled
                // in here.
                row.Code = code;
                rows.append(row);
                ++n;
            }
            return n;
        };
        form->RunSelector = [this](TMultiSelector &selector) {
            // Title and items are noted before the answer, so a chooser that is then cancelled is
            // recorded as well.
            titles.append(selector.windowTitle());
            offered.append(selector.Items.join(u'|'));
            // No choice left means the chooser was cancelled. An empty text in choices is
            // different: it is an OK with nothing selected.
            if (choices.isEmpty())
                return false;
            selector.Selection = choices.takeFirst();
            return true;
        };
        return form;
    }

    // Walks the window's dataset as it is filtered and sorted at the moment and gives texts such
    // as B1=4 in that order. The cursor is left at the end.
    static QStringList shown(TRemoteRemainForm &form)
    {
        QStringList rows;
        TDataSet &set = *form.RemainMDS;
        set.First();
        while (!set.Eof()) {
            rows.append(set.FieldByName(QStringLiteral("BARCODE")).AsString() + u'='
                        + QString::number(set.FieldByName(QStringLiteral("REMAIN")).AsFloat()));
            set.Next();
        }
        return rows;
    }

    // Rows by store serial. An empty list would be a store that answered with no rows; a missing
    // serial is a store that failed.
    QMap<qint64, QList<TRemoteStockRow>> stock;
    QList<qint64> read;
    QStringList choices;
    QStringList titles;
    QStringList offered;
    TScriptedAnswers answers{mrYes};
};

TEST_F(RemoteStockTest, StoreListLeavesOutTheHeadOfficeAndThisSite)
{
    QList<TStoreBranch> stores;
    // Only the site's serial 1 is passed in. The head office is not named in the call and must
    // still be left out.
    ASSERT_TRUE(ListStoreBranches(DataMod->IBTransaction, 1, stores));
    QStringList codes;
    for (const TStoreBranch &store : stores)
        codes.append(store.Code + u':' + QString::number(store.Serial));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("ST1:11"), QStringLiteral("ST2:12"), QStringLiteral("ST3:13")}));
}

TEST_F(RemoteStockTest, RunReadsTheTypedStoresInOrderAndShowsPositiveStockOnly)
{
    // Store 11 has no entry, so ST1 fails between two stores that answer. The run must go on to
    // ST3 after it.
    stock[12] = {{QStringLiteral("Λάρισα"), {}, QStringLiteral("B1"), {}, {}, 4},
                 {QStringLiteral("Λάρισα"), {}, QStringLiteral("B2"), {}, {}, 0}};
    stock[13] = {{QStringLiteral("Βόλος"), {}, QStringLiteral("B3"), {}, {}, -2}};
    auto form = window();
    form->EdCode->setText(QStringLiteral("I1"));
    form->EdBranches->setText(QStringLiteral("st2,XX,ST1,ST3"));
    form->BtnOKClick();
    EXPECT_EQ(read, (QList<qint64>{12, 11, 13})) << "in the order typed, case-insensitive, XX passed over";
    // The log counts the rows read, not the rows shown: Λάρισα reports 2 although only B1 is
    // visible. The unknown XX leaves no line.
    EXPECT_EQ(form->LogMemo->toPlainText().toStdString(),
              QStringLiteral("Έναρξη Επικοινωνίας\nΣύνδεση με κατάστημα: Λάρισα\nΕπιτυχής - Αρ. Εγγραφών: 2\n"
                             "Σύνδεση με κατάστημα: Πάτρα\nΑνεπιτυχής \nΣύνδεση με κατάστημα: Βόλος\n"
                             "Επιτυχής - Αρ. Εγγραφών: 1\nΤερματισμός Επικοινωνίας")
                  .toStdString());
    EXPECT_EQ(shown(*form), QStringList{QStringLiteral("B1=4")});
    // All three rows are kept, 2 from Λάρισα and 1 from Βόλος. The filter only hides them, so
    // showing everything needs no second read.
    EXPECT_EQ(form->CollectedCount(), 3);

    // "Όλα" shows every row, whatever its stock.
    form->AllClick();
    EXPECT_EQ(shown(*form), (QStringList{QStringLiteral("B1=4"), QStringLiteral("B2=0"), QStringLiteral("B3=-2")}));
    form->grab().save(ProgramFolder() + QStringLiteral("/h69a-remoteremain.png"));
}

TEST_F(RemoteStockTest, ChoosingZeroInTheStockFilterTurnsPositiveOnlyOffAndIsStoredAtClose)
{
    // Stored before the window is made, because the option is expected to be set as soon as the
    // window exists.
    SetAppInfoValue(QStringLiteral("REMOTEREMAIN_SHOWONLYPOSITIVE"), QStringLiteral("T"));
    stock[11] = {{QStringLiteral("Πάτρα"), {}, QStringLiteral("B1"), {}, {}, 4},
                 {QStringLiteral("Πάτρα"), {}, QStringLiteral("B2"), {}, {}, 0}};
    auto form = window();
    ASSERT_TRUE(form->PositiveOnly);
    form->EdCode->setText(QStringLiteral("I1"));
    form->EdBranches->setText(QStringLiteral("ST1"));
    form->BtnOKClick();
    ASSERT_EQ(shown(*form), QStringList{QStringLiteral("B1=4")});

    // Filter choices are positions counted from 1, so 1 picks the first offered value, which is 0.
    choices = {QStringLiteral("1")};
    form->FilterClick(TRemoteRemainForm::fcRemain);
    EXPECT_EQ(titles.constLast(), QStringLiteral("Επιλογή - Υπόλοιπο"));
    // The 0 is offered although its row is hidden at this point, so the offer is not limited to
    // the visible rows.
    EXPECT_EQ(offered.constLast(), QStringLiteral("0|4"));
    // With the option still on, the chosen row with stock 0 would stay hidden.
    EXPECT_FALSE(form->PositiveOnly);
    EXPECT_EQ(shown(*form), QStringList{QStringLiteral("B2=0")});
    EXPECT_EQ(form->FilterChoices[TRemoteRemainForm::fcRemain], QStringLiteral("1"));

    form->close();
    // The default passed here is T, so reading F proves that closing stored the value.
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("REMOTEREMAIN_SHOWONLYPOSITIVE"), QStringLiteral("T")), QStringLiteral("F"));
}

TEST_F(RemoteStockTest, FiltersCombineAndTitlesSortBothWays)
{
    // B2 is given before B1, so that the order of reading differs from an order by barcode.
    stock[11] = {{QStringLiteral("Πάτρα"), {}, QStringLiteral("B2"), {}, {}, 3},
                 {QStringLiteral("Πάτρα"), {}, QStringLiteral("B1"), {}, {}, 5}};
    stock[12] = {{QStringLiteral("Λάρισα"), {}, QStringLiteral("B1"), {}, {}, 7}};
    auto form = window();
    form->EdCode->setText(QStringLiteral("I1"));
    form->EdBranches->setText(QStringLiteral("ST1,ST2"));
    form->BtnOKClick();
    ASSERT_EQ(shown(*form).size(), 3);

    // The offered stores are sorted, although Πάτρα was read first. Position 2 is therefore Πάτρα,
    // with its two rows.
    choices = {QStringLiteral("2")};
    form->FilterClick(TRemoteRemainForm::fcBranch);
    EXPECT_EQ(offered.constLast(), QStringLiteral("Λάρισα|Πάτρα"));
    EXPECT_EQ(shown(*form), (QStringList{QStringLiteral("B2=3"), QStringLiteral("B1=5")}));
    choices = {QStringLiteral("1")};
    form->FilterClick(TRemoteRemainForm::fcBarcode);
    // The branch filter still holds: B1 of Λάρισα, with stock 7, has the chosen barcode and stays
    // hidden.
    EXPECT_EQ(shown(*form), QStringList{QStringLiteral("B1=5")});
    choices = {QString()};
    form->FilterClick(TRemoteRemainForm::fcBarcode);
    EXPECT_TRUE(shown(*form).isEmpty()) << "an OK with nothing chosen hides every row";
    form->AllClick();
    EXPECT_EQ(shown(*form).size(), 3);

    const int remain = 5;
    // The first click on a title sorts upwards (3, 5, 7), the second downwards and the third
    // upwards again.
    form->TitleClick(remain);
    EXPECT_EQ(shown(*form), (QStringList{QStringLiteral("B2=3"), QStringLiteral("B1=5"), QStringLiteral("B1=7")}));
    form->TitleClick(remain);
    EXPECT_EQ(shown(*form), (QStringList{QStringLiteral("B1=7"), QStringLiteral("B1=5"), QStringLiteral("B2=3")}));
    form->TitleClick(remain);
    EXPECT_EQ(shown(*form).constFirst(), QStringLiteral("B2=3"));
}

TEST_F(RemoteStockTest, MissingItemOrStoresIsToldAndNothingRead)
{
    auto form = window();
    // A search that finds nothing leaves the item missing while the store is given, so one missing
    // part is enough to stop the run.
    form->ItemSearch = [](const QString &, QString &, QString &) { return false; };
    form->EdBranches->setText(QStringLiteral("ST1"));
    form->BtnOKClick();
    EXPECT_TRUE(read.isEmpty());
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Δεν έχουν εισαχθεί επαρκή στοιχεία αναζήτησης")});
    // A refused run does not count as a run, so the next click is not taken for a second one.
    EXPECT_FALSE(form->HasRun());

    // A store field "*" opens the store chooser first; an item search fills both item fields.
    form->ItemSearch = [](const QString &pattern, QString &code, QString &desc) {
        // The search gets the text as typed, star included.
        EXPECT_EQ(pattern, QStringLiteral("I*"));
        code = QStringLiteral("I1");
        desc = QStringLiteral("Είδος");
        return true;
    };
    form->EdCode->setText(QStringLiteral("I*"));
    form->EdBranches->setText(QStringLiteral("*"));
    // The store chooser is answered with a store code, not with a position as the filters are. ST3
    // then leads to serial 13.
    choices = {QStringLiteral("ST3")};
    form->BtnOKClick();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Επιλογή - Κατάστημα")});
    EXPECT_EQ(form->EdDesc->text(), QStringLiteral("Είδος"));
    EXPECT_EQ(read, QList<qint64>{13});

    // A second run asks first; No closes the window.
    form->AskRerun = [] { return int(mrNo); };
    form->BtnOKClick();
    // Still the single read of store 13 from the first run.
    EXPECT_EQ(read.size(), 1);
}

TEST_F(RemoteStockTest, WithoutTheHeadOfficeModuleTheWindowSaysSoAndCannotRun)
{
    // Made directly and not through window(), because false has to reach the constructor, which
    // already shows the message.
    TRemoteRemainForm form(false);
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Δεν έχει ενεργοποιηθεί σύνδεση με Hestova")});
    EXPECT_FALSE(form.BtnOK->isEnabled());
    EXPECT_FALSE(form.EdBranches->isEnabled());
}

// The stock query on a store's own database: opening plus movements in minus out
// per item price over the accounting periods of the current fiscal year.
TEST_F(RemoteStockTest, StoreStockIsOpeningPlusInMinusOutOfTheCurrentYear)
{
    const auto run = [this](const QString &sql) { exec(sql); };
    // The stock query counts the current fiscal year only. If no year in the test database covers
    // today, one is added under the id 900.
    QVariant year = fb::SelectValue(DataMod->IBTransaction,
                                    QStringLiteral("SELECT FY_ID FROM FISCALYEAR WHERE CURRENT_DATE BETWEEN FY_DATE1 AND FY_DATE2"));
    if (!year.isValid()) {
        AddFiscalYear(run, 900, QDate::currentDate().year());
        year = 900;
    }
    const int period = fb::SelectValue(DataMod->IBTransaction,
                                       QStringLiteral("SELECT MIN(FP_ID) FROM FISCALPERIOD WHERE FP_TYPE = 1 AND FY_ID = %1")
                                           .arg(year.toInt()))
                           .toInt();
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                        "VALUES (501, 'I1', 'Είδος', 'Είδος', 1, CURRENT_DATE)"));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_COLOR, IP_SIZE) VALUES (601, 501, 'B1', 'RED', 'M')"));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_COLOR, IP_SIZE) VALUES (602, 501, 'B2', 'RED', 'L')"));
    const int lastPeriod = fb::SelectValue(DataMod->IBTransaction,
                                           QStringLiteral("SELECT MAX(FP_ID) FROM FISCALPERIOD WHERE FP_TYPE = 1 AND FY_ID = %1")
                                               .arg(year.toInt()))
                               .toInt();
    // The movements must lie in two different periods, or the test could not show that the whole
    // year is summed.
    ASSERT_NE(period, lastPeriod);
    // Adds one total row: type 0 is the opening and 1 the movements, with the incoming quantity in
    // ITL_Q1 and the outgoing in ITL_Q2.
    const auto total = [&](int ipId, int type, double in, double out, int inPeriod) {
        exec(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2) "
                            "VALUES (%1, 501, %2, %3, 1, %4, %5)")
                 .arg(ipId)
                 .arg(type)
                 .arg(inPeriod)
                 .arg(in)
                 .arg(out));
    };
    total(601, 0, 10, 1, period);      // opening 9
    total(601, 1, 5, 3, period);       // movements +2
    total(601, 1, 0, 4.5, lastPeriod); // movements -4.5
    total(602, 1, 0, 2, period);
    exec(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2) "
                        "VALUES (601, 501, 1, -77, 1, 100, 0)")); // a period of no year: not counted

    QList<TRemoteStockRow> rows;
    try {
        rows = ReadStoreStock(DataMod->IBTransaction, QStringLiteral("Πάτρα"), QStringLiteral("I1"));
    } catch (const std::exception &error) {
        FAIL() << error.what();
    }
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).Branch, QStringLiteral("Πάτρα"));
    EXPECT_EQ(rows.at(0).Barcode, QStringLiteral("B1"));
    EXPECT_EQ(rows.at(0).Color, QStringLiteral("RED"));
    EXPECT_EQ(rows.at(0).Size, QStringLiteral("M"));
    // 10 - 1 + 5 - 3 - 4.5 gives 6.5. Counting the row of period -77 would give 106.5.
    EXPECT_DOUBLE_EQ(rows.at(0).Remain, 6.5);
    // Without an opening row the sum starts at 0, so 0 - 2 gives -2. Negative stock is returned
    // here; hiding it is left to the window.
    EXPECT_DOUBLE_EQ(rows.at(1).Remain, -2);
    EXPECT_TRUE(ReadStoreStock(DataMod->IBTransaction, QStringLiteral("Πάτρα"), QStringLiteral("I2")).isEmpty());
}

// The head office embedded, the store's database on the loopback server.
TEST_F(RemoteStockTest, StoreOnTheServerIsReadAndAnUnreachableOneGivesMinusOne)
{
    const QString server = qEnvironmentVariable("HESTOVA_FB_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "HESTOVA_FB_SERVER is not set: no loopback server for the store";
    // The store's own database, filled embedded and then read through the server.
    TestDatabase store;
    {
        // The block ends the embedded connection, after its commit, before the server opens the
        // same database.
        TIBData filling;
        filling.SetDatabaseName(store.path());
        filling.SetConnected(true);
        ASSERT_TRUE(filling.GetConnected());
        for (const char *sql : {"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                                "VALUES (501, 'I1', 'Είδος', 'Είδος', 1, CURRENT_DATE)",
                                "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE) VALUES (601, 501, 'B1')"}) {
            fb::Query query(&filling.IBTransaction, QString::fromUtf8(sql));
            query.execute();
        }
        filling.IBTransaction.commit();
        filling.SetConnected(false);
    }
    // Store 12 gets its address only now, since server and path are known only at run time.
    exec(QStringLiteral("UPDATE BRANCH SET BR_SERVER = '%1', BR_DATABASE = '%2' WHERE BR_SN = 12").arg(server, store.path()));
    DataMod->IBTransaction.commitRetaining();
    TIBData remote;
    QList<TRemoteStockRow> rows;
    // The result is the number of rows read. No totals were inserted for B1, and the price still
    // gives a row.
    EXPECT_EQ(GetRemoteStock(DataMod->IBTransaction, remote, 12, QStringLiteral("I1"), rows), 1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).Branch, QStringLiteral("Λάρισα"));
    EXPECT_EQ(rows.at(0).Barcode, QStringLiteral("B1"));
    // Both failures give -1: serial 11 has an unreachable database and 99 is in no branch row. The
    // row read before stays in the list alone.
    EXPECT_EQ(GetRemoteStock(DataMod->IBTransaction, remote, 11, QStringLiteral("I1"), rows), -1);
    EXPECT_EQ(GetRemoteStock(DataMod->IBTransaction, remote, 99, QStringLiteral("I1"), rows), -1);
    EXPECT_EQ(rows.size(), 1);
}

} // namespace

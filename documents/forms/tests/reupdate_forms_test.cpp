/*
 * Checks that the party and item totals can be rebuilt from the stored documents. The first
 * fixture writes documents by plain SQL, so no totals exist until a dialog's Rebuild makes them,
 * and triggers that raise an exception play the part of a failing rebuild. The second fixture
 * saves documents with posting on, keeps the totals that gives, deletes them and expects the
 * rebuilds of both fiscal years to bring them back. The tests share the data module's transaction,
 * the cached settings and the working fiscal year, so whatever a test changes there has to be put
 * back.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/ReUpdateForms.h>
#include <documents/model/DocumentSave.h>

#include <items/parties/PostingNotes.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>

#include <QLabel>
#include <QPushButton>
#include <QTime>

#include <utility>

#include <core/ModalResult.h>

#include <gtest/gtest.h>

namespace {

// A purchase of 3 pieces for 77,99 on credit and a cash payment of 20 to supplier S001,
// stored while on-line posting was off: no total row holds them.
class ReUpdateTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addBarcodeItem();
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (20, 1, 'S001', 'Π')"));
        const QString day = today.toString(Qt::ISODate);
        // Writes a header that differs in key, kind and value alone. The fixed amounts fit the
        // purchase, 62.89 + 15.10 = 77.99, and the payment's header carries them too.
        const auto header = [&](int rcId, int kind, double value) {
            execute(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, "
                                   "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_TOTNV1, RC_TOTFV1) "
                                   "VALUES (%1, 1, '%2', '10:00:00', %3, 0, 20, 0, 1, 'F', 0, %4, 62.89, 15.10)")
                        .arg(rcId)
                        .arg(day)
                        .arg(kind)
                        .arg(value));
        };
        // The line below agrees with this header: 3 pieces at 20.9633 come to 62.89 net.
        header(1, 23, 77.99);
        execute(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, "
                               "IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID) "
                               "VALUES (1, 1, 1, 23, 11, 3, 20.9633, 62.89, '%1', '10:00:00', 20)")
                    .arg(day));
        // The header's value is 0; the 20 paid is found in the PAYMENT row alone.
        header(2, 61, 0);
        execute(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                               "VALUES (1, 2, 1, 21, 20, '%1', '10:00:00', 20)")
                    .arg(day));
    }

    // The class name and Form must name the same class, because the cast gives null for a form of
    // another type. The window also joins the fixture's list, and the caller works with a
    // reference.
    template<class Form> Form &dialog(const char *className)
    {
        auto *form = qobject_cast<Form *>(registry->Create(QString::fromLatin1(className)));
        EXPECT_NE(form, nullptr) << className;
        windows.append(form);
        return *form;
    }

    // Reads one column of what the database computes for account 20. The column is pasted into the
    // statement, since a column name cannot be a parameter. NULL reads as 0.
    double remain(const char *column)
    {
        return committed(QStringLiteral("SELECT %1 FROM ACCOUNTFIN(20, 1)").arg(QLatin1String(column))).toDouble();
    }
};

TEST_F(ReUpdateTest, EachDialogRebuildsItsOwnTotalsAndSaysWhilePostingIsOff)
{
    // Both checks are preconditions: with posting on, or with rows already present, the figures
    // below would not prove that the rebuild made them.
    ASSERT_FALSE(AppSettings().OnlineUpdate) << "a new database posts nothing on save";
    ASSERT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL")).toInt(), 0);

    auto &account = dialog<TReUpdateAccountForm>("TReUpdateAccountForm");
    EXPECT_EQ(account.windowTitle(), QStringLiteral("Re-Update Πελατών / Προμηθευτών"));
    EXPECT_FALSE(account.LblPostingOff->isHidden());
    EXPECT_EQ(account.LblPostingOff->text(), PartyPostingNote());
    ASSERT_TRUE(account.Rebuild()) << texts().join(u'|').toStdString();
    // The supplier is owed the purchase less the payment: 77.99 - 20 = 57.99. Taking credit minus
    // debit gives the same answer whether or not the two columns are already netted.
    EXPECT_DOUBLE_EQ(remain("ACC_CREDREMAIN") - remain("ACC_DEBREMAIN"), 57.99);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMPTOTAL")).toInt(), 0) << "stock is the other dialog's";

    auto &item = dialog<TReUpdateItemForm>("TReUpdateItemForm");
    EXPECT_FALSE(item.LblPostingOff->isHidden());
    ASSERT_TRUE(item.Rebuild()) << texts().join(u'|').toStdString();
    // Quantity and value come from the one purchase line: 3 pieces, 62.89 net.
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT SUM(ITL_Q1) FROM ITEMPTOTAL WHERE IP_ID = 11")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT SUM(ITL_V1) FROM ITEMPTOTAL WHERE IP_ID = 11")).toDouble(), 62.89);

    // Run again: the same totals, not twice.
    ASSERT_TRUE(account.Rebuild());
    // Totals added on top of the old ones would give 115.98 here.
    EXPECT_DOUBLE_EQ(remain("ACC_CREDREMAIN") - remain("ACC_DEBREMAIN"), 57.99);
}

// A document in state 6 (a stock document) moves stock but not its party; empty
// document amounts are stored as 0 by the party rebuild.
TEST_F(ReUpdateTest, StockDocumentCountsForStockNotForThePartyAndEmptyAmountsBecomeZero)
{
    // Adds a second document for the same item and supplier: 2 pieces at 16.13 make 32.26 net,
    // with 40 as the document's value.
    const QString day = today.toString(Qt::ISODate);
    execute(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                           "RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_TOTNV1) "
                           "VALUES (3, 1, '%1', '11:00:00', 23, 0, 20, 6, 1, 'F', 0, 40, 32.26)")
                .arg(day));
    execute(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, "
                           "IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID) "
                           "VALUES (2, 3, 1, 23, 11, 2, 16.13, 32.26, '%1', '11:00:00', 20)")
                .arg(day));
    // Empties one amount of the first purchase, so that the party rebuild further down has
    // something to repair.
    execute(QStringLiteral("UPDATE RECEIPT SET RC_TOTNV3 = NULL WHERE RC_ID = 1"));

    ASSERT_TRUE(dialog<TReUpdateItemForm>("TReUpdateItemForm").Rebuild()) << texts().join(u'|').toStdString();
    // Stock takes in both documents: 3 + 2 = 5 pieces, and 62.89 + 32.26 = 95.15 in value.
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT SUM(ITL_Q1) FROM ITEMPTOTAL WHERE IP_ID = 11")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT SUM(ITL_V1) FROM ITEMPTOTAL WHERE IP_ID = 11")).toDouble(),
                     95.15);
    ASSERT_TRUE(dialog<TReUpdateAccountForm>("TReUpdateAccountForm").Rebuild()) << texts().join(u'|').toStdString();
    // The balance is the one from the purchase and payment alone; counting the stock document's 40
    // would give 97.99.
    EXPECT_DOUBLE_EQ(remain("ACC_CREDREMAIN") - remain("ACC_DEBREMAIN"), 57.99) << "the stock document is not owed";
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_TOTNV3 FROM RECEIPT WHERE RC_ID = 1")).toInt(), 0);
    // Needed beside the check above, because a NULL converted to a number reads as 0 as well.
    EXPECT_FALSE(committed(QStringLiteral("SELECT RC_TOTNV3 FROM RECEIPT WHERE RC_ID = 1")).isNull());
}

// A converted pending document (state 2) is a valid document: its 40 are owed to the
// supplier, while its own payment (taken over by the document made from it) is not counted.
TEST_F(ReUpdateTest, AConvertedPendingDocumentCountsForThePartyButItsPaymentsDoNot)
{
    const QString day = today.toString(Qt::ISODate);
    execute(QStringLiteral(
        "INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
        "RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_TOTNV1) "
        "VALUES (3, 1, '%1', '11:00:00', 23, 0, 20, 2, 1, 'F', 0, 40, 32.26)")
                .arg(day));
    // A payment of 15 inside the converted document itself, there to be left out.
    execute(QStringLiteral(
        "INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
        "VALUES (2, 3, 1, 21, 15, '%1', '11:00:00', 20)")
                .arg(day));

    ASSERT_TRUE(dialog<TReUpdateAccountForm>("TReUpdateAccountForm").Rebuild())
        << texts().join(u'|').toStdString();
    // 57.99 + 40 = 97.99. Had the document's own payment of 15 been counted, the result would be
    // 82.99.
    EXPECT_DOUBLE_EQ(remain("ACC_CREDREMAIN") - remain("ACC_DEBREMAIN"), 97.99);
}

// A rebuild that fails part-way keeps nothing of itself: the totals and the
// documents stay as they were, and the failure is told (in a box from the
// dialog, in LastError alone for an unattended run).
TEST_F(ReUpdateTest, FailedRebuildLeavesTheTotalsAsTheyWere)
{
    auto &account = dialog<TReUpdateAccountForm>("TReUpdateAccountForm");
    auto &item = dialog<TReUpdateItemForm>("TReUpdateItemForm");
    // Both rebuilds run once while nothing hinders them, so there are real totals for the failing
    // runs to damage.
    ASSERT_TRUE(account.Rebuild());
    ASSERT_TRUE(item.Rebuild());
    // Packs both tables into one string, so a single comparison covers them. RDB$DATABASE serves
    // as a source of exactly one row. A NULL on either side of the slash would make the whole
    // string NULL, which is why both tables are filled first.
    const auto totals = [this] {
        return committed(QStringLiteral("SELECT (SELECT LIST(ACC_ID || ':' || FP_ID || ':' || ATL_V1 || ':' || ATL_V2) "
                                        "FROM ACCOUNTTOTAL) || '/' || (SELECT LIST(IP_ID || ':' || ITL_Q1 || ':' || "
                                        "ITL_V1) FROM ITEMPTOTAL) FROM RDB$DATABASE"))
            .toString();
    };
    const QString before = totals();
    // Gives the failing run a repair to make before it reaches the totals, so that undoing can be
    // seen on the document too.
    execute(QStringLiteral("UPDATE RECEIPT SET RC_TOTNV2 = NULL WHERE RC_ID = 1"));
    execute(QStringLiteral("CREATE EXCEPTION TOTALS_REFUSED 'refused'"));
    // From here on, an insert into either table raises the exception, which makes a rebuild fail
    // once it comes to write rows. One argument fills both places of %1, the trigger's name and
    // its table.
    for (const char *table : {"ACCOUNTTOTAL", "ITEMPTOTAL"})
        execute(QStringLiteral("CREATE TRIGGER %1_REFUSE FOR %1 ACTIVE BEFORE INSERT POSITION 0 AS "
                               "BEGIN EXCEPTION TOTALS_REFUSED; END")
                    .arg(QLatin1String(table)));

    EXPECT_FALSE(account.Rebuild());
    // The list of message texts keeps growing during a test, so its size tells how many boxes have
    // been shown so far.
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().at(0).contains(QStringLiteral("refused"))) << texts().at(0).toStdString();
    EXPECT_EQ(account.LastError, texts().at(0));
    EXPECT_TRUE(committed(QStringLiteral("SELECT RC_TOTNV2 FROM RECEIPT WHERE RC_ID = 1")).isNull())
        << "the repair of the failed run is undone too";

    // Turned off for this run alone; the failure must then be found in LastError while the number
    // of boxes stays at 1.
    item.ShowErrors = false;
    EXPECT_FALSE(item.Rebuild());
    EXPECT_EQ(texts().size(), 1) << "an unattended run shows no box";
    EXPECT_TRUE(item.LastError.contains(QStringLiteral("refused")));
    // Compared after both failures, so it covers the party totals and the item totals together.
    EXPECT_EQ(totals(), before);
    EXPECT_TRUE(account.BtnOk->isEnabled()) << "the dialog can run again";
}

// Goes through the OK handler and not through Rebuild directly, because the closing message and
// the dialog's result belong to the handler.
TEST_F(ReUpdateTest, OKSaysWhenTheRebuildHasFinishedOnlyWhenItHas)
{
    auto &item = dialog<TReUpdateItemForm>("TReUpdateItemForm");
    item.BtnOkClick();
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(texts().at(0), QStringLiteral("Η επανενημέρωση ολοκληρώθηκε."));
    EXPECT_EQ(item.result(), int(mrOk));
    // Shows that the message was not given for an empty run: the 3 pieces are in the table.
    EXPECT_DOUBLE_EQ(
        committed(QStringLiteral("SELECT SUM(ITL_Q1) FROM ITEMPTOTAL WHERE IP_ID = 11")).toDouble(), 3)
        << "the message comes after the totals are stored";

    // The second dialog fails on purpose. The trigger is on the party table, so the item rebuild
    // above was not touched by it.
    auto &account = dialog<TReUpdateAccountForm>("TReUpdateAccountForm");
    execute(QStringLiteral("CREATE EXCEPTION TOTALS_REFUSED 'refused'"));
    execute(QStringLiteral(
        "CREATE TRIGGER ACCOUNTTOTAL_REFUSE FOR ACCOUNTTOTAL ACTIVE BEFORE INSERT POSITION 0 AS "
        "BEGIN EXCEPTION TOTALS_REFUSED; END"));
    account.BtnOkClick();
    // Entry 0 is still the success message of the item dialog; entry 1 belongs to this failure.
    ASSERT_EQ(texts().size(), 2);
    EXPECT_TRUE(texts().at(1).contains(QStringLiteral("refused")))
        << "a failure is never reported as finished";
    // The result must differ from mrOk, or a caller would take the failed run for a finished one.
    EXPECT_NE(account.result(), int(mrOk));
}

TEST_F(ReUpdateTest, WithOnLinePostingOnTheDialogsSayNothingAboutIt)
{
    // The values are stored and then loaded before the dialogs are created, since the labels are
    // looked at right after creation, with no rebuild between.
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("T"));
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE_ITEM"), QStringLiteral("T"));
    LoadAppSettings();
    auto &account = dialog<TReUpdateAccountForm>("TReUpdateAccountForm");
    auto &item = dialog<TReUpdateItemForm>("TReUpdateItemForm");
    EXPECT_TRUE(account.LblPostingOff->isHidden());
    EXPECT_TRUE(item.LblPostingOff->isHidden());
    // The settings cache outlives the test's database.
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("F"));
    // Both switches go back to F and are loaded again; a T left in the cache would break the tests
    // that expect posting to be off.
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE_ITEM"), QStringLiteral("F"));
    LoadAppSettings();
}

// Documents of every state saved through the documents' own save with on-line posting
// on, over two fiscal years (this year: months FP_ID 1..12 and quarters 31..34 of
// another period type; last year: months 13..24), with payments on other accounts and
// dated in the other year. The rebuild windows of each year give back the rows the
// saves posted.
class ReUpdateReplayTest : public DocFormsTest
{
protected:
    // The test fills this by position, in the order kind, value, account, date, so the order of
    // the fields must not change.
    struct Payment
    {
        int PkId = 41;
        double Value = 0;
        int AccId = 30;
        QDate Date; // invalid: the document's
    };
    // Filled by position as well. Net goes into the header's net total and the line's net value,
    // Value into the gross amount of both.
    struct Document
    {
        int Kind = 1;
        int AccId = 30;
        QDate Date;
        // Stored in RC_STATE as it is given; the test covers 0, 1, 3, 4, 5 and 6 directly, and 2
        // by way of a conversion.
        int State = 0;
        double Value = 0;
        double Net = 0;
        QList<Payment> Payments;
    };

    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addPurchaseGoods();
        // The dates follow the day of the run, so the periods created below are computed from the
        // year and not written out.
        year = today.year();
        // For example, quarter 1 of the loop gives period 32, number 2, from 1 April to 30 June.
        // The last day is found by going three months on and one day back.
        for (int quarter = 0; quarter < 4; ++quarter)
            execute(QStringLiteral(
                "INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                "VALUES (%1, 1, 2, %2, 'Τρίμηνο', '%3', '%4')")
                        .arg(31 + quarter)
                        .arg(quarter + 1)
                        .arg(QDate(year, 3 * quarter + 1, 1).toString(Qt::ISODate),
                            QDate(year, 3 * quarter + 1, 1).addMonths(3).addDays(-1).toString(Qt::ISODate)));
        execute(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                               "VALUES (2, '%1', 'Χρήση %1', '%1-01-01', '%1-12-31')")
                    .arg(year - 1));
        // Month m of last year becomes period 12 + m, so November is 23 and December 24. The last
        // day is taken from the calendar, which settles February in leap years.
        for (int month = 1; month <= 12; ++month) {
            const QDate first(year - 1, month, 1);
            execute(
                QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, "
                               "FP_DATE2) VALUES (%1, 2, 1, %2, 'Μήνας', '%3', '%4')")
                    .arg(12 + month)
                    .arg(month)
                    .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate)));
        }
        execute(QStringLiteral(
            "INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (30, 2, 'C030', 'Α')"));
        execute(QStringLiteral(
            "INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (31, 2, 'C031', 'Β')"));
    }

    // Saves a new document of one line with on-line posting on; its key.
    std::pair<int, int> save(const Document &document, const TConversionSource &source = {})
    {
        // The data sets and the save share this one transaction, which has to be running before
        // they are opened.
        fb::Transaction &transaction = DataMod->IBTransaction;
        if (!transaction.isActive())
            transaction.start();
        TDocumentDataSets datasets(transaction);
        TDocumentSave documentSave(datasets.Sets(), transaction);
        TDocumentSaveOptions &options = documentSave.Options();
        // The switches are handed to the save directly, so posting is on here whatever the stored
        // settings say.
        options.Switches = TPostingSwitches::All();
        options.LocalWarehouse = LocalWarehouse();
        // The default source is empty and stands for an ordinary new document; a conversion passes
        // the key of the pending one.
        options.Source = source;
        datasets.OpenNew();
        const TDocumentSets sets = datasets.Sets();
        TFIBDataSet &header = *sets.Header;
        header.Append();
        const auto set = [](TFIBDataSet &dataSet, const char *name, const QVariant &value) {
            dataSet.FieldByName(QLatin1String(name)).SetValue(value);
        };
        set(header, "RC_POS", 1);
        set(header, "RC_DATE", document.Date);
        set(header, "RC_TIME", QTime(10, 0));
        set(header, "RC_KIND", document.Kind);
        set(header, "DS_ID", 0);
        set(header, "RC_NO", QStringLiteral("%1").arg(++number));
        set(header, "ACC_ID", document.AccId);
        set(header, "RC_STATE", document.State);
        set(header, "RC_VALUE", document.Value);
        set(header, "RC_TOTNV1", document.Net);
        set(header, "RC_VATFLAG", 1);
        set(header, "RC_PRINTED", QStringLiteral("F"));
        set(header, "PA_ID", 0);
        // The header row is completed before the line and the payments are filled in, and the save
        // itself comes last.
        header.Post();
        TFIBDataSet &line = *sets.Lines;
        line.Append();
        set(line, "IS_KIND", document.Kind);
        set(line, "IP_ID", 11);
        set(line, "IT_BARCODE", QStringLiteral("B11"));
        set(line, "IS_QUANT", 2);
        set(line, "IS_NETVALUE", document.Net);
        set(line, "IS_VALUE", document.Value);
        set(line, "IS_DATE", document.Date);
        set(line, "IS_TIME", QTime(10, 0));
        set(line, "ACC_ID", document.AccId);
        line.Post();
        // A payment carries its own account and, when valid, its own date. That is how the test
        // places money under another party or in another year than the document.
        for (const Payment &payment : document.Payments) {
            TFIBDataSet &row = *sets.Payments;
            row.Append();
            set(row, "PK_ID", payment.PkId);
            set(row, "PT_VALUE", payment.Value);
            set(row, "PT_DATE", payment.Date.isValid() ? payment.Date : document.Date);
            set(row, "PT_TIME", QTime(10, 0));
            set(row, "ACC_ID", payment.AccId);
            row.Post();
        }
        // The key is read from the header row before the save. RC_ID is not among the values set
        // above, so the data set has to supply it; the 1 is the RC_POS given above.
        const std::pair<int, int> key { header.FieldByName(QStringLiteral("RC_ID")).AsInteger(), 1 };
        const TDocumentSaveResult result = documentSave.Save();
        EXPECT_TRUE(result.Saved) << result.Message.toStdString();
        return key;
    }

    // Every type-1 row of both totals with a figure other than zero.
    QStringList totals() const
    {
        QStringList rows = committed(
            QStringLiteral(
                "SELECT (SELECT LIST(R, '|') FROM (SELECT 'A ' || ACC_ID || ' ' || FP_ID || ' ' || "
                "CAST(ATL_V1 AS NUMERIC(12,2)) || ' ' || CAST(ATL_V2 AS NUMERIC(12,2)) || ' ' || "
                "CAST(ATL_TZR AS NUMERIC(12,2)) AS R FROM ACCOUNTTOTAL WHERE ATL_TYPE = 1 AND "
                "(ATL_V1 <> 0 OR ATL_V2 <> 0 OR ATL_TZR <> 0) ORDER BY ACC_ID, FP_ID)) || '|' || "
                "(SELECT LIST(R, '|') FROM (SELECT 'I ' || IP_ID || ' ' || FP_ID || ' ' || WH_ID || ' ' "
                "|| CAST(ITL_Q1 AS NUMERIC(12,3)) || ' ' || CAST(ITL_Q2 AS NUMERIC(12,3)) || ' ' || "
                "CAST(ITL_V1 AS NUMERIC(12,2)) || ' ' || CAST(ITL_V2 AS NUMERIC(12,2)) AS R "
                "FROM ITEMPTOTAL WHERE ITL_TYPE = 1 AND (ITL_Q1 <> 0 OR ITL_Q2 <> 0 OR ITL_V1 <> 0 OR "
                "ITL_V2 <> 0) ORDER BY IP_ID, FP_ID, WH_ID)) FROM RDB$DATABASE"))
                               .toString()
                               .split(u'|');
        // Sorting here makes the comparison independent of the order in which the database hands
        // out the rows.
        rows.sort();
        return rows;
    }

    // "debit credit turnover" of a party's type-1 row of a period.
    QString party(int accId, int fpId) const
    {
        // A party with no row in the period gives an empty string, which differs from a row of
        // zeros.
        return committed(
            QStringLiteral("SELECT CAST(ATL_V1 AS NUMERIC(12,2)) || ' ' || CAST(ATL_V2 AS NUMERIC(12,2)) "
                           "|| ' ' || CAST(ATL_TZR AS NUMERIC(12,2)) FROM ACCOUNTTOTAL WHERE ATL_TYPE = 1 "
                           "AND ACC_ID = %1 AND FP_ID = %2")
                .arg(accId)
                .arg(fpId))
            .toString();
    }

    // Both rebuild windows run for the fiscal year, as its working year.
    void rebuild(int fyId)
    {
        // The windows take the year from here, so it is set before they are created and goes back
        // to 1, this year, after both have run.
        MainState().FiscalYearId = fyId;
        // Both windows are handled through their common base, which is enough to call Rebuild.
        for (const char *className : { "TReUpdateAccountForm", "TReUpdateItemForm" }) {
            auto *form = qobject_cast<TReUpdateForm *>(registry->Create(QString::fromLatin1(className)));
            ASSERT_NE(form, nullptr) << className;
            windows.append(form);
            ASSERT_TRUE(form->Rebuild()) << className << ": " << texts().join(u'|').toStdString();
        }
        MainState().FiscalYearId = 1;
    }

    int year = 0;
    // Counts the documents saved in a test and gives each a number of its own.
    int number = 0;
};

TEST_F(ReUpdateReplayTest, TheRebuildOfEachYearGivesTheTotalsTheSavesPosted)
{
    // These two fall in periods 23 and 24 of last year, the next two in periods 3 and 5 of this
    // year.
    const QDate lastNovember(year - 1, 11, 15);
    const QDate lastDecember(year - 1, 12, 31);
    const QDate march(year, 3, 10);
    const QDate may(year, 5, 20);
    // Last year's sale: paid in cash on the day, 20 by another account, 30 in January.
    save({ 1, 30, lastNovember, 0, 124, 100,
        { { 41, 50, 30, {} }, { 41, 20, 31, {} }, { 42, 30, 30, QDate(year, 1, 5) } } });
    // Last year's purchase, paid in February.
    save({ 23, 20, lastDecember, 0, 62, 50, { { 21, 62, 20, QDate(year, 2, 1) } } });
    // A pending sale with a deposit, converted into an invoice paid in full: the pending
    // document takes state 2.
    const auto pending = save({ 1, 30, march, 1, 40, 32.26, { { 41, 10, 30, {} } } });
    // Names the pending document as its source. The sale is for the same 40 and is paid in full,
    // while the deposit of 10 stays with the pending one.
    save({ 1, 30, march, 0, 40, 32.26, { { 41, 40, 30, {} } } },
        { pending.first, pending.second, QString(), TConversionMark::Invoiced });
    // A cancelling document and a retail credit, each paid back by another account.
    save({ 143, 30, may, 0, 12.4, 10, { { 41, 12.4, 31, {} } } });
    save({ 47, 30, may, 0, 6.2, 5, { { 47, 6.2, 31, {} } } });
    // States that move nothing of the party: struck out, temporary, imported, and a
    // stock document whose payment is not counted either.
    save({ 1, 30, may, 3, 99, 79.84, { { 41, 99, 30, {} } } });
    save({ 1, 30, may, 4, 98, 79.03, { { 41, 98, 30, {} } } });
    save({ 1, 30, may, 5, 97, 78.23, { { 41, 97, 30, {} } } });
    save({ 23, 20, may, 6, 96, 77.42, { { 21, 96, 20, {} } } });
    // The figures below rest on this: with the pending document still in state 1, they would
    // describe another case.
    ASSERT_EQ(
        committed(QStringLiteral("SELECT RC_STATE FROM RECEIPT WHERE RC_ID = %1").arg(pending.first)).toInt(),
        2);

    // The party's months as the statement reads them: the converted pending document owes its
    // 40 beside the invoice's, its deposit is not counted; each payment lies under its
    // own account and date.
    EXPECT_EQ(party(30, 3), QStringLiteral("80.00 40.00 64.52"));
    // The debit is 40 + 40 from March. The credit is March's 40 and the 30 paid in January,
    // without the deposit of 10, which would have made it 80.
    EXPECT_EQ(party(30, 31), QStringLiteral("80.00 70.00 64.52"))
        << "the quarter holds January's payment too";
    // January holds nothing but the late payment for last year's sale: the money is placed by its
    // own date, not by the document's.
    EXPECT_EQ(party(30, 1), QStringLiteral("0.00 30.00 0.00"));
    // The whole sale of 124 is in November, but of the money just the 50 paid that day by this
    // account; the 20 is under account 31 and the 30 in January.
    EXPECT_EQ(party(30, 12 + 11), QStringLiteral("124.00 50.00 100.00"));
    EXPECT_EQ(party(31, 12 + 11), QStringLiteral("0.00 20.00 0.00"));
    EXPECT_EQ(party(31, 5), QStringLiteral("0.00 -18.60 0.00")) << "both paid back: -12.40 and -6.20";
    // Both May documents count as negative: -12.40 - 6.20 = -18.60, and net -10 - 5 = -15. The
    // sales of 99, 98 and 97 leave no trace.
    EXPECT_EQ(party(30, 5), QStringLiteral("-18.60 0.00 -15.00"));
    EXPECT_EQ(party(20, 2), QStringLiteral("62.00 0.00 0.00"));
    // The purchase stands in December and its payment in February, so the supplier has a figure in
    // each year.
    EXPECT_EQ(party(20, 12 + 12), QStringLiteral("0.00 62.00 50.00"));

    const QStringList posted = totals();
    // Guards the comparison: two nearly empty lists would be equal without proving anything.
    ASSERT_GT(posted.size(), 10);
    // With both tables emptied, whatever is found afterwards was made by the rebuilds.
    execute(QStringLiteral("DELETE FROM ACCOUNTTOTAL"));
    execute(QStringLiteral("DELETE FROM ITEMPTOTAL"));
    rebuild(2);
    rebuild(1);
    EXPECT_EQ(totals(), posted);
    // A second run of either year gives the same totals.
    rebuild(1);
    // The order of the years is the reverse of the first run, so a rebuild that wiped the other
    // year's rows would show in one of the two comparisons.
    rebuild(2);
    EXPECT_EQ(totals(), posted);
}

} // namespace

/*
 * Exercises the database repair run, the barcode check and the repair dialog against a real test
 * database, and the document fault rules on plain values. Free helper functions insert items,
 * prices and sale lines through the shared DataMod connection, and the fixture adds the kinds,
 * series, account and prices that the database tests build on. A typical test plants damaged rows,
 * runs the checks it picks, then compares both the reported findings and the rows left in the
 * tables. Ids in the tests refer to SetUp's rows, so changing those rows shifts the expected
 * counts and links.
 */
#include <framework/maintenance/BarcodeCheck.h>
#include <framework/maintenance/Repair1.h>
#include <framework/maintenance/RepairRun.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QVariant value(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

// Restarts the transaction when ExecSQL leaves it inactive, because value() reads through the same
// IBTransaction.
void exec(const QString &sql)
{
    DataMod->ExecSQL(sql, true);
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
}

void addItem(int id, const QString &code)
{
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC2, VAT_ID, REC_DATE) VALUES (%1, '%2', 'Είδος', 1, "
                        "CURRENT_DATE)")
             .arg(id)
             .arg(code));
}

// The barcode is put in quotes, but from and to are pasted as raw SQL, so callers pass expressions
// such as DATE '2020-01-01', CURRENT_DATE or NULL. Without to, the price has no end date.
void addPrice(int id, int item, const QString &barcode, const QString &from, const QString &to = QStringLiteral("NULL"))
{
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1, IP_DATEVALID2) "
                        "VALUES (%1, %2, '%3', %4, %5)")
             .arg(id)
             .arg(item)
             .arg(barcode, from, to));
}

// Nothing here requires the receipt or price to exist: tests pass receipt 0 or 55 and price 999 to
// create dangling references on purpose. The line is dated today and carries quantity 1.
void addLine(int id, int receipt, int price, const QString &barcode, const QString &lineValue = QStringLiteral("0"))
{
    exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, IS_VALUE, "
                        "IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID) VALUES (%1, %2, 1, 900, %3, '%4', 1, %5, 0, "
                        "CURRENT_DATE, CURRENT_TIME, 1)")
             .arg(id)
             .arg(receipt)
             .arg(price)
             .arg(barcode, lineValue));
}

int linePrice(int line)
{
    return value(QStringLiteral("SELECT IP_ID FROM ITEMSALE WHERE IS_ID = %1").arg(line)).toInt();
}

// Checks are numbered from 1 here but stored from 0, so only(3, true) sets checks[2] and turns
// repair on. A check of 0 leaves every box clear.
TRepairOptions only(int check, bool repair)
{
    TRepairOptions options;
    options.checks.fill(false);
    if (check > 0)
        options.checks[check - 1] = true;
    options.repair = repair;
    return options;
}

class RepairRunTest : public DataModTest
{
protected:
    // Kind 900 has type 2 and kind 901 type 3, while account 900 has type 2, so a document of kind
    // 901 on that account is a type mismatch. Item 1 gets two price rows with one barcode: row 10
    // ended in 2020 and row 11 is open-ended.
    void SetUp() override
    {
        DataModTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check keeps
        // the inserts from running without a working database.
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE) VALUES (900, 'Πώληση', 2)"));
        exec(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE) VALUES (901, 'Είσπραξη', 3)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (900, 'ΤΠ', 900)"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE) VALUES (900, 'Π1', 2)"));
        addItem(1, QStringLiteral("A1"));
        addPrice(10, 1, QStringLiteral("5201234567894"), QStringLiteral("DATE '2020-01-01'"),
                 QStringLiteral("DATE '2020-12-31'"));
        addPrice(11, 1, QStringLiteral("5201234567894"), QStringLiteral("DATE '2021-01-01'"));
    }

    // The id doubles as the document number, since %1 occurs twice in the statement. With series
    // ΤΠ and the fixed date, document 1 is reported as "ΤΠ1 05/03/2024".
    void addDocument(int id, int kind, double docValue)
    {
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VALUE, RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (%1, 1, DATE '2024-03-05', "
                            "CURRENT_TIME, %2, 900, '%1', 900, 0, %3, 1, 'F', 0)")
                 .arg(id)
                 .arg(kind)
                 .arg(docValue));
    }
};

TEST_F(RepairRunTest, RelinksOnlyLinesWhosePriceRowIsGone)
{
    addLine(1, 0, 10, QStringLiteral("5201234567894")); // an old price row that still exists
    addLine(2, 0, 999, QStringLiteral("5201234567894")); // its price row was deleted
    TRepairRun run(*DataMod);
    run.Run(only(3, true));
    ASSERT_EQ(run.Errors().size(), 1);
    EXPECT_EQ(run.Errors()[0].id, 1);
    EXPECT_EQ(run.Errors()[0].record, QStringLiteral("5201234567894"));
    EXPECT_EQ(TRepairRun::ErrorTypeText(1), QStringLiteral("Δεν υπάρχει αναφορά τιμής είδους"));
    EXPECT_EQ(linePrice(1), 10);
    EXPECT_EQ(linePrice(2), 11);
}

// Plants one fault for each of the error types 1 to 4 and runs the same options twice. The first
// run must only report; the second, with repair on, must also change the data.
TEST_F(RepairRunTest, FindingsWithoutTheRepairBoxChangeNothing)
{
    addPrice(20, 77, QStringLiteral("111"), QStringLiteral("CURRENT_DATE")); // no such item
    addPrice(21, 1, QStringLiteral("222"), QStringLiteral("NULL"));          // never valid
    addItem(2, QStringLiteral("NOPRICE"));
    addLine(3, 0, 999, QStringLiteral("5201234567894"));
    TRepairRun run(*DataMod);
    TRepairOptions options;
    // Switches off check 7, the document check, and leaves the other boxes at their defaults.
    options.checks[6] = false;
    run.Run(options);
    QStringList found;
    // Joins type, record and comment with spaces, so a finding without a comment ends in a space,
    // as in "3 222 ".
    for (const TRepairError &error : run.Errors())
        found << QStringLiteral("%1 %2 %3").arg(error.id).arg(error.record, error.comment);
    EXPECT_TRUE(found.contains(QStringLiteral("2 111 Barcode ανύπαρκτου είδους"))) << found.join(u'|').toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("3 222 ")));
    EXPECT_TRUE(found.contains(QStringLiteral("1 5201234567894 ")));
    EXPECT_TRUE(found.contains(QStringLiteral("4 NOPRICE Ο κωδικός δεν έχει barcode/τιμή")));
    // The four price rows are 10 and 11 from SetUp plus the faulty 20 and 21; the repair below
    // brings the count down to 2.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE")).toInt(), 4);
    EXPECT_EQ(linePrice(3), 999);

    TRepairRun repair(*DataMod);
    options.repair = true;
    repair.Run(options);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'NOPRICE'")).toInt(), 0);
}

// Document 1 is worth 10 but its line only 7, so it is reported. Document 3 matches its line at
// 3.5 and is not. Document 2 has no lines for its 5, yet only its account type is reported,
// because kind type 3 is exempt from the line comparison.
TEST_F(RepairRunTest, DocumentsWhoseLinesDifferAreReportedExceptReceipts)
{
    addDocument(1, 900, 10.0);
    addLine(4, 1, 11, QStringLiteral("5201234567894"), QStringLiteral("7"));
    addDocument(2, 901, 5.0); // a receipt (kind type 3) on a customer: type mismatch only
    addDocument(3, 900, 3.5);
    addLine(5, 3, 11, QStringLiteral("5201234567894"), QStringLiteral("3.5"));
    TRepairRun run(*DataMod);
    run.Run(only(7, false));
    QStringList found;
    for (const TRepairError &error : run.Errors())
        found << error.record + u'|' + error.comment;
    // Sorting makes the comparison independent of the order in which findings come.
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("ΤΠ1 05/03/2024|Αξία Ανάλυσης ειδών"),
                                  QStringLiteral("ΤΠ2 05/03/2024|Τύπος λογαριασμού")}));
}

TEST_F(RepairRunTest, DocumentRepairsRunEvenWithoutFindings)
{
    addDocument(1, 900, 0);
    addLine(6, 55, 11, QStringLiteral("5201234567894")); // a line of no document
    TRepairRun run(*DataMod);
    run.Run(only(7, true));
    EXPECT_TRUE(run.Errors().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE IS_ID = 6")).toInt(), 0);
}

// Filling empty values depends neither on a check nor on the repair flag: with all of them off,
// the NULL quantity and value are replaced and the missing WH_ID becomes 1.
TEST_F(RepairRunTest, EveryBoxClearStillFillsEmptyValues)
{
    addDocument(1, 900, 0);
    addLine(7, 1, 11, QStringLiteral("5201234567894"));
    exec(QStringLiteral("UPDATE ITEMSALE SET IS_QUANT = NULL, IS_VALUE = NULL WHERE IS_ID = 7"));
    exec(QStringLiteral("UPDATE RECEIPT SET WH_ID = NULL WHERE RC_ID = 1"));
    TRepairRun run(*DataMod);
    run.Run(only(0, false));
    EXPECT_TRUE(run.Errors().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT IS_QUANT FROM ITEMSALE WHERE IS_ID = 7")).toDouble(), 0.0);
    EXPECT_FALSE(value(QStringLiteral("SELECT IS_VALUE FROM ITEMSALE WHERE IS_ID = 7")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT WH_ID FROM RECEIPT WHERE RC_ID = 1")).toInt(), 1);
}

struct TypeCase
{
    int account;
    int kind;
    bool reported;
};

// Stands apart from the database fixture because DocumentFaults is static and works on the facts
// passed to it.
class AccountKindTypeTest : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(AccountKindTypeTest, AccountTypeAgainstKindType)
{
    TDocumentFacts facts;
    facts.accountType = GetParam().account;
    facts.kindType = GetParam().kind;
    const QStringList faults = TRepairRun::DocumentFaults(facts);
    // Looks for this one text instead of comparing the whole list, so other faults found in the
    // sparse facts do not matter.
    EXPECT_EQ(faults.contains(QStringLiteral("Τύπος λογαριασμού")), GetParam().reported);
}

// Account type 2 is accepted with kind types 2, 4 and 10 but not 3; account type 1 is accepted
// with 3 but not 2.
INSTANTIATE_TEST_SUITE_P(Types, AccountKindTypeTest,
                         ::testing::Values(TypeCase{2, 2, false}, TypeCase{2, 10, false}, TypeCase{1, 3, false},
                                           TypeCase{2, 4, false}, TypeCase{2, 3, true}, TypeCase{1, 2, true}));

// Account and kind types are both 2, a matching pair, so no type mismatch joins the four expected
// texts. The list is compared as a whole, which makes the order of the faults part of the
// contract.
TEST(DocumentFaultsTest, MissingSeriesAccountAndKindInOrder)
{
    TDocumentFacts facts;
    facts.kind = 42;
    facts.joinedKindNull = true;
    facts.joinedSeriesNull = true;
    facts.joinedAccountNull = true;
    facts.accountType = 2;
    facts.kindType = 2;
    EXPECT_EQ(TRepairRun::DocumentFaults(facts),
              (QStringList{QStringLiteral("Πεδίο KK Παραστατικό / Σειρά / Τύπος κίνησης"),
                           QStringLiteral("Σειρά παραστατικού"), QStringLiteral("Λογαριασμός"),
                           QStringLiteral("Τύπος παραστατικού")}));
}

TEST_F(RepairRunTest, DialogAsksThenListsTheFindingsForPrinting)
{
    addPrice(20, 77, QStringLiteral("111"), QStringLiteral("CURRENT_DATE"));
    // Declared before the answerer, whose callback holds a reference to it. The callback records
    // each request and answers Yes, so the dialog goes on without a user.
    QList<MessageRequest> shown;
    MessageAnswerer answerer([&](const MessageRequest &request) {
        shown.append(request);
        return int(mrYes);
    });
    TRepair1Form form;
    form.BtnOkClick();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown[0].text, QStringLiteral("Επιβεβαίωση "));
    EXPECT_EQ(shown[0].defaultButton, int(mrYes));
    // isHidden tells the button's own state; isVisible would also depend on the form being on
    // screen.
    EXPECT_FALSE(form.BtnErrors->isHidden());
    const std::unique_ptr<TdxMemData> table = form.ErrorTable();
    table->First();
    EXPECT_EQ(table->FieldByName(QStringLiteral("ID")).AsString(), QStringLiteral("2"));
    // The error type column is 19 characters wide.
    EXPECT_EQ(table->FieldByName(QStringLiteral("ERROR")).AsString(), QStringLiteral("Δεν υπάρχει αναφορά"));
    EXPECT_EQ(table->FieldByName(QStringLiteral("RECORD")).AsString(), QStringLiteral("111"));

    // Emptied so that the size check counts only what the errors button shows.
    shown.clear();
    form.BtnErrorsClick();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("δεν είναι ακόμη διαθέσιμη")));
}

TEST_F(RepairRunTest, BarcodeCheckCorrectsTwelveDigitCodesInBothTables)
{
    addPrice(30, 1, QStringLiteral("520123456789"), QStringLiteral("CURRENT_DATE"));
    addPrice(31, 1, QStringLiteral("ABC"), QStringLiteral("CURRENT_DATE"));
    addLine(8, 0, 30, QStringLiteral("520123456789"));
    TBarcodeCheck check(*DataMod);
    check.Run(true);
    const QString corrected = value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IP_ID = 30")).toString();
    EXPECT_EQ(corrected.size(), 13);
    EXPECT_TRUE(corrected.startsWith(QStringLiteral("520123456789")));
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMSALE WHERE IS_ID = 8")).toString(), corrected);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IP_ID = 31")).toString(),
              QStringLiteral("ABC"));
    EXPECT_EQ(check.Count().wrong, 3);
    EXPECT_EQ(check.Count().corrected, 2);
    EXPECT_EQ(check.Count().total, 1); // ITEMSALE, the last pass
    ASSERT_EQ(check.Errors().size(), 3);
}

TEST_F(RepairRunTest, BarcodeCheckWithoutCorrectionOnlyLists)
{
    addPrice(30, 1, QStringLiteral("520123456789"), QStringLiteral("CURRENT_DATE"));
    TBarcodeCheck check(*DataMod);
    check.Run(false);
    EXPECT_EQ(check.Count().wrong, 1);
    EXPECT_EQ(check.Count().corrected, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IP_ID = 30")).toString(),
              QStringLiteral("520123456789"));
}

} // namespace

/*
 * Drives the promotion set-up windows (loyalty cards and their parameters, bonus rules, mix and
 * match, gifts, presents) against a test database and checks both what the widgets show and what
 * ends up in the tables. A test usually inserts its rows first and then opens the window, because
 * the window picks up its data on opening. It then acts through clicks or through dataset fields,
 * saves, and reads the result back with committed(). Messages raised on the way are collected in
 * answers.Asked and read as texts(), so a test clears them before it counts the next ones. Printed
 * lists go no further than the fixture's hook, which keeps their title and one column.
 */
#include "possetup_fixture.h"

#include <pos/setup/BonusForm.h>
#include <pos/setup/GiftForms.h>
#include <pos/setup/LoyaltyForms.h>
#include <pos/setup/PresentForm.h>

#include <framework/maintenance/PrintDestination.h>

#include <core/data/DataMod.h>
#include <core/ean/ean.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbmemo.h>
#include <core/ModalResult.h>

#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Adds to the base fixture a hook on the print destination dialog, so that error lists can be
// compared as plain strings.
class PromotionFormsTest : public PosSetupTest
{
protected:
    // The base set-up runs first and the hook goes in last; TearDown undoes them in the opposite
    // order.
    void SetUp() override
    {
        PosSetupTest::SetUp();
        m_printed = std::make_unique<TScopedHook<TPrintDestinationDialog>>(
            PrintDestinationDialog(), [this](TDataSet &data, const QString &title, QWidget *, TPrintDestination) {
                printedTitle = title;
                printedRows.clear();
                // A list is known here by one column: BarCode where the dataset has it, otherwise
                // C0. With neither, the loop below does not run and only the title is recorded.
                TField *first = data.FindField(QStringLiteral("BarCode"));
                if (!first)
                    first = data.FindField(QStringLiteral("C0"));
                // Walks the dataset from its first row to the end, so the cursor is left at Eof
                // and the rows keep the dataset's order.
                for (data.First(); first && !data.Eof(); data.Next())
                    printedRows.append(first->AsString());
            });
    }

    // The hook's callback captures this and writes to the fixture's members, so it is removed
    // before the base class takes its own things down.
    void TearDown() override
    {
        m_printed.reset();
        PosSetupTest::TearDown();
    }

    // An item price row that GETPRICE finds today.
    void addItem(int id, const char *barcode, const char *name)
    {
        // Valid from yesterday, so the row is already in force today. The texts are pasted into
        // the SQL unescaped, so a name must hold no single quote. The barcode is read as Latin-1
        // and the name as UTF-8, since the names are Greek.
        execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IP_PRICE, IP_DATEVALID1) "
                               "VALUES (%1, '%2', '%3', 2.5, CURRENT_DATE - 1)")
                    .arg(id)
                    .arg(QLatin1String(barcode), QString::fromUtf8(name)));
    }

    int count(const QString &sql) { return committed(sql).toInt(); }

    // Builds the window directly instead of through openAs and adds it to the fixture's windows.
    // The events are processed before returning, so a message raised while the window opens is
    // already in texts() when the test looks.
    TLoyAutoForm &cardWindow()
    {
        auto *form = new TLoyAutoForm;
        windows.append(form);
        form->show();
        QApplication::processEvents();
        return *form;
    }

    QString printedTitle;
    QStringList printedRows;

private:
    std::unique_ptr<TScopedHook<TPrintDestinationDialog>> m_printed;
};

// The range 100 to 102 meets an existing 101: three cards are proposed, two are created and one is
// reported as an error.
TEST_F(PromotionFormsTest, CardsOfARangeAreCreatedTogetherAndExistingCodesListed)
{
    // Stored as 101 and not 000101, because without EAN the codes of the range lose their leading
    // zeros and would otherwise not collide.
    execute(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_DATE, REC_VERSION) VALUES ('101', CURRENT_DATE, 1)"));
    TLoyAutoForm &form = cardWindow();
    ASSERT_EQ(texts().size(), 1) << "cards are not switched on yet";
    EXPECT_TRUE(texts().first().startsWith(QStringLiteral("ΠΡΟΣΟΧΗ: Η ενεργοποίηση των καρτών Loyalty δεν έχει γίνει")));
    // Drops the opening warning, so that the next count of one stands for the confirmation alone.
    answers.Asked.clear();
    form.EdFrom->setText(QStringLiteral("000100"));
    form.EdTo->setText(QStringLiteral("000102"));
    // No answer has been queued here, and the creation still goes through.
    form.OkClick();
    ASSERT_EQ(texts().size(), 1);
    // The number is the size of the range, 102 - 100 + 1 = 3; the card that exists already is
    // still counted.
    EXPECT_EQ(texts().first(), QStringLiteral("ΠΡΟΣΟΧΗ: Αυτόματη δημιουργία 3 καρτών.\r\nΕπιβεβαίωση;"));
    EXPECT_EQ(answers.Asked.first().defaultButton, int(mrNo));
    EXPECT_TRUE(form.Finished());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CARD WHERE CD_CODE IN ('100', '102')")), 2);
    ASSERT_EQ(form.Errors().size(), 1);
    // An error is a pair of code and reason. A duplicate does not stop the run: 102, which comes
    // after it, is created as well.
    EXPECT_EQ(form.Errors().first(), (QStringList{QStringLiteral("101"), QStringLiteral("Η εγγραφή υπάρχει στο αρχείο")}));
    EXPECT_TRUE(form.BtnErrors->isVisibleTo(&form));
    EXPECT_FALSE(form.BtnClose->isEnabled());
    form.ErrorsClick();
    EXPECT_EQ(printedTitle, QStringLiteral("Δημιουργία εκπτωτικών καρτών - Κατάσταση λαθών"));
    // Only the code appears, because the hook keeps a single column of each printed row.
    EXPECT_EQ(printedRows, QStringList{QStringLiteral("101")});
}

// With EAN switched on, the user types 12 digits and the stored card has 13. A code that is not a
// number ends in an error message, and no confirmation is asked.
TEST_F(PromotionFormsTest, EanCardsGetTheirCheckDigitsAndABadCodeStopsBeforeTheQuestion)
{
    // UPDATE OR INSERT with MATCHING works whether or not the parameter row exists. All three
    // parameters must be stored before the window is built, since it reads them while opening.
    execute(QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('LOYALTYCARDS_EAN13', 'T') "
                           "MATCHING (PRM_NAME)"));
    execute(QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('LOYALTYCARDS_PREFIX', '2900') "
                           "MATCHING (PRM_NAME)"));
    execute(QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('LOYALTYCARDS', 1) "
                           "MATCHING (PRM_NAME)"));
    TLoyAutoForm &form = cardWindow();
    // LOYALTYCARDS is 1, so the warning about inactive cards does not come up.
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(form.EdFrom->text(), QStringLiteral("2900"));
    // The From box keeps the proposed prefix 2900, which is a number, so the refusal can only come
    // from 29A.
    form.EdTo->setText(QStringLiteral("29A"));
    form.OkClick();
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(answers.Asked.first().icon, MessageIcon::Error);
    EXPECT_FALSE(form.Finished());
    answers.Asked.clear();

    form.EdFrom->setText(QStringLiteral("290000000010"));
    form.EdTo->setText(QStringLiteral("290000000014"));
    form.OkClick();
    EXPECT_EQ(texts().first(), QStringLiteral("ΠΡΟΣΟΧΗ: Αυτόματη δημιουργία 5 καρτών.\r\nΕπιβεβαίωση;"));
    // The ten digits are what all five codes share; the last two typed digits and the check digit
    // follow, which makes 13 characters.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CARD WHERE CHAR_LENGTH(CD_CODE) = 13 "
                                   "AND CD_CODE STARTING WITH '2900000000'")),
              5);
    // Worked by the EAN rule with weights 1 and 3: 2 + 9*3 + 1 = 30, a multiple of ten, so the
    // check digit is 0 and the card is 2900000000100.
    const QString first = QStringLiteral("290000000010") + EanCheckDigit(QStringLiteral("290000000010"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CARD WHERE CD_CODE = '%1'").arg(first)), 1);
}

TEST_F(PromotionFormsTest, AnsweringNoCreatesNothing)
{
    TLoyAutoForm &form = cardWindow();
    answers.Asked.clear();
    // Queued after the window is open, so the No goes to the creation question and not to the
    // opening warning.
    answers = {int(mrNo)};
    form.EdFrom->setText(QStringLiteral("1"));
    form.EdTo->setText(QStringLiteral("5"));
    form.OkClick();
    // A refusal leaves the window unfinished, with the range still open to change.
    EXPECT_FALSE(form.Finished());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CARD")), 0);
}

TEST_F(PromotionFormsTest, LoyaltyParametersAreStoredBothWays)
{
    auto &form = openAs<TLoyalPrmForm>("TLoyalPrmForm");
    EXPECT_FALSE(form.ChkActive->isChecked());
    EXPECT_FALSE(form.EdPrefix->isEnabled());
    // click() is used rather than setChecked() because it also emits clicked(), as a user's click
    // would.
    form.ChkActive->click();
    EXPECT_TRUE(form.EdPrefix->isEnabled());
    form.EdPrefix->setText(QStringLiteral("29"));
    form.ChkEan13->click();
    // The combo box index itself is what gets stored, as the last check shows.
    form.CbTimeRange->setCurrentIndex(6);
    form.SetSaveWithoutQuestion(true);
    form.ParamOKClick();
    QApplication::processEvents();
    // The on switch is kept twice in the same row: as 1 in PRM_INT and as T in PRM_VALUE. Both
    // have to change together.
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'LOYALTYCARDS'")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'LOYALTYCARDS'")).toString(),
              QStringLiteral("T"));
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'LOYALTYCARDS_EAN13'")).toString(),
              QStringLiteral("T"));
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'LOYALTYCARDS_PREFIX'")).toString(),
              QStringLiteral("29"));
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'LOYALTYCARDS_TIMERANGE'")).toInt(), 6);
}

// Follows the weekday text of a rule from its default through empty to fully ticked again, and
// then the summary that is rebuilt as fields change.
TEST_F(PromotionFormsTest, BonusRuleWeekdaysAndSummary)
{
    auto &form = openAs<TBonusForm>("TBonusForm");
    form.GoInsert();
    TFIBDataSet &rule = *form.BonusFDS;
    EXPECT_EQ(rule.FieldByName(QStringLiteral("BN_DAYS")).AsString(), QStringLiteral("1234567"));
    for (QCheckBox *box : form.DayBoxes)
        EXPECT_TRUE(box->isChecked());
    rule.FieldByName(QStringLiteral("BN_CODE")).SetAsString(QStringLiteral("B1"));
    rule.FieldByName(QStringLiteral("BN_DESC")).SetAsString(QStringLiteral("Επισκέψεις"));
    // A click turns a box over, so this pass clears all the boxes and the same loop further down
    // ticks them again.
    for (QCheckBox *box : form.DayBoxes)
        box->click();
    EXPECT_EQ(rule.FieldByName(QStringLiteral("BN_DAYS")).AsString(), QString());
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // COALESCE lets the test accept an empty text stored either as NULL or as an empty string.
    EXPECT_EQ(committed(QStringLiteral("SELECT COALESCE(BN_DAYS, '') FROM BONUS WHERE BN_CODE = 'B1'")).toString(),
              QString());

    form.ToolEditClick();
    for (QCheckBox *box : form.DayBoxes)
        box->click();
    rule.FieldByName(QStringLiteral("BN_MODE")).SetAsInteger(7);
    rule.FieldByName(QStringLiteral("BN_OPERATOR")).SetAsInteger(4);
    // The summary cuts the value to a whole number of visits: 3.9 reads as 3, not 4.
    rule.FieldByName(QStringLiteral("BN_VALUE")).SetAsFloat(3.9);
    EXPECT_TRUE(form.LblSummary->text().startsWith(QStringLiteral("Ανά 3 επισκέψεις")));
    EXPECT_TRUE(form.CbOperator->isVisibleTo(&form));
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // The boxes write Monday first and Sunday last, so the same seven days come back as 2345671
    // and not as the default 1234567.
    EXPECT_EQ(committed(QStringLiteral("SELECT BN_DAYS FROM BONUS WHERE BN_CODE = 'B1'")).toString(),
              QStringLiteral("2345671"));
}

TEST_F(PromotionFormsTest, BonusItemImportAddsKnownBarcodesAndListsTheOthers)
{
    addItem(1, "5201", "Γάλα");
    addItem(2, "5202", "Ψωμί");
    // An existing rule with its exception flag set; the window opens on it, so the imported lines
    // are saved under BN_ID 5.
    execute(QStringLiteral("INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_TYPE, BN_MODE, BN_EXCEPTION) "
                           "VALUES (5, 'E', 'Εξαιρέσεις', 1, 2, 'T')"));
    auto &form = openAs<TBonusForm>("TBonusForm");
    // The Yes answers the offer to show the errors, and that is what sends the list to the print
    // hook.
    answers = {int(mrYes)};
    // Leading blanks are skipped and the first field is looked up. 5201 and 5202 have price rows
    // and are added; 9999 has none and goes to the error list without stopping the import.
    const int added = form.ImportLines(TBonusForm::ExcludedItems,
                                       {QStringLiteral("   5201 12"), QStringLiteral("9999 1"), QStringLiteral("5202")});
    EXPECT_EQ(added, 2);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(texts().first(), QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των σφαλμάτων;"));
    EXPECT_EQ(printedTitle, QStringLiteral("Εισαγωγή κινήσεων παραστατικού - Κατάσταση λαθών"));
    // The error repeats the whole imported line, quantity included, followed by the reason.
    EXPECT_EQ(printedRows, QStringList{QStringLiteral("9999 1 - Άγνωστο barcode")});
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BONUSITEM WHERE BN_ID = 5 AND BI_TYPE = 1 "
                                   "AND BI_BARCODE IN ('5201', '5202')")),
              2);

    // Exported one barcode a line.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("out.txt"));
    QString proposed;
    // Supplies the path at once and records the proposed name. The lambda holds references to
    // locals of this test, so it may only be called while they are alive.
    form.PickExportFile = [&](QWidget *, const QString &name) {
        proposed = name;
        return file;
    };
    form.ExportFileClick(TBonusForm::ExcludedItems);
    // The name is built from the kind of list, with the rule's description in brackets.
    EXPECT_EQ(proposed, QStringLiteral("Εξαιρέσεις Ειδών (Εξαιρέσεις).txt"));
    QFile written(file);
    // Opened without the Text flag, so the \r\n line ends reach the comparison unchanged.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("5201\r\n5202\r\n"));
}

TEST_F(PromotionFormsTest, MixAndMatchPricesReadACommaOrAPoint)
{
    addItem(1, "7001", "Σοκολάτα");
    addItem(2, "7002", "Καραμέλα");
    addItem(3, "7003", "Τσίχλα");
    execute(QStringLiteral("INSERT INTO GIFTGROUP (GG_ID, GG_DESC, REC_VERSION) VALUES (3, 'Γλυκά', 0)"));
    auto &form = openAs<TGiftGroupForm>("TGiftGroupForm");
    // The unreadable price of 7003 does not reject its line: the item is added, and it raises no
    // message.
    EXPECT_EQ(form.ImportLines({QStringLiteral("7001 1,50"), QStringLiteral("7002 1.50"), QStringLiteral("7003 x")}), 3);
    EXPECT_TRUE(texts().isEmpty());
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GIFTITEM WHERE GG_ID = 3 AND GI_PRICE = 1.5")), 2);
    // A price that could not be read is stored as NULL, which keeps it apart from a price of zero.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GIFTITEM WHERE GI_BARCODE = '7003' AND GI_PRICE IS NULL")), 1);
}

TEST_F(PromotionFormsTest, GiftRuleTypeSetsTheValueField)
{
    // Type 8 shows no value field, which gives the test a starting point where the box is hidden.
    execute(QStringLiteral("INSERT INTO GIFT (GF_ID, GF_DESC, GF_TYPE, REC_VERSION) VALUES (4, 'Από έξω', 8, 0)"));
    auto &form = openAs<TGiftForm>("TGiftForm");
    EXPECT_FALSE(form.EdValue->isVisibleTo(&form));
    form.ToolEditClick();
    // Setting the field is enough to change the label, the format and the visible boxes; no save
    // is needed. The dataset has to be in edit mode first.
    form.GiftFDS->FieldByName(QStringLiteral("GF_TYPE")).SetAsInteger(1);
    EXPECT_TRUE(form.EdValue->isVisibleTo(&form));
    EXPECT_EQ(form.LblValue->text(), QStringLiteral("Αξία έκπτωσης"));
    EXPECT_EQ(form.GiftFDS->FieldByName(QStringLiteral("GF_VAL1")).DisplayFormat(), QStringLiteral("0.00"));
    form.GiftFDS->FieldByName(QStringLiteral("GF_TYPE")).SetAsInteger(3);
    EXPECT_TRUE(form.CbGiftGroup->isVisibleTo(&form));
    EXPECT_EQ(form.LblValue->text(), QStringLiteral("Ποσότητα (δώρου)"));
}

// Changing how a present is rewarded hides the coupon text but must not erase it, nor the
// PR_REFUSED flag the row came with.
TEST_F(PromotionFormsTest, PresentSummaryAndKeptRefusal)
{
    execute(QStringLiteral("INSERT INTO PRESENT (PR_ID, PR_CODE, PR_DESC, PR_TYPE, PR_MODE, PR_DATA, PR_REFUSED, "
                           "PR_COMMENT) VALUES (7, 'P', 'Κούπα', 2, 1, 500, 'T', 'Κείμενο κουπονιού')"));
    auto &form = openAs<TPresentForm>("TPresentForm");
    EXPECT_EQ(form.LblSummary->text(),
              QStringLiteral("Συγκεντρώνοντας 500 πόντους στη συλλογή πόντων (2) ,\r\nέκδοση κουπονιού δώρου 'Κούπα'"));
    EXPECT_TRUE(form.MemComment->isVisibleTo(&form));
    form.ToolEditClick();
    // Mode 2 is a discount in money, so the value box replaces the coupon comment.
    form.PresentFDS->FieldByName(QStringLiteral("PR_MODE")).SetAsInteger(2);
    EXPECT_FALSE(form.MemComment->isVisibleTo(&form));
    EXPECT_TRUE(form.EdValue->isVisibleTo(&form));
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // Both columns are read after the save to show that fields the window did not change or no
    // longer shows keep their stored values.
    EXPECT_EQ(committed(QStringLiteral("SELECT PR_REFUSED FROM PRESENT WHERE PR_ID = 7")).toString(), QStringLiteral("T"));
    EXPECT_EQ(committed(QStringLiteral("SELECT PR_COMMENT FROM PRESENT WHERE PR_ID = 7")).toString(),
              QStringLiteral("Κείμενο κουπονιού"));
}

} // namespace

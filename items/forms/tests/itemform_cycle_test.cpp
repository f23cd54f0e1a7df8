/*
 * Drives the item form through its record cycle of insert, edit, save and delete, and checks both
 * the open datasets and the stored rows. The tests put items, price rows and document lines into
 * the database first, then open the form and change fields through the datasets, the widgets or
 * typed keys. ITEMPRICE rows repeat several item fields, so many checks ask whether a save brought
 * those copies into step. Messages are collected in answers and read with texts(); clearing
 * answers.Asked between steps keeps the messages of one step from counting for the next.
 */
#include "itemform_fixture.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/AppInfo.h>
#include <core/ModalResult.h>

#include <testsupport/pacedinput.h>
#include <testsupport/typing.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ItemCycleTest = ItemFormTest;

TEST_F(ItemCycleTest, NewItemTakesItsDefaultsFromTheParameters)
{
    // The blanks around B are deliberate: the parameter must still find the VAT row with code B,
    // which the fixture stores as VAT_ID 2.
    SetAppInfoValue(QStringLiteral("DEFAULT_VATCODE"), QStringLiteral(" B "));
    SetAppInfoInt(QStringLiteral("DEFAULT_GLCODE"), 2);
    SetAppInfoInt(QStringLiteral("STOCK_UNIT_ID"), 3);
    // The parameters have to be in place by now, because opening with mode 0 goes straight into
    // insert and fills the defaults.
    TItemForm &f = open(0);
    ASSERT_EQ(f.GetState(), T_GenBase::fsInsert);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.ItemFDS->State(), dsInsert);
    EXPECT_EQ(get("VAT_ID").toInt(), 2);
    EXPECT_EQ(get("IGG_ID").toInt(), 2);
    EXPECT_EQ(get("SU_ID").toInt(), 3);
    EXPECT_EQ(get("ITT_ID").toInt(), 0);
    EXPECT_EQ(get("IT_LOTSIZE").toInt(), 1);
    EXPECT_EQ(get("IT_ACTIVE").toString(), QStringLiteral("A"));
    EXPECT_EQ(get("IT_SUPPRICE").toDouble(), 0.0);
    EXPECT_EQ(get("IT_INSDATE").toDate(), QDate::currentDate());
    EXPECT_EQ(get("REC_DATE").toDate(), QDate::currentDate());
    EXPECT_EQ(get("IT_BTNCOLOR").toInt(), 14737632);
    EXPECT_EQ(get("IT_BTNAUTO").toString(), QStringLiteral("T"));
    EXPECT_EQ(get("IT_COMPOQUANT").toDouble(), 1.0);
    EXPECT_TRUE(f.ActiveBox->isChecked());
    EXPECT_TRUE(f.AvailableBox->isChecked());
}

TEST_F(ItemCycleTest, NewItemWithoutParametersKeepsVatGroupAndUnitEmpty)
{
    open(0);
    // Without a parameter the fields stay null rather than 0, so a missing choice can be told from
    // a real key.
    EXPECT_TRUE(get("VAT_ID").isNull());
    EXPECT_TRUE(get("IGG_ID").isNull());
    EXPECT_TRUE(get("SU_ID").isNull());
}

TEST_F(ItemCycleTest, CodePatternGivesTheNextCodeAndTheFirstBarcodeAndTheSaveCarriesTheItemIntoIt)
{
    addItem(1, QStringLiteral("AB0041"));
    TItemForm &f = open(0);
    // SetText takes the value as entered text, which is where the pattern is resolved. With AB0041
    // stored, "AB*" becomes AB0042: the number goes up by one and keeps its leading zeros.
    f.ItemFDS->FieldByName(QStringLiteral("IT_CODE")).SetText(QStringLiteral("AB*"));
    EXPECT_EQ(get("IT_CODE").toString(), QStringLiteral("AB0042"));
    // The code has already created the price row in memory, before anything is saved, with the
    // code as barcode and a price of 0.
    ASSERT_EQ(f.ItemPriceFDS->RecordCount(), 1);
    EXPECT_EQ(f.ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("AB0042"));
    EXPECT_EQ(f.ItemPriceFDS->FieldByName(QStringLiteral("IP_PRICE")).AsFloat(), 0.0);

    set("IT_DESC", QStringLiteral("Καφές φίλτρου"));
    // The short description was still empty and follows the description without being set itself.
    EXPECT_EQ(get("IT_DESC2").toString(), QStringLiteral("Καφές φίλτρου"));
    set("VAT_ID", 2);
    set("DP_NO", 4);
    set("IT_LINKCODE", QStringLiteral("PK1"));
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();

    // The item fields set above must reappear on the price row. VAT goes over as a code, not a
    // key: VAT_ID 2 is stored as B.
    const QString row = QStringLiteral("FROM ITEMPRICE WHERE IT_BARCODE = 'AB0042'");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'AB0042'")).toInt(), 1);
    // Comparing the keys of both tables ties the price row to the new item whatever number the
    // generator handed out.
    EXPECT_EQ(value(QStringLiteral("SELECT IT.IT_ID FROM ITEM IT WHERE IT_CODE = 'AB0042'")),
              value(QStringLiteral("SELECT IT_ID ") + row));
    EXPECT_EQ(value(QStringLiteral("SELECT IT_DESC ") + row).toString(), QStringLiteral("Καφές φίλτρου"));
    EXPECT_EQ(value(QStringLiteral("SELECT VAT_CODE ") + row).toString(), QStringLiteral("B"));
    EXPECT_EQ(value(QStringLiteral("SELECT DP_NO ") + row).toInt(), 4);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_LINKCODE ") + row).toString(), QStringLiteral("PK1"));
    EXPECT_EQ(value(QStringLiteral("SELECT IP_ACTIVE ") + row).toString(), QStringLiteral("A"));
    EXPECT_EQ(value(QStringLiteral("SELECT IP_DATEVALID1 ") + row).toDate(), QDate::currentDate());
    EXPECT_FALSE(value(QStringLiteral("SELECT IP_UPDATETIME ") + row).isNull());
}

TEST_F(ItemCycleTest, CodeTypedWhileEditingIsStoredAsTypedAndNoBarcodeChanges)
{
    addItem(1, QStringLiteral("AB0041"));
    addPrice(10, 1, QStringLiteral("5201"));
    TItemForm &f = edit(1);
    // The same pattern that yields a new code during insert stays literal text here, since the
    // item already has its code and barcode.
    f.ItemFDS->FieldByName(QStringLiteral("IT_CODE")).SetText(QStringLiteral("AB*"));
    EXPECT_EQ(get("IT_CODE").toString(), QStringLiteral("AB*"));
    EXPECT_EQ(f.ItemPriceFDS->RecordCount(), 1);
    EXPECT_EQ(f.ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("5201"));
}

TEST_F(ItemCycleTest, SaveRewritesOutOfStepPriceRowsButNotTheirPrices)
{
    addItem(1, QStringLiteral("K1"), QStringLiteral("DP_NO"), QStringLiteral("3"));
    addPrice(10, 1, QStringLiteral("5201"));
    // This row began yesterday and ends in five days, so the save has to reach rows with an end
    // date as well as the open one from today.
    addPrice(11, 1, QStringLiteral("5201"), QStringLiteral("IP_DATEVALID1, IP_DATEVALID2"),
             QStringLiteral("CURRENT_DATE - 1, CURRENT_DATE + 5"));
    // Blanks the short description of row 11 alone, to set it apart from row 10, which keeps the
    // text addPrice gave it.
    exec(QStringLiteral("UPDATE ITEMPRICE SET IT_DESC2 = '' WHERE IP_ID = 11"));
    edit(1);
    set("IT_DESC", QStringLiteral("Νέα περιγραφή"));
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    for (int id : {10, 11}) {
        const QString row = QStringLiteral(" FROM ITEMPRICE WHERE IP_ID = %1").arg(id);
        EXPECT_EQ(value(QStringLiteral("SELECT IT_DESC") + row).toString(), QStringLiteral("Νέα περιγραφή")) << id;
        EXPECT_EQ(value(QStringLiteral("SELECT DP_NO") + row).toInt(), 3) << id;
        EXPECT_EQ(value(QStringLiteral("SELECT VAT_CODE") + row).toString(), QStringLiteral("A")) << id;
        // 2.5 is the price addPrice inserts; the rewrite touches the copied item fields and must
        // leave it alone.
        EXPECT_EQ(value(QStringLiteral("SELECT IP_PRICE") + row).toDouble(), 2.5) << id;
    }
    // A blank short description takes the description; the item's own goes to the barcode row.
    EXPECT_EQ(value(QStringLiteral("SELECT IT_DESC2 FROM ITEMPRICE WHERE IP_ID = 11")).toString(),
              QStringLiteral("Νέα περιγραφή"));
}

TEST_F(ItemCycleTest, ShortDescriptionReplacesWithoutQuestionForOneRowAndAsksForSeveral)
{
    addItem(1, QStringLiteral("K1"));
    addPrice(10, 1, QStringLiteral("5201"));
    // Three rows with an end date, against one without. The id doubles as the number of days, so
    // the rows end 11, 12 and 13 days from now and have different periods.
    for (int id : {11, 12, 13})
        addPrice(id, 1, QStringLiteral("5201"), QStringLiteral("IP_DATEVALID1, IP_DATEVALID2"),
                 QStringLiteral("CURRENT_DATE, CURRENT_DATE + %1").arg(id));
    TItemForm &f = edit(1);
    // The reply must be ready before the description is set, because setting it is what raises the
    // question.
    answers = {mrNo};
    set("IT_DESC", QStringLiteral("Χυμός"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Να αντικατασταθεί η συνοπτική περιγραφή σε όλα τις Προσφορές")});
    // The single row in ItemPriceFDS was replaced without asking. The answer No applies to the
    // rows in ItemPrice2FDS, which keep their old text.
    EXPECT_EQ(f.ItemPriceFDS->FieldByName(QStringLiteral("IT_DESC2")).AsString(), QStringLiteral("Χυμός"));
    EXPECT_EQ(f.ItemPrice2FDS->FieldByName(QStringLiteral("IT_DESC2")).AsString(), QStringLiteral("Παλιά"));
}

TEST_F(ItemCycleTest, DeleteIsRefusedForAnItemWithDocumentLinesAndAllowedOtherwise)
{
    addItem(1, QStringLiteral("K1"));
    addPrice(10, 1, QStringLiteral("5201"));
    addPrice(11, 1, QStringLiteral("5201"), QStringLiteral("IP_DATEVALID1, IP_DATEVALID2"),
             QStringLiteral("CURRENT_DATE, CURRENT_DATE + 3"));
    // The line hangs on row 11, the one with an end date, so the refusal must look at more than
    // the item's open price row.
    addLine(500, 11);
    addItem(2, QStringLiteral("K2"));
    addPrice(20, 2, QStringLiteral("5202"));

    edit(1);
    run(T_GenBase::acBrowse);
    // Cleared after the switch to browse, so that texts() holds what the delete itself says.
    answers.Asked.clear();
    run(T_GenBase::acDelete);
    EXPECT_TRUE(texts().contains(QStringLiteral("Το είδος έχει κινηθεί. Δεν διαγράφεται")))
        << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_ID = 1")).toInt(), 1);

    edit(2);
    run(T_GenBase::acBrowse);
    answers.Asked.clear();
    run(T_GenBase::acDelete);
    // Looks for the absence of this one refusal, not for silence: other questions may be asked
    // during a delete. The row count below proves that it went through.
    EXPECT_FALSE(texts().contains(QStringLiteral("Το είδος έχει κινηθεί. Δεν διαγράφεται")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_ID = 2")).toInt(), 0);
}

TEST_F(ItemCycleTest, BarcodeOfAnotherItemRefusesTheSaveUnlessItsRowIsRetired)
{
    addItem(1, QStringLiteral("K1"));
    addPrice(10, 1, QStringLiteral("5201"));
    addItem(2, QStringLiteral("K2"));
    // The retired row is one with no start date. NULL is passed explicitly because addPrice fills
    // in CURRENT_DATE when no columns are given.
    addPrice(20, 2, QStringLiteral("777"), QStringLiteral("IP_DATEVALID1"), QStringLiteral("NULL"));
    addItem(3, QStringLiteral("K3"));
    addPrice(30, 3, QStringLiteral("888"), QStringLiteral("IP_DATEVALID1, IP_DATEVALID2"),
             QStringLiteral("CURRENT_DATE, CURRENT_DATE + 3"));

    TItemForm &f = edit(1);
    f.ItemPriceFDS->Edit();
    f.ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("888"));
    f.ItemPriceFDS->Post();
    // 888 belongs to item 3 through a row valid from today, so the save fails as a whole and the
    // message names that item's code. The database keeps 5201.
    EXPECT_FALSE(save());
    EXPECT_TRUE(texts().contains(QStringLiteral("To Barcode 888 είναι ήδη καταχωρημένο (K3)")))
        << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IP_ID = 10")).toString(),
              QStringLiteral("5201"));

    answers.Asked.clear();
    // The second try goes on in the same form after the refused save. 777 is held by the retired
    // row of item 2 and is therefore accepted.
    f.ItemPriceFDS->Edit();
    f.ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("777"));
    f.ItemPriceFDS->Post();
    EXPECT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IP_ID = 10")).toString(),
              QStringLiteral("777"));
}

TEST_F(ItemCycleTest, BarcodeOfARowWithDocumentLinesCannotChangeButItsPriceCan)
{
    addItem(1, QStringLiteral("K1"));
    addPrice(10, 1, QStringLiteral("5201"));
    addLine(500, 10);
    TItemForm &f = edit(1);
    f.ItemPriceFDS->Edit();
    // The refusal comes when the field is set, not at the save: a message is shown, an exception
    // leaves the setter and the old value stays.
    EXPECT_ANY_THROW(f.ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("9")));
    EXPECT_TRUE(texts().contains(QStringLiteral("Έχει κινηθεί. Δεν μεταβάλεται")));
    EXPECT_EQ(f.ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("5201"));
    // The refused barcode has not ended the edit, so the price can be set without calling Edit()
    // again.
    f.ItemPriceFDS->FieldByName(QStringLiteral("IP_PRICE")).SetAsFloat(3.2);
    // Changing the price does not stamp the row by itself. The time is still null here and is
    // filled in by the time the row has been saved.
    EXPECT_TRUE(f.ItemPriceFDS->FieldByName(QStringLiteral("IP_UPDATETIME")).IsNull());
    f.ItemPriceFDS->Post();
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 10")).toDouble(), 3.2);
    EXPECT_FALSE(value(QStringLiteral("SELECT IP_UPDATETIME FROM ITEMPRICE WHERE IP_ID = 10")).isNull());
}

TEST_F(ItemCycleTest, ScaleMemoryOfAnotherItemIsRefusedAndTheItemsOwnIsAccepted)
{
    addItem(1, QStringLiteral("K1"), QStringLiteral("IT_WGTM"), QStringLiteral("5"));
    addItem(2, QStringLiteral("K2"), QStringLiteral("IT_WGTM"), QStringLiteral("7"));
    edit(1);
    // Memory 5 is already the item's own, so the check for duplicates must leave the item itself
    // out. Doing this first, without a message, lets the list below be compared exactly after the
    // refusal of 7.
    EXPECT_NO_THROW(set("IT_WGTM", 5));
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_ANY_THROW(set("IT_WGTM", 7));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Η μνήμη 7 είναι ήδη καταχωρημένη στον κωδικό K2")});
    EXPECT_EQ(get("IT_WGTM").toInt(), 5);
    ASSERT_TRUE(save());
    EXPECT_EQ(value(QStringLiteral("SELECT IT_WGTM FROM ITEM WHERE IT_ID = 1")).toInt(), 5);
}

TEST_F(ItemCycleTest, ActiveAndAvailableBoxesCycleThroughTheStatus)
{
    addItem(1, QStringLiteral("K1"));
    TItemForm &f = edit(1);
    f.ActiveBox->click();
    EXPECT_EQ(get("IT_ACTIVE").toString(), QStringLiteral("I"));
    EXPECT_FALSE(f.AvailableBox->isEnabled());
    f.ActiveBox->click();
    EXPECT_EQ(get("IT_ACTIVE").toString(), QStringLiteral("A"));
    EXPECT_TRUE(f.AvailableBox->isChecked());
    f.AvailableBox->click();
    EXPECT_EQ(get("IT_ACTIVE").toString(), QStringLiteral("C"));
}

// Types text into an edit as the user does and leaves it with Enter.
void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // Selecting the old text makes the typed text replace it instead of being inserted into it.
    edit->selectAll();
    TypeText(edit, text);
    // Enter makes the edit hand its text to the field; the events are then processed so that
    // whatever follows from it is done before the caller checks.
    PressKey(edit, Qt::Key_Return);
    QApplication::processEvents();
}

// The barcode of a new item typed on the first page, after or before its code: the
// code typed makes the first barcode (the till finds a typed code by barcode only),
// and a barcode typed after it replaces it.
struct BarcodeTyping
{
    // Becomes the last part of the test name, so it must be unique within the table and free of
    // blanks and punctuation.
    const char *name;
    const char *before; // barcode typed before the code, or empty
    const char *after;  // barcode typed after the code, or empty
    const char *stored; // the item's one barcode once saved
};

class ItemBarcodeTest : public ItemFormTest, public ::testing::WithParamInterface<BarcodeTyping>
{
};

TEST_P(ItemBarcodeTest, TheFirstBarcodeIsTheCodeUnlessABarcodeIsTypedAfterIt)
{
    const BarcodeTyping c = GetParam();
    TItemForm &f = open(0);
    // Tests the first character, so a step is left out with an empty string; a null pointer must
    // not be used in the table.
    if (*c.before)
        TypeInto(f.BarcodeEdit, QString::fromLatin1(c.before));
    f.ItemFDS->FieldByName(QStringLiteral("IT_CODE")).SetText(QStringLiteral("K7"));
    // Holds in the cases with an earlier barcode too: entering the code overwrites what was typed
    // before it.
    EXPECT_EQ(f.BarcodeEdit->text(), QStringLiteral("K7")) << "the first page shows the code as the barcode";
    if (*c.after)
        TypeInto(f.BarcodeEdit, QString::fromLatin1(c.after));
    set("IT_DESC", QStringLiteral("Τσάι"));
    set("VAT_ID", 2);
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();

    const QString item = QStringLiteral("(SELECT IT_ID FROM ITEM WHERE IT_CODE = 'K7')");
    // One row in each case: a barcode typed later renames the row made by the code and does not
    // add another.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_ID = ") + item).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IT_ID = ") + item).toString(),
              QString::fromLatin1(c.stored));
}

// In the last case 5201234567890 is typed first, the code replaces it with K7, and 5201234567906
// then replaces K7 and is what the save stores.
INSTANTIATE_TEST_SUITE_P(Order, ItemBarcodeTest,
                         ::testing::Values(BarcodeTyping{"CodeOnly", "", "", "K7"},
                                           BarcodeTyping{"BarcodeBeforeCode", "5201234567890", "", "K7"},
                                           BarcodeTyping{"BarcodeAfterCode", "", "5201234567890", "5201234567890"},
                                           BarcodeTyping{"BarcodeBeforeAndAfter", "5201234567890", "5201234567906",
                                                         "5201234567906"}),
                         [](const ::testing::TestParamInfo<BarcodeTyping> &info) { return std::string(info.param.name); });

TEST_F(ItemCycleTest, BarcodeChangedOnTheFirstPageRenamesTheRowsInUseOnly)
{
    addItem(1, QStringLiteral("K1"));
    addPrice(10, 1, QStringLiteral("5201"));
    // Shares barcode 5201 with row 10 but starts in ten days. Row 12 has a barcode of its own and
    // serves as the counter-check.
    addPrice(11, 1, QStringLiteral("5201"), QStringLiteral("IP_DATEVALID1"), QStringLiteral("CURRENT_DATE + 10"));
    addPrice(12, 1, QStringLiteral("5209"));
    TItemForm &f = edit(1);
    ASSERT_EQ(f.BarcodeEdit->text(), QStringLiteral("5201"));
    ASSERT_EQ(f.ItemPriceFDS->RecordCount(), 3) << "the future base price is shown with the current one";
    TypeInto(f.BarcodeEdit, QStringLiteral("5301"));
    // A second change before the save has to find the rows under their new barcode: rows 10 and 11
    // go from 5201 to 5301 to 5302, while row 12 stays 5209.
    TypeInto(f.BarcodeEdit, QStringLiteral("5302"));
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    for (const auto &[row, barcode] : {std::pair{10, "5302"}, std::pair{11, "5302"}, std::pair{12, "5209"}})
        EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IP_ID = %1").arg(row)).toString(),
                  QLatin1String(barcode))
            << row;
}

TEST_F(ItemCycleTest, BarcodeOfARowWithDocumentLinesCannotChangeOnTheFirstPage)
{
    addItem(1, QStringLiteral("K1"));
    addPrice(10, 1, QStringLiteral("5201"));
    addPrice(11, 1, QStringLiteral("5201"), QStringLiteral("IP_DATEVALID1"), QStringLiteral("CURRENT_DATE + 10"));
    // The document line belongs to the future row 11, not to row 10. A change that covers both
    // rows must be refused for both if one of them has been used.
    addLine(500, 11);
    TItemForm &f = edit(1);
    TypeInto(f.BarcodeEdit, QStringLiteral("5301"));
    EXPECT_TRUE(texts().contains(QStringLiteral("Έχει κινηθεί. Δεν μεταβάλεται")))
        << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(get("IT_BARCODE").toString(), QStringLiteral("5201"));
    ASSERT_EQ(f.ItemPriceFDS->RecordCount(), 2);
    // Reads the rows by number, so the check covers both and not just the current one.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(f.ItemPriceFDS->ValueAt(row, f.ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE"))).toString(),
                  QStringLiteral("5201"))
            << "a refused row leaves every row as it was";
    // The refusal must also end any edit it began; a dataset left in edit would carry a half-made
    // change into the next step.
    EXPECT_EQ(f.ItemPriceFDS->State(), dsBrowse);
}

TEST_F(ItemCycleTest, DeletedItemLeavesNoPriceRowAndItsBarcodeCanBeUsedAgain)
{
    addItem(2, QStringLiteral("K2"));
    addPrice(20, 2, QStringLiteral("5202"));
    addPrice(21, 2, QStringLiteral("5202"), QStringLiteral("IP_DATEVALID1, IP_DATEVALID2"),
             QStringLiteral("CURRENT_DATE, CURRENT_DATE + 3"));
    addPrice(22, 2, QStringLiteral("5202"), QStringLiteral("IP_DATEVALID1"), QStringLiteral("CURRENT_DATE - 30"));
    // With this the item has a current row, one with an end date, one that began 30 days ago and
    // one with an ACC_PRICEID. The count of 0 below shows that the delete is not limited to one of
    // these kinds.
    addPrice(23, 2, QStringLiteral("5202"), QStringLiteral("IP_DATEVALID1, ACC_PRICEID"),
             QStringLiteral("CURRENT_DATE, 1"));
    edit(2);
    run(T_GenBase::acBrowse);
    // The rest depends on this delete, as barcode 5202 is free for another item once the rows of
    // item 2 are gone.
    ASSERT_TRUE(run(T_GenBase::acDelete)) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_ID = 2")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_ID = 2")).toInt(), 0);

    answers.Asked.clear();
    TItemForm &f = open(0);
    f.ItemFDS->FieldByName(QStringLiteral("IT_CODE")).SetText(QStringLiteral("K3"));
    // Typed after the code, so it replaces the barcode K3 that the code has just made.
    TypeInto(f.BarcodeEdit, QStringLiteral("5202"));
    set("IT_DESC", QStringLiteral("Νέο"));
    set("VAT_ID", 2);
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT IT.IT_CODE FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                                   "WHERE IP.IT_BARCODE = '5202'"))
                  .toString(),
              QStringLiteral("K3"));
}

struct LogisticCase
{
    int lotSize;
    int packSize;
};

class ItemLogisticTest : public ItemFormTest, public ::testing::WithParamInterface<LogisticCase>
{
};

TEST_P(ItemLogisticTest, LogisticFlagGivesTheLargestPackUpToSixAndClearingEmptiesIt)
{
    addItem(1, QStringLiteral("K1"));
    TItemForm &f = edit(1);
    set("IT_LOTSIZE", GetParam().lotSize);
    // The pack is worked out at the click, so the lot size has to be set before. It is the largest
    // divisor of the lot size not above 6: for 35, 6 leaves a remainder and 5 fits; for 8, 6 and 5
    // fail and 4 fits; for 7 nothing but 1 is left.
    f.LogisticBox->click();
    EXPECT_EQ(get("IT_LOTSIZE2").toInt(), GetParam().packSize);
    EXPECT_TRUE(f.LotSize2Edit->isEnabled());
    // Clearing the flag makes the pack size null, not 0 or the last value.
    f.LogisticBox->click();
    EXPECT_TRUE(get("IT_LOTSIZE2").isNull());
}

INSTANTIATE_TEST_SUITE_P(Table, ItemLogisticTest,
                         ::testing::Values(LogisticCase{12, 6}, LogisticCase{35, 5}, LogisticCase{7, 1},
                                           LogisticCase{8, 4}));

// The barcode page typed as a clerk types it: a click on the last barcode row, Down, the new
// barcode and its price. Down starts a barcode row, the barcode goes into it and the save stores
// both rows; the stored row keeps its prices.
class ItemBarcodeTyping : public ItemFormTest
{
protected:
    // The column of field in the barcode grid.
    int column(const char *field) const
    {
        const TDBGrid &grid = *form->ItemPriceGrid;
        for (int i = 0; i < grid.model()->columnCount(); ++i) {
            // FieldAt can return null for a column, so it is tested before its name is read.
            if (grid.Model().FieldAt(i) && grid.Model().FieldAt(i)->FieldName() == QLatin1String(field))
                return i;
        }
        // -1 means the grid does not show the field. barcodePage builds a cell index from the
        // result without checking it, so it must be given a field that has a column.
        return -1;
    }

    // The barcode page of item 1 (barcode 5200000 at 2,50) in edit, the cursor clicked into
    // the last row's cell of field.
    TDBGrid &barcodePage(const char *field)
    {
        addItem(1, QStringLiteral("1001"));
        addPrice(1, 1, QStringLiteral("5200000"));
        TItemForm &item = edit(1);
        item.activateWindow();
        // Typed keys need an active window. EXPECT is used because the ASSERT macros return
        // without a value and cannot stand in a function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&item));
        item.MainPgCtrl->setCurrentWidget(item.TabPrices);
        // Lets the page change take effect before visualRect is asked where the cell lies.
        QApplication::processEvents();
        TDBGrid &grid = *item.ItemPriceGrid;
        const QModelIndex cell = grid.model()->index(grid.model()->rowCount() - 1, column(field));
        TPacedInput().Click(grid.viewport(), grid.visualRect(cell).center()).Play();
        return grid;
    }
};

TEST_F(ItemBarcodeTyping, DownOnTheLastBarcodeRowStartsOneForTheNextBarcode)
{
    TDBGrid &grid = barcodePage("IT_BARCODE");
    ASSERT_EQ(grid.model()->rowCount(), 1);
    // Down on the only row starts a second one with the cursor in the same column, so 5200001
    // lands in IT_BARCODE. Tab moves on to the price, typed with a decimal comma, and the last Tab
    // leaves the cell so that 4,10 is taken over.
    TPacedInput().Keys(QStringLiteral("{Down}5200001{Tab}4,10{Tab}")).Play();
    EXPECT_EQ(grid.model()->rowCount(), 2);
    ASSERT_TRUE(save()) << texts().join(u'|').toStdString();
    // Folds both rows into one string. The inner query sorts by barcode to give LIST its order,
    // and COALESCE makes an empty IP_WHPRICE print as 0.00, since a null would blank out the whole
    // entry.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(IT_BARCODE || '=' || CAST(IP_PRICE AS NUMERIC(9,2)) "
                                   "|| '/' || COALESCE(CAST(IP_WHPRICE AS NUMERIC(9,2)), 0), ' ') "
                                   "FROM (SELECT * FROM ITEMPRICE WHERE IT_ID = 1 ORDER BY IT_BARCODE)"))
                  .toString(),
        QStringLiteral("5200000=2.50/0.00 5200001=4.10/0.00"));
}

// A number beyond what its column holds, typed where a price goes: the database's refusal names
// the field as the window shows it, and nothing is stored.
TEST_F(ItemBarcodeTyping, ANumberBeyondItsColumnIsRefusedByTheFieldsName)
{
    TDBGrid &grid = barcodePage("IP_WHPRICE");
    // A barcode typed into the price column by mistake. The grid takes it and adds no row; the
    // number is refused at the save.
    TPacedInput().Keys(QStringLiteral("5200001{Tab}")).Play();
    ASSERT_EQ(grid.model()->rowCount(), 1);
    answers.Asked.clear();
    EXPECT_FALSE(save());
    EXPECT_TRUE(texts().contains(QStringLiteral("Αριθμός εκτός ορίων: Χονδ.Τιμή"))) << texts().join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COALESCE(IP_WHPRICE, 0) FROM ITEMPRICE WHERE IT_ID = 1")).toDouble(), 0);
}

} // namespace

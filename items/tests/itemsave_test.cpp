/*
 * Runs the steps around saving an item against a test database: carrying item fields into its
 * price rows, refusing to delete an item that has movements, and offering labels. SetUp seeds one
 * item with three price rows that differ in how far they are out of step, plus a second item as a
 * control. The tests work through the shared DataMod->IBTransaction, and scoped handlers stand in
 * for message boxes, the label prompt and printing.
 */
#include <testsupport/itemsfixture.h>

#include <items/labels/ItemLabelOffer.h>
#include <items/labels/PrintVForm.h>
#include <items/master/ItemDeleteCheck.h>
#include <items/master/ItemPriceSync.h>

#include <core/data/AppInfo.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>
#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

namespace {

// A fixed time passed to the propagation, so that the stamp it writes can be compared exactly.
const QDateTime WorkingDate(QDate(2026, 3, 14), QTime(0, 0));

class ItemSaveTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        // MATCHING updates a VAT row that already has this id, so the seed does not fail on a
        // duplicate key.
        exec(QStringLiteral("UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) "
                            "VALUES (1, '1', 24, 24, 1) MATCHING (VAT_ID)"));
        exec(QStringLiteral("UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) "
                            "VALUES (2, '2', 13, 13, 1) MATCHING (VAT_ID)"));
        addItem(1, QStringLiteral("A1"));
        // These are the values the price rows are measured against; VAT_ID 2 stands for code '2',
        // while rows 1 and 2 below carry '1'.
        exec(QStringLiteral(
            "UPDATE ITEM SET IT_DESC = 'Πουκάμισο', DP_NO = 3, IGG_ID = 4, ITT_ID = 0, "
            "IT_LINKCODE = 'PK', IT_LINKCODEQUANT = 6, IT_ACTIVE = 'A', VAT_ID = 2 WHERE IT_ID = 1"));
        // A barcode row in step but for its blank short description, an old offer,
        // a customer price with only IP_POINT empty, and a row of another item.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, "
                            "IT_DESC, IT_DESC2, VAT_CODE, "
                            "DP_NO, IGG_ID, ITT_ID, IT_LINKCODE, IT_LINKCODEQUANT, IP_ACTIVE, IP_POINT, "
                            "ACC_PRICEID, IP_UPDATETIME, "
                            "IP_UPDATETYPE) VALUES (1, 1, '111', 9.5, CURRENT_DATE, 'Πουκάμισο', ' ', '1', "
                            "NULL, 4, 0, 'PK', 6, 'A', "
                            "NULL, NULL, NULL, NULL)"));
        // Both validity dates are today, which makes this row the offer in force; the label tests
        // depend on that.
        exec(QStringLiteral(
            "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2, "
            "IT_DESC, "
            "IT_DESC2, VAT_CODE, DP_NO, IGG_ID, ITT_ID, IT_LINKCODE, IT_LINKCODEQUANT, IP_ACTIVE, IP_POINT, "
            "ACC_PRICEID, IP_UPDATETIME, IP_UPDATETYPE) VALUES (2, 1, '111', 7, CURRENT_DATE, CURRENT_DATE, "
            "'Παλιό', 'Σύντομο', '1', 1, 4, 0, 'PK', 6, 'A', 5, 0, '2020-01-01', 3)"));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, "
                            "IT_DESC, IT_DESC2, VAT_CODE, "
                            "DP_NO, IGG_ID, ITT_ID, IT_LINKCODE, IT_LINKCODEQUANT, IP_ACTIVE, IP_POINT, "
                            "ACC_PRICEID, IP_UPDATETIME, "
                            "IP_UPDATETYPE) VALUES (3, 1, '111', 8, CURRENT_DATE, 'Πουκάμισο', 'Π', '2', 3, "
                            "4, 0, 'PK', 6, 'A', "
                            "NULL, 2, '2020-01-01', 3)"));
        addItem(2, QStringLiteral("B2"));
        addPrice(4, 2, QStringLiteral("222"));
    }

    // Reads one column of one price row. The column name is pasted into the SQL text because a
    // parameter can only stand for a value.
    static QVariant column(int ipId, const QString &name)
    {
        return value(QStringLiteral("SELECT %1 FROM ITEMPRICE WHERE IP_ID = %2").arg(name).arg(ipId));
    }
};

TEST_F(ItemSaveTest, PropagationCarriesTheItemIntoEveryRowThatIsOutOfStep)
{
    // Read before the run, to be compared with the same column afterwards.
    const QVariant untouched = column(4, QStringLiteral("REC_VERSION"));
    // Rows 1 and 2 are counted; row 3 agrees with the item and row 4 belongs to another one.
    EXPECT_EQ(PropagateItemPrices(DataMod->IBTransaction, 1, false, WorkingDate), 2);

    // Barcode row: blank short description filled, VAT code and department from the item, gaps filled.
    EXPECT_EQ(column(1, QStringLiteral("IT_DESC2")).toString(), QStringLiteral("Πουκάμισο"));
    EXPECT_EQ(column(1, QStringLiteral("VAT_CODE")).toString(), QStringLiteral("2"));
    EXPECT_EQ(column(1, QStringLiteral("DP_NO")).toInt(), 3);
    EXPECT_EQ(column(1, QStringLiteral("IP_POINT")).toInt(), 0);
    EXPECT_EQ(column(1, QStringLiteral("ACC_PRICEID")).toInt(), 0);
    EXPECT_EQ(column(1, QStringLiteral("IP_UPDATETIME")).toDateTime(), WorkingDate);
    EXPECT_EQ(column(1, QStringLiteral("IP_PRICE")).toDouble(), 9.5);
    // Offer: old description replaced, its own short description kept, price kept.
    EXPECT_EQ(column(2, QStringLiteral("IT_DESC")).toString(), QStringLiteral("Πουκάμισο"));
    EXPECT_EQ(column(2, QStringLiteral("IT_DESC2")).toString(), QStringLiteral("Σύντομο"));
    // A written row has its update type reset from 3 to 0, which is also how row 3 below shows
    // that it was not written.
    EXPECT_EQ(column(2, QStringLiteral("IP_UPDATETYPE")).toInt(), 0);
    EXPECT_EQ(column(2, QStringLiteral("IP_PRICE")).toDouble(), 7.0);
    // Customer price in step whose only gap is IP_POINT: left alone.
    EXPECT_TRUE(column(3, QStringLiteral("IP_POINT")).isNull());
    EXPECT_EQ(column(3, QStringLiteral("IP_UPDATETYPE")).toInt(), 3);
    // Another item's row is not touched.
    EXPECT_EQ(column(4, QStringLiteral("REC_VERSION")), untouched);
}

TEST_F(ItemSaveTest, VatPerBarcodeKeepsTheRowsOwnCodesAndFillsOnlyEmptyOnes)
{
    exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = '1', DP_NO = NULL WHERE IP_ID = 1"));
    // With true, a row keeps the VAT code and department it already has. Row 1 stays on '1'
    // although the item has '2', and only its null DP_NO becomes 3; the offer keeps department 1.
    PropagateItemPrices(DataMod->IBTransaction, 1, true, WorkingDate);
    EXPECT_EQ(column(1, QStringLiteral("VAT_CODE")).toString(), QStringLiteral("1"));
    EXPECT_EQ(column(1, QStringLiteral("DP_NO")).toInt(), 3);
    EXPECT_EQ(column(2, QStringLiteral("VAT_CODE")).toString(), QStringLiteral("1"));
    EXPECT_EQ(column(2, QStringLiteral("DP_NO")).toInt(), 1);
    // The code differs from the item's, so the barcode row counts as out of step at every save.
    const QDateTime later = WorkingDate.addDays(1);
    // The offer is counted again too, since it also keeps '1' against the item's '2'.
    EXPECT_EQ(PropagateItemPrices(DataMod->IBTransaction, 1, true, later), 2);
    EXPECT_EQ(column(1, QStringLiteral("IP_UPDATETIME")).toDateTime(), later);
}

TEST_F(ItemSaveTest, AFailedPropagationLeavesNoRowChanged)
{
    // The seed rows must be committed first, or the rollback after the failure would remove them
    // along with the changes under test.
    DataMod->IBTransaction.commit();
    exec(QStringLiteral("CREATE EXCEPTION ITEMS_TEST_REFUSED 'refused'"));
    // Refuses only row 2, so the update of row 1 may already have been made when the error comes.
    exec(QStringLiteral("CREATE TRIGGER ITEMS_TEST_REFUSE FOR ITEMPRICE BEFORE UPDATE AS BEGIN "
                        "IF (NEW.IP_ID = 2) THEN EXCEPTION ITEMS_TEST_REFUSED; END"));
    // Firebird puts the new exception and trigger into effect at commit.
    DataMod->IBTransaction.commit();
    EXPECT_ANY_THROW(PropagateItemPrices(DataMod->IBTransaction, 1, false, WorkingDate));
    // The failed run has ended the transaction, so a new one is started before anything can be
    // read.
    EXPECT_FALSE(DataMod->IBTransaction.isActive());
    DataMod->IBTransaction.start();
    // Row 1 was seeded with a single blank, hence the trim; had its update survived, the item's
    // description would stand here.
    EXPECT_EQ(column(1, QStringLiteral("IT_DESC2")).toString().trimmed(), QString());
}

TEST_F(ItemSaveTest, DeletingAnItemWithDocumentLinesIsRefused)
{
    std::vector<MessageRequest> shown;
    // Records each message and answers OK, so no dialog waits for a user. The list is declared
    // first because the lambda refers to it.
    MessageAnswerer answerer([&shown](const MessageRequest &r) {
        shown.push_back(r);
        return int(mrOk);
    });
    // Having price rows does not block the deletion, and no message appears while it is allowed.
    EXPECT_TRUE(ItemMayBeDeleted(DataMod->IBTransaction, 1));
    EXPECT_TRUE(shown.empty());
    // The line points to price row 2 rather than to the item, so the movement has to be found
    // through the item's price rows.
    addLine(1, 2); // a line of the item's offer
    EXPECT_TRUE(ItemHasMovements(DataMod->IBTransaction, 1));
    EXPECT_FALSE(ItemHasMovements(DataMod->IBTransaction, 2));
    EXPECT_FALSE(ItemMayBeDeleted(DataMod->IBTransaction, 1));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Το είδος έχει κινηθεί. Δεν διαγράφεται"));
    EXPECT_EQ(shown[0].icon, MessageIcon::Information);
}

TEST_F(ItemSaveTest, LabelOfferAfterAPriceChangeReachesThePrintFormEntryPoint)
{
    std::vector<MessageRequest> shown;
    MessageAnswerer answerer([&shown](const MessageRequest &r) {
        shown.push_back(r);
        return int(mrOk);
    });
    // Neither a print handler nor a prompt handler is set here, so the offer can end only in a
    // message.
    const TScopedHook printing(PrintVFormHandler(), nullptr);
    const TScopedHook prompts(ItemLabelPromptHandler(), nullptr);
    SetAppInfoValue(QStringLiteral("PRINT_LABEL_QUESTION"), QStringLiteral("T"));
    // Without the offer at 7, the price in force for the barcode is the 9.5 of row 1; the customer
    // price of 8 does not count.
    exec(QStringLiteral("DELETE FROM ITEMPRICE WHERE IP_ID = 2"));
    TItemLabelOffer offer;
    // Must run before the price is changed: it keeps the old price in LabelPrice, and
    // AfterCacheUpd compares the new one with it.
    offer.BeforeCacheUpd(DataMod->IBTransaction, QStringLiteral("111"));
    EXPECT_EQ(offer.LabelPrice, 9.5);
    // 9.5 against 9.5 is no change, so nothing is offered and no message is shown.
    EXPECT_FALSE(
        offer.AfterCacheUpd(DataMod->IBTransaction, { QStringLiteral("111"), QString(), QString(), 9.5 }));
    EXPECT_TRUE(shown.empty());

    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = 10 WHERE IP_ID = 1"));
    // 10 differs from the remembered 9.5, so the offer goes ahead and reaches the message about
    // the missing print form.
    EXPECT_TRUE(
        offer.AfterCacheUpd(DataMod->IBTransaction, { QStringLiteral("111"), QString(), QString(), 10 }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Δεν έχει ορισθεί φόρμα εκτύπωσης"));
}

TEST_F(ItemSaveTest, PrintCommandUsesTheDefaultsOrThePromptAndShowsTheOfferPrice)
{
    std::vector<TPrintVFormRequest> printed;
    const TScopedHook printing(PrintVFormHandler(), [&printed](const TPrintVFormRequest &r) {
        printed.push_back(r);
        return true;
    });
    TItemLabelPrompt asked;
    const TScopedHook prompts(ItemLabelPromptHandler(), [&asked](TItemLabelPrompt &p) {
        // Copied before the answers are filled in, so the copy holds what the offer passed to the
        // prompt.
        asked = p;
        p.KeepAsDefault = true;
        p.PrinterId = 7;
        p.FormId = 9;
    });
    TItemLabelOffer offer;
    // The row carries the regular price 9.5, but the prompt is expected to show the offer's 7,00
    // instead.
    const TLabelPriceRow row { QStringLiteral("111"), QStringLiteral("Πουκάμισο"), QStringLiteral("A1"),
        9.5 };
    // With no defaults stored yet, the first call only prompts and keeps the answers; nothing is
    // printed.
    EXPECT_TRUE(offer.Print(DataMod->IBTransaction, row));
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(asked.ItemPriceId, 2); // the offer in force today
    EXPECT_TRUE(asked.OfferPrice);
    EXPECT_EQ(asked.PriceText, QStringLiteral("7,00"));

    // The second call finds the stored form 9 and printer 7 and prints with them.
    EXPECT_TRUE(offer.Print(DataMod->IBTransaction, row));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].Kind, 2);
    // The record to print is the offer's price row, the same id the prompt was given.
    EXPECT_EQ(printed[0].RecordId, 2);
    EXPECT_EQ(printed[0].FormId, 9);
    EXPECT_EQ(printed[0].PrinterId, 7);
    EXPECT_EQ(printed[0].Title, QStringLiteral("Ετικέτα είδους"));
}

} // namespace

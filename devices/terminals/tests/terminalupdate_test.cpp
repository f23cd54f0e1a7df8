/*
 * Tests how the list of items for the terminals is built and how the update windows send it. The
 * list tests call BuildStoreItemList directly with a filter and check its count and rows. The
 * window tests add terminals, load their holders and run the window's own button methods, then
 * compare what the fake drivers recorded in Transfers with the message boxes recorded in Answers.
 * They share the five items made in SetUp, of which three qualify for the store list.
 */
#include "terminals_fixture.h"

#include <devices/terminals/StoreItemList.h>
#include <devices/terminals/TerminalUpdateForms.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/DataMod.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class TerminalUpdateTest : public TerminalsTest
{
protected:
    // The base SetUp has to come first, because AddItem needs the database and the VAT rows it
    // prepares. Items 1 to 5 carry barcodes B1 to B5, and only the first three have both a code
    // and an active state, which explains the count of 3 in the tests below.
    void SetUp() override
    {
        TerminalsTest::SetUp();
        AddItem(1, QStringLiteral("A1"), QStringLiteral("B1"), 1.5, QStringLiteral("Πρώτο"));
        AddItem(2, QStringLiteral("A2"), QStringLiteral("B2"), 2.5, QStringLiteral("Δεύτερο"));
        AddItem(3, QStringLiteral("A3"), QStringLiteral("B3"), 3.5, QStringLiteral("Τρίτο"));
        // A barcode whose item has no code and an inactive item are never sent.
        AddItem(4, QString(), QStringLiteral("B4"), 4.5, QStringLiteral("Χωρίς κωδικό"));
        AddItem(5, QStringLiteral("A5"), QStringLiteral("B5"), 5.5, QStringLiteral("Ανενεργό"));
        // AddItem stores every item as active, so the state is changed afterwards.
        Execute(QStringLiteral("UPDATE ITEM SET IT_ACTIVE = 'D' WHERE IT_ID = 5"));
    }

    // Gives the names in the order of sending and keeps repeats, so one comparison checks the
    // choice of terminals, their order and the number of attempts.
    QStringList sentTo() const
    {
        QStringList names;
        for (const auto &sent : Transfers.Sent)
            names << sent.first;
        return names;
    }
};

TEST_F(TerminalUpdateTest, TheStoreListHoldsTheCurrentPricesOfActiveItemsWithACode)
{
    TdxMemData list;
    DefineStoreItemList(list);
    list.Open();
    EXPECT_EQ(BuildStoreItemList(DataMod->IBTransaction, TStoreListFilter(), 0, list), 3);
    QStringList barcodes;
    for (list.First(); !list.Eof(); list.Next())
        barcodes << list.FieldByName(QStringLiteral("IT_BARCODE")).AsString();
    // Sorting keeps the check independent of the order in which the query returns its rows.
    barcodes.sort();
    EXPECT_EQ(barcodes, (QStringList{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")}));
}

TEST_F(TerminalUpdateTest, TheFilterNarrowsTheListAndTypedValuesStayValues)
{
    TdxMemData list;
    DefineStoreItemList(list);
    list.Open();
    TStoreListFilter filter;
    // Both ends of the barcode range are included, so B2 to B3 gives two items.
    filter.Barcode1 = QStringLiteral("B2");
    filter.Barcode2 = QStringLiteral("B3");
    EXPECT_EQ(BuildStoreItemList(DataMod->IBTransaction, filter, 0, list), 2);
    filter = TStoreListFilter();
    // Pasted in unchanged, the quotes would end the literal and make the condition true for every
    // row. As a plain value it matches no supplier, so the count is 0, and in the SQL text each
    // inner quote appears doubled.
    filter.SupplierCode = QStringLiteral("X' OR '1'='1");
    EXPECT_EQ(BuildStoreItemList(DataMod->IBTransaction, filter, 0, list), 0);
    EXPECT_TRUE(StoreListSql(filter, false).contains(QStringLiteral("'X'' OR ''1''=''1'")));
    // The item's own short description in place of the barcode's.
    Execute(QStringLiteral("UPDATE ITEM SET IT_DESC2 = 'Κύριο' WHERE IT_ID = 1"));
    filter = TStoreListFilter();
    filter.Barcode1 = QStringLiteral("B1");
    filter.Barcode2 = QStringLiteral("B1");
    // AddItem gave item and price row the same short description, and only the item's was changed
    // above. Reading the new text therefore proves which of the two tables was used.
    filter.DescriptionFromBarcode = false;
    ASSERT_EQ(BuildStoreItemList(DataMod->IBTransaction, filter, 0, list), 1);
    EXPECT_EQ(list.FieldByName(QStringLiteral("IT_DESC2")).AsString(), QStringLiteral("Κύριο"));
}

TEST_F(TerminalUpdateTest, TheTerminalsVatMappingGivesEachItemItsLetter)
{
    // Items 1 and 2 are in category 1 and get their letter from this row. Item 3 is moved to
    // category 2, whose only row has another RM_ID, so it drops out and two items remain. The
    // first test adds no VATREF rows and still gets all three.
    Execute(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (1, 8, 'Α', 1)"));
    Execute(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (2, 4, 'Χ', 2)"));
    Execute(QStringLiteral("UPDATE ITEM SET VAT_ID = 2 WHERE IT_ID = 3"));
    TdxMemData list;
    DefineStoreItemList(list);
    list.Open();
    // The item of a VAT category without a letter for the terminals is left out.
    ASSERT_EQ(BuildStoreItemList(DataMod->IBTransaction, TStoreListFilter(), 0, list), 2);
    for (list.First(); !list.Eof(); list.Next())
        EXPECT_EQ(list.FieldByName(QStringLiteral("VR_DATA")).AsString(), QStringLiteral("Α"));
}

TEST_F(TerminalUpdateTest, ADateTakesOnlyItemsInsertedFromIt)
{
    // The order matters: all items are first set back ten days, then item 2 alone is moved to
    // today. With yesterday as the start date only item 2 is left.
    Execute(QStringLiteral("UPDATE ITEM SET IT_INSDATE = CURRENT_DATE - 10"));
    Execute(QStringLiteral("UPDATE ITEM SET IT_INSDATE = CURRENT_DATE WHERE IT_ID = 2"));
    TdxMemData list;
    DefineStoreItemList(list);
    list.Open();
    TStoreListFilter filter;
    filter.Date1 = QDate::currentDate().addDays(-1);
    ASSERT_EQ(BuildStoreItemList(DataMod->IBTransaction, filter, 0, list), 1);
    EXPECT_EQ(list.FieldByName(QStringLiteral("IT_CODE")).AsString(), QStringLiteral("A2"));
    // With the purchase check and no date only items bought in the year are taken: none here.
    filter.Date1 = QDate();
    // A null QDate means no start date, so the purchase check alone decides, and the fixture adds
    // no purchases.
    filter.CheckPurchases = true;
    EXPECT_EQ(BuildStoreItemList(DataMod->IBTransaction, filter, 1, list), 0);
}

TEST_F(TerminalUpdateTest, ChoosingTerminalsOneAndThreeSendsToThoseOnly)
{
    // The rows are added out of alphabetical order on purpose: the window numbers the terminals by
    // description, so "1,3" means Α and Γ, not the first and third row added.
    AddTerminal(2, 1001, QStringLiteral("Γ τερματικό"));
    AddTerminal(2, 1001, QStringLiteral("Α τερματικό"));
    AddTerminal(2, 1001, QStringLiteral("Β τερματικό"));
    LoadHolders(2, {1001});
    TStoreUpdForm *form = Open<TStoreUpdForm>();
    ASSERT_EQ(form->Terminals().size(), 3u);
    EXPECT_EQ(form->Devices->text(), QStringLiteral("1,2,3"));
    // This fills the list that is sent, so it has to run before SendToTerminals.
    form->BitBtn1Click();
    ASSERT_EQ(form->CurrPriceMDS->RecordCount(), 3);
    form->Devices->setText(QStringLiteral("1,3"));
    // With AllDevices off, the numbers typed in the box decide who is sent to.
    form->AllDevices = false;
    // The result holds the terminals that failed, so an empty one means that both transfers
    // worked.
    EXPECT_TRUE(form->SendToTerminals().empty());
    EXPECT_EQ(sentTo(), (QStringList{QStringLiteral("Α τερματικό"), QStringLiteral("Γ τερματικό")}));
    EXPECT_EQ(Transfers.Sent.front().second, 3);
    EXPECT_TRUE(form->Memo->toPlainText().contains(QStringLiteral("ΕΝΗΜΕΡΩΣΗ ΤΕΡΜΑΤΙΚΟΥ - Α τερματικό")));
}

TEST_F(TerminalUpdateTest, AFailingTerminalIsRepeatedOnRequestAndReported)
{
    AddTerminal(2, 1001, QStringLiteral("Α"));
    AddTerminal(2, 1001, QStringLiteral("Β"));
    LoadHolders(2, {1001});
    // The fake driver compares this with its device's description, so it must be exactly the text
    // given to AddTerminal.
    Transfers.Failing << QStringLiteral("Α");
    TStoreUpdForm *form = Open<TStoreUpdForm>();
    form->BitBtn1Click();
    // The driver's error, the warning, Yes to repeat, again error and warning,
    // No to repeat, No to stopping the others.
    Answers = {mrOk, mrOk, mrYes, mrOk, mrOk, mrNo, mrNo};
    // Α fails twice but is reported once, and Β, reached because the last answer declines to stop,
    // is not in the result.
    EXPECT_EQ(form->SendToTerminals(), std::vector<qint32>{1});
    EXPECT_EQ(sentTo(), (QStringList{QStringLiteral("Α"), QStringLiteral("Α"), QStringLiteral("Β")}));
    EXPECT_TRUE(Texts().contains(QStringLiteral("Το τερματικό δεν απαντά")));
    EXPECT_TRUE(Texts().contains(QStringLiteral("Πρόβλημα στην επικοινωνία με τo τερματικό")));
    EXPECT_TRUE(form->Memo->toPlainText().contains(QStringLiteral("Το τερματικό δεν απαντά")));
    // The driver's own error handler is back.
    EXPECT_TRUE(static_cast<bool>(Registry->GetTerminal(0)->Driver->OnError));
}

TEST_F(TerminalUpdateTest, ATerminalWithoutDriverFailsAndIsNeverCountedAsUpdated)
{
    // No driver is registered for the model: its holder cannot activate.
    AddTerminal(2, 1001, QStringLiteral("Χωρίς οδηγό"));
    // The registry is loaded directly and not through LoadHolders, which would register the fake
    // driver for the model.
    Registry->LoadTerminals(2, -1);
    TStoreUpdForm *form = Open<TStoreUpdForm>();
    form->BitBtn1Click();
    // One round of answers is enough here: the error, the warning, No to repeating and No to
    // stopping.
    Answers = {mrOk, mrOk, mrNo, mrNo};
    EXPECT_EQ(form->SendToTerminals(), std::vector<qint32>{1});
    // The failure comes before any transfer, so nothing may be recorded as sent.
    EXPECT_TRUE(Transfers.Sent.empty());
    ASSERT_FALSE(Answers.Asked.isEmpty());
    EXPECT_EQ(Answers.Asked.front().icon, MessageIcon::Error);
}

TEST_F(TerminalUpdateTest, OkSendsAfterTheConfirmationAndASecondOkMeanwhileDoesNothing)
{
    AddTerminal(3, 1101, QStringLiteral("Παραγγελίες"));
    LoadHolders(3, {1101});
    // Only two of the items are marked for the order terminals, which is why the driver must
    // receive 2 rows at the end.
    Execute(QStringLiteral("UPDATE ITEM SET IT_WGTM = 1 WHERE IT_ID IN (1, 2)"));
    TOrderTermUpdForm *form = Open<TOrderTermUpdForm>();
    // The list is still empty when the window opens; OK has to fill it before sending.
    EXPECT_EQ(form->CurrPriceFDS->RecordCount(), 0);
    QPointer<TOrderTermUpdForm> alive(form);
    int nested = 0;
    // The confirmation comes while the run is under way: a second OK then does nothing.
    const MessageAnswerer during([&](const MessageRequest &request) {
        // This answerer handles the boxes itself, so it adds the request to Answers to keep the
        // record complete.
        Answers.Asked.append(request);
        // The window may be gone by the time a later box appears, so the guarded pointer is tested
        // before Busy is called.
        if (alive && form->Busy()) {
            ++nested;
            form->BtnOKClick();
            form->BitBtn1Click();
        }
        return int(mrYes);
    });
    form->BtnOKClick();
    QApplication::processEvents();
    // A nested click that opened another box would enter the answerer again while the window is
    // busy and raise the count above 1.
    EXPECT_EQ(nested, 1);
    ASSERT_EQ(Transfers.Sent.size(), 1u);
    EXPECT_EQ(Transfers.Sent.front().second, 2);
}

TEST_F(TerminalUpdateTest, TheStoreWindowWithoutTerminalsWarnsAndCloses)
{
    TStoreUpdForm *form = Open<TStoreUpdForm>();
    QPointer<TStoreUpdForm> alive(form);
    form->BtnOKClick();
    // A deferred delete is not carried out by processEvents, so it is sent explicitly before the
    // test checks that the window is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Texts().contains(QStringLiteral("Δεν βρέθηκαν καταχωρημένα φορητά τερματικά")));
    EXPECT_TRUE(alive.isNull());
}

} // namespace

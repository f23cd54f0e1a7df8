#include "concurrentstation.h"
#include "itemform_fixture.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using ItemCodeTest = ItemFormTest;

const QString CodeChanged =
    u"Ο κωδικός AB0042 καταχωρήθηκε στο μεταξύ σε άλλη εγγραφή.\r\nΗ εγγραφή αποθηκεύτηκε με τον κωδικό AB0043"_s;

void newItem(TItemForm &f, const QString &typedCode)
{
    f.ItemFDS->FieldByName(u"IT_CODE"_s).SetText(typedCode);
    f.ItemFDS->FieldByName(u"IT_DESC"_s).SetValue(u"Νέο είδος"_s);
    f.ItemFDS->FieldByName(u"VAT_ID"_s).SetValue(1);
}

int count(const QString &where)
{
    return fb::SelectValue(DataMod->IBTransaction, u"SELECT COUNT(*) FROM "_s + where).toInt();
}

TEST_F(ItemCodeTest, ATypedCodeAnotherItemHoldsIsRefusedAndNothingIsStored)
{
    addItem(1, u"1001"_s);
    TItemForm &f = open(0);
    newItem(f, u"1001"_s);
    EXPECT_FALSE(save());
    EXPECT_EQ(texts(), QStringList{u"Ο κωδικός υπάρχει ήδη\r\n(1001)"_s});
    EXPECT_EQ(count(u"ITEM WHERE IT_CODE = '1001'"_s), 1);
    EXPECT_EQ(f.GetState(), T_GenBase::fsInsert);
}

TEST_F(ItemCodeTest, ChangingAStoredItemsCodeToAnotherItemsCodeIsRefused)
{
    addItem(1, u"1001"_s);
    addItem(2, u"1002"_s);
    edit(2);
    form->ItemFDS->FieldByName(u"IT_CODE"_s).SetText(u"1001"_s);
    EXPECT_FALSE(save());
    EXPECT_EQ(texts(), QStringList{u"Ο κωδικός υπάρχει ήδη\r\n(1001)"_s});
    EXPECT_EQ(count(u"ITEM WHERE IT_CODE = '1002' AND IT_ID = 2"_s), 1);
}

// A database that held duplicates before the codes were made unique: an item keeps
// its shared code through other changes.
TEST_F(ItemCodeTest, AnItemSharingItsCodeFromBeforeIsSavedWhileItsCodeStays)
{
    DataMod->ExecSQL(u"ALTER TABLE ITEM DROP CONSTRAINT UNQ_ITEM_CODE"_s, true);
    DataMod->IBTransaction.start();
    addItem(1, u"1001"_s);
    addItem(2, u"1001"_s);
    edit(2);
    set("IT_DESC", u"Άλλη περιγραφή"_s);
    ASSERT_TRUE(save()) << texts().join(u'|').toStdString();
    EXPECT_EQ(count(u"ITEM WHERE IT_ID = 2 AND IT_DESC = 'Άλλη περιγραφή'"_s), 1);
}

// A new item numbered AB0042 from the typed "AB*" after AB0041.
class NumberedItemTest : public ItemCodeTest
{
protected:
    void SetUp() override
    {
        ItemCodeTest::SetUp();
        addItem(1, u"AB0041"_s);
        newItem(open(0), u"AB*"_s);
        ASSERT_EQ(get("IT_CODE").toString(), u"AB0042"_s);
    }
    // The item and its first barcode were stored as AB0043 and the user was told.
    void expectStoredAsTheNextCode()
    {
        EXPECT_EQ(texts(), QStringList{CodeChanged});
        EXPECT_EQ(count(u"ITEM WHERE IT_CODE = 'AB0043' AND IT_DESC = 'Νέο είδος'"_s), 1);
        EXPECT_EQ(count(u"ITEMPRICE P JOIN ITEM I ON I.IT_ID = P.IT_ID "
                        u"WHERE P.IT_BARCODE = 'AB0043' AND I.IT_CODE = 'AB0043'"_s),
                  1);
        EXPECT_EQ(count(u"ITEM WHERE IT_CODE = 'AB0042' AND IT_ID = 2"_s), 1);
    }
};

// The code was stored by another station before the save: the item and its first
// barcode take the next code and the user is told.
TEST_F(NumberedItemTest, ACodeStoredMeanwhileMovesToTheNextWithTheFirstBarcode)
{
    addItem(2, u"AB0042"_s);
    addPrice(20, 2, u"AB0042"_s);
    ASSERT_TRUE(save()) << texts().join(u'|').toStdString();
    expectStoredAsTheNextCode();
}

// Another station is storing the same code while this one saves: the save waits for
// it, is refused by the database, rolls back and stores the next code.
TEST_F(NumberedItemTest, ACodeAnotherStationIsStoringAtTheSameMomentMovesToTheNext)
{
    bool saved = false;
    {
        ConcurrentStation station(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC2, VAT_ID, REC_DATE, REC_VERSION) "
                                  u"VALUES (2, 'AB0042', 'Άλλο', 1, CURRENT_DATE, 0)"_s);
        saved = save();
    }
    ASSERT_TRUE(saved) << texts().join(u'|').toStdString();
    expectStoredAsTheNextCode();
    EXPECT_EQ(count(u"ITEMPRICE WHERE IT_BARCODE = 'AB0042'"_s), 0);
}

// Text the database cannot hold stops the save with the field named, before anything is sent.
TEST_F(ItemCodeTest, ASaveWithTextTheDatabaseCannotHoldNamesTheFieldAndStoresNothing)
{
    TItemForm &f = open(0);
    newItem(f, u"K1"_s);
    set("IT_DESC", u"Καφές ☕ 漢字"_s);
    EXPECT_FALSE(save());
    EXPECT_EQ(texts(), QStringList{u"Το κείμενο περιέχει χαρακτήρες που δεν αποθηκεύονται στη βάση\r\n(Περιγραφή)"_s});
    EXPECT_EQ(count(u"ITEM WHERE IT_CODE = 'K1'"_s), 0);
    answers.Asked.clear();
    set("IT_DESC", u"Καφές"_s);
    ASSERT_TRUE(save()) << texts().join(u'|').toStdString();
    EXPECT_EQ(count(u"ITEM WHERE IT_CODE = 'K1'"_s), 1);
}

} // namespace

/*
 * These tests drive the window that creates a barcode for each missing colour and size of a range
 * of items. The first OK runs the creation and moves the state from Idle to Done; the second asks
 * for confirmation and commits. Until then the new rows live in the window's own transaction, and
 * the tests look for them through the shared one. The number counter is stored apart from the
 * rows, so numbers used by a discarded run are not given out again.
 */
#include "autobarcode_fixture.h"

#include <items/forms/AutoBarcodeForm.h>
#include <items/variants/AutoEanBarcode.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Size group S, M, L; palette 1 with the colours BLU and RED; items A10 and A11 of
// the group and B20 outside the range. A11 already has RED/M, in force since 2020;
// the first automatic code, 2000100000014, is taken by B20.
class AutoCreateBarcodeTest : public AutoBarcodeTest
{
protected:
    void SetUp() override
    {
        AutoBarcodeTest::SetUp();
        addSizeGroup(1, {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")});
        addItem(10, QStringLiteral("A10"), QStringLiteral("1"));
        addItem(11, QStringLiteral("A11"), QStringLiteral("1"));
        addItem(20, QStringLiteral("B20"), QStringLiteral("1"));
        exec(QStringLiteral("INSERT INTO COLORPAL (CP_ID, CP_CODE, CP_DESC) VALUES (1, 'P1', 'Βασικά')"));
        // Palette 2 has no colours, for the case where there is nothing to create.
        exec(QStringLiteral("INSERT INTO COLORPAL (CP_ID, CP_CODE, CP_DESC) VALUES (2, 'P2', 'Άδειο')"));
        exec(QStringLiteral("INSERT INTO COLOR (CL_ID, CL_CODE, CL_DESC, CP_ID) VALUES (1, 'RED', 'Κόκκινο', 1)"));
        exec(QStringLiteral("INSERT INTO COLOR (CL_ID, CL_CODE, CL_DESC, CP_ID) VALUES (2, 'BLU', 'Μπλε', 1)"));
        // Written out in full to give the row a price, an old date and update type 0, which the
        // tests later compare to show that a run leaves it alone.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_COLOR, IP_SIZE, IP_PRICE, "
                            "IP_DATEVALID1, ACC_PRICEID, IP_UPDATETYPE) "
                            "VALUES (1, 11, '5200000000001', 'RED', 'M', 9, '2020-01-01', 0, 0)"));
        addPrice(2, 20, QStringLiteral("2000100000014"), QStringLiteral("RED"), QStringLiteral("S"));
        // New price rows take their ids from this generator. Starting at 100 keeps them clear of
        // ids 1 and 2 inserted by hand.
        exec(QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO 100"));
    }

    // The window on the range A10..A19 with palette 1, items shown.
    TAutoCreateItemBarcode *openWindow()
    {
        auto *form = new TAutoCreateItemBarcode;
        // Remembered so that TearDown can delete the window even when an assertion ends the test
        // early.
        window = form;
        form->show();
        form->EdCodeFrom->setText(QStringLiteral("A10"));
        // The upper bound keeps B20 out of the list, although it belongs to the same size group.
        form->EdCodeTo->setText(QStringLiteral("A19"));
        form->SetPaletteId(1);
        form->BtnShow->click();
        return form;
    }

    // Barcode rows of an item as "COLOUR/SIZE" committed in the database.
    QStringList committedCells(int itemId)
    {
        QStringList cells;
        // Reads through the shared transaction, not the window's, so rows the window has not
        // committed do not appear. The order is alphabetical, which puts size L before M and S.
        fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT IP_COLOR, IP_SIZE FROM ITEMPRICE WHERE IT_ID = :I "
                                                                 "ORDER BY IP_COLOR, IP_SIZE"));
        query.setParam(QStringLiteral("I"), itemId);
        query.execute();
        while (query.next())
            cells.append(query.asString(0).trimmed() + u'/' + query.asString(1).trimmed());
        return cells;
    }

    // Returns -1 when no counter is stored, which tells an untouched counter from one at 0.
    int lastNumber() { return GetAppInfoInt(QStringLiteral("AUTOBARCODE_EANPRM_LASTNO"), -1); }

    void TearDown() override
    {
        // The window works on the test's database, so it has to go before the base fixture is torn
        // down. If it has already deleted itself the pointer is null and this does nothing.
        delete window.data();
        AutoBarcodeTest::TearDown();
    }

    QPointer<TAutoCreateItemBarcode> window;
};

TEST_F(AutoCreateBarcodeTest, TheListShowsSizesAndBarcodesPerItemForThePalette)
{
    TAutoCreateItemBarcode *form = openWindow();
    ASSERT_EQ(form->ItemFDS->RecordCount(), 2);
    EXPECT_EQ(form->PaletteColourCount(), 2);
    form->ItemFDS->First();
    EXPECT_EQ(form->ItemFDS->FieldByName(QStringLiteral("IT_CODE")).AsString(), QStringLiteral("A10"));
    EXPECT_EQ(form->ItemFDS->FieldByName(QStringLiteral("SIZECOUNT")).AsInteger(), 3);
    // Three sizes times two colours. This counts the cells the palette calls for, whether or not
    // they already have a barcode.
    EXPECT_EQ(form->ItemFDS->FieldByName(QStringLiteral("BARCODES")).AsInteger(), 6);
    // The counts follow the new palette without another click on Show.
    form->SetPaletteId(2);
    form->ItemFDS->First();
    EXPECT_EQ(form->ItemFDS->FieldByName(QStringLiteral("BARCODES")).AsInteger(), 0);
}

TEST_F(AutoCreateBarcodeTest, TheRunFillsTheMissingCellsSkipsTakenCodesAndCommitsOnYes)
{
    TAutoCreateItemBarcode *form = openWindow();
    form->BtnOK->click();
    ASSERT_EQ(form->RunState(), TAutoCreateItemBarcode::TRunState::Done);
    EXPECT_TRUE(answers.Asked.isEmpty()) << shownTexts().join(u'\n').toStdString();
    // Six cells for A10 and five for A11, whose RED/M already exists: 6 + 5 = 11.
    EXPECT_EQ(form->CreatedCount(), 11);
    EXPECT_TRUE(form->PanProgress->isVisible());
    form->ItemFDS->First();
    EXPECT_EQ(form->ItemFDS->FieldByName(QStringLiteral("CREATED")).AsInteger(), 6);
    form->ItemFDS->Next();
    EXPECT_EQ(form->ItemFDS->FieldByName(QStringLiteral("CREATED")).AsInteger(), 5);
    // 11 codes handed out, one number skipped for the taken code; stored at once.
    EXPECT_EQ(lastNumber(), 12);
    // Nothing is visible to others before the user confirms.
    EXPECT_TRUE(committedCells(10).isEmpty());
    // The inputs stay locked after the run, so the range and palette cannot drift from the rows
    // waiting to be confirmed.
    EXPECT_FALSE(form->BtnShow->isEnabled());
    EXPECT_FALSE(form->CbPalette->isEnabled());

    form->BtnOK->click();
    ASSERT_EQ(shownTexts(), QStringList{QStringLiteral("Να καταχωρηθούν 11 Barcode;")});
    EXPECT_EQ(answers.Asked.first().defaultButton, int(mrYes));

    const QStringList all{QStringLiteral("BLU/L"), QStringLiteral("BLU/M"), QStringLiteral("BLU/S"),
                          QStringLiteral("RED/L"), QStringLiteral("RED/M"), QStringLiteral("RED/S")};
    EXPECT_EQ(committedCells(10), all);
    EXPECT_EQ(committedCells(11), all);
    EXPECT_EQ(committedCells(20).size(), 1);
    // BLU/S is the first cell filled: colours go by code, sizes in the order of their group.
    // Number 1 gives 2000100000014, which B20 holds, so the cell gets number 2. Its 12 digits are
    // 200010000002, with the weighted sum 2 + 1 + 3 x 2 = 9, so the check digit is 1.
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IT_ID = 10 AND IP_COLOR = 'BLU' AND IP_SIZE = 'S'"))
                  .toString(),
              QStringLiteral("2000100000021"));
    // The 11 new codes and the one A11 had before, with no code used twice.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT IT_BARCODE) FROM ITEMPRICE WHERE IT_ID IN (10, 11)")).toInt(), 12);

    // New rows as the window writes them.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_ID = 10 AND ACC_PRICEID = 0 "
                                   "AND IP_UPDATETYPE = 5 AND IP_DATEVALID1 = CURRENT_DATE AND IP_UPDATETIME IS NOT NULL "
                                   "AND VAT_CODE IS NOT DISTINCT FROM (SELECT VAT_CODE FROM VAT WHERE VAT_ID = 1)"))
                  .toInt(),
              6);
    // The existing row keeps its barcode and the date its price holds from.
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IP_ID = 1")).toString(),
              QStringLiteral("5200000000001"));
    EXPECT_EQ(value(QStringLiteral("SELECT IP_DATEVALID1 FROM ITEMPRICE WHERE IP_ID = 1")).toDate(), QDate(2020, 1, 1));
    EXPECT_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 1")).toDouble(), 9.0);
    // No event loop runs in the test, so a deletion the window queued on closing has to be
    // delivered by hand. The check after it accepts a window that is gone or just hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

// Adds a bool parameter to the same fixture: true answers No at the second OK, false presses
// Cancel.
class AutoCreateDiscardTest : public AutoCreateBarcodeTest, public ::testing::WithParamInterface<bool>
{
};

// Answering No at the second OK, or Cancel after the run: no new rows, the numbers stay used.
TEST_P(AutoCreateDiscardTest, UnconfirmedBarcodesAreDiscarded)
{
    TAutoCreateItemBarcode *form = openWindow();
    form->BtnOK->click();
    ASSERT_EQ(form->RunState(), TAutoCreateItemBarcode::TRunState::Done);
    if (GetParam()) {
        // Set after the run, so that the No meets the confirmation and nothing earlier.
        answers = {mrNo};
        form->BtnOK->click();
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Να καταχωρηθούν 11 Barcode;")});
    } else {
        form->BtnCancel->click();
        EXPECT_TRUE(answers.Asked.isEmpty());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(committedCells(10).isEmpty());
    EXPECT_EQ(committedCells(11), QStringList{QStringLiteral("RED/M")});
    // The old row keeps update type 0, so the run's work on A11 left no trace on it.
    EXPECT_EQ(value(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 1")).toInt(), 0);
    // The rows are rolled back but the counter is not: 11 codes and one skipped number still make
    // 12.
    EXPECT_EQ(lastNumber(), 12);
}

INSTANTIATE_TEST_SUITE_P(NoOrCancel, AutoCreateDiscardTest, ::testing::Bool());

TEST_F(AutoCreateBarcodeTest, WithoutAPaletteNothingRuns)
{
    TAutoCreateItemBarcode *form = openWindow();
    form->SetPaletteId(0);
    ASSERT_EQ(form->PaletteId(), 0);
    // The two buttons refuse a missing palette with different messages, so the order of the clicks
    // fixes the order of the expected texts.
    form->BtnColors->click();
    form->BtnOK->click();
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("Δεν επιλέχθηκε χρωματολόγιο"),
                                         QStringLiteral("Η εργασία δεν μπορεί να εκτελεστεί χωρίς την επιλογή χρωματολογίου")}));
    EXPECT_EQ(form->RunState(), TAutoCreateItemBarcode::TRunState::Idle);
    EXPECT_FALSE(form->PanProgress->isVisible());
    // The run was refused before a number was taken, so no counter has been stored.
    EXPECT_EQ(lastNumber(), -1);
}

// Starting from 2147483641, six codes bring the counter to 2147483647, the largest signed 32-bit
// value, and there is no room for a seventh.
TEST_F(AutoCreateBarcodeTest, ARunThatFailsEndsDoneAndCanStillKeepWhatItCreated)
{
    // The counter runs out after A10's six codes: A11's first code fails.
    SetAppInfoInt(QStringLiteral("AUTOBARCODE_EANPRM_LASTNO"), 2147483641);
    TAutoCreateItemBarcode *form = openWindow();
    form->BtnOK->click();
    EXPECT_EQ(form->RunState(), TAutoCreateItemBarcode::TRunState::Done);
    // One message in all: the run stops at the first failure and does not go on to report A11's
    // other cells.
    ASSERT_EQ(answers.Asked.size(), 1);
    EXPECT_EQ(answers.Asked.first().text,
              QStringLiteral("Το πρόθεμα και ο αύξων αριθμός του αυτόματου barcode δεν χωρούν σε 12 ψηφία"));
    EXPECT_TRUE(form->BtnOK->isEnabled());
    EXPECT_TRUE(form->BtnCancel->isEnabled());
    EXPECT_EQ(form->CreatedCount(), 6);
    // The six rows made before the failure are still pending, and the scripted Yes commits them.
    // A11 keeps just the row it had.
    form->BtnOK->click();
    EXPECT_EQ(answers.Asked.last().text, QStringLiteral("Να καταχωρηθούν 6 Barcode;"));
    EXPECT_EQ(committedCells(10).size(), 6);
    EXPECT_EQ(committedCells(11), QStringList{QStringLiteral("RED/M")});
}

} // namespace

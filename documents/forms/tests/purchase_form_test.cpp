/*
 * Opens purchase and order windows in a chosen series, enters a party and lines through their data
 * sets and checks the fields, the series on offer and the stored documents. The fixture commits
 * goods, a supplier and four series before a window is created, and started() sets the series
 * before showing the window. A save runs unattended with its dialogs switched off or replaced.
 * Lambdas stand in for the linked copy's display, the transmission and the supplier window, and
 * record what they were given for the test to compare.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/PurchaseDocForm.h>
#include <documents/model/DocumentModel.h>
#include <documents/model/DocumentTransmission.h>

#include <framework/login/LoginSession.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <testsupport/namedchild.h>
#include <testsupport/scopedhook.h>

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Two items at wholesale 10.00 and 25.00, a supplier, a purchase invoice series 901
// numbered from 41 whose copies go to the goods-received series 902 (numbered from 7),
// and an order series of each side.
class PurchaseFormTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addPurchaseGoods();
        // A linked series of 0 means none and is written as NULL, which is why the last marker is
        // filled with text and not with the number itself.
        const auto series = [this](int id, const char *code, int kind, int number, int linked) {
            execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                                   "DS_PRINTMODE, PA_ID, WH_ID, DS3_ID) VALUES (%1, '%2', 'Σειρά', %3, %4, 'T', %5, 4, 0, 1, %6)")
                        .arg(id)
                        .arg(QString::fromUtf8(code))
                        .arg(kind)
                        .arg(number)
                        .arg(SeriesFlag::WholesalePrice)
                        .arg(linked ? QString::number(linked) : QStringLiteral("NULL")));
        };
        // The counter holds the last number used, so with 41 the next document of this series
        // becomes 000042.
        series(901, "ΤΑ", 23, 41, 902);
        series(902, "ΔΠ", 26, 7, 0);
        // Kind 21 is the supplier's order and kind 51 the customer's: the order windows tell their
        // series apart by kind, as the series test below shows.
        series(903, "ΠΠ", 21, 0, 0);
        series(904, "ΠΑ", 51, 0, 0);
        SetAppInfoValue(QStringLiteral("PURCHASE_RECALCSALEPRICES"), QStringLiteral("F"));
        SetAppInfoValue(QStringLiteral("PURCHASE_WHRECALCSALEPRICES"), QStringLiteral("F"));
        DataMod->IBTransaction.commitRetaining();
    }

    // DefaultSeries must be set before show(), where the new document starts. Passing -1 names no
    // series and leaves the choice to the window. The pointer also goes into the fixture's list,
    // and the reference returned is good only while that window lives.
    template <typename Form>
    Form &started(int series)
    {
        auto *window = new Form;
        windows.append(window);
        window->DefaultSeries = series;
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // The barcode goes in first and its events are handled before the rest, so that the item's
    // data is in the line when quantity and discount are entered. The discount is a percentage: 4
    // of B11 at 10.00 with 10 gives 36.00. Post completes the line, so a following call can append
    // the next one.
    void typeLine(TDocumentForm &doc, const QString &barcode, double quantity, double discount)
    {
        doc.LinesDataSet().Append();
        doc.LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).SetText(barcode);
        QApplication::processEvents();
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(quantity);
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_DISCP")).SetText(QString::number(discount));
        doc.LinesDataSet().Post();
    }

    // Walks the series list of the window itself and leaves its cursor at the end. Codes are
    // trimmed so that padding from the database does not spoil the comparison.
    QStringList seriesCodes(TDocForm &form)
    {
        QStringList codes;
        for (form.DocSeriesFDS->First(); !form.DocSeriesFDS->Eof(); form.DocSeriesFDS->Next())
            codes << form.DocSeriesFDS->FieldByName(QStringLiteral("DS_CODE")).AsString().trimmed();
        return codes;
    }
};

TEST_F(PurchaseFormTest, SavedPurchaseGetsOneLinkedCopyWithItsNumberAndReferenceAndListsTheLinesItCouldNotEnter)
{
    auto &doc = started<TPurchaseDocForm>(901);
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    doc.DocField(QStringLiteral("ACC_CODE")).SetText(QStringLiteral("S001"));
    QApplication::processEvents();
    typeLine(doc, QStringLiteral("B11"), 4, 10);
    typeLine(doc, QStringLiteral("B12"), 1, 0);
    // The second item is withdrawn before the save: its barcode no longer resolves for the copy.
    execute(QStringLiteral("UPDATE ITEM SET IT_ACTIVE = 'D' WHERE IT_ID = 2"));
    int shown = 0;
    QStringList unentered;
    // The current set of dialogs is fetched, one member replaced and the whole set handed back, so
    // the other dialogs stay as they were. The lambda refers to local variables and is called
    // during SaveRecord below.
    TPurchaseDocForm::TPurchaseDialogs dialogs = doc.PurchaseDialogs();
    dialogs.ShowLinkedCopy = [&](TPurchaseDocForm &copy, const QStringList &lines) {
        ++shown;
        unentered = lines;
        EXPECT_EQ(copy.DocField(QStringLiteral("DS_ID")).AsInteger(), 902);
    };
    doc.SetPurchaseDialogs(std::move(dialogs));
    // These switches keep the save from stopping at a dialog or notice that nobody would answer.
    doc.SkipPaymentDialog = true;
    doc.NoBalanceNotice = true;
    doc.SetUnattended(true);
    ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();

    EXPECT_EQ(shown, 1);
    // The withdrawn item does not fail the save. The source document keeps both lines, and the
    // copy reports the one it had to leave out by its line number and barcode.
    EXPECT_EQ(unentered, QStringList{QStringLiteral("Γραμμή 2: B12")});
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 2) << "no third document";
    // The two documents refer to each other: the source stores the copy's series code and number
    // after an @ sign, the copy stores the source's without it. Both carry 000042, one more than
    // the 41 of series 901.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_TRANSD || '|' || RC_REFDOC FROM RECEIPT WHERE DS_ID = 901")).toString(),
              QStringLiteral("T|@ ΔΠ000042"));
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_NO || '|' || RC_REFDOC FROM RECEIPT WHERE DS_ID = 902")).toString(),
              QStringLiteral("000042|ΤΑ000042"));
    // Had the copy drawn a number of its own it would be 8 and the counter would have moved on
    // from 7.
    EXPECT_EQ(committed(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 902")).toInt(), 7)
        << "the copy keeps the source's number";
    // The copy has no discount to show for itself, it is folded into the price: 4 x 10.00 less 10
    // percent is 36.00, and 36.00 / 4 is 9.0000. B12 is absent because it could not be entered.
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(S.IT_BARCODE || ':' || S.IS_QUANT || ':' || S.IS_PRICE, ' ') FROM ITEMSALE S "
                                       "JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS WHERE R.DS_ID = 902"))
                  .toString(),
              QStringLiteral("B11:4.000:9.0000"))
        << "a line of 4 with line value 36.00 becomes price 9.00";

}

// The send after a save names its sender by the user's id, whatever the user's code
// reads like: a code that is no number, and a numeric code that is another user's id.
TEST_F(PurchaseFormTest, TheSendAfterASaveNamesTheUserById)
{
    // The link to 902 is removed so that a save makes no second document, whose own sends could
    // blur the count of senders.
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_SENDMODE = 3, DS3_ID = NULL WHERE DS_ID = 901"));
    // Puts the real transmission functions back at the end of the test. The replacements hold a
    // reference to the local list of senders and must not outlive it.
    const TScopedHook<TDocumentTransmission> keep{DocumentTransmission()};
    // Taken as a copy, because the loop changes the current session in place.
    const TLoginSession session = CurrentLoginSession();
    QList<int> senders;
    DocumentTransmission().SendDocumentToMyData = [&](const TTransmissionRequest &request) {
        senders << request.UserId;
        return TMyDataResult{};
    };
    DocumentTransmission().SendDocumentToProvider = [&](const QString &, const TTransmissionRequest &request) {
        senders << request.UserId;
        return TProviderResult{};
    };
    // The user's id is 5 in both rounds. Taking the sender from the code would give no usable id
    // for the first and 7 for the second, so either mistake shows.
    for (const char *code : {"ΜΑΡ", "7"}) {
        SCOPED_TRACE(code);
        CurrentLoginSession().UserId = 5;
        CurrentLoginSession().UserCode = QString::fromUtf8(code);
        senders.clear();
        auto &doc = started<TPurchaseDocForm>(901);
        doc.DocField(QStringLiteral("ACC_CODE")).SetText(QStringLiteral("S001"));
        QApplication::processEvents();
        typeLine(doc, QStringLiteral("B11"), 1, 0);
        doc.SkipPaymentDialog = true;
        doc.NoBalanceNotice = true;
        doc.SetUnattended(true);
        ASSERT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
        // One save leads to two sends, and both must name user 5. The list is cleared at the start
        // of a round, so the two are from this save alone.
        EXPECT_EQ(senders, (QList<int>{5, 5}));
    }
    CurrentLoginSession() = session;
}

TEST_F(PurchaseFormTest, OrdersOfferOnlyOrderSeriesAndStartWithoutOne)
{
    SetAppInfoInt(QStringLiteral("PURCHASE_DOCSERIES"), 901);
    // 904 is itself a customer order series, so the sales order window could have started in it.
    // That its DS_ID stays null below shows that order windows do not take their series from this
    // parameter.
    SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), 904);
    DataMod->IBTransaction.commitRetaining();
    auto &purchase = started<TPurchaseDocForm>(-1);
    EXPECT_EQ(purchase.DocField(QStringLiteral("DS_ID")).AsInteger(), 901) << "the purchase parameters' series";
    auto &supplierOrders = started<TPurchaseOrderForm>(-1);
    EXPECT_TRUE(supplierOrders.DocField(QStringLiteral("DS_ID")).IsNull());
    // Four series exist, yet the list holds only the one of the window's own order kind. The
    // invoice and goods-received series are left out, and so is the order series of the other
    // side.
    EXPECT_EQ(seriesCodes(supplierOrders), QStringList{QStringLiteral("ΠΠ")});
    EXPECT_FALSE(supplierOrders.RecalcEnabled());
    auto &customerOrders = started<TSalesOrderForm>(-1);
    EXPECT_TRUE(customerOrders.DocField(QStringLiteral("DS_ID")).IsNull());
    EXPECT_EQ(seriesCodes(customerOrders), QStringList{QStringLiteral("ΠΑ")});
}

TEST_F(PurchaseFormTest, EmptyBarcodeOnAPurchaseLineIsRefusedSilently)
{
    auto &doc = started<TPurchaseDocForm>(901);
    doc.DocField(QStringLiteral("ACC_CODE")).SetText(QStringLiteral("S001"));
    doc.LinesDataSet().Append();
    doc.LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("B11"));
    QApplication::processEvents();
    const qsizetype before = texts().size();
    // The empty text is refused by putting the old barcode back, so the line keeps its item. The
    // message count taken just before must not change.
    doc.LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).SetText(QString());
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("B11"));
    EXPECT_EQ(texts().size(), before);
}

TEST_F(PurchaseFormTest, ItemLookUpTakesThePermanentPriceRowNotTheOffer)
{
    // An offer of B11 valid today beside its permanent price row 11.
    execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IP_DATEVALID1, "
                           "IP_DATEVALID2) VALUES (13, 1, 'B11', 9, 7, CURRENT_DATE - 1, CURRENT_DATE + 1)"));
    DataMod->IBTransaction.commitRetaining();
    auto &doc = started<TPurchaseDocForm>(901);
    doc.DocField(QStringLiteral("ACC_CODE")).SetText(QStringLiteral("S001"));
    doc.LinesDataSet().Append();
    doc.LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("B11"));
    QApplication::processEvents();
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IP_ID")).AsInteger(), 11);
    EXPECT_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IT_ID")).AsInteger(), 1);
}

// A purchase's representative is a supplier, typed by code under DS_SHOWACC2 and opened in
// the supplier window.
TEST_F(PurchaseFormTest, TheRepresentativeIsASupplierOpenedInTheSupplierWindow)
{
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                           "VALUES (21, 1, 'S002', 'Αντιπρόσωπος', 1)"));
    // This flag is what brings up the representative's panel. It is set before the window opens in
    // series 903.
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_SHOWACC2 = 'T' WHERE DS_ID = 903"));
    auto &doc = started<TPurchaseDocForm>(903);
    ASSERT_TRUE(NamedChild<QWidget>(doc, QStringLiteral("PanRepresentative"))->isVisibleTo(&doc));
    // The code typed in DLV_CODE must resolve to the account's id in ACC2_ID, here 21, and that id
    // is what the supplier window is opened with afterwards.
    doc.DocField(QStringLiteral("DLV_CODE")).SetText(QStringLiteral("S002"));
    QApplication::processEvents();
    EXPECT_EQ(doc.DocField(QStringLiteral("ACC2_ID")).AsInteger(), 21);
    QString opened;
    // Stands in for opening a real window: it notes the class, the filter and the right asked for,
    // and returns true as if the window had opened.
    doc.OpenPartyWindow = [&opened](const QString &className, const QString &where, int rightId) {
        opened = className + u'|' + where + u'|' + QString::number(rightId);
        return true;
    };
    // The handler is called directly, without a mouse event. The filter it passes must name the
    // representative's id, not the code that was typed.
    doc.DelivCodeDblClick();
    EXPECT_EQ(opened, QStringLiteral("TSupplierForm|ACC_ID = 21|30001"));
}

} // namespace

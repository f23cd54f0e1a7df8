/*
 * Checks the cash drawer states and limit, the card transaction counter, the storing of new items,
 * the recall of documents and the lookup of couriers and sellers. AddReceipt writes receipts and
 * payments directly, and the services are then asked for what follows from them. Cash tests build
 * on the order in which receipts are added, since each new one changes the state or the total that
 * the next call returns.
 */
#include "servicesfixture.h"

#include <pos/services/RetailCashChecks.h>
#include <pos/services/RetailItemServices.h>

using namespace Qt::StringLiterals;

namespace {

class CashItemsTest : public ServicesTest
{
protected:
    // A receipt of today by operator 5 with its payments (pay kind, value).
    static void AddReceipt(int id, double value, const QList<std::pair<int, double>> &payments, int kind = 46,
                           const QString &barcode = QString())
    {
        // The time is 08:00 plus one minute per id, so receipt 1 is of 08:01 and receipt 3 of
        // 08:03, which the report lines below rely on. An empty barcode is stored as NULL.
        Exec(u"INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_VATFLAG, "
             "RC_PRINTED, PA_ID, RC_OPERATOR, RC_VALUE, RC_BARCODE, RC_NO) VALUES (:ID, 7, 7, CURRENT_DATE, :T, :KIND, 3, "
             "50, 0, 1, 'T', 0, 5, :V, :B, '000077')"_s,
             {{u"ID"_s, id}, {u"T"_s, QTime(8, 0).addSecs(id * 60)}, {u"KIND"_s, kind}, {u"V"_s, value},
              {u"B"_s, barcode.isEmpty() ? QVariant() : QVariant(barcode)}});
        // Payment ids are the receipt id times ten plus a counter: receipt 1 with two payments
        // gets 10 and 11. More than ten payments on a receipt would run into the ids of the next
        // one.
        int n = 0;
        for (const auto &[payKind, amount] : payments)
            Exec(u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_CURRVALUE, PT_DATE, PT_TIME, "
                 "ACC_ID) VALUES (:ID, :RC, 7, :PK, :PM, :V, :V, CURRENT_DATE, CURRENT_TIME, 50)"_s,
                 {{u"ID"_s, id * 10 + n++}, {u"RC"_s, id}, {u"PK"_s, payKind}, {u"PM"_s, payKind == 42 ? 902 : 1},
                  {u"V"_s, amount}});
    }
};

TEST_F(CashItemsTest, ShiftMovesFollowOpeningAndClosing)
{
    // Without a receipt of the operator, move 2 answers 3 and move 1 answers 0. The first receipt
    // turns these into 0 and 1.
    EXPECT_EQ(GetCashState(Tr(), true, 5, 2), 3);
    EXPECT_EQ(GetCashState(Tr(), true, 5, 1), 0);
    // With the flag off the same request that gave 3 gives 0.
    EXPECT_EQ(GetCashState(Tr(), false, 5, 2), 0);
    AddReceipt(1, 50, {{1, 50}});
    EXPECT_EQ(GetCashState(Tr(), true, 5, 2), 0);
    EXPECT_EQ(GetCashState(Tr(), true, 5, 1), 1);
    // Receipts of operator 5 leave operator 6 where he started.
    EXPECT_EQ(GetCashState(Tr(), true, 6, 2), 3);
    AddReceipt(2, 20, {{2, 20}});
    AddReceipt(3, 70, {{4, 70}});
    // Once the payment of kind 4 is stored, moves 2 and 3 both answer 4, and the unknown move 9
    // still gives 0.
    EXPECT_EQ(GetCashState(Tr(), true, 5, 2), 4);
    EXPECT_EQ(GetCashState(Tr(), true, 5, 3), 4);
    EXPECT_EQ(GetCashState(Tr(), true, 5, 9), 0);

    // Asking with 4 lists all three payments, asking with 2 only the one of kind 2. The times come
    // from the receipts, as the payments themselves are stored with the current time.
    const QStringList all = CashReportLines(Tr(), 5, 4, 2, u"€"_s);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], u"08:01 - Μετρητά 50,00€"_s);
    EXPECT_EQ(all[2], u"08:03 - Μετρητά 70,00€"_s);
    EXPECT_EQ(CashReportLines(Tr(), 5, 2, 2, u"€"_s), QStringList{u"08:02 - Μετρητά 20,00€"_s});
}

TEST_F(CashItemsTest, AReceiptPaidInPartsCountsOnceAgainstTheLimit)
{
    // AddReceipt books payments of kind 42 under mode 902, so the mode is added before the
    // receipts. The 40 paid this way must stay out of the cash.
    Exec(u"INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (902, 2, 'Κάρτα', 1, 42)"_s);
    AddReceipt(1, 100, {{41, 50}, {41, 50}});
    AddReceipt(2, 100, {{41, 60}, {42, 40}});
    // Cash 160: 100 of the first receipt, 60 of the second.
    EXPECT_FALSE(CashAboveLimit(Tr(), true, 5, 160));
    // The limit is passed only when cash is above it: 160 against 160 is not, against 159 it is.
    // Taking the value of receipt 1 once for each of its two payments would add 100 too much.
    EXPECT_TRUE(CashAboveLimit(Tr(), true, 5, 159));
    // A limit of 0 is still not passed when the check is off, nor by an operator without receipts.
    EXPECT_FALSE(CashAboveLimit(Tr(), false, 5, 0));
    EXPECT_FALSE(CashAboveLimit(Tr(), true, 6, 0));
    EXPECT_DOUBLE_EQ(GetCashTotal(Tr(), 5), 160);
}

// Cash paid back on a return leaves the drawer: stored by the till under the
// receiving kind (41) or by the back office under the paying one (47), the limit
// counts it as the drawer's total does.
TEST_F(CashItemsTest, CashPaidBackOnAReturnCountsAgainstTheLimit)
{
    AddReceipt(1, 100, {{41, 100}});
    AddReceipt(2, 30, {{41, 30}}, 47);
    AddReceipt(3, 20, {{47, 20}}, 47);
    // 100 taken, less 30 and 20 paid back, leaves 50, so a limit of 50 holds and 49 does not.
    EXPECT_FALSE(CashAboveLimit(Tr(), true, 5, 50));
    EXPECT_TRUE(CashAboveLimit(Tr(), true, 5, 49));
    EXPECT_DOUBLE_EQ(GetCashTotal(Tr(), 5), 50);
}

TEST_F(CashItemsTest, EveryCardTransactionTakesTheNextReference)
{
    const int first = NextEftReference(Tr());
    // The terminal refused the first transaction: the next one still takes a new number.
    EXPECT_EQ(NextEftReference(Tr()), first + 1);
    // The table holds the last number given out, not the next one.
    EXPECT_EQ(Value(u"SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'ECR_RF_NO'"_s).toInt(), first + 1);
    // The rollback must not give the number back: after first and first + 1 the next call returns
    // first + 2, so no reference is used twice.
    Tr().rollbackRetaining();
    EXPECT_EQ(NextEftReference(Tr()), first + 2);
}

TEST_F(CashItemsTest, NewItemIsStoredWithItsPriceOrNotAtAll)
{
    TNewRetailItem item;
    item.Code = u"N'1"_s;
    item.Barcode = u"5200000000017"_s;
    item.Description = u"Νέο είδος"_s;
    item.VatId = 1;
    item.VatCode = u"1"_s;
    QString error;
    // The item has no price text yet, so it is refused with a message and no row may appear under
    // its code.
    EXPECT_FALSE(InsertNewItem(DataMod->IBase, item, QDate::currentDate(), error));
    EXPECT_EQ(error, u"Ελλειπή στοιχεία είδους\r\nΗ εγγραφή δεν θα καταχωρηθεί"_s);
    EXPECT_EQ(FindItemIdByCode(Tr(), u"N'1"_s), -1);

    item.PriceText = u"2,50"_s;
    // The price is valid now and the VAT code is what fails. The commit that follows would keep a
    // half-written item, so the lookup after it shows that none was left.
    item.VatCode = u"TOO LONG"_s;
    EXPECT_FALSE(InsertNewItem(DataMod->IBase, item, QDate::currentDate(), error));
    Tr().commitRetaining();
    EXPECT_EQ(FindItemIdByCode(Tr(), u"N'1"_s), -1);

    item.VatCode = u"1"_s;
    ASSERT_TRUE(InsertNewItem(DataMod->IBase, item, QDate::currentDate(), error)) << qPrintable(error);
    Tr().commitRetaining();
    // The apostrophe in the code has to survive both the insert and the lookup. The price typed as
    // 2,50 is expected as the number 2.5.
    const int id = FindItemIdByCode(Tr(), u"N'1"_s);
    ASSERT_GT(id, 0);
    EXPECT_DOUBLE_EQ(Value(u"SELECT IP_PRICE FROM ITEMPRICE WHERE IT_ID = :ID AND IT_BARCODE = '5200000000017'"_s,
                           {{u"ID"_s, id}})
                         .toDouble(),
                     2.5);
}

TEST_F(CashItemsTest, ADocumentIsRecalledByItsBarcode)
{
    // For an unknown barcode the answer depends on the last argument: 3 with 2, and 2 with 1. A
    // stored document gives 1 when its kind is 59 and 4 when it is 46.
    EXPECT_EQ(FindReceiptByBarcode(Tr(), u"RB1"_s, 2), 3);
    EXPECT_EQ(FindReceiptByBarcode(Tr(), u"RB1"_s, 1), 2);
    AddReceipt(1, 10, {}, 59, u"RB1"_s);
    AddReceipt(2, 10, {}, 46, u"RB2"_s);
    EXPECT_EQ(FindReceiptByBarcode(Tr(), u"RB1"_s, 1), 1);
    EXPECT_EQ(FindReceiptByBarcode(Tr(), u"RB2"_s, 1), 4);

    // AddReceipt puts its receipts in series 3, whose code ΠΑΡ and the number 000077 form the
    // reference ΠΑΡ000077. The row is updated if the series already exists.
    Exec(u"UPDATE OR INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (3, 'ΠΑΡ', 'Παραγγελίες', 59) "
         "MATCHING (DS_ID)"_s);
    Exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES (950, 'R1', 'Καφές', 'Καφές "
         "φίλτρου', 1, CURRENT_DATE)"_s);
    // The list price is 2 while the lines below are sold at 2.2, so the recalled price shows that
    // it comes from the sale and not from the price list.
    Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IT_DESC2, IP_PRICE, VAT_CODE, DP_NO, "
         "IP_DATEVALID1) VALUES (950, 950, 'B950', 'Καφές', 'Καφές φίλτρου', 2, '1', 3, CURRENT_DATE)"_s);
    // The two lines differ only in id and kind; both have to come back.
    for (const auto &[id, kind] : {std::pair{1, 0}, std::pair{2, 25}})
        Exec(u"INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, IS_DATE, IS_TIME, ACC_ID) "
             "VALUES (:ID, 1, 7, :KIND, 950, 2, 2.2, CURRENT_DATE, CURRENT_TIME, 50)"_s,
             {{u"ID"_s, id}, {u"KIND"_s, kind}});
    QString reference;
    const QList<TRecalledLine> lines = RecallReceiptLines(Tr(), u"RB1"_s, reference);
    EXPECT_EQ(reference, u"ΠΑΡ000077"_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].Barcode, u"B950"_s);
    EXPECT_EQ(lines[0].Description, u"Καφές φίλτρου"_s);
    EXPECT_EQ(lines[0].DepartmentNo, 3);
    EXPECT_DOUBLE_EQ(lines[0].Quantity, 2);
    EXPECT_DOUBLE_EQ(lines[0].Price, 2.2);
    EXPECT_EQ(lines[0].VatLetter, u'1');
    EXPECT_EQ(lines[1].Kind, 0);
}

TEST_F(CashItemsTest, CouriersAndSellersByCode)
{
    Exec(u"INSERT INTO DELIVER (DLV_ID, DLV_CODE, DLV_DESC) VALUES (1, 'D1', 'Διανομέας')"_s);
    Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE) VALUES (901, 'S1', 'Γιάννης', 'T')"_s);
    Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE) VALUES (902, 'S2', 'Ανενεργός', 'F')"_s);
    const std::optional<TPartyChoice> courier = SelectCourier(Tr(), u"D1"_s);
    ASSERT_TRUE(courier);
    EXPECT_EQ(courier->Name, u"Διανομέας"_s);
    // No courier has the code D2, whereas seller S2 below does exist and is passed over because he
    // is inactive.
    EXPECT_FALSE(SelectCourier(Tr(), u"D2"_s));
    ASSERT_TRUE(FindActiveSeller(Tr(), u"S1"_s));
    EXPECT_EQ(FindActiveSeller(Tr(), u"S1"_s)->Id, 901);
    EXPECT_FALSE(FindActiveSeller(Tr(), u"S2"_s));
}

} // namespace

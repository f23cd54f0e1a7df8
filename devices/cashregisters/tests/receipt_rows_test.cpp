/*
 * Stores two hand-built on-line receipts and compares the rows they leave in the database, column
 * by column, with expected text. CardReceipt gives the full receipt, with SaleLine building its
 * lines, and the second case is a reduced copy of it. For each case StoreOnlineReceipt writes
 * through a transaction of its own, and StoredDocumentRows reads the result back through the data
 * module's transaction by the receipt's id and position. The cases share one database, so ids and
 * record versions run on from the first to the second.
 */
#include "registers_fixture.h"

#include <devices/cashregisters/OnlineReceipt.h>

#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>

#include <testsupport/storedrows.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fills a line so that its columns can be told apart in the stored row. The net is the value
// without 24% VAT: 12.40 / 1.24 is 10.000, and -1.00 / 1.24 is stored as -0.806. The discount
// fields are fixed and not derived from the value.
TOnlineSaleLine SaleLine(qint32 kind, const QString &barcode, qint32 priceId, double quantity, double value)
{
    TOnlineSaleLine line;
    line.Kind = kind;
    line.Barcode = barcode;
    line.PriceId = priceId;
    line.ItemId = priceId;
    // Two characters on purpose of the comparison: the expected rows hold VAT_CODE=2, so the case
    // also covers the cut to one character.
    line.VatCode = u"2X"_s;
    line.VatRate = 24.0;
    line.Quantity = quantity;
    // The unit price follows from the value, 12.40 / 2.0 = 6.20. The discount line has quantity 0,
    // and the test keeps its price at 0 instead of dividing by zero.
    line.Price = quantity != 0.0 ? value / quantity : 0.0;
    line.Value = value;
    line.NetValue = value / 1.24;
    line.Disc = 0.25;
    line.DiscP = 2.5;
    return line;
}

// A receipt of register 1 with a card, two lines (one without a price row) and two payments.
TOnlineReceipt CardReceipt()
{
    TOnlineReceipt receipt;
    receipt.RcPos = 1001;
    receipt.RegisterNo = 1;
    receipt.Date = QDate(2026, 3, 14);
    receipt.Time = QTime(10, 30, 15);
    // Eleven characters, of which the expected rows keep the first nine, 0042-ΑΒΓΔ.
    receipt.Number = u"0042-ΑΒΓΔΕΖ"_s;
    receipt.Operator = 3;
    receipt.AccId = 50;
    receipt.DsId = 3;
    receipt.PaId = 7;
    receipt.Value = 22.40;
    receipt.CardNo = u"C100"_s;
    receipt.PtDeb = 2.0;
    receipt.PtDeb2 = 0.5;
    receipt.PtCred = 1.0;
    receipt.PtCred2 = 0.25;
    // Net and VAT per category are set by hand, not summed from the lines. They agree with the
    // receipt's value: 10.97 + 1.43 = 12.40 and 8.06 + 1.94 = 10.00, together 22.40, which is also
    // the sum of the payments 10.40 and 12.00.
    receipt.TotNV[1] = 10.97;
    receipt.TotFV[1] = 1.43;
    receipt.TotNV[2] = 8.06;
    receipt.TotFV[2] = 1.94;
    receipt.Lines = {SaleLine(0, u"A"_s, 1, 2.0, 12.40), SaleLine(2, u"DISC"_s, 0, 0.0, -1.0)};
    receipt.Payments = {TOnlinePayment{41, 10.40}, TOnlinePayment{42, 12.00}};
    receipt.CountVisit = true;
    return receipt;
}

} // namespace

// Every column of every row an on-line register's receipt stores, as the host
// wrote them before its rows went through the documents' row writer.
TEST_F(RegistersTest, TheStoredRowsOfAnOnlineReceiptKeepEveryColumn)
{
    // The price row with id 1 that the first sale line names. The discount line has price id 0,
    // and its expected row has no IP_ID at all.
    AddItem(1, u"A"_s, 6.20, u"2"_s, 2);
    // The order of the cases matters. The first takes RC_ID 1 and PT_ID 1 and 2, so the second
    // expects RC_ID 2 and PT_ID 3, and REC_VERSION runs on in the same way per table. A case put
    // in front or between shifts the numbers expected after it.
    const struct
    {
        const char *name;
        TOnlineReceipt receipt;
        QStringList rows;
    } cases[] = {
        {"card, two lines, two payments", CardReceipt(), {"RECEIPT: RC_ID=1; RC_POS=1001; RC_DATE=2026-03-14; RC_TIME=10:30:15.000; RC_KIND=0; "
                                                           "DS_ID=3; RC_NO=0042-ΑΒΓΔ; ACC_ID=50; RC_OPERATOR=3; RC_STATE=0; RC_VALUE=22.400; "
                                                           "RC_DISC=0.000; RC_TOTNV1=10.970; RC_TOTNV2=8.060; RC_TOTNV3=0.000; RC_TOTNV4=0.000; "
                                                           "RC_TOTNV5=0.000; RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=1.430; "
                                                           "RC_TOTFV2=1.940; RC_TOTFV3=0.000; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; "
                                                           "RC_TOTFV7=0.000; RC_TOTFV8=0.000; RC_CURRENCY=0; RC_CURRVALUE=22.400; RC_VATFLAG=1; "
                                                           "RC_PRINTED=T; RC_TRANSD=F; CA_POS=1001; PA_ID=7; SD_ID=0; RC_CARDNO=C100; RC_PTDEB=2.00; "
                                                           "RC_PTDEB2=0.50; RC_PTCRED=1.00; RC_PTCRED2=0.25; RC_CARDNUM=0; RC_CARDCNT=T; "
                                                           "RC_UPDTIME=<set>; REC_VERSION=1",
                                                          "ITEMSALE: IS_ID=1; RC_ID=1; IS_POS=1001; IS_KIND=0; IP_ID=1; IT_BARCODE=A; IS_QUANT=2.000; "
                                                           "IS_QUANT2=0.00; IS_PRICE=6.2000; IS_DISCP=2.5; IS_DISC=0.25; IS_NETVALUE=10.000; "
                                                           "IS_VALUE=12.40; VAT_CODE=2; VAT_DATA=24.000; IS_DATE=2026-03-14; IS_TIME=10:30:15.000; "
                                                           "ACC_ID=50; IS_PFLAG=0; IS_UPDTIME=<set>; REC_VERSION=1",
                                                          "ITEMSALE: IS_ID=2; RC_ID=1; IS_POS=1001; IS_KIND=2; IT_BARCODE=DISC; IS_QUANT=0.000; "
                                                           "IS_QUANT2=0.00; IS_PRICE=0.0000; IS_DISCP=2.5; IS_DISC=0.25; IS_NETVALUE=-0.806; "
                                                           "IS_VALUE=-1.00; VAT_CODE=2; VAT_DATA=24.000; IS_DATE=2026-03-14; IS_TIME=10:30:15.000; "
                                                           "ACC_ID=50; IS_PFLAG=0; IS_UPDTIME=<set>; REC_VERSION=2",
                                                          "PAYMENT: PT_ID=1; RC_ID=1; PT_POS=1001; PK_ID=41; PT_VALUE=10.400; PT_CURRVALUE=10.400; "
                                                           "PT_DATE=2026-03-14; PT_TIME=10:30:15.000; ACC_ID=50; REC_VERSION=1",
                                                          "PAYMENT: PT_ID=2; RC_ID=1; PT_POS=1001; PK_ID=42; PT_VALUE=12.000; PT_CURRVALUE=12.000; "
                                                           "PT_DATE=2026-03-14; PT_TIME=10:30:15.000; ACC_ID=50; REC_VERSION=2"}},
        {"no card, no lines",
         [] {
             // Without a card number and a counted visit, RC_CARDNO and RC_CARDCNT drop out of the
             // expected row, while the point columns stay because the points are not cleared.
             // Keeping one payment leaves the 10.40 of kind 41.
             TOnlineReceipt receipt = CardReceipt();
             receipt.CardNo.clear();
             receipt.CountVisit = false;
             receipt.Lines.clear();
             receipt.Payments.resize(1);
             return receipt;
         }(),
         {"RECEIPT: RC_ID=2; RC_POS=1001; RC_DATE=2026-03-14; RC_TIME=10:30:15.000; RC_KIND=0; "
           "DS_ID=3; RC_NO=0042-ΑΒΓΔ; ACC_ID=50; RC_OPERATOR=3; RC_STATE=0; RC_VALUE=22.400; "
           "RC_DISC=0.000; RC_TOTNV1=10.970; RC_TOTNV2=8.060; RC_TOTNV3=0.000; RC_TOTNV4=0.000; "
           "RC_TOTNV5=0.000; RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=1.430; "
           "RC_TOTFV2=1.940; RC_TOTFV3=0.000; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; "
           "RC_TOTFV7=0.000; RC_TOTFV8=0.000; RC_CURRENCY=0; RC_CURRVALUE=22.400; RC_VATFLAG=1; "
           "RC_PRINTED=T; RC_TRANSD=F; CA_POS=1001; PA_ID=7; SD_ID=0; RC_PTDEB=2.00; RC_PTDEB2=0.50; "
           "RC_PTCRED=1.00; RC_PTCRED2=0.25; RC_CARDNUM=0; RC_UPDTIME=<set>; REC_VERSION=2",
          "PAYMENT: PT_ID=3; RC_ID=2; PT_POS=1001; PK_ID=41; PT_VALUE=10.400; PT_CURRVALUE=10.400; "
           "PT_DATE=2026-03-14; PT_TIME=10:30:15.000; ACC_ID=50; REC_VERSION=3"}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        fb::Transaction transaction(&DataMod->IBase);
        // A copy, because the table is const and the store fills in the receipt's id. CardReceipt
        // does not set RcId, yet the read below needs it to find the rows.
        TOnlineReceipt receipt = test.receipt;
        StoreOnlineReceipt(transaction, receipt);
        DataMod->IBTransaction.commitRetaining();
        EXPECT_EQ(StoredDocumentRows(DataMod->IBTransaction, receipt.RcId, receipt.RcPos), test.rows);
    }
}

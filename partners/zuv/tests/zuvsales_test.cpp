/*
 * Runs the zuv sales import against a test database and checks the rows stored, the warnings given
 * and whether the sales file is still there. The fixture builds an import on a transaction of its
 * own, with a fixed clock. A test hands lines to ImportLines, or writes a file and calls
 * ImportSales, and then reads the rows back through DataMod's transaction, which sees what the
 * import has committed. Loops that import again empty ITEMSALE and RECEIPT first, because the
 * checks compare whole tables.
 */
#include "zuvfixture.h"

#include <partners/zuv/ZuvSalesImport.h>

#include <core/text/codepages.h>

#include <testsupport/storedrows.h>

#include <QFile>

#include <optional>

#include <gtest/gtest.h>

namespace {

// The import runs as site 7, which is also the cash desk of till 02, while till 01 belongs to cash
// desk 4. The two tills therefore cover both ways a receipt gets its id: from RECEIPT_SEQ for the
// site's own desk, and from the desk's highest id for another one.
class ZuvSalesTest : public ZuvTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the lines below take the connection, the transaction
        // parameters and the settings from it.
        ZuvTest::SetUp();
        // Kept apart from DataMod->IBTransaction, through which the tests read. Firebird shows no
        // transaction the uncommitted rows of another, so a row the import forgot to commit would
        // be missing from the results. The parameters are taken over so that both run under the
        // same rules.
        transaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        transaction->setParams(DataMod->IBTransaction.params());
        import = std::make_unique<TZuvSalesImport>(*transaction, settings);
        import->SiteNumber = 7;
        import->OperatorId = 3;
        import->Now = [] { return QDateTime(QDate(2026, 5, 1), QTime(12, 30)); };
        import->Warn = [this](const QString &text) { warnings.append(text); };
    }

    // Takes down in the reverse order of SetUp: the import was built on the transaction, so it
    // goes before it, and the base fixture goes last because the transaction belongs to its
    // database.
    void TearDown() override
    {
        import.reset();
        // A test may end with the transaction open or already finished, so the rollback depends on
        // its state. Work left open is dropped here.
        if (transaction->isActive())
            transaction->rollback();
        transaction.reset();
        ZuvTest::TearDown();
    }

    // The table name is joined to the statement as it stands, so it must be a plain identifier.
    // Rows of all cash desks and series are counted.
    int count(const QString &table) const { return committed(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    // Puts the text in place of any earlier sales file, in the Greek Windows code page, and adds
    // no line end of its own: the tests of cut files depend on the last bytes being exactly those
    // given. The file is closed when the function returns, so the import that follows finds it
    // whole.
    void writeSalesFile(const QString &text) const
    {
        QFile file(ZuvSalesFileName(settings.SalesPath));
        // A failed ASSERT leaves this helper and not the calling test, which goes on with its next
        // statement.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ConvertCodePage(text, CodePageWindowsGreek));
    }

    std::unique_ptr<fb::Transaction> transaction;
    std::unique_ptr<TZuvSalesImport> import;
    // One entry for each call of Warn, so comparing the whole list also checks how many times the
    // cashier is told, not just the wording.
    QStringList warnings;
};

// Plain decimals with either mark are read; anything else refuses its line rather
// than going in as 0: a sign, thousands separators, an exponent, an empty field, or
// more digits than the column holds.
TEST(ZuvSalesValues, DecimalFieldsReadEitherMarkAndRefuseAnythingElse)
{
    // A row has either a value and an empty refusal, or no value and the reason. An absent value
    // differs from 0, so a refused field cannot pass for the field "0".
    struct Case
    {
        const char *text;
        std::optional<double> value;
        const char *refusal;
    };
    // The limit of 6 passed below counts whole digits without leading zeros: 000123456,5 has six
    // and is read as 123456.5, while 1234567 has seven and is out of range. In 1.234,5 two marks
    // stand in one field, so it is no number at all rather than a large one.
    const Case cases[] = {
        {"1,5", 1.5, ""},
        {"1.5", 1.5, ""},
        {"7", 7, ""},
        {"0", 0, ""},
        {"000123456,5", 123456.5, ""},
        {"-2", std::nullopt, "αρνητικός αριθμός «-2»"},
        {"-5", std::nullopt, "αρνητικός αριθμός «-5»"},
        {"1.234,5", std::nullopt, "δεν είναι αριθμός «1.234,5»"},
        {"", std::nullopt, "κενό πεδίο"},
        {"2x", std::nullopt, "δεν είναι αριθμός «2x»"},
        {",", std::nullopt, "δεν είναι αριθμός «,»"},
        {"1e308", std::nullopt, "δεν είναι αριθμός «1e308»"},
        {"1234567", std::nullopt, "αριθμός εκτός ορίων «1234567»"},
        {"99999999999999999999", std::nullopt, "αριθμός εκτός ορίων «99999999999999999999»"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TPartnerNumber number = TZuvSalesImport::ZuvNumber(QString::fromLatin1(c.text), 6);
        EXPECT_EQ(number.Value, c.value);
        // The refusals are Greek text and need UTF-8; the fields themselves are plain ASCII, for
        // which Latin-1 is enough.
        EXPECT_EQ(number.Refusal, QString::fromUtf8(c.refusal));
    }
}

TEST(ZuvSalesValues, ReceiptBarcode)
{
    // The last eight digits are the receipt id padded with zeros: 123 becomes 00000123, and
    // 45678901 fills them all. The digit before them changes with the first argument, 3 for 7 and
    // 9 for 1.
    EXPECT_EQ(TZuvSalesImport::ZuvReceiptBarcode(7, 123), QStringLiteral("R99999999300000123"));
    EXPECT_EQ(TZuvSalesImport::ZuvReceiptBarcode(1, 45678901), QStringLiteral("R99999999945678901"));
}

// A line counts in the slot of its item's VAT code as every document counts it
// (Latin, Greek or digit of the same place), wherever the code sorts in the VAT table.
TEST_F(ZuvSalesTest, ALineCountsInTheSlotOfItsVatCode)
{
    for (const char16_t code : { u'Γ', u'γ', u'C', u'c', u'3' }) {
        SCOPED_TRACE(QString(QChar(code)).toStdString());
        // Each round must find a single receipt, because the query below has no condition and its
        // result is compared as a whole list.
        exec(QStringLiteral("DELETE FROM ITEMSALE"));
        exec(QStringLiteral("DELETE FROM RECEIPT"));
        // Item 000123 carries the VAT code of this row, so changing the row changes the code the
        // import finds for the same sale line. The five codes all stand for the third place.
        exec(QStringLiteral("UPDATE VAT SET VAT_CODE = '%1' WHERE VAT_ID = 3").arg(QChar(code)));
        ASSERT_TRUE(import->ImportLines({ QStringLiteral("01/05/2026 01 000123 2 10 2,4") }));
        // The other seven net totals are added into one column, so an amount that lands in a wrong
        // slot shows there as well as being absent from RC_TOTNV3.
        EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                      QStringLiteral("SELECT RC_TOTNV1 + RC_TOTNV2 + RC_TOTNV4 + RC_TOTNV5 + RC_TOTNV6 + "
                                     "RC_TOTNV7 + RC_TOTNV8 AS OTHERS, RC_TOTNV3, RC_TOTFV3 FROM RECEIPT")),
            QStringList { QStringLiteral("OTHERS=0.000; RC_TOTNV3=10.000; RC_TOTFV3=2.400") });
    }
}

// A line whose quantity or values cannot be read is refused and named, and so is
// its receipt: a receipt is stored with every line of it or not at all. The other
// receipts are stored, and the file stays for the refused one.
TEST_F(ZuvSalesTest, AMalformedLineIsRefusedByNameWithItsReceiptAndTheOthersAreStored)
{
    // Till 01 has one good line, four bad ones and another good one; till 02 has two good lines.
    // The bad lines fail in different fields: no quantity at all, a negative quantity, an exponent
    // in the net value and too many digits in the VAT.
    const QStringList lines = {
        QStringLiteral("01/05/2026 01 000123 2 10 2,4"),
        QStringLiteral("01/05/2026 01 000123"),
        QStringLiteral("01/05/2026 01 000123 -5 10 2,4"),
        QStringLiteral("01/05/2026 01 000123 1 1e308 0"),
        QStringLiteral("01/05/2026 01 000123 1 10 99999999999999999999"),
        QStringLiteral("01/05/2026 01 000 1 3 0"),
        QStringLiteral("01/05/2026 02 000123 2 10 2,4"),
        QStringLiteral("01/05/2026 02 000 1 3 0"),
    };
    EXPECT_FALSE(import->ImportLines(lines)) << "not every line went in";
    EXPECT_EQ(import->Refused,
              (QStringList{
                  QStringLiteral("Αρχείο zuv_sales.txt, γραμμή 2, πεδίο 4 (ποσότητα): κενό πεδίο. Η γραμμή δεν "
                                 "καταχωρήθηκε."),
                  QStringLiteral("Αρχείο zuv_sales.txt, γραμμή 3, πεδίο 4 (ποσότητα): αρνητικός αριθμός «-5». Η "
                                 "γραμμή δεν καταχωρήθηκε."),
                  QStringLiteral("Αρχείο zuv_sales.txt, γραμμή 4, πεδίο 5 (καθαρή αξία): δεν είναι αριθμός "
                                 "«1e308». Η γραμμή δεν καταχωρήθηκε."),
                  QStringLiteral("Αρχείο zuv_sales.txt, γραμμή 5, πεδίο 6 (ΦΠΑ): αριθμός εκτός ορίων "
                                 "«99999999999999999999». Η γραμμή δεν καταχωρήθηκε."),
                  QStringLiteral("Το παραστατικό με ημερομηνία 01/05/2026 και ταμείο 01 δεν καταχωρήθηκε."),
              }));
    // All refusals of a run go to the cashier as one warning joined by line ends, not as five.
    EXPECT_EQ(warnings, QStringList{import->Refused.join(QStringLiteral("\r\n"))});
    // No line of cash desk 4 may appear, not even the good first one. The two rows belong to till
    // 02, whose receipt is worth 12.40 + 3.00 = 15.40.
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT IS_POS, IT_BARCODE, IS_QUANT, IS_NETVALUE FROM ITEMSALE ORDER BY IS_ID")),
              (QStringList{QStringLiteral("IS_POS=7; IT_BARCODE=123; IS_QUANT=2.000; IS_NETVALUE=10.000"),
                           QStringLiteral("IS_POS=7; IT_BARCODE=000; IS_QUANT=1.000; IS_NETVALUE=3.000")}));
    EXPECT_EQ(StoredRows(DataMod->IBTransaction, QStringLiteral("SELECT RC_POS, RC_VALUE FROM RECEIPT")),
              QStringList{QStringLiteral("RC_POS=7; RC_VALUE=15.400")});
}

TEST_F(ZuvSalesTest, ItemsAreFoundByBarcodeThenByCode)
{
    // An item that is not found comes back as PriceId -1 with an empty barcode and a null VAT
    // code, not as an exception. Where the item code matched, the barcode is the item's own, not
    // the code that was looked up.
    struct Case
    {
        const char *code;
        int priceId;
        const char *barcode;
        QChar vat;
    };
    const Case cases[] = {
        {"000123", 1, "123", u'Γ'},  // leading zeros go
        {"000", 2, "000", u'Α'},     // a code of zeros stays whole
        {"0777", 3, "2000000000017", u'Β'},  // no barcode 777: the item code
        {"999", -1, "", QChar()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const TZuvSaleItem item = import->FindSaleItem(QString::fromLatin1(c.code));
        EXPECT_EQ(item.PriceId, c.priceId);
        EXPECT_EQ(item.Barcode, QString::fromLatin1(c.barcode));
        EXPECT_EQ(item.VatCode, c.vat);
    }
}

TEST_F(ZuvSalesTest, LinesOfOneDateAndTillMakeOneReceipt)
{
    // The lines differ in form on purpose: blanks before the date, both decimal marks within one
    // line, a seventh field that is passed over, and a quantity of 0 that must not lead to a
    // division by zero.
    const QStringList lines = {
        QStringLiteral("  01/05/2026 01 000123 2 10 2,4"),
        QStringLiteral("01/05/2026 01 000 1.5 3,33 0.67 ignored"),
        QStringLiteral("01/05/2026 01 000 0 1 0"),
    };
    ASSERT_TRUE(import->ImportLines(lines));
    // The receipt expected below adds up its lines: 12.40 + 4.00 + 1.00 = 17.40. The two lines of
    // code Α share slot 1, 3.33 + 1.00 = 4.33 net, and the line of code Γ fills slot 3.
    EXPECT_TRUE(warnings.isEmpty());
    // The cash desk 4 is not this site (7): one above its highest receipt id, none yet.
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_OPERATOR, RC_KIND, DS_ID, "
                                        "RC_NO, ACC_ID, WH_ID, RC_VALUE, RC_TOTNV1, RC_TOTNV3, RC_TOTFV1, RC_TOTFV3, "
                                        "RC_TOTNV2, RC_BARCODE, PA_ID, SD_ID, RC_STATE, RC_DISC, RC_VATFLAG "
                                        "FROM RECEIPT")),
              QStringList{QStringLiteral(
                  "RC_ID=1; RC_POS=4; CA_POS=4; RC_DATE=2026-05-01; RC_TIME=12:30:00.000; RC_OPERATOR=3; RC_KIND=0; "
                  "DS_ID=5; RC_NO=000042; ACC_ID=900; WH_ID=1; RC_VALUE=17.400; RC_TOTNV1=4.330; RC_TOTNV3=10.000; "
                  "RC_TOTFV1=0.670; RC_TOTFV3=2.400; RC_TOTNV2=0.000; RC_BARCODE=R99999999300000001; PA_ID=0; SD_ID=0; "
                  "RC_STATE=0; RC_DISC=0.000; RC_VATFLAG=1")});
    // A line's value is net plus VAT as the file gives them; VAT_DATA is stored but does not enter
    // the sum. The price is that value by the quantity, rounded to two decimals: 12.40 / 2 = 6.20
    // and 4.00 / 1.5 = 2.67. With quantity 0 the price is 0 and the value of 1.00 stays.
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT RC_ID, IS_POS, IP_ID, IT_BARCODE, IS_KIND, VAT_CODE, VAT_DATA, IS_QUANT, "
                                        "IS_NETVALUE, IS_VALUE, IS_PRICE, IS_DISCP, IS_DISC, IS_QUANT2, IS_DATE, "
                                        "IS_TIME, ACC_ID FROM ITEMSALE ORDER BY IS_ID")),
              (QStringList{
                  QStringLiteral("RC_ID=1; IS_POS=4; IP_ID=1; IT_BARCODE=123; IS_KIND=0; VAT_CODE=Γ; VAT_DATA=6.000; "
                                 "IS_QUANT=2.000; IS_NETVALUE=10.000; IS_VALUE=12.40; IS_PRICE=6.2000; IS_DISCP=0; "
                                 "IS_DISC=0; IS_QUANT2=0.00; IS_DATE=2026-05-01; IS_TIME=12:30:00.000; ACC_ID=900"),
                  QStringLiteral("RC_ID=1; IS_POS=4; IP_ID=2; IT_BARCODE=000; IS_KIND=0; VAT_CODE=Α; VAT_DATA=24.000; "
                                 "IS_QUANT=1.500; IS_NETVALUE=3.330; IS_VALUE=4.00; IS_PRICE=2.6700; IS_DISCP=0; "
                                 "IS_DISC=0; IS_QUANT2=0.00; IS_DATE=2026-05-01; IS_TIME=12:30:00.000; ACC_ID=900"),
                  QStringLiteral("RC_ID=1; IS_POS=4; IP_ID=2; IT_BARCODE=000; IS_KIND=0; VAT_CODE=Α; VAT_DATA=24.000; "
                                 "IS_QUANT=0.000; IS_NETVALUE=1.000; IS_VALUE=1.00; IS_PRICE=0.0000; IS_DISCP=0; "
                                 "IS_DISC=0; IS_QUANT2=0.00; IS_DATE=2026-05-01; IS_TIME=12:30:00.000; ACC_ID=900")}));
    // The series keeps the last number given out, so it now equals the receipt's RC_NO of 000042.
    EXPECT_EQ(committed(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 5")), QVariant(42));
}

// Every column of the rows an import stores: a receipt of another cash desk with
// lines of two VAT slots, and one of this site's cash desk.
TEST_F(ZuvSalesTest, TheStoredRowsKeepEveryColumn)
{
    // Sets the ids of the two desks far apart: the site's own receipt becomes 501, while desk 4,
    // which has no receipt yet, begins at 1.
    exec(QStringLiteral("SET GENERATOR RECEIPT_SEQ TO 500"));
    ASSERT_TRUE(import->ImportLines(
        { QStringLiteral("01/05/2026 01 000123 2 10 2,4"), QStringLiteral("01/05/2026 01 000 1.5 3,33 0.67"),
            QStringLiteral("01/05/2026 02 0777 3 7.5 0.98") }));
    // A receipt is asked for by id and cash desk together, since each desk has ids of its own and
    // the same id can stand at two of them.
    EXPECT_EQ(StoredDocumentRows(DataMod->IBTransaction, 1, 4),
        (QStringList {
            "RECEIPT: RC_ID=1; RC_POS=4; RC_DATE=2026-05-01; RC_TIME=12:30:00.000; RC_KIND=0; DS_ID=5; "
            "RC_NO=000042; ACC_ID=900; RC_OPERATOR=3; RC_STATE=0; RC_VALUE=16.400; RC_DISC=0.000; "
            "RC_TOTNV1=3.330; RC_TOTNV2=0.000; RC_TOTNV3=10.000; RC_TOTNV4=0.000; RC_TOTNV5=0.000; "
            "RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=0.670; RC_TOTFV2=0.000; "
            "RC_TOTFV3=2.400; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; "
            "RC_TOTFV8=0.000; RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; CA_POS=4; PA_ID=0; SD_ID=0; WH_ID=1; "
            "RC_BARCODE=R99999999300000001; RC_CARDNUM=0; REC_VERSION=1",
            "ITEMSALE: IS_ID=1; RC_ID=1; IS_POS=4; IS_KIND=0; IP_ID=1; IT_BARCODE=123; IS_QUANT=2.000; "
            "IS_QUANT2=0.00; IS_PRICE=6.2000; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=10.000; IS_VALUE=12.40; "
            "VAT_CODE=Γ; VAT_DATA=6.000; IS_DATE=2026-05-01; IS_TIME=12:30:00.000; ACC_ID=900; REC_VERSION=1",
            "ITEMSALE: IS_ID=2; RC_ID=1; IS_POS=4; IS_KIND=0; IP_ID=2; IT_BARCODE=000; IS_QUANT=1.500; "
            "IS_QUANT2=0.00; IS_PRICE=2.6700; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=3.330; IS_VALUE=4.00; "
            "VAT_CODE=Α; VAT_DATA=24.000; IS_DATE=2026-05-01; IS_TIME=12:30:00.000; ACC_ID=900; "
            "REC_VERSION=2" }));
    // The price is for show and the value is not worked out from it again: 8.48 / 3 is stored as
    // 2.83, though 3 x 2.83 would make 8.49. IS_ID runs on across receipts and desks, so this line
    // is number 3.
    EXPECT_EQ(StoredDocumentRows(DataMod->IBTransaction, 501, 7),
        (QStringList {
            "RECEIPT: RC_ID=501; RC_POS=7; RC_DATE=2026-05-01; RC_TIME=12:30:00.000; RC_KIND=0; DS_ID=5; "
            "RC_NO=000043; ACC_ID=900; RC_OPERATOR=3; RC_STATE=0; RC_VALUE=8.480; RC_DISC=0.000; "
            "RC_TOTNV1=0.000; RC_TOTNV2=7.500; RC_TOTNV3=0.000; RC_TOTNV4=0.000; RC_TOTNV5=0.000; "
            "RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=0.000; RC_TOTFV2=0.980; "
            "RC_TOTFV3=0.000; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; "
            "RC_TOTFV8=0.000; RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; CA_POS=7; PA_ID=0; SD_ID=0; WH_ID=1; "
            "RC_BARCODE=R99999999300000501; RC_CARDNUM=0; REC_VERSION=2",
            "ITEMSALE: IS_ID=3; RC_ID=501; IS_POS=7; IS_KIND=0; IP_ID=3; IT_BARCODE=2000000000017; "
            "IS_QUANT=3.000; IS_QUANT2=0.00; IS_PRICE=2.8300; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=7.500; "
            "IS_VALUE=8.48; VAT_CODE=Β; VAT_DATA=13.000; IS_DATE=2026-05-01; IS_TIME=12:30:00.000; "
            "ACC_ID=900; REC_VERSION=3" }));
}

TEST_F(ZuvSalesTest, ReceiptIdsByCashDeskAndLinkedNumbering)
{
    // Till 02 goes to cash desk 7, this site: its id comes from RECEIPT_SEQ.
    exec(QStringLiteral("SET GENERATOR RECEIPT_SEQ TO 500"));
    // The series numbers through series 6, which is automatic.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, WH_ID) "
                        "VALUES (6, 'LNK', 0, 9, 'T', 0, 1)"));
    // With the link set, the numbers come from series 6 and continue from its 9, while the
    // receipts themselves still carry DS_ID 5.
    exec(QStringLiteral("UPDATE DOCSERIES SET DS_FLAG = 1, DS2_ID = 6 WHERE DS_ID = 5"));
    // Cash desk 4 already has receipt 122.
    exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, PA_ID) VALUES (122, 4, '2026-01-01', '10:00', 0, 1, 1, 0, 1, 0)"));
    // Cash desk 4 takes the ids after its last one, receipt after receipt.
    ASSERT_TRUE(import->ImportLines({QStringLiteral("02/05/2026 02 123 1 1 0"),
                                     QStringLiteral("02/05/2026 01 123 1 1 0"),
                                     QStringLiteral("03/05/2026 01 123 1 1 0"),
                                     QStringLiteral("04/05/2026 01 123 1 1 0")}));
    // Numbers follow the order of the file and ids follow the desk. Till 02 comes first in the
    // file and takes number 10 with id 501; the three receipts of desk 4 take 11 to 13 with ids
    // 123 to 125. The condition on DS_ID keeps out receipt 122, which was put in under series 1.
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT RC_ID, RC_POS, RC_NO, RC_BARCODE FROM RECEIPT WHERE DS_ID = 5 "
                                        "ORDER BY RC_POS, RC_ID")),
              (QStringList{QStringLiteral("RC_ID=123; RC_POS=4; RC_NO=000011; RC_BARCODE=R99999999300000123"),
                           QStringLiteral("RC_ID=124; RC_POS=4; RC_NO=000012; RC_BARCODE=R99999999300000124"),
                           QStringLiteral("RC_ID=125; RC_POS=4; RC_NO=000013; RC_BARCODE=R99999999300000125"),
                           QStringLiteral("RC_ID=501; RC_POS=7; RC_NO=000010; RC_BARCODE=R99999999300000501")}));
    // Four receipts moved the linked series from 9 to 13. Series 5 must stay at 41, or numbers
    // would be used up in both.
    EXPECT_EQ(committed(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 6")), QVariant(13));
    EXPECT_EQ(committed(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 5")), QVariant(41));
}

TEST_F(ZuvSalesTest, AFailureKeepsEarlierReceiptsAndUndoesTheOneInProgress)
{
    // The expected receipts have one line each, so the same count serves for both tables; a line
    // left behind by an undone receipt would make ITEMSALE the larger.
    struct Case
    {
        const char *name;
        QStringList lines;
        QString warning;
        int receipts;
    };
    // In the first case till 02 has a good line before the unknown item, and that line must go
    // too. The item is named without its leading zeros, 999 for 000999. Where the first line has
    // no date and till, the run stops there: the good line after it is not stored. A date that
    // does not exist is quoted as the file has it.
    const Case cases[] = {
        {"unknown item",
         {QStringLiteral("01/05/2026 01 123 1 1 0"), QStringLiteral("01/05/2026 02 123 1 1 0"),
          QStringLiteral("01/05/2026 02 000999 1 1 0")},
         QStringLiteral("Άγνωστο Barcode: 999"), 1},
        {"till of no cash desk",
         {QStringLiteral("03/05/2026 09 123 1 1 0")},
         QStringLiteral("Παρουσιάστηκε σφάλμα κατά την δημιουργία του παραστατικού\r\nμε ημερομηνία 03/05/2026"), 0},
        {"impossible date",
         {QStringLiteral("31/02/2026 01 123 1 1 0")},
         QStringLiteral("Παρουσιάστηκε σφάλμα κατά την δημιουργία του παραστατικού\r\nμε ημερομηνία 31/02/2026"), 0},
        {"no date and till on the first line",
         {QStringLiteral(""), QStringLiteral("04/05/2026 01 123 1 1 0")},
         QStringLiteral("Παρουσιάστηκε σφάλμα κατά την δημιουργία του παραστατικού\r\nμε ημερομηνία "), 0},
        // Neither receipt of a date and till that stands in two places goes in; the other does.
        {"the same date and till again",
         {QStringLiteral("05/05/2026 01 123 1 1 0"), QStringLiteral("05/05/2026 02 123 1 1 0"),
          QStringLiteral("05/05/2026 01 123 1 1 0")},
         QStringLiteral("Το παραστατικό με ημερομηνία 05/05/2026 και ταμείο 01 βρίσκεται σε δύο σημεία του "
                        "αρχείου.\r\n"
                        "Το παραστατικό με ημερομηνία 05/05/2026 και ταμείο 01 δεν καταχωρήθηκε.\r\n"
                        "Το παραστατικό με ημερομηνία 05/05/2026 και ταμείο 01 βρίσκεται σε δύο σημεία του "
                        "αρχείου.\r\n"
                        "Το παραστατικό με ημερομηνία 05/05/2026 και ταμείο 01 δεν καταχωρήθηκε."),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM ITEMSALE"));
        exec(QStringLiteral("DELETE FROM RECEIPT"));
        warnings.clear();
        EXPECT_FALSE(import->ImportLines(c.lines));
        // One warning for each run, even where it holds four messages, as for the date and till
        // that stand in two places.
        EXPECT_EQ(warnings, QStringList{c.warning});
        EXPECT_EQ(count(QStringLiteral("RECEIPT")), c.receipts);
        EXPECT_EQ(count(QStringLiteral("ITEMSALE")), c.receipts);
    }
    // Empty settings: series -1, an account code without an account.
    settings.DsId = -1;
    // A new import is built after each change of the settings, and the header is prepared
    // directly, without lines, so that the refusal can come from nothing but the header.
    TZuvSalesImport noSeries(*transaction, settings);
    EXPECT_FALSE(noSeries.PrepareReceiptHeader(QStringLiteral("01/05/2026"), QStringLiteral("01")));
    // The series is put right again before the account is spoiled; otherwise the second refusal
    // could still be due to the series.
    settings.DsId = 5;
    settings.Account = QStringLiteral("NONE");
    TZuvSalesImport noAccount(*transaction, settings);
    EXPECT_FALSE(noAccount.PrepareReceiptHeader(QStringLiteral("01/05/2026"), QStringLiteral("01")));
}

TEST_F(ZuvSalesTest, ADatabaseErrorLeavesNoLinesWithoutTheirHeader)
{
    // A trigger refuses the header of the second receipt.
    exec(QStringLiteral("CREATE EXCEPTION ZUV_TEST_REFUSED 'refused'"));
    // The exception has to exist before the trigger that names it. The trigger looks at the cash
    // desk, so till 01 goes in and till 02 fails.
    exec(QStringLiteral("CREATE TRIGGER ZUV_TEST_REFUSE FOR RECEIPT BEFORE INSERT AS BEGIN "
                        "IF (NEW.RC_POS = 7) THEN EXCEPTION ZUV_TEST_REFUSED; END"));
    // A database error passes out of ImportLines as an exception, unlike bad data, which makes it
    // return false. The third receipt is there to show that nothing is stored after the error.
    EXPECT_ANY_THROW(import->ImportLines({QStringLiteral("01/05/2026 01 123 1 1 0"),
                                          QStringLiteral("01/05/2026 02 123 1 1 0"),
                                          QStringLiteral("02/05/2026 01 000 1 1 0")}));
    // Committing makes permanent whatever the import left pending. Had it not undone the lines of
    // the second receipt before throwing, they would now be stored without a header and ITEMSALE
    // would count more than 1.
    transaction->commit();
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), 1);
    EXPECT_EQ(count(QStringLiteral("ITEMSALE")), 1);
}

TEST_F(ZuvSalesTest, TheFileGoesOnlyAfterACompleteImport)
{
    const QString file = ZuvSalesFileName(settings.SalesPath);
    // No file has been written yet, and a missing file is an exception rather than an import of
    // nothing.
    EXPECT_THROW(import->ImportSales(), EZuvFileError);

    // An empty file stores nothing and therefore stays. It gives no warning either: the list
    // checked after the next import holds just the one for item 555.
    writeSalesFile(QString());
    import->ImportSales();
    EXPECT_TRUE(QFile::exists(file));

    writeSalesFile(QStringLiteral("01/05/2026 01 555 1 1 0\r\n"));
    import->ImportSales();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Άγνωστο Barcode: 555")});

    // Two lines of one date and till make one receipt with both items known, so nothing is left to
    // store and the file is removed.
    writeSalesFile(QStringLiteral("01/05/2026 01 123 1 1 0\r\n01/05/2026 01 000 1 1 0\r\n"));
    import->ImportSales();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(count(QStringLiteral("ITEMSALE")), 2);
}

// Whatever stops a run (a line that cannot be read, a file cut inside its last
// record or at a field's boundary, a database error), every receipt it leaves is
// whole, and the next run over the complete file stores the rest once, passing by
// what is stored and saying so; the file goes only after that.
TEST_F(ZuvSalesTest, AStoppedRunLeavesWholeReceiptsAndTheNextRunStoresTheRestOnce)
{
    const QStringList complete = {
        QStringLiteral("01/03/2026 01 123 2 10 2,4"), QStringLiteral("01/03/2026 01 000 1 3 0"),
        QStringLiteral("02/03/2026 01 123 1 5 1,2"),  QStringLiteral("03/03/2026 01 123 2 10 2,4"),
        QStringLiteral("03/03/2026 01 000 2 3,33 0,67"), QStringLiteral("03/03/2026 02 0777 3 7.5 0.98")};
    // Each receipt with its lines and value, as the complete file gives them.
    const QStringList receipts = {
        QStringLiteral("RC_POS=4; RC_DATE=2026-03-01; LINES=2; RC_VALUE=15.400; LINEVALUES=15.40"),
        QStringLiteral("RC_POS=4; RC_DATE=2026-03-02; LINES=1; RC_VALUE=6.200; LINEVALUES=6.20"),
        QStringLiteral("RC_POS=4; RC_DATE=2026-03-03; LINES=2; RC_VALUE=16.400; LINEVALUES=16.40"),
        QStringLiteral("RC_POS=7; RC_DATE=2026-03-03; LINES=1; RC_VALUE=8.480; LINEVALUES=8.48")};
    // Counts and sums the stored lines beside the header's own value, so a receipt that lost a
    // line shows up in LINES and in LINEVALUES. Lines are matched by id and cash desk, because
    // desks number their receipts separately. The order is that of the list above.
    const QString stored = QStringLiteral(
        "SELECT R.RC_POS, R.RC_DATE, (SELECT COUNT(*) FROM ITEMSALE S WHERE S.RC_ID = R.RC_ID AND S.IS_POS = "
        "R.RC_POS) AS LINES, R.RC_VALUE, (SELECT SUM(S.IS_VALUE) FROM ITEMSALE S WHERE S.RC_ID = R.RC_ID AND "
        "S.IS_POS = R.RC_POS) AS LINEVALUES FROM RECEIPT R ORDER BY R.RC_POS, R.RC_DATE");
    // The complete file with one line put in another's place, with or without the last line end.
    const auto file = [&complete](int line, const QString &text, bool lineEnd) {
        QStringList lines = complete;
        lines[line] = text;
        QString joined = lines.join(QStringLiteral("\r\n"));
        // Without this the last record lacks the line end the others have, which is how the import
        // tells a file that was cut.
        if (lineEnd)
            joined += QStringLiteral("\r\n");
        return joined;
    };
    // One way for a first run to stop. The numbers in leftOut are positions in the receipts list
    // above, not lines of the file.
    struct Case
    {
        const char *name;
        QString first;       // the file of the first run
        bool refuseDesk7;    // a database error at the header of cash desk 7
        QList<int> leftOut;  // the receipts the first run does not store
        QString named;       // what the first run names
    };
    // In the third case the VAT 0.98 is cut to 0, which reads as a good number; taken as it
    // stands, the receipt would be stored as 7.50 instead of 8.48. Just the missing line end gives
    // it away. The fourth case uses the complete file and fails in the database instead.
    const Case cases[] = {
        {"a number that is none", file(4, QStringLiteral("03/03/2026 01 000 2x 3,33 0,67"), true), false, {2},
         QStringLiteral("γραμμή 5, πεδίο 4 (ποσότητα): δεν είναι αριθμός «2x»")},
        {"cut inside the last record", file(5, QStringLiteral("03/03/2026 02 0777 3 7.5"), false), false, {3},
         QStringLiteral("γραμμή 6, πεδίο 6 (ΦΠΑ): κενό πεδίο")},
        {"cut at a field's boundary", file(5, QStringLiteral("03/03/2026 02 0777 3 7.5 0"), false), false, {3},
         QStringLiteral("γραμμή 6, πεδίο 6 (ΦΠΑ): η γραμμή είναι κομμένη")},
        {"a database error", file(5, complete.at(5), true), true, {3}, QString()},
    };
    const QString salesFile = ZuvSalesFileName(settings.SalesPath);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM ITEMSALE"));
        exec(QStringLiteral("DELETE FROM RECEIPT"));
        if (c.refuseDesk7) {
            exec(QStringLiteral("CREATE EXCEPTION ZUV_TEST_REFUSED 'refused'"));
            exec(QStringLiteral("CREATE TRIGGER ZUV_TEST_REFUSE FOR RECEIPT BEFORE INSERT AS BEGIN "
                                "IF (NEW.RC_POS = 7) THEN EXCEPTION ZUV_TEST_REFUSED; END"));
        }
        warnings.clear();
        writeSalesFile(c.first);
        if (c.refuseDesk7)
            EXPECT_ANY_THROW(import->ImportSales());
        else
            import->ImportSales();
        EXPECT_TRUE(QFile::exists(salesFile)) << "the file stays for what was not stored";
        // The case of a database error is told by the exception, so it has no text to look for.
        if (!c.named.isEmpty()) {
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings.at(0).contains(c.named)) << warnings.at(0).toStdString();
        }
        QStringList kept = receipts;
        for (const int left : c.leftOut)
            kept.removeOne(receipts.at(left));
        EXPECT_EQ(StoredRows(DataMod->IBTransaction, stored), kept) << "whole receipts only";
        // The trigger goes before the exception it depends on, and both before the second run,
        // which has to store the receipt of cash desk 7.
        if (c.refuseDesk7) {
            exec(QStringLiteral("DROP TRIGGER ZUV_TEST_REFUSE"));
            exec(QStringLiteral("DROP EXCEPTION ZUV_TEST_REFUSED"));
        }

        warnings.clear();
        writeSalesFile(file(5, complete.at(5), true));
        import->ImportSales();
        EXPECT_FALSE(QFile::exists(salesFile)) << "every receipt is stored now";
        EXPECT_EQ(StoredRows(DataMod->IBTransaction, stored), receipts) << "each receipt once";
        // Three receipts were stored by the first run in each case, and the second names just
        // those. The same import object does all the runs, so Skipped must start empty each time.
        EXPECT_EQ(import->Skipped.size(), kept.size());
        EXPECT_TRUE(import->Skipped.contains(QStringLiteral("Το παραστατικό με ημερονηνία 01/03/2026 είναι ήδη "
                                                            "καταχωρημένο")));
        // Passing by stored receipts is reported even though the import is complete and the file
        // is removed.
        EXPECT_EQ(warnings, QStringList{import->Skipped.join(QStringLiteral("\r\n"))});
    }
}

// A file whose last record ends without a line end stands complete only when it
// holds no other record: the rule reads the line ends the other records have.
TEST_F(ZuvSalesTest, OnlyALastRecordWithoutTheLineEndOfTheOthersCountsAsCut)
{
    const QString salesFile = ZuvSalesFileName(settings.SalesPath);
    // With a single record there is no other line end to compare with, so the missing one proves
    // nothing and the record is taken as whole.
    writeSalesFile(QStringLiteral("01/05/2026 01 123 1 1 0"));
    import->ImportSales();
    EXPECT_FALSE(QFile::exists(salesFile));
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), 1);
    writeSalesFile(QStringLiteral("02/05/2026 01 123 1 1 0\r\n02/05/2026 02 123 1 1 0\r"));
    import->ImportSales();
    EXPECT_FALSE(QFile::exists(salesFile)) << "a carriage return ends the record too";
    // One receipt from the first file and two from the second, whose last record ends in a bare
    // carriage return.
    EXPECT_EQ(count(QStringLiteral("RECEIPT")), 3);
}

} // namespace

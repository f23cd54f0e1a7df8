/*
 * Checks the import of supplier purchase lines end to end: each test builds lines, feeds them to
 * TOkPurchaseImport in its own transaction, commits, then reads the stored rows back through
 * DataMod's connection. The fixture seeds one supplier, one item, one series and one type mapping,
 * and most expected values follow from those together with the fixed amounts in PurchaseLine.
 * Messages are gathered through the Log and Error callbacks, which have to be set before
 * ImportLines is called. Derived fixtures add on-line posting into totals and a database path that
 * two connections can share.
 */
#include <partners/okmarkets/OkPurchases.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <partners/okmarkets/tests/okdatabasetest.h>
#include <partners/ordering/PartnerFileFields.h>
#include <testsupport/fiscalyear.h>
#include <testsupport/heldinserts.h>
#include <testsupport/onlineposting.h>
#include <testsupport/storedrows.h>

#include <gtest/gtest.h>

#include <optional>

using namespace OkPurchases;

// Test output shows texts as they are.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(OkPurchasesFormatTest, DocumentNumbersAndNumbers)
{
    // The number of dashes decides the result. With two, the part after the last dash is the
    // number; with one, prefix and number are kept and joined by '#'; with none, the text comes
    // back unchanged.
    EXPECT_EQ(DocNumberOf(QStringLiteral("ΤΙΠ-Α-12345")), QStringLiteral("12345"));
    EXPECT_EQ(DocNumberOf(QStringLiteral("ΤΙΠ-12345")), QStringLiteral("ΤΙΠ#12345"));
    EXPECT_EQ(DocNumberOf(QStringLiteral("12345")), QStringLiteral("12345"));
    // Dots group thousands and the comma is the decimal mark, so "1.234,5" is 1234.5. Nine integer
    // digits are still accepted, as 123.456.789,125 shows.
    EXPECT_DOUBLE_EQ(ParseOkNumber(QStringLiteral("1.234,5"), QStringLiteral("9")), 1234.5);
    EXPECT_DOUBLE_EQ(ParseOkNumber(QStringLiteral("-2,25"), QStringLiteral("9")), -2.25);
    EXPECT_DOUBLE_EQ(ParseOkNumber(QStringLiteral("123.456.789,125"), QStringLiteral("9")), 123456789.125);
    for (const QString &text : { QString(), QStringLiteral("1,2x"), QStringLiteral("1e308"),
             QStringLiteral("12345678901234567890"), QStringLiteral("1.234.567.890") }) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_THROW(ParseOkNumber(text, QStringLiteral("9")), ERefusedField);
    }
}

// A purchase line of the chain's file: the 25 fields joined by 0x1E.
QString PurchaseLine(const QString &afm, const QString &type, const QString &code, const QString &itemCode,
                     const QString &barcode, int lineNo, const QString &vat = QStringLiteral("24"),
                     const QString &quantity = QStringLiteral("2"))
{
    // Field positions matter, because tests edit fields by index and messages name them from 1: 1
    // is the AFM, 5 the date, 6 the type, 8 the document code, 11 the document total, 16 the
    // quantity, 22 the VAT rate. Amounts are constants, so changing the quantity or the rate
    // leaves net 10,00, VAT 2,40 and total 12,40 as they are. Expected sums must be worked out
    // from these constants and not from quantity times price.
    return QStringList{afm, QStringLiteral("S1"), afm, QStringLiteral("ΟΚ Α.Ε."), QStringLiteral("05/03/2024"), type,
                       QStringLiteral("Τιμολόγιο"), code, QStringLiteral("10,00"), QStringLiteral("2,40"),
                       QStringLiteral("12,40"), itemCode, barcode, QStringLiteral("Γάλα"), QString::number(lineNo),
                       quantity, QStringLiteral("5,00"), QStringLiteral("10,00"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("10,00"), vat, QStringLiteral("2,40"), QStringLiteral("12,40"),
                       QStringLiteral("1,99")}
        .join(QChar(0x1E));
}

// Series 40 (purchase invoice, kind 22) mapped to "ΤΙΠ"; supplier 10 with AFM 099999999;
// item 1 with barcode 5201234567890 and supplier code 100200.
class OkPurchasesTest : public OkDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the statements below need its open database and
        // tables.
        OkDatabaseTest::SetUp();
        // MATCHING on VAT_ID replaces a class 3 that is already there instead of failing on its
        // key. Class 3 at 24 percent is why the default lines end up in RC_TOTNV3 and carry the
        // code Γ.
        exec(QStringLiteral("UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (3, 'Γ', 24, 24) "
                            "MATCHING (VAT_ID)"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM) VALUES (10, 1, 'S1', "
                            "'ΟΚ', '099999999')"));
        exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC, PM1_ID) VALUES (1, '1', 'Μετρητά', 1)"));
        // DK_ID 22 reappears as RC_KIND and IS_KIND of the stored rows, and PA_ID 1 is the pay
        // mode the payment is made from, so the PAYTYPE row is inserted before it.
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, PA_ID) VALUES (40, 'ΤΑΓ', 'Αγορά', "
                            "22, 1)"));
        // An UPDATE only changes a row that exists, so the mapping row for ΤΙΠ must already be in
        // the database. If it matched nothing, the type would stay unmapped and no document would
        // be created.
        exec(QStringLiteral("UPDATE OKREF SET REF_ID = 40 WHERE REF_TYPE = 2 AND OK_RDATA = 'ΤΙΠ'"));
        // The item's own VAT_ID is 1, different from the class of the default lines. Stored lines
        // take their class from the rate in the file, not from the item.
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_SUPCODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (1, 'A1', "
                            "'100200', 'Γάλα', 'Γάλα', 1)"));
        // The price row ties the barcode to the item; its IP_ID is what ITEMSALE rows and item
        // totals refer to.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1) VALUES (1, 1, "
                            "'5201234567890', '2020-01-01')"));
    }

    // Imports the lines with a new import object but keeps the transaction between calls, as a
    // dialog left open would. Log and errors are appended to and not cleared, so a test that runs
    // twice has to clear what it wants to check afresh. If ImportLines throws, the commit is
    // skipped and the transaction stays open in the member for the test to end.
    void run(const QStringList &lines)
    {
        if (!transaction)
            transaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        // The clock is fixed at 09:15:30 on 6 March, one day after the date in the lines. Stored
        // rows show 2024-03-05 with 09:15:30, so the date comes from the file and the time from
        // Now.
        TOkPurchaseImport import(*transaction, 1, 1);
        import.Log = [this](const QString &text) { log << text; };
        import.Error = [this](const QString &code, const QString &comment) { errors << code + u'|' + comment; };
import.Now = [] { return QDateTime(QDate(2024, 3, 6), QTime(9, 15, 30));
};
        import.ClearStaging();
        import.ImportLines(lines);
        // A retaining commit makes the rows visible to other connections while leaving this
        // transaction usable for the next run.
        transaction->commitRetaining();
    }

    // The dialog's transaction: the staged rows are its connection's.
    std::unique_ptr<fb::Transaction> transaction;
    QStringList log;
    QStringList errors;
};

TEST_F(OkPurchasesTest, TheSameFileTwiceCreatesItsDocumentsOnce)
{
    // The 14-digit barcode beginning 1 matches the stored 13-digit one.
    const QStringList file{PurchaseLine(QStringLiteral("099999999"), QStringLiteral("ΤΙΠ"), QStringLiteral("ΤΙΠ-Α-77"),
                                        QStringLiteral("100200"), QStringLiteral("15201234567890"), 1)};
    run(file);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE DS_ID = 40 AND RC_NO = '77'")).toInt(), 1);
    // The lookup drops the leading 1 of 15201234567890, and the line is stored with the 13-digit
    // barcode that was matched, not the one in the file.
    EXPECT_EQ(value(QStringLiteral("SELECT IP_ID FROM ITEMSALE WHERE IT_BARCODE = '5201234567890'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT RC_TOTNV3 FROM RECEIPT WHERE RC_NO = '77'")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PT_VALUE FROM PAYMENT")).toDouble(), 12.4);
    // Only the first ten characters are compared, since the rest of the barcode depends on the
    // generated RC_ID.
    EXPECT_EQ(value(QStringLiteral("SELECT RC_BARCODE FROM RECEIPT WHERE RC_NO = '77'")).toString().left(10),
              QStringLiteral("R999999999"));
    // Worked through: 1.99 / 1.24 = 1.6048 without VAT, divided by the price 5 gives 0.32097,
    // minus 1 and times 100 gives -67.903, stored rounded as -67.9.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IT_MARKUP FROM ITEM WHERE IT_ID = 1")).toDouble(), -67.9)
        << "((1.99 / 1.24) / 5 - 1) x 100";
    // Cleared so that the check after the second run sees only what that run writes: a document
    // already stored is passed by without an error or a log line.
    log.clear();
    run(file);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 1);
}

// Every column of the rows a purchase document stores: the header with the net
// and VAT sums of its classes, a line found by barcode, one by supplier code and
// one of a rate in no class, and the payment of the series' first pay mode.
TEST_F(OkPurchasesTest, TheStoredRowsOfAPurchaseDocumentKeepEveryColumn)
{
    // Adds class 2 at 13 percent, so the second line falls into a different class from the first.
    // No class has 17 percent, which the third line uses.
    exec(QStringLiteral(
        "UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (2, 'Β', 13, 13) "
        "MATCHING (VAT_ID)"));
    const QString afm = QStringLiteral("099999999");
    const QString code = QStringLiteral("ΤΙΠ-Α-90");
    // Three lines of one document. The second has an unknown barcode and is found by supplier code
    // 100200, yet it keeps its own barcode 5209999999999 when stored.
    run({ PurchaseLine(
              afm, QStringLiteral("ΤΙΠ"), code, QStringLiteral("100200"), QStringLiteral("5201234567890"), 1),
        PurchaseLine(afm, QStringLiteral("ΤΙΠ"), code, QStringLiteral("100200"),
            QStringLiteral("5209999999999"), 2, QStringLiteral("13"), QStringLiteral("3")),
        PurchaseLine(afm, QStringLiteral("ΤΙΠ"), code, QStringLiteral("100200"),
            QStringLiteral("5201234567890"), 3, QStringLiteral("17")) });
    // Asserted, not merely expected, because without a stored document the RC_ID read next would
    // be meaningless.
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const int rcId = value(QStringLiteral("SELECT RC_ID FROM RECEIPT WHERE RC_NO = '90'")).toInt();
    const QStringList rows = StoredDocumentRows(DataMod->IBTransaction, rcId, 1);
    // RC_VALUE is 12.4, the document total that each line repeats, not 3 x 12.4 = 37.2. Classes 2
    // and 3 each get net 10 and VAT 2.4, the VAT being the line's own amount and not 13 percent of
    // 10. The 17 percent line adds to no class sum, and its row shows neither VAT_CODE nor
    // VAT_DATA. The barcode ends in RC_ID padded to eight digits, so 7 would give 00000007.
    EXPECT_EQ(rows,
        (QStringList {
            QStringLiteral(
                "RECEIPT: RC_ID=%1; RC_POS=1; RC_DATE=2024-03-05; RC_TIME=09:15:30.000; RC_KIND=22; "
                "DS_ID=40; RC_NO=90; ACC_ID=10; RC_OPERATOR=1; RC_STATE=0; RC_VALUE=12.400; "
                "RC_TOTNV1=0.000; RC_TOTNV2=10.000; RC_TOTNV3=10.000; RC_TOTNV4=0.000; RC_TOTNV5=0.000; "
                "RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=0.000; RC_TOTFV2=2.400; "
                "RC_TOTFV3=2.400; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; "
                "RC_TOTFV8=0.000; RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; CA_POS=1; PA_ID=1; WH_ID=1; "
                "TR_ID=1; RC_BARCODE=R999999999%2; RC_PTDEB=0.00; RC_PTDEB2=0.00; RC_PTCRED=0.00; "
                "RC_PTCRED2=0.00; RC_CARDNUM=0; REC_VERSION=1")
                .arg(rcId)
                .arg(rcId, 8, 10, QChar(u'0')),
            QStringLiteral(
                "ITEMSALE: IS_ID=1; RC_ID=%1; IS_POS=1; IS_KIND=22; IP_ID=1; IT_BARCODE=5201234567890; "
                "IS_QUANT=2.000; IS_PRICE=5.0000; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=10.000; "
                "IS_VALUE=12.40; VAT_CODE=Γ; VAT_DATA=24.000; IS_DATE=2024-03-05; IS_TIME=09:15:30.000; "
                "ACC_ID=10; REC_VERSION=1")
                .arg(rcId),
            QStringLiteral(
                "ITEMSALE: IS_ID=2; RC_ID=%1; IS_POS=1; IS_KIND=22; IP_ID=1; IT_BARCODE=5209999999999; "
                "IS_QUANT=3.000; IS_PRICE=5.0000; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=10.000; "
                "IS_VALUE=12.40; VAT_CODE=Β; VAT_DATA=13.000; IS_DATE=2024-03-05; IS_TIME=09:15:30.000; "
                "ACC_ID=10; REC_VERSION=2")
                .arg(rcId),
            QStringLiteral(
                "ITEMSALE: IS_ID=3; RC_ID=%1; IS_POS=1; IS_KIND=22; IP_ID=1; IT_BARCODE=5201234567890; "
                "IS_QUANT=2.000; IS_PRICE=5.0000; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=10.000; "
                "IS_VALUE=12.40; IS_DATE=2024-03-05; IS_TIME=09:15:30.000; ACC_ID=10; REC_VERSION=3")
                .arg(rcId),
            QStringLiteral(
                "PAYMENT: PT_ID=1; RC_ID=%1; PT_POS=1; PK_ID=41; PM_ID=1; PT_VALUE=12.400; "
                "PT_CURRVALUE=12.400; PT_DATE=2024-03-05; PT_TIME=09:15:30.000; ACC_ID=10; REC_VERSION=1")
                .arg(rcId) }))
        << rows.join(u'\n').toStdString();
}

// On-line posting of headers, payments and lines on, in the fiscal year 2024.
class OkPurchasesPostingTest : public OkPurchasesTest
{
protected:
    void SetUp() override
    {
        // The database has to be open and seeded before the fiscal year is added, and posting is
        // switched on last so that the seeding runs before it.
        OkPurchasesTest::SetUp();
        AddFiscalYear([](const QString &sql) { exec(sql); }, 1, 2024);
        posting.emplace();
    }
    void TearDown() override
    {
        // Released before the base tear-down, the reverse of the set-up order, so the posting
        // setting ends while the database is still there.
        posting.reset();
        OkPurchasesTest::TearDown();
    }
    // Optional because the object must not be created with the fixture, which is constructed
    // before SetUp has prepared the database.
    std::optional<TOnlinePosting> posting;

    // Every committed row of both totals.
    static QStringList totals()
    {
        value(QStringLiteral("SELECT 1 FROM RDB$DATABASE")); // reads what is committed
        // The literal in column T tells the two tables apart in the joined list, and the ORDER BY
        // clauses fix the row order, so two results can be compared as whole lists.
        return StoredRows(DataMod->IBTransaction,
                   QStringLiteral(
                       "SELECT 'ITEMPTOTAL' AS T, IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, "
                       "ITL_V1, ITL_V2 FROM ITEMPTOTAL ORDER BY FP_ID, IP_ID"))
            + StoredRows(DataMod->IBTransaction,
                QStringLiteral("SELECT 'ACCOUNTTOTAL' AS T, ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2 "
                               "FROM ACCOUNTTOTAL ORDER BY FP_ID, ACC_ID"));
    }

    QString line(const QString &code, int lineNo, const QString &quantity = QStringLiteral("2"))
    {
        // The rate is spelled out only because the quantity follows it in PurchaseLine's defaulted
        // parameters.
        return PurchaseLine(QStringLiteral("099999999"), QStringLiteral("ΤΙΠ"), code,
            QStringLiteral("100200"), QStringLiteral("5201234567890"), lineNo, QStringLiteral("24"),
            quantity);
    }
};

TEST_F(OkPurchasesPostingTest, APurchasePostsItsHeaderLinesAndPaymentIntoTheTotals)
{
    run({ line(QStringLiteral("ΤΙΠ-Α-91"), 1), line(QStringLiteral("ΤΙΠ-Α-91"), 2, QStringLiteral("3")) });
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Kind 22 moves the lines' net value, not their quantity; header and payment credit the supplier.
    const QStringList rows = totals();
    // ITL_V1 is 20, two lines of net 10, although the second has quantity 3. ATL_V2 is 24.8:
    // header 12.4 plus payment 12.4, each counted once for the document and not once per line. The
    // document of 5 March lands in period 3.
    EXPECT_EQ(rows,
        (QStringList { QStringLiteral("T=ITEMPTOTAL; IP_ID=1; IT_ID=1; ITL_TYPE=1; FP_ID=3; WH_ID=1; "
                                      "ITL_Q1=0.000; ITL_Q2=0.000; ITL_V1=20.000; ITL_V2=0.000"),
            QStringLiteral("T=ACCOUNTTOTAL; ACC_ID=10; ATL_TYPE=1; FP_ID=3; ATL_V1=0.000; "
                           "ATL_V2=24.800") }))
        << rows.join(u'\n').toStdString();
}

// A database error in the middle of a document (a line whose quantity its column
// cannot hold) stops the run; the dialog's transaction is committed later all the
// same, and then neither the document's header and first line nor what they
// posted may be there.
TEST_F(OkPurchasesPostingTest, ADatabaseErrorInADocumentLeavesNoneOfItsRowsNorItsPosting)
{
    // A good document first, so that there are totals to compare with. With empty totals the final
    // comparison could not show that earlier posting is left untouched.
    run({ line(QStringLiteral("ΤΙΠ-Α-91"), 1) });
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QStringList before = totals();
    ASSERT_FALSE(before.isEmpty());

    // 99999999 has eight digits and so passes the number check of the import; the failure comes
    // from the database, when the first line of the document has already been handled. The
    // exception also skips the commit in run.
    EXPECT_THROW(run({ line(QStringLiteral("ΤΙΠ-Α-92"), 1),
                     line(QStringLiteral("ΤΙΠ-Α-92"), 2, QStringLiteral("99999999")) }),
        fb::DatabaseError);
    // Committing the transaction that saw the error is the point of the test: had the import left
    // partial rows in it, this would make them permanent.
    transaction->commit();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_NO = '92'")).toInt(), 0);
    // The single rows counted here and below belong to document 91.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM PAYMENT")).toInt(), 1);
    EXPECT_EQ(totals(), before);
}

TEST_F(OkPurchasesTest, UnknownItemsUnmappedTypesAndSuppliersCreateNothing)
{
    // Document 78 has one good line and one whose barcode and supplier code are both unknown; the
    // good line alone does not get it created. Document 79 has an unmapped type as well as an AFM
    // without an account.
    run({PurchaseLine(QStringLiteral("099999999"), QStringLiteral("ΤΙΠ"), QStringLiteral("ΤΙΠ-Α-78"),
                      QStringLiteral("100200"), QStringLiteral("5201234567890"), 1),
         PurchaseLine(QStringLiteral("099999999"), QStringLiteral("ΤΙΠ"), QStringLiteral("ΤΙΠ-Α-78"),
                      QStringLiteral("999999"), QStringLiteral("5209999999999"), 2),
         PurchaseLine(QStringLiteral("011111111"), QStringLiteral("ΧΧΧ"), QStringLiteral("ΧΧΧ-Β-79"),
                      QStringLiteral("100200"), QStringLiteral("5201234567890"), 1)});
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt(), 0);
    EXPECT_EQ(errors.filter(QStringLiteral("ΤΙΠ-Α-78|")).size(), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("ΤΙΠ-Α-78|Το είδος Γάλα με κωδικό 999999 δεν βρέθηκε.")));
    // Both reasons are reported for the same document, so the checks do not stop at the first one
    // that fails.
    EXPECT_TRUE(errors.contains(QStringLiteral("ΧΧΧ-Β-79|Δεν υπάρχει αντιστοίχιση του κωδικού ΧΧΧ με την εφαρμογή.")));
    EXPECT_TRUE(errors.contains(QStringLiteral("ΧΧΧ-Β-79|Δεν υπάρχει αντιστοιχισμένος προμηθευτής στην εφαρμογή.")));
}

// A line whose number, date or text the staging row cannot take refuses its whole
// document, named by file, line and field; the other documents of the file are created.
TEST_F(OkPurchasesTest, AMalformedLineRefusesItsDocumentByNameAndTheOthersGoOn)
{
    const auto line = [](const QString &code, int lineNo, const QString &quantity) {
        return PurchaseLine(QStringLiteral("099999999"), QStringLiteral("ΤΙΠ"), code,
            QStringLiteral("100200"), QStringLiteral("5201234567890"), lineNo, QStringLiteral("24"),
            quantity);
    };
    // The line is split to reach fields that PurchaseLine sets itself or to replace one after
    // building. Index 4 is field 5, the date, and index 7 is field 8, the code, here 28 characters
    // long against the 20 allowed.
    QStringList badDate = line(QStringLiteral("ΤΙΠ-Α-84"), 1, QStringLiteral("2")).split(QChar(0x1E));
    badDate[4] = QStringLiteral("32/03/2024");
    QStringList longCode = line(QStringLiteral("ΤΙΠ-Α-85"), 1, QStringLiteral("2")).split(QChar(0x1E));
    longCode[7] = QStringLiteral("ΤΙΠ-Α-8512345678901234567890");
    transaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
    // Built here and not through run because FileName has to be set: it appears in the refusal
    // messages.
    TOkPurchaseImport import(*transaction, 1, 1);
    import.FileName = QStringLiteral("ago12");
    import.Log = [this](const QString &text) { log << text;
};
import.Error = [this](const QString &code, const QString &comment) { errors << code + u'|' + comment;
}
;
import.ClearStaging();
import.ImportLines({ line(QStringLiteral("ΤΙΠ-Α-81"), 1, QStringLiteral("2")),
    line(QStringLiteral("ΤΙΠ-Α-81"), 2, QStringLiteral("δύο")),
    line(QStringLiteral("ΤΙΠ-Α-82"), 1, QStringLiteral("3")),
    line(QStringLiteral("ΤΙΠ-Α-83"), 1, QStringLiteral("12345678901234567890")), badDate.join(QChar(0x1E)),
    longCode.join(QChar(0x1E)) });
transaction->commitRetaining();
EXPECT_EQ(errors,
    (QStringList {
        QStringLiteral("ΤΙΠ-Α-81|Αρχείο ago12, γραμμή 2, πεδίο 16: δεν είναι αριθμός «δύο». Η γραμμή δεν "
                       "καταχωρήθηκε."),
        QStringLiteral("ΤΙΠ-Α-83|Αρχείο ago12, γραμμή 4, πεδίο 16: αριθμός εκτός ορίων "
                       "«12345678901234567890». Η γραμμή δεν καταχωρήθηκε."),
        QStringLiteral("ΤΙΠ-Α-84|Αρχείο ago12, γραμμή 5, πεδίο 5: δεν είναι ημερομηνία «32/03/2024». Η "
                       "γραμμή δεν καταχωρήθηκε."),
        QStringLiteral("ΤΙΠ-Α-8512345678901234567890|Αρχείο ago12, γραμμή 6, πεδίο 8: πάνω από 20 "
                       "χαρακτήρες. Η γραμμή δεν καταχωρήθηκε.") }));
EXPECT_TRUE(log.contains(QStringLiteral("Το παραστατικό ΤΙΠ-Α-81 δεν καταχωρήθηκε.")));
EXPECT_EQ(value(QStringLiteral("SELECT LIST(RC_NO) FROM RECEIPT")).toString(), QStringLiteral("82"))
    << "a document is created whole or not at all";
// Only the quantity 3 of document 82 is there; the valid first line of 81 would have made the sum
// 5.
EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(IS_QUANT) FROM ITEMSALE")).toDouble(), 3);
}

// One document per document code: a code whose lines disagree on a field of the
// header is refused whole and named, never stored once per value with every line
// in each; the other codes of the file are stored. The corrected file, imported in
// the same dialog, stores the document once.
TEST_F(OkPurchasesTest, ACodeWhoseLinesDisagreeOnTheHeaderIsRefusedWhole)
{
    // The second type needs a mapped series of its own. Otherwise the case that changes the type
    // could be refused for the missing mapping and would not test the disagreement.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, PA_ID) VALUES (41, 'ΔΑΠ', 'Δελτίο', "
                        "26, 1)"));
    exec(QStringLiteral("UPDATE OKREF SET REF_ID = 41 WHERE REF_TYPE = 2 AND OK_RDATA = 'ΔΑΠ'"));
    const QString code = QStringLiteral("ΤΙΠ-Α-1003");
    const auto line = [&code](int lineNo) {
        return PurchaseLine(QStringLiteral("099999999"), QStringLiteral("ΤΙΠ"), code, QStringLiteral("100200"),
                            QStringLiteral("5201234567890"), lineNo).split(QChar(0x1E));
    };
    struct Case
    {
        const char *name;
        int field; // of the second line, from 1
        QString value;
        QString named;
    };
    // The conflicting values are named in ascending order, not in file order: ΔΑΠ and 099999998
    // come from the second line but are listed first. Totals appear as parsed numbers, 12.4 and
    // not 12,40.
    const Case cases[] = {
        {"another date", 5, QStringLiteral("06/03/2024"), QStringLiteral("πεδίο 5 (05/03/2024, 06/03/2024)")},
        {"another mapped type", 6, QStringLiteral("ΔΑΠ"), QStringLiteral("πεδίο 6 (ΔΑΠ, ΤΙΠ)")},
        {"another supplier", 1, QStringLiteral("099999998"), QStringLiteral("πεδίο 1 (099999998, 099999999)")},
        {"another total", 11, QStringLiteral("24,80"), QStringLiteral("πεδίο 11 (12.4, 24.8)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Documents 1003 and 1004 are left from the previous case and would be passed by as
        // already stored, so each case starts without them.
        exec(QStringLiteral("DELETE FROM RECEIPT"));
        errors.clear();
        log.clear();
        QStringList second = line(2);
        // Only the second of three lines is altered. The lines before and after it agree, and
        // still neither of them may be stored.
        second[c.field - 1] = c.value;
        const QStringList other = PurchaseLine(QStringLiteral("099999999"), QStringLiteral("ΤΙΠ"),
                                               QStringLiteral("ΤΙΠ-Α-1004"), QStringLiteral("100200"),
                                               QStringLiteral("5201234567890"), 1)
                                      .split(QChar(0x1E));
        transaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        TOkPurchaseImport import(*transaction, 1, 1);
        import.Log = [this](const QString &text) { log << text; };
        import.Error = [this](const QString &document, const QString &comment) { errors << document + u'|' + comment; };
        import.ClearStaging();
        import.ImportLines({line(1).join(QChar(0x1E)), second.join(QChar(0x1E)), line(3).join(QChar(0x1E)),
                            other.join(QChar(0x1E))});
        transaction->commitRetaining();
        // Exactly one error is expected, even for the supplier case, whose AFM 099999998 has no
        // account in the seeded data: the disagreement is the only thing reported.
        EXPECT_EQ(errors, QStringList{code + QStringLiteral("|Οι γραμμές του παραστατικού διαφέρουν: ") + c.named
                                      + QStringLiteral(". Το παραστατικό δεν καταχωρήθηκε.")});
        EXPECT_TRUE(log.contains(QStringLiteral("Το παραστατικό ΤΙΠ-Α-1003 δεν καταχωρήθηκε.")));
        EXPECT_EQ(value(QStringLiteral("SELECT LIST(RC_NO) FROM RECEIPT")).toString(), QStringLiteral("1004"));

        // The corrected file in the same dialog: the code's document, once, with its three lines.
        errors.clear();
        import.ImportLines({line(1).join(QChar(0x1E)), line(2).join(QChar(0x1E)), line(3).join(QChar(0x1E)),
                            other.join(QChar(0x1E))});
        transaction->commitRetaining();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        // Quantity 6 is three lines of 2, so the refused lines staged earlier are not counted
        // again, although ClearStaging is not repeated. Document 1004 was stored by the first
        // import and stays single with quantity 2.
        EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                             QStringLiteral("SELECT R.RC_NO, R.RC_DATE, R.DS_ID, (SELECT SUM(S.IS_QUANT) FROM ITEMSALE S "
                                            "WHERE S.RC_ID = R.RC_ID AND S.IS_POS = R.RC_POS) AS QUANT FROM RECEIPT R "
                                            "ORDER BY R.RC_NO")),
                  (QStringList{QStringLiteral("RC_NO=1003; RC_DATE=2024-03-05; DS_ID=40; QUANT=6.000"),
                               QStringLiteral("RC_NO=1004; RC_DATE=2024-03-05; DS_ID=40; QUANT=2.000")}));
        transaction.reset();
    }
}

// Two stations importing one file at the same time, over a server when one runs: the
// first stands inside the insert of its document's header, not committed, when
// the second comes to the same document. The second waits for the first's commit
// and then passes the document by, saying so; the document and its posting are there
// once, for each posting setting a new database can have. The series is a delivery
// note's (kind 26), which writes no markup.
class OkPurchasesStationsTest : public OkPurchasesTest
{
protected:
    QString databasePath() const override
    {
        // With a server, its prefix and a colon are put before the path; without one, the plain
        // local path is used.
        return TestDatabase::serverPrefix().isEmpty() ? db.path() : TestDatabase::serverPrefix() + u':' + db.path();
    }
};

TEST_F(OkPurchasesStationsTest, TwoStationsImportingOneFileStoreEachDocumentOnce)
{
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, PA_ID) VALUES (41, 'ΔΑΠ', "
                        "'Δελτίο Παραλαβής', 26, 1)"));
    exec(QStringLiteral("UPDATE OKREF SET REF_ID = 41 WHERE REF_TYPE = 2 AND OK_RDATA = 'ΔΑΠ'"));
    // Path and parameters are taken from the open connection so that both stations attach to the
    // same database in the same way.
    const QString path = DataMod->IBase.databaseName();
    const QStringList params = DataMod->IBase.params();
    THeldInserts held(path, params, QStringLiteral("RECEIPT"));
    for (const bool posting : {false, true}) {
        SCOPED_TRACE(posting ? "posting on" : "posting off");
        // Lines and payments go before the receipts they refer to. The second pass needs the
        // document gone, or the first station would pass it by and never reach the insert it is to
        // be held in.
        for (const char *table : {"ITEMSALE", "PAYMENT", "RECEIPT"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        exec(QStringLiteral("DELETE FROM ACCOUNTTOTAL"));
        // Runs in the second pass only, so the fiscal year is added once.
        if (posting)
            AddFiscalYear([](const QString &sql) { exec(sql); }, 1, 2024);
        const TOnlinePosting switched(posting);
        const QStringList file{PurchaseLine(QStringLiteral("099999999"), QStringLiteral("ΔΑΠ"),
                                            QStringLiteral("ΔΑΠ-Α-91"), QStringLiteral("100200"),
                                            QStringLiteral("5201234567890"), 1)};
        // Each station has a connection of its own, since waiting for another's uncommitted work
        // needs separate transactions. Members are destroyed in reverse order, so the thread goes
        // before the log and transaction it uses, and the transaction before its connection.
        struct Station
        {
            fb::Connection connection;
            std::unique_ptr<fb::Transaction> transaction;
            QStringList log;
            QString failure;
            std::unique_ptr<TStationThread> thread;
            bool Done() const { return thread && thread->Done(); }
        };
        Station first, second;
        for (Station *station : {&first, &second}) {
            station->connection.setDatabaseName(path);
            station->connection.setParams(params);
            station->connection.open();
            station->transaction = std::make_unique<fb::Transaction>(&station->connection);
            // The same transaction parameters as the application's, because they govern how a
            // transaction meets rows that another has not committed.
            station->transaction->setParams(DataMod->IBTransaction.params());
        }
        // The hold is tied to the first station's attachment, so the second is not stopped by it
        // and any wait of its own comes from the import.
        held.Hold(AttachmentOf(*first.transaction));
        const auto run = [&file](Station &station) {
            // A failure is kept as text and checked by the test's thread after the join. The plain
            // commit ends the station's transaction, which is what lets the other station go on.
            station.thread = std::make_unique<TStationThread>([&station, &file] {
                try {
                    TOkPurchaseImport import(*station.transaction, 1, 1);
                    import.Log = [&station](const QString &text) { station.log << text; };
                    import.ClearStaging();
                    import.ImportLines(file);
                    station.transaction->commit();
                } catch (const std::exception &error) {
                    station.failure = QString::fromUtf8(error.what());
                }
            });
        };
        run(first);
        ASSERT_TRUE(WaitUntilRunning(path, params, AttachmentOf(*first.transaction), {QStringLiteral("INSERT INTO RECEIPT")},
                                     [&first] { return first.Done(); }))
            << "the first station stands inside its header's insert";
        // Started only after the first is known to be inside its insert, so the order of the two
        // does not depend on thread timing.
        run(second);
        // The second comes to the document while the first holds it uncommitted, and
        // waits there; where nothing held a document, it would store it a second time
        // (and with posting on, wait at the totals the first posted).
        const bool waited = WaitUntilRunning(path, params, AttachmentOf(*second.transaction),
                                             {QStringLiteral("DOCCLAIM"), QStringLiteral("TOTAL")},
                                             [&second] { return second.Done(); });
        // The result of the wait is kept and checked only after the joins, so the held insert is
        // released and both threads finish whatever it was. Log and failure are read after that,
        // when no thread writes them any more.
        held.Release();
        first.thread->Join();
        second.thread->Join();
        EXPECT_TRUE(waited) << "the second station waits for the first";
        EXPECT_TRUE(first.failure.isEmpty()) << first.failure.toStdString();
        EXPECT_TRUE(second.failure.isEmpty()) << second.failure.toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM PAYMENT")).toInt(), 1);
        if (posting) {
            // A document posted twice would give 24.8 here. With posting off there are no totals
            // to compare.
            EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(ATL_V1) + SUM(ATL_V2) FROM ACCOUNTTOTAL")).toDouble(),
                             12.4)
                << "what one document posts, once";
        }
        EXPECT_TRUE(second.log.contains(
            QStringLiteral("Το παραστατικό ΔΑΠ-Α-91 καταχωρήθηκε από άλλη εισαγωγή και δεν καταχωρήθηκε ξανά.")))
            << second.log.join(u'\n').toStdString();
    }
}

} // namespace

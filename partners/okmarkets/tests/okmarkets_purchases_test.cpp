#include <partners/okmarkets/OkPurchases.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/EConvertError.h>
#include <partners/okmarkets/tests/okdatabasetest.h>

#include <gtest/gtest.h>

using namespace OkPurchases;

namespace {

TEST(OkPurchasesFormatTest, DocumentNumbersAndNumbers)
{
    EXPECT_EQ(DocNumberOf(QStringLiteral("ΤΙΠ-Α-12345")), QStringLiteral("12345"));
    EXPECT_EQ(DocNumberOf(QStringLiteral("ΤΙΠ-12345")), QStringLiteral("ΤΙΠ#12345"));
    EXPECT_EQ(DocNumberOf(QStringLiteral("12345")), QStringLiteral("12345"));
    EXPECT_DOUBLE_EQ(ParseOkNumber(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_DOUBLE_EQ(ParseOkNumber(QStringLiteral("-2,25")), -2.25);
    EXPECT_THROW(ParseOkNumber(QString()), EConvertError);
    EXPECT_THROW(ParseOkNumber(QStringLiteral("1,2x")), EConvertError);
}

// A purchase line of the chain's file: the 25 fields joined by 0x1E.
QString PurchaseLine(const QString &afm, const QString &type, const QString &code, const QString &itemCode,
                     const QString &barcode, int lineNo, const QString &vat = QStringLiteral("24"),
                     const QString &quantity = QStringLiteral("2"))
{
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
        OkDatabaseTest::SetUp();
        exec(QStringLiteral("UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (3, 'Γ', 24, 24) "
                            "MATCHING (VAT_ID)"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM) VALUES (10, 1, 'S1', "
                            "'ΟΚ', '099999999')"));
        exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC, PM1_ID) VALUES (1, '1', 'Μετρητά', 1)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, PA_ID) VALUES (40, 'ΤΑΓ', 'Αγορά', "
                            "22, 1)"));
        exec(QStringLiteral("UPDATE OKREF SET REF_ID = 40 WHERE REF_TYPE = 2 AND OK_RDATA = 'ΤΙΠ'"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_SUPCODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (1, 'A1', "
                            "'100200', 'Γάλα', 'Γάλα', 1)"));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1) VALUES (1, 1, "
                            "'5201234567890', '2020-01-01')"));
    }



    void run(const QStringList &lines)
    {
        if (!transaction)
            transaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        TOkPurchaseImport import(*transaction, 1, 1);
        import.Log = [this](const QString &text) { log << text; };
        import.Error = [this](const QString &code, const QString &comment) { errors << code + u'|' + comment; };
        import.ClearStaging();
        import.ImportLines(lines);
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
    EXPECT_EQ(value(QStringLiteral("SELECT IP_ID FROM ITEMSALE WHERE IT_BARCODE = '5201234567890'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT RC_TOTNV3 FROM RECEIPT WHERE RC_NO = '77'")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PT_VALUE FROM PAYMENT")).toDouble(), 12.4);
    EXPECT_EQ(value(QStringLiteral("SELECT RC_BARCODE FROM RECEIPT WHERE RC_NO = '77'")).toString().left(10),
              QStringLiteral("R999999999"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IT_MARKUP FROM ITEM WHERE IT_ID = 1")).toDouble(), -67.9)
        << "((1.99 / 1.24) / 5 - 1) x 100";
    log.clear();
    run(file);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 1);
}

TEST_F(OkPurchasesTest, UnknownItemsUnmappedTypesAndSuppliersCreateNothing)
{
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
    EXPECT_TRUE(errors.contains(QStringLiteral("ΧΧΧ-Β-79|Δεν υπάρχει αντιστοίχιση του κωδικού ΧΧΧ με την εφαρμογή.")));
    EXPECT_TRUE(errors.contains(QStringLiteral("ΧΧΧ-Β-79|Δεν υπάρχει αντιστοιχισμένος προμηθευτής στην εφαρμογή.")));
}

TEST_F(OkPurchasesTest, ABadNumberStopsTheRunAndKeepsCommittedDocuments)
{
    run({PurchaseLine(QStringLiteral("099999999"), QStringLiteral("ΤΙΠ"), QStringLiteral("ΤΙΠ-Α-80"),
                      QStringLiteral("100200"), QStringLiteral("5201234567890"), 1)});
    try {
        run({PurchaseLine(QStringLiteral("099999999"), QStringLiteral("ΤΙΠ"), QStringLiteral("ΤΙΠ-Α-81"),
                          QStringLiteral("100200"), QStringLiteral("5201234567890"), 1, QStringLiteral("24"),
                          QStringLiteral("δύο"))});
        FAIL() << "a bad number stops the run";
    } catch (const EConvertError &error) {
        EXPECT_EQ(QString::fromStdString(error.what()), QStringLiteral("Το 'δύο' δεν είναι έγκυρος αριθμός"));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_NO = '80'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_NO = '81'")).toInt(), 0);
}

} // namespace

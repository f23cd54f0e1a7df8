#include "transferfixture.h"

#include <QRegularExpression>

namespace {

// A branch (slot 1) whose sales documents name three items, and a head office (slot
// 2) that has the first under another id and an older description, the second as
// the branch has it, and not the third. The documents' lines meet the items in
// turn: B1, B2 | B2, B1 | B3 | B1, B3.
class LookupCacheTest : public TransferTest
{
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        for (TIBData *db : {&source, &target}) {
            Exec(*db, QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
            Exec(*db, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (10, 'ΤΔΑ', "
                                     "'Τιμολόγιο', 41)"));
            Exec(*db, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (60, 'C1', "
                                     "'Πελάτης', 2)"));
        }
        AddItem(target, 1, QStringLiteral("I1"), QStringLiteral("Παλιό"), QStringLiteral("B1"));
        AddItem(target, 2, QStringLiteral("I2"), QStringLiteral("Δεύτερο"), QStringLiteral("B2"));
        AddItem(source, 5, QStringLiteral("I1"), QStringLiteral("Νέο"), QStringLiteral("B1"));
        AddItem(source, 6, QStringLiteral("I2"), QStringLiteral("Δεύτερο"), QStringLiteral("B2"));
        AddItem(source, 7, QStringLiteral("I3"), QStringLiteral("Τρίτο"), QStringLiteral("B3"));
        Exec(target, QStringLiteral("ALTER SEQUENCE ITEM_SEQ RESTART WITH 100"));
        Exec(target, QStringLiteral("ALTER SEQUENCE ITEMPRICE_SEQ RESTART WITH 200"));
        const QList<QStringList> documents{{"B1", "B2"}, {"B2", "B1"}, {"B3"}, {"B1", "B3"}};
        int line = 0;
        for (int document = 1; document <= int(documents.size()); ++document) {
            Exec(source, QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, "
                                        "ACC_ID, RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (%1, 7, '2024-03-01', "
                                        "'10:00', 41, 10, '%1', 60, 0, 0, 'F', 1)")
                             .arg(document));
            for (const QString &barcode : documents.at(document - 1)) {
                ++line;
                Exec(source, QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_DATE, IS_TIME, ACC_ID, "
                                            "IP_ID, IT_BARCODE, IS_QUANT) VALUES (%1, %2, 7, '2024-03-01', '10:00', 60, "
                                            "%3, '%4', 1)")
                                 .arg(line)
                                 .arg(document)
                                 .arg((barcode.back().digitValue() + 4) * 10 + 1)
                                 .arg(barcode));
            }
            Exec(source, QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_DATE, PT_TIME, ACC_ID, "
                                        "PT_VALUE) VALUES (%1, %1, 7, 1, '2024-03-01', '10:00', 60, %2)")
                             .arg(document)
                             .arg(10 + document));
        }
        Select(QStringLiteral("RECEIPT,2"));
    }

    // An item with one price row of the barcode (price row id: the item's id and 1).
    static void AddItem(TIBData &db, int id, const QString &code, const QString &description, const QString &barcode)
    {
        Exec(db, QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES (%1, "
                                "'%2', '%3', '%3', 1, '2024-01-01')")
                     .arg(id)
                     .arg(code, description));
        Exec(db, QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, VAT_CODE) "
                                "VALUES (%1, %2, '%3', 2.5, '2024-01-01', '1')")
                     .arg(id * 10 + 1)
                     .arg(id)
                     .arg(barcode));
    }

    // The head office's lines by document, each "barcode:item code" through the
    // price row it names.
    std::string StoredLines()
    {
        return Value(target, QStringLiteral(
                                 "SELECT LIST(L, ' ') FROM (SELECT S.RC_ID || '.' || S.IT_BARCODE || ':' || "
                                 "COALESCE(I.IT_CODE, '?') AS L FROM ITEMSALE S LEFT JOIN ITEMPRICE P ON P.IP_ID = "
                                 "S.IP_ID AND P.IT_BARCODE = S.IT_BARCODE LEFT JOIN ITEM I ON I.IT_ID = P.IT_ID "
                                 "ORDER BY S.RC_ID, S.IS_ID)"))
            .toString()
            .toStdString();
    }

    int Announced(const QString &pattern) const
    {
        return int(messages.filter(QRegularExpression(pattern)).size());
    }
};

// An item met again is the one the run stored or changed, not the one it read first:
// the new item is stored once, the changed one changed once, and every line names
// the head office's own price row.
TEST_F(LookupCacheTest, AnItemMetAgainIsTheOneTheRunStoredOrChanged)
{
    ASSERT_TRUE(RunOk());
    EXPECT_EQ(StoredLines(), "1.B1:I1 1.B2:I2 2.B2:I2 2.B1:I1 3.B3:I3 4.B1:I1 4.B3:I3");
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'I3'")), 1);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = 'B3'")), 1);
    EXPECT_EQ(Value(target, QStringLiteral("SELECT IT_DESC FROM ITEM WHERE IT_ID = 1")).toString(), QStringLiteral("Νέο"));
    EXPECT_EQ(Announced(QStringLiteral("^  Μεταβολή \"Είδη Αποθήκης\"")), 1) << Messages();
    EXPECT_EQ(Announced(QStringLiteral("^  Εισαγωγή \"Είδη Αποθήκης\"")), 1) << Messages();

    // The branch's next run, on the same engine (the next table of its import),
    // finds what this one stored.
    Exec(source, QStringLiteral("UPDATE RECEIPT SET RC_COMMENT = 'ξανά' WHERE RC_ID = 4"));
    Select(QStringLiteral("RECEIPT,2"), commits.last());
    ASSERT_TRUE(RunOk());
    EXPECT_EQ(StoredLines(), "1.B1:I1 1.B2:I2 2.B2:I2 2.B1:I1 3.B3:I3 4.B1:I1 4.B3:I3");
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ITEM")), 3);
}

// A document skipped after its line stored a new item takes the item with it: the
// next document that names the item stores it again and names that one.
TEST_F(LookupCacheTest, ADocumentSkippedTakesTheItemItStoredWithIt)
{
    Exec(target, QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'payment refused'"));
    Exec(target, QStringLiteral("CREATE TRIGGER TEST_REFUSE FOR PAYMENT BEFORE INSERT AS BEGIN "
                                "IF (NEW.PT_VALUE = 13) THEN EXCEPTION E_TEST_REFUSED; END"));
    engine->OnRowError = [](const TRowError &) { return TRowErrorAction::Skip; };
    ASSERT_TRUE(RunOk());
    EXPECT_EQ(engine->RowsSkipped, 1);
    EXPECT_EQ(StoredLines(), "1.B1:I1 1.B2:I2 2.B2:I2 2.B1:I1 4.B1:I1 4.B3:I3");
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'I3'")), 1);
}

// What was found in one database is never taken for another's: the branch's items,
// met while its prices are sent to it, are not the head office's when the branch's
// documents come in on the same engine (the steps of one branch's update).
TEST_F(LookupCacheTest, RowsFoundInTheBranchAreNotTakenForTheHeadOfficesOwn)
{
    Exec(target, QStringLiteral("UPDATE ITEM SET IT_DESC = 'Νέο', IT_DESC2 = 'Νέο' WHERE IT_ID = 1"));
    engine->SetDatabase(1, &target);
    engine->SetDatabase(2, &source);
    engine->Direction = 1;
    Select(QStringLiteral("ITEMPRICE,1"));
    ASSERT_TRUE(RunOk());
    ASSERT_EQ(Count(source, QStringLiteral("SELECT COUNT(*) FROM ITEM")), 3) << "the branch's items found by their codes";

    engine->SetDatabase(1, &source);
    engine->SetDatabase(2, &target);
    engine->Direction = 0;
    Select(QStringLiteral("RECEIPT,2"));
    ASSERT_TRUE(RunOk());
    EXPECT_EQ(StoredLines(), "1.B1:I1 1.B2:I2 2.B2:I2 2.B1:I1 3.B3:I3 4.B1:I1 4.B3:I3");
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_ID = 1")), 1);
}

} // namespace

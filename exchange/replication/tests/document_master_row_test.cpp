#include "transferfixture.h"

// A sales document's lines and payment take what their master holds at the target:
// the document's identifier and, for a line or payment that names no customer, the
// document's customer as the target stores it. The customer C1 is 60 at the source
// and 80 at the target, C2 61 and 81. The source document names C1; its line L1 and
// its payment name no customer (0), its line L2 names C2.
struct MasterRowCase
{
    const char *name;
    // Statements run at the target before the transfer, one a line.
    const char *targetBefore;
    // The document travels once before the statements run, and again after them.
    bool sentBefore;
    // The target's lines afterwards, "barcode:customer" by barcode, and the payment's customer.
    const char *lines;
    int paymentCustomer;
};

class DocumentMasterRow : public TransferTest, public ::testing::WithParamInterface<MasterRowCase>
{
protected:
    void Send()
    {
        engine = NewEngine();
        Select(QStringLiteral("RECEIPT,2"));
        EXPECT_TRUE(RunOk());
    }

    std::string StoredLines()
    {
        const auto rows = fb::SelectRows(target.IBTransaction,
            QStringLiteral("SELECT IT_BARCODE, ACC_ID FROM ITEMSALE ORDER BY IT_BARCODE"));
        QStringList lines;
        while (rows->next())
            lines.append(rows->asString(0) + u':' + QString::number(rows->asInt64(1)));
        return lines.join(u' ').toStdString();
    }
};

TEST_P(DocumentMasterRow, LinesAndPaymentsTakeTheDocumentAsTheTargetStoresIt)
{
    const MasterRowCase &c = GetParam();
    const QString series
        = QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (10, 'ΤΔΑ', "
                         "'Τιμολόγιο', 41)");
    const QString customer
        = QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES "
                         "(%1, '%2', 'Πελάτης %2', 2)");
    Exec(source, series);
    Exec(target, series);
    Exec(source, customer.arg(60).arg(QStringLiteral("C1")));
    Exec(source, customer.arg(61).arg(QStringLiteral("C2")));
    Exec(target, customer.arg(80).arg(QStringLiteral("C1")));
    Exec(target, customer.arg(81).arg(QStringLiteral("C2")));
    Exec(source,
        QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                       "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_COMMENT) VALUES (1, 7, '2024-03-01', "
                       "'10:00', 0, 10, '000001', 60, 0, 0, 'F', 1, 'Χονδρική')"));
    const QString line
        = QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_DATE, IS_TIME, ACC_ID, "
                         "IT_BARCODE, IS_QUANT) VALUES (%1, 1, 7, '2024-03-01', '10:00', %2, '%3', 1)");
    Exec(source, line.arg(1).arg(QStringLiteral("0"), QStringLiteral("L1")));
    Exec(source, line.arg(2).arg(QStringLiteral("61"), QStringLiteral("L2")));
    Exec(source,
        QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_DATE, PT_TIME, ACC_ID, "
                       "PT_VALUE) VALUES (1, 1, 7, 1, '2024-03-01', '10:00', 0, 12.5)"));

    if (c.sentBefore)
        Send();
    for (const QString &statement : QString::fromUtf8(c.targetBefore).split(u'\n', Qt::SkipEmptyParts))
        Exec(target, statement);
    Send();

    EXPECT_EQ(StoredLines(), c.lines) << Messages();
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM PAYMENT")), 1);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT ACC_ID FROM PAYMENT")), c.paymentCustomer);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM RECEIPT")), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentMasterRow,
    ::testing::Values(MasterRowCase { "new_document", "", false, "L1:80 L2:81", 80 },
        // Sent again unchanged: no update, the target's extra lines are replaced.
        MasterRowCase { "resent_unchanged",
            "INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_DATE, IS_TIME, IT_BARCODE, ACC_ID) VALUES (500, "
            "1, 7, "
            "'2024-03-01', '10:00', 'OLD', 81)",
            true, "L1:80 L2:81", 80 },
        // The target's document names the other customer: the update brings C1 and the
        // lines read the updated row, not the one found before it.
        MasterRowCase {
            "resent_to_another_customer", "UPDATE RECEIPT SET ACC_ID = 81", true, "L1:80 L2:81", 80 },
        // Lines of the document's key without the document: a new document still replaces them.
        MasterRowCase { "orphan_lines_at_the_target",
            "INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_DATE, IS_TIME, IT_BARCODE, ACC_ID) VALUES (500, "
            "1, 7, "
            "'2024-03-01', '10:00', 'OLD', 81)\n"
            "INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_DATE, PT_TIME, ACC_ID, PT_VALUE) VALUES "
            "(500, 1, "
            "7, 1, '2024-03-01', '10:00', 81, 1)",
            false, "L1:80 L2:81", 80 },
        // The target's own trigger changes the customer as the document is stored.
        MasterRowCase { "customer_set_by_a_target_trigger",
            "CREATE TRIGGER TEST_WHOLESALE FOR RECEIPT ACTIVE BEFORE INSERT POSITION 5 AS BEGIN "
            "IF (NEW.RC_COMMENT = 'Χονδρική') THEN NEW.ACC_ID = 81; END",
            false, "L1:81 L2:81", 81 }),
    [](const ::testing::TestParamInfo<MasterRowCase> &info) { return std::string(info.param.name); });

// The target's RECEIPT rows its own attachment has read through an index so far.
static int ReceiptRowsRead(TIBData &db)
{
    fb::Transaction snapshot(&db.IBase);
    return fb::SelectValue(snapshot,
        QStringLiteral(
            "SELECT COALESCE(SUM(R.MON$RECORD_IDX_READS + R.MON$RECORD_SEQ_READS), 0) FROM MON$ATTACHMENTS A "
            "JOIN MON$TABLE_STATS T ON T.MON$STAT_ID = A.MON$STAT_ID "
            "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID "
            "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND T.MON$TABLE_NAME = 'RECEIPT'"))
        .toInt();
}

// New documents are written without reading them back: their lines and payments take
// the document as its insert returned it.
TEST_F(TransferTest, NewDocumentsAreNotReadBackForTheirLines)
{
    Exec(source,
        QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (10, 'ΤΔΑ', 'Τ', 41)"));
    Exec(target,
        QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (10, 'ΤΔΑ', 'Τ', 41)"));
    Exec(source,
        QStringLiteral(
            "INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (60, 'C1', 'Π', 2)"));
    Exec(source,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3) DO BEGIN "
            "INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
            "RC_VATFLAG, "
            "RC_PRINTED, PA_ID) VALUES (:I, 7, '2024-03-01', '10:00', 0, 10, :I, 60, 0, 0, 'F', 1); "
            "INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_DATE, IS_TIME, ACC_ID, IT_BARCODE, IS_QUANT) "
            "VALUES "
            "(:I, :I, 7, '2024-03-01', '10:00', 60, 'B', 1); "
            "INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_DATE, PT_TIME, ACC_ID, PT_VALUE) VALUES "
            "(:I, :I, 7, 1, '2024-03-01', '10:00', 60, 1); I = I + 1; END END"));
    const int before = ReceiptRowsRead(target);
    Select(QStringLiteral("RECEIPT,2"));
    EXPECT_TRUE(RunOk());
    EXPECT_EQ(ReceiptRowsRead(target) - before, 0);
    EXPECT_EQ(Count(target,
                  QStringLiteral("SELECT COUNT(*) FROM ITEMSALE I JOIN RECEIPT R ON R.RC_ID = I.RC_ID "
                                 "AND R.RC_POS = I.IS_POS JOIN PAYMENT P ON P.RC_ID = R.RC_ID")),
        3);
}

#include "transferfixture.h"

namespace {

// The sales document with this number to the customer, at the source.
void AddSale(TIBData &db, int number, int account)
{
    TransferTest::Exec(db,
        QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, "
                       "ACC_ID, RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (%1, 7, '2024-03-01', "
                       "'10:00', 0, 10, '%2', %3, 0, 0, 'F', 1)")
            .arg(number)
            .arg(number, 6, 10, QChar(u'0'))
            .arg(account));
}

} // namespace

struct RowErrorCase
{
    const char *name;
    TRowErrorAction action;
    // The documents and the customers with their ids at the target afterwards (ids from
    // 101: the customer the refused sale brought took 102, and is gone).
    const char *documents;
    const char *customers;
};

class RowErrors : public TransferTest, public ::testing::WithParamInterface<RowErrorCase>
{
};

// A sale the head office refuses goes to the handler with its messages; skipped, its
// writes are undone (the new customer it brought too) and the run goes on, a later
// sale of the same customer bringing the customer again; stopped, the run ends as
// without a handler.
TEST_P(RowErrors, AFailedRowGoesToTheHandlerThatSkipsOrStops)
{
    const RowErrorCase &c = GetParam();
    for (TIBData *db : { &source, &target })
        Exec(*db,
            QStringLiteral(
                "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (10, 'ΤΔΑ', 'Τιμολόγιο', "
                "41)"));
    Exec(source,
        QStringLiteral(
            "INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (60, 'C1', 'Α', 2)"));
    Exec(source,
        QStringLiteral(
            "INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (61, 'C2', 'Β', 2)"));
    AddSale(source, 1, 60);
    AddSale(source, 2, 61);
    AddSale(source, 3, 61);
    Exec(target, QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'document refused'"));
    Exec(target,
        QStringLiteral("CREATE TRIGGER TEST_REFUSE FOR RECEIPT BEFORE INSERT AS BEGIN "
                       "IF (NEW.RC_NO = '000002' AND NOT EXISTS(SELECT 1 FROM RECEIPT WHERE RC_NO = '000001' "
                       "AND RC_COMMENT = 'again')) THEN EXCEPTION E_TEST_REFUSED; END"));
    Exec(target, QStringLiteral("ALTER SEQUENCE ACCOUNT_SEQ RESTART WITH 100"));
    const int version2 = Count(source, QStringLiteral("SELECT REC_VERSION FROM RECEIPT WHERE RC_ID = 2"));
    QList<TRowError> failures;
    engine->OnRowError = [&](const TRowError &error) {
        failures.append(error);
        return c.action;
    };
    Select(QStringLiteral("RECEIPT,2"));

    bool finished = false;
    try {
        finished = engine->Run();
    } catch (const ETransferError &) {
    }

    ASSERT_EQ(failures.size(), 1) << Messages();
    EXPECT_EQ(failures[0].TableKey, QStringLiteral("RECEIPT,2"));
    EXPECT_EQ(failures[0].RowNumber, version2);
    EXPECT_TRUE(failures[0].Messages.value(0).startsWith(
        QStringLiteral("Σφάλμα (κωδ:011) κατά την εισαγωγή της εγγραφής")))
        << failures[0].Messages.join(u'\n').toStdString();
    EXPECT_TRUE(failures[0].Messages.join(u'\n').contains(QStringLiteral("document refused")))
        << failures[0].Messages.join(u'\n').toStdString();
    EXPECT_EQ(finished, c.action == TRowErrorAction::Skip);
    EXPECT_EQ(engine->RowsSkipped, c.action == TRowErrorAction::Skip ? 1 : 0);
    EXPECT_EQ(Value(target,
                  QStringLiteral("SELECT LIST(RC_NO || '=' || A.ACC_CODE, ',') FROM (SELECT R.RC_NO, "
                                 "R.ACC_ID FROM RECEIPT R ORDER BY R.RC_NO) D JOIN ACCOUNT A ON A.ACC_ID = "
                                 "D.ACC_ID"))
                  .toString()
                  .toStdString(),
        c.documents);
    EXPECT_EQ(Value(target,
                  QStringLiteral("SELECT LIST(ACC_CODE || '=' || ACC_ID, ',') FROM (SELECT ACC_CODE, ACC_ID "
                                 "FROM ACCOUNT WHERE ACC_CODE IN ('C1', 'C2') ORDER BY ACC_CODE, ACC_ID)"))
                  .toString()
                  .toStdString(),
        c.customers);
}

INSTANTIATE_TEST_SUITE_P(Actions, RowErrors,
    ::testing::Values(RowErrorCase { "Skip", TRowErrorAction::Skip, "000001=C1,000003=C2", "C1=101,C2=103" },
        RowErrorCase { "Stop", TRowErrorAction::Stop, "", "" }),
    [](const ::testing::TestParamInfo<RowErrorCase> &info) { return std::string(info.param.name); });

// Without a handler a failed row stops the run: the rows since the last commit are
// rolled back and the failure is raised.
TEST_F(TransferTest, WithoutARowErrorHandlerAFailedRowStopsTheRun)
{
    Exec(source,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3) DO BEGIN INSERT INTO "
            "DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT) VALUES (:I, '2024-03-01', 1, "
            "'B' || :I, :I); I = I + 1; END END"));
    Exec(target, QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused'"));
    Exec(target,
        QStringLiteral("CREATE TRIGGER TEST_REFUSE FOR DAILYBARCODE BEFORE INSERT AS BEGIN "
                       "IF (NEW.DB_BARCODE = 'B2') THEN EXCEPTION E_TEST_REFUSED; END"));
    Select(QStringLiteral("DAILYBARCODE"));
    EXPECT_THROW(engine->Run(), ETransferError);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM DAILYBARCODE")), 0);
    EXPECT_TRUE(HasMessage(QStringLiteral("Σφάλμα (κωδ:03)"))) << Messages();
}

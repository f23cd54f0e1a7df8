/*
 * Drives the customer and supplier document windows against a test database and checks the number
 * a document gets and the row it stores. A test opens a window through window(), writes the header
 * with fill(), saves, and then reads the database back with committed(), so a value merely shown
 * on the form is told apart from one really stored. The four series made in SetUp carry the
 * numbering cases: an own counter, a counter borrowed from another series, a typed number and a
 * number longer than the padding.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/AccountDocForm.h>
#include <documents/model/DocumentModel.h>
#include <documents/model/DocumentTotals.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/settings/MainState.h>

#include <QApplication>
#include <QTime>

#include <gtest/gtest.h>

namespace {

class AccountDocTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the rows below are inserted into the database and
        // session that it and startDocumentSession() provide.
        DocFormsTest::SetUp();
        startDocumentSession();
        // A debit note of customers and a credit note of suppliers: header-only kinds that move balances.
        execute(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE, DK_AC_DF, DK_AC_CF) "
                               "VALUES (84, 'Χρεωστικό Πελάτη', 4, 1, 0)"));
        execute(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE, DK_AC_DF, DK_AC_CF) "
                               "VALUES (64, 'Πιστωτικό Προμηθευτή', 3, 0, 1)"));
        // The counter holds the last number taken, so 41 here makes 42 the next one, shown as
        // 000042.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID) "
                               "VALUES (901, 'ΧΠ', 'Χρεωστικά', 84, 41, 'T', 0, 0)"));
        // Numbers with the counter of series 1.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, DS2_ID, "
                               "PA_ID) VALUES (902, 'ΧΠ2', 'Χρεωστικά Β', 84, 7, 'F', 1, 901, 0)"));
        // With DS_AUTO 'F' and no DS2_ID this series proposes no number; the counter of 5 is there
        // to show that a typed number leaves it alone.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID) "
                               "VALUES (903, 'ΧΧ', 'Χειρόγραφα', 84, 5, 'F', 0, 0)"));
        // One below 1234567, so that the next number has seven digits and passes the six that
        // shorter numbers are padded to.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID) "
                               "VALUES (904, 'ΠΠ', 'Πιστωτικά', 64, 1234566, 'T', 0, 0)"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (10, 2, 'C001', 'Πελάτης', 1)"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (20, 1, 'S001', 'Προμηθευτής', 1)"));
    }

    TAccountDocForm &window(const char *className)
    {
        // The cast to a reference throws when the class name opens some other kind of window,
        // which ends the test at once instead of letting it go on with a wrong form.
        auto &form = dynamic_cast<TAccountDocForm &>(open(className));
        // A window can come up already on a new document; GoInsert is called just for those that
        // do not, so the callers can rely on the insert state either way.
        if (form.GetState() != T_GenBase::fsInsert)
            form.GoInsert();
        // Keeps SaveRecord from stopping at a confirmation that the tests have no answer ready
        // for.
        form.SetSaveWithoutQuestion(true);
        return form;
    }

    // A new document of the series for the party, with the value and reason.
    void fill(TAccountDocForm &form, int series, const QString &party, double value)
    {
        TDataSet &header = *form.DocumentFDS;
        header.FieldByName(QStringLiteral("DS_ID")).SetAsInteger(series);
        header.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(party);
        // Runs whatever the series and the party have queued before the value and the reason are
        // written, so that late handlers work on the header as it stood then.
        QApplication::processEvents();
        header.FieldByName(QStringLiteral("RC_VALUE")).SetAsFloat(value);
        header.FieldByName(QStringLiteral("RC_COMMENT")).SetAsString(QStringLiteral("Διαφορά τιμής"));
    }

    // Reads the counter from committed data. That is what lets a test see that a proposed number
    // has not moved it, while a saved one has.
    int seriesNumber(int series)
    {
        return committed(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = %1").arg(series)).toInt();
    }
};

TEST_F(AccountDocTest, AutomaticSeriesShowsTheNextNumberAndTakesItAtTheSaveWithoutPosting)
{
    TAccountDocForm &form = window("TCustomerDocForm");
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert);
    fill(form, 901, QStringLiteral("C001"), 50);
    // The proposal is 41 + 1 padded with zeros to six digits. Party id and document kind are
    // filled in too, though fill() wrote just the party's code and the series.
    EXPECT_EQ(form.DocumentFDS->FieldByName(QStringLiteral("RC_NO")).AsString(), QStringLiteral("000042"));
    EXPECT_EQ(form.DocumentFDS->FieldByName(QStringLiteral("ACC_ID")).AsInteger(), 10);
    EXPECT_EQ(form.DocumentFDS->FieldByName(QStringLiteral("RC_KIND")).AsInteger(), 84);
    EXPECT_TRUE(form.EdNumber->isReadOnly());
    EXPECT_EQ(seriesNumber(901), 41) << "the proposal takes nothing";

    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000042"));
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_COMMENT FROM RECEIPT")).toString(), QStringLiteral("Διαφορά τιμής"));
    EXPECT_EQ(seriesNumber(901), 42);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL")).toInt(), 0) << "the save posts nothing";
    // Two counts cannot be negative, so a sum of 0 proves that both tables are empty.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt()
                  + committed(QStringLiteral("SELECT COUNT(*) FROM PAYMENT")).toInt(),
              0);

    // Posting is a separate step from the save. The rebuild works in the shared transaction, so it
    // has to be committed before committed() can see the totals.
    RebuildYearTotals(DataMod->IBTransaction, 1, 0);
    DataMod->IBTransaction.commitRetaining();
    // The working month's number serves as the period id, which holds for year 1, where month 3 is
    // period 3. The 50 lands in ATL_V1, the debit side that kind 84 moves.
    EXPECT_EQ(committed(QStringLiteral("SELECT ATL_V1 FROM ACCOUNTTOTAL WHERE ACC_ID = 10 AND ATL_TYPE = 1 AND FP_ID = %1")
                            .arg(GetWorkingDate().date().month()))
                  .toDouble(),
              50)
        << "the rebuild takes the document in";
}

// The number shown is a proposal made from the counter at that moment. Here 42 is proposed, the
// counter of 901 then moves from 41 to 42, and the save has to read it again and store 43.
TEST_F(AccountDocTest, NumberTakenAtTheSaveFollowsAnotherStationAndTheSharedCounter)
{
    TAccountDocForm &form = window("TCustomerDocForm");
    fill(form, 902, QStringLiteral("C001"), 10);
    EXPECT_EQ(form.DocumentFDS->FieldByName(QStringLiteral("RC_NO")).AsString(), QStringLiteral("000042"))
        << "the series numbers with the counter of series 901";
    // Another station numbers a document of the shared counter meanwhile.
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = 42 WHERE DS_ID = 901"));
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000043"));
    EXPECT_EQ(seriesNumber(901), 43);
    EXPECT_EQ(seriesNumber(902), 7) << "its own counter stays";
}

// The field starts empty and editable, and the stored text is the typed one, letters and dash
// included, without any padding.
TEST_F(AccountDocTest, SeriesWithoutAutomaticNumberingKeepsTheTypedNumber)
{
    TAccountDocForm &form = window("TCustomerDocForm");
    fill(form, 903, QStringLiteral("C001"), 10);
    EXPECT_TRUE(form.DocumentFDS->FieldByName(QStringLiteral("RC_NO")).AsString().isEmpty());
    EXPECT_FALSE(form.EdNumber->isReadOnly());
    form.DocumentFDS->FieldByName(QStringLiteral("RC_NO")).SetAsString(QStringLiteral("Α-17"));
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("Α-17"));
    EXPECT_EQ(seriesNumber(903), 5);
}

TEST_F(AccountDocTest, SupplierWindowOffersOnlySuppliersAndTheirSeriesAndListsOnlyTheirDocuments)
{
    // A customer document stored already.
    execute(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
                           "RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (GEN_ID(RECEIPT_SEQ, 1), 1, CURRENT_DATE, CURRENT_TIME, 84, 901, '000001', "
                           "10, 0, 0, 'F', 0)"));
    TAccountDocForm &form = window("TSupplierDocForm");
    QStringList series;
    // The kinds of the other three series belong to customers, so the supplier window's list must
    // come down to series 904 alone.
    for (form.DocSeriesFDS->First(); !form.DocSeriesFDS->Eof(); form.DocSeriesFDS->Next())
        series << form.DocSeriesFDS->FieldByName(QStringLiteral("DS_CODE")).AsString().trimmed();
    EXPECT_EQ(series, QStringList{QStringLiteral("ΠΠ")});

    // C001 is an account of type 2. Setting its code here both throws and leaves a message, and
    // the party id has to stay null so that no customer can slip into a supplier document.
    EXPECT_ANY_THROW(form.DocumentFDS->FieldByName(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C001")));
    EXPECT_TRUE(form.DocumentFDS->FieldByName(QStringLiteral("ACC_ID")).IsNull()) << "a customer is no supplier";
    EXPECT_FALSE(texts().isEmpty());
    fill(form, 904, QStringLiteral("S001"), 10);
    EXPECT_EQ(form.DocumentFDS->FieldByName(QStringLiteral("RC_NO")).AsString(), QStringLiteral("1234567"));
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_NO FROM RECEIPT WHERE DS_ID = 904")).toString(), QStringLiteral("1234567"))
        << "seven digits without padding";

    // With the filter emptied the window lists all it is able to list, so the customer document
    // 000001 stored above would show up here if the window's own restriction were lost.
    form.Controller()->SetFilter(QString());
    QStringList listed;
    for (form.DocumentFDS->First(); !form.DocumentFDS->Eof(); form.DocumentFDS->Next())
        listed << form.DocumentFDS->FieldByName(QStringLiteral("RC_NO")).AsString();
    EXPECT_EQ(listed, QStringList{QStringLiteral("1234567")});
}

// Every column of the RECEIPT row an account document stores, as the window wrote
// them before the row went through the documents' row writer; an account document
// has no lines and no payments.
TEST_F(AccountDocTest, TheStoredRowKeepsEveryColumn)
{
    // Both cases share one database and run in this order, which is why the second expected row
    // has RC_ID=2 and REC_VERSION=2. Swapping or adding cases changes those numbers.
    const struct
    {
        const char *name;
        const char *window;
        int series;
        const char *party;
        double value;
        QStringList rows;
    } cases[] = {
        {"customer document", "TCustomerDocForm", 901, "C001", 50.25, {"RECEIPT: RC_ID=1; RC_POS=1; RC_DATE=<today>; RC_TIME=<set>; RC_KIND=84; DS_ID=901; "
                                                                        "RC_NO=000042; ACC_ID=10; RC_OPERATOR=0; RC_STATE=0; RC_VALUE=50.250; RC_VATFLAG=0; "
                                                                        "RC_PRINTED=F; RC_TRANSD=F; RC_COMMENT=Διαφορά τιμής; PA_ID=0; RC_CARDNUM=0; REC_VERSION=1"}},
        {"supplier document", "TSupplierDocForm", 904, "S001", 12.5, {"RECEIPT: RC_ID=2; RC_POS=1; RC_DATE=<today>; RC_TIME=<set>; RC_KIND=64; DS_ID=904; "
                                                                       "RC_NO=1234567; ACC_ID=20; RC_OPERATOR=0; RC_STATE=0; RC_VALUE=12.500; RC_VATFLAG=0; "
                                                                       "RC_PRINTED=F; RC_TRANSD=F; RC_COMMENT=Διαφορά τιμής; PA_ID=0; RC_CARDNUM=0; REC_VERSION=2"}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TAccountDocForm &form = window(test.window);
        fill(form, test.series, QString::fromUtf8(test.party), test.value);
        form.DocumentFDS->FieldByName(QStringLiteral("RC_TIME")).SetValue(QTime(9, 15, 30));
        ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
        // The expected text holds <today> and <set> where the date and the time stand, so it stays
        // the same whatever day the test runs; amounts appear with three decimals, 50.25 as
        // 50.250.
        EXPECT_EQ(LastDocumentRows(today), test.rows);
    }
}

} // namespace

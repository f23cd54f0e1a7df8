/*
 * Checks how a dialog opened for account type 1 turns a typed code or name into one account. Each
 * step types, calls EditExit with false for the code and true for the name, then reads the account
 * back; one dialog serves them all.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/DocImpParams.h>

#include <core/data/dataset.h>

#include <QLineEdit>

#include <gtest/gtest.h>

class DocImpParamsTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        // S01 and S02 share a type and a name prefix, so Αλφα* matches both and calls for a pick;
        // S03 has type 2 and must not be found.
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (20, 1, 'S01', 'Αλφα')"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (21, 1, 'S02', 'Αλφα Β')"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (22, 2, 'S03', 'Πελάτης')"));
    }
};

TEST_F(DocImpParamsTest, TypedCodesAndNamesFindOneAccount)
{
    TDocImpParams dialog(1, QStringLiteral("Προμηθευτής"));
    int picks = 0;
    int answer = 1;
    dialog.PickAccount = [&](TDataSet &accounts) {
        ++picks;
        EXPECT_EQ(accounts.RecordCount(), 2);
        if (answer < 0)
            return false;
        // answer counts from 0 and records from 1: answer 1 moves to record 2, which has to be
        // S02.
        accounts.SetRecNo(answer + 1);
        return true;
    };
    dialog.CodeEdt->setText(QStringLiteral("S01"));
    dialog.EditExit(false);
    EXPECT_EQ(dialog.AccountId(), 20);
    EXPECT_EQ(dialog.DescEdt->text(), QStringLiteral("Αλφα"));

    dialog.DescEdt->setText(QStringLiteral("αλφα*"));
    dialog.EditExit(true);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(dialog.AccountCode(), QStringLiteral("S02"));

    answer = -1; // a cancelled pick chooses no account
    dialog.DescEdt->setText(QStringLiteral("Αλφα*"));
    dialog.EditExit(true);
    EXPECT_EQ(dialog.AccountId(), 0);
    EXPECT_TRUE(dialog.AccountCode().isEmpty());

    // Another type's account, a quote in the text: nothing found, both edits empty.
    for (const QString &typed : {QStringLiteral("S03"), QStringLiteral("S0' OR '1'='1")}) {
        dialog.CodeEdt->setText(typed);
        dialog.EditExit(false);
        EXPECT_EQ(dialog.AccountId(), 0);
        EXPECT_TRUE(dialog.CodeEdt->text().isEmpty());
        EXPECT_TRUE(dialog.DescEdt->text().isEmpty());
    }
    EXPECT_TRUE(texts().contains(QStringLiteral("Δεν βρέθηκαν σχετικές εγγραφές")));
}

/*
 * Prepares the users and the login state that the store form tests share, and gives them helpers
 * to insert documents and document lines. SetUp notes the current operator before a test changes
 * CurrentLoginSession().UserId, and TearDown puts it back, because the session is shared beyond
 * one test. The ids are chosen by the caller, who must keep them unique.
 */
#pragma once

#include <testsupport/itemsfixture.h>

#include <framework/login/LoginSession.h>

// The items fixture with the operators 50 (group 0) and 51 (group 1) and store
// documents to pick from; the logged-in operator is restored at the end.
class StoreFormsTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        m_previousUser = CurrentLoginSession().UserId;
        exec(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, REC_VERSION) "
                            "VALUES (50, 'AD', 'Admin', 0, 1)"));
        exec(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, REC_VERSION) "
                            "VALUES (51, 'OP', 'Operator', 1, 1)"));
    }
    void TearDown() override
    {
        CurrentLoginSession().UserId = m_previousUser;
        ItemsTest::TearDown();
    }

    static void addDocument(int id, const QString &name, int type, int user, const QString &time)
    {
        // The name goes between the quotes as it is, so it must not contain an apostrophe.
        exec(QStringLiteral("INSERT INTO STORE_DOC (SD_ID, SD_NAME, SD_DATE, SD_TIME, SD_STATUS, SD_TYPE, WH_ID, "
                            "USER_ID) VALUES (%1, '%2', CURRENT_DATE, '%3', 0, %4, 1, %5)")
                 .arg(id)
                 .arg(name, time)
                 .arg(type)
                 .arg(user));
    }

    static void addDocumentLine(int id, int document, const QString &barcode, const QString &price,
                                const QString &quantity)
    {
        // Price and quantity are texts pasted in as SQL numbers, so they need a decimal point, as
        // in 1234.567.
        exec(QStringLiteral("INSERT INTO STORE_DOCITEM (SDI_ID, SD_ID, SDI_BARCODE, SDI_PRICE, SDI_QUANT) "
                            "VALUES (%1, %2, '%3', %4, %5)")
                 .arg(id)
                 .arg(document)
                 .arg(barcode, price, quantity));
    }

private:
    int m_previousUser = 0;
};

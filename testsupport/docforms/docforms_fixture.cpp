/*
 * Builds the database rows and the login state that document tests need, opens sales windows on
 * them and reads back what was stored. A test starts the session first, adds its goods, then opens
 * a window. The session overwrites process-wide login and main state, which TearDown puts back.
 */
#include "docforms_fixture.h"

#include <documents/forms/DocumentsRegistration.h>
#include <documents/forms/SalesDocForm.h>

#include <framework/login/LoginSession.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>

#include <testsupport/fiscalyear.h>
#include <testsupport/storedrows.h>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

void DocFormsTest::SetUp()
{
    ItemSideTest::SetUp();
    RegisterDocumentsForms(*registry);
}

// The year gets id 1, the same id startDocumentSession makes current. The lambda passes each SQL
// statement to the fixture's own execute.
void DocFormsTest::addFiscalYear(const QDate &today)
{
    AddFiscalYear([this](const QString &sql) { execute(sql); }, 1, today.year());
}

void DocFormsTest::TearDown()
{
    // Without a session the saved values are just zeros, and restoring them would overwrite the
    // real state.
    if (m_session) {
        CurrentLoginSession().UserGroupId = m_group;
        MainState().SiteNumber = m_site;
        MainState().FiscalYearId = m_year;
    }
    ItemSideTest::TearDown();
}

// Call it once per test: a second call would save the test's own values as the ones to restore.
void DocFormsTest::startDocumentSession()
{
    m_session = true;
    m_group = CurrentLoginSession().UserGroupId;
    CurrentLoginSession().UserGroupId = 2;
    m_site = MainState().SiteNumber;
    MainState().SiteNumber = 1;
    m_year = MainState().FiscalYearId;
    MainState().FiscalYearId = 1;
    today = GetWorkingDate().date();
    addFiscalYear(today);
}

void DocFormsTest::addItem()
{
    execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                           "VALUES (1, 'I1', 'Είδος', 'Είδος', 1, CURRENT_DATE)"));
}

// The VAT class goes in before the item that refers to it. The price is dated yesterday, so it
// already lies in the past when the test runs.
void DocFormsTest::addBarcodeItem()
{
    execute(
        QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
    addItem();
    execute(QStringLiteral(
        "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IP_DATEVALID1) "
        "VALUES (11, 1, 'B11', 12.40, 10, CURRENT_DATE - 1)"));
}

void DocFormsTest::addPurchaseGoods()
{
    addBarcodeItem();
    execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                           "VALUES (2, 'I2', 'Δεύτερο', 'Δεύτερο', 1, CURRENT_DATE)"));
    execute(QStringLiteral(
        "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IP_DATEVALID1) "
        "VALUES (12, 2, 'B12', 31, 25, CURRENT_DATE - 1)"));
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                           "VALUES (20, 1, 'S001', 'Προμηθευτής', 1)"));
}

QStringList DocFormsTest::LastDocumentRows(const QDate &today)
{
    DataMod->IBTransaction.commitRetaining();
    // The highest RC_ID stands for the latest document, which holds as long as ids grow with each
    // one stored.
    const QVariant rcId
        = fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT"));
    const QVariant rcPos = fb::SelectValue(DataMod->IBTransaction,
        QStringLiteral("SELECT RC_POS FROM RECEIPT WHERE RC_ID = :RC_ID"),
        { { QStringLiteral("RC_ID"), rcId } });
    const QStringList clock { QStringLiteral("RC_TIME"), QStringLiteral("IS_TIME"),
        QStringLiteral("PT_TIME") };
    QStringList rows = StoredDocumentRows(DataMod->IBTransaction, rcId.toInt(), rcPos.toInt(), clock);
    // This is a plain text replacement over all rows: with today at 2024-05-17, each "2024-05-17"
    // becomes "<today>", whichever column it came from.
    rows.replaceInStrings(today.toString(Qt::ISODate), QStringLiteral("<today>"));
    return rows;
}

TDocumentForm &DocFormsTest::openedSales(int series)
{
    auto *window = new TSalesDocForm;
    windows.append(window);
    // Set before show, so the series is in place when the window opens. The expectation below does
    // not stop the test, and the window is returned even if activation fails.
    window->DefaultSeries = series;
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    window->NoBalanceNotice = true;
    QApplication::processEvents();
    return *window;
}

/*
 * Prepares accounts, goods and series for tests that type whole documents, and brings a new
 * document to the point where its lines take the keys. A test adds its series, makes it the
 * default with useSalesSeries, opens the window and then calls StartDocumentLines.
 */
#include "documenttyping.h"

#include <documents/forms/DocumentForm.h>

#include <framework/recordforms/FDBGrid.h>

#include <core/data/AppInfo.h>
#include <core/datacontrols/dbedit.h>

#include <testsupport/pacedinput.h>

#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

void DocumentTypingTest::SetUp()
{
    DocFormsTest::SetUp();
    startDocumentSession();
    addPurchaseGoods();
    // The customer has ACC_TYPE 2, unlike the supplier S001 from addPurchaseGoods, which has type
    // 1.
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                           "VALUES (10, 2, 'C001', 'Πελάτης', 1)"));
}

void DocumentTypingTest::addSalesSeries(int id, const QString &code, const QString &description, int kind, int number)
{
    // Each arg call fills the lowest markers left, so the calls must follow the order %1 to %5.
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                           "DS_PRINTMODE, DS_SENDMODE, PA_ID) VALUES (%1, '%2', '%3', %4, %5, 'T', 0, 4, 4, 0)")
                .arg(id)
                .arg(code, description)
                .arg(kind)
                .arg(number));
}

void DocumentTypingTest::useSalesSeries(int id)
{
    SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), id);
    DataMod->IBTransaction.commitRetaining();
}

void StartDocumentLines(TDocumentForm &doc, int interval)
{
    TFDBGrid &lines = *doc.DetailGrid;
    doc.EdPartyCode->setFocus();
    QApplication::processEvents();
    TPacedInput start(interval);
    // The click falls in the middle of the lines' viewport, at a point worked out before the first
    // key is played.
    start.Keys(QStringLiteral("C001{Enter}"))
        .Click(lines.viewport(), QPoint(lines.viewport()->width() / 2, lines.viewport()->height() / 2))
        .Play();
}

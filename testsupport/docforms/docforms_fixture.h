#pragma once

#include <testsupport/forms/itemsidefixture.h>

#include <QDate>
#include <QStringList>

class TDocumentForm;

// The fixture of the item side windows (a private database with DataMod, a
// registry of the test's own, message boxes answered from a queue and logged,
// windows closed at the end) with the document windows registered as well.
class DocFormsTest : public ItemSideTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // An operator of group 2 at site 1 working in fiscal year 1, until the test ends;
    // today's working date in today.
    void startDocumentSession();
    // Item 1 "I1" of VAT class 1.
    void addItem();
    // VAT class 1 (24 %), item 1 and its barcode B11 (IP_ID 11) at 12.40, wholesale 10.00.
    void addBarcodeItem();
    // addBarcodeItem, item 2 "I2" with barcode B12 (IP_ID 12) at 31.00, wholesale 25.00, and
    // the supplier S001 (ACC_ID 20).
    void addPurchaseGoods();
    // Fiscal year 1 of today's year with its twelve monthly periods (FP_ID = month).
    void addFiscalYear(const QDate &today);
    // A sales window on series, shown and active, the party's balance notice off.
    TDocumentForm &openedSales(int series);
    // Every stored row (StoredDocumentRows) of the document stored last, the date given
    // shown as "<today>" and the times of the clock (RC_TIME, IS_TIME, PT_TIME) as "<set>".
    static QStringList LastDocumentRows(const QDate &today);

    QDate today;

private:
    bool m_session = false;
    int m_group = 0;
    int m_site = 0;
    int m_year = 0;
};

/*
 * Fills the test database with the rows that stock views read and prepares two datasets over one
 * item. SetUp writes the calendar, the supplier and the document kinds, then leaves the datasets
 * closed until showItem gives them an id. The add helpers share one numbering, in which an item's
 * price row has ten times the item's id, so addMovement and addTotal refer to a row that
 * addStockItem must have created. TearDown undoes the shared state in reverse.
 */
#include "itemside_stock_fixture.h"

#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/settings/MainState.h>

void ItemStockViewTest::SetUp()
{
    ItemFormTest::SetUp();
    // The current fiscal year lives outside the fixture, so its value is kept here for TearDown to
    // put back.
    m_fiscalYear = MainState().FiscalYearId;
    MainState().FiscalYearId = 25;
    exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                        "VALUES (25, '2025', '2025', '2025-01-01', '2025-12-31')"));
    for (int month = 1; month <= 12; ++month) {
        const QDate start(2025, month, 1);
        exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                            "VALUES (%1, 25, 1, %2, 'Μήνας %2', '%3', '%4')")
                 .arg(2500 + month)
                 .arg(month)
                 .arg(start.toString(Qt::ISODate), QDate(2025, month, start.daysInMonth()).toString(Qt::ISODate)));
    }
    for (int quarter = 1; quarter <= 4; ++quarter) {
        // Quarter 2 starts in month 2 * 3 - 2 = 4; three months on and one day back gives 30 June.
        const QDate start(2025, quarter * 3 - 2, 1);
        exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                            "VALUES (%1, 25, 2, %2, 'Τρίμηνο %2', '%3', '%4')")
                 .arg(2520 + quarter)
                 .arg(quarter)
                 .arg(start.toString(Qt::ISODate), start.addMonths(3).addDays(-1).toString(Qt::ISODate)));
    }
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) "
                        "VALUES (501, '501', 'Προμηθευτής Α', 1, 0)"));
    // DK_ID, DK_DESC, DK_TYPE, DK_ST_IVF, DK_ST_OVF, DK_ST_IQF, DK_ST_OQF, series code.
    const char *const kinds[] = {"901, 'Αγορά', 1, 1, 0, 1, 0, 'ΑΓ'", "902, 'Πώληση', 2, 0, 1, 0, 1, 'ΠΩ'",
                                 "909, 'Παραγωγή', 9, 1, 0, 1, 0, 'ΠΡ'", "911, 'Αποθήκη', 11, 1, 0, 1, 0, 'ΑΠ'",
                                 "211, 'Απογραφή', 11, 1, 0, 1, 0, 'ΚΑ'"};
    for (const char *kind : kinds) {
        // Each string splits into eight values that carry their own SQL quotes, so a description
        // containing a comma and a space would shift the columns.
        const QStringList values = QString::fromUtf8(kind).split(QStringLiteral(", "));
        // A kind already in the table is overwritten instead of failing on its key, while the
        // series below is a plain insert.
        exec(QStringLiteral("UPDATE OR INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE, DK_ST_IVF, DK_ST_OVF, "
                            "DK_ST_IQF, DK_ST_OQF, DK_CANC_F) VALUES (%1, 1) MATCHING (DK_ID)")
                 .arg(values.mid(0, 7).join(QStringLiteral(", "))));
        // The series takes the kind's id, which lets addMovement use one number for both RC_KIND
        // and DS_ID.
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (%1, %2, %3, %1)")
                 .arg(values.at(0), values.at(7), values.at(1)));
    }
    m_owner = std::make_unique<QObject>();
    items = new TFIBDataSet(m_owner.get());
    items->SetSelectSQL(QStringLiteral("SELECT * FROM ITEM WHERE IT_ID = :IT_ID"));
    prices = new TFIBDataSet(m_owner.get());
    prices->SetSelectSQL(QStringLiteral("SELECT * FROM ITEMPRICE WHERE IT_ID = :IT_ID ORDER BY IP_ID"));
    context.Item = items;
    context.Prices = prices;
}

void ItemStockViewTest::TearDown()
{
    // Both datasets are children of m_owner and go with it, before the base fixture is torn down;
    // items and prices dangle from here on.
    m_owner.reset();
    MainState().FiscalYearId = m_fiscalYear;
    ItemFormTest::TearDown();
}

void ItemStockViewTest::addStockItem(int id)
{
    addItem(id, QStringLiteral("S%1").arg(id));
    addPrice(id * 10, id, QStringLiteral("B%1").arg(id));
}

void ItemStockViewTest::addMovement(int id, int item, int kind, const QDate &date, int state, const QString &number,
                                    double quantity, double value)
{
    exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, RC_PRINTED, PA_ID, RC_NO, WH_ID) "
                        "VALUES (%1, 1, '%2', '10:00', %3, %3, 501, %4, 1, 'F', 1, '%5', 1)")
             .arg(id)
             .arg(date.toString(Qt::ISODate))
             .arg(kind)
             .arg(state)
             .arg(number));
    // The line reuses the document's id, so a document has one line and ids may not repeat between
    // calls. Item 7 gives IP_ID 70 and barcode B7, and the same value is written as net and gross.
    exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                        "IS_NETVALUE, IS_VALUE, IS_DATE, IS_TIME, ACC_ID) "
                        "VALUES (%1, %1, 1, %2, %3, 'B%4', %5, %6, %6, '%7', '10:00', 501)")
             .arg(id)
             .arg(kind)
             .arg(item * 10)
             .arg(item)
             .arg(quantity)
             .arg(value)
             .arg(date.toString(Qt::ISODate)));
}

void ItemStockViewTest::addTotal(int item, int type, int period, int warehouse, double q1, double q2, double v1,
                                 double v2)
{
    exec(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, "
                        "ITL_V2, IT_BARCODE) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, 'B%2')")
             .arg(item * 10)
             .arg(item)
             .arg(type)
             .arg(period)
             .arg(warehouse)
             .arg(q1)
             .arg(q2)
             .arg(v1)
             .arg(v2));
}

void ItemStockViewTest::showItem(int itemId)
{
    // Closing first lets a test call this again for another item, since the new IT_ID takes effect
    // when the query is reopened.
    items->Close();
    items->ParamByName(QStringLiteral("IT_ID")).SetValue(itemId);
    items->Open();
    prices->Close();
    prices->ParamByName(QStringLiteral("IT_ID")).SetValue(itemId);
    prices->Open();
}

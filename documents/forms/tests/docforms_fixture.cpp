/*
 * Extends the item side fixture: set-up also registers the document windows, and a helper fills in
 * the fiscal calendar for a test that asks for it.
 */
#include "docforms_fixture.h"

#include <documents/forms/DocumentsRegistration.h>

#include <core/settings/MainState.h>

#include <QDate>

void DocFormsTest::SetUp()
{
    ItemSideTest::SetUp();
    RegisterDocumentsForms(*registry);
}

void DocFormsTest::AddWorkingYear()
{
    const QDate today = GetWorkingDate().date();
    execute(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                           "VALUES (1, '%1', 'Χρήση', '%1-01-01', '%1-12-31')")
                .arg(today.year()));
    for (int month = 1; month <= 12; ++month) {
        const QDate first(today.year(), month, 1);
        // %1 is both FP_ID and FP_NO; the end date is the next month's first minus one day, so
        // February comes out right in leap years.
        execute(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                               "VALUES (%1, 1, 1, %1, 'Μήνας', '%2', '%3')")
                    .arg(month)
                    .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate)));
    }
}

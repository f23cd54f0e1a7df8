/*
 * Provides the rows that the party tests build on: accounts, the fiscal year 2025 and documents
 * with their kinds and series. The helpers write straight to the tables with fixed ids, which the
 * tests use in their own SQL. A document needs its account and kind, so addAccount and
 * addDocumentKinds come before addDocument.
 */
#pragma once

#include <testsupport/itemsfixture.h>

#include <QDate>

// The item fixture with helpers that store trading parties, a fiscal year with its
// months and documents of an account.
class PartiesTest : public ItemsTest
{
protected:
    static void addAccount(int id, int type, const QString &code, const QString &extra = QString(),
                           const QString &extraValues = QString())
    {
        // The texts go into the SQL as they are, so they must hold no unpaired quote. Nor may they
        // hold a percent sign with a digit, since each later arg() also searches the text already
        // filled in.
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION%1) "
                            "VALUES (%2, '%3', 'Συναλλασσόμενος %3', %4, 0%5)")
                 .arg(extra)
                 .arg(id)
                 .arg(code)
                 .arg(type)
                 .arg(extraValues));
    }

    // Fiscal year 2025 (id 25) with its twelve months (FP_ID 2501..2512).
    static void addYear2025()
    {
        // The periods carry FY_ID 25, so the year is stored first.
        exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                            "VALUES (25, '2025', '2025', '2025-01-01', '2025-12-31')"));
        for (int month = 1; month <= 12; ++month) {
            const QDate start(2025, month, 1);
            // March becomes period 2503 with the dates 2025-03-01 to 2025-03-31; daysInMonth
            // supplies the last day, 28 for February.
            exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                                "VALUES (%1, 25, 1, %2, 'Μήνας %2', '%3', '%4')")
                     .arg(2500 + month)
                     .arg(month)
                     .arg(start.toString(Qt::ISODate), QDate(2025, month, start.daysInMonth()).toString(Qt::ISODate)));
        }
    }

    // A debit kind (901, sales, type 2) and a credit kind (902, receipt, type 4), each with a series.
    static void addDocumentKinds()
    {
        // DK_AC_DF and DK_AC_CF choose the side a document counts on: 1 and 0 for debit, 0 and 1
        // for credit.
        exec(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE, DK_AC_DF, DK_AC_CF, DK_CANC_F) "
                            "VALUES (901, 'Χρεωστικό', 2, 1, 0, 1)"));
        exec(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE, DK_AC_DF, DK_AC_CF, DK_CANC_F) "
                            "VALUES (902, 'Πιστωτικό', 4, 0, 1, 1)"));
        // Each series has the id of its kind, because addDocument writes one number into both
        // RC_KIND and DS_ID.
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (901, 'ΤΠ', 'Τιμολόγιο', 901)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (902, 'ΑΕ', 'Απόδειξη', 902)"));
    }

    // Stores the document alone. A test that reads balances has to insert the matching
    // ACCOUNTTOTAL rows itself.
    static void addDocument(int id, int accId, int kind, const QDate &date, double value, const QString &number)
    {
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                            "RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_NO, REC_VERSION) "
                            "VALUES (%1, 1, '%2', '10:00', %3, %3, %4, 0, 1, 'F', 1, %5, '%6', 0)")
                 .arg(id)
                 .arg(date.toString(Qt::ISODate))
                 .arg(kind)
                 .arg(accId)
                 .arg(value)
                 .arg(number));
    }
};

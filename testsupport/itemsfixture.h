/*
 * Fills the item tables of the test database through plain SQL, built by text substitution and run
 * on DataMod's own transaction, so the code under test and value() work on the same data. Callers
 * choose the ids and have to keep them distinct. Rows refer to each other by those ids: a price
 * row to its item, a document line to its price row.
 */
#pragma once

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <testsupport/datamodfixture.h>

#include <QString>
#include <QStringList>
#include <QVariant>

// DataMod on a private copy of the upgraded schema, with helpers that store items,
// price rows, size groups and document lines.
class ItemsTest : public DataModTest
{
protected:
    static void exec(const QString &sql)
    {
        // A transaction is active again afterwards, whatever ExecSQL leaves behind, so value() can
        // follow directly.
        DataMod->ExecSQL(sql, true);
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }

    static QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }

    static void addItem(int id, const QString &code, const QString &sizeGroup = QStringLiteral("NULL"))
    {
        // The size group goes in unquoted, so it is either a number or the word NULL. The code
        // stands inside quotes and must not hold an apostrophe.
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, SZ_ID, REC_DATE) "
                            "VALUES (%1, '%2', 'Είδος %2', 'Είδος %2', 1, %3, CURRENT_DATE)")
                 .arg(id)
                 .arg(code, sizeGroup));
    }

    static void addPrice(int id, int item, const QString &barcode, const QString &color = QString(),
        const QString &size = QString(), const QString &price = QStringLiteral("1"))
    {
        // A colour or size left out is stored as an empty string, not as NULL.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_COLOR, IP_SIZE, IP_PRICE, "
                            "IP_DATEVALID1) VALUES (%1, %2, '%3', '%4', '%5', %6, CURRENT_DATE)")
                 .arg(id)
                 .arg(item)
                 .arg(barcode, color, size, price));
    }

    // Size group id with the given size codes, in order.
    static void addSizeGroup(int id, const QStringList &sizes)
    {
        exec(QStringLiteral("INSERT INTO SIZES (SZ_ID, SZ_CODE) VALUES (%1, 'G%1')").arg(id));
        // Detail ids follow from the group: group 3 numbers its sizes 301, 302 and so on, clear of
        // group 4 up to 100 sizes.
        int n = id * 100;
        for (const QString &size : sizes)
            exec(QStringLiteral("INSERT INTO SIZEDETAIL (SD_ID, SZ_ID, SD_CODE) VALUES (%1, %2, '%3')")
                     .arg(++n)
                     .arg(id)
                     .arg(size));
    }

    static void addLine(int id, int priceRow)
    {
        exec(QStringLiteral(
            "INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, IS_DATE, "
            "IS_TIME, ACC_ID) VALUES (%1, 1, 1, 1, %2, 1, 0, CURRENT_DATE, CURRENT_TIME, 1)")
                 .arg(id)
                 .arg(priceRow));
    }
};

/*
 * Fills the test database with the rows a ZUV import or export needs and sets the matching
 * TZuvSettings in memory. SetUp runs the base fixture first, since exec and value work through
 * DataMod, then adds the rows the settings point to, such as account ZUV and series 5. The
 * settings stay in the member and are not saved, so a test whose code calls TZuvSettings::Load
 * must call Save itself.
 */
#pragma once

#include <partners/zuv/ZuvSettings.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <testsupport/datamodfixture.h>

#include <QString>
#include <QVariant>

// A site set up for the ZUV bridge: VAT codes Α to Δ (slots 1 to 4), a retail
// customer "ZUV", a receipt series 5 (number 41, warehouse 1) and items 1 to 3
// with their price rows in force.
class ZuvTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // Each text closes the quote that the statement opens: the first one makes VALUES (1, 'Α',
        // 24, 0).
        const char *vat[] = {"Α', 24", "Β', 13", "Γ', 6", "Δ', 17"};
        for (int n = 0; n < 4; ++n)
            exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (%1, '%2, 0)")
                     .arg(n + 1)
                     .arg(QString::fromUtf8(vat[n])));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (900, 'ZUV', 'Λιανική', 2)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_FLAG, WH_ID) "
                            "VALUES (5, 'ZUV', 'Πωλήσεις ZUV', 0, 41, 0, 1)"));
        addItem(1, QStringLiteral("501"), 3, QStringLiteral("123"));
        addItem(2, QStringLiteral("502"), 1, QStringLiteral("000"));
        addItem(3, QStringLiteral("777"), 2, QStringLiteral("2000000000017"));
        // The slash is needed because the file names are appended to the folder as it stands.
        settings.SalesPath = db.folder() + u'/';
        settings.ItemPath = db.folder() + u'/';
        settings.Account = QStringLiteral("ZUV");
        settings.DsId = 5;
        settings.Pos1 = QStringLiteral("01");
        settings.RcPos1 = 4;
        settings.Pos2 = QStringLiteral("02");
        settings.RcPos2 = 7;
    }

    // Starts the shared transaction again when the statement left it ended, since value() and the
    // tests' own queries read through it.
    static void exec(const QString &sql)
    {
        DataMod->ExecSQL(sql, true);
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }

    static QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }

    // An item with one price row (id = item id) in force since yesterday.
    static void addItem(int id, const QString &code, int vatId, const QString &barcode, int type = 0,
                        const QString &price = QStringLiteral("1"))
    {
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, REC_DATE) "
                            "VALUES (%1, '%2', 'Είδος %2', 'Είδος %2', %3, %4, CURRENT_DATE)")
                 .arg(id)
                 .arg(code)
                 .arg(vatId)
                 .arg(type));
        // The id fills both IP_ID and IT_ID, so price row 3 belongs to item 3. The price goes in
        // as SQL text and needs a decimal point: "2,5" would count as two values.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, IP_DATEVALID1, "
                            "IP_UPDATETIME) VALUES (%1, %1, '%2', 'Περιγραφή %2', %3, CURRENT_DATE - 1, "
                            "CURRENT_TIMESTAMP)")
                 .arg(id)
                 .arg(barcode, price));
    }

    TZuvSettings settings;
};

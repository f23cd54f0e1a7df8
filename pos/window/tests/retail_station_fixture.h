#pragma once

#include "pos/window/tests/PosWindowSql.h"

#include "core/data/AppInfo.h"
#include "core/data/DataMod.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"
#include "core/settings/MainState.h"

#include <QString>
#include <QVariantMap>

// The sales window tests' station on a copy of the template database.

// Site 1 with a VAT category "A" of 24% and a retail series 50 ("ΑΛΠ",
// automatic numbering) behind the transaction type 1.
inline void AddRetailStation()
{
    MainState().SiteNumber = 1;
    SetAppInfoInt(QStringLiteral("SERIALID"), 1);
    Exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, 'A', 24, 24, 1)"));
    Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, DS_PRINTMODE, "
                        "REC_VERSION) VALUES (50, 'ΑΛΠ', 'Απόδειξη', 0, 'T', 5, 4, 1)"));
    Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                        "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
                        "VALUES (1, 1, 'Λιανική', 'T', 50, 0, 'F', 0, 'F', 1)"));
}

// An item of VAT "A" sold under barcode at price ("ΕΙΔΟΣ " and the barcode).
inline void AddRetailItem(int id, const QString &barcode, double price)
{
    const QVariantMap item{{QStringLiteral("ID"), QVariant(id)}, {QStringLiteral("CODE"), QVariant(barcode)},
                           {QStringLiteral("DESC"), QVariant(QStringLiteral("ΕΙΔΟΣ ") + barcode)}};
    Exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                        "VALUES (:ID, :CODE, 'Είδος', :DESC, 1, CURRENT_DATE)"),
         item);
    QVariantMap withPrice = item;
    withPrice.insert(QStringLiteral("PRICE"), QVariant(price));
    Exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IT_DESC2, VAT_CODE, "
                        "DP_NO) VALUES (:ID, :ID, :CODE, :PRICE, CURRENT_DATE, :DESC, 'A', 1)"),
         withPrice);
}

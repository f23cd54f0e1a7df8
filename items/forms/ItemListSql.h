#pragma once

#include <QString>

// The item list of the item master: every ITEM row with, per barcode, the price
// row in force today (GETPRICE mode 0), the feature, supplier, manufacturer,
// volume-ratio and CPV look-ups, the VAT code of the item's category (VT_CODE)
// and the rate of the barcode row's VAT code (VT_DATA). The join to the price
// rows is a left outer join whose words stand between "/*p1*/" and "/*p2*/".
QString ItemListSelectSQL();

// The empty-list condition of the item list.
QString ItemListNullFilter();

// The statement to filter with condition: when the condition names IT_BARCODE the
// words between the price-join markers are removed (an inner join: only items
// with a matching barcode), the markers staying; otherwise sql unchanged.
QString ItemListSqlForFilter(const QString &sql, const QString &condition);

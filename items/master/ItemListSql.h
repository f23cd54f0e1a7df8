#pragma once

#include <QString>

#include <span>

// A feature column of ITEM: its ITEMFEATURE alias in the item list, the names its
// code and description take there, and the feature table it is chosen from.
struct TItemFeatureColumn
{
    const char *Column;
    const char *Alias;
    const char *CodeName;
    const char *DescName;
    int Table;
};

// The item list of the item master: every ITEM row with, per barcode, the price
// row in force today (GETPRICE mode 0), the feature, supplier, manufacturer,
// volume-ratio and CPV look-ups, the VAT code of the item's category (VT_CODE)
// and the rate of the barcode row's VAT code (VT_DATA). The join to the price
// rows is a left outer join whose words stand between "/*p1*/" and "/*p2*/".
QString ItemListSelectSQL();

// The order of the item list, items by code and each item's rows by barcode, then
// by item: a database from before the unique item codes may hold two items of one
// code, and the list's rows need a unique order to be read back by pages. The list
// dataset runs it as its run order: the server reads the items by the IT_CODE index
// and the first screen comes at once, however many items there are.
QString ItemListOrder();

// The rows of a page of the item list's dataset: it holds its rows in pages
// (TFIBDataSet::SetRowPages), so its memory does not grow with the rows scrolled
// through. Its run order is a unique key of its rows: the price join gives an item
// one row a barcode.
constexpr int ItemListPageRows = 256;

// The empty-list condition of the item list.
QString ItemListNullFilter();

// The statement to filter with condition: when the condition names IT_BARCODE the
// words between the price-join markers are removed (an inner join: only items
// with a matching barcode), the markers staying; otherwise sql unchanged.
QString ItemListSqlForFilter(const QString &sql, const QString &condition);

// The feature columns of ITEM, in the order of the item list's joins.
std::span<const TItemFeatureColumn> ItemFeatureColumns();

// The look-up statement of a feature column: the rows of its table under the
// item list's names (e.g. IF1_ID, IF1_CODE, IF1_DESC), with a filter marker.
QString FeatureLookupSQL(const TItemFeatureColumn &feature);

// The look-up statement of a supplier column: ACCOUNT rows of ACC_TYPE 1 under the
// given alias with their id, code and name under the given names, with a filter marker.
QString AccountLookupSQL(const QString &alias, const QString &idName, const QString &codeName, const QString &nameName);

/*
 * Finds the item behind a scanned or typed code and fills an item record with its price, VAT rate
 * and components. The code becomes a LIKE or equality condition, one query fetches the matching
 * price rows, and a single match is used at once while several go to the caller's chooser. The
 * picked row is then read again by its price id. The finder keeps its queries and the transaction
 * between look-ups, so the transaction must outlive it.
 */
#include "TRetailItemLookup.h"

#include "TRetailStationSetup.h"

#include <pos/engine/RetailConvert.h>
#include <pos/engine/RetailRecords.h>

#include <core/db/fbquery.h>

#include <QList>


namespace {

// The %1 takes the condition, and GETPRICE narrows the rows to the price valid for the given list.
// IT_ACTIVE needs its own NULL test because NULL<>'I' is not true in SQL, so items with no flag
// would drop out.
const QString ItemSelect = QStringLiteral(
    "SELECT I1.*,IT.* FROM ITEMPRICE I1 "
    "JOIN ITEM IT ON IT.IT_ID=I1.IT_ID AND ((IT.IT_ACTIVE<>'I') OR (IT.IT_ACTIVE IS NULL)) "
    "WHERE %1 AND IP_ID =(SELECT IP_ID FROM GETPRICE (I1.IT_BARCODE,0,:ACC_PRICEID)) "
    "ORDER BY I1.IT_BARCODE");

// A column missing from the result and a NULL both give an invalid QVariant, which the callers'
// conversions turn into 0, 0.0 or an empty string.
QVariant Column(const fb::Query &q, const char *name)
{
    const int index = q.columnIndex(QLatin1String(name));
    return index < 0 || q.isNull(index) ? QVariant() : q.value(index);
}

// Copies the current row without moving the cursor. VatRate and Components are not set here; Find
// adds them.
void FillItem(fb::Query &q, const TItemLookupContext &context, double listDiscount, TItemRec &item)
{
    auto i = [&q](const char *name) { return Column(q, name).toInt(); };
    auto d = [&q](const char *name) { return Column(q, name).toDouble(); };
    auto s = [&q](const char *name) { return Column(q, name).toString(); };
    item.PriceId = i("IP_ID");
    item.ItemId = i("IT_ID");
    item.Barcode = s("IT_BARCODE").left(25);
    item.Description = s("IT_DESC2").left(39);
    item.Price = RoundToDigits(context.CurrencyDecimals, d("IP_PRICE"));
    const QString vat = s("VAT_CODE");
    // A null character marks an item without a VAT code, and Find then skips the rate query.
    item.VatCode = vat.isEmpty() ? QChar() : vat.at(0);
    item.Points = i("IP_POINT");
    item.Department = quint8(i("DP_NO"));
    item.ItemType = i("ITT_ID");
    item.LinkCode = s("IT_LINKCODE").left(25);
    item.LinkQuantity = d("IT_LINKCODEQUANT");
    item.StickerPrice = d("IT_STICKERPRICE");
    item.StickerMode = s("IT_STICKERMODE") == u"T" ? 1 : 0;
    item.FixQuantity = d("IT_FIXQUANT");
    item.CatalogueDiscount = listDiscount;
    item.Color = s("IP_COLOR");
    item.Size = s("IP_SIZE");
    const char *features[] = {"IF1_ID", "IF2_ID", "IF3_ID", "IF4_ID", "IF9_ID", "IF21_ID", "IF22_ID", "IF23_ID", "IF24_ID"};
    // The bound must equal the number of names in the array above, and their order decides the
    // index in Features.
    for (std::size_t f = 0; f < 9; ++f)
        item.Features[f] = i(features[f]);
    item.OrderLimit = d("IT_ORDERLIMIT");
    item.GiftGroupId = i("IGG_ID");
    item.VexCode = s("VEX_CODE").left(5);
    item.FctCode = s("FCT_CODE").left(5);
}

} // namespace

// In mode 0, "123" becomes "123%" and uses LIKE. In another mode "12*4" becomes "12%4", while
// "123" stays as it is and is compared by equality.
TItemCodeCondition ItemCodeCondition(const QString &code, qint32 mode)
{
    QString value = code;
    if (mode == 0)
        value += u'*';
    value.replace(u'*', u'%');
    return {value.contains(u'%') ? QStringLiteral("IT_BARCODE LIKE :CODE") : QStringLiteral("IT_BARCODE = :CODE"),
            value};
}

struct TRetailItemFinder::Impl
{
    // Each statement has its own query object, so the VAT query can run while the item query is
    // still open on a row.
    explicit Impl(fb::Transaction &t)
        : transaction(t)
        , like(&t, ItemSelect.arg(QStringLiteral("IT_BARCODE LIKE :CODE")))
        , equal(&t, ItemSelect.arg(QStringLiteral("IT_BARCODE = :CODE")))
        , chosen(&t, ItemSelect.arg(QStringLiteral("I1.IP_ID = :CHOSEN")))
        , parts(&t, QStringLiteral("SELECT IT_ID2, IC_QUANT FROM ITEMCOMPONENT WHERE IT_ID = :IT_ID"))
        , vat(&t, QStringLiteral("SELECT VAT_DATA FROM VAT WHERE VAT_CODE=:VATCODE"))
    {
    }

    // An unknown letter or a NULL rate gives 0. The value is read before the query is closed for
    // its next use.
    double VatRate(QChar letter)
    {
        vat.setParam(QStringLiteral("VATCODE"), QString(letter));
        vat.execute();
        const double rate = vat.next() && !vat.isNull(0) ? vat.asDouble(0) : 0.0;
        vat.close();
        return rate;
    }

    fb::Transaction &transaction;
    fb::Query like;
    fb::Query equal;
    fb::Query chosen;
    fb::Query parts;
    fb::Query vat;
};

TRetailItemFinder::TRetailItemFinder(fb::Transaction &transaction)
    : d(std::make_unique<Impl>(transaction))
{
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
TRetailItemFinder::~TRetailItemFinder() = default;

qint32 FindRetailItem(fb::Transaction &transaction, const QString &code, qint32 mode,
                      const TItemLookupContext &context, TItemRec &item, const TItemChooser &choose)
{
    TRetailItemFinder finder(transaction);
    return finder.Find(code, mode, context, item, choose);
}

qint32 TRetailItemFinder::Find(const QString &code, qint32 mode, const TItemLookupContext &context, TItemRec &item,
                               const TItemChooser &choose)
{
    fb::Transaction &transaction = d->transaction;
    // Clearing first means that the record is blank on every result other than 1.
    item = TItemRec();
    if (code.isEmpty())
        return 0;
    const TItemCodeCondition condition = ItemCodeCondition(code, mode);
    double listDiscount = 0.0;
    // With lists as discounts, the percentage comes from the customer's list and the price from
    // list 0. For list 5, IP_CDISC is read with 5 and the item query below runs with 0.
    if (context.ListAsDiscount) {
        fb::Query list(&transaction, QStringLiteral("SELECT I1.IP_CDISC FROM ITEMPRICE I1 WHERE %1 AND IP_ID ="
                                                    "(SELECT IP_ID FROM GETPRICE (I1.IT_BARCODE,0,:ACC_PRICEID)) "
                                                    "ORDER BY I1.IT_BARCODE").arg(condition.Sql));
        list.setParam(QStringLiteral("CODE"), condition.Code);
        list.setParam(QStringLiteral("ACC_PRICEID"), context.PriceListId);
        list.execute();
        if (list.next() && !list.isNull(0))
            listDiscount = list.asDouble(0);
        list.close();
    }
    fb::Query &query = condition.Sql.contains(QStringLiteral("LIKE")) ? d->like : d->equal;
    query.setParam(QStringLiteral("CODE"), condition.Code);
    query.setParam(QStringLiteral("ACC_PRICEID"), context.ListAsDiscount ? 0 : context.PriceListId);
    query.execute();
    if (!query.next()) {
        query.close();
        return -1;
    }
    auto fill = [&](fb::Query &row) {
        FillItem(row, context, listDiscount, item);
        item.VatRate = item.VatCode.isNull() ? 0.0 : d->VatRate(item.VatCode);
    };
    QList<TItemChoice> rows;
    auto choice = [&query] {
        return TItemChoice{Column(query, "IP_ID").toInt(), Column(query, "IT_BARCODE").toString(),
                           Column(query, "IT_DESC2").toString(), Column(query, "IP_PRICE").toDouble()};
    };
    // The first row is copied and filled before next() moves the cursor off it, so a single match
    // needs no second query.
    rows << choice();
    fill(query);
    if (query.next()) {
        // A second match makes the early fill void, so it is wiped in case the choice is
        // cancelled.
        item = TItemRec();
        do
            rows << choice();
        while (query.next());
        // Without a chooser an ambiguous code counts as cancelled, as does an index outside the
        // rows.
        const int chosen = choose ? choose(rows) : -1;
        if (chosen < 0 || chosen >= rows.size())
            return 0;
        fb::Query &one = d->chosen;
        one.setParam(QStringLiteral("CHOSEN"), rows.at(chosen).PriceId);
        // The statement for the chosen row still holds the GETPRICE condition, so it needs the
        // same list number as the first search.
        one.setParam(QStringLiteral("ACC_PRICEID"), context.ListAsDiscount ? 0 : context.PriceListId);
        one.execute();
        if (!one.next()) {
            one.close();
            return -1;
        }
        fill(one);
        one.close();
    }
    query.close();
    if (context.LoadComponents) {
        fb::Query &parts = d->parts;
        parts.setParam(QStringLiteral("IT_ID"), item.ItemId);
        parts.execute();
        while (parts.next())
            item.Components << TLineComponent{
                RetailLookup::ItemBarcodeById(transaction, qint32(parts.asInt64(0))).left(25),
                parts.isNull(1) ? 0.0 : parts.asDouble(1)};
    }
    return 1;
}

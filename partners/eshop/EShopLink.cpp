/*
 * Moves items and orders between the shop's REST interface and the local database. LoadSettings
 * has to come first, because without a client Request refuses every call. Reading methods append
 * to Items or Orders, and SendItems, StoreItems and StoreOrders then work through those lists
 * without emptying them. All traffic goes through Request, which picks the address and the HTTP
 * verb from the kind of request. The link's own transaction serves its reads, while writes go
 * through store objects that are committed here at chosen points.
 */
#include "EShopLink.h"

#include "EShopXml.h"
#include "ItemDB.h"
#include "OrderDB.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/EConvertError.h>

#include <QDateTime>
#include <QHash>

namespace EShopLinkText {

// Counts UTF-16 units and leaves shorter texts unchanged; a longer text loses its end without
// notice.
QString Cut(const QString &text, int size)
{
    return text.left(size);
}

} // namespace EShopLinkText

// Without a connection the one of the data module is used. The transaction is built from
// m_connection, so that member has to stay declared before m_transaction in the class.
TEShopLink::TEShopLink(fb::Connection *connection)
    : m_connection(connection ? connection : &DataMod->IBase)
    , m_transaction(std::make_unique<fb::Transaction>(m_connection))
{
    // With these settings each statement sees what others have committed by then, so a long-lived
    // link does not keep an old view. A row with a pending change is read in its last committed
    // version.
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
}

// Defined here because the header only declares fb::Transaction, and the unique_ptr needs the full
// type to delete it.
TEShopLink::~TEShopLink() = default;

void TEShopLink::LoadSettings()
{
    // The old client goes first, so that a missing row or an empty domain leaves the link without
    // one and not with outdated settings.
    m_client.reset();
    m_domain.clear();
    auto query = fb::SelectRows(*m_transaction, QStringLiteral("SELECT * FROM ESHOP"));
    if (!query->next())
        return;
    const QString domain = query->value(QStringLiteral("ES_DOMAIN")).toString().trimmed();
    if (domain.isEmpty())
        return;
    m_domain = domain;
    m_client = std::make_unique<THttpProtocol>();
    m_client->Authorization = query->value(QStringLiteral("ES_AUTH")).toString();
}

// The argument means a page, a product, an order or a customer, depending on the kind; creation
// and the two counts ignore it. The domain is stored without a scheme, since it is added here.
QString TEShopLink::Url(TRequest kind, int argument) const
{
    QString path;
    switch (kind) {
    case TRequest::CreateProduct: path = QStringLiteral("/api/rest/products"); break;
    case TRequest::ProductPage:
        // Page 2 gives "?page=2&limit=100". The page count that readProductPages works with has to
        // rest on the same 100, or its last products would be left out.
        path = u"/api/rest/products?page=" + QString::number(argument) + u"&limit=100";
        break;
    case TRequest::UpdateProduct: path = u"/api/rest/products/" + QString::number(argument); break;
    case TRequest::Order: path = u"/api/rest/orders/" + QString::number(argument); break;
    case TRequest::Customer: path = u"/api/rest/customers/" + QString::number(argument); break;
    case TRequest::ProductCount: path = QStringLiteral("/api/rest/softweb/products/info"); break;
    case TRequest::OrderCount: path = QStringLiteral("/api/rest/softweb/orders/info"); break;
    case TRequest::Stock: path = u"/api/rest/stockitems/" + QString::number(argument); break;
    }
    return u"http://" + m_domain + path;
}

bool TEShopLink::Request(TRequest kind, const QString &body, int argument, QString &answer)
{
    // Emptied before anything can fail, so a caller that goes on after false does not parse the
    // answer of an earlier request.
    answer.clear();
    if (!m_client)
        return false;
    THttpStatusRec status;
    const QString url = Url(kind, argument);
    bool ok = false;
    if (kind == TRequest::CreateProduct)
        ok = m_client->Post(url, body, status);
    else if (kind == TRequest::UpdateProduct)
        ok = m_client->Put(url, body, status);
    else
        ok = m_client->Get(url, status);
    if (!ok) {
        // An empty std::function would throw when called, hence the test. The error text is shown
        // only when no HTTP status arrived (Status 0) and there is such a text; a 404, for
        // example, shows its StatusText.
        if (ShowFailure)
            ShowFailure(status.Status == 0 && !status.Error.isEmpty() ? status.Error : status.StatusText);
        return false;
    }
    answer = status.ResponseText;
    return true;
}

// Appends two groups: Mode 0 for items to create and Mode 1 for known products with a price
// version above ChangedPriceVersion. In both the highest price wins, but for Mode 1 only among the
// prices that pass the version test, because WHERE works before MAX. An item without prices can
// come up in Mode 0 alone, as the version test drops it from the other half.
bool TEShopLink::LoadItemsToSend()
{
    // Items marked 999 are listed once, to be created: a PUT to product 999 would
    // change another product of the shop.
    auto query = fb::SelectRows(*m_transaction,
        QStringLiteral("SELECT 0 AS MODE, IT.ESHOP_ID, IT.IT_CODE, IT.IT_DESC, MAX(IP.IP_PRICE) AS IP_PRICE FROM ITEM IT "
                       "LEFT OUTER JOIN ITEMPRICE IP ON IT.IT_ID= IP.IT_ID WHERE IT.ESHOP_ID =999 GROUP BY IT.ESHOP_ID, "
                       "IT.IT_CODE, IT.IT_DESC UNION SELECT 1 AS MODE, IT.ESHOP_ID, IT.IT_CODE, IT.IT_DESC, "
                       "MAX(IP.IP_PRICE) AS IP_PRICE FROM ITEM IT LEFT OUTER JOIN ITEMPRICE IP ON IT.IT_ID= IP.IT_ID "
                       "WHERE IT.ESHOP_ID>0 AND IT.ESHOP_ID<>999 AND IP.IP_VERSION>:IP_VERSION GROUP BY IT.ESHOP_ID, "
                       "IT.IT_CODE, IT.IT_DESC"),
        {{QStringLiteral("IP_VERSION"), ChangedPriceVersion}});
    // Tells whether this call added rows; Items itself may hold some from before.
    bool found = false;
    while (query->next()) {
        TEShopItemRow row;
        // Numbering goes on from the rows already there: with three in the list the next gets 4.
        row.aa = int(Items.size()) + 1;
        row.Mode = int(query->asInt64(0));
        row.MagentoId = int(query->asInt64(1));
        row.Code = EShopLinkText::Cut(query->asString(2), 15);
        row.Desc = EShopLinkText::Cut(query->asString(3), 40);
        // MAX is null for an item without any price row; it is sent with price 0.
        row.Price = query->isNull(4) ? 0 : query->asDouble(4);
        row.Vat = 2;
        Items.push_back(row);
        found = true;
    }
    return found;
}

// Works through Items in order. A row whose XML comes out empty is skipped, but a failed request
// ends the run, and the rows handled before it stay done.
void TEShopLink::SendItems()
{
    TItemDB store(m_connection);
    // The products of the shop by sku, read once before the first creation.
    std::optional<QHash<QString, int>> skus;
    for (const TEShopItemRow &row : std::as_const(Items)) {
        const TItemXMLRec xml{row.Code, row.Desc, EShopPriceText(row.Price), QString()};
        QString answer;
        if (row.Mode != 0) {
            const QString body = ProductUpdateXml(xml);
            if (body.isEmpty())
                continue;
            if (!Request(TRequest::UpdateProduct, body, row.MagentoId, answer))
                break;
        } else {
            const QString body = NewProductXml(xml);
            if (body.isEmpty())
                continue;
            if (!skus) {
                QHash<QString, int> read;
                bool counted = false;
                // Both results are needed. If the count fails, pages is -1, yet the request for
                // page 1 can still succeed: listed is then true although no product was looked at,
                // and only counted shows it.
                const bool listed = readProductPages(
                    [&read](const void *node) {
                        read.insert(TEShopDocument::ChildText(node, QStringLiteral("sku")),
                                    EShopInteger(TEShopDocument::ChildText(node, QStringLiteral("entity_id"))));
                    },
                    &counted);
                // Without the shop's list no product is created: it might be there already.
                if (!listed || !counted)
                    break;
                skus = read;
            }
            // -1 stands for a code the shop does not hold. A code found here skips the creation
            // and just has its id stored.
            int id = skus->value(row.Code, -1);
            if (id < 0) {
                if (!Request(TRequest::CreateProduct, body, 0, answer))
                    break;
                id = CreatedProductId(answer);
            }
            // Without an id in the answer nothing is stored. The item keeps its mark, and the next
            // run can find the product by its sku.
            if (id >= 0) {
                store.SetEshopId(row.Code, id);
                // Committed item by item, so that a later failure cannot lose the id of a product
                // that already exists in the shop.
                store.Commit();
            }
        }
    }
}

// Returns -1 when the request fails, which callers must keep apart from 0, a shop without
// products.
int TEShopLink::GetItemPageCount()
{
    QString answer;
    if (!Request(TRequest::ProductCount, QString(), 0, answer))
        return -1;
    const TEShopDocument document(answer);
    return ProductPageCount(EShopInteger(document.Text(QStringLiteral("/magento_api/total_count"))));
}

// Hands over products as the pages arrive, so after a false result the earlier pages have already
// been passed to each. With 3 pages it requests 1, 2 and 3; then page becomes 4, no further
// request is made and the loop ends with true.
bool TEShopLink::readProductPages(const std::function<void(const void *node)> &each, bool *counted)
{
    const int pages = GetItemPageCount();
    if (counted)
        *counted = pages >= 0;
    // An empty shop is a success and needs no page request.
    if (pages == 0)
        return true;
    int page = 1;
    QString answer;
    bool ok = Request(TRequest::ProductPage, QString(), page, answer);
    while (ok && page <= pages) {
        // The nodes belong to this document, which ends with the turn of the loop, so each has to
        // copy out what it wants to keep.
        const TEShopDocument document(answer);
        for (const void *node : document.Nodes(QStringLiteral("/magento_api/data_item")))
            each(node);
        ++page;
        if (page <= pages)
            ok = Request(TRequest::ProductPage, QString(), page, answer);
    }
    return ok;
}

// Rows are added while the pages are read, so a false result can leave part of the shop's products
// in Items.
bool TEShopLink::GetItems()
{
    return readProductPages([this](const void *node) {
        TEShopItemRow row;
        row.aa = int(Items.size()) + 1;
        row.MagentoId = EShopInteger(TEShopDocument::ChildText(node, QStringLiteral("entity_id")));
        row.Code = EShopLinkText::Cut(TEShopDocument::ChildText(node, QStringLiteral("sku")), 15);
        row.Desc = EShopLinkText::Cut(TEShopDocument::ChildText(node, QStringLiteral("description")), 40);
        row.Price = EShopAmount(TEShopDocument::ChildText(node, QStringLiteral("price")));
        // Only tax class 2 is translated, to 13. For other classes Vat stays empty, and StoreItems
        // writes 0.
        if (EShopInteger(TEShopDocument::ChildText(node, QStringLiteral("tax_class_id"))) == 2)
            row.Vat = TaxClassVatId;
        Items.push_back(row);
    });
}

// One commit covers the whole list. If an item throws, those stored before it are still committed
// and the exception goes on to the caller, unlike StoreOrders, which rolls back.
void TEShopLink::StoreItems()
{
    TItemDB store(m_connection);
    try {
        for (const TEShopItemRow &row : std::as_const(Items)) {
            EShop::TItemRec item;
            item.ItemId = -1;
            item.EshopId = row.MagentoId;
            item.Code = row.Code;
            item.Barcode = row.Code;
            // The list allows 40 characters but only 39 are stored, so a full description loses
            // its last one.
            item.Desc = row.Desc.left(39);
            item.Desc2 = row.Desc.left(39);
            item.Price = row.Price;
            item.VatId = row.Vat.value_or(0);
            item.VatCode = QStringLiteral("Β");
            item.Points = 0;
            item.Active = QStringLiteral("A");
            item.ItemType = 0;
            store.StoreItem(item);
        }
    } catch (...) {
        store.Commit();
        throw;
    }
    store.Commit();
}

// Gives -1 when the request fails, so that a failure is not taken for a shop without orders.
int TEShopLink::GetOrderCount()
{
    QString answer;
    if (!Request(TRequest::OrderCount, QString(), 0, answer))
        return -1;
    const TEShopDocument document(answer);
    return EShopInteger(document.Text(QStringLiteral("/magento_api/total_count")));
}

namespace EShopLinkText {

// Serves both addresses of an order. The e-mail is left to the caller, because it comes from a
// different place for each of the two.
void ReadAddress(const void *node, QString &name, QString &address, QString &phone, QString &postcode, QString &city,
                 QString &company)
{
    name = Cut(TEShopDocument::ChildText(node, QStringLiteral("firstname")) + u" "
                   + TEShopDocument::ChildText(node, QStringLiteral("lastname")),
               39);
    address = Cut(TEShopDocument::ChildText(node, QStringLiteral("street")), 23);
    phone = Cut(TEShopDocument::ChildText(node, QStringLiteral("telephone")), 15);
    postcode = Cut(TEShopDocument::ChildText(node, QStringLiteral("postcode")), 7);
    city = Cut(TEShopDocument::ChildText(node, QStringLiteral("city")), 19);
    company = Cut(TEShopDocument::ChildText(node, QStringLiteral("company")), 29);
}

} // namespace EShopLinkText

// Reads orders one id at a time, starting at FirstOrderId, which is 6. A failed request for an
// order ends the walk with false, and the orders read before it stay in Orders.
bool TEShopLink::GetOrders()
{
    using EShopLinkText::Cut;
    int id = FirstOrderId;
    const int last = GetOrderCount();
    QString answer;
    bool ok = Request(TRequest::Order, QString(), id, answer);
    while (ok && id <= last) {
        const TEShopDocument document(answer);
        for (const void *node : document.Nodes(QStringLiteral("/magento_api"))) {
            TEShopOrder order;
            order.aa = int(Orders.size()) + 1;
            order.MagentoId = EShopInteger(TEShopDocument::ChildText(node, QStringLiteral("entity_id")));
            order.DateTime = Cut(TEShopDocument::ChildText(node, QStringLiteral("created_at")), 30);
            // The shop's numbers carry an offset: 100000123 becomes order number 123.
            order.No = EShopInteger(TEShopDocument::ChildText(node, QStringLiteral("increment_id"))) - 100000000;
            order.Disc = EShopAmount(TEShopDocument::ChildText(node, QStringLiteral("discount_amount")));
            order.Total = EShopAmount(TEShopDocument::ChildText(node, QStringLiteral("grand_total")));
            // Each comment replaces the one before, so the last in the document is kept.
            for (const void *comment : document.Nodes(QStringLiteral("/magento_api/order_comments/data_item")))
                order.Comment = Cut(TEShopDocument::ChildText(comment, QStringLiteral("comment")), 250);
            const QString customerId = TEShopDocument::ChildText(node, QStringLiteral("customer_id"));
            std::unique_ptr<TEShopDocument> customer;
            // An order without a customer id causes no customer request and gets code "1" and id 1
            // below. If the request fails, its answer is empty and the order is still kept; the
            // result is not checked here.
            if (!customerId.isEmpty()) {
                QString customerAnswer;
                Request(TRequest::Customer, QString(), EShopInteger(customerId), customerAnswer);
                customer = std::make_unique<TEShopDocument>(customerAnswer);
            }
            order.CCode = Cut(customerId.isEmpty() ? QStringLiteral("1") : customerId, 15);
            order.CMagentoId = EShopInteger(customerId.isEmpty() ? QStringLiteral("1") : customerId);
            // Addresses are told apart by position: the first fills the C fields, the second the
            // CS fields. Either may be missing, hence the size checks.
            const auto addresses = document.Nodes(QStringLiteral("/magento_api/addresses/data_item"));
            if (!addresses.empty())
                EShopLinkText::ReadAddress(addresses[0], order.CName, order.CAddress, order.CPhone1, order.CPostcode,
                                           order.CCity, order.CCompany);
            if (customer) {
                const auto nodes = customer->Nodes(QStringLiteral("/magento_api"));
                if (!nodes.empty()) {
                    order.CEmail = Cut(TEShopDocument::ChildText(nodes[0], QStringLiteral("email")), 63);
                    order.CAfm = Cut(TEShopDocument::ChildText(nodes[0], QStringLiteral("afm")), 15);
                }
            }
            if (addresses.size() > 1) {
                EShopLinkText::ReadAddress(addresses[1], order.CSName, order.CSAddress, order.CSPhone1,
                                           order.CSPostcode, order.CSCity, order.CSCompany);
                // Taken from the address itself, whereas the e-mail of the first one comes from
                // the customer document.
                order.CSEmail = Cut(TEShopDocument::ChildText(addresses[1], QStringLiteral("email")), 63);
            }
            for (const void *item : document.Nodes(QStringLiteral("/magento_api/order_items/data_item"))) {
                TEShopOrderLine line;
                line.Code = Cut(TEShopDocument::ChildText(item, QStringLiteral("sku")), 20);
                line.Quantity = EShopAmount(TEShopDocument::ChildText(item, QStringLiteral("qty_ordered")));
                line.Price = EShopAmount(TEShopDocument::ChildText(item, QStringLiteral("price_incl_tax")));
                line.Discount = EShopAmount(TEShopDocument::ChildText(item, QStringLiteral("discount_amount")));
                line.Total = EShopAmount(TEShopDocument::ChildText(item, QStringLiteral("row_total_incl_tax")));
                order.Lines.push_back(line);
            }
            Orders.push_back(std::move(order));
        }
        ++id;
        if (id <= last)
            ok = Request(TRequest::Order, QString(), id, answer);
    }
    return ok;
}

// Takes the caller's transaction, so that customers stored there but not yet committed count when
// the next code is chosen.
QString TEShopLink::NextCustomerCode(fb::Transaction &transaction)
{
    return NextCode(transaction, QStringLiteral("M-*"), QStringLiteral("ACC_CODE"), QStringLiteral("ACCOUNT"),
                    QStringLiteral("ACC_TYPE=2"), 15);
}

void TEShopLink::StoreOrders()
{
    // The list describes the latest run only. Orders stays filled, and a second run passes over
    // those already stored.
    FailedOrders.clear();
    TOrderDB store(m_connection);
    // Each order is committed whole or not at all; an error that ends the run
    // (an unreadable date) undoes only the order it came from.
    try {
        for (const TEShopOrder &order : std::as_const(Orders))
            StoreOrder(store, order);
    } catch (...) {
        store.Rollback();
        throw;
    }
    // Needed for the last order: StoreOrder commits at its start, which covers just the order
    // before it.
    store.Commit();
}

void TEShopLink::StoreOrder(TOrderDB &store, const TEShopOrder &order)
{
    // Closes the previous order, so that a rollback from here on reaches this one alone. With A
    // good, B failing and C good, A is committed when B starts, B is undone by fail, and C is kept
    // by the final commit in StoreOrders.
    store.Commit();
    // Undoes the customer along with the receipt and its lines, then notes the order; the run goes
    // on with the next.
    const auto fail = [&](const QString &error) {
        store.Rollback();
        FailedOrders.push_back({order.MagentoId, order.No, error});
    };
    TCustRec cust;
    cust.EshopId = order.CMagentoId;
    cust.Code = NextCustomerCode(store.Transaction());
    cust.Name = order.CName;
    cust.Address = order.CAddress;
    cust.Phone1 = order.CPhone1;
    cust.Phone2 = order.CPhone2;
    cust.Email = order.CEmail;
    cust.Afm = order.CAfm;
    cust.Postcode = order.CPostcode;
    // The city goes to Area and the company to Profession.
    cust.Area = order.CCity;
    cust.Profession = order.CCompany;
    const int customerId = store.StoreCustomer(cust);
    if (customerId < 0) {
        fail(store.LastError());
        return;
    }
    // Checked after the customer is stored, so for a known order the customer is still written and
    // kept by the next commit, while the receipt and its lines are not entered twice.
    if (store.OrderExists(order.MagentoId))
        return;
    TOrderRec header;
    // An unreadable date throws here, past fail: StoreOrders rolls this order back and the whole
    // run ends.
    header.Date = EShopDate(order.DateTime);
    header.Time = EShopTime(order.DateTime);
    header.Account = customerId;
    header.SiteNumber = SiteNumber;
    header.CashDesk = SiteNumber;
    header.Value = order.Total;
    header.Discount = order.Disc;
    header.Number = order.No;
    header.Series = OrderSeries;
    header.Kind = OrderKind;
    header.Operator = OperatorId;
    header.State = 0;
    header.Memo = order.Comment;
    header.EshopId = order.MagentoId;
    // The lines below need this id, so the header has to be inserted before them.
    const int documentId = store.InsertReceipt(header);
    if (documentId < 0) {
        fail(store.LastError());
        return;
    }
    for (const TEShopOrderLine &line : order.Lines) {
        TOrderLineRec row;
        // Date, time and site are copied from the header so that the lines agree with their
        // receipt.
        row.Date = header.Date;
        row.Time = header.Time;
        row.SiteNumber = SiteNumber;
        row.DocumentId = documentId;
        row.Barcode = line.Code;
        row.Discount = line.Discount;
        row.Price = line.Price;
        row.Quantity = line.Quantity;
        row.Value = line.Total;
        // A single refused line undoes the whole order, so no receipt remains with only part of
        // its lines.
        if (!store.InsertItemSale(row)) {
            fail(store.LastError());
            return;
        }
    }
}

// -1 means that the request failed and is not a quantity.
double TEShopLink::GetStockQty(int productId)
{
    QString answer;
    if (!Request(TRequest::Stock, QString(), productId, answer))
        return -1;
    const TEShopDocument document(answer);
    return EShopAmount(document.Text(QStringLiteral("/magento_api/qty")));
}

int TEShopLink::FindItemId(const QString &code)
{
    const QVariant id = fb::SelectValue(*m_transaction, QStringLiteral("SELECT IT_ID FROM ITEM WHERE IT_CODE=:CODE"),
                                        {{QStringLiteral("CODE"), code}});
    // No row and a null id both give -1; toInt() alone would turn them into 0, which looks like an
    // id.
    return id.isValid() && !id.isNull() ? id.toInt() : -1;
}

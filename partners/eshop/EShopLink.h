#pragma once

#include "HttpProtocol.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TOrderDB;

namespace fb {
class Connection;
class Transaction;
} // namespace fb

// A row of the item list: an item to send, or a product read from the shop.
struct TEShopItemRow
{
    int aa = 0;
    int MagentoId = 0;
    QString Code;       // up to 15 characters
    QString Desc;       // up to 40 characters
    double Price = 0;
    std::optional<int> Vat;
    int Mode = 0;       // 0 create in the shop, 1 update
};

// A line of an order read from the shop.
struct TEShopOrderLine
{
    QString Code;       // up to 20 characters
    double Quantity = 0;
    double Price = 0;
    double Discount = 0;
    double Total = 0;
};

// An order read from the shop with its customer, billing and shipping address.
struct TEShopOrder
{
    int aa = 0;
    int MagentoId = 0;
    QString DateTime;   // "created_at" as text
    int No = 0;
    double Disc = 0;
    double Total = 0;
    QString CName, CCode, CAddress, CPhone1, CPhone2, CEmail, CAfm, CPostcode, CCity, CCompany;
    QString CSName, CSCompany, CSAddress, CSPhone1, CSEmail, CSCity, CSPostcode;
    int CMagentoId = 0;
    QString Comment;
    std::vector<TEShopOrderLine> Lines;
};

// An order the store could not write whole: nothing of it was kept.
struct TEShopFailedOrder
{
    int MagentoId = 0;
    int No = 0;
    QString Error;
};

// The e-shop link's tasks: the requests of the shop's REST interface, the lists
// they fill and the stores that write them. Widget-free; the synchronisation
// window shows the lists and asks before storing or sending.
class TEShopLink final
{
public:
    enum class TRequest { CreateProduct, ProductPage, UpdateProduct, Order, Customer, ProductCount, OrderCount, Stock };

    // Fixed values of the link.
    static constexpr int ChangedPriceVersion = 214000;
    static constexpr int CreateMark = 999;
    static constexpr int FirstOrderId = 5 + 1;
    static constexpr int StockProductId = 2;
    static constexpr int OrderSeries = 27;
    static constexpr int OrderKind = 59;
    static constexpr int TaxClassVatId = 13;

    explicit TEShopLink(fb::Connection *connection = nullptr);
    ~TEShopLink();
    TEShopLink(const TEShopLink &) = delete;
    TEShopLink &operator=(const TEShopLink &) = delete;

    // Reads the first ESHOP row; with a domain the link gets its client.
    void LoadSettings();
    bool HasClient() const { return m_client != nullptr; }
    QString Domain() const { return m_domain; }

    // Sends one request; on success answer holds the body. Without a client false
    // and nothing shown; a failure shows the last answer's status text.
    bool Request(TRequest kind, const QString &body, int argument, QString &answer);
    QString Url(TRequest kind, int argument) const;

    bool LoadItemsToSend();
    // Sends the items; an item to create whose code the shop holds already as a
    // product's sku (a create the shop took, whose answer or id never came back,
    // or a run that ended before it stored the id) takes that product's id
    // instead: each item is created once.
    void SendItems();
    int GetItemPageCount();
    bool GetItems();
    void StoreItems();
    int GetOrderCount();
    bool GetOrders();
    // Stores the orders read; those that could not be stored whole are in FailedOrders.
    void StoreOrders();
    double GetStockQty(int productId);
    // The next free "M-" customer code (the numbered pattern, width 15, customers only).
    static QString NextCustomerCode(fb::Transaction &transaction);
    // IT_ID of the item with that code; -1 when there is none.
    int FindItemId(const QString &code);

    std::vector<TEShopItemRow> Items;
    std::vector<TEShopOrder> Orders;
    std::vector<TEShopFailedOrder> FailedOrders;

    // This site's number (RC_POS and CA_POS) and the logged-in user (RC_OPERATOR).
    int SiteNumber = 1;
    int OperatorId = 0;
    // Shows the text of a failed request (the window: ShowMessageKind without icon).
    std::function<void(const QString &)> ShowFailure;

private:
    void StoreOrder(TOrderDB &store, const TEShopOrder &order);
    // Every product of the shop, page by page, to each(node); false when a page's
    // request failed, counted false when the count of products could not be read.
    bool readProductPages(const std::function<void(const void *node)> &each, bool *counted = nullptr);

    fb::Connection *m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<THttpProtocol> m_client;
    QString m_domain;
};

/*
 * Exercises the e-shop exchange from single HTTP requests and XML texts up to database rows,
 * against a stub shop that answers as told and records what it was asked. Small builders make the
 * shop's XML; a test hands it to the stub with Set before it calls the link. The link reads the
 * answers into Items or Orders, its Store calls write them, and the tests read back what was
 * committed. The store tests go past the link and fill the records for TOrderDB and TItemDB by
 * hand. The stub's request counts add up over a whole test, so a later check includes the earlier
 * calls.
 */
#include <testsupport/net/shopstub.h>

#include <partners/eshop/EShopLink.h>
#include <partners/eshop/EShopXml.h>
#include <partners/eshop/HttpProtocol.h>
#include <partners/eshop/ItemDB.h>
#include <partners/eshop/OrderDB.h>

#include <core/db/fbtransaction.h>
#include <core/numbers/EConvertError.h>

#include <testsupport/itemsfixture.h>
#include <testsupport/storedrows.h>

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Wraps the products in one root element, the form in which the tests give a page of the product
// list. An empty vector gives a root without products, which is still well-formed XML.
std::string Page(const std::vector<std::string> &products)
{
    std::string body = "<?xml version=\"1.0\"?><magento_api>";
    for (const std::string &product : products)
        body += product;
    return body + "</magento_api>";
}

// The texts go into the XML as they are, so a caller must not pass a bare "&" or "<". The default
// tax class 2 is the one the tests expect to become VAT 13; class 4 is expected to give no VAT at
// all.
std::string Product(int id, const std::string &sku, const std::string &description, const std::string &price,
                    int taxClass = 2)
{
    return "<data_item><entity_id>" + std::to_string(id) + "</entity_id><sku>" + sku + "</sku><description>"
        + description + "</description><price>" + price + "</price><tax_class_id>" + std::to_string(taxClass)
        + "</tax_class_id></data_item>";
}

// The same body serves the product total and the order total, since both are answered on an "info"
// path with one total_count element.
std::string Count(int count)
{
    return "<magento_api><total_count>" + std::to_string(count) + "</total_count></magento_api>";
}

// The last name is fixed, so an address made for "Γιώργος" is expected as the full name "Γιώργος
// Π". Without an email the element is still written, but empty.
std::string Address(const std::string &first, const std::string &street, const std::string &email = {})
{
    return "<data_item><firstname>" + first + "</firstname><lastname>Π</lastname><street>" + street
        + "</street><telephone>210</telephone><postcode>11111</postcode><city>Αθήνα</city><company></company>"
          "<email>"
        + email + "</email></data_item>";
}

// Date, amounts and comments are the same for every order, so the tests can compare against
// constants. An empty customerId makes an order without a customer of the shop. Two comments are
// written because the link is expected to keep the second, "call first". The increment_id is
// 100000000 + id, so order 6 carries 100000006 there and 6 in entity_id.
std::string Order(int id, const std::string &customerId, const std::vector<std::string> &skus,
                  const std::vector<std::string> &addresses)
{
    std::string body = "<magento_api><entity_id>" + std::to_string(id)
        + "</entity_id><created_at>2017-03-05 14:07:09</created_at><increment_id>" + std::to_string(100000000 + id)
        + "</increment_id><discount_amount>0.5000</discount_amount><grand_total>12.5000</grand_total><customer_id>"
        + customerId + "</customer_id><order_comments><data_item><comment>first</comment></data_item><data_item>"
        + "<comment>call first</comment></data_item></order_comments><addresses>";
    for (const std::string &address : addresses)
        body += address;
    body += "</addresses><order_items>";
    // The skus are also the barcodes the stored lines are looked up by, and one sku makes one
    // line, so the length of the vector is the number of lines of the order.
    for (const std::string &sku : skus)
        // "HUGE" is ordered in a quantity the line's column cannot hold: its write fails.
        body += "<data_item><sku>" + sku + "</sku><qty_ordered>" + (sku == "HUGE" ? "99999999" : "2.0000")
            + "</qty_ordered><price_incl_tax>6.2500"
                "</price_incl_tax><discount_amount>0</discount_amount><row_total_incl_tax>12.5</row_total_incl_tax>"
                "</data_item>";
    return body + "</order_items></magento_api>";
}

} // namespace

TEST(EShopHttpProtocol, RetriesUntilTheShopAcceptsAndSendsTheLinkHeaders)
{
    TShopStub shop;
    shop.Set("POST", "/api/rest/products", 201, "{\"id\":\"7\"}");
    THttpProtocol client;
    client.Authorization = u"OAuth token=\"secret\""_s;
    const QString base = u"http://"_s + shop.Domain();

    THttpStatusRec status;
    // Nothing is set for this path, so the stub answers 404. The refused GET is made three times
    // before Get gives up, and the status record holds the answer of the failure.
    EXPECT_FALSE(client.Get(base + u"/api/rest/orders/9"_s, status));
    EXPECT_EQ(shop.Count("GET", "/api/rest/orders/9"), 3);
    EXPECT_EQ(status.Status, 404);
    EXPECT_EQ(status.StatusText, u"Not Found"_s);

    // The 201 counts as accepted on the first try, so there is no repeat: one request, not three.
    EXPECT_TRUE(client.Post(base + u"/api/rest/products"_s, u"<data_item/>"_s, status));
    EXPECT_EQ(shop.Count("POST", "/api/rest/products"), 1);
    EXPECT_EQ(status.Status, 201);
    EXPECT_EQ(status.ResponseText, u"{\"id\":\"7\"}"_s);

    // Requests are kept in the order they came, so the front is the first of the three GETs and
    // the back is the POST. The two references below point into this local list, which therefore
    // has to stay in scope until the last check.
    const auto requests = shop.Requests();
    const TShopStub::Request &get = requests.front();
    EXPECT_EQ(get.Header("Authorization"), "OAuth token=\"secret\"");
    // The names are looked up exactly as the client writes them, here and below without a hyphen;
    // only Content-Type has one. A changed spelling in the client fails these checks.
    EXPECT_EQ(get.Header("ContentLength"), "0");
    EXPECT_EQ(get.Header("AcceptEncoding"), "gzip, deflate");
    EXPECT_EQ(get.Header("AcceptLanguage"), "el-GR,el;q=0.8,en-US;q=0.5,en;q=0.3");
    EXPECT_EQ(get.Header("UserAgent"), "Mozilla/5.0 (Windows NT 5.1; rv:50.0) Gecko/20100101 Firefox/50.0");
    EXPECT_EQ(get.Header("Content-Type"), "application/xml");
    const TShopStub::Request &post = requests.back();
    EXPECT_EQ(post.Header("Content-Type"), "text/xml");
    // The body "<data_item/>" is twelve characters long, and the GET above, which has no body,
    // sends "0".
    EXPECT_EQ(post.Header("ContentLength"), "12");
    EXPECT_EQ(post.Body, "<data_item/>");
}

TEST(EShopHttpProtocol, StatusesAccepted)
{
    // Acceptance is narrower than the whole 2xx range: 200, 201 and 202 pass, while 204 is refused
    // like a redirect or an error. The code is streamed into the message so that a failure names
    // the pair that broke.
    for (const auto &[code, accepted] : {std::pair{200, true}, {201, true}, {202, true}, {204, false}, {302, false},
                                         {404, false}, {0, false}})
        EXPECT_EQ(THttpProtocol::StatusOk(code), accepted) << code;
}

TEST(EShopXml, PagesOfAHundredProducts)
{
    // The division by a hundred rounds up: 100 products fill one page, 101 need a second, and 0
    // give no page to read.
    for (const auto &[count, pages] : {std::pair{0, 0}, {1, 1}, {100, 1}, {101, 2}, {150, 2}, {250, 3}})
        EXPECT_EQ(ProductPageCount(count), pages) << count;
}

TEST(EShopXml, CreatedProductIds)
{
    // An id is taken only when it is a number in quotes, as in {"id":"42"}. The bare 17, a text, a
    // non-numeric id and an empty answer all give -1, so a caller has to treat -1 as "id unknown"
    // and not as proof that nothing was created.
    for (const auto &[answer, id] : {std::pair{u"{\"id\":\"42\"}"_s, 42}, {u"{\"id\":17}"_s, -1},
                                     {u"created"_s, -1}, {u"{\"id\":\"x\"}"_s, -1}, {u""_s, -1}})
        EXPECT_EQ(CreatedProductId(answer), id) << answer.toStdString();
}

TEST(EShopXml, NamesAreCharacterReferencesInEveryElementAndTheBodyStaysWellFormed)
{
    // The name mixes a Greek capital, a Latin letter and an ampersand. The Greek letter becomes a
    // hexadecimal reference, the ampersand a decimal one, and plain Latin letters and blanks stay
    // as they are.
    const QString body = NewProductXml({u"C1"_s, u"ΛA & B"_s, EShopPriceText(12.50), {}});
    EXPECT_EQ(body.count(u"<name>&#x39B;A &#38; B</name>"_s), 1);
    // The same encoded text appears four times in all: once as the name, counted above, and three
    // more times in the description elements.
    EXPECT_EQ(body.count(u"&#x39B;A &#38; B"_s), 4);
    EXPECT_TRUE(body.contains(u"<price>12.5</price>"_s));
    EXPECT_TRUE(body.startsWith(u"<data_item><attribute_set_id>4</attribute_set_id><type_id>simple</type_id><sku>C1</sku>"_s));

    // The update is compared whole, so the order of its elements is fixed too. Unlike the body of
    // a new product it starts directly with the sku, without the attribute set and type. The code
    // is escaped just as the name is.
    const QString update = ProductUpdateXml({u"A<B>"_s, u"A<B>"_s, u"3"_s, {}});
    EXPECT_EQ(update, u"<data_item><sku>A&#60;B&#62;</sku><name>A&#60;B&#62;</name><meta_description>A&#60;B&#62;"
                      "</meta_description><description>A&#60;B&#62;</description><short_description>A&#60;B&#62;"
                      "</short_description><price>3</price></data_item>"_s);
    // The constructor throws on text that is no XML, so merely building the documents proves that
    // the escaping left both bodies well-formed.
    EXPECT_NO_THROW(TEShopDocument document(body));
    EXPECT_NO_THROW(TEShopDocument document(update));
    // A product without a code gets no body at all, which gives a caller something to test before
    // it sends.
    EXPECT_TRUE(NewProductXml({QString(), u"x"_s, u"1"_s, {}}).isEmpty());
}

TEST(EShopXml, AnswersThatAreNoXmlAndNumbersThatAreNone)
{
    // Written with try and catch instead of EXPECT_THROW because the message itself is checked.
    // FAIL leaves the test at once if the text was parsed after all.
    try {
        TEShopDocument document(u"Service unavailable"_s);
        FAIL() << "parsed";
    } catch (const EXmlLoadError &error) {
        EXPECT_TRUE(error.Message().startsWith(u"XML Load error:"_s)) << error.Message().toStdString();
        // The prefix "XML Load error:" is exactly 15 characters long, so a greater size means that
        // a reason follows it.
        EXPECT_GT(error.Message().size(), 15);
    }
    const TEShopDocument document(u"<magento_api><data_item><sku>A</sku></data_item></magento_api>"_s);
    const auto nodes = document.Nodes(u"/magento_api/data_item"_s);
    ASSERT_EQ(nodes.size(), 1u);
    // A missing element reads as an empty string instead of raising. The conversion below then
    // refuses the empty text, so an absent price ends in EConvertError and does not pass as 0.
    EXPECT_EQ(TEShopDocument::ChildText(nodes[0], u"price"_s), QString());
    EXPECT_THROW(EShopAmount(QString()), EConvertError);
    EXPECT_THROW(EShopInteger(u"1.5"_s), EConvertError);
    EXPECT_DOUBLE_EQ(EShopAmount(u"12.5000"_s), 12.5);
    EXPECT_EQ(EShopDate(u"2017-03-05 14:07:09"_s), QDate(2017, 3, 5));
    EXPECT_EQ(EShopTime(u"2017-03-05 14:07:09"_s), QTime(14, 7, 9));
    // The text has the right form but names a day that does not exist. It has to raise, because
    // QDate by itself would only yield an invalid date without a word.
    EXPECT_THROW(EShopDate(u"2017-02-30 00:00:00"_s), EConvertError);
}

// Gives each test a stub shop of its own and a link whose settings point at it. Messages the link
// would show are collected in failures, so a test can assert that there were none, or exactly
// which.
class EShopLinkTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        // The domain is the stub's own address, so the row can be written only once the stub
        // exists. It is committed before LoadSettings runs, since other transactions cannot see an
        // uncommitted row.
        exec(u"INSERT INTO ESHOP (ES_ID, ES_DOMAIN, ES_AUTH) VALUES (1, '%1', 'Basic abc')"_s.arg(shop.Domain()));
        DataMod->IBTransaction.commit();
        DataMod->IBTransaction.start();
        m_link = std::make_unique<TEShopLink>();
        link().LoadSettings();
        link().ShowFailure = [this](const QString &text) { failures << text; };
    }

    // Declared before the link so that it is destroyed after it: the link never outlives the shop
    // it talks to.
    TShopStub shop;
    // Built in SetUp, after the base fixture and the ESHOP row are ready. Until then the pointer
    // is empty and link() must not be called.
    std::unique_ptr<TEShopLink> m_link;
    TEShopLink &link() { return *m_link; }
    QStringList failures;
};

TEST_F(EShopLinkTest, WithoutADomainNothingLeavesTheMachine)
{
    exec(u"UPDATE ESHOP SET ES_DOMAIN = ''"_s);
    DataMod->IBTransaction.commit();
    // A second link is needed because the fixture's own one already loaded the stub's domain in
    // SetUp. With an empty domain it has no client, GetItems reports false, and the stub must have
    // seen no request.
    TEShopLink off;
    off.LoadSettings();
    EXPECT_FALSE(off.HasClient());
    EXPECT_FALSE(off.GetItems());
    EXPECT_TRUE(shop.Requests().empty());
}

TEST_F(EShopLinkTest, ProductCountDecidesThePagesRead)
{
    // A total of 150 makes two pages, although the pages set below hold only three products
    // together: the reported total decides, not how full a page is. Page 3 is set as well, so a
    // link that read too far would get a good answer and be caught by the request count and by a
    // fourth item.
    shop.Set("GET", "/api/rest/softweb/products/info", 200, Count(150));
    shop.Set("GET", "/api/rest/products?limit=100&page=1", 200,
             Page({Product(11, "A1", "Πρώτο", "12.5000"), Product(12, "A2", std::string(45, 'x'), "3", 4)}));
    shop.Set("GET", "/api/rest/products?limit=100&page=2", 200, Page({Product(13, "A3", "Τρίτο", "1")}));
    shop.Set("GET", "/api/rest/products?limit=100&page=3", 200, Page({Product(14, "A4", "x", "1")}));
    ASSERT_TRUE(link().GetItems());
    EXPECT_EQ(shop.Count("GET", "/api/rest/products?limit=100&page=3"), 0);
    ASSERT_EQ(link().Items.size(), 3u);
    EXPECT_EQ(link().Items[0].aa, 1);
    // The running number goes on across pages: the only product of page 2 gets 3, not 1.
    EXPECT_EQ(link().Items[2].aa, 3);
    EXPECT_EQ(link().Items[0].Vat, 13);
    EXPECT_FALSE(link().Items[1].Vat.has_value());
    EXPECT_DOUBLE_EQ(link().Items[0].Price, 12.5);
    // The description sent has 45 characters and is cut to 40 when read. Storing cuts once more,
    // so the row checked below holds 39.
    EXPECT_EQ(link().Items[1].Desc.size(), 40);

    link().StoreItems();
    EXPECT_EQ(committed(u"SELECT IT_DESC FROM ITEM WHERE IT_CODE = 'A2'"_s).toString(), QString(39, u'x'));
    EXPECT_EQ(committed(u"SELECT ESHOP_ID FROM ITEM WHERE IT_CODE = 'A1'"_s).toInt(), 11);
    EXPECT_EQ(committed(u"SELECT VAT_ID FROM ITEM WHERE IT_CODE = 'A1'"_s).toInt(), 13);
    EXPECT_DOUBLE_EQ(committed(u"SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = 'A1'"_s).toDouble(), 12.5);
    EXPECT_EQ(committed(u"SELECT VAT_CODE FROM ITEMPRICE WHERE IT_BARCODE = 'A1'"_s).toString(), u"Β"_s);
}

TEST_F(EShopLinkTest, SendsNewAndChangedItemsAndMarksCreatedOnes)
{
    // An item whose ESHOP_ID is 999 is one the shop still has to create; a different id, such as
    // 55 for U1, names an existing product that is updated. The test has two of the first kind and
    // one of the second.
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ESHOP_ID, REC_DATE) "
         "VALUES (1, 'N1', 'Λάδι & ξύδι', 'x', 1, 999, CURRENT_DATE)"_s);
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ESHOP_ID, REC_DATE) "
         "VALUES (2, 'N2', 'Δεύτερο', 'x', 1, 999, CURRENT_DATE)"_s);
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ESHOP_ID, REC_DATE) "
         "VALUES (3, 'U1', 'Αλλαγμένο', 'x', 1, 55, CURRENT_DATE)"_s);
    addPrice(1, 1, u"B1"_s, {}, {}, u"12.50"_s);
    addPrice(2, 2, u"B2"_s);
    addPrice(3, 3, u"B3"_s, {}, {}, u"7"_s);
    exec(u"UPDATE ITEMPRICE SET IP_VERSION = 300000"_s);
    DataMod->IBTransaction.commit();

    ASSERT_TRUE(link().LoadItemsToSend());
    ASSERT_EQ(link().Items.size(), 3u);
    EXPECT_EQ(std::count_if(link().Items.begin(), link().Items.end(), [](const auto &r) { return r.MagentoId == 999; }), 2);

    // A total of 0 means that the shop lists no products, so neither N1 nor N2 can be found there
    // by its code and both are sent as new.
    shop.Set("GET", "/api/rest/softweb/products/info", 200, Count(0));
    shop.Set("POST", "/api/rest/products", 200, "created"); // no colon: no id
    shop.Set("PUT", "/api/rest/products/55", 200, "");
    link().SendItems();
    auto requests = shop.Requests();
    // The lookups are dropped so that only the writes are counted: two POST for the new items and
    // one PUT for U1.
    requests.erase(std::remove_if(requests.begin(), requests.end(), [](const auto &r) { return r.Method == "GET"; }),
                   requests.end());
    ASSERT_EQ(requests.size(), 3u);
    // N1 is searched by its sku and not by position, so the test does not depend on the order in
    // which the items are sent.
    const auto first = std::find_if(requests.begin(), requests.end(),
                                    [](const auto &r) { return r.Body.find("<sku>N1</sku>") != std::string::npos; });
    ASSERT_NE(first, requests.end());
    EXPECT_NE(first->Body.find("<price>12.5</price>"), std::string::npos);
    EXPECT_NE(first->Body.find("&#x39B;&#x3AC;&#x3B4;&#x3B9; &#38; &#x3BE;&#x3CD;&#x3B4;&#x3B9;"), std::string::npos);
    // The marker must never be used as a product id in an address, or a new item would be sent as
    // a change to product 999.
    EXPECT_EQ(shop.Count("PUT", "/api/rest/products/999"), 0);
    // The answer "created" carried no id, so both items keep the marker and stay due for the next
    // send.
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM ITEM WHERE ESHOP_ID = 999"_s).toInt(), 2);

    // The shop created both although its answer named no id: the next send finds
    // them by their codes among the shop's products and creates neither again.
    shop.Set("GET", "/api/rest/softweb/products/info", 200, Count(2));
    shop.Set("GET", "/api/rest/products?limit=100&page=1", 200,
             Page({Product(321, "N1", "Λάδι", "12.5"), Product(322, "N2", "Δεύτερο", "0")}));
    shop.Set("POST", "/api/rest/products", 201, "{\"entity_id\":\"999\"}");
    link().SendItems();
    // The count covers both sends. The two creations are those of the first one, so the second
    // added none, although the stub would have accepted them.
    EXPECT_EQ(shop.Count("POST", "/api/rest/products"), 2) << "each item created once";
    EXPECT_EQ(committed(u"SELECT ESHOP_ID FROM ITEM WHERE IT_CODE = 'N1'"_s).toInt(), 321);
    EXPECT_EQ(committed(u"SELECT ESHOP_ID FROM ITEM WHERE IT_CODE = 'N2'"_s).toInt(), 322);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'|').toStdString();
}

// A creation the shop did not answer in time is not sent again by the same run:
// the shop may have taken it.
TEST_F(EShopLinkTest, ACreationIsSentOnceEvenWhenTheShopFails)
{
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ESHOP_ID, REC_DATE) "
         "VALUES (1, 'N1', 'Νέο', 'x', 1, 999, CURRENT_DATE)"_s);
    addPrice(1, 1, u"B1"_s);
    DataMod->IBTransaction.commit();
    ASSERT_TRUE(link().LoadItemsToSend());
    shop.Set("GET", "/api/rest/softweb/products/info", 200, Count(0));
    shop.Set("POST", "/api/rest/products", 500, "");
    link().SendItems();
    // One request only, where a refused GET or PUT is made three times: a repeated creation could
    // leave the same product in the shop twice.
    EXPECT_EQ(shop.Count("POST", "/api/rest/products"), 1);
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(committed(u"SELECT ESHOP_ID FROM ITEM WHERE IT_CODE = 'N1'"_s).toInt(), 999) << "still to create";
}

TEST_F(EShopLinkTest, AFailedRequestShowsItsStatusAndStopsTheSend)
{
    // Both items have a real shop id, so each would be an update. No answer is set for their
    // paths, and the stub refuses them with 404.
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ESHOP_ID, REC_DATE) "
         "VALUES (1, 'U1', 'Α', 'x', 1, 55, CURRENT_DATE)"_s);
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ESHOP_ID, REC_DATE) "
         "VALUES (2, 'U2', 'Β', 'x', 1, 56, CURRENT_DATE)"_s);
    addPrice(1, 1, u"B1"_s);
    addPrice(2, 2, u"B2"_s);
    exec(u"UPDATE ITEMPRICE SET IP_VERSION = 300000"_s);
    DataMod->IBTransaction.commit();
    ASSERT_TRUE(link().LoadItemsToSend());
    link().SendItems();
    EXPECT_EQ(shop.Requests().size(), 3u); // the first row three times, the second never
    // Three refused tries give one message, the status text of the answer, and not one message per
    // try.
    EXPECT_EQ(failures, QStringList{u"Not Found"_s});
}

TEST_F(EShopLinkTest, OrdersAreStoredAsDocumentsWithTheirCustomers)
{
    // An account with the code M-7 is already there, so numbering has to go on from it: the two
    // new customers are expected as M-8 and M-9.
    exec(u"INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME) VALUES (900, 'M-7', 2, 'Παλιός')"_s);
    DataMod->IBTransaction.commit();
    // With a total of 8 and answers for orders 6, 7 and 8, three orders are expected. Order 6 has
    // no customer of the shop, 7 and 8 share customer 5, and 7 has a second line that cannot be
    // stored.
    shop.Set("GET", "/api/rest/softweb/orders/info", 200, Count(8));
    shop.Set("GET", "/api/rest/orders/6", 200,
             Order(6, "", {"B1"}, {Address("Άννα", "Οδός 1", "a@x.gr")}));
    shop.Set("GET", "/api/rest/orders/7", 200,
             Order(7, "5", {"B1", "HUGE"}, {Address("Βάσω", "Οδός 2"), Address("Γιώργος", "Οδός 3", "g@x.gr")}));
    shop.Set("GET", "/api/rest/orders/8", 200,
             Order(8, "5", {"B2"}, {Address("Βάσω", "Οδός 2")}));
    shop.Set("GET", "/api/rest/customers/5", 200,
             "<magento_api><email>v@x.gr</email><afm>123456789</afm></magento_api>");
    link().SiteNumber = 1;
    link().OperatorId = 3;
    ASSERT_TRUE(link().GetOrders());
    ASSERT_EQ(link().Orders.size(), 3u);
    const TEShopOrder &first = link().Orders[0];
    EXPECT_EQ(first.No, 6);
    // An order without a customer id is put on code "1" and shop id 1, so such orders have an
    // account to be stored under.
    EXPECT_EQ(first.CCode, u"1"_s);
    EXPECT_EQ(first.CMagentoId, 1);
    EXPECT_EQ(first.Comment, u"call first"_s);
    EXPECT_TRUE(first.CEmail.isEmpty());
    EXPECT_TRUE(first.CSName.isEmpty()); // one address: no shipping address
    EXPECT_EQ(link().Orders[1].CSName, u"Γιώργος Π"_s);
    EXPECT_EQ(link().Orders[1].CEmail, u"v@x.gr"_s);

    link().StoreOrders();
    ASSERT_EQ(link().FailedOrders.size(), 1u);
    EXPECT_EQ(link().FailedOrders[0].MagentoId, 7);
    EXPECT_FALSE(link().FailedOrders[0].Error.isEmpty());
    // The B1 line of order 7 could be stored, the HUGE one could not. The header must be gone too,
    // since an order is kept whole or not at all.
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM RECEIPT WHERE ESHOP_ID = 7"_s).toInt(), 0);
    // Order 8 comes after the failed one and is stored with its line, so undoing one order neither
    // ends the run nor harms the next.
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM ITEMSALE IS1 JOIN RECEIPT R ON R.RC_ID = IS1.RC_ID "
                        "WHERE R.ESHOP_ID = 8"_s).toInt(), 1);

    const QVariant id = committed(u"SELECT RC_ID FROM RECEIPT WHERE ESHOP_ID = 6"_s);
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(committed(u"SELECT RC_NO FROM RECEIPT WHERE ESHOP_ID = 6"_s).toString(), u"000006"_s);
    EXPECT_EQ(committed(u"SELECT RC_REFDOC FROM RECEIPT WHERE ESHOP_ID = 6"_s).toString(), u"MagentoID-6"_s);
    // For site 1 the middle part is 1,000,000,000 - 1 = 999999999, followed by the document id
    // filled up with zeros to eight digits.
    EXPECT_EQ(committed(u"SELECT RC_BARCODE FROM RECEIPT WHERE ESHOP_ID = 6"_s).toString(),
              u"R999999999"_s + u"%1"_s.arg(id.toInt(), 8, 10, QLatin1Char('0')));
    EXPECT_EQ(committed(u"SELECT RC_DATE FROM RECEIPT WHERE ESHOP_ID = 6"_s).toDate(), QDate(2017, 3, 5));
    EXPECT_EQ(committed(u"SELECT RC_TIME FROM RECEIPT WHERE ESHOP_ID = 6"_s).toTime(), QTime(14, 7, 9));
    // Joining the three columns checks them in one query: kind 59, series 27 and the operator 3
    // set above. In SQL a NULL in one of them would make the whole text NULL, so this also proves
    // that all are filled.
    EXPECT_EQ(committed(u"SELECT RC_KIND || '/' || DS_ID || '/' || RC_OPERATOR FROM RECEIPT WHERE ESHOP_ID = 6"_s)
                  .toString(), u"59/27/3"_s);
    EXPECT_EQ(committed(u"SELECT A.ESHOP_ID FROM RECEIPT R JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID "
                        "WHERE R.ESHOP_ID = 6"_s).toInt(), 1);
    // No price row was added for barcode B1 in this test. The line is stored all the same, with -1
    // in place of a price id.
    EXPECT_EQ(committed(u"SELECT IP_ID FROM ITEMSALE IS1 JOIN RECEIPT R ON R.RC_ID = IS1.RC_ID "
                        "WHERE R.ESHOP_ID = 6"_s).toInt(), -1);
    // Every new customer takes the next numbered "M-" code.
    EXPECT_EQ(committed(u"SELECT LIST(ACC_CODE, ',') FROM (SELECT ACC_CODE FROM ACCOUNT WHERE ESHOP_ID IS NOT NULL "
                        "ORDER BY ACC_CODE)"_s).toString(), u"M-8,M-9"_s);

    // A second run stores the order that failed, skips the stored ones and updates their customers.
    link().Orders[1].Lines.pop_back();
    // Order 8 is already stored and gets no second document, but its customer is still written. As
    // order 7 shares customer 5 under the old name, the new name can only come from order 8.
    link().Orders[2].CName = u"Βάσω Νέα"_s;
    link().StoreOrders();
    EXPECT_TRUE(link().FailedOrders.empty());
    // Exactly three, one for each order: a second document for 6 or 8 would raise the count.
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM RECEIPT WHERE ESHOP_ID IN (6, 7, 8)"_s).toInt(), 3);
    EXPECT_EQ(committed(u"SELECT ACC_NAME FROM ACCOUNT WHERE ESHOP_ID = 5 AND ACC_TYPE = 2"_s).toString(), u"Βάσω Νέα"_s);
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM ACCOUNT WHERE ESHOP_ID = 5"_s).toInt(), 1);
}

TEST_F(EShopLinkTest, AnAnswerThatIsNoXmlEndsTheTaskAndKeepsWhatWasRead)
{
    shop.Set("GET", "/api/rest/softweb/orders/info", 200, Count(7));
    shop.Set("GET", "/api/rest/orders/6", 200, Order(6, "", {"B1"}, {Address("Άννα", "Οδός 1")}));
    // The elements are never closed, so this cannot be parsed even though the status is 200. The
    // error leaves GetOrders, and order 6, read before it, stays in Orders.
    shop.Set("GET", "/api/rest/orders/7", 200, "<html><body>Fatal error");
    EXPECT_THROW(link().GetOrders(), EXmlLoadError);
    EXPECT_EQ(link().Orders.size(), 1u);

    shop.Set("GET", "/api/rest/stockitems/2", 200, "<magento_api><qty>4.0000</qty></magento_api>");
    EXPECT_DOUBLE_EQ(link().GetStockQty(TEShopLink::StockProductId), 4.0);
    // Setting the same path again replaces the earlier answer. Without a qty element the quantity
    // raises instead of reading as 0, which would look like an empty stock.
    shop.Set("GET", "/api/rest/stockitems/2", 200, "<magento_api></magento_api>");
    EXPECT_THROW(link().GetStockQty(TEShopLink::StockProductId), EConvertError);
}

// Every column of the rows an e-shop order stores: the header with its sixteen
// VAT totals at 0, a line of a known and one of an unknown barcode.
class EShopOrderStoreTest : public ItemsTest
{
};

TEST_F(EShopOrderStoreTest, TheStoredRowsOfAnEShopOrderKeepEveryColumn)
{
    addItem(1, u"C1"_s);
    addPrice(1, 1, u"B1"_s);
    // TOrderDB works on a transaction of its own, so the item and its price have to be committed
    // before it can find barcode B1.
    DataMod->IBTransaction.commit();

    TOrderDB store;
    TOrderRec order;
    order.Date = QDate(2017, 3, 5);
    order.Time = QTime(14, 7, 9);
    order.Account = 900;
    order.SiteNumber = 2;
    order.CashDesk = 2;
    order.Value = 12.5;
    order.Discount = 0.5;
    order.Number = 42;
    order.Series = TEShopLink::OrderSeries;
    order.Kind = TEShopLink::OrderKind;
    order.Operator = 3;
    order.State = 0;
    order.Memo = u"call first"_s;
    order.EshopId = 318;
    // The header goes first because its new id links the lines to it. A failed write gives -1,
    // which stops the test here before lines are stored under a wrong document.
    const int rcId = store.InsertReceipt(order);
    ASSERT_GT(rcId, 0) << store.LastError().toStdString();
    // B1 has a price row and is expected with IP_ID 1; NONE has none and is expected with -1, but
    // with the same VAT code and amounts.
    for (const QString &barcode : { u"B1"_s, u"NONE"_s }) {
        TOrderLineRec line;
        line.Date = order.Date;
        line.Time = order.Time;
        line.SiteNumber = 2;
        line.DocumentId = rcId;
        line.Barcode = barcode;
        line.Quantity = 2;
        line.Price = 6.25;
        line.Value = 12.5;
        line.Discount = 0.25;
        ASSERT_TRUE(store.InsertItemSale(line)) << store.LastError().toStdString();
    }
    // The rows are read back below on another transaction, which would not see them without this
    // commit.
    store.Commit();

    fb::Transaction transaction(&DataMod->IBase);
    const QStringList rows = StoredDocumentRows(transaction, rcId, 2);
    // Comparing the rows as full text also catches columns the records do not set, such as the
    // flags and the warehouse. The line value 12.50 is 2 x 6.25: the discount of 0.25 is stored
    // beside it and not taken off. Site 2 gives 999999998 in the barcode.
    EXPECT_EQ(rows,
        (QStringList {
            u"RECEIPT: RC_ID=%1; RC_POS=2; RC_DATE=2017-03-05; RC_TIME=14:07:09.000; RC_KIND=59; DS_ID=27; "
            "RC_NO=000042; ACC_ID=900; RC_OPERATOR=3; RC_STATE=0; RC_VALUE=12.500; RC_DISC=0.500; "
            "RC_TOTNV1=0.000; RC_TOTNV2=0.000; RC_TOTNV3=0.000; RC_TOTNV4=0.000; RC_TOTNV5=0.000; "
            "RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=0.000; RC_TOTFV2=0.000; "
            "RC_TOTFV3=0.000; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; "
            "RC_TOTFV8=0.000; RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; RC_REFDOC=MagentoID-318; "
            "RC_MEMO=call first; CA_POS=2; PA_ID=0; SD_ID=0; WH_ID=1; RC_BARCODE=R999999998%2; "
            "RC_CARDNUM=0; REC_VERSION=1; ESHOP_ID=318"_s.arg(rcId)
                .arg(rcId, 8, 10, QLatin1Char('0')),
            u"ITEMSALE: IS_ID=1; RC_ID=%1; IS_POS=2; IS_KIND=0; IP_ID=1; IT_BARCODE=B1; IS_QUANT=2.000; "
            "IS_QUANT2=0.00; IS_PRICE=6.2500; IS_DISCP=0; IS_DISC=0.25; IS_NETVALUE=0.000; IS_VALUE=12.50; "
            "VAT_CODE=Β; IS_DATE=2017-03-05; IS_TIME=14:07:09.000; ACC_ID=0; REC_VERSION=1"_s.arg(rcId),
            u"ITEMSALE: IS_ID=2; RC_ID=%1; IS_POS=2; IS_KIND=0; IP_ID=-1; IT_BARCODE=NONE; IS_QUANT=2.000; "
            "IS_QUANT2=0.00; IS_PRICE=6.2500; IS_DISCP=0; IS_DISC=0.25; IS_NETVALUE=0.000; IS_VALUE=12.50; "
            "VAT_CODE=Β; IS_DATE=2017-03-05; IS_TIME=14:07:09.000; ACC_ID=0; REC_VERSION=2"_s.arg(rcId) }))
        << rows.join(u'\n').toStdString();
}

class EShopItemStoreTest : public ItemsTest
{
protected:
    // The code serves as the barcode too, and the description is derived from it, so two items
    // with the same code differ only in price. The shop id 70 differs on purpose from the 40 in
    // the row below, which shows whether a store overwrote it.
    static EShop::TItemRec Item(const QString &code, double price)
    {
        EShop::TItemRec item;
        item.EshopId = 70;
        item.Code = code;
        item.Barcode = code;
        item.Desc = u"Είδος "_s + code;
        item.Desc2 = item.Desc;
        item.Price = price;
        item.VatId = 1;
        item.VatCode = u"Β"_s;
        item.Active = u"A"_s;
        return item;
    }
};

TEST_F(EShopItemStoreTest, AnUnchangedItemKeepsItsRowButItsPriceFollowsTheShop)
{
    // The texts equal those Item gives for C1, so the item counts as unchanged. The old REC_DATE
    // would show a rewrite of the row.
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, IT_ACTIVE, ESHOP_ID, REC_DATE) "
         "VALUES (1, 'C1', 'Είδος C1', 'Είδος C1', 1, 0, 'A', 40, '2001-01-01')"_s);
    exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, ITT_ID, IP_ACTIVE, IP_PRICE, "
         "IP_DATEVALID1, IP_UPDATETYPE) VALUES (1, 1, 'C1', 'Είδος C1', 'Είδος C1', 'Β', 0, 'A', 12.5, CURRENT_DATE, 0)"_s);
    DataMod->IBTransaction.commit();

    TItemDB store;
    EShop::TItemRec same = Item(u"C1"_s, 12.5);
    store.StoreItem(same);
    store.Commit();
    // With an equal price the price row is left alone too, and its update type stays 0.
    EXPECT_EQ(committed(u"SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 1"_s).toInt(), 0);

    // One cent less is enough to count as a change: the price is written and its update type goes
    // from 0 to 7, while the item row keeps its date and its shop id 40.
    EShop::TItemRec cheaper = Item(u"C1"_s, 12.49);
    store.StoreItem(cheaper);
    store.Commit();
    EXPECT_EQ(committed(u"SELECT REC_DATE FROM ITEM WHERE IT_ID = 1"_s).toDate(), QDate(2001, 1, 1));
    EXPECT_EQ(committed(u"SELECT ESHOP_ID FROM ITEM WHERE IT_ID = 1"_s).toInt(), 40);
    EXPECT_DOUBLE_EQ(committed(u"SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 1"_s).toDouble(), 12.49);
    EXPECT_EQ(committed(u"SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 1"_s).toInt(), 7);
}

TEST_F(EShopItemStoreTest, ANewItemTakesTheBarcodeOfAnotherItem)
{
    addItem(9001, u"OLD"_s); // above the ids ITEM_SEQ gives
    // The barcode C2 belongs to item 9001, but no item has the code C2. Storing therefore has to
    // create an item and not change the one that holds the barcode.
    addPrice(9001, 9001, u"C2"_s);
    DataMod->IBTransaction.commit();
    TItemDB store;
    EShop::TItemRec item = Item(u"C2"_s, 3);
    store.StoreItem(item);
    store.Commit();
    const int newId = committed(u"SELECT IT_ID FROM ITEM WHERE IT_CODE = 'C2'"_s).toInt();
    EXPECT_NE(newId, 9001);
    // StoreItem writes the new id back into the record it is given, so the caller must pass a
    // variable it can change.
    EXPECT_EQ(item.ItemId, newId);
    EXPECT_EQ(committed(u"SELECT ESHOP_ID FROM ITEM WHERE IT_CODE = 'C2'"_s).toInt(), 70);
    EXPECT_EQ(committed(u"SELECT IT_ID FROM ITEMPRICE WHERE IT_BARCODE = 'C2'"_s).toInt(), newId);
    // The barcode stays unique: its one price row now belongs to the new item, and none is left
    // under 9001.
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = 'C2'"_s).toInt(), 1);
}

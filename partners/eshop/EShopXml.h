#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

// The input of the product writers: the shop's product code (sku), the name and
// the price as text.
struct TItemXMLRec
{
    QString Code;
    QString Name;
    QString Price;
    QString Extra; // read by no writer
};

// The body that creates a product; empty for an empty code (nothing is sent).
// Code and name go through GreekToHtmlEntities and then get "<" and ">" as
// character references, so the body stays well-formed whatever the item holds.
QString NewProductXml(const TItemXMLRec &item);
// The body that updates a product; empty for an empty code.
QString ProductUpdateXml(const TItemXMLRec &item);
// A price as the shop reads it: the shortest decimal text with "." (12.5).
QString EShopPriceText(double price);
// The product id in the answer to a create request: the text from the second
// character after the first colon, without the pairs '"}', as a decimal integer;
// -1 without a colon or when the rest is no integer.
int CreatedProductId(const QString &answer);
// Pages of 100 products: 100 give 1, 101 give 2, 0 give 0.
int ProductPageCount(int productCount);

// An answer of the shop that is no XML document: "XML Load error:" + the reason.
class EXmlLoadError final : public std::runtime_error
{
public:
    explicit EXmlLoadError(const QString &reason);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// One answer document of the shop, read with the link's XPath expressions. An
// element a node lacks reads as empty text.
class TEShopDocument final
{
public:
    // Parses text; throws EXmlLoadError when it is not well-formed XML.
    explicit TEShopDocument(const QString &text);
    ~TEShopDocument();
    TEShopDocument(const TEShopDocument &) = delete;
    TEShopDocument &operator=(const TEShopDocument &) = delete;

    // The nodes an XPath expression selects, in document order (opaque handles).
    std::vector<const void *> Nodes(const QString &xpath) const;
    // The text of the first node of an expression; empty when none.
    QString Text(const QString &xpath) const;
    // The text of a node's child element of that name; empty when there is none.
    static QString ChildText(const void *node, const QString &name);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Decimal integers of an answer (ids, counts); throws EConvertError for any other
// text, the empty one included.
int EShopInteger(const QString &text);
// Amounts and quantities of an answer, "." (or ",") as the decimal mark; throws
// EConvertError for any other text, the empty one included.
double EShopAmount(const QString &text);
// "created_at" ("yyyy-mm-dd hh:nn:ss"): the date from characters 1-4, 6-7 and
// 9-10 and the time from 12-13, 15-16 and 18-19. A part that cannot be read stays
// 0 and the parts after it are not read; an impossible date or time throws
// EConvertError.
QDate EShopDate(const QString &text);
QTime EShopTime(const QString &text);

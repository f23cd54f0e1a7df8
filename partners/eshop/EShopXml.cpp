/*
 * Builds the XML bodies that create and update shop products, and turns the shop's answers back
 * into values. For reading, a TEShopDocument parses the whole answer, Nodes hands out handles into
 * its tree, and ChildText reads the fields below a handle, so the document must outlive the
 * handles. The texts then go through the EShop converters, which throw EConvertError on bad input.
 * A missing element reads as empty text and therefore surfaces as an error when it is converted to
 * an integer, an amount or a date.
 */
#include "EShopXml.h"

#include <core/numbers/EConvertError.h>
#include <core/numbers/NumberText.h>
#include <core/text/greektext.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <array>

namespace EShopXmlText {

QString ElementText(const QString &text)
{
    // The conversion runs before the brackets are replaced, so it never sees the ampersands of the
    // references added below.
    QString escaped = GreekToHtmlEntities(text);
    escaped.replace(QLatin1Char('<'), QStringLiteral("&#60;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&#62;"));
    return escaped;
}

// Reads up to the given digit positions (from 1) as numbers; a part that cannot
// be read stays 0 and ends the reading.
std::array<int, 3> ReadParts(const QString &text, const std::array<std::pair<int, int>, 3> &positions)
{
    std::array<int, 3> parts{0, 0, 0};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        bool ok = false;
        // Positions count from 1 as in the format description, while mid counts from 0. For
        // "2016-12-21 10:05:00" the pair {6, 2} reads mid(5, 2), which is "12". Past the end of
        // the text mid gives an empty string, toInt fails, and the loop stops with the remaining
        // parts at 0.
        const int value = text.mid(positions[i].first - 1, positions[i].second).toInt(&ok);
        if (!ok)
            break;
        parts[i] = value;
    }
    return parts;
}

} // namespace EShopXmlText

// Only the sku, the name and the price come from the item; everything else is a constant sent
// alike for each new product. The name fills four elements: name, meta_description, description
// and short_description. Price is inserted without escaping, so the caller must pass plain number
// text such as EShopPriceText returns.
QString NewProductXml(const TItemXMLRec &item)
{
    if (item.Code.isEmpty())
        return {};
    const QString c = EShopXmlText::ElementText(item.Code);
    const QString n = EShopXmlText::ElementText(item.Name);
    return u"<data_item><attribute_set_id>4</attribute_set_id><type_id>simple</type_id><sku>" + c + u"</sku>"
        + u"<name>" + n + u"</name>" + u"<url_key>1</url_key>"
        + u"<country_of_manufacture>CN</country_of_manufacture>" + u"<msrp_enabled>0</msrp_enabled>"
        + u"<msrp_display_actual_price_type>4</msrp_display_actual_price_type>"
        + u"<meta_title>Metatitle-Zaketa1</meta_title>" + u"<meta_description>" + n + u"</meta_description>"
        + u"<custom_design>default/default</custom_design>" + u"<page_layout/>"
        + u"<options_container>container1</options_container>" + u"<description>" + n + u"</description>"
        + u"<short_description>" + n + u"</short_description>" + u"<meta_keyword></meta_keyword>"
        + u"<custom_layout_update/>" + u"<weight>0</weight>" + u"<price>" + item.Price + u"</price>"
        + u"<special_price>0</special_price>" + u"<msrp>30.0000</msrp>"
        + u"<news_from_date>2016-12-15 00:00:00</news_from_date>"
        + u"<news_to_date>2016-12-31 00:00:00</news_to_date>"
        + u"<special_from_date>2016-12-21 00:00:00</special_from_date>"
        + u"<special_to_date>2019-12-25 00:00:00</special_to_date>" + u"<custom_design_from/>"
        + u"<custom_design_to/>" + u"<status>1</status>" + u"<visibility>4</visibility>"
        + u"<tax_class_id>2</tax_class_id>" + u"</data_item>";
}

// Carries just the fields derived from the item, with the name repeated in the same four elements
// as on creation. None of the constants of NewProductXml are repeated here.
QString ProductUpdateXml(const TItemXMLRec &item)
{
    if (item.Code.isEmpty())
        return {};
    const QString c = EShopXmlText::ElementText(item.Code);
    const QString n = EShopXmlText::ElementText(item.Name);
    return u"<data_item><sku>" + c + u"</sku>" + u"<name>" + n + u"</name>" + u"<meta_description>" + n
        + u"</meta_description>" + u"<description>" + n + u"</description>" + u"<short_description>" + n
        + u"</short_description>" + u"<price>" + item.Price + u"</price>" + u"</data_item>";
}

QString EShopPriceText(double price)
{
    return FloatToStrWithSeparator(price, QLatin1Char('.'));
}

int CreatedProductId(const QString &answer)
{
    const qsizetype colon = answer.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return -1;
    // Skips the colon and the one character after it, normally the opening quote. In {"id":"57"}
    // the colon is at index 5, the rest from index 7 is 57"} and removing the closing pair leaves
    // 57.
    QString rest = answer.mid(colon + 2);
    rest.remove(QStringLiteral("\"}"));
    bool ok = false;
    const int id = rest.trimmed().toInt(&ok);
    // toInt accepts a leading plus sign, so that form is turned away separately.
    return ok && !rest.trimmed().startsWith(QLatin1Char('+')) ? id : -1;
}

int ProductPageCount(int productCount)
{
    if (productCount <= 0)
        return 0;
    // Integer division counts the full pages and the remainder adds one for a partly filled page:
    // 250 products give 2 + 1 = 3.
    return productCount / 100 + (productCount % 100 != 0 ? 1 : 0);
}

// The text is kept twice: as a std::string for code that catches std::exception and calls what(),
// and as a QString for Message().
EXmlLoadError::EXmlLoadError(const QString &reason)
    : std::runtime_error(QString(u"XML Load error:" + reason).toStdString())
    , m_message(u"XML Load error:" + reason)
{
}

struct TEShopDocument::Private
{
    xmlDocPtr doc = nullptr;
};

TEShopDocument::TEShopDocument(const QString &text)
    : d(std::make_unique<Private>())
{
    const QByteArray bytes = text.toUtf8();
    // libxml2 keeps its last error between calls; clearing it makes sure that the reason read
    // below belongs to this parse.
    xmlResetLastError();
    // The text is already decoded and re-encoded as UTF-8, so the explicit encoding overrides
    // whatever the XML declaration names. The options forbid network access while parsing and keep
    // libxml2 from printing its own messages.
    d->doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!d->doc) {
        const xmlError *error = xmlGetLastError();
        QString reason = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                                 : QStringLiteral("Document is empty");
        // The destructor does not run when the constructor throws, but d is already a complete
        // member and is released, and there is no tree to free at this point.
        throw EXmlLoadError(reason);
    }
}

TEShopDocument::~TEShopDocument()
{
    if (d->doc)
        xmlFreeDoc(d->doc);
}

std::vector<const void *> TEShopDocument::Nodes(const QString &xpath) const
{
    std::vector<const void *> nodes;
    xmlXPathContextPtr context = xmlXPathNewContext(d->doc);
    if (!context)
        return nodes;
    const QByteArray expression = xpath.toUtf8();
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(expression.constData()), context);
    // nodesetval is null when the expression yields a number, a string or a boolean, and result is
    // null when it cannot be evaluated; both give an empty list.
    if (result && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    // Frees the result and its node list, not the selected elements, which belong to the document.
    if (result)
        xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

QString TEShopDocument::Text(const QString &xpath) const
{
    const auto nodes = Nodes(xpath);
    if (nodes.empty())
        return {};
    // The content is a newly allocated copy holding the text of the node and all its descendants,
    // so it must be released with xmlFree once converted.
    xmlChar *content = xmlNodeGetContent(static_cast<xmlNodePtr>(const_cast<void *>(nodes.front())));
    const QString text = content ? QString::fromUtf8(reinterpret_cast<const char *>(content)) : QString();
    xmlFree(content);
    return text;
}

QString TEShopDocument::ChildText(const void *node, const QString &name)
{
    const QByteArray wanted = name.toUtf8();
    // Looks at direct children only and stops at the first match; an element of the same name
    // deeper down is not found. The node must be a non-null handle of a document that still
    // exists.
    for (xmlNodePtr child = static_cast<xmlNodePtr>(const_cast<void *>(node))->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || qstrcmp(reinterpret_cast<const char *>(child->name), wanted) != 0)
            continue;
        xmlChar *content = xmlNodeGetContent(child);
        const QString text = content ? QString::fromUtf8(reinterpret_cast<const char *>(content)) : QString();
        xmlFree(content);
        return text;
    }
    return {};
}

int EShopInteger(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    const int value = trimmed.toInt(&ok);
    // Surrounding blanks are accepted, a plus sign is not: " 42 " gives 42 and "+42" throws. A
    // number outside the range of int makes toInt fail and throws too.
    if (!ok || trimmed.startsWith(QLatin1Char('+')))
        throw EConvertError(u"'" + text + u"' is not a valid integer value");
    return value;
}

double EShopAmount(const QString &text)
{
    QString normal = text.trimmed();
    // Every comma becomes a point, so "12,50" reads as 12.5, while "1.234,50" becomes "1.234.50"
    // and is refused: thousands separators are not supported.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || normal.isEmpty() || normal.contains(u"e", Qt::CaseInsensitive) || normal.contains(u"n", Qt::CaseInsensitive))
        throw EConvertError(u"'" + text + u"' is not a valid floating point value");
    return value;
}

QDate EShopDate(const QString &text)
{
    // A missing month or day arrives as 0, which no valid date has, so a shortened text such as
    // "2016-12" throws.
    const auto parts = EShopXmlText::ReadParts(text, {{{1, 4}, {6, 2}, {9, 2}}});
    const QDate date(parts[0], parts[1], parts[2]);
    if (!date.isValid())
        throw EConvertError(u"'" + text + u"' is not a valid date");
    return date;
}

QTime EShopTime(const QString &text)
{
    // Unlike in a date, 0 is valid for each part of a time. A text holding only the date therefore
    // gives midnight, and "2016-12-21 10:05" gives 10:05:00.
    const auto parts = EShopXmlText::ReadParts(text, {{{12, 2}, {15, 2}, {18, 2}}});
    const QTime time(parts[0], parts[1], parts[2]);
    if (!time.isValid())
        throw EConvertError(u"'" + text + u"' is not a valid time");
    return time;
}

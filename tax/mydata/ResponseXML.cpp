/*
 * Reads the myDATA platform's XML answers with libxml2 and copies them into plain records. A
 * document is loaded first; the parsing methods then call CheckLoaded, which throws EMyDataError
 * when there is nothing to read. ParseResponse stores status, errors and paging keys in the object
 * itself, while the const parsers return new arrays and leave the object unchanged. Those arrays
 * hold at least one record, so an answer without matching elements gives one blank record and not
 * an empty array. Elements are matched by name as written, prefix included.
 */
#include "ResponseXML.h"

#include "EMyDataError.h"
#include "xmldocument_p.h"

#include <libxml/tree.h>

namespace {

// The element's name as written, prefix included ("icls:amount").
QString QualifiedName(xmlNodePtr node)
{
    // libxml2 keeps the local name and the namespace prefix apart, so the two are joined again
    // here.
    const QString local = QString::fromUtf8(reinterpret_cast<const char *>(node->name));
    // An element in a default namespace has a namespace but no prefix. It keeps its bare name, so
    // "invoice" matches whether or not the document declares a default namespace.
    if (node->ns && node->ns->prefix)
        return QString::fromUtf8(reinterpret_cast<const char *>(node->ns->prefix)) + QLatin1Char(':') + local;
    return local;
}

// Looks at direct children only, in document order. The type check skips the whitespace and
// comment nodes that stand between elements, and a null node gives an empty result, so callers
// need not test for it.
std::vector<xmlNodePtr> Children(xmlNodePtr node, const QString &name)
{
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && QualifiedName(child) == name)
            found.push_back(child);
    return found;
}

// Matches like Children but stops at the first hit; null when node is null or nothing matches.
xmlNodePtr FirstChild(xmlNodePtr node, const QString &name)
{
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && QualifiedName(child) == name)
            return child;
    return nullptr;
}

// Every node of a "/"-separated path below node, in document order.
std::vector<xmlNodePtr> Select(xmlNodePtr node, const QString &path)
{
    // Goes down one level per step, holding all nodes reached so far. For "response/errors/error"
    // the set is the start node, then its response children, then their errors elements, then each
    // error in those. The path does not name the start node itself.
    std::vector<xmlNodePtr> current{node};
    for (const QString &step : path.split(QLatin1Char('/'))) {
        std::vector<xmlNodePtr> next;
        for (xmlNodePtr n : current) {
            const std::vector<xmlNodePtr> children = Children(n, step);
            next.insert(next.end(), children.begin(), children.end());
        }
        current = std::move(next);
    }
    return current;
}

// Takes the first of all matches, which differs from chaining FirstChild: when the first parent on
// the path lacks the wanted child, a match under a later parent is still found.
xmlNodePtr SelectFirst(xmlNodePtr node, const QString &path)
{
    const std::vector<xmlNodePtr> nodes = Select(node, path);
    return nodes.empty() ? nullptr : nodes.front();
}

QString NodeText(xmlNodePtr node)
{
    // A null node gives empty text, so the result of FirstChild or SelectFirst can be passed on
    // unchecked.
    if (!node)
        return {};
    // The returned text is an allocated copy of the content of the node and its descendants. It
    // belongs to this function and is released with xmlFree once the QString has its own copy.
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

// The text of the first child element name of node; empty when there is none.
QString GetNodeText(xmlNodePtr node, const QString &name)
{
    return NodeText(FirstChild(node, name));
}

// Reads the whole number between key and the next dot, or the end of the text when no dot follows.
// In "Line:12.Position:5.Bad tag" the key "Line:" ends at index 5 and the next dot is at 7, which
// leaves "12" and gives 12. A missing key or text that is not a number gives -1.
qint32 NumberAfter(const QString &message, QLatin1String key)
{
    const qsizetype at = message.indexOf(key);
    if (at < 0)
        return -1;
    const qsizetype start = at + key.size();
    const qsizetype dot = message.indexOf(QLatin1Char('.'), start);
    bool ok = false;
    const qint32 value = message.mid(start, dot < 0 ? -1 : dot - start).trimmed().toInt(&ok);
    return ok ? value : -1;
}

// Plain fields missing from the node become empty text, whereas the address fields are left as
// they were when there is no address element.
void ReadParty(xmlNodePtr node, TParty &party)
{
    party.branch = GetNodeText(node, QStringLiteral("branch"));
    party.country = GetNodeText(node, QStringLiteral("country"));
    party.vatNumber = GetNodeText(node, QStringLiteral("vatNumber"));
    party.name = GetNodeText(node, QStringLiteral("name"));
    if (xmlNodePtr address = FirstChild(node, QStringLiteral("address"))) {
        party.address.city = GetNodeText(address, QStringLiteral("city"));
        party.address.street = GetNodeText(address, QStringLiteral("street"));
        party.address.number = GetNodeText(address, QStringLiteral("number"));
        party.address.postalCode = GetNodeText(address, QStringLiteral("postalCode"));
    }
}

// Sets each target from the child element of that name, and a missing child clears its target.
// Names need their prefix, as in "icls:amount". The pointers are used only during the call.
void ReadFields(xmlNodePtr node, std::initializer_list<std::pair<const char *, QString *>> fields)
{
    for (const auto &[name, target] : fields)
        *target = GetNodeText(node, QLatin1String(name));
}

// The classification documents of both kinds: prefix "icls:" or "ecls:".
template<typename Classification>
std::vector<Classification> ReadClassifications(xmlNodePtr root, const QString &documentPath, const QString &prefix,
                                                const QString &detailsName, const QString &dataName)
{
    // Starts with one blank item, so a caller can read the first item even when the path matches
    // nothing. A caller that must tell the two cases apart has to look at the item's contents.
    std::vector<Classification> items(1);
    const std::vector<xmlNodePtr> nodes = Select(root, documentPath);
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The first node fills the item already present and later nodes add one each. The
        // reference below is taken after the resize, because growing the vector can move its
        // items.
        items.resize(std::max(items.size(), i + 1));
        Classification &item = items[i];
        xmlNodePtr node = nodes[i];
        item.sourceXml = NodeXml(node);
        item.classificationMark = GetNodeText(node, prefix + QLatin1String("classificationMark"));
        item.transactionMode = GetNodeText(node, prefix + QLatin1String("transactionMode"));
        item.SenderVAT = GetNodeText(node, prefix + QLatin1String("SenderVAT"));
        item.SenderRole = GetNodeText(node, prefix + QLatin1String("SenderRole"));
        // Lines are added only as they are found, so unlike the items they have no blank first
        // entry.
        for (xmlNodePtr lineNode : Children(node, detailsName)) {
            auto &line = item.lines.emplace_back();
            line.lineNumber = GetNodeText(lineNode, prefix + QLatin1String("lineNumber"));
            const std::vector<xmlNodePtr> data = Children(lineNode, dataName);
            // At most two entries are kept per line; a third in the answer is dropped. The
            // classification rows of the received-invoice windows likewise show entries 0 and 1
            // only.
            for (size_t k = 0; k < data.size() && k < 2; ++k) {
                auto &entry = line.classifications.emplace_back();
                entry.amount = GetNodeText(data[k], prefix + QLatin1String("amount"));
                entry.classificationCategory = GetNodeText(data[k], prefix + QLatin1String("classificationCategory"));
                entry.classificationType = GetNodeText(data[k], prefix + QLatin1String("classificationType"));
            }
        }
    }
    return items;
}

} // namespace

// Does not report a failed load to the caller; that shows up when a parser calls CheckLoaded.
void TResponseXML::LoadXml(const QByteArray &text)
{
    d->Load(text);
}

void TResponseXML::ClearDocument()
{
    d->Reset();
    // CheckLoaded puts this text in its message if a parser is called before the next load.
    d->loadError = QStringLiteral("Document is empty");
}

// Gives the local name without prefix, unlike the names the searches compare. It does not throw:
// with no document or no root the result is empty.
QString TResponseXML::RootName() const
{
    xmlNodePtr root = d->doc ? xmlDocGetRootElement(d->doc) : nullptr;
    return root ? QString::fromUtf8(reinterpret_cast<const char *>(root->name)) : QString();
}

// A document without a root element counts as not loaded, so the parsers can use the root after
// this call without a null test. When no load error was recorded, the message ends in "Document is
// empty".
void TResponseXML::CheckLoaded() const
{
    if (!d->doc || !xmlDocGetRootElement(d->doc))
        throw EMyDataError(QStringLiteral("XML Load error:")
                           + (d->loadError.isEmpty() ? QStringLiteral("Document is empty") : d->loadError));
}

// Expects the message as the platform sent it: StripErrorPosition cuts off the part that holds the
// number, after which the result would be -1.
qint32 TResponseXML::ParseErrorLine(const QString &message)
{
    return NumberAfter(message, QLatin1String("Line:"));
}

qint32 TResponseXML::ParseErrorPosition(const QString &message)
{
    return NumberAfter(message, QLatin1String("Position:"));
}

// Cuts the text up to and including the second dot. "Line:12.Position:5.Bad tag" has dots at 7 and
// 18, so the result starts at 19 and is "Bad tag". A message without "Position:" comes back whole,
// dots included.
QString TResponseXML::StripErrorPosition(const QString &message)
{
    if (!message.contains(QLatin1String("Position:")))
        return message;
    const qsizetype first = message.indexOf(QLatin1Char('.'));
    const qsizetype second = first < 0 ? -1 : message.indexOf(QLatin1Char('.'), first + 1);
    // With fewer than two dots, or nothing after the second, the message is kept whole, so the
    // user does not get an empty error text.
    if (second < 0 || second + 1 >= message.size())
        return message;
    return message.mid(second + 1);
}

// Fills the object's own fields from the loaded answer. Many are written only when their element
// is present, so values from an earlier parse on the same object can remain.
void TResponseXML::ParseResponse()
{
    CheckLoaded();
    xmlNodePtr root = xmlDocGetRootElement(d->doc);
    // Only the first response element is read for the status and the marks.
    if (xmlNodePtr response = FirstChild(root, QStringLiteral("response"))) {
        static const std::pair<const char *, const char *> statuses[] = {
            {"Success", "Success"},
            {"XMLSyntaxError", "XML Syntax Error"},
            {"ValidationError", "Validation Error"},
            {"TechnicalError", "Technical Error"},
        };
        if (xmlNodePtr index = FirstChild(response, QStringLiteral("index")))
            Index = NodeText(index).trimmed();
        const QString code = GetNodeText(response, QStringLiteral("statusCode"));
        // The position in the table becomes Status and is compared with the MyData constants
        // below, so the table must keep their order. A code that is not in the table changes
        // neither Status nor StatusText.
        for (qint32 i = 0; i < qint32(std::size(statuses)); ++i) {
            if (code == QLatin1String(statuses[i].first)) {
                Status = i;
                StatusText = QLatin1String(statuses[i].second);
            }
        }
        if (Status != MyDataSuccess) {
            const std::vector<xmlNodePtr> errors = Select(root, QStringLiteral("response/errors/error"));
            // The list only grows: it is never made shorter than it was before the call.
            Errors.resize(std::max(Errors.size(), errors.size()));
            for (size_t i = 0; i < errors.size(); ++i) {
                // The raw message is kept in a local because the line and position are read from
                // the very part that StripErrorPosition removes.
                const QString message = GetNodeText(errors[i], QStringLiteral("message"));
                Errors[i].Code = GetNodeText(errors[i], QStringLiteral("code"));
                Errors[i].Message = StripErrorPosition(message);
                // Line and position are read for syntax errors only; for other failures these two
                // fields are not touched.
                if (Status == MyDataXmlSyntaxError) {
                    Errors[i].Line = ParseErrorLine(message);
                    Errors[i].Position = ParseErrorPosition(message);
                }
            }
        } else {
            const std::pair<const char *, QString *> fields[] = {
                {"invoiceUid", &InvoiceUid},
                {"invoiceMark", &InvoiceMark},
                {"qrUrl", &QrUrl},
                {"cancellationMark", &CancellationMark},
                {"classificationMark", &ClassificationMark},
                {"cancellationDate", &CancellationDate},
            };
            for (const auto &[name, target] : fields)
                if (xmlNodePtr node = FirstChild(response, QLatin1String(name)))
                    *target = NodeText(node);
        }
    }
    // Stands outside the response block, so an answer that carries records and a continuation
    // token but no response element still gets its paging keys.
    if (xmlNodePtr partition = SelectFirst(root, QStringLiteral("continuationToken/nextPartitionKey"))) {
        NextPartitionKey = NodeText(partition);
        NextRowKey = NodeText(SelectFirst(root, QStringLiteral("continuationToken/nextRowKey")));
        // Both keys are needed to ask for the next part, so a token with one of them empty counts
        // as the end.
        HasMore = !NextPartitionKey.isEmpty() && !NextRowKey.isEmpty();
    }
}

// Works out the uids from the XML that was sent, one per invoice element directly below the root
// and in document order, so a position in the list matches a position in the document.
QStringList TResponseXML::SentInvoiceUids(const QByteArray &invoicesDoc)
{
    TResponseXML sent;
    sent.LoadXml(invoicesDoc);
    QStringList uids;
    // CheckLoaded is not called here. Text that cannot be parsed gives a null root, no children
    // and thus an empty list, with no exception.
    xmlNodePtr root = sent.d->doc ? xmlDocGetRootElement(sent.d->doc) : nullptr;
    for (xmlNodePtr node : Children(root, QStringLiteral("invoice"))) {
        // Issuer and header are new for each invoice, so a part missing from one is not filled
        // with the values of the one before.
        TIssuer issuer;
        if (xmlNodePtr party = FirstChild(node, QStringLiteral("issuer")))
            ReadParty(party, issuer);
        TInvoiceHeader header;
        if (xmlNodePtr head = FirstChild(node, QStringLiteral("invoiceHeader")))
            ReadFields(head, {{"series", &header.series},
                              {"aa", &header.aa},
                              {"issueDate", &header.issueDate},
                              {"invoiceType", &header.invoiceType}});
        uids << MyDataInvoiceUid(issuer, header);
    }
    return uids;
}

// Returns the invoices of the answer in document order. Amounts, dates and codes stay as the text
// found in the XML; conversion is left to the code that uses them.
TInvoices TResponseXML::ParseInvoices() const
{
    CheckLoaded();
    // One blank invoice is present from the start, so an empty answer gives one record with an
    // empty mark.
    TInvoices invoices(1);
    const std::vector<xmlNodePtr> nodes = Select(xmlDocGetRootElement(d->doc), QStringLiteral("invoicesDoc/invoice"));
    for (size_t i = 0; i < nodes.size(); ++i) {
        // For i = 0 the size stays 1, for i = 1 it becomes 2, and so on. The reference to the
        // invoice is taken only after this, since a resize may move the records.
        invoices.resize(std::max(invoices.size(), i + 1));
        TInvoice &invoice = invoices[i];
        xmlNodePtr node = nodes[i];
        invoice.sourceXml = NodeXml(node);
        invoice.mark = GetNodeText(node, QStringLiteral("mark"));
        invoice.cancelledByMark = GetNodeText(node, QStringLiteral("cancelledByMark"));
        if (xmlNodePtr issuer = FirstChild(node, QStringLiteral("issuer")))
            ReadParty(issuer, invoice.issuer);
        if (xmlNodePtr counterpart = FirstChild(node, QStringLiteral("counterpart")))
            ReadParty(counterpart, invoice.counterpart);
        if (xmlNodePtr summary = FirstChild(node, QStringLiteral("invoiceSummary"))) {
            TInvoiceSummary &s = invoice.invoiceSummary;
            ReadFields(summary, {{"totalNetValue", &s.totalNetValue},
                                 {"totalVatAmount", &s.totalVatAmount},
                                 {"totalWithheldAmount", &s.totalWithheldAmount},
                                 {"totalFeesAmount", &s.totalFeesAmount},
                                 {"totalStampDutyAmount", &s.totalStampDutyAmount},
                                 {"totalOtherTaxesAmount", &s.totalOtherTaxesAmount},
                                 {"totalDeductionsAmount", &s.totalDeductionsAmount},
                                 {"totalGrossValue", &s.totalGrossValue}});
        }
        if (xmlNodePtr header = FirstChild(node, QStringLiteral("invoiceHeader"))) {
            TInvoiceHeader &h = invoice.invoiceHeader;
            ReadFields(header, {{"aa", &h.aa},
                                {"correlatedInvoices", &h.correlatedInvoices},
                                {"currency", &h.currency},
                                {"dispatchDate", &h.dispatchDate},
                                {"dispatchTime", &h.dispatchTime},
                                {"exchangeRate", &h.exchangeRate},
                                {"invoiceType", &h.invoiceType},
                                {"issueDate", &h.issueDate},
                                {"movePurpose", &h.movePurpose},
                                {"selfPricing", &h.selfPricing},
                                {"vatPaymentSuspension", &h.vatPaymentSuspension},
                                {"vehicleNumber", &h.vehicleNumber},
                                {"series", &h.series}});
        }
        // An invoice without details keeps an empty list here, so loops over its lines do nothing.
        for (xmlNodePtr lineNode : Children(node, QStringLiteral("invoiceDetails"))) {
            TInvoiceDetails &line = invoice.invoiceDetails.emplace_back();
            ReadFields(lineNode, {{"deductionsAmount", &line.deductionsAmount},
                                  {"discountOption", &line.discountOption},
                                  {"feesAmount", &line.feesAmount},
                                  {"feesPercentCategory", &line.feesPercentCategory},
                                  {"invoiceDetailType", &line.invoiceDetailType},
                                  {"lineNumber", &line.lineNumber},
                                  {"measurementUnit", &line.measurementUnit},
                                  {"netValue", &line.netValue},
                                  {"otherTaxesAmount", &line.otherTaxesAmount},
                                  {"otherTaxesPercentCategory", &line.otherTaxesPercentCategory},
                                  {"quantity", &line.quantity},
                                  {"stampDutyAmount", &line.stampDutyAmount},
                                  {"stampDutyPercentCategory", &line.stampDutyPercentCategory},
                                  {"vatAmount", &line.vatAmount},
                                  {"vatCategory", &line.vatCategory},
                                  {"vatExemptionCategory", &line.vatExemptionCategory},
                                  {"withheldAmount", &line.withheldAmount},
                                  {"withheldPercentCategory", &line.withheldPercentCategory},
                                  {"lineComments", &line.lineComments}});
            // Only the first incomeClassification of a line is read, so the vector holds at most
            // one entry.
            if (xmlNodePtr income = FirstChild(lineNode, QStringLiteral("incomeClassification"))) {
                TIncomeClassification &entry = line.incomeClassification.emplace_back();
                ReadFields(income, {{"icls:amount", &entry.amount},
                                    {"icls:classificationCategory", &entry.classificationCategory},
                                    {"icls:classificationType", &entry.classificationType},
                                    {"icls:id", &entry.id}});
            }
        }
        // Only the first paymentMethodDetails is kept; an invoice paid in several ways shows the
        // type and amount of the first.
        if (xmlNodePtr payment = SelectFirst(node, QStringLiteral("paymentMethods/paymentMethodDetails")))
            ReadFields(payment, {{"amount", &invoice.paymentMethods.amount},
                                 {"paymentMethodInfo", &invoice.paymentMethods.paymentMethodInfo},
                                 {"type", &invoice.paymentMethods.type}});
    }
    return invoices;
}

// The outer document element has no prefix while everything inside it has "icls:", so the path
// mixes both forms. An answer that used another prefix for the same namespace would match nothing.
TInvoiceIncomeClassifications TResponseXML::ParseIncomeClassifications() const
{
    CheckLoaded();
    return ReadClassifications<TInvoiceIncomeClassification>(
        xmlDocGetRootElement(d->doc), QStringLiteral("incomeClassificationsDoc/icls:incomeInvoiceClassification"),
        QStringLiteral("icls:"), QStringLiteral("icls:invoicesIncomeClassificationDetails"),
        QStringLiteral("icls:incomeClassificationDetailData"));
}

// Works like the income parser with the "ecls:" names; what the two kinds share is kept in
// ReadClassifications.
TInvoiceExpensesClassifications TResponseXML::ParseExpensesClassifications() const
{
    CheckLoaded();
    return ReadClassifications<TInvoiceExpensesClassification>(
        xmlDocGetRootElement(d->doc), QStringLiteral("expensesClassificationsDoc/ecls:expensesInvoiceClassification"),
        QStringLiteral("ecls:"), QStringLiteral("ecls:invoicesExpensesClassificationDetails"),
        QStringLiteral("ecls:expensesClassificationDetailData"));
}

TCancels TResponseXML::ParseCancelledInvoices() const
{
    CheckLoaded();
    // Begins with one blank record, as the other parsers do, so an empty marks pair may mean that
    // nothing was cancelled.
    TCancels cancels(1);
    const std::vector<xmlNodePtr> nodes =
        Select(xmlDocGetRootElement(d->doc), QStringLiteral("cancelledInvoicesDoc/cancelledInvoice"));
    for (size_t i = 0; i < nodes.size(); ++i) {
        cancels.resize(std::max(cancels.size(), i + 1));
        TCancel &cancel = cancels[i];
        cancel.sourceXml = NodeXml(nodes[i]);
        const QString date = GetNodeText(nodes[i], QStringLiteral("cancellationDate"));
        // A missing date becomes a null QDate directly, and XmlToDate only gets text that is not
        // empty.
        cancel.cancellationDate = date.isEmpty() ? QDate() : XmlToDate(date);
        cancel.cancellationMark = GetNodeText(nodes[i], QStringLiteral("cancellationMark"));
        cancel.invoiceMark = GetNodeText(nodes[i], QStringLiteral("invoiceMark"));
    }
    return cancels;
}

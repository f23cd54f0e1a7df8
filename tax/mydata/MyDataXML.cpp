/*
 * Builds the platform's invoice and expense classification documents as libxml2 trees, turns them
 * into text and checks that text against a schema file. A request's constructor makes the root
 * with its namespace declarations; the caller fills the record vector, and GetXML walks it and
 * hangs one element per record under the root. Validate looks at the tree as it stands, so it
 * belongs after GetXML, when the records are in it. The serialised text is cached in the shared
 * private part, and code that changes the tree must clear that cache.
 */
#include "MyDataXML.h"

#include "XSDValidator.h"
#include "xmldocument_p.h"

#include <core/appfolder.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

namespace {

// libxml2 takes unsigned UTF-8 characters. This only recasts the pointer, so the text must outlive
// the call it is passed to.
const xmlChar *Xc(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

} // namespace

bool TXML::Private::Load(const QByteArray &text)
{
    Reset();
    // Blank input gets its own message here and never reaches the parser.
    if (text.trimmed().isEmpty()) {
        loadError = QStringLiteral("Document is empty");
        return false;
    }
    // The last error is kept by libxml2 between calls. Clearing it first makes sure that the
    // message read below belongs to this parse and not to an earlier one.
    xmlResetLastError();
    // NONET keeps the parser from fetching anything over the network; the other two options stop
    // it from printing messages itself. Recovery is not asked for, so a text that is not
    // well-formed gives no tree at all.
    doc = xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        const xmlError *error = xmlGetLastError();
        loadError = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                            : QStringLiteral("Document is not well-formed");
        if (error && error->line > 0)
            loadError += QStringLiteral(" (line %1)").arg(error->line);
        return false;
    }
    return true;
}

// Serialises one node with everything below it, without an XML declaration. Callers that need the
// declaration put it in front themselves, as DeclaredXml does.
QByteArray NodeXmlUtf8(xmlNodePtr node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveTree(save, node);
    // Closing the save context flushes what it still holds into the buffer, so it has to come
    // before the buffer is read.
    xmlSaveClose(save);
    // The QByteArray takes its own copy, which is why the buffer can be freed on the next line.
    const QByteArray text(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return text;
}

namespace {

// The document's serialisation in UTF-8, made once per state of the tree.
const QByteArray &SerialisedDocument(TXML::Private &d)
{
    // An empty cache means "not made yet or out of date". A change to the tree that does not clear
    // it would leave DocumentXml and Validate working on the old text. Without a tree or a root
    // the result stays empty.
    if (d.serialised.isEmpty() && d.doc) {
        if (xmlNodePtr root = xmlDocGetRootElement(d.doc))
            d.serialised = NodeXmlUtf8(root) + "\r\n";
    }
    return d.serialised;
}

} // namespace

QString MyDataSchemaFile(const QString &fileName)
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("MyData/") + fileName);
}

TXML::TXML()
    : d(std::make_unique<Private>())
{
}

// Defaulted here and not in the header, because unique_ptr needs the complete Private type to
// delete it.
TXML::~TXML() = default;

QString TXML::DocumentXml() const
{
    return QString::fromUtf8(SerialisedDocument(*d));
}

// Each failure comes back as a non-empty text, so the caller tests the result for emptiness. A
// missing setting and a missing file have separate messages, and a path that names a folder counts
// as not found.
QString TXML::Validate() const
{
    if (XsdFile.isEmpty())
        return QCoreApplication::translate("TXML", "Δεν έχει ορισθεί αρχείο XSD");
    if (!QFileInfo(XsdFile).isFile())
        return QCoreApplication::translate("TXML", "Το αρχείο XSD δεν βρέθηκε");
    // The check runs on the re-parsed text, as the platform will read it: that is
    // what binds the prefixed names to the namespaces declared on the root.
    TXSDValidator validator;
    validator.AddSchema(XsdFile);
    // The schema check runs only if the text could be loaded; ErrorText serves both failures.
    if (!validator.LoadXml(SerialisedDocument(*d)) || !validator.Validate())
        return validator.ErrorText();
    return {};
}

// Has to run before anything is added, since the other methods hang their nodes on this root. A
// call on a filled document drops its tree and starts again with a bare root.
void TRequestXML::CreateRoot(const char *name, const std::vector<std::pair<const char *, QString>> &attributes)
{
    d->Reset();
    d->doc = xmlNewDoc(Xc("1.0"));
    xmlNodePtr root = xmlNewDocNode(d->doc, nullptr, Xc(name), nullptr);
    xmlDocSetRootElement(d->doc, root);
    // Namespace declarations are written as the plain attributes they are in the
    // text, so that they keep their order among the others.
    for (const auto &[attribute, value] : attributes)
        xmlNewProp(root, Xc(attribute), Xc(value.toUtf8().constData()));
}

// Null while there is no tree.
_xmlNode *TRequestXML::Root() const
{
    return d->doc ? xmlDocGetRootElement(d->doc) : nullptr;
}

// The comment lands after whatever the root holds at that moment. Called before GetXML it stands
// ahead of the invoices, called after it, behind them.
void TRequestXML::AddComment(const QString &text)
{
    d->serialised.clear();
    // The temporary UTF-8 array lives until the end of this statement, which is long enough
    // because libxml2 copies the text into the new node.
    xmlAddChild(Root(), xmlNewDocComment(d->doc, Xc(text.toUtf8().constData())));
}

// The prefix must bring its own colon: "icls:" and "amount" give the tag "icls:amount". It is
// stored as a plain name without a namespace node, and only gets its meaning when the text is
// parsed again.
void TRequestXML::AddElement(const QString &name, const QString &value, const QString &prefix, _xmlNode *parent)
{
    if (value.isEmpty())
        return;
    d->serialised.clear();
    const QByteArray tag = (prefix + name).toUtf8();
    xmlNodePtr element = xmlNewDocNode(d->doc, nullptr, Xc(tag.constData()), nullptr);
    // The value goes in as a text node, so special characters are escaped when the tree is
    // written: "A & B" becomes "A &amp; B". It must therefore arrive here unescaped.
    xmlAddChild(element, xmlNewDocText(d->doc, Xc(value.toUtf8().constData())));
    xmlAddChild(parent, element);
}

// The element is attached at once and stays even if nothing is put into it. Callers that want no
// empty element have to decide that before the call. The returned node belongs to the tree and
// must not be freed.
_xmlNode *TRequestXML::AddContainer(const char *name, _xmlNode *parent)
{
    d->serialised.clear();
    xmlNodePtr element = xmlNewDocNode(d->doc, nullptr, Xc(name), nullptr);
    xmlAddChild(parent, element);
    return element;
}

// The declaration is added to the returned text only; the cached text stays without it, and that
// is what Validate reads.
QString TRequestXML::DeclaredXml() const
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + DocumentXml();
}

// The icls and ecls prefixes declared here are the ones WriteClassifications puts before its tags.
// Without these declarations the re-parsed text would have unbound prefixes.
TInvoiceXML::TInvoiceXML()
{
    CreateRoot("InvoicesDoc",
               {{"xmlns", QLatin1String(MyDataInvoiceNamespace)},
                {"xmlns:icls", QLatin1String(MyDataIncomeNamespace)},
                {"xmlns:ecls", QLatin1String(MyDataExpensesNamespace)},
                {"xsi:schemaLocation", QLatin1String(MyDataInvoiceNamespace) + QLatin1String(" schema.xsd")},
                {"xmlns:xsi", QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
}

// Appends the records to the same root on each call, so a second call would write every invoice
// twice. An empty list gives an empty text, not a document with a bare root.
QString TInvoiceXML::GetXML()
{
    if (Invoices.empty())
        return {};
    for (const TInvoice &invoice : Invoices) {
        // Cleared by hand because the invoice element is made and attached with direct libxml2
        // calls instead of AddContainer.
        d->serialised.clear();
        xmlNodePtr element = xmlNewDocNode(d->doc, nullptr, Xc("invoice"), nullptr);
        // The order of these calls is the order of the elements in the document, so moving one
        // changes the text that is validated and sent.
        WriteIssuer(invoice.issuer, "issuer", element);
        WriteIssuer(invoice.counterpart, "counterpart", element);
        WriteHeader(invoice.invoiceHeader, element);
        WritePaymentMethods(invoice.paymentMethods, element);
        WriteDetails(invoice.invoiceDetails, element);
        WriteTaxesTotals(invoice.taxesTotals, element);
        WriteSummary(invoice.invoiceSummary, element);
        xmlAddChild(Root(), element);
    }
    return DeclaredXml();
}

// Makes its element even for an empty address; the callers test first. WriteIssuer asks for postal
// code and city, WriteHeader for the street.
void TInvoiceXML::WriteAddress(const TAddressType &address, const char *elementName, _xmlNode *parent)
{
    xmlNodePtr element = AddContainer(elementName, parent);
    AddElement(QStringLiteral("street"), address.street, {}, element);
    AddElement(QStringLiteral("number"), address.number, {}, element);
    AddElement(QStringLiteral("postalCode"), address.postalCode, {}, element);
    AddElement(QStringLiteral("city"), address.city, {}, element);
}

// Serves both parties of the invoice. The VAT number decides: without it the whole party is left
// out, even when a name or an address is filled.
void TInvoiceXML::WriteIssuer(const TParty &party, const char *elementName, _xmlNode *invoice)
{
    if (party.vatNumber.isEmpty())
        return;
    xmlNodePtr element = AddContainer(elementName, invoice);
    AddElement(QStringLiteral("vatNumber"), party.vatNumber, {}, element);
    AddElement(QStringLiteral("country"), party.country, {}, element);
    AddElement(QStringLiteral("branch"), party.branch, {}, element);
    AddElement(QStringLiteral("name"), party.name, {}, element);
    // Both fields are needed. An address with a street and a city but no postal code is not
    // written.
    if (!party.address.postalCode.isEmpty() && !party.address.city.isEmpty())
        WriteAddress(party.address, "address", element);
}

void TInvoiceXML::WriteHeader(const TInvoiceHeader &header, _xmlNode *invoice)
{
    xmlNodePtr element = AddContainer("invoiceHeader", invoice);
    // The table sets the element order and holds pointers into the header, so no text is copied.
    // Empty fields drop out in AddElement, and a new field goes in at the place its element must
    // have.
    const std::pair<const char *, const QString *> fields[] = {
        {"series", &header.series},
        {"aa", &header.aa},
        {"issueDate", &header.issueDate},
        {"invoiceType", &header.invoiceType},
        {"vatPaymentSuspension", &header.vatPaymentSuspension},
        {"currency", &header.currency},
        {"exchangeRate", &header.exchangeRate},
        {"correlatedInvoices", &header.correlatedInvoices},
        {"selfPricing", &header.selfPricing},
        {"dispatchDate", &header.dispatchDate},
        {"dispatchTime", &header.dispatchTime},
        {"vehicleNumber", &header.vehicleNumber},
        {"movePurpose", &header.movePurpose},
    };
    for (const auto &[name, value] : fields)
        AddElement(QLatin1String(name), *value, {}, element);

    const TOtherDeliveryNoteHeaderType &note = header.otherDeliveryNoteHeader;
    // The street stands for the whole address. With only a delivery street filled, the group holds
    // deliveryAddress and completeShippingBranch, and a filled startShippingBranch is dropped
    // together with its address.
    const bool loading = !note.loadingAddress.street.isEmpty();
    const bool delivery = !note.deliveryAddress.street.isEmpty();
    if (loading || delivery) {
        xmlNodePtr noteElement = AddContainer("otherDeliveryNoteHeader", element);
        if (loading)
            WriteAddress(note.loadingAddress, "loadingAddress", noteElement);
        if (delivery)
            WriteAddress(note.deliveryAddress, "deliveryAddress", noteElement);
        // The branches come after both addresses, which is why each flag is tested a second time
        // instead of writing the branch beside its address.
        if (loading)
            AddElement(QStringLiteral("startShippingBranch"), note.startShippingBranch, {}, noteElement);
        if (delivery)
            AddElement(QStringLiteral("completeShippingBranch"), note.completeShippingBranch, {}, noteElement);
    }
    AddElement(QStringLiteral("isDeliveryNote"), header.isDeliveryNote, {}, element);
}

void TInvoiceXML::WritePaymentMethods(const TPaymentMethods &payment, _xmlNode *invoice)
{
    // A paymentMethodInfo on its own does not bring the block about; a type or an amount must be
    // there.
    if (payment.type.isEmpty() && payment.amount.isEmpty())
        return;
    // The inner call runs first and supplies the parent of the outer one, giving paymentMethods
    // with paymentMethodDetails inside.
    xmlNodePtr details = AddContainer("paymentMethodDetails", AddContainer("paymentMethods", invoice));
    AddElement(QStringLiteral("type"), payment.type, {}, details);
    AddElement(QStringLiteral("amount"), payment.amount, {}, details);
    AddElement(QStringLiteral("paymentMethodInfo"), payment.paymentMethodInfo, {}, details);
}

// Used for single lines and for the summary. The enclosing elements carry no prefix and so fall in
// the invoice namespace, while their children take the prefix of their own classification schema.
// Income entries come before expense entries.
void TInvoiceXML::WriteClassifications(const TIncomeClassifications &income, const TExpensesClassifications &expenses,
                                       _xmlNode *parent)
{
    const QString icls = QStringLiteral("icls:");
    for (const TIncomeClassification &entry : income) {
        xmlNodePtr element = AddContainer("incomeClassification", parent);
        AddElement(QStringLiteral("classificationType"), entry.classificationType, icls, element);
        AddElement(QStringLiteral("classificationCategory"), entry.classificationCategory, icls, element);
        AddElement(QStringLiteral("amount"), entry.amount, icls, element);
        AddElement(QStringLiteral("id"), entry.id, icls, element);
    }
    const QString ecls = QStringLiteral("ecls:");
    for (const TExpensesClassification &entry : expenses) {
        xmlNodePtr element = AddContainer("expensesClassification", parent);
        AddElement(QStringLiteral("classificationType"), entry.classificationType, ecls, element);
        AddElement(QStringLiteral("classificationCategory"), entry.classificationCategory, ecls, element);
        AddElement(QStringLiteral("amount"), entry.amount, ecls, element);
        AddElement(QStringLiteral("id"), entry.id, ecls, element);
    }
}

void TInvoiceXML::WriteDetails(const TInvoiceDetailsAr &lines, _xmlNode *invoice)
{
    for (const TInvoiceDetails &line : lines) {
        xmlNodePtr element = AddContainer("invoiceDetails", invoice);
        // The fields are split into two tables because the dienergia block has its place between
        // them. The order here is that of the document and differs from the struct, where itemCode
        // and itemDescr come last.
        const std::pair<const char *, const QString *> first[] = {
            {"lineNumber", &line.lineNumber},
            {"recType", &line.recType},
            {"itemCode", &line.itemCode},
            {"itemDescr", &line.itemDescr},
            {"quantity", &line.quantity},
            {"measurementUnit", &line.measurementUnit},
            {"invoiceDetailType", &line.invoiceDetailType},
            {"netValue", &line.netValue},
            {"vatCategory", &line.vatCategory},
            {"vatAmount", &line.vatAmount},
            {"vatExemptionCategory", &line.vatExemptionCategory},
        };
        for (const auto &[name, value] : first)
            AddElement(QLatin1String(name), *value, {}, element);
        // The applicationID alone decides whether the block is written; the other three fields are
        // ignored without it.
        if (!line.dienergia.applicationID.isEmpty()) {
            xmlNodePtr ship = AddContainer("dienergia", element);
            AddElement(QStringLiteral("applicationID"), line.dienergia.applicationID, {}, ship);
            AddElement(QStringLiteral("applicationDate"), line.dienergia.applicationDate, {}, ship);
            AddElement(QStringLiteral("doy"), line.dienergia.doy, {}, ship);
            AddElement(QStringLiteral("shipID"), line.dienergia.shipID, {}, ship);
        }
        const std::pair<const char *, const QString *> second[] = {
            {"discountOption", &line.discountOption},
            {"withheldAmount", &line.withheldAmount},
            {"withheldPercentCategory", &line.withheldPercentCategory},
            {"stampDutyAmount", &line.stampDutyAmount},
            {"stampDutyPercentCategory", &line.stampDutyPercentCategory},
            {"feesAmount", &line.feesAmount},
            {"feesPercentCategory", &line.feesPercentCategory},
            {"otherTaxesPercentCategory", &line.otherTaxesPercentCategory},
            {"otherTaxesAmount", &line.otherTaxesAmount},
            {"deductionsAmount", &line.deductionsAmount},
            {"lineComments", &line.lineComments},
        };
        for (const auto &[name, value] : second)
            AddElement(QLatin1String(name), *value, {}, element);
        WriteClassifications(line.incomeClassification, line.expensesClassification, element);
    }
}

void TInvoiceXML::WriteTaxesTotals(const TTaxesTotalsArr &taxes, _xmlNode *invoice)
{
    // Leaves out the taxesTotals element altogether when there are no taxes, instead of writing an
    // empty one.
    if (taxes.empty())
        return;
    xmlNodePtr totals = AddContainer("taxesTotals", invoice);
    for (const TTaxesTotals &tax : taxes) {
        xmlNodePtr element = AddContainer("taxes", totals);
        AddElement(QStringLiteral("taxType"), tax.taxType, {}, element);
        AddElement(QStringLiteral("taxCategory"), tax.taxCategory, {}, element);
        AddElement(QStringLiteral("underlyingValue"), tax.underlyingValue, {}, element);
        AddElement(QStringLiteral("taxAmount"), tax.taxAmount, {}, element);
        AddElement(QStringLiteral("id"), tax.id, {}, element);
    }
}

void TInvoiceXML::WriteSummary(const TInvoiceSummary &summary, _xmlNode *invoice)
{
    // Unlike the taxes and the payment, the summary element is written for every invoice, even
    // when all its totals are empty.
    xmlNodePtr element = AddContainer("invoiceSummary", invoice);
    const std::pair<const char *, const QString *> totals[] = {
        {"totalNetValue", &summary.totalNetValue},
        {"totalVatAmount", &summary.totalVatAmount},
        {"totalWithheldAmount", &summary.totalWithheldAmount},
        {"totalFeesAmount", &summary.totalFeesAmount},
        {"totalStampDutyAmount", &summary.totalStampDutyAmount},
        {"totalOtherTaxesAmount", &summary.totalOtherTaxesAmount},
        {"totalDeductionsAmount", &summary.totalDeductionsAmount},
        {"totalGrossValue", &summary.totalGrossValue},
    };
    for (const auto &[name, value] : totals)
        AddElement(QLatin1String(name), *value, {}, element);
    WriteClassifications(summary.incomeClassification, summary.expensesClassification, element);
}

// The default namespace and the ecls prefix name the same namespace, so a plain tag such as
// lineNumber and a prefixed one such as ecls:amount end up in the same one once parsed.
TInvoiceExpensesClassificationXML::TInvoiceExpensesClassificationXML()
{
    CreateRoot("ExpensesClassificationsDoc",
               {{"xmlns:xs", QStringLiteral("http://www.w3.org/2001/XMLSchema")},
                {"xmlns:ecls", QLatin1String(MyDataExpensesNamespace)},
                {"xmlns:inv", QLatin1String(MyDataInvoiceNamespace)},
                {"xmlns", QLatin1String(MyDataExpensesNamespace)}});
}

// Follows the pattern of the invoice document: records are appended on each call, and an empty
// list gives an empty text. Of the record's own fields only the two marks and transactionMode are
// written; SenderVAT and SenderRole are not.
QString TInvoiceExpensesClassificationXML::GetXML()
{
    if (Classifications.empty())
        return {};
    for (const TInvoiceExpensesClassification &classification : Classifications) {
        d->serialised.clear();
        xmlNodePtr element = xmlNewDocNode(d->doc, nullptr, Xc("expensesInvoiceClassification"), nullptr);
        AddElement(QStringLiteral("invoiceMark"), classification.invoiceMark, {}, element);
        AddElement(QStringLiteral("classificationMark"), classification.classificationMark, {}, element);
        AddElement(QStringLiteral("transactionMode"), classification.transactionMode, {}, element);
        WriteClassificationLines(classification, element);
        xmlAddChild(Root(), element);
    }
    return DeclaredXml();
}

void TInvoiceExpensesClassificationXML::WriteClassificationLines(
    const TInvoiceExpensesClassification &classification, _xmlNode *parent)
{
    const QString ecls = QStringLiteral("ecls:");
    for (const TExpensesClassificationDetailData &line : classification.lines) {
        xmlNodePtr element = AddContainer("invoicesExpensesClassificationDetails", parent);
        AddElement(QStringLiteral("lineNumber"), line.lineNumber, {}, element);
        // Every line carries exactly two entries: the expense and its VAT classification.
        for (size_t k = 0; k < 2; ++k) {
            // With one entry in the line, the second round finds 1 < 1 false and takes a blank
            // entry, so an empty expensesClassificationDetailData follows the filled one. A third
            // entry would not be written.
            const TExpensesClassification entry = k < line.classifications.size() ? line.classifications[k]
                                                                                   : TExpensesClassification{};
            xmlNodePtr data = AddContainer("expensesClassificationDetailData", element);
            AddElement(QStringLiteral("classificationType"), entry.classificationType, ecls, data);
            AddElement(QStringLiteral("classificationCategory"), entry.classificationCategory, ecls, data);
            AddElement(QStringLiteral("amount"), entry.amount, ecls, data);
            AddElement(QStringLiteral("id"), entry.id, ecls, data);
        }
    }
}

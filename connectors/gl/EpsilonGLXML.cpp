/*
 * Serialises the filled lists into XML bytes with the libxml2 text writer. GetXML creates the
 * writer, keeps it in m_writer while AddArticle, AddCustomer and AddAccount write their elements
 * through it, then copies the result out and frees everything. The Add methods therefore work only
 * while GetXML is running. A failing writer call becomes an exception through check, and GetXML
 * releases its resources before passing that on.
 */
#include "EpsilonGLXML.h"

#include <libxml/encoding.h>
#include <libxml/xmlwriter.h>

#include <stdexcept>

namespace {

// The libxml2 writer functions report failure with a negative result and otherwise a byte count,
// so zero is a success.
void check(int result)
{
    if (result < 0)
        throw std::runtime_error("The Epsilon XML document could not be written");
}

// libxml2 takes its text as UTF-8 in unsigned characters, so the text passed here must be UTF-8 or
// plain ASCII. Only the pointer type changes; nothing is copied.
const xmlChar *x(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

} // namespace

TEpsilonXML::TEpsilonXML() = default;
// There is no writer to free here, because GetXML resets m_writer to null both when it returns and
// when it throws.
TEpsilonXML::~TEpsilonXML() = default;

QByteArray TEpsilonXML::GetXML()
{
    return {};
}

void TEpsilonXML::AddTextElement(const char *name, const QString &text)
{
    if (text.isEmpty())
        return;
    // The temporary from toUtf8 lives until the whole statement ends, so the pointer stays valid
    // during the call. The writer escapes reserved characters such as an ampersand by itself.
    check(xmlTextWriterWriteElement(m_writer, x(name), x(text.toUtf8().constData())));
}

void TEpsilonXML::AddDetail(const TTypeC_Detail &d)
{
    check(xmlTextWriterStartElement(m_writer, x("DETAIL")));
    AddTextElement("LCODE", d.LCODE);
    AddTextElement("CRDB", d.CRDB);
    AddTextElement("AMOUNT", d.AMOUNT);
    AddTextElement("INVOICE", d.INVOICE);
    AddTextElement("REASON", d.REASON);
    AddTextElement("ISAGRYP", d.ISAGRYP);
    AddTextElement("KEPYOPARTY", d.KEPYOPARTY);
    check(xmlTextWriterEndElement(m_writer));
}

void TEpsilonXML::AddArticle(const TTypeC_Article &a)
{
    // Attributes can be written only while the start tag is still open, so CIRCUIT and DGRS must
    // come before the first child element.
    check(xmlTextWriterStartElement(m_writer, x("ARTICLE")));
    if (!a.CIRCUIT.isEmpty())
        check(xmlTextWriterWriteAttribute(m_writer, x("CIRCUIT"), x(a.CIRCUIT.toUtf8().constData())));
    check(xmlTextWriterWriteAttribute(m_writer, x("DGRS"), x(a.DGRS.toUtf8().constData())));
    AddTextElement("MTYPE", a.MTYPE);
    AddTextElement("ISKEPYO", a.ISKEPYO);
    AddTextElement("ISAGRYP", a.ISAGRYP);
    AddTextElement("CUSTID", a.CUSTID);
    AddTextElement("INVOICE", a.INVOICE);
    AddTextElement("MDATE", a.MDATE);
    AddTextElement("REASON", a.REASON);
    AddTextElement("KEPYOAMT", a.KEPYOAMT);
    AddTextElement("ISBUILD", a.ISBUILD);
    AddTextElement("INBRCODE", a.INBRCODE);
    AddTextElement("SUMKEPYOYP", a.SUMKEPYOYP);
    AddTextElement("SUMKEPYONOTYP", a.SUMKEPYONOTYP);
    AddTextElement("SUMKEPYOFPA", a.SUMKEPYOFPA);
    AddTextElement("OTHEREXPEND", a.OTHEREXPEND);
    AddTextElement("CASHREGISTERID", a.CASHREGISTERID);
    AddTextElement("HASRETAILID", a.HASRETAILID);
    AddTextElement("CANCELGROUPID", a.CANCELGROUPID);
    AddTextElement("CANCELED", a.CANCELED);
    // DETAILS is written even for an article with no detail lines, which then gets an empty
    // element.
    check(xmlTextWriterStartElement(m_writer, x("DETAILS")));
    for (const TTypeC_Detail &d : a.DETAILS)
        AddDetail(d);
    check(xmlTextWriterEndElement(m_writer));
    check(xmlTextWriterEndElement(m_writer));
}

void TEpsilonXML::AddCustomer(const TCustomer &c)
{
    check(xmlTextWriterStartElement(m_writer, x("CUSTOMER")));
    // The order of this table is the order of the elements in the document. It holds pointers into
    // the customer to avoid copying the texts, so it must not outlive this call.
    const std::pair<const char *, const QString *> fields[] = {
        {"ID", &c.ID}, {"NAME", &c.NAME}, {"VAT", &c.VAT}, {"JOB", &c.JOB}, {"DOYCODE", &c.DOYCODE},
        {"CUSTVAT", &c.CUSTVAT}, {"ADDRESS", &c.ADDRESS}, {"ZIP", &c.ZIP}, {"CITY", &c.CITY}, {"PHONE1", &c.PHONE1},
        {"PHONE2", &c.PHONE2}, {"PHONE3", &c.PHONE3}, {"FAX1", &c.FAX1}, {"FAX2", &c.FAX2}, {"EMAIL", &c.EMAIL},
        {"ISKEPYO", &c.ISKEPYO}, {"ISDIMOSIOU", &c.ISDIMOSIOU}, {"ISEA", &c.ISEA}, {"ISAGRYP", &c.ISAGRYP},
        {"ACCADDR", &c.ACCADDR}, {"STRADDR", &c.STRADDR}, {"STRNAME", &c.STRNAME}, {"BANK1", &c.BANK1},
        {"BANKACC1", &c.BANKACC1}, {"BANK2", &c.BANK2}, {"BANKACC2", &c.BANKACC2}, {"EACOUNTRY", &c.EACOUNTRY},
        {"EAPREFIX", &c.EAPREFIX}, {"EAVAT", &c.EAVAT}, {"IDTYPE", &c.IDTYPE}, {"IDNUMB", &c.IDNUMB}};
    for (const auto &[name, value] : fields)
        AddTextElement(name, *value);
    check(xmlTextWriterEndElement(m_writer));
}

void TEpsilonXML::AddAccount(const TAccount &a)
{
    check(xmlTextWriterStartElement(m_writer, x("ACCOUNT")));
    // The name is set by the TTypeC_EpsilonXML constructor and is empty in the base, where
    // accounts get no DGRS attribute.
    if (m_typeName == u"TypeC")
        check(xmlTextWriterWriteAttribute(m_writer, x("DGRS"), x(a.DGRS.toUtf8().constData())));
    const std::pair<const char *, const QString *> fields[] = {
        {"LCODE", &a.LCODE}, {"LDESC", &a.LDESC}, {"ISTRN", &a.ISTRN}, {"ACTYPE", &a.ACTYPE}, {"CUSTID", &a.CUSTID},
        {"BKCOL", &a.BKCOL}, {"VATPERC", &a.VATPERC}, {"LVAT", &a.LVAT}, {"FLDVAT", &a.FLDVAT}, {"FLDVTE", &a.FLDVTE},
        {"FLDE3", &a.FLDE3}, {"ISEA", &a.ISEA}, {"FLDVEA", &a.FLDVEA}, {"LVEA", &a.LVEA}, {"MSACODE", &a.MSACODE},
        {"MSAPRC", &a.MSAPRC}, {"MSCODE", &a.MSCODE}, {"MSPRC", &a.MSPRC}};
    for (const auto &[name, value] : fields)
        AddTextElement(name, *value);
    check(xmlTextWriterEndElement(m_writer));
}

TTypeC_EpsilonXML::TTypeC_EpsilonXML()
{
    m_typeName = QStringLiteral("TypeC");
}

QByteArray TTypeC_EpsilonXML::GetXML()
{
    ++m_calls;
    // The buffer stays owned by this method: neither the output buffer nor the writer built on it
    // frees it, so each exit below has to.
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        throw std::runtime_error("The Epsilon XML document could not be written");
    xmlOutputBufferPtr out = xmlOutputBufferCreateBuffer(buffer, xmlFindCharEncodingHandler("ISO-8859-7"));
    m_writer = out ? xmlNewTextWriter(out) : nullptr;
    if (!m_writer) {
        // The writer takes over the output buffer only when it is created. If that failed, the
        // output buffer must be closed here.
        if (out)
            xmlOutputBufferClose(out);
        xmlBufferFree(buffer);
        throw std::runtime_error("The Epsilon XML document could not be written");
    }
    QByteArray text;
    try {
        // The writer is not asked for an XML declaration; a literal one is put before the text at
        // the end.
        check(xmlTextWriterStartElement(m_writer, x("DATA")));
        // A second call writes ARTICLES, CUSTOMERS, ACCOUNTS and then the same three again, each
        // time from the lists as they stand now.
        for (int call = 0; call < m_calls; ++call) {
            check(xmlTextWriterStartElement(m_writer, x("ARTICLES")));
            for (const TTypeC_Article &a : std::as_const(Articles))
                AddArticle(a);
            check(xmlTextWriterEndElement(m_writer));
            check(xmlTextWriterStartElement(m_writer, x("CUSTOMERS")));
            for (const TCustomer &c : std::as_const(Customers))
                AddCustomer(c);
            check(xmlTextWriterEndElement(m_writer));
            check(xmlTextWriterStartElement(m_writer, x("ACCOUNTS")));
            for (const TAccount &a : std::as_const(Accounts))
                AddAccount(a);
            check(xmlTextWriterEndElement(m_writer));
        }
        check(xmlTextWriterEndElement(m_writer));
        // Converted text can still be waiting in the output buffer, so it is flushed before the
        // content is read.
        check(xmlTextWriterFlush(m_writer));
        // This copies the bytes, which lets the result outlive the buffer freed below.
        text = QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    } catch (...) {
        // The writer goes first, because closing it can still write into the buffer.
        xmlFreeTextWriter(m_writer);
        m_writer = nullptr;
        xmlBufferFree(buffer);
        throw;
    }
    xmlFreeTextWriter(m_writer);
    m_writer = nullptr;
    xmlBufferFree(buffer);
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-7\"?>") + text;
}

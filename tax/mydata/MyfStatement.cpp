/*
 * Builds a statement of grouped revenues, expenses, cash registers and other expenses as a
 * "packages" XML tree, checks it against a schema and saves it. Calls work on a current position:
 * AddPackage opens a package, the AddGrouped methods open a group in it, and the entry methods
 * append to the open group, making a missing package or group on the way. The schema may be a
 * local file or a web address, which is downloaded for the check.
 */
#include "MyfStatement.h"

#include "MyDataTypes.h"
#include "XSDValidator.h"
#include "xmldocument_p.h"

#include <core/net/HttpsClient.h>
#include <core/numbers/Rounding.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <libxml/tree.h>

namespace {

const xmlChar *MyfName(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

// Appends <name>value</name>; an empty value gives an empty element.
void AddMyfValue(xmlNodePtr parent, const char *name, const QString &value)
{
    const QByteArray text = value.toUtf8();
    // The node is made without content and the text added separately, because xmlNewChild would
    // read an "&" in its content argument as the start of an entity, while xmlNodeAddContent takes
    // raw text.
    xmlNodePtr node = xmlNewChild(parent, nullptr, MyfName(name), nullptr);
    if (!text.isEmpty())
        xmlNodeAddContent(node, MyfName(text.constData()));
}

xmlNodePtr AddMyfGroup(xmlNodePtr parent, const char *name, const QString &action)
{
    xmlNodePtr node = xmlNewChild(parent, nullptr, MyfName(name), nullptr);
    xmlNewProp(node, MyfName("action"), MyfName(action.toUtf8().constData()));
    return node;
}

} // namespace

// RoundDecimals settles the rounding first, so that FloatToXml only formats a value already
// brought to two decimals.
QString MyfAmountText(double value)
{
    return FloatToXml(RoundDecimals(2, value));
}

// Only doc is owned. The other pointers refer to nodes inside its tree, are released with it and
// must not be freed separately.
struct TMYFv6::Private
{
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = nullptr;
    xmlNodePtr package = nullptr;
    xmlNodePtr groupedRevenues = nullptr;
    xmlNodePtr groupedExpenses = nullptr;
    xmlNodePtr groupedCashRegisters = nullptr;

    ~Private()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
    // The current package; one without attributes is made when none was added.
    xmlNodePtr Package()
    {
        if (!package)
            package = xmlNewChild(root, nullptr, MyfName("package"), nullptr);
        return package;
    }
    // The current group of that name; made (without action) when none was added.
    xmlNodePtr Group(xmlNodePtr &group, const char *name)
    {
        // The pointer is taken by reference, so the group made here is remembered in its member
        // and the next entry joins it instead of opening another.
        if (!group)
            group = xmlNewChild(Package(), nullptr, MyfName(name), nullptr);
        return group;
    }
};

TMYFv6::TMYFv6()
    : d(std::make_unique<Private>())
{
    d->doc = xmlNewDoc(MyfName("1.0"));
    d->root = xmlNewNode(nullptr, MyfName("packages"));
    xmlDocSetRootElement(d->doc, d->root);
}

TMYFv6::~TMYFv6() = default;

void TMYFv6::AddPackage(const QString &actorAfm, const QString &month, const QString &year, const QString &branch)
{
    d->package = xmlNewChild(d->root, nullptr, MyfName("package"), nullptr);
    xmlNewProp(d->package, MyfName("actor_afm"), MyfName(actorAfm.toUtf8().constData()));
    xmlNewProp(d->package, MyfName("month"), MyfName(month.toUtf8().constData()));
    xmlNewProp(d->package, MyfName("year"), MyfName(year.toUtf8().constData()));
    xmlNewProp(d->package, MyfName("branch"), MyfName(branch.toUtf8().constData()));
    // Forgets the groups of the previous package. Otherwise the next AddRevenue without a new
    // group would still append to the old package.
    d->groupedRevenues = d->groupedExpenses = d->groupedCashRegisters = nullptr;
}

// Each call opens a new group, even within the same package, and later AddRevenue calls go to the
// latest one.
void TMYFv6::AddGroupedRevenues(const QString &action)
{
    d->groupedRevenues = AddMyfGroup(d->Package(), "groupedRevenues", action);
}

void TMYFv6::AddGroupedExpenses(const QString &action)
{
    d->groupedExpenses = AddMyfGroup(d->Package(), "groupedExpenses", action);
}

void TMYFv6::AddGroupedCashRegisters(const QString &action)
{
    d->groupedCashRegisters = AddMyfGroup(d->Package(), "groupedCashRegisters", action);
}

// Amounts arrive as finished text, in the form MyfAmountText gives. An empty argument still writes
// its element, unlike TRequestXML::AddElement, which leaves it out.
void TMYFv6::AddRevenue(const QString &afm, const QString &amount, const QString &tax, const QString &invoices,
                        const QString &note, const QString &date)
{
    xmlNodePtr revenue = xmlNewChild(d->Group(d->groupedRevenues, "groupedRevenues"), nullptr, MyfName("revenue"), nullptr);
    AddMyfValue(revenue, "afm", afm);
    AddMyfValue(revenue, "amount", amount);
    AddMyfValue(revenue, "tax", tax);
    AddMyfValue(revenue, "invoices", invoices);
    AddMyfValue(revenue, "note", note);
    AddMyfValue(revenue, "date", date);
}

void TMYFv6::AddExpense(const QString &afm, const QString &amount, const QString &tax, const QString &invoices,
                        const QString &note, const QString &nonObl, const QString &date)
{
    xmlNodePtr expense = xmlNewChild(d->Group(d->groupedExpenses, "groupedExpenses"), nullptr, MyfName("expense"), nullptr);
    AddMyfValue(expense, "afm", afm);
    AddMyfValue(expense, "amount", amount);
    AddMyfValue(expense, "tax", tax);
    AddMyfValue(expense, "invoices", invoices);
    AddMyfValue(expense, "note", note);
    AddMyfValue(expense, "nonObl", nonObl);
    AddMyfValue(expense, "date", date);
}

void TMYFv6::AddCashRegister(const QString &cashregId, const QString &amount, const QString &tax, const QString &date)
{
    xmlNodePtr cashRegister = xmlNewChild(d->Group(d->groupedCashRegisters, "groupedCashRegisters"), nullptr,
                                          MyfName("cashregister"), nullptr);
    AddMyfValue(cashRegister, "cashreg_id", cashregId);
    AddMyfValue(cashRegister, "amount", amount);
    AddMyfValue(cashRegister, "tax", tax);
    AddMyfValue(cashRegister, "date", date);
}

void TMYFv6::AddOtherExpenses(const QString &amount, const QString &tax, const QString &date)
{
    // Hangs directly under the package, with no group around it, so it leaves the open groups as
    // they are.
    xmlNodePtr other = xmlNewChild(d->Package(), nullptr, MyfName("otherExpenses"), nullptr);
    AddMyfValue(other, "amount", amount);
    AddMyfValue(other, "tax", tax);
    AddMyfValue(other, "date", date);
}

bool TMYFv6::IsWebAddress(const QString &text)
{
    return text.contains(QLatin1String("www."));
}

QString TMYFv6::XmlText() const
{
    return NodeXml(d->root);
}

// An empty result means valid. The client is used only for a web schema and stays the caller's;
// with null, a temporary one is made for this call.
QString TMYFv6::Validate(THttpsClient *client) const
{
    const QString notFound = QStringLiteral("XSD File not found.");
    if (XsdFile.isEmpty())
        return notFound;
    const bool web = IsWebAddress(XsdFile);
    if (!web && !QFileInfo(XsdFile).isFile())
        return notFound;

    QString schemaFile = XsdFile;
    // The folder and the schema in it are deleted when this object goes out of scope, so it is
    // declared out here, where it lasts until the validator has finished.
    QTemporaryDir download;
    if (web) {
        QString url = XsdFile.trimmed();
        if (!url.contains(QLatin1String("://")))
            url.prepend(QLatin1String("https://"));
        std::unique_ptr<THttpsClient> own;
        if (!client) {
            own = std::make_unique<THttpsClient>();
            client = own.get();
        }
        const THttpResult answer = client->Get(url);
        if (!answer.Completed)
            return QStringLiteral("The schema %1 could not be downloaded: %2").arg(url, answer.Error);
        if (!download.isValid())
            return QStringLiteral("The schema %1 could not be stored: %2").arg(url, download.errorString());
        schemaFile = download.filePath(QStringLiteral("packages.xsd"));
        // Closed at the end of this block, which flushes the bytes to disk before the validator
        // opens the schema.
        QFile file(schemaFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(answer.Body) != answer.Body.size())
            return QStringLiteral("The schema %1 could not be stored: %2").arg(url, file.errorString());
    }

    TXSDValidator validator;
    validator.AddSchema(schemaFile);
    if (!validator.LoadXml(NodeXmlUtf8(d->root)) || !validator.Validate())
        return validator.ErrorText();
    return QString();
}

bool TMYFv6::SaveToFile(const QString &fileName) const
{
    xmlChar *text = nullptr;
    int size = 0;
    // Writes the whole document, so the file begins with an XML declaration, and the final 0 asks
    // for no added indentation.
    xmlDocDumpFormatMemoryEnc(d->doc, &text, &size, "UTF-8", 0);
    const QByteArray bytes(reinterpret_cast<const char *>(text), size);
    // libxml2 allocated this text, so xmlFree releases it, after the line above has copied it.
    xmlFree(text);
    QFile file(fileName);
    // An existing file is overwritten, and a partial write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/*
 * Checks an XML document against XML schemas with libxml2, choosing the schema by the namespace of
 * the document's root element. Schemas are added and a document loaded, in either order, before
 * validating; a step that fails returns false and leaves its reason in the error text. Compiled
 * schemas live in a cache shared by all validators of the process, and a validator holds shared
 * ownership of those it uses. One mutex guards the cache, another in each entry guards its
 * validation context.
 */
#include "XSDValidator.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/schemasInternals.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <mutex>

// A compiled schema with the one validation context it lends to one check at a time.
struct SchemaEntry
{
    xmlSchemaPtr schema = nullptr;
    xmlSchemaValidCtxtPtr context = nullptr;
    std::mutex lock;

    explicit SchemaEntry(xmlSchemaPtr compiled)
        : schema(compiled)
        , context(xmlSchemaNewValidCtxt(compiled))
    {
    }
    ~SchemaEntry()
    {
        // The context refers to the schema, so it is freed first.
        xmlSchemaFreeValidCtxt(context);
        xmlSchemaFree(schema);
    }
    // A copy would free the same schema and context a second time.
    SchemaEntry(const SchemaEntry &) = delete;
    SchemaEntry &operator=(const SchemaEntry &) = delete;
};

namespace {

// One cache record: the time and size tell whether the file is still the one that was compiled.
// Either schema is set or error says why there is none.
struct CompiledSchema
{
    QDateTime modified;
    qint64 size = 0;
    std::shared_ptr<SchemaEntry> schema;
    QString targetNamespace;
    QString error;
};

// Guards the cache and the counter, and also keeps two compilations from swapping the entity
// loader at once.
std::mutex cacheMutex;
std::map<QString, CompiledSchema> cache;
int compileCount = 0;

// Called by libxml2 for each problem, with the QStringList registered along with it as target.
// Messages end in a line break, hence the trimming; a line number of 0 means unknown and gets no
// prefix.
void CollectError(void *target, xmlErrorPtr error)
{
    if (!error || !error->message)
        return;
    QString text = QString::fromUtf8(error->message).trimmed();
    if (error->line > 0)
        text = QStringLiteral("Line %1: %2").arg(error->line).arg(text);
    static_cast<QStringList *>(target)->append(text);
}

// Compiles a schema file with every import read from the disk only.
CompiledSchema Compile(const QString &path, const QFileInfo &info)
{
    CompiledSchema compiled;
    compiled.modified = info.lastModified();
    compiled.size = info.size();
    ++compileCount;

    QStringList errors;
    // The loader is a setting of the whole process, so the former one is put back after parsing,
    // whether or not the schema compiled.
    const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(QFile::encodeName(path).constData());
    xmlSchemaPtr schema = nullptr;
    if (parser) {
        xmlSchemaSetParserStructuredErrors(parser, CollectError, &errors);
        schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    xmlSetExternalEntityLoader(previous);

    if (!schema) {
        compiled.error = errors.isEmpty() ? QStringLiteral("The schema %1 could not be read").arg(path)
                                          : errors.join(QLatin1Char('\n'));
        return compiled;
    }
    compiled.schema = std::make_shared<SchemaEntry>(schema);
    // A schema without a target namespace is filed under the empty string, the same key Validate
    // uses for a root element without a namespace.
    if (schema->targetNamespace)
        compiled.targetNamespace = QString::fromUtf8(reinterpret_cast<const char *>(schema->targetNamespace));
    return compiled;
}

} // namespace

struct TXSDValidator::Private
{
    std::map<QString, std::shared_ptr<SchemaEntry>> schemas;   // by target namespace
    xmlDocPtr doc = nullptr;
    QString errorText;

    ~Private()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
};

TXSDValidator::TXSDValidator()
    : d(std::make_unique<Private>())
{
}

TXSDValidator::~TXSDValidator() = default;

bool TXSDValidator::AddSchema(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        d->errorText = QStringLiteral("The schema %1 was not found").arg(fileName);
        return false;
    }
    const QString path = info.absoluteFilePath();
    // Held through the compilation too, so threads asking for the same new file compile it once.
    std::lock_guard lock(cacheMutex);
    auto it = cache.find(path);
    // A failed compilation is cached as well and repeats its error until the file's time or size
    // changes. Replacing a record leaves validators that hold the old schema untouched.
    if (it == cache.end() || it->second.modified != info.lastModified() || it->second.size != info.size())
        it = cache.insert_or_assign(path, Compile(path, info)).first;
    if (!it->second.schema) {
        d->errorText = it->second.error;
        return false;
    }
    // A later schema for the same namespace takes the place of the earlier one.
    d->schemas[it->second.targetNamespace] = it->second.schema;
    return true;
}

bool TXSDValidator::LoadXml(const QByteArray &text)
{
    if (d->doc)
        xmlFreeDoc(d->doc);
    // Clears what an earlier parse left behind, so the message read below belongs to this text.
    xmlResetLastError();
    d->doc = xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!d->doc) {
        const xmlError *error = xmlGetLastError();
        d->errorText = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                               : QStringLiteral("Document is empty");
        return false;
    }
    return true;
}

bool TXSDValidator::Validate()
{
    xmlNodePtr root = d->doc ? xmlDocGetRootElement(d->doc) : nullptr;
    if (!root) {
        d->errorText = QStringLiteral("Document is empty");
        return false;
    }
    const QString rootNamespace =
        root->ns && root->ns->href ? QString::fromUtf8(reinterpret_cast<const char *>(root->ns->href)) : QString();
    const auto it = d->schemas.find(rootNamespace);
    if (it == d->schemas.end()) {
        // An error already noted, such as that of a failed AddSchema, explains the missing schema
        // better and is kept.
        if (d->errorText.isEmpty())
            d->errorText = QStringLiteral("No schema was added for the namespace \"%1\"").arg(rootNamespace);
        return false;
    }
    QStringList errors;
    SchemaEntry &entry = *it->second;
    int result = -1;
    {
        // Validators share the entry, and its context serves one check at a time, from setting the
        // handler to removing it.
        std::lock_guard lock(entry.lock);
        xmlSchemaSetValidStructuredErrors(entry.context, CollectError, &errors);
        result = xmlSchemaValidateDoc(entry.context, d->doc);
        // The context outlives this call, but errors does not, so the pointer to it must be taken
        // out again.
        xmlSchemaSetValidStructuredErrors(entry.context, nullptr, nullptr);
    }
    // Zero means valid; a positive result is a mismatch and -1 an internal failure, both reported
    // as false.
    if (result == 0) {
        d->errorText.clear();
        return true;
    }
    d->errorText = errors.isEmpty() ? QStringLiteral("The document does not match the schema")
                                    : errors.join(QLatin1Char('\n'));
    return false;
}

QString TXSDValidator::ErrorText() const
{
    return d->errorText;
}

int TXSDValidator::CompileCount()
{
    std::lock_guard lock(cacheMutex);
    return compileCount;
}

void TXSDValidator::ClearSchemaCache()
{
    std::lock_guard lock(cacheMutex);
    // Validators keep the schemas they already hold, and compileCount goes on counting; the next
    // AddSchema compiles afresh.
    cache.clear();
}

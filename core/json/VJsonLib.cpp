/*
 * Builds a JSON tree in memory and turns it into text. The Add methods append nodes in call order,
 * a value being stored as its finished literal, and ToText later walks the tree and joins the
 * parts. A node with nothing to write returns an empty text, which its parent leaves out.
 * Containers own their children, while child objects and arrays point back to their parent so that
 * an error message can name the full path.
 */
#include "jsonarray.h"
#include "jsondocument.h"
#include "jsonerror.h"
#include "jsonobject.h"
#include "jsontext.h"
#include "jsonvalue.h"

#include <core/data/variantkind.h>
#include <core/numbers/NumberText.h>

#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace {

// Adds the quotes and escapes nothing, so a value has to go through JsonEscape first.
QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

QString requiredMessage(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Value is required");
    return quoted(name) + QStringLiteral(" is required");
}

} // namespace

// The base class gets the message as UTF-8 for what(), while the member keeps the QString for
// display.
TJsonError::TJsonError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

TJsonValue::TJsonValue(const QString &name, const QString &literal)
    : m_name(name)
    , m_literal(literal)
{
}

QString TJsonValue::ToText() const
{
    if (m_literal.isEmpty())
        return QString();
    if (m_name.isEmpty())
        return m_literal;
    return quoted(m_name) + QStringLiteral(": ") + m_literal;
}

TJsonStruct::TJsonStruct(const QString &name)
    : m_name(name)
{
}

TJsonStruct::~TJsonStruct() = default;

QString TJsonStruct::ToText() const
{
    return JoinedChildren();
}

QString TJsonStruct::JoinedChildren() const
{
    QStringList parts;
    for (const auto &child : m_children) {
        // Leaving out empty texts avoids stray commas, such as one after an object that has no
        // members.
        const QString text = child->ToText();
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QStringLiteral(", "));
}

QString TJsonStruct::EnclosedChildren(QChar open, QChar close) const
{
    const QString members = JoinedChildren();
    // The name is dropped along with the brackets, and this carries upwards: an object that holds
    // just empty objects is empty too.
    if (members.isEmpty())
        return QString();
    const QString prefix = m_name.isEmpty() ? QString() : quoted(m_name) + QStringLiteral(": ");
    return prefix + open + u' ' + members + u' ' + close;
}

void TJsonStruct::Append(std::unique_ptr<TJsonElement> child)
{
    m_children.push_back(std::move(child));
}

void TJsonStruct::AddString(const QString &name, const QString &value, bool required)
{
    if (value.isEmpty()) {
        if (required)
            throw TJsonError(requiredMessage(QString(name).replace(u'\\', u'/')));
        return;
    }
    Append(std::make_unique<TJsonValue>(name, quoted(JsonEscape(value))));
}

void TJsonStruct::AddFloat(const QString &name, double value)
{
    Append(std::make_unique<TJsonValue>(name, FloatToStrWithSeparator(value, u'.')));
}

void TJsonStruct::AddBoolean(const QString &name, bool value)
{
    Append(std::make_unique<TJsonValue>(name, value ? QStringLiteral("true") : QStringLiteral("false")));
}

void TJsonStruct::AddDateTime(const QString &name, const QDateTime &value)
{
    Append(std::make_unique<TJsonValue>(name, quoted(value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")))));
}

void TJsonStruct::AddNull(const QString &name)
{
    Append(std::make_unique<TJsonValue>(name, QStringLiteral("null")));
}

TJsonObject *TJsonStruct::AddObject(const QString &name)
{
    auto child = std::make_unique<TJsonObject>(name);
    // The raw pointer is taken before ownership moves into the list. It stays valid when the list
    // grows, since the node itself does not move, and it dies with this parent.
    TJsonObject *result = child.get();
    static_cast<TJsonStruct *>(result)->m_parent = this;
    Append(std::move(child));
    return result;
}

TJsonArray *TJsonStruct::AddArray(const QString &name)
{
    auto child = std::make_unique<TJsonArray>(name);
    TJsonArray *result = child.get();
    static_cast<TJsonStruct *>(result)->m_parent = this;
    Append(std::move(child));
    return result;
}

TJsonObject *TJsonStruct::FindObject(const QString &name) const
{
    for (const auto &child : m_children) {
        auto *object = dynamic_cast<TJsonObject *>(child.get());
        if (object && object->Name().compare(name, Qt::CaseInsensitive) == 0)
            return object;
    }
    return nullptr;
}

void TJsonStruct::AddVariant(const QVariant &value, const QString &path, bool required)
{
    if (!value.isValid() || value.isNull()) {
        if (!required)
            return;
        if (path.isEmpty())
            throw TJsonError(requiredMessage(QString()));
        throw TJsonError(requiredMessage(GetPath() + QString(path).replace(u'\\', u'/')));
    }

    // Walks down the path one object at a time. For a\b\c it finds or adds a in this node, then b
    // in a, and leaves c as the member name. Because existing objects are reused, a later a\b\d
    // lands beside c. A path without a backslash writes straight into this node.
    TJsonStruct *node = this;
    QString name = path;
    for (qsizetype slash = name.indexOf(u'\\'); slash >= 0; slash = name.indexOf(u'\\')) {
        const QString objectName = name.left(slash);
        TJsonStruct *next = node->FindObject(objectName);
        node = next ? next : node->AddObject(objectName);
        name = name.mid(slash + 1);
    }

    // Tested before the switch, so that the numeric types need no cases of their own.
    if (IsNumberVariant(value)) {
        node->AddFloat(name, value.toDouble());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        node->AddDateTime(name, value.toDate().startOfDay());
        break;
    case QMetaType::QDateTime:
        node->AddDateTime(name, value.toDateTime());
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        node->AddString(name, value.toString());
        break;
    case QMetaType::Bool:
        node->AddBoolean(name, value.toBool());
        break;
    default:
        break;
    }
}

QString TJsonStruct::GetPath() const
{
    // The recursion ends at the root, which adds nothing when it has no name: an object Address in
    // Customer under a document gives /Customer/Address.
    if (!m_parent)
        return m_name.isEmpty() ? QString() : u'/' + m_name;
    return m_parent->GetPath() + u'/' + m_name;
}

TJsonObject::TJsonObject(const QString &name)
    : TJsonStruct(name)
{
}

QString TJsonObject::ToText() const
{
    return EnclosedChildren(u'{', u'}');
}

TJsonArray::TJsonArray(const QString &name)
    : TJsonStruct(name)
{
}

QString TJsonArray::ToText() const
{
    return EnclosedChildren(u'[', u']');
}

void TJsonArray::AddString(const QString &value)
{
    // Nothing marks a skipped empty value, so the elements after it move up by one index.
    AddString(QString(), value, false);
}

TJsonObject *TJsonArray::AddObject()
{
    return AddObject(QString());
}

TJsonDocument::TJsonDocument() = default;

QString TJsonDocument::GetFormattedText() const
{
    // A document without content gives an empty string here, not a pair of braces.
    return FormatJson(ToText());
}

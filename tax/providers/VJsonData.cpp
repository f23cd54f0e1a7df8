/*
 * Turns the fields of a data set row into members of a JSON tree and gives a finished JSON text
 * its external id. AddFieldToJson chains the two steps: the lookup throws on a field the row
 * lacks, and the writer picks the JSON type from the type the value holds. A missing field is thus
 * an error, while a null one is data.
 */
#include "VJsonData.h"

#include "EProviderError.h"

#include <core/data/AppInfo.h>
#include <core/data/variantkind.h>
#include <core/json/jsonobject.h>
#include <core/json/jsontext.h>

#include <QDateTime>

QVariant FindJsonField(const TJsonDataSet &set, const QVariantHash &row, const QString &key)
{
    const auto found = row.constFind(key);
    if (found == row.constEnd())
        throw EProviderError(QStringLiteral("Field \"") + key + QStringLiteral("\" does not exists in \"") + set.Name
                             + u'"');
    return found.value();
}

void WriteFieldToJson(TJsonStruct &json, const QVariant &value, const QString &path, bool required,
                      const std::function<void(const QString &)> &warn)
{
    TJsonStruct *node = &json;
    QString name = path;
    // Each pass takes one object off the front: "Outer\inner" gives the object "Outer" and leaves
    // "inner" as the member name.
    for (qsizetype slash = name.indexOf(u'\\'); slash >= 0; slash = name.indexOf(u'\\')) {
        const QString objectName = name.left(slash);
        TJsonStruct *next = node->FindObject(objectName);
        node = next ? next : node->AddObject(objectName);
        name = name.mid(slash + 1);
    }
    if (!value.isValid() || value.isNull()) {
        if (required && warn)
            warn(u'"' + path + QStringLiteral("\" can not be null"));
        node->AddNull(name);
        return;
    }
    if (IsNumberVariant(value)) {
        node->AddFloat(name, value.toDouble());
        return;
    }
    // In Qt 6 a variant holding an empty or null QString is not null itself, so it comes here
    // without a warning.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        node->AddString(name, value.toString());
        break;
    case QMetaType::Bool:
        node->AddBoolean(name, value.toBool());
        break;
    case QMetaType::QDate:
        node->AddDateTime(name, value.toDate().startOfDay());
        break;
    case QMetaType::QTime:
        // A time alone is a date-time on the epoch of the program's date-times.
        node->AddDateTime(name, QDateTime(QDate(1899, 12, 30), value.toTime()));
        break;
    case QMetaType::QDateTime:
        node->AddDateTime(name, value.toDateTime());
        break;
    // Other types add no member, though the objects of the path exist by now.
    default:
        break;
    }
}

void AddFieldToJson(TJsonStruct &json, const TJsonDataSet &set, const QVariantHash &row, const QString &key,
                    bool required, const std::function<void(const QString &)> &warn)
{
    WriteFieldToJson(json, FindJsonField(set, row, key), key, required, warn);
}

void EnsureExternalSystemId(QString &json, QString &externalSystemId, const std::function<QString()> &newKey)
{
    if (json.contains(QLatin1String("externalSystemId"))) {
        externalSystemId = JsonValue(json, QStringLiteral("externalSystemId"));
        return;
    }
    externalSystemId = newKey ? newKey() : NewGuidKey();
    // Position 1 is just after the brace; qMin keeps it within an empty text.
    json.insert(qMin<qsizetype>(1, json.size()),
                QStringLiteral("\"externalSystemId\": \"") + externalSystemId + QStringLiteral("\","));
}

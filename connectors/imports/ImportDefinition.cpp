/*
 * Converts an import definition between its text form and a structure, and moves the text to and
 * from files. Parse and Value share one splitter, while Text writes the same keys that Parse looks
 * up, so the two must change together. The file functions know only text: a caller parses after
 * reading and calls Text before writing.
 */
#include "ImportDefinition.h"

#include <core/text/codepages.h>

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

namespace ImportDefinitionText {

// The values by upper-cased key; the first line of a key wins.
QHash<QString, QString> Values(const QString &text)
{
    QHash<QString, QString> values;
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString &line : lines) {
        // The split is at the first "=", so an expression may hold more of them:
        // "Field[0].Function=A=B" gives the key "FIELD[0].FUNCTION" and the value "A=B". Neither
        // side is trimmed, so a blank before the "=" becomes part of the key.
        const qsizetype at = line.indexOf(u'=');
        if (at < 0)
            continue;
        const QString key = line.left(at).toUpper();
        if (!values.contains(key))
            values.insert(key, line.mid(at + 1));
    }
    return values;
}

// The whole text has to be a number in int range: " 2 " gives 2, while "2a" gives 0, the same as a
// missing key.
int Number(const QString &value)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    return ok ? number : 0;
}

} // namespace ImportDefinitionText

QString TImportDefinition::Value(const QString &text, const QString &key)
{
    return ImportDefinitionText::Values(text).value(key.toUpper());
}

TImportDefinition TImportDefinition::Parse(const QString &text)
{
    using namespace ImportDefinitionText;
    const QHash<QString, QString> values = Values(text);
    const auto value = [&values](const QString &key) { return values.value(key.toUpper()); };
    TImportDefinition definition;
    definition.FileName = value(QStringLiteral("FileName"));
    definition.CSId = Number(value(QStringLiteral("CSId")));
    definition.RSId = Number(value(QStringLiteral("RSId")));
    definition.Desc = value(QStringLiteral("Desc"));
    definition.CPId = Number(value(QStringLiteral("CPId")));
    // A missing key reads as empty, which differs from "0", so a definition without these lines
    // has all three flags on, like the structure's defaults.
    definition.Insert = value(QStringLiteral("INSERT")) != u"0";
    definition.Update = value(QStringLiteral("UPDATE")) != u"0";
    definition.InsRef = value(QStringLiteral("INSREF")) != u"0";
    definition.Table = value(QStringLiteral("Table"));
    for (int n = 0;; ++n) {
        const QString name = value(QStringLiteral("Field[%1].Name").arg(n));
        if (name.trimmed().isEmpty())
            break;
        definition.Fields.append({name, value(QStringLiteral("Field[%1].Table").arg(n)),
                                  value(QStringLiteral("Field[%1].Function").arg(n))});
    }
    return definition;
}

QString TImportDefinition::Text() const
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QStringList lines{QStringLiteral("FileName=") + FileName,
                      QStringLiteral("CSId=%1").arg(CSId),
                      QStringLiteral("RSId=%1").arg(RSId),
                      QStringLiteral("Desc=") + Desc,
                      QStringLiteral("CPId=%1").arg(CPId),
                      QStringLiteral("INSERT=") + flag(Insert),
                      QStringLiteral("UPDATE=") + flag(Update),
                      QStringLiteral("INSREF=") + flag(InsRef),
                      QStringLiteral("Table=") + Table};
    // Numbers come from the list position and so have no gaps, which Parse needs because it stops
    // at the first blank name.
    for (int n = 0; n < Fields.size(); ++n) {
        // The number is filled in first and the free text last, so a "%1" inside a name or
        // expression is kept as written.
        lines << QStringLiteral("Field[%1].Name=%2").arg(n).arg(Fields[n].Name)
              << QStringLiteral("Field[%1].Table=%2").arg(n).arg(Fields[n].Table)
              << QStringLiteral("Field[%1].Function=%2").arg(n).arg(Fields[n].Function);
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool ReadImportDefinitionFile(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = ConvertCodePage(file.readAll(), CodePageWindowsGreek);
    return true;
}

bool WriteImportDefinitionFile(const QString &path, const QString &text)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // save leaves the old file whole. It also remembers a failed write and makes commit return
    // false, which is why the result of write is not tested.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ConvertCodePage(text, CodePageWindowsGreek));
    return file.commit();
}

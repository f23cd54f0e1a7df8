/*
 * Supplies the data behind the import definition window. The class keeps a dictionary and the
 * index of the chosen table; SetTable has to come first, because it builds the flat field list
 * that the field methods read, and without a table they give empty results. FieldRows and
 * FieldLines are the two directions between a definition and the window's rows. The free functions
 * use none of this state: one evaluates an expression on a record, the others build the file
 * preview and translate caret positions in it.
 */
#include "ImportDesign.h"

#include <core/formula/FormulaEvaluator.h>
#include <core/numbers/NumberText.h>
#include <exchange/replication/ReplicationDataDef.h>
#include <exchange/replication/TransferLine.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include <algorithm>

namespace importdesign {

// Bytes of the file shown in the preview.
constexpr qint64 PreviewBytes = 32768;
// Columns the ruler counts.
constexpr int RulerColumns = 999;

// Importable: bit 0 of a table's kind or a field's options.
bool Offered(quint8 bits)
{
    return (bits & DataDefOption::OfferedToImport) != 0;
}

} // namespace importdesign

TImportDesign::TImportDesign()
    : m_dictionary(std::make_unique<TDataDef>(TDParams{QStringLiteral("NULL"), QStringLiteral("NULL"),
                                                       QStringLiteral("NULL"), QStringLiteral("NULL")}))
{
}

// Defined here because the header only declares the dictionary's class, and unique_ptr needs the
// complete type to delete it.
TImportDesign::~TImportDesign() = default;

QStringList TImportDesign::TableChoices() const
{
    QStringList lines = m_dictionary->GetTableList(DataDefOption::OfferedToImport).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

int TImportDesign::IndexOfTable(const QString &key) const
{
    return m_dictionary->IndexOfTable(key);
}

void TImportDesign::SetTable(int index)
{
    TTRec *table = m_dictionary->GetTable(index);
    // Only an index the dictionary knows is kept. The other methods look the table up again by
    // this index and treat a null result as no table chosen.
    m_table = table ? index : -1;
    if (table)
        table->GetFieldList();
}

QString TImportDesign::TableKey() const
{
    const TTRec *table = m_dictionary->GetTable(m_table);
    return table ? table->Key : QString();
}

int TImportDesign::FieldCount() const
{
    const TTRec *table = m_dictionary->GetTable(m_table);
    return table ? int(table->FieldList.size()) : 0;
}

QStringList TImportDesign::FieldChoices() const
{
    QStringList lines;
    const TTRec *table = m_dictionary->GetTable(m_table);
    if (!table)
        return lines;
    for (size_t i = 0; i < table->FieldList.size(); ++i) {
        // The number written is the position in the whole list, not among the offered fields,
        // because TImportFieldRow::Field indexes that list. If only fields 0 and 2 are offered,
        // the lines start with "0=" and "2=".
        const TFRec *field = table->FieldList[i];
        if (importdesign::Offered(field->Options))
            lines << QStringLiteral("%1=%2").arg(i).arg(field->Caption);
    }
    return lines;
}

QList<TImportFieldRow> TImportDesign::FieldRows(const TImportDefinition &definition) const
{
    QList<TImportFieldRow> rows;
    const TTRec *table = m_dictionary->GetTable(m_table);
    if (!table)
        return rows;
    for (const TImportFieldLine &line : definition.Fields) {
        // Only the definition's name is upper-cased, so the match relies on upper-case names in
        // the dictionary. Offered is not asked here: a row can refer to a field that FieldChoices
        // leaves out.
        const QString name = line.Name.toUpper();
        const auto found = std::find_if(table->FieldList.cbegin(), table->FieldList.cend(),
                                        [&name](const TFRec *field) { return field->Name == name; });
        if (found != table->FieldList.cend())
            rows.append({int(found - table->FieldList.cbegin()), line.Function});
    }
    return rows;
}

QList<TImportFieldLine> TImportDesign::FieldLines(const QList<TImportFieldRow> &rows) const
{
    QList<TImportFieldLine> lines;
    const TTRec *table = m_dictionary->GetTable(m_table);
    if (!table)
        return lines;
    for (const TImportFieldRow &row : rows) {
        // A new row starts with -1. The test must come before the cast to size_t, which would turn
        // -1 into a huge index.
        if (row.Field < 0 || row.Field >= int(table->FieldList.size()))
            continue;
        const TFRec *field = table->FieldList[size_t(row.Field)];
        // The owner is looked up through the field itself, since the flat list can hold fields
        // whose owner is not the chosen table.
        const TTRec *owner = m_dictionary->GetTable(field->TableIndex);
        lines.append({field->Name, owner ? owner->Key : QString(), row.Function});
    }
    return lines;
}

TImportFieldValue EvaluateImportField(FormulaEvaluator &evaluator, const QString &function, const QString &record)
{
    FormulaValue result;
    FormulaError error;
    int context = 0;
    const auto noLines = [](int) { return QString(); };
    if (!evaluator.evaluate(function, 0, result, error, context, noLines, TransferLineReference(record))) {
        return {QString(), QCoreApplication::translate("TImportFont", "%1 στη θέση %2")
                               .arg(error.text.isEmpty() ? FormulaError::textOf(error.number) : error.text)
                               .arg(error.position)};
    }
    switch (result.kind) {
    case FormulaValue::Text:
        return {result.text, QString()};
    case FormulaValue::Number:
        return {FloatToStrWithSeparator(result.number, u','), QString()};
    case FormulaValue::Integer:
        return {QString::number(result.integer), QString()};
    case FormulaValue::Date:
        // Dates are day counts from 30/12/1899: 1 gives 31/12/1899 and 45292 gives 01/01/2024.
        return {QDate(1899, 12, 30).addDays(result.integer).toString(QStringLiteral("dd/MM/yyyy")), QString()};
    case FormulaValue::TextBlock:
        return {result.block[0], QString()};
    case FormulaValue::Empty:
        break;
    }
    // An empty result leaves both strings empty; only a filled Error marks a failure.
    return {};
}

QString ImportPreviewText(const QString &fileName, int codePageId)
{
    using namespace importdesign;
    QString hundreds(RulerColumns, u' ');
    QString tens(RulerColumns, u' ');
    QString units(RulerColumns, u' ');
    // Columns count from 1 and string positions from 0. Column 120 gets a blank, "2" and "0" from
    // top to bottom; column 300 gets "3", "0" and "0".
    for (int column = 1; column <= RulerColumns; ++column) {
        const auto digit = [](int value) { return QChar(u'0' + value % 10); };
        if (column % 100 == 0)
            hundreds[column - 1] = digit(column / 100);
        if (column % 10 == 0)
            tens[column - 1] = digit(column / 10);
        units[column - 1] = digit(column);
    }
    QString text = hundreds + u'\n' + tens + u'\n' + units + u'\n' + QString(RulerColumns, u'-') + u'\n';
    if (fileName.trimmed().isEmpty())
        return text;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return text;
    // The limit applies to the bytes read, before the CRs are dropped, so the last line shown may
    // be cut short.
    return text + DecodeTransferText(file.read(PreviewBytes).replace('\r', QByteArray()), codePageId);
}

QString ImportPreviewPosition(int caretColumn, int caretLine)
{
    return QCoreApplication::translate("TImportFont", "Στήλη: %1 Γραμμή: %2")
        .arg(caretColumn + 1)
        .arg(std::max(1, caretLine + 1 - ImportPreviewRulerLines));
}

int ImportPreviewRecordLine(int caretLine)
{
    return std::max(caretLine, ImportPreviewRulerLines);
}

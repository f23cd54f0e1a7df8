#pragma once

#include "ImportDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class FormulaEvaluator;
class T_DataDef;

// A field row of the definition window: the field's position in the flat field
// list of the chosen table (-1: none) and its expression.
struct TImportFieldRow
{
    int Field = -1;
    QString Function;
};

// What the definition window ("Φόρμες Εισαγωγής/Ανανέωσης Εγγραφών") reads from
// the exchange dictionary, widget-free: the importable tables, the chosen
// table's flat field list, and the field rows of a definition matched against it.
class TImportDesign final
{
public:
    // The dictionary with the filter values "NULL".
    TImportDesign();
    ~TImportDesign();
    TImportDesign(const TImportDesign &) = delete;
    TImportDesign &operator=(const TImportDesign &) = delete;

    // "%d=%s" (index, caption) of the tables offered to imports.
    QStringList TableChoices() const;
    // The index of the table whose key equals key (blanks removed, upper case); -1 when none.
    int IndexOfTable(const QString &key) const;
    // Chooses a table (-1 or an unknown index: none) and builds its flat field list.
    void SetTable(int index);
    int Table() const { return m_table; }
    // The chosen table's key; empty when none is chosen.
    QString TableKey() const;
    // "%d=%s" (position in the flat field list, caption) of the chosen table's
    // fields offered to imports.
    QStringList FieldChoices() const;
    int FieldCount() const;

    // The load step: a row for each field line whose name (upper case) is in the
    // chosen table's flat field list, the first such entry; other names are skipped.
    QList<TImportFieldRow> FieldRows(const TImportDefinition &definition) const;
    // The save step: name, owner table key and expression of each row, numbered
    // in row order. A row whose field lies outside the list is left out and takes
    // no number, so the rows after it still load.
    QList<TImportFieldLine> FieldLines(const QList<TImportFieldRow> &rows) const;

private:
    std::unique_ptr<T_DataDef> m_dictionary;
    int m_table = -1;
};

// The value of a field row's expression on a record, as the column "Τρέχουσα
// Τιμή" shows it: a text as it is, a number with a decimal comma, a date as
// dd/MM/yyyy; on an evaluation error, Error holds "%s στη θέση %d".
struct TImportFieldValue
{
    QString Value;
    QString Error;
};
TImportFieldValue EvaluateImportField(FormulaEvaluator &evaluator, const QString &function, const QString &record);

// The preview of the definition window: four ruler lines over columns 1 to 999
// (the hundreds digit at every 100th column, the tens digit at every 10th, the
// units digit at every column, a line of "-"), then, when the file opens, its
// first 32,768 bytes as text by the definition's code page, every CR removed.
QString ImportPreviewText(const QString &fileName, int codePageId);
// Lines of the ruler at the top of the preview.
constexpr int ImportPreviewRulerLines = 4;
// "Στήλη: %d Γραμμή: %d" for the caret's column and line (both from 0): the
// column + 1, the data line from 1 (the ruler counts as line 1).
QString ImportPreviewPosition(int caretColumn, int caretLine);
// The preview line that stands for the record with the caret on caretLine (from
// 0): that line, or the first data line when the caret stands in the ruler.
int ImportPreviewRecordLine(int caretLine);

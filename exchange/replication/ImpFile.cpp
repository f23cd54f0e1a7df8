/*
 * Reads a transfer file line by line and writes its lines to the target as rows of one dictionary
 * table. ImportFromFile turns the key=value definition into a table, a code page and a formula per
 * field; RunFile then creates the steps and ProcessFileRows cuts the file into decoded lines.
 * Nonblank lines go through ImportFileLine to the main step, which fetches its field values from
 * GetLineValue, so CurrentLine and m_lineFunctions must be set by then. A failure gathers messages
 * on its way out: 05 from the row loop, which also rolls back, 06 from RunFile and 07 from
 * ImportFromFile.
 */
#include "ImpData.h"

#include "DataDef.h"
#include "ImpRec.h"
#include "TransferLine.h"
#include <core/formula/Eval.h>
#include <core/numbers/NumberText.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <cmath>

namespace {

// Bytes read from a transfer file at a time.
constexpr qint64 FileBlockSize = 8192;

// Day 0 of the program's dates, what a date field gets when its value fails.
const QDate DateZero(1899, 12, 30);

} // namespace

// The first line with the key wins, and an unknown key gives an empty string. The value keeps its
// spaces: "CPID = 5" yields " 5", which is why callers trim it before use.
QString TImpData::ParamValue(const QString &key) const
{
    for (const QString &line : Params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

bool TImpData::ImportFromFile(const QString &definition, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ETransferError(file.errorString());
    // The pointer refers to a local object, so both ways out of the try block below must reset it.
    FileStream = &file;
    Params = definition.split(u'\n');
    for (QString &line : Params)
        line.remove(u'\r');
    m_lineFunctions.clear();
    // Indexes from 0 up to the number of definition lines are tried and gaps are passed over. When
    // two entries name the same field, the first one keeps its formula.
    for (qsizetype i = 0; i < Params.size(); ++i) {
        const QString name = ParamValue(QStringLiteral("field[%1].name").arg(i)).trimmed().toUpper();
        if (!name.isEmpty() && !m_lineFunctions.contains(name))
            m_lineFunctions.insert(name, ParamValue(QStringLiteral("Field[%1].Function").arg(i)));
    }
    try {
        qsizetype pos = 0;
        QString tableKey;
        NextCsvToken(pos, ParamValue(QStringLiteral("TABLE")), tableKey, u',');
        SelectTable(tableKey);
        bool ok = false;
        CodePage = ParamValue(QStringLiteral("CPID")).trimmed().toInt(&ok);
        if (!ok)
            throw ETransferError(QStringLiteral("CPID"));
        FromFile = true;
        RowsSkipped = 0;
        const bool result = RunFile();
        FileStream = nullptr;
        return result;
    } catch (const std::exception &) {
        FileStream = nullptr;
        SendMessage(QCoreApplication::translate("TImpData", "Σφάλμα (κωδ:07)"), 0, 3);
        throw;
    }
}

bool TImpData::RunFile()
{
    try {
        CreateSteps();
        ProcessFileRows();
    } catch (const std::exception &) {
        FreeSteps();
        SendMessage(QCoreApplication::translate("TImpData", "Σφάλμα (κωδ:06)"), 0, 3);
        throw;
    }
    FreeSteps();
    return true;
}

void TImpData::ProcessFileRows()
{
    QFile &file = *FileStream;
    const qint64 fileSize = file.size();
    QByteArray buffer;
    qint64 bufferStart = 0; // file offset of the buffer's first byte
    int count = 0;
    m_lineNumber = 0;
    try {
        for (;;) {
            // A line may cross a block border: its first part stays in the buffer until the next
            // block completes it. Decoding waits for the whole line, so a character of several
            // bytes is not cut at a border.
            const QByteArray block = file.read(FileBlockSize);
            const bool exhausted = block.isEmpty() || file.atEnd();
            buffer += block;
            qsizetype start = 0;
            for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
                CurrentLine = DecodeTransferText(buffer.mid(start, end - start).replace('\r', QByteArray()), CodePage);
                start = end + 1;
                ImportFileLine(count, bufferStart + start, fileSize);
            }
            buffer.remove(0, start);
            bufferStart += start;
            if (exhausted) {
                // A last line without a line feed is still a row; it reports the full file size as
                // read.
                if (!buffer.isEmpty()) {
                    CurrentLine = DecodeTransferText(buffer.replace('\r', QByteArray()), CodePage);
                    ImportFileLine(count, fileSize, fileSize);
                }
                break;
            }
        }
        if (OnProgress)
            OnProgress(100, count);
        // Writes the rest after the last full group: with CommitEvery 1000 and 2500 lines, commits
        // come at 1000, 2000 and here.
        Commit(count, nullptr);
    } catch (const std::exception &) {
        SendMessage(QCoreApplication::translate("TImpData", "Σφάλμα (κωδ:05)"), 0, 3);
        RollbackTarget();
        throw;
    }
}

void TImpData::ImportFileLine(int &count, qint64 bytesRead, qint64 fileSize)
{
    ++m_lineNumber;
    if (CurrentLine.trimmed().isEmpty())
        return;
    // A skipped line leaves before the count rises, so a count that is a multiple of CommitEvery
    // does not commit a second time.
    if (!WriteRow(m_lineNumber, CurrentLine, [this] { MainStep->ImportLine(); }))
        return;
    ++count;
    // The progress value is the share of the file read, the count the lines written.
    if (OnProgress)
        OnProgress(fileSize > 0 ? int(bytesRead * 100 / fileSize) : 100, count);
    if (count % CommitEvery == 0)
        Commit(count, nullptr);
}

QVariant TImpData::GetLineValue(const TImpRec &step, const QString &paramName, bool &found)
{
    const QString fieldName = TImpRec::StripAlias(paramName);
    const auto function = m_lineFunctions.constFind(fieldName);
    found = function != m_lineFunctions.cend();
    // A field named without a formula counts as found and gets 0, whereas an unnamed field leaves
    // found false and the caller decides.
    if (!found || function->trimmed().isEmpty())
        return 0;
    const TFRec *field = step.Table->FindField(fieldName);

    FormulaValue result;
    int errorPosition = 0;
    QString errorText;
    int context = 0;
    const auto lineText = [](int) { return QString(); };
    EvalLine(*function, 0, result, errorPosition, errorText, context, lineText, TransferLineReference(CurrentLine));
    const bool isNumber = result.kind == FormulaValue::Number || result.kind == FormulaValue::Integer;
    const double number = result.kind == FormulaValue::Integer ? double(result.integer) : result.number;
    const bool isText = result.kind == FormulaValue::Text;

    int failure = 0;
    QVariant value = 0;
    switch (field ? field->FieldType : 0) {
    case DataFieldType::Text:
        if (isNumber)
            value = FloatToStrWithSeparator(number, u',');
        else if (isText)
            value = field->Size > 0 ? result.text.left(field->Size) : result.text;
        break;
    case DataFieldType::Integer:
        if (isNumber) {
            // The fraction is cut off towards zero: 12.7 gives 12 and -12.7 gives -12.
            value = qint64(std::trunc(number));
        } else if (isText) {
            bool ok = false;
            const qint64 integer = result.text.trimmed().toLongLong(&ok);
            if (ok)
                value = integer;
            else
                failure = 13;
        }
        break;
    case DataFieldType::Float:
        if (isNumber) {
            value = number;
        } else if (isText) {
            const QString text = result.text.trimmed();
            // The text is tested once with commas and once with points, so "12,5" and "12.5" fare
            // alike whichever separator the check expects.
            if (IsSignedNumericText(QString(text).replace(u'.', u','), true, true)
                || IsSignedNumericText(QString(text).replace(u',', u'.'), true, true))
                value = TextToFloat(text);
            else
                failure = 14;
        }
        break;
    case DataFieldType::Date:
        // A formula result that is not text leaves day 0 here without a message; an unreadable
        // text leaves it with message 16.
        value = DateZero;
        if (isText) {
            const QDateTime date = ParseDateTimeText(result.text);
            if (date.isValid())
                value = date.date();
            else
                failure = 16;
        }
        break;
    default:
        break;
    }
    // A value that cannot be converted is reported but does not stop the line: the default set
    // above is still returned and written.
    if (failure != 0)
        SendMessage(StepErrorText(failure), 0, 3);
    return value;
}

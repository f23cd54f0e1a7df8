/*
 * Checks and describes a user-written SELECT, keeps the stored column and parameter rows matched
 * to it, and moves a whole report definition between datasets and a sectioned text file.
 * PrepareDesignerQuery yields the column and parameter lists that SyncFieldProperties and
 * SyncParams take as input. Export goes through ReadReportDefinition, UnwritableDefinitionValue
 * and EncodeReportDefinition; import goes through DecodeReportDefinition and
 * ApplyReportDefinition. Both directions share the Definition...Columns lists, and a value is tied
 * to its column only by its position there. The functions keep no state between calls apart from
 * constant word and column lists, but they move the cursors of the datasets passed in.
 */
#include "UserReportDesign.h"

#include <framework/output/ReportListForm.h>

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/numbers/EConvertError.h>
#include <core/text/codepages.h>

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TReportParam", text);
}

// A null becomes an empty text, which SetText turns back into a null on import. Integer types are
// formatted from the raw number, so the file holds plain decimal digits whatever display format
// the field has.
QString ValueText(const TField &field)
{
    if (field.IsNull())
        return {};
    switch (field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return QString::number(field.Value().toLongLong());
    default:
        return field.AsString();
    }
}

// The value at index, empty past the end of the line.
QString ValueAt(const QStringList &values, int index)
{
    // Lets a line with fewer values than columns be applied: the missing trailing values read as
    // empty. Only the upper bound is tested, so index must not be negative.
    return index < values.size() ? values.at(index) : QString();
}

// Empty text, text that is not a number and numbers outside the int range all give 0, so such a
// value never stops an import.
int LenientInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Unlike LenientInt, an empty text is an error here too. The message quotes the text as it came,
// before trimming.
int StrictInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(Tr("Το «%1» δεν είναι έγκυρος ακέραιος αριθμός").arg(text));
    return value;
}

// Stores an empty text as null, so a null written by ValueText comes back as null; a stored empty
// string also comes back as null.
void SetText(TField &field, const QString &text)
{
    field.SetComputedValue(text.isEmpty() ? QVariant() : QVariant(text));
}

void DeleteAll(TDataSet &rows)
{
    // Brings the dataset back to browse state before rows are deleted under it.
    rows.CheckBrowseMode();
    while (!rows.IsEmpty()) {
        // Going to the first row before each delete makes the loop independent of where Delete
        // leaves the cursor.
        rows.First();
        rows.Delete();
    }
}

QStringList RowValues(TDataSet &rows, const QStringList &columns)
{
    QStringList values;
    for (const QString &column : columns)
        values.append(ValueText(rows.FieldByName(column)));
    return values;
}

// The values of one line of the file: each ends in ";" (the last may lack it).
QStringList SplitValues(const QString &line)
{
    // "a;b;" splits into "a", "b" and an empty piece after the last ";", which is dropped below;
    // "a;b" gives the same two values. Only one piece is dropped, so "a;;" keeps its empty second
    // value.
    QStringList values = line.split(u';');
    if (line.endsWith(u';'))
        values.removeLast();
    return values;
}

// The lines strictly between the marker and the next one; the next marker
// missing, the section runs to the end; the marker missing, it is empty.
QStringList Section(const QStringList &lines, const QString &marker, const QString &next)
{
    // A marker must be the whole line, with the same case and no surrounding blanks; the first
    // such line counts.
    qsizetype start = lines.indexOf(marker);
    if (start < 0)
        return {};
    // The search begins after the marker, so a next marker standing earlier in the file is
    // ignored.
    qsizetype end = lines.indexOf(next, start + 1);
    if (end < 0)
        end = lines.size();
    return lines.mid(start + 1, end - start - 1);
}

// EncodeReportDefinition writes these lines and DecodeReportDefinition looks for them, so changing
// a text makes files already saved unreadable.
const QString Marker1 = QStringLiteral("[Section 1]");
const QString Marker2 = QStringLiteral("[Section 2]");
const QString Marker3 = QStringLiteral("[Section 3]");
const QString Marker4 = QStringLiteral("[Section 4]");
const QString MarkerEnd = QStringLiteral("[End]");

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. GROUP BY and ORDER BY are single entries: looking up GROUP alone finds nothing.
const QStringList &SqlKeywords()
{
    static const QStringList words{
        QStringLiteral("AND"),      QStringLiteral("AS"),           QStringLiteral("ASC"),
        QStringLiteral("BETWEEN"),  QStringLiteral("CASE"),         QStringLiteral("CURRENT_DATE"),
        QStringLiteral("CURRENT_TIME"), QStringLiteral("DEC"),      QStringLiteral("DISTINCT"),
        QStringLiteral("EXISTS"),   QStringLiteral("FROM"),         QStringLiteral("GROUP BY"),
        QStringLiteral("HAVING"),   QStringLiteral("IIF"),          QStringLiteral("IN"),
        QStringLiteral("INNER"),    QStringLiteral("JOIN"),         QStringLiteral("LEFT"),
        QStringLiteral("LIKE"),     QStringLiteral("NOT"),          QStringLiteral("NULL"),
        QStringLiteral("OR"),       QStringLiteral("ORDER BY"),     QStringLiteral("OUTER"),
        QStringLiteral("RIGHT"),    QStringLiteral("SELECT"),       QStringLiteral("XOR"),
        QStringLiteral("WHERE")};
    return words;
}

const QStringList &SqlFunctions()
{
    static const QStringList words{QStringLiteral("ABS"),   QStringLiteral("AVG"),       QStringLiteral("CAST"),
                                   QStringLiteral("CHARACTER_LENGTH"), QStringLiteral("COUNT"), QStringLiteral("MAX"),
                                   QStringLiteral("MIN"),   QStringLiteral("SUBSTRING"), QStringLiteral("SUM"),
                                   QStringLiteral("TRIM"),  QStringLiteral("UPPER")};
    return words;
}

bool PrepareDesignerQuery(TUserSqlSession &session, const QString &text, TPreparedQuery &prepared)
{
    // The checks and the prepare both work on the stripped text, so exactly what was checked is
    // what gets prepared and returned in Sql.
    const QString sql = TReportListForm::StripComments(text);
    if (sql.trimmed().isEmpty() || CheckUserSqlText(sql) != TUserSqlRefusal::None)
        return false;
    // Comes after the local text check and before the prepare, so text refused above never reaches
    // the server.
    session.RequireQueryExpression(sql);
    fb::Query query(&session.Transaction(), sql);
    query.prepare();
    // The output is filled only after this test, so a false return leaves the caller's prepared as
    // it was. The statement is prepared but not executed, and no rows are fetched.
    if (!query.isSelect())
        return false;
    prepared.Sql = sql;
    prepared.Plan = query.plan();
    prepared.Params = query.paramNames();
    // The other members are assigned, but columns are appended; without the clear, a reused
    // TPreparedQuery would keep the columns of its previous query.
    prepared.Columns.clear();
    for (int i = 0; i < query.columnCount(); ++i) {
        const fb::Column &column = query.column(i);
        prepared.Columns.append({column.name.trimmed(), TReportListForm::ColumnOrigin(column), ReportFieldType(column),
                                 ReportFieldWidth(column)});
    }
    return true;
}

// SyncFieldProperties stores these codes in RPF_FTYPE, and DefaultFieldFormat and FormatChoices
// switch on them, so a changed code must be changed there too and would no longer fit rows already
// stored. Text, Bytes and kinds not listed give 1.
int ReportFieldType(const fb::Column &column)
{
    switch (column.kind) {
    case fb::ColumnKind::Integer:
        // The length is in bytes: 2 gives code 2, 4 gives code 3, and an 8-byte integer gives 25.
        return column.length <= 2 ? 2 : column.length <= 4 ? 3 : 25;
    case fb::ColumnKind::Numeric:
        return 8;
    case fb::ColumnKind::Float:
        return 6;
    case fb::ColumnKind::Date:
        return 9;
    case fb::ColumnKind::Time:
        return 10;
    case fb::ColumnKind::Timestamp:
        return 11;
    case fb::ColumnKind::TextBlob:
        return 16;
    case fb::ColumnKind::Blob:
        return 15;
    case fb::ColumnKind::Boolean:
        return 5;
    default:
        return 1;
    }
}

int ReportFieldWidth(const fb::Column &column)
{
    switch (column.kind) {
    case fb::ColumnKind::Text:
    case fb::ColumnKind::Bytes:
        return column.length;
    case fb::ColumnKind::Integer:
        // Room for the longest value with its sign: -32768 takes 6 characters, -2147483648 takes
        // 11 and -9223372036854775808 takes 20.
        return column.length <= 2 ? 6 : column.length <= 4 ? 11 : 20;
    case fb::ColumnKind::Numeric:
    case fb::ColumnKind::Float:
        return 15;
    case fb::ColumnKind::Date:
        return 10;
    case fb::ColumnKind::Time:
        return 8;
    // A date of 10 characters, a blank and a time of 8 make 19.
    case fb::ColumnKind::Timestamp:
        return 19;
    case fb::ColumnKind::Boolean:
        return 5;
    default:
        return 10;
    }
}

// Types without a default, among them 6 (Float) and 11 (Timestamp), return an empty text, which
// SyncFieldProperties stores as null.
QString DefaultFieldFormat(int type)
{
    switch (type) {
    case 8:
        return QStringLiteral("0.00");
    case 9:
        return QStringLiteral("dd/mm/yyyy");
    case 10:
        return QStringLiteral("HH:nn:ss");
    default:
        return {};
    }
}

// Codes 4 and 7 are accepted although ReportFieldType does not return them, since a row's type can
// also come from an imported file. The examples are fixed texts, not computed from the format, so
// a new format needs its example written by hand.
QList<TFormatChoice> FormatChoices(int type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
        return {{QStringLiteral("##"), QStringLiteral("1")},
                {QStringLiteral("00"), QStringLiteral("01")},
                {QStringLiteral("000"), QStringLiteral("001")},
                {QStringLiteral("0000"), QStringLiteral("0001")}};
    case 6:
    case 7:
    case 8:
        return {{QStringLiteral("0.00€"), QStringLiteral("1234,12€")},
                {QStringLiteral("0.00 Euro"), QStringLiteral("1234,12 Euro")},
                {QStringLiteral("0.000€"), QStringLiteral("1234,123€")},
                {QStringLiteral("0000.000"), QStringLiteral("0001,100")},
                {QStringLiteral("#.##"), QStringLiteral("1234,12")},
                {QStringLiteral("#,##0.00"), QStringLiteral("1.234,12")},
                {QStringLiteral("#.##€"), QStringLiteral("1234,12€")},
                {QStringLiteral("#,##0.00€"), QStringLiteral("1.234,12€")}};
    case 9:
        return {{QStringLiteral("c"), QStringLiteral("11/8/2017")},
                {QStringLiteral("dd/mm/yy"), QStringLiteral("11/08/17")},
                {QStringLiteral("dd/mm/yyyy"), QStringLiteral("11/08/2017")},
                {QStringLiteral("ddd dd/mm/yy"), QStringLiteral("Παρ 11/08/17")},
                {QStringLiteral("dddd dd/mm/yy"), QStringLiteral("Παρασκευή 11/08/17")},
                {QStringLiteral("dddddd "), QStringLiteral("Παρασκευή, 11 Αύγουστος 2017")}};
    case 10:
        return {{QStringLiteral("HH:nn:ss"), QStringLiteral("21:41:15")},
                {QStringLiteral("h:n:s"), QStringLiteral("9:1:15")},
                {QStringLiteral("H:n:s"), QStringLiteral("21:41:15")},
                {QStringLiteral("h:n:s ampm"), QStringLiteral("9:41:15 πμ")},
                {QStringLiteral("h:n ampm"), QStringLiteral("9:41 πμ")},
                {QStringLiteral("HH:nn"), QStringLiteral("09:41")}};
    default:
        return {};
    }
}

QString ElapsedText(qint64 milliseconds)
{
    // 754321 ms gives 12 minutes, 34 seconds and 321 ms, shown as "12:34.321". The field widths
    // are minimums, so 100 minutes simply takes three digits.
    const qint64 minutes = milliseconds / 60000;
    const qint64 seconds = milliseconds / 1000 % 60;
    const qint64 rest = milliseconds % 1000;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(rest, 3, 10, QLatin1Char('0'));
}

// Works in two passes: first rows that are unused or repeat a name are deleted, then missing names
// are appended in the order of names. With names A, B and rows A, a, C, the rows a and C go, A
// keeps its settings and B is added. Names are compared without regard to case.
void SyncParams(TDataSet &params, const QStringList &names)
{
    params.CheckBrowseMode();
    // A delete moves to the next row, or to the row before after the last one:
    // the walk starts again after each delete.
    QStringList present;
    for (params.First(); !params.Eof();) {
        const QString name = params.FieldByName(QStringLiteral("RPP_PARAM")).AsString().trimmed();
        if (!names.contains(name, Qt::CaseInsensitive) || present.contains(name, Qt::CaseInsensitive)) {
            params.Delete();
            // Must be emptied along with the restart: otherwise the first row would meet its own
            // name in the list and be deleted as a duplicate.
            present.clear();
            params.First();
            continue;
        }
        present.append(name);
        params.Next();
    }
    // The list present is not extended in this loop, so names must hold each name once.
    for (const QString &name : names) {
        if (present.contains(name, Qt::CaseInsensitive))
            continue;
        params.Append();
        params.FieldByName(QStringLiteral("RPP_PARAM")).SetComputedValue(name);
        params.FieldByName(QStringLiteral("RPP_NAME")).SetComputedValue(name);
        params.FieldByName(QStringLiteral("RPP_FTYPE")).SetComputedValue(0);
        params.Post();
    }
}

// Collects the keys of the stored rows, appends a row for each new key, then deletes the rows
// whose key is no longer wanted. Matched rows are not written to, even when the column's type or
// width has changed. Stored rows sharing a wanted key all stay, unlike in SyncParams.
void SyncFieldProperties(TDataSet &fields, const QList<TResultColumn> &columns)
{
    // The line break keeps the two parts apart, so "AB" with "C" differs from "A" with "BC". A
    // computed column TOTAL gets TOTAL in both parts, whether the stored origin is empty or
    // repeats the name.
    const auto key = [](const QString &origin, const QString &name) -> QString {
        return (origin.isEmpty() ? name : origin).trimmed().toUpper() + u'\n' + name.trimmed().toUpper();
    };
    fields.CheckBrowseMode();
    QStringList stored;
    for (fields.First(); !fields.Eof(); fields.Next())
        stored.append(key(fields.FieldByName(QStringLiteral("RPF_ORIGIN")).AsString(),
                          fields.FieldByName(QStringLiteral("RPF_FIELD")).AsString()));
    QStringList wanted;
    for (const TResultColumn &column : columns) {
        const QString columnKey = key(column.Origin, column.Name);
        wanted.append(columnKey);
        if (stored.contains(columnKey))
            continue;
        fields.Append();
        fields.FieldByName(QStringLiteral("RPF_FIELD")).SetComputedValue(column.Name);
        fields.FieldByName(QStringLiteral("RPF_FIELDNAME")).SetComputedValue(column.Name);
        fields.FieldByName(QStringLiteral("RPF_FTYPE")).SetComputedValue(column.Type);
        fields.FieldByName(QStringLiteral("RPF_WIDTH")).SetComputedValue(column.Width);
        // Uses the same fallback as the key, so the next run finds this row again.
        fields.FieldByName(QStringLiteral("RPF_ORIGIN")).SetComputedValue(column.Origin.isEmpty() ? column.Name
                                                                                            : column.Origin);
        SetText(fields.FieldByName(QStringLiteral("RPF_FORMAT")), DefaultFieldFormat(column.Type));
        fields.FieldByName(QStringLiteral("RPF_ALIGNMENT")).SetComputedValue(0);
        fields.Post();
        // Makes two result columns with the same origin and name share one row.
        stored.append(columnKey);
    }
    // Delete already moves the cursor, so Next is called only for rows that stay. After the last
    // row is deleted the cursor falls back to the row before it, which is tested again and kept.
    for (fields.First(); !fields.Eof();) {
        if (wanted.contains(key(fields.FieldByName(QStringLiteral("RPF_ORIGIN")).AsString(),
                                fields.FieldByName(QStringLiteral("RPF_FIELD")).AsString())))
            fields.Next();
        else
            fields.Delete();
    }
}

// The order is the file format. A name inserted in the middle would shift the values of files
// already saved; one added at the end just reads as empty from them. Each name must be a field of
// the report dataset.
const QStringList &DefinitionReportColumns()
{
    static const QStringList columns{
        QStringLiteral("RP_CODE"),         QStringLiteral("RP_DESC"),          QStringLiteral("RP_PRINTMODE"),
        QStringLiteral("RP_PATH"),         QStringLiteral("RP_FILENAME"),      QStringLiteral("RP_CODEPAGE"),
        QStringLiteral("RP_SEPID"),        QStringLiteral("RP_SEPARATOR"),     QStringLiteral("RP_XMLROOTNAME"),
        QStringLiteral("RP_XMLCHILDNAME"), QStringLiteral("RP_NULLSTRING"),    QStringLiteral("RP_NULLNUMBER"),
        QStringLiteral("RP_AUTOOPEN"),     QStringLiteral("RP_SHOWHEADER"),    QStringLiteral("RP_EMAILPREVIEW"),
        QStringLiteral("RP_EMAILSUBJECT"), QStringLiteral("RP_EMAILRECEIVER"), QStringLiteral("RP_MODE"),
        QStringLiteral("RP_ENABLEEMAIL")};
    return columns;
}

const QStringList &DefinitionFieldColumns()
{
    static const QStringList columns{QStringLiteral("RPF_FIELD"),  QStringLiteral("RPF_FIELDNAME"),
                                     QStringLiteral("RPF_FTYPE"),  QStringLiteral("RPF_WIDTH"),
                                     QStringLiteral("RPF_ORIGIN"), QStringLiteral("RPF_FORMAT"),
                                     QStringLiteral("RPF_ALIGNMENT"), QStringLiteral("RPF_RESULT")};
    return columns;
}

const QStringList &DefinitionParamColumns()
{
    static const QStringList columns{QStringLiteral("RPP_PARAM"), QStringLiteral("RPP_FTYPE"),
                                     QStringLiteral("RPP_NAME"), QStringLiteral("RPP_DEFAULTVALUE")};
    return columns;
}

// Takes the report row the cursor is on, but walks all column and parameter rows and leaves both
// of those cursors at the end.
TReportDefinition ReadReportDefinition(TDataSet &report, const QStringList &sqlLines, TDataSet &fields,
                                       TDataSet &params)
{
    TReportDefinition definition;
    definition.Report = RowValues(report, DefinitionReportColumns());
    definition.Sql = sqlLines;
    for (fields.First(); !fields.Eof(); fields.Next())
        definition.Columns.append(RowValues(fields, DefinitionFieldColumns()));
    for (params.First(); !params.Eof(); params.Next())
        definition.Params.append(RowValues(params, DefinitionParamColumns()));
    return definition;
}

// To be called before EncodeReportDefinition, which writes values unescaped and does not check
// them. It returns the first offending column, in file order. SQL lines are not examined, because
// they are written as whole lines and not split at ";".
QString UnwritableDefinitionValue(const TReportDefinition &definition)
{
    const auto unwritable = [](const QString &value) {
        return value.contains(u';') || value.contains(u'\r') || value.contains(u'\n');
    };
    const auto check = [&](const QStringList &values, const QStringList &columns) {
        for (int i = 0; i < values.size() && i < columns.size(); ++i)
            if (unwritable(values.at(i)))
                return columns.at(i);
        return QString();
    };
    QString column = check(definition.Report, DefinitionReportColumns());
    for (const QStringList &row : definition.Columns)
        if (column.isEmpty())
            column = check(row, DefinitionFieldColumns());
    for (const QStringList &row : definition.Params)
        if (column.isEmpty())
            column = check(row, DefinitionParamColumns());
    return column;
}

// Every value gets its own ";", the last one too, so an empty last value survives: "1" and an
// empty text become "1;;", which SplitValues reads back as two values.
QByteArray EncodeReportDefinition(const TReportDefinition &definition)
{
    const auto valueLine = [](const QStringList &values) {
        QString line;
        for (const QString &value : values)
            line += value + u';';
        return line;
    };
    QStringList lines{Marker1, valueLine(definition.Report), Marker2};
    lines += definition.Sql;
    lines.append(Marker3);
    for (const QStringList &row : definition.Columns)
        lines.append(valueLine(row));
    lines.append(Marker4);
    for (const QStringList &row : definition.Params)
        lines.append(valueLine(row));
    lines.append(MarkerEnd);
    return ConvertCodePage(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), CodePageWindowsGreek);
}

bool DecodeReportDefinition(const QByteArray &bytes, TReportDefinition &definition)
{
    QString text = ConvertCodePage(bytes, CodePageWindowsGreek);
    // CR LF must be folded before single CRs; the other way round each line end would become two
    // breaks and put an empty line after every line. Files with CR or LF alone are read as well.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // The break that ends the file leaves an empty last piece. Kept, it would become an extra row
    // if the end marker is missing and the last section runs to the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QStringList report = Section(lines, Marker1, Marker2);
    if (report.isEmpty())
        return false;
    // Filled separately and copied at the end, so a refused file leaves the caller's definition
    // alone. The number of values per line is not checked here: ApplyReportDefinition fills
    // missing ones with empty text and ignores surplus ones.
    TReportDefinition read;
    read.Report = SplitValues(report.first());
    read.Sql = Section(lines, Marker2, Marker3);
    for (const QString &line : Section(lines, Marker3, Marker4))
        read.Columns.append(SplitValues(line));
    for (const QString &line : Section(lines, Marker4, MarkerEnd))
        read.Params.append(SplitValues(line));
    definition = read;
    return true;
}

// Replaces the report values first, then the SQL, the column rows and the parameter rows. The
// detail rows are posted one by one, but the report row is left in edit or insert state, so
// posting or cancelling it is up to the caller.
void ApplyReportDefinition(const TReportDefinition &definition, TDataSet &report, TDataSet &fields,
                           TDataSet &params, const std::function<void(const QStringList &)> &setSql,
                           const std::function<void(bool)> &appendingRows)
{
    if (report.State() != dsInsert && report.State() != dsEdit)
        report.Edit();
    const QStringList &columns = DefinitionReportColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString value = ValueAt(definition.Report, i);
        TField &field = report.FieldByName(columns.at(i));
        // An empty or missing value throws here too. RP_PRINTMODE is third in the list, so only
        // RP_CODE and RP_DESC have been assigned by then, and the SQL and the detail rows are
        // still as they were.
        if (columns.at(i) == u"RP_PRINTMODE")
            field.SetComputedValue(StrictInt(value));
        else if (columns.at(i) == u"RP_CODEPAGE" || columns.at(i) == u"RP_SEPID" || columns.at(i) == u"RP_MODE")
            field.SetComputedValue(LenientInt(value));
        else
            SetText(field, value);
    }
    // Called without a test, so setSql must hold a function; appendingRows may be empty.
    setSql(definition.Sql);

    // Runs before appendingRows(true), so the deletes fall outside the bracket.
    DeleteAll(fields);
    if (appendingRows)
        appendingRows(true);
    for (const QStringList &row : definition.Columns) {
        fields.Append();
        const QStringList &names = DefinitionFieldColumns();
        for (int i = 0; i < names.size(); ++i) {
            TField &field = fields.FieldByName(names.at(i));
            const QString value = ValueAt(row, i);
            // Integer columns are recognised by the dataset's field type, not by name. An empty
            // value becomes 0 in them, so a null integer does not come back as null, while in the
            // other columns it does.
            if (field.DataType() == ftInteger || field.DataType() == ftSmallint || field.DataType() == ftLargeint)
                field.SetComputedValue(LenientInt(value));
            else
                SetText(field, value);
        }
        fields.Post();
    }
    if (appendingRows)
        appendingRows(false);

    // The old parameter rows go only after all column rows have been posted, so an error in those
    // leaves the parameters unchanged.
    DeleteAll(params);
    for (const QStringList &row : definition.Params) {
        params.Append();
        const QStringList &names = DefinitionParamColumns();
        for (int i = 0; i < names.size(); ++i) {
            TField &field = params.FieldByName(names.at(i));
            const QString value = ValueAt(row, i);
            if (names.at(i) == u"RPP_FTYPE")
                field.SetComputedValue(LenientInt(value));
            else
                SetText(field, value);
        }
        params.Post();
    }
}

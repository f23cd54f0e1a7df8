#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What the print-form designer keeps beside its windows: the field lists of the
// form types, the checks of a field line, and the export file of a whole print
// form (template, field lines, graphic-mode settings).

// One entry of a form type's field list: the data reference and its description.
struct TPrintFormField
{
    int Number = 0;
    QString Description;
};

// The field list of a form type: 1 documents, 2 items, 7 loyalty; empty for others.
const std::vector<TPrintFormField> &PrintFormFields(int formType);

// VFD_NO must lie in 1 to 200; the refusal text otherwise, else empty.
QString CheckFieldLineNumber(int number);

// The comment a checked formula gives its line: for the first "&" of the text
// followed by digits, "(" + that field's description + ")" when the form type
// lists the number and the comment is empty or starts with "(", else the comment
// unchanged.
QString AutomaticFieldComment(const QString &formula, int formType, const QString &comment);

// The empty template of a new print form.
QString NewPrintFormTemplate();

// One field line of the file. Length and decimals of 0 are not written into a
// stored line on import.
struct TPrintFormLine
{
    int No = 0;
    QString Data;
    int Length = 0;
    int Decimals = 0;
    int Align = 0;
    QString Comment;
    bool operator==(const TPrintFormLine &) const = default;
};

// The whole file: the template (CR LF lines), the field lines in VFD_NO order and
// the settings as key and value in their order.
struct TPrintFormFile
{
    QString Template;
    QList<TPrintFormLine> Lines;
    QList<std::pair<QString, QString>> Settings;
};

// The setting keys of section 3 in the order they are written.
const QStringList &PrintFormSettingKeys();

// The file's text, every line ended by CR LF.
QString PrintFormFileText(const TPrintFormFile &file);
// Reads the lines of a file: template from "[Section 1]" to "[Section 2]", field
// lines to "[End]" or "[Section 3]", settings to "[End]".
TPrintFormFile ReadPrintFormFile(const QStringList &lines);
// A field line of section 2: up to six values, each counting only when a ";"
// follows it and it is not blank; texts up to 255 characters, numbers that do not
// convert 0.
TPrintFormLine ReadPrintFormLine(const QString &line);

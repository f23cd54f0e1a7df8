/*
 * Writes a dataset out as one line of separated text per record, with optional header and totals
 * lines around them. The CSV variant changes only the kind, separator, extension and dialog
 * filter, and runs the same WriteData.
 */
#include "TextFile.h"

#include "CSVFile.h"

#include <core/data/dataset.h>
#include <core/data/field.h>

#include <QCoreApplication>

TTextFile::TTextFile(TDataSet *query)
    : TFile(query)
{
    FileKind = fkText;
    Separator = QStringLiteral("\t");
    Extension = QStringLiteral(".txt");
}

QString TTextFile::DialogFilter() const
{
    return QCoreApplication::translate("TFile", "Text files (*.txt);;All Files (*)");
}

void TTextFile::WriteData()
{
    TFile::WriteData();
    const QList<TField *> fields = Fields();
    if (ShowHeader) {
        QString line;
        for (const TField *field : fields)
            line += field->DisplayLabel() + Separator;
        WriteLine(ConvertLine(line));
    }
    for (Query->First(); !Query->Eof(); Query->Next()) {
        QString line;
        for (const TField *field : fields)
            line += CellText(*field) + Separator;
        WriteLine(ConvertLine(line));
    }
    if (!Aggregates.isEmpty()) {
        QString line;
        // The label takes the first column's place, so a total asked for that field is not
        // written; the others stay under their own columns.
        for (int i = 0; i < fields.size(); ++i)
            line += (i == 0 ? QStringLiteral("Σύνολα") : TotalText(*fields.at(i))) + Separator;
        WriteLine(ConvertLine(line));
    }
}

TCSVFile::TCSVFile(TDataSet *query)
    : TTextFile(query)
{
    FileKind = fkCsv;
    Separator = QStringLiteral(";");
    Extension = QStringLiteral(".csv");
}

QString TCSVFile::DialogFilter() const
{
    return QCoreApplication::translate("TFile", "CSV files (*.csv);;All Files (*)");
}

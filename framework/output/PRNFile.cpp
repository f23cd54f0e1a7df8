/*
 * Writes a dataset as fixed-width text through TFile's line helpers. WriteData emits an optional
 * header with a rule, one line for each record, then a totals line when aggregates are set, and
 * Cell shapes the columns of all three. Centred fields get no cell in any of these lines.
 */
#include "PRNFile.h"

#include <core/data/dataset.h>
#include <core/data/field.h>

#include <QCoreApplication>

namespace {

bool IsCentred(const TField &field)
{
    // Alignment may carry vertical flags too, so only the horizontal part is compared.
    return (field.Alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter;
}

} // namespace

TPRNFile::TPRNFile(TDataSet *query)
    : TFile(query)
{
    FileKind = fkPrn;
    Extension = QStringLiteral(".prn");
}

QString TPRNFile::DialogFilter() const
{
    return QCoreApplication::translate("TFile", "PRN files (*.prn);;All Files (*)");
}

QString TPRNFile::Cell(const TField &field, const QString &text) const
{
    const int width = field.DisplayWidth();
    // With width 5, ABCDEFG is cut to ABCDE and AB is padded to five characters. The separator
    // follows every cell, the last included.
    const QString cut = text.left(width);
    const bool right = (field.Alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
    return (right ? cut.rightJustified(width) : cut.leftJustified(width)) + Separator;
}

QString TPRNFile::RuleLine() const
{
    int length = 0;
    for (const TField *field : Fields())
        length += field->DisplayWidth() + Separator.size();
    // Widths 10 and 6 with a one-character separator give 18 dashes.
    return QString(length, QLatin1Char('-'));
}

void TPRNFile::WriteData()
{
    TFile::WriteData();
    const QList<TField *> fields = Fields();
    if (ShowHeader) {
        QString line;
        for (const TField *field : fields)
            if (!IsCentred(*field))
                line += Cell(*field, field->DisplayLabel());
        WriteLine(ConvertLine(line));
        WriteLine(PlainLine(RuleLine()));
    }
    for (Query->First(); !Query->Eof(); Query->Next()) {
        QString line;
        for (const TField *field : fields) {
            const QString text = CellText(*field);
            if (!IsCentred(*field))
                line += Cell(*field, text);
        }
        WriteLine(ConvertLine(line));
    }
    if (!Aggregates.isEmpty()) {
        WriteLine(PlainLine(RuleLine()));
        QString line;
        // The label takes the first column's cell, so a total set on that column is not printed.
        for (int i = 0; i < fields.size(); ++i)
            if (!IsCentred(*fields.at(i)))
                line += Cell(*fields.at(i), i == 0 ? QStringLiteral("Σύνολα") : TotalText(*fields.at(i)));
        WriteLine(ConvertLine(line));
    }
}

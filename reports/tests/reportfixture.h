#pragma once

#include <reports/engine/ListReport.h>
#include <reports/engine/ReportPage.h>

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// A memory table of report rows: the fields as a report window would declare
// them (the automatic RecId hidden), then the rows.
class TReportData
{
public:
    TReportData()
        : Data(std::make_unique<TdxMemData>())
    {
        Data->SetName(QStringLiteral("RepFDS"));
    }

    TField &Add(const QString &name, TFieldType type, int width, const QString &label = QString())
    {
        TField &field = Data->AddField(name, type, type == ftString ? 100 : 0);
        field.SetDisplayWidth(width);
        field.SetDisplayLabel(label);
        return field;
    }

    // Opens the table and appends the rows, values in field order (RecId excluded).
    void Rows(const std::vector<QVariantList> &rows)
    {
        Data->Open();
        Data->FieldByName(QStringLiteral("RecId")).SetVisible(false);
        for (const QVariantList &row : rows) {
            Data->Append();
            int column = 0;
            for (TField *field : Data->Fields()) {
                if (field->FieldName() == u"RecId")
                    continue;
                if (column < row.size())
                    field->SetValue(row.at(column));
                ++column;
            }
            Data->Post();
        }
        Data->First();
    }

    TField &operator[](const char *name) const { return Data->FieldByName(QString::fromUtf8(name)); }

    std::unique_ptr<TdxMemData> Data;
};

// The texts of a laid-out report by printed line.
inline QList<QStringList> PrintedLines(const TPageCollector &pages)
{
    QList<QStringList> lines;
    int row = -1;
    for (const TReportPage &page : pages.Pages) {
        for (const TPageCell &cell : page.Cells) {
            if (cell.Row != row) {
                lines.append(QStringList());
                row = cell.Row;
            }
            lines.last().append(cell.Text);
        }
    }
    return lines;
}

// The printed line that holds text; empty when none does.
inline QStringList LineWith(const TPageCollector &pages, const QString &text)
{
    for (const QStringList &line : PrintedLines(pages))
        if (line.contains(text))
            return line;
    return {};
}

inline const TPageCell *FindCell(const TPageCollector &pages, const QString &text)
{
    for (const TReportPage &page : pages.Pages)
        for (const TPageCell &cell : page.Cells)
            if (cell.Text == text)
                return &cell;
    return nullptr;
}

#pragma once

#include "LabelDesign.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class TDataSet;

// What a sheet of labels needs besides the design: where each label goes, which
// record it shows, and whether the design's bindings fit the data.

// One printed position of a sheet, in millimetres from the page's top left.
struct TLabelPosition
{
    int Page = 0;
    int Column = 0;
    double Left = 0;
    double Top = 0;
    bool operator==(const TLabelPosition &) const = default;
};

// The first count positions of a sheet. The page fills column by column: a label
// goes below the previous one of its column with the row gap between them, a label
// that no longer fits above the bottom margin starts the next column (so a page
// holds LabelsPerPage labels),
// and after the last column a new page. Every column starts at the top margin,
// column k (from 0) at the left margin + k x (label width + column gap). A column
// always takes at least one label.
QList<TLabelPosition> LabelSheetPositions(const TLabelPage &page, int columns, int count);

// A binding of the design mapped to a field of the data: the field whose display
// label is the value, else the value itself as the field's name.
QString LabelBindingField(const QString &binding, const TDataSet &data);

// The first binding of the design that the data lacks, as its error text; empty
// when every binding has its field.
QString CheckLabelBindings(const TLabelDesign &design, const TDataSet &data);

// What one label shows: the text of each data text and bar code, and the bytes of
// each photo, by the object's index in the design.
struct TLabelRecord
{
    QHash<int, QString> Texts;
    QHash<int, QByteArray> Pictures;
};

// The current record of the data as one label of the design (bindings checked
// first). A data text with decimals digits only and above 0 shows its number with
// that many decimals; otherwise the field's own text.
TLabelRecord LabelRecordOf(const TLabelDesign &design, const TDataSet &data);

// Every record of the data from the first, one label each.
QList<TLabelRecord> LabelRecords(const TLabelDesign &design, TDataSet &data);

// Expands the quantities of a list in place: a row whose QUANT is n >= 2 becomes n
// rows of QUANT 1 next to each other; rows below 2 (empty counts as 0) stay one.
// The list keeps its order and holds one row per label afterwards.
void ExpandLabelQuantities(TDataSet &list, const QString &quantityField = QStringLiteral("QUANT"));

/*
 * Works out where labels go on their sheets and what each one shows. LabelSheetPositions is pure
 * arithmetic on the page; the other functions map the design's bindings to fields of a data set
 * and read its records. CheckLabelBindings is meant to run before LabelRecords, because a binding
 * without a field is skipped there silently. ExpandLabelQuantities, where it is used, has to come
 * before the records are read, so that each row stands for one label.
 */
#include "LabelSheet.h"

#include "core/data/dataset.h"
#include "core/data/field.h"
#include "core/numbers/NumberText.h"

#include <QCoreApplication>

#include <cmath>
#include <vector>

namespace {

// Gives the free functions a translation context of their own, as they have no tr() of a QObject
// class.
QString Tr(const char *text) { return QCoreApplication::translate("LabelPrinting", text); }

} // namespace

QList<TLabelPosition> LabelSheetPositions(const TLabelPage &page, int columns, int count)
{
    QList<TLabelPosition> positions;
    if (count <= 0)
        return positions;
    columns = qMax(1, columns);
    TLabelPage placed = page;
    placed.Columns = columns;
    const double width = LabelWidth(placed);
    const double step = page.LabelHeight + page.RowGap;
    int rows = 1;
    // A step of zero or less cannot be divided by, so the column keeps its single row.
    if (step > 0) {
        // The row gap is added once because n labels need only n - 1 gaps. For length 297, margins
        // 10 and 10, height 35 and gap 2 this is 279 / 37 = 7.54, so 7 rows.
        const double fit = std::trunc((page.Length - page.TopMargin - page.BottomMargin + page.RowGap) / step);
        // The finite test and the cap keep the conversion to int within range.
        rows = std::isfinite(fit) && fit >= 1 ? int(qMin(fit, 100000.0)) : 1;
    }
    positions.reserve(count);
    for (int index = 0; index < count; ++index) {
        const int perPage = rows * columns;
        const int onPage = index % perPage;
        TLabelPosition position;
        position.Page = index / perPage;
        // With 7 rows, index 8 lands in column 1, row 1, as the second label from the top.
        position.Column = onPage / rows;
        position.Left = page.LeftMargin + position.Column * (width + page.ColumnGap);
        position.Top = page.TopMargin + (onPage % rows) * step;
        positions.append(position);
    }
    return positions;
}

QString LabelBindingField(const QString &binding, const TDataSet &data)
{
    const QString byLabel = FieldNameByDisplayLabel(binding, data);
    return byLabel.isEmpty() ? binding : byLabel;
}

QString CheckLabelBindings(const TLabelDesign &design, const TDataSet &data)
{
    for (const TLabelObject &object : design.Objects) {
        // Called just for the kinds whose Text is a binding; a Label holds plain text and an Image
        // a file name.
        const auto missing = [&] { return !data.FindField(LabelBindingField(object.Text, data)); };
        switch (object.Kind) {
        case TLabelObjectKind::DbLabel:
            if (missing())
                return Tr("Σφάλμα στον ορισμό μεταβλητού πεδίου.\r\nΗ εκτύπωση διακόπτεται.");
            break;
        case TLabelObjectKind::Photo:
            if (missing())
                return Tr("Σφάλμα στον ορισμό πεδίου φωτογραφίας. \r\nΗ εκτύπωση διακόπτεται.");
            break;
        case TLabelObjectKind::Barcode:
            if (missing())
                return Tr("Σφάλμα στον ορισμό πεδίου Barcode\r\n Η εκτύπωση διακόπτεται");
            break;
        case TLabelObjectKind::Label:
        case TLabelObjectKind::Image:
            break;
        }
    }
    return {};
}

TLabelRecord LabelRecordOf(const TLabelDesign &design, const TDataSet &data)
{
    TLabelRecord record;
    for (qsizetype i = 0; i < design.Objects.size(); ++i) {
        const TLabelObject &object = design.Objects[i];
        if (object.Kind != TLabelObjectKind::DbLabel && object.Kind != TLabelObjectKind::Barcode
            && object.Kind != TLabelObjectKind::Photo)
            continue;
        const TField *field = data.FindField(LabelBindingField(object.Text, data));
        // The object gets no entry in the record, which the painter reads as an empty value.
        if (!field)
            continue;
        if (object.Kind == TLabelObjectKind::Photo) {
            record.Pictures.insert(int(i), field->AsBytes());
            continue;
        }
        QString text = field->DisplayText();
        if (object.Kind == TLabelObjectKind::DbLabel) {
            const int decimals = LabelWholeValue(object.Decimals);
            // With 2 decimals, 3.5 becomes "3,50". At most 15 decimals are written, and a null
            // field keeps its display text instead of showing a zero.
            if (decimals > 0 && !field->IsNull())
                text = QString::number(field->AsFloat(), 'f', qMin(decimals, 15)).replace(QLatin1Char('.'), QLatin1Char(','));
        } else {
            // A bar code takes the plain value, so no display format gets into the bars.
            text = field->AsString();
        }
        record.Texts.insert(int(i), text);
    }
    return record;
}

QList<TLabelRecord> LabelRecords(const TLabelDesign &design, TDataSet &data)
{
    QList<TLabelRecord> records;
    // Bound controls are switched off so they do not follow the walk; afterwards the data stands
    // on its first record.
    data.DisableControls();
    data.First();
    while (!data.Eof()) {
        records.append(LabelRecordOf(design, data));
        data.Next();
    }
    data.First();
    data.EnableControls();
    return records;
}

void ExpandLabelQuantities(TDataSet &list, const QString &quantityField)
{
    const QList<TField *> fields = list.Fields();
    // All rows are copied out before any change, so the walk is not disturbed by its own inserts
    // and deletes. Quantities 1, 3 and empty give 1 + 3 + 1 = 5 rows.
    std::vector<std::vector<QVariant>> rows;
    bool expands = false;
    list.DisableControls();
    list.First();
    while (!list.Eof()) {
        std::vector<QVariant> values;
        values.reserve(size_t(fields.size()));
        for (const TField *field : fields)
            values.push_back(field->Value());
        const int quantity = list.FieldByName(quantityField).IsNull() ? 0 : list.FieldByName(quantityField).AsInteger();
        expands = expands || quantity >= 2;
        for (int copy = 0; copy < qMax(1, quantity); ++copy)
            rows.push_back(values);
        list.Next();
    }
    // Without a quantity of 2 or more the list is left as it is, so a second call on an expanded
    // list changes nothing.
    if (expands) {
        while (!list.IsEmpty())
            list.Delete();
        const qsizetype quantityIndex = fields.indexOf(&list.FieldByName(quantityField));
        for (std::vector<QVariant> &values : rows) {
            list.Append();
            for (qsizetype f = 0; f < fields.size(); ++f) {
                // Calculated and lookup fields are not written back.
                if (fields[f]->FieldKind() == fkCalculated || fields[f]->FieldKind() == fkLookup)
                    continue;
                if (f == quantityIndex && values[size_t(f)].toInt() >= 2)
                    values[size_t(f)] = 1;
                fields[f]->SetValue(values[size_t(f)]);
            }
            list.Post();
        }
    }
    list.First();
    list.EnableControls();
}

#include "FieldCaptions.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/fieldbinding.h>

#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QWidget>

namespace {

bool LayoutHolds(const QLayout *layout, const QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() && (item->widget() == widget || item->widget()->isAncestorOf(widget)))
            return true;
        if (item->layout() && LayoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

// The text of the form row label beside widget; empty when it stands in no form row.
QString FormLabel(QWidget &window, const QWidget *widget)
{
    const QList<QFormLayout *> forms = window.findChildren<QFormLayout *>();
    for (const QFormLayout *form : forms) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
            QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
            const auto *text = label ? qobject_cast<QLabel *>(label->widget()) : nullptr;
            if (!field || !text)
                continue;
            const bool holds = field->widget()
                                   ? field->widget() == widget || field->widget()->isAncestorOf(widget)
                                   : field->layout() && LayoutHolds(field->layout(), widget);
            if (holds)
                return text->text().remove(u'&').trimmed().remove(QRegularExpression(QStringLiteral(":$")));
        }
    }
    return QString();
}

} // namespace

void LabelFieldsByCaptions(QWidget &window)
{
    // Captions by field name: grid columns first, then form rows.
    QHash<const TDataSet *, QHash<QString, QString>> captions;
    const QList<TDBGrid *> grids = window.findChildren<TDBGrid *>();
    for (const TDBGrid *grid : grids) {
        const TDataSet *dataSet = grid->Model().DataSet();
        if (!dataSet)
            continue;
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString().trimmed();
            const TField *field = grid->Model().FieldAt(column);
            if (title.isEmpty() || !field)
                continue;
            captions[dataSet].insert(field->FieldName(), title);
            if (field->FieldKind() == fkLookup)
                captions[dataSet].insert(field->KeyFields(), title);
        }
    }
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const auto *binding = dynamic_cast<TFieldBinding *>(widget);
        const TField *field = binding ? binding->Field() : nullptr;
        if (!field || captions.value(field->DataSet()).contains(field->FieldName()))
            continue;
        const QString label = FormLabel(window, widget);
        if (!label.isEmpty())
            captions[field->DataSet()].insert(field->FieldName(), label);
    }
    for (auto set = captions.cbegin(); set != captions.cend(); ++set) {
        for (TField *field : set.key()->Fields()) {
            const QString caption = set.value().value(field->FieldName());
            if (!caption.isEmpty() && field->DisplayLabel() == field->FieldName())
                field->SetDisplayLabel(caption);
        }
    }
}

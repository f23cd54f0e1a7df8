/*
 * Collects the captions a window shows for its data fields and hands them to the datasets as
 * column labels. The work runs in three passes over one table keyed by dataset and field name:
 * grid titles, then the labels beside bound controls, then the assignment. The order sets the
 * priority, since a control's label is looked up only for a field that no grid has named. The
 * label searches read the window's layouts, so the controls must already be laid out when this
 * runs.
 */
#include "FieldCaptions.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/fieldbinding.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QWidget>

namespace {

// Searches depth first through nested layouts. A widget also counts as held when it sits inside a
// container widget of the layout, because its own layout item then belongs to that container.
bool LayoutHolds(const QLayout *layout, const QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // An item carries either a widget or a layout, or neither when it is a spacer, which is
        // passed over.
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
            // A row whose label cell is empty or holds something other than a QLabel gives no
            // caption, and the search goes on with the next row.
            const auto *text = label ? qobject_cast<QLabel *>(label->widget()) : nullptr;
            if (!field || !text)
                continue;
            // The field side of a row may be one control, a panel around it, or a layout of
            // several controls; all the controls in such a row share its label.
            const bool holds = field->widget()
                                   ? field->widget() == widget || field->widget()->isAncestorOf(widget)
                                   : field->layout() && LayoutHolds(field->layout(), widget);
            // The shortcut mark and the closing colon are dropped: "&Code: " loses the ampersand,
            // then the outer blanks, then the colon, and gives "Code".
            if (holds)
                return text->text().remove(u'&').trimmed().remove(QRegularExpression(QStringLiteral(":$")));
        }
    }
    return QString();
}

// The text of the label standing left of widget in a grid of labels and controls; empty when
// none does.
QString GridLabel(QWidget &window, const QWidget *widget)
{
    const QList<QGridLayout *> grids = window.findChildren<QGridLayout *>();
    for (QGridLayout *grid : grids) {
        for (int i = 0; i < grid->count(); ++i) {
            QLayoutItem *item = grid->itemAt(i);
            // Unlike in a form row, a control inside a container widget is not matched here, only
            // one placed directly in the grid or in a nested layout.
            const bool holds = item->widget() ? item->widget() == widget
                                              : item->layout() && LayoutHolds(item->layout(), widget);
            if (!holds)
                continue;
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            // A control at row 2, column 1 is named by the cell at row 2, column 0. For a control
            // spanning several rows, the top row counts. Column 0 has no left neighbour.
            QLayoutItem *left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
            const auto *text = left ? qobject_cast<QLabel *>(left->widget()) : nullptr;
            // The first grid cell holding the control decides; without a label to its left the
            // search ends there, and no other grid is tried.
            if (!text)
                return QString();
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
            // A column titled by its field's name has no caption: the form's row may give one.
            if (title.isEmpty() || !field || title.compare(field->FieldName(), Qt::CaseInsensitive) == 0)
                continue;
            // When two columns show the same field, the later title replaces the earlier one.
            captions[dataSet].insert(field->FieldName(), title);
            // The record stores the key while the user sees the look-up column, so both get the
            // same title.
            if (field->FieldKind() == fkLookup)
                captions[dataSet].insert(field->KeyFields(), title);
        }
    }
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // The binding is a separate base class of the bound controls, so the cast goes across from
        // the widget; plain labels and panels give null and are skipped.
        const auto *binding = dynamic_cast<TFieldBinding *>(widget);
        const TField *field = binding ? binding->Field() : nullptr;
        // Reading with value() leaves the table unchanged for a dataset without captions. The
        // first control with a label names the field, and later ones are skipped here.
        if (!field || captions.value(field->DataSet()).contains(field->FieldName()))
            continue;
        QString label = FormLabel(window, widget);
        if (label.isEmpty())
            label = GridLabel(window, widget);
        if (!label.isEmpty())
            captions[field->DataSet()].insert(field->FieldName(), label);
    }
    for (auto set = captions.cbegin(); set != captions.cend(); ++set) {
        // Kept by the dataset, so that a field it makes anew as it opens again keeps its caption.
        auto *dataSet = const_cast<TDataSet *>(set.key());
        for (TField *field : dataSet->Fields()) {
            const QString caption = set.value().value(field->FieldName());
            // A display label equal to the field's name means that none was set; a label given
            // elsewhere is kept.
            if (!caption.isEmpty() && field->DisplayLabel() == field->FieldName())
                dataSet->SetColumnLabel(field->FieldName(), caption);
        }
    }
}

/*
 * Builds data-bound edits, drop-down choices and list sets for the item window. Each control is a
 * child of the page it is given, and a null form leaves it out of the layout for the caller to
 * place.
 */
#include "ItemFormControls.h"

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>

#include <QCoreApplication>
#include <QFormLayout>

TDBEdit *AddFieldEdit(QWidget *page, QFormLayout *form, TDataSource &source, const QString &field,
                      const QString &caption)
{
    auto *control = new TDBEdit(page, &source, field, field + QStringLiteral("Edit"));
    if (form)
        form->addRow(caption, control);
    return control;
}

void AddFieldEdits(QWidget *page, QFormLayout *form, TDataSource &source, std::span<const TFieldEditDef> defs)
{
    // The table holds plain literals, so captions are translated here, when the controls are
    // built.
    for (const TFieldEditDef &def : defs)
        AddFieldEdit(page, form, source, QLatin1String(def.Field),
                     QCoreApplication::translate("TItemForm", def.Caption));
}

TDBLookupComboBox *AddFieldCombo(QWidget *page, QFormLayout *form, TDataSource &source, const QString &field,
                                 const QString &caption, TDataSet *list, const QString &keyField,
                                 const QString &listField)
{
    auto *combo = new TDBLookupComboBox(page);
    combo->setObjectName(field + QStringLiteral("CBox"));
    // The source belongs to the combo and goes with it; the list set itself keeps its own parent.
    auto *listSource = new TDataSource(combo);
    listSource->SetDataSet(list);
    combo->SetListSource(listSource);
    combo->SetKeyField(keyField);
    combo->SetListField(listField);
    combo->SetDataSource(&source);
    combo->SetDataField(field);
    if (form)
        form->addRow(caption, combo);
    return combo;
}

// The set is returned closed, so the caller has to open it, as PaletteClick does. It lives as long
// as parent unless deleted earlier.
TFIBDataSet *NewListSet(QObject *parent, const QString &name, const QString &sql)
{
    auto *set = new TFIBDataSet(parent);
    set->SetName(name);
    set->SetSelectSQL(sql);
    return set;
}

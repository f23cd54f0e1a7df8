#pragma once

#include <QString>

#include <span>

class QFormLayout;
class QObject;
class QWidget;
class TDBEdit;
class TDBLookupComboBox;
class TDataSet;
class TDataSource;
class TFIBDataSet;

// Small builders of the item window's record pages.

// An edit of field on source, named after the field ("IT_CODEEdit"), added to
// form under caption.
TDBEdit *AddFieldEdit(QWidget *page, QFormLayout *form, TDataSource &source, const QString &field,
                      const QString &caption);

// An edit of a record page: its field and the caption of its label (translated
// in the item window's context).
struct TFieldEditDef
{
    const char *Field;
    const char *Caption;
};

// One edit per definition, added to form in their order.
void AddFieldEdits(QWidget *page, QFormLayout *form, TDataSource &source, std::span<const TFieldEditDef> defs);

// A drop-down choice of field on source: the list's listField texts, the
// keyField value of the pick stored in the field; named after the field
// ("VAT_IDCBox") and added to form under caption (not added when form is null).
TDBLookupComboBox *AddFieldCombo(QWidget *page, QFormLayout *form, TDataSource &source, const QString &field,
                                 const QString &caption, TDataSet *list, const QString &keyField,
                                 const QString &listField);

// A read-only list set over sql on the default transaction.
TFIBDataSet *NewListSet(QObject *parent, const QString &name, const QString &sql);

/*
 * Defines the fields of the OK Markets labels once, for both the label designer and the label
 * list. A single table holds the name, type, sizes and titles of each field, and AddOkLabelFields
 * copies it into a dataset with the sizes and titles of the requested use. The designer form
 * passes such a dataset to its base class. A field added to the table therefore appears in both
 * places.
 */
#include "OKItemDrawLabelFrm.h"

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/settings/AppSettings.h>

#include <QCoreApplication>

namespace OKItemDrawLabelFrmFile {

// Size and title exist twice because the designer and the list differ: IT_TEXT1 holds 20
// characters in the designer and 50 in the list, and the list uses shorter titles.
struct TOkLabelField
{
    const char *Name;
    TFieldType Type;
    int DesignerSize;
    int ListSize;
    const char *DesignerTitle;
    const char *ListTitle;
};

// The titles are only marked for translation here and translated when the fields are added. Both
// places must use the context TOKLabelFields, or the translation is not found. The float fields
// have no length, hence size 0.
const TOkLabelField OkLabelFields[] = {
    {"IT_CODE", ftString, 25, 25, QT_TRANSLATE_NOOP("TOKLabelFields", "Κωδικός"),
     QT_TRANSLATE_NOOP("TOKLabelFields", "Κωδικός")},
    {"IT_DESC", ftString, 39, 39, QT_TRANSLATE_NOOP("TOKLabelFields", "Περιγραφή"),
     QT_TRANSLATE_NOOP("TOKLabelFields", "Περιγραφή")},
    {"IT_STOCKUNIT", ftString, 20, 20, QT_TRANSLATE_NOOP("TOKLabelFields", "Μονάδα Μέτρησης"),
     QT_TRANSLATE_NOOP("TOKLabelFields", "ΜΜ")},
    {"IT_TEXT", ftString, 20, 20, QT_TRANSLATE_NOOP("TOKLabelFields", "Κείμενο Προσφοράς"),
     QT_TRANSLATE_NOOP("TOKLabelFields", "Προσφορά")},
    {"IT_PRICE1", ftFloat, 0, 0, QT_TRANSLATE_NOOP("TOKLabelFields", "Αρχ. Τιμή"),
     QT_TRANSLATE_NOOP("TOKLabelFields", "Αρχ.τιμή")},
    {"IT_PRICE2", ftFloat, 0, 0, QT_TRANSLATE_NOOP("TOKLabelFields", "Λιανική Τιμή"),
     QT_TRANSLATE_NOOP("TOKLabelFields", "Τελική Τιμή")},
    {"IT_PRICE3", ftFloat, 0, 0, QT_TRANSLATE_NOOP("TOKLabelFields", "Αρχ. Τιμή / Μ.Μ."),
     QT_TRANSLATE_NOOP("TOKLabelFields", "Αρχ.Τιμή")},
    {"IT_PRICE4", ftFloat, 0, 0, QT_TRANSLATE_NOOP("TOKLabelFields", "Λιανική Τιμή / Μ.Μ."),
     QT_TRANSLATE_NOOP("TOKLabelFields", "Τελική Τιμή")},
    {"IT_TEXT1", ftString, 20, 50, QT_TRANSLATE_NOOP("TOKLabelFields", "Κείμενο1"),
     QT_TRANSLATE_NOOP("TOKLabelFields", "Κείμενο1")},
    {"IT_TEXT3", ftString, 20, 50, QT_TRANSLATE_NOOP("TOKLabelFields", "Κείμενο3"),
     QT_TRANSLATE_NOOP("TOKLabelFields", "Κείμενο3")},
};

} // namespace OKItemDrawLabelFrmFile

using namespace OKItemDrawLabelFrmFile;

void AddOkLabelFields(TDataSet &data, TOkLabelTitles titles)
{
    const bool list = titles == TOkLabelTitles::List;
    for (const TOkLabelField &item : OkLabelFields) {
        TField &field = data.AddField(QLatin1String(item.Name), item.Type, list ? item.ListSize : item.DesignerSize);
        field.SetDisplayLabel(
            QCoreApplication::translate("TOKLabelFields", list ? item.ListTitle : item.DesignerTitle));
        // Prices follow the program's price format. Text columns are at most 30 wide on screen
        // without losing stored length: IT_TEXT1 in the list keeps size 50 but displays 30, while
        // IT_CODE stays at 25.
        if (item.Type == ftFloat)
            field.SetDisplayFormat(AppSettings().PriceFormat);
        else
            field.SetDisplayWidth(qMin(field.Size(), 30));
    }
}

namespace OKItemDrawLabelFrmFile {

// The dataset is created without a parent and returned with its fields defined but not opened.
TDataSet *NewOkDesignerFields()
{
    auto *fields = new TdxMemData;
    AddOkLabelFields(*fields, TOkLabelTitles::Designer);
    return fields;
}

} // namespace OKItemDrawLabelFrmFile

// The dataset is needed as an argument of the base constructor, before this form exists, so a free
// function builds it instead of a method.
TOKItemDrawLabelForm::TOKItemDrawLabelForm(QWidget *parent)
    : T_DrawLabels(10, NewOkDesignerFields(), parent)
{
    setObjectName(QStringLiteral("OKItemDrawLabelForm"));
    setWindowTitle(tr("Σχεδιασμός ετικετών ΟΚ Markets"));
}

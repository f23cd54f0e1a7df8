/*
 * Turns dialog controls into pairs of functions that write and read one field of a settings text.
 * The same ordered list of fields serves both directions, so a field's place in the list is its
 * place in the text. The functions keep plain pointers to the controls, which must outlive them.
 */
#include "SettingsFields.h"

#include <core/security/SLib.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>

using namespace StationSettings;

TSettingsField TextField(QLineEdit *edit)
{
    return {[edit] { return edit->text(); },
            [edit](TFieldReader &reader, int n) {
                const auto value = reader.Text(n);
                if (value)
                    edit->setText(*value);
                return bool(value);
            }};
}

TSettingsField NumberField(const std::function<int()> &get, const std::function<void(qint64)> &set)
{
    return {[get] { return QString::number(get()); },
            [set](TFieldReader &reader, int n) {
                const auto value = reader.Number(n);
                if (value)
                    set(*value);
                return bool(value);
            }};
}

TSettingsField ListField(QComboBox *box)
{
    // A stored position outside the list clears the selection: with 3 entries, 2 selects the last
    // and 3 gives -1.
    return NumberField([box] { return box->currentIndex(); },
                       [box](qint64 value) { box->setCurrentIndex(value >= 0 && value < box->count() ? int(value) : -1); });
}

TSettingsField SpinField(QSpinBox *box)
{
    // setValue() clamps to the box's own range: with 0 to 10000, a stored 12000 shows as 10000.
    return NumberField([box] { return box->value(); }, [box](qint64 value) { box->setValue(int(value)); });
}

TSettingsField SliderField(QSlider *slider)
{
    return NumberField([slider] { return slider->value(); }, [slider](qint64 value) { slider->setValue(int(value)); });
}

TSettingsField SecretField(QLineEdit *edit)
{
    // An empty password is written as an empty field, without passing through the scrambling.
    return {[edit] { return edit->text().isEmpty() ? QString() : ScrambledPasswordText(edit->text()); },
            [edit](TFieldReader &reader, int n) {
                const auto value = reader.Text(n);
                if (value)
                    edit->setText(PasswordFromScrambledText(*value));
                return bool(value);
            }};
}


bool LoadSettingsText(const QString &text, const std::vector<TSettingsField> &fields)
{
    if (text.isEmpty())
        return true;
    TFieldReader reader(text);
    for (size_t i = 0; i < fields.size(); ++i) {
        // The reader counts fields from 1, the vector from 0. Fields read before a failure keep
        // their new values: if the third is malformed, the first two are already set.
        if (!fields[i].Set(reader, int(i) + 1))
            return false;
    }
    return true;
}

QString BuildSettingsText(const std::vector<TSettingsField> &fields)
{
    QStringList values;
    for (const TSettingsField &field : fields)
        values << field.Get();
    return JoinFields(values);
}

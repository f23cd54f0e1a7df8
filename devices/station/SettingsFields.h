#pragma once

#include "StationSettings.h"

#include <QCheckBox>
#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;

// One field of a settings text (fields each ended by the record separator):
// how a dialog writes it and reads it back. Set answers false when the field
// holds a malformed number: the reading of that text ends there.
struct TSettingsField
{
    std::function<QString()> Get;
    std::function<bool(StationSettings::TFieldReader &reader, int n)> Set;
};

// The fields of the controls a settings text is made of.
TSettingsField TextField(QLineEdit *edit);
TSettingsField NumberField(const std::function<int()> &get, const std::function<void(qint64)> &set);
TSettingsField ListField(QComboBox *box);
TSettingsField SpinField(QSpinBox *box);
TSettingsField SliderField(QSlider *slider);
// A password kept as the hexadecimal digits of its scrambled bytes; the edit
// shows it as typed (masked).
TSettingsField SecretField(QLineEdit *edit);
// A check box as "1" or "0".
template <typename Box>
inline TSettingsField CheckField(Box *box)
{
    using StationSettings::TFieldReader;
    return {[box] { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
            [box](TFieldReader &reader, int n) {
                const auto value = reader.Check(n);
                if (value)
                    box->setChecked(*value);
                return bool(value);
            }};
}


// Reads a settings text into its fields in order; an empty text changes
// nothing, and the reading stops at the first field whose number is malformed
// (false then).
bool LoadSettingsText(const QString &text, const std::vector<TSettingsField> &fields);
QString BuildSettingsText(const std::vector<TSettingsField> &fields);

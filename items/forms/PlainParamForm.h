#pragma once

#include <framework/recordforms/PForm.h>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

// A settings window whose controls are plain widgets laid out top to bottom in
// PanData: every change of a watched control marks the form modified, unless
// the stored values are being loaded.
class TPlainParamForm : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TPlainParamForm(QWidget *parent = nullptr);
    ~TPlainParamForm() override;

protected:
    void Watch(QCheckBox *box);
    void Watch(QLineEdit *edit);
    void Watch(QComboBox *box);
    void Watch(QSpinBox *box);
    QVBoxLayout *Layout() const { return m_layout; }

private:
    void Changed();

    QVBoxLayout *m_layout;
};

#pragma once

#include "BForm.h"

class QCheckBox;
class QGroupBox;

// The display options: the main window's six panel switches and the two
// keyboard switches of the window bases. OK applies them and closes; Cancel
// closes without change.
class T_SystemParamForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit T_SystemParamForm(QWidget *parent = nullptr);
    ~T_SystemParamForm() override;

    // Applies the eight switches and closes the window.
    void BtnOKClick();

    QGroupBox *GroupDisplay;
    QCheckBox *ChkShowBorder;
    QCheckBox *ChkShowUnitBar;
    QCheckBox *ChkShowToolBar;
    QCheckBox *ChkKeyboardMap;
    QCheckBox *ChkNumSeperator;
    QCheckBox *ChkShowUnitToolBar;
    QCheckBox *ChkShowShortcut;
    QCheckBox *ChkShowCalendar;

protected:
    void FormShow() override;
};

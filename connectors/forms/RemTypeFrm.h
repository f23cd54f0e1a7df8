#pragma once

#include <connectors/erp/RemoteScheduleRecord.h>

#include <framework/recordforms/PForm.h>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Κεντρικό Σύστημα Back Office": the connector kind in force, the automatic
// exchange (fixed times or a period, weekdays) and the computer that runs it,
// kept in the schedule record of REMOTE row -1; "Παράμετροι" opens the
// settings window of the kind shown.
class TRemoteTypeForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TRemoteTypeForm(QWidget *parent = nullptr);
    ~TRemoteTypeForm() override;

    void LoadParams() override;
    // Writes the whole record; a failed write refuses the save with its message.
    void SaveParams() override;

    // Weekday boxes, PC controls by the mode; times only in mode 1, window and minutes only in mode 2.
    void ApplyEnabling();
    void RadioClick();
    void CurrentPCClick();
    void EditPCNameExit();
    // The settings window of the kind shown, modal with this window's right id.
    void BitBtnPrmClick();

    // The settings window class of a kind; empty for 0 and unknown kinds.
    static QString SettingsFormClass(int kind);

    QComboBox *KindCombo;
    QRadioButton *ModeRadios[3];
    QCheckBox *DayBoxes[7];
    QCheckBox *CurrentPC;
    QLineEdit *EditPCName;
    QLineEdit *TimeEdits[4];
    QLineEdit *EditTimeFrom;
    QLineEdit *EditTimeTo;
    QLineEdit *EditPeriod;
    QLineEdit *EditLastUpdate;
    QPushButton *BitBtnPrm;

private:
    int checkedMode() const;

    QButtonGroup *m_modes;
    TRemoteScheduleRecord m_loaded;
};

// "hh:nn" of a fraction of a day, empty when negative; and back, -1 when empty.
QString ScheduleTimeText(double time);
double ScheduleTimeValue(const QString &text);

/*
 * Shows eight display and keyboard switches as check boxes. Showing the window copies the current
 * values into the boxes, and OK copies the boxes back, so ticking a box changes nothing by itself.
 * Six of the values live in MainState().PanelSwitches and go on to a callback once stored;
 * KeyboardMap and NumSeperator are set directly and are not part of that structure. A new switch
 * needs a line in the constructor's list, in FormShow and in BtnOKClick.
 */
#include "SystemParamForm.h"

#include "FormOptions.h"

#include <core/settings/MainState.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

T_SystemParamForm::T_SystemParamForm(QWidget *parent)
    : T_BForm(parent)
    , GroupDisplay(new QGroupBox(tr(" Επιλογές εμφάνισης "), PanMain))
    , ChkShowBorder(new QCheckBox(tr("Εμφάνιση πλαισίου"), GroupDisplay))
    , ChkShowUnitBar(new QCheckBox(tr("Εμφάνιση επιλογέα ενοτήτων"), GroupDisplay))
    , ChkShowToolBar(new QCheckBox(tr("Εμφάνιση γραμμής εργαλείων"), GroupDisplay))
    , ChkKeyboardMap(new QCheckBox(tr("Αντιμετάθεση TAB - ENTER"), GroupDisplay))
    , ChkNumSeperator(new QCheckBox(tr("Αντιμετάθεση τελεία-κόμμα στα αριθμητικά πεδία από το NumPad"), GroupDisplay))
    , ChkShowUnitToolBar(new QCheckBox(tr("Εμφάνιση ενότητας εργαλείων"), GroupDisplay))
    , ChkShowShortcut(new QCheckBox(tr("Εμφάνιση συντομέυσεων στην ενότητα εργαλείων"), GroupDisplay))
    , ChkShowCalendar(new QCheckBox(tr("Εμφάνιση ημερολογίου στην ενότητα εργαλείων"), GroupDisplay))
{
    setObjectName(QStringLiteral("SystemParamForm"));
    setWindowTitle(tr("Επιλογές Συστήματος"));
    auto *boxes = new QVBoxLayout(GroupDisplay);
    // The order of this list is the order on screen. The group box already owns the boxes as their
    // parent; the layout gives them their places, so one left out would not be positioned with the
    // rest.
    for (QCheckBox *box : {ChkShowBorder, ChkShowUnitBar, ChkShowToolBar, ChkKeyboardMap, ChkNumSeperator,
                           ChkShowUnitToolBar, ChkShowShortcut, ChkShowCalendar})
        boxes->addWidget(box);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(GroupDisplay);
    // The stretch takes up spare height, so the group stays at the top when the panel is taller.
    layout->addStretch(1);
    PanelTool->hide();
    connect(BtnOK, &QPushButton::clicked, this, &T_SystemParamForm::BtnOKClick);
}

T_SystemParamForm::~T_SystemParamForm() = default;

void T_SystemParamForm::FormShow()
{
    // Loading the boxes at show time, not in the constructor, drops ticks left over from a
    // cancelled edit.
    T_BForm::FormShow();
    const TPanelSwitches &panels = MainState().PanelSwitches;
    ChkShowBorder->setChecked(panels.ShowBorder);
    ChkShowUnitBar->setChecked(panels.ShowUnitBar);
    ChkShowToolBar->setChecked(panels.ShowToolBar);
    ChkKeyboardMap->setChecked(KeyboardMap);
    ChkNumSeperator->setChecked(NumSeperator);
    ChkShowUnitToolBar->setChecked(panels.ShowUnitToolBar);
    ChkShowShortcut->setChecked(panels.ShowShortcut);
    ChkShowCalendar->setChecked(panels.ShowCalendar);
}

void T_SystemParamForm::BtnOKClick()
{
    // A reference, not a copy: the assignments below change the shared state itself.
    TPanelSwitches &panels = MainState().PanelSwitches;
    panels.ShowBorder = ChkShowBorder->isChecked();
    panels.ShowUnitBar = ChkShowUnitBar->isChecked();
    panels.ShowToolBar = ChkShowToolBar->isChecked();
    KeyboardMap = ChkKeyboardMap->isChecked();
    NumSeperator = ChkNumSeperator->isChecked();
    panels.ShowUnitToolBar = ChkShowUnitToolBar->isChecked();
    panels.ShowShortcut = ChkShowShortcut->isChecked();
    panels.ShowCalendar = ChkShowCalendar->isChecked();
    // The callback may be unset; the new values are then stored without being passed on. It comes
    // after the assignments because it receives the structure they fill.
    if (MainState().ApplyPanelSwitches)
        MainState().ApplyPanelSwitches(panels);
    CloseWindow();
}

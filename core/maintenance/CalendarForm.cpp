/*
 * Shows a month calendar in a modal window, with the working date selected at opening.
 */
#include "CalendarForm.h"

#include <core/settings/MainState.h>

#include <QCalendarWidget>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

TCalendarForm::TCalendarForm(QWidget *parent) : T_ModalForm(parent), Calendar(new QCalendarWidget(PanClient))
{
    setObjectName(QStringLiteral("CalendarForm"));
    setWindowTitle(tr("Ημερολόγιο"));
    Calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    Calendar->setGridVisible(true);
    Calendar->setSelectedDate(GetWorkingDate().date());
    auto *layout = new QVBoxLayout(PanClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Calendar);
    // Nothing is chosen here, so one button is enough: BtnOk stays and reads as the exit button.
    BtnCancel->hide();
    BtnOk->setText(tr("Έξοδος"));
    adjustSize();
}

TCalendarForm::~TCalendarForm() = default;

#pragma once

#include <core/forms/ModlFrm.h>

class QCalendarWidget;

// "Ημερολόγιο": a month calendar with week numbers, opened on the working date.
class TCalendarForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TCalendarForm(QWidget *parent = nullptr);
    ~TCalendarForm() override;

    QCalendarWidget *Calendar;
};

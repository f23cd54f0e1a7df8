/*
 * Asks for the working date, starting from today, and checks it against the last one stored before
 * letting the dialog end with OK. Both the button and leaving the field by keyboard arrive at
 * done(), which calls confirmDate() and stays open when that refuses. m_confirming is shared by
 * the event filter and confirmDate() to keep the question from being asked twice.
 */
#include "SystemDateForm.h"

#include <core/datacontrols/dateedit.h>
#include <core/data/displayformat.h>
#include <core/data/AppInfo.h>
#include <core/ui/Dlgs.h>

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QPushButton>

namespace {

const QString LastCloseDateKey = QStringLiteral("LAST_CLOSEDATE");

} // namespace

T_SystemDateForm::T_SystemDateForm(QWidget *parent) : T_ModalForm(parent), SysDateEdit(new TDateEdit(PanClient))
{
    setObjectName(QStringLiteral("SystemDateForm"));
    setWindowTitle(tr("Ημερομηνία Συστήματος"));
    SysDateEdit->setObjectName(QStringLiteral("SysDateEdit"));
    SysDateEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    SysDateEdit->setCalendarPopup(true);
    SysDateEdit->calendarWidget()->setFirstDayOfWeek(Qt::Sunday);
    SysDateEdit->installEventFilter(this);
    BtnCancel->hide();
    auto *fields = new QFormLayout(PanClient);
    fields->addRow(tr("Ημερομηνία"), SysDateEdit);
    resize(300, 110);
}

T_SystemDateForm::~T_SystemDateForm() = default;

QDate T_SystemDateForm::SelectedDate() const
{
    return SysDateEdit->date();
}

void T_SystemDateForm::FormShow()
{
    T_ModalForm::FormShow();
    const QDate today = QDate::currentDate();
    SysDateEdit->setDate(today);
    LastCloseDate = GetAppInfoDate(LastCloseDateKey, QDateTime(today, QTime(0, 0))).date();
    SysDateEdit->setFocus();
}

bool T_SystemDateForm::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the date field with the keyboard (Tab, or Enter sent on as Tab)
    // confirms it; a click on OK confirms it through the button.
    if (watched == SysDateEdit && event->type() == QEvent::FocusOut && isVisible() && !m_confirming) {
        // Only Tab and Shift+Tab confirm; losing the focus to a mouse click or another window must
        // not close the dialog.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            done(mrOk);
    }
    return T_ModalForm::eventFilter(watched, event);
}

void T_SystemDateForm::done(int result)
{
    // Skipping the base call keeps the dialog open. Results other than mrOk pass unchecked, so
    // cancelling stores nothing.
    if (result == mrOk && !confirmDate())
        return;
    T_ModalForm::done(result);
}

bool T_SystemDateForm::confirmDate()
{
    if (m_confirming)
        return false;
    const QDate chosen = SelectedDate();
    // With 10 March stored, 10 and 11 March pass silently, while 9 and 12 March ask. An invalid
    // stored date skips the question.
    if (LastCloseDate.isValid() && (chosen < LastCloseDate || chosen > LastCloseDate.addDays(1))) {
        // The question box takes the focus from the date field; the flag stops that from starting
        // a second confirmation.
        m_confirming = true;
        const int answer = AskQuestion(tr("Tελευταία χρήση : ") + DateToStr(LastCloseDate) + QStringLiteral("\r\n")
                                           + tr("Tρέχουσα  χρήση : ") + DateToStr(chosen) + QStringLiteral("\r\n")
                                           + tr("Συνέχεια;"),
                                       QString(), mrNo);
        m_confirming = false;
        if (answer != mrYes) {
            SysDateEdit->setFocus();
            return false;
        }
    }
    // Reached only with an accepted date, which becomes the reference for the next start.
    SetAppInfoDate(LastCloseDateKey, QDateTime(chosen, QTime(0, 0)));
    return true;
}

#pragma once

#include "ModlFrm.h"

#include <QDate>

class QDateEdit;

// The working-date dialog asked at every start: today's date, confirmed or
// changed. Going back from the last working date (APPINFO LAST_CLOSEDATE) or
// jumping more than one day ahead needs a confirmation; the confirmed date is
// stored as the new last working date. Escape cancels and stores nothing.
class T_SystemDateForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_SystemDateForm(QWidget *parent = nullptr);
    ~T_SystemDateForm() override;

    QDate SelectedDate() const;
    void done(int result) override;

    QDateEdit *SysDateEdit;
    // The last working date, read when the dialog is shown.
    QDate LastCloseDate;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // OK: asks when the date needs confirmation; false keeps the dialog open.
    bool confirmDate();

    bool m_confirming = false;
};

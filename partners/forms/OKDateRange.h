#pragma once

#include <functional>

class QDate;
class QWidget;
class T_ModalForm;
class TDateEdit;

// The frame of the OK Markets export dialogs: "Ημερομηνία" and "Εως" pickers over
// the body in the dialog's client panel; a change of either picker calls changed,
// BtnOk ("Αποστολή") calls send.
void OkDateRangeLayout(T_ModalForm &dialog, TDateEdit *from, TDateEdit *to, QWidget *body,
                       const std::function<void()> &changed, const std::function<void()> &send);

// Both pickers set to the date without calling changed.
void OkSetDates(TDateEdit *from, TDateEdit *to, const QDate &date);

#pragma once

#include <core/forms/ModlFrm.h>

class QListWidget;
class QMdiArea;

// "Ενεργά Παράθυρα": the open windows of the main window ("Διαθέσιμα
// Παράθυρα"); OK or a double click brings the chosen one to the front.
class TWindowListDialog final : public T_ModalForm
{
    Q_OBJECT
public:
    TWindowListDialog(QMdiArea *area, QWidget *parent = nullptr);

    QListWidget *WindowList;

private:
    void activateChosen();

    QMdiArea *m_area;
};

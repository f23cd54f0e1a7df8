/*
 * Lists the titles of the MDI area's subwindows in a modal dialog and, on OK or a double click,
 * activates the window that has the same position as the current row.
 */
#include "WindowListDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

TWindowListDialog::TWindowListDialog(QMdiArea *area, QWidget *parent)
    : T_ModalForm(parent)
    , WindowList(new QListWidget(PanClient))
    , m_area(area)
{
    setObjectName(QStringLiteral("WindowListDialog"));
    setWindowTitle(tr("Ενεργά Παράθυρα"));
    auto *column = new QVBoxLayout(PanClient);
    column->addWidget(new QLabel(tr("Διαθέσιμα Παράθυρα"), PanClient));
    column->addWidget(WindowList, 1);
    const QList<QMdiSubWindow *> windows = m_area->subWindowList();
    for (const QMdiSubWindow *window : windows)
        WindowList->addItem(window->windowTitle());
    if (WindowList->count() > 0)
        WindowList->setCurrentRow(0);
    connect(WindowList, &QListWidget::itemDoubleClicked, this, [this] {
        activateChosen();
        accept();
    });
    connect(BtnOk, &QPushButton::clicked, this, &TWindowListDialog::activateChosen);
}

void TWindowListDialog::activateChosen()
{
    // The window list is fetched again and matched by position, so it needs the same order as the
    // one that filled the rows. With no windows currentRow() is -1 and nothing is activated.
    const QList<QMdiSubWindow *> windows = m_area->subWindowList();
    const int row = WindowList->currentRow();
    if (row >= 0 && row < windows.size())
        m_area->setActiveSubWindow(windows.at(row));
}

#pragma once

#include "FormKeys.h"

#include <QDialog>

class QFrame;
class QPushButton;
class QTableView;

// The base of every modal dialog: the global font, the keyboard rules of the
// program, the Escape rule, hand cursors, grid colours, the on-screen keyboard
// in touch mode, and a right-aligned button row whose disabled buttons are
// hidden when the dialog is first shown. Derived dialogs put their controls in
// PanClient. Buttons end the dialog with their modal result.
class T_ModalForm : public QDialog, public TKeyPreviewForm
{
    Q_OBJECT
public:
    explicit T_ModalForm(QWidget *parent = nullptr);
    ~T_ModalForm() override;

    // Escape: a data-aware edit, memo or grid passes the focus on; otherwise the
    // dialog closes with Cancel.
    virtual void DoEscape();
    // Centres the dialog on rect (integer halves, as the main window's bounds give them).
    void CenterOnRect(const QRect &rect);
    // Gives the dialog this height and at least this width, wider where grid needs it to show all its
    // shown columns, but no wider than the main window (or the screen without one).
    void ResizeToShowColumns(const QTableView *grid, int leastWidth, int height);
    // The widest the dialog may grow: the main window's width, or the screen's without one.
    int RoomToWiden() const;
    // Closing without a button (Escape, the close box) answers Cancel.
    void reject() override;

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;
    bool FormKeyDown(QKeyEvent *event) override;

    QWidget *PanClient;
    QFrame *TopBevel;
    QWidget *PanBottom;
    QWidget *PanButton;
    // "Αποδοχή", default, modal result 1.
    QPushButton *BtnOk;
    // "&Οχι", modal result 7, hidden.
    QPushButton *BtnNo;
    // "Ακύρωση", modal result 2.
    QPushButton *BtnCancel;
    // "&Ναι", modal result 6, hidden.
    QPushButton *BtnYes;

protected:
    // Runs once, before the first show, when the derived dialog is complete:
    // copies the global font, packs the button row and prepares the controls.
    virtual void FormCreate();
    // Runs at every show: centres the dialog on the main window.
    virtual void FormShow();
    virtual void FormActivate();

    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *addButton(const char *name, const QString &caption, int modalResult);

    bool m_created = false;
};

// The application's main window, when one is shown.
QWidget *ApplicationMainForm();

// Moves window so that it is centred on rect: left = rect left + (rect width -
// window width) / 2 (integer division), top likewise.
void CenterWindowOnRect(QWidget *window, const QRect &rect);
